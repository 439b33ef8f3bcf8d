#!/usr/bin/env python3
"""Writes the seed corpus of each fuzzer from the tests' own fixtures in tests/data/ and the
shipped examples, in the input layout of its harness (see the comment at the top of each *_fuzz.cpp).

Usage: tests/fuzz/seeds.py OUTDIR   (writes OUTDIR/<fuzzer>/seed-N)
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATA = os.path.join(ROOT, "tests", "data")


def rows(rel, sep="\t"):
    for line in open(os.path.join(DATA, rel), encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line and not line.startswith("#"):
            yield line.split(sep)


def main():
    out = sys.argv[1]
    seeds = {k: [] for k in ("format_fuzz", "list_fuzz", "findfmt_fuzz", "number_fuzz",
                             "operator_fuzz", "symbol_fuzz", "generators_fuzz")}
    for r in rows("runtime/read_cases.txt"):
        if len(r) >= 3:
            if r[0] == "F":
                seeds["format_fuzz"].append(f"{r[1]}\n{r[2]}".encode())
            else:
                seeds["list_fuzz"].append(b"\x00" + r[2].encode())
    for r in rows("runtime/random_field_reads.txt"):
        seeds["format_fuzz"].append(f"{r[0]}\n{r[1]}".encode())
    for r in rows("runtime/random_format_writes.txt"):
        seeds["format_fuzz"].append(f"{r[0]}\n{r[2] if len(r) > 2 else ''}".encode())
    for k, r in enumerate(rows("runtime/random_list_reads.txt")):
        seeds["list_fuzz"].append(bytes([k % 256]) + r[0].replace("\\t", "\t").encode())
    for r in rows("runtime/random_reads.txt"):
        seeds["number_fuzz"].append(r[0].encode())
        seeds["list_fuzz"].append(b"\x55" + r[0].encode())
    for r in rows("strings/findfmt_readback.txt", "|"):
        seeds["findfmt_fuzz"].append(f"{r[0]}\n{r[1]}\n{r[2]}".encode())
    seeds["number_fuzz"] += [b"1.234(5) -3/4 12 x-y,x,z", b"a-b,a+b,c;1/2,0,0", b"-2147483647"]
    for k, r in enumerate(rows("symmetry/spacegroup_settings.txt", "|")):
        number, hm, hall, ops = r[1], r[2], r[3], r[10].split(";")
        if k % 8 == 0:
            seeds["symbol_fuzz"] += [b"\x00" + hm.encode(), b"\x02" + hall.encode(),
                                     b"\x03" + number.encode(), b"\x01" + hm.encode()]
        if k % 40 == 0:
            xyz = []
            for op in ops:
                v = [int(x) for x in op.split()]
                xyz.append(jones(v[:9], v[9:]))
            seeds["operator_fuzz"] += [bytes([k % 4]) + x.encode() for x in xyz[:4]]
            seeds["generators_fuzz"].append(b"\x00" + "\n".join(xyz[:3]).encode())
            seeds["generators_fuzz"].append(b"\x01" + "\n".join(xyz).encode())
    for name, items in seeds.items():
        # A few hundred seeds load in well under a second; the rest only repeats them.
        stride = max(1, len(items) // 200)
        items = items[::stride]
        d = os.path.join(out, name)
        os.makedirs(d, exist_ok=True)
        for k, s in enumerate(items):
            with open(os.path.join(d, f"seed-{k}"), "wb") as f:
                f.write(s)


def jones(rot, tr):
    comps = []
    for i in range(3):
        t = ""
        for j, var in enumerate("xyz"):
            c = rot[3 * i + j]
            if c:
                t += ("-" if c < 0 else ("+" if t else "")) + (str(abs(c)) if abs(c) != 1 else "") + var
        n = tr[i] % 24
        if n:
            from math import gcd
            g = gcd(n, 24)
            t += f"+{n // g}/{24 // g}"
        comps.append(t)
    return ",".join(comps)


EXAMPLES = os.path.join(ROOT, "examples")
# Seeds stay small: the fuzzer mutates a short file much faster, and a cut file is a case
# of its own.
CUT = 12000


def raw(path, limit=CUT):
    with open(path, "rb") as fh:
        return fh.read(limit)


def in_data(*parts):
    return os.path.join(DATA, *parts)


def glob(folder, *endings):
    d = os.path.join(DATA, folder)
    return sorted(os.path.join(d, f) for f in os.listdir(d) if f.endswith(endings))


def tens(n, first, inc):
    rows = []
    for i in range(0, n, 10):
        rows.append("".join(f"{first + inc * k:8.1f}" for k in range(i, min(n, i + 10))))
    return "\n".join(rows) + "\n"


def file_seeds():
    """The file readers' seeds: a selector byte, then the file (see each harness)."""
    seeds = {k: [] for k in ("pattern_fuzz", "structure_fuzz", "numor_fuzz", "pcr_fuzz",
                             "setup_fuzz", "powder_fuzz", "editor_save_fuzz")}
    dp = "diffraction_patterns"
    inst = os.path.join("data_files", "instrument")
    pattern = [(0, in_data(dp, "quartz_free.dat")), (1, in_data(dp, "PBSO4_CWN.xye")),
               (1, in_data(dp, "LaMnO3_50k.xye")), (3, in_data(dp, "PBSO4.CWN")),
               (3, in_data(dp, "PBSO4.XRA")), (3, in_data(dp, "LaMnO3_50k.gsas")),
               (4, in_data(dp, "PG3_22048.gsa")), (6, in_data(dp, "BT86_.UXD")),
               (6, in_data(dp, "four_counts.uxd")), (7, in_data(dp, "PSI_DMC.dat")),
               (15, in_data(inst, "pbso4.csv")), (16, in_data(dp, "twenty.udf")),
               (17, in_data(inst, "pbso4.jcp")), (18, in_data(dp, "empyrean.xrdml")),
               (20, in_data(dp, "PG3_22048.gsa"))]
    for sel, path in pattern:
        seeds["pattern_fuzz"].append(bytes([sel]) + raw(path))
    synthetic = {11: "! NLS title\n10.0 0.1 11.9\n" + tens(20, 1, 1) + tens(20, 1, 0),
                 14: "10.0 0.1 11.9\n" + " 1   1.0" * 10 + "\n" + " 1   2.0" * 10 + "\n",
                 12: "title\nline 2\nline 3\n20 10.0 11.0 0 1000 1000\n10.0 0.1 11.9\n"
                     + " ".join(str(k) for k in range(20)) + "\n",
                 19: "title\n2\n3\n4\n10.0 0.2 11.8\n" + "1 10 2 20 3 30 4 40 5 50\n" * 2}
    for sel, text in synthetic.items():
        seeds["pattern_fuzz"].append(bytes([sel]) + text.encode())
    for path in glob("structure_files", ".lkf"):
        seeds["structure_fuzz"].append(b"\x00" + raw(path))
    seeds["structure_fuzz"].append(b"\x04" + raw(in_data("structure_files", "molecular.lkf")))
    for path in glob(os.path.join("structure_files", "cif"), ".cif"):
        seeds["structure_fuzz"].append(b"\x01" + raw(path))
    for path in glob(os.path.join("structure_files", "pcr"), ".pcr"):
        seeds["structure_fuzz"] += [b"\x02" + raw(path), b"\x82" + raw(path)]
    for path in glob(os.path.join("structure_files", "shelx"), ".ins", ".res"):
        seeds["structure_fuzz"].append(b"\x03" + raw(path))
    for path in glob("magnetic_symmetry", ".mcif"):
        seeds["structure_fuzz"].append(b"\x05" + raw(path))
    seeds["structure_fuzz"].append(
        b"\x06Title line\nmag_structure\nlattice -I\nkvect 0.5 0.0 0.0\nsymm x,y,z\n"
        b"msym u,v,w, 0.0\nsymm -x,-y,z\nmsym -u,-v,w, 0.0\nmatom Fe1 MFE3 0 0 0 0.5 1.0\n"
        b"skp 1 1 2.0 0 0 0 0 0 0\nend_mag\n")
    numor = [("r5k", ".num", 0), ("r5m", ".num", 1), ("r6k", ".num", 2), ("t8", ".num", 3),
             ("r92", ".num", 4), ("q2", ".num", 5), ("q13", ".num", 6), ("q47", ".num", 7),
             ("q58", ".num", 8), ("r5k", ".cal", 9), ("r6k", ".cal", 10), ("t8", ".cal", 11),
             ("r92", ".cal", 12), ("r92", ".num", 14), ("r5k", ".num", 15)]
    for head, end, sel in numor:
        for path in glob("raw_data", end):
            if os.path.basename(path).startswith((head + ".", head + "_")):
                seeds["numor_fuzz"].append(bytes([sel]) + raw(path))
    seeds["numor_fuzz"].append(b"\x0d" + raw(in_data("raw_data", "instrument_4c_listing.txt")))
    # Control files alone, and with the files they name after "@@ name" lines.
    pcrs = [os.path.join(EXAMPLES, d, f) for d in sorted(os.listdir(EXAMPLES))
            for f in sorted(os.listdir(os.path.join(EXAMPLES, d))) if f.endswith(".pcr")]
    pcrs += glob("control_file", ".pcr")
    for path in pcrs:
        seeds["pcr_fuzz"].append(raw(path, 65536))
    for d, pcr, files in (("pbso4n", "pbso4n.pcr", ["PBSO4.CWN"]),
                          ("pbso4x", "pbso4x.pcr", ["PBSO4.XRA"]),
                          ("lab6tof", "lab6tof.pcr", ["PGHR_60-2015A.prm", "PG3_17541.xye"]),
                          ("lamno3n", "lamno3n.pcr", ["LaMnO3_50k.gsas", "BT1_Cu311.inst"])):
        text = raw(os.path.join(EXAMPLES, d, pcr), 65536)
        for f in files:
            text += f"\n@@ {f}\n".encode() + raw(os.path.join(EXAMPLES, d, f), 24000)
        seeds["setup_fuzz"].append(text[:65000])
        seeds["pcr_fuzz"].append(text[:65000])
    # The editor's load and save: every control file of the examples and tests with the files
    # it names; the editor reads resolution files whole and only looks for the others.
    pbso4n = os.path.join(EXAMPLES, "pbso4n", "PBSO4.CWN")
    sc = os.path.join("single_crystal")
    for path, files in (
            (os.path.join(EXAMPLES, "pbso4n", "pbso4n.pcr"), [pbso4n]),
            (os.path.join(EXAMPLES, "pbso4x", "pbso4x.pcr"),
             [os.path.join(EXAMPLES, "pbso4x", "PBSO4.XRA")]),
            (os.path.join(EXAMPLES, "lab6tof", "lab6tof.pcr"),
             [os.path.join(EXAMPLES, "lab6tof", f) for f in ("PGHR_60-2015A.prm",
                                                            "PG3_17541.xye")]),
            (os.path.join(EXAMPLES, "lamno3n", "lamno3n.pcr"),
             [os.path.join(EXAMPLES, "lamno3n", "LaMnO3_50k.gsas")]),
            (os.path.join(EXAMPLES, "lamno3n", "lamno3n_two_phases.pcr"),
             [os.path.join(EXAMPLES, "lamno3n", "LaMnO3_50k.gsas")]),
            (in_data("editor_dialogs", "pbso4n_modes.pcr"), [pbso4n]),
            (in_data("editor_dialogs", "lamno3n_sets.pcr"),
             [os.path.join(EXAMPLES, "lamno3n", "LaMnO3_50k.gsas")]),
            (in_data("rigid_bodies", "pbso4n_rigid.pcr"), [pbso4n]),
            (in_data("rigid_bodies", "pbso4n_tls.pcr"), [pbso4n]),
            (in_data("global_opt", "pbso4_anneal.pcr"), [in_data("global_opt",
                                                                 "pbso4_anneal.pcr")]),
            (os.path.join(EXAMPLES, "pbso4nx", "pbso4nx.pcr"),
             [pbso4n, os.path.join(EXAMPLES, "pbso4x", "PBSO4.XRA")]),
            (in_data(sc, "nacl.pcr"), [in_data(sc, "NaCl.int")]),
            (in_data(sc, "nacl_laue.pcr"), [in_data(sc, "NaCl_laue.int")]),
            (in_data(sc, "nacl_one_pattern.pcr"), []),
            (in_data(sc, "nacl_laue_one_pattern.pcr"), [in_data(sc, "NaCl_laue.int")]),
            (in_data("control_file", "tof.pcr"), [pbso4n]),
            (in_data("setup", "neutron.pcr"), [pbso4n]),
            (in_data("setup", "xray.pcr"), []),
            (in_data("setup_phase", "xray.pcr"), []),
            (in_data("structure_files", "pcr", "pbso4n.pcr"), [pbso4n]),
            (in_data("curvista", "mno_mic.pcr"), []),
            (in_data("control_file", "two_patterns.pcr"), [pbso4n])):
        text = raw(path, 65536)
        for f in files:
            name = os.path.basename(f)
            if name == "pbso4_anneal.pcr":
                name = "pbso4_anneal.int"
            body = raw(f, 24000) if f.endswith((".prm", ".irf")) else b"1\n"
            text += f"\n@@ {name}\n".encode() + body
        seeds["editor_save_fuzz"].append(text[:65000])
    codes = [(14, in_data(dp, "PBSO4.CWN")), (11, in_data(dp, "PBSO4_CWN.xye")),
             (10, in_data(inst, "pbso4_counts.uxd")), (17, in_data(inst, "pbso4.csv")),
             (18, in_data(inst, "pbso4.udf")), (19, in_data(inst, "pbso4.jcp")),
             (20, in_data(inst, "pbso4_one_scan.xrdml")), (3, in_data(inst, "pbso4_layout3.dat")),
             (7, in_data(inst, "pbso4_layout6.dat")), (8, in_data(inst, "pbso4_layout7.dat")),
             (0, in_data(dp, "quartz_free.dat")), (14 | 0x80, in_data(dp, "PG3_22048.gsa"))]
    for sel, path in codes:
        seeds["powder_fuzz"].append(bytes([sel]) + raw(path))
    seeds["powder_fuzz"].append(b"\x63MaxPOINT = 500 !\nMaxREFLX = 300 !\nMaxPARAM = 40 !\n"
                                b"MaxOVERL = 16 !\n")
    return seeds


def write_file_seeds(out):
    for name, items in file_seeds().items():
        d = os.path.join(out, name)
        os.makedirs(d, exist_ok=True)
        for k, s in enumerate(items):
            with open(os.path.join(d, f"seed-{k}"), "wb") as f:
                f.write(s)


if __name__ == "__main__":
    main()
    write_file_seeds(sys.argv[1])
