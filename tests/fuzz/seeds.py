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
    # The finding of a rotation that never repeats, whose B-factor relations overflowed.
    seeds["operator_fuzz"].append(b"\x00-8x-y+6z,6x+y+z,4y+8z")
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
        # The same run in a series that takes its temperature from a file.
        data = files[-1]
        seeds["setup_fuzz"].append(text[:60000] + (
            f"\n@@ temp.txt\n{data} TSAMP 295.5\nother.dat TSAMP 10\n"
            f"{data.split('.')[0]}TSAMP 4.2 x\n").encode())
    # An integrated intensity at the end of int, which wrapped round in the packed reflection
    # code, kept as a seed.
    seeds["setup_fuzz"].append(with_files(
        raw(in_data("single_crystal", "nacl.pcr")),
        ("NaCl.int", "NaCl\n(3i12,2f8.2,i4)\n0.71073 0 0\n"
                     " 2147483647 -2147483648           1 52001.5 1260.87   1\n"
                     "          -1           1           1 57459.1 1399.88   1\n")))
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
    # The finding of an atom type that begins with "#", which once took the line from there
    # as the atom's comment, a longer one at each save.
    hashed = raw(os.path.join(EXAMPLES, "pbso4n", "pbso4n.pcr"), 65536).replace(
        b"Pb     Pb       0.18820", b"Pb     #b       0.18820", 1)
    seeds["editor_save_fuzz"].append(hashed + b"\n@@ PBSO4.CWN\n1\n")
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


def with_files(first, *files):
    """An input of several files: the first, then each (name, text) after a line "@@ name"."""
    text = first if isinstance(first, bytes) else first.encode()
    for name, body in files:
        body = body if isinstance(body, bytes) else body.encode()
        text += f"\n@@ {name}\n".encode() + body
    return text


PNMA_OPS = ["x,y,z", "-x+1/2,-y,z+1/2", "-x,y+1/2,-z", "x+1/2,-y+1/2,-z+1/2",
            "-x,-y,-z", "x+1/2,y,-z+1/2", "x,-y+1/2,z", "-x+1/2,y+1/2,z+1/2"]


def mmm_block(keyword):
    """The eight one-dimensional irreps of mmm, as the irreps front end writes them."""
    rot = [[1, 1, 1], [1, -1, -1], [-1, 1, -1], [-1, -1, 1]]
    b = keyword + " 8 8 1 1 1 1 1 1 1 1\n"
    for op in range(8):
        b += "SG_SYMM: " + PNMA_OPS[op] + "\n"
        for irr in range(8):
            pure, inv = op % 4, op // 4
            chi = 1 if pure == 0 else rot[irr % 4][pure - 1]
            if inv == 1 and irr >= 4:
                chi = -chi
            b += f"IRREPR#{irr + 1}  {chi}\n"
    return b


def tool_seeds():
    """The console tools' input files, in the layouts of their harnesses."""
    seeds = {k: [] for k in ("fourier_fuzz", "orbisect_fuzz", "siftora_fuzz", "pairon_fuzz",
                             "quevalt_fuzz", "quellmark_fuzz", "corpex_fuzz", "phasmoro_fuzz",
                             "trinac06_fuzz", "vexpro_fuzz", "supercell_fuzz", "absensor_fuzz",
                             "powdraw_fuzz", "tervolin_fuzz", "tabulon_fuzz")}
    nacl_fou = raw(in_data("fourier", "nacl.fou"))
    nacl = "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n"
    for tail in ("four fobs\nfile fou r.fou\nscan 5\nfile bin\nlist dist\n",
                 "four diff sflist\nform h k l fo fc ph\nfile fou r.fou\ngrid 40 40 40\n",
                 "four patt fosq\nrefl sran 0.1 0.5\nfile fou r.fou\nlist atom\n",
                 "titl NaCl\nf000 120 0.5\natom Na1 0 0 0\natom Cl1 0.5 0.5 0.5 1.0\n"
                 "four fcal\nfile fou r.fou\ntran matr 1 0 0 0 1 0 0 0 1\nend\n"):
        seeds["fourier_fuzz"].append(with_files(nacl + tail, ("r.fou", nacl_fou)))
    seeds["fourier_fuzz"].append(with_files(nacl + "four fobs\nfile fou r.fou\nfile atom a.atm\n",
                                            ("r.fou", nacl_fou),
                                            ("a.atm", "NA1 0 0 0\nCL1 0.5 0.5 0.5 1.0\n")))
    smb = ["SPGR P n m a\nKVEC 0 0 0 GM\nATOM Mn2 Mn 0.0 0.0 0.5\n",
           "SPGR F m -3 m\nBASIR AXIAL\nKVEC 0.5 0.5 0.5 L\nATOM Mn Mn 0 0 0\n",
           "SPGR P n m a\nBASIR AXIAL\nKVEC 0.1 0 0\nATOM Mn2 Mn 0 0 0.5\n",
           "title lower\nGEN  x,y,z;-x,-y,-z\nbasir axial\nkvec 0.4999 0 0.3333 GM\n",
           "SPGR C m c m\nKVEC 0 0 0.5\nSUBL A 2\nSUB 0 0.3 0.25\nSUB 0 0.7 0.75\n",
           "SPGR P n m a\n" + mmm_block("LITTLE_GROUP") + "KVEC 0 0 0 GM\nATOM Mn2 Mn 0 0 0.5\n"]
    seeds["orbisect_fuzz"] += [t.encode() for t in smb]
    red = "TITLE t\nINPFIL in.dat\nOUTFIL out\nCELL 5.641087 5.641087 5.641087 90 90 90\n" \
          "WAVE 0.71073\nSPGR F m -3 m\n"
    free = raw(in_data("siftora", "NaCl_free.hkl"), 6000)
    seeds["siftora_fuzz"].append(with_files(red + "HKL_T 1\nSTATI\n", ("in.dat", free)))
    seeds["siftora_fuzz"].append(with_files(red + "HKL_T 1\nTRANSF 0 1 0 1 0 0 0 0 1\nPOWDER\n",
                                            ("in.dat", free)))
    seeds["siftora_fuzz"].append(with_files(red + "HKL_T 1\nKVEC 0.5 0 0\nDOMAIN\n",
                                            ("in.dat", free)))
    col4 = "".join(f"{i:6d}{i % 3:4d}{i % 2:4d}{1:4d}{10.0 + i:10.2f}{1.0:10.2f}"
                   f"{11.48:8.2f}{5.74:8.2f}{0.0:8.2f}{0.0:8.2f}\n" for i in range(1, 20))
    seeds["siftora_fuzz"].append(with_files(red + "HKL_T 4\nSCALE 2\n", ("in.dat", col4)))
    # The finding of an index whose opposite is no int (the reciprocal asymmetric unit turned
    # it over), kept as a seed.
    seeds["siftora_fuzz"].append(with_files(red.replace("F m -3 m", "P 1") + "HKL_T 1\n",
                                            ("in.dat", "-1 1 1 52001.5 1260.87\n"
                                                       "-1 1 1 57459.1 1399.88\n"
                                                       "-1 -1 1 54178.9 1470.93\n"
                                                       "1 1 -2147483648 100.0 1.0\n")))
    shelx = "".join(f"{h:4d}{k:4d}{l:4d}{100.0 / (1 + h + k + l):8.2f}{1.0:8.2f}\n"
                    for h in range(3) for k in range(3) for l in range(3) if h + k + l)
    seeds["siftora_fuzz"].append(with_files(red + "HKL_T 0\nTWIN\nTWIN_nam twin\n"
                                            "TWIN_rot 0 1 0 1 0 0 0 0 -1\nTWIN_end\n",
                                            ("in.dat", shelx)))
    for path in glob("pairon", ".lkf"):
        seeds["pairon_fuzz"].append(raw(path))
    seeds["pairon_fuzz"].append(raw(in_data("pairon", "nacl_xray.lkf")).replace(
        b"PHASE_1   1.0\n", b"PHASE_1   1.0\n   SUPCEL 2 2 2 Y\n   DNS 2.16\n"))
    for path in glob("quevalt", ".lkf"):
        seeds["quevalt_fuzz"].append(b"\x00" + raw(path))
    seeds["quevalt_fuzz"].append(b"\x01" + raw(in_data("quevalt", "rutile.cif")))
    seeds["quevalt_fuzz"].append(b"\x00" + raw(in_data("quevalt", "nacl.lkf")) +
                                 b"\nMAP NA+1 10 10 10 0.5\nDMAX 3.5 2.0\nVDIST\n")
    pbso4 = raw(in_data("quellmark", "pbso4_start.lkf"))
    fobs = raw(in_data("quellmark", "pbso4_fobs.hkl"))
    seeds["quellmark_fuzz"].append(b"\x00" + with_files(pbso4, ("obs.hkl", fobs)))
    seeds["quellmark_fuzz"].append(b"\x00" + raw(in_data("quellmark", "rutile_amcsd.lkf")))
    # An index at the end of int, which wrapped round in the symmetry arithmetic, kept as a seed.
    seeds["quellmark_fuzz"].append(b"\x00" + with_files(
        pbso4, ("obs.hkl", b" 2147483647 -2147483648   2     32.1669   1.000\n" + fobs[:200])))
    seeds["corpex_fuzz"].append(raw(in_data("corpex", "so4.lkf")))
    seeds["corpex_fuzz"].append(b"CELL 10 10 10 90 90 90\nMOLE 3 W Z\n  O1 O 0 0 0\n"
                                b"  H1 H 0.96 0 0 1 0 0\n  H2 H 0.96 104.5 0 1 2 0\n"
                                b"MOLEX 2 N2 C\n 0.5 0.5 0.5 0 0 0 E 0\n  N1 N 0 0 0.55\n"
                                b"  N2 N 0 0 -0.55\n")
    cifs = glob(os.path.join("structure_files", "cif"), ".cif")
    for path in cifs:
        seeds["phasmoro_fuzz"].append(b"\x00" + raw(path))
    seeds["phasmoro_fuzz"].append(b"\x01" + with_files(
        "a.cif\nb.cif\n", ("a.cif", raw(cifs[0], 6000)), ("b.cif", raw(cifs[1], 6000))))
    for path in glob("trinac06", ".qdx"):
        seeds["trinac06_fuzz"].append(raw(path))
    for path in glob("vexpro", ".sat"):
        seeds["vexpro_fuzz"].append(raw(path))
    seeds["vexpro_fuzz"].append(b"CELL 5 5 5 90 90 90\nK_RANGE 0 0.5 0 0.5 0 0\nK_DIV 4 4 0\n"
                                b"HARMONIC 2\nLONG-OUTPUT\nD_LIST 3\n4.0\n2.5\n2.0\n")
    for path in glob("supercell", ".sat"):
        seeds["supercell_fuzz"].append(raw(path))
    # absensor: its keyword file, then the reflection file it names.
    nacl_hkl = raw(in_data("absensor", "NaCl.hkl"), 6000)
    pbso4_hkl = raw(in_data("absensor", "pbso4x1.hkl"), 6000)
    seeds["absensor_fuzz"] += [
        with_files("TITL NaCl\nFILE r.hkl\nSYST C\nCENT Y\nTHRE 3\nNSIG 3\n", ("r.hkl", nacl_hkl)),
        with_files("TITL NaCl\nFILE r.hkl\nSYST O\nCENT N\nHKL_ 1\n", ("r.hkl", nacl_hkl)),
        with_files("TITL PbSO4\nFILE r.hkl\nSYST O\nPOWD\nLAMB 1.5405\n"
                   "CELL 8.4821 5.3971 6.9592 90 90 90\nANGM 60\nDFWH 1.5\n", ("r.hkl", pbso4_hkl))]
    # An index at the end of int, which wrapped round in the symmetry arithmetic, kept as a seed.
    seeds["absensor_fuzz"].append(with_files(
        "TITL NaCl\nFILE r.hkl\nSYST O\nCENT N\nHKL_ 1\n",
        ("r.hkl", b" 2147483647 -2147483648 1 52001.5 1260.87   1\n" + nacl_hkl[:400])))
    # Real reflection files of other programs in every layout the check reads: SHELX (HKL_ 0
    # and 1), free-format integrated intensities, CIF, each for every crystal system.
    sc = lambda f: raw(in_data("single_crystal", f), 6000)
    for code, name, system in (("0", "NaCl.hkl", "C"), ("1", "NaCl.hkl", "T"),
                               ("2", "NaCl.int", "O"), ("3", "NaCl_laue.int", "M"),
                               ("4", "NaCl_free.hkl", "H")):
        body = sc(name) if name != "NaCl_free.hkl" else raw(in_data("siftora", name), 6000)
        seeds["absensor_fuzz"].append(with_files(
            f"TITL {name}\nFILE r.hkl\nSYST {system}\nCENT Y\nHKL_ {code}\nTHRE 2\n",
            ("r.hkl", body)))
    seeds["absensor_fuzz"].append(with_files("TITL NaCl fcf\nFILE r.cif\nSYST C\nCENT Y\n",
                                             ("r.cif", sc("NaCl.fcf"))))
    seeds["absensor_fuzz"].append(with_files(
        "TITL PbSO4\nFILE r.hkl\nSYST R\nPOWD\nWAVE 1.5405\nCELL 5 5 14 90 90 120\n"
        "ANGM 90\nDFWH 2\n", ("r.hkl", pbso4_hkl)))
    # Tervolin: the head of the shipped database, text (selector 0), cut at a few groups.
    db = raw(os.path.join(ROOT, "tools", "tervolin", "data", "magnetic_data.txt"), 1 << 17)
    lines = db.split(b"\n")
    seeds["tervolin_fuzz"] += [b"\x00" + b"\n".join(lines[:n]) + b"\n" for n in (60, 72, 400, 2000)]
    # Tabulon: answers through each menu, and a structure file one of them names.
    batio3 = raw(in_data("tabulon", "batio3_p4mm.lkf"))
    knbo3 = raw(in_data("tabulon", "knbo3_amm2_origin1.lkf"))
    seeds["tabulon_fuzz"] += [a.encode() for a in (
        "1\n1\nP n m a\n\n0\n0\n\n", "1\n2\nF d -3 m:2\n\n0\n0\n\n",
        "1\n5\nP 21/c\nP 1 21/n 1\n\n0\n0\n\n", "1\n6\nI 41/a m d\n\n0\n0\n\n",
        "2\n1\nP 63/m m c\n\n0\n0\n\n", "2\n3\nI a -3\n1 1 0\n\n0\n0\n\n",
        "2\n4\nR -3 c\n1 0 4\n\n0\n0\n\n", "2\n6\nC 2/c\n1 1 1\n\n0\n0\n\n",
        "2\n5\nP 1\n5 5 5 90 90 90\nd\n2.0 10\nu.hkl\n\n0\n0\n\n",
        "3\n1\nP m -3 m\n0 0\n0 0 0 0\n0 0 0\n\n0\n0\n\n", "4\n1\nFe\n\n0\n0\n\n",
        "5\n1\n1\nC\n5 6 7 90 100 90\n\n0\n0\n\n")]
    seeds["tabulon_fuzz"].append(with_files("3\n2\nb.lkf\n\n3\n\n4\n\n0\n0\n\n",
                                            ("b.lkf", batio3)))
    seeds["tabulon_fuzz"].append(with_files("3\n2\nk.lkf\n\n4\n\n0\n5\n2\n\n0\n0\n\n",
                                            ("k.lkf", knbo3)))
    # Powdraw: the first byte's low bit chooses a CIF, then the file.
    for path in glob("powdraw", ".lkf"):
        seeds["powdraw_fuzz"].append(b"\x00" + raw(path))
    seeds["powdraw_fuzz"].append(b"\x01" + raw(in_data("quevalt", "rutile.cif")))
    return seeds


def window_seeds():
    """The windowed programs' readers, in the layouts of their harnesses."""
    seeds = {k: [] for k in ("curvista2006_fuzz", "curvista_data_fuzz", "curvista_results_fuzz",
                             "ks_studio_fuzz", "kalvue_fuzz", "denscope_fuzz", "settings_fuzz",
                             "job_fuzz", "irf_fuzz", "cmd_fuzz")}
    dp, inst, out = "diffraction_patterns", os.path.join("data_files", "instrument"), "output"
    xye = [in_data(dp, f) for f in ("PBSO4_XRA.xye", "LaMnO3_50k.xye")] + \
        [in_data("curvista", "lab6_20_80.xye")]
    uxd = [in_data(dp, "BT86_.UXD"), in_data(dp, "four_counts.uxd"),
           in_data(inst, "pbso4_counts.uxd")]
    panalytical = [(0, in_data(dp, "twenty.udf")), (0, in_data(inst, "pbso4.udf")),
                   (1, in_data(inst, "pbso4.csv")), (2, in_data(inst, "pbso4.jcp")),
                   (3, in_data(dp, "empyrean.xrdml")), (3, in_data(inst, "pbso4_one_scan.xrdml"))]
    gsas = [in_data(dp, f) for f in ("PBSO4.CWN", "PBSO4.XRA", "LaMnO3_50k.gsas", "PG3_22048.gsa")]
    layouts = [in_data(inst, f"pbso4_layout{k}.dat") for k in (3, 6, 7)]
    prf = glob(out, ".prf")
    zlt = (b"Title: fit TEMP: 5\nzltt\nScattering Variable: 2Theta\nNumber of points: 3\n"
           b"Number of peaks : 1\n x y yc d b\n1 10 11 0 1 1.5 1.5 100.0 0.25 0.5\n"
           b"2 20 21 0 1\n3 5 4 0 1\n")
    pairs = (b"# pairs of NiO\n# Number of different kind of pairs:      2\n"
             b"# Number of distances for each kind:\n       2 Ni-O\n       1 O-O\n"
             b"# Label  bi bj amp\nNi-O   1.0 2.0 3.0\n#   Num   Rij   fwhm   mult\n"
             b"   1   2.0850   0.01   6\n   2   3.6100   0.01   8\n"
             b"# Label  bi bj amp\nO-O   1.0 2.0 3.0\n#   Num   Rij   fwhm   mult\n"
             b"   1   2.9500   0.01  12\n")
    pdf = (b"Title: G(r) of NiO\n# R   Gobs(R)   Sigma(Gobs)   Gcalc(R)\n"
           b"Pairs file for phase 'NiO' : x.pairs\nNPOINTS:      3\nLegend_X r\nLegend_Y G\n"
           b"1.0 0.0123 0.001 0.02\n2.0 0.5 0.001 0.4\n3.0 -0.1 0.001 0.0\n")
    single = (b"Single crystal\n Sinthet/lamb   Gobs   Gcal   Sigma   DIF/Sigma  h   k   l   iv\n"
              b"     0.10000  100.0  98.0  2.0  1.0   1   0   0    0\n"
              b"     0.20000   50.0  51.0  1.5 -0.6   1   1   0    0\n")

    # curvista-2006: the extension index of its harness, then the file.
    c6 = seeds["curvista2006_fuzz"]
    c6 += [b"\x01" + raw(f) for f in xye] + [b"\x00" + raw(in_data("curvista", "instrm0_111.xy"))]
    c6 += [b"\x03" + raw(f) for f in uxd]
    c6 += [bytes([4 + v]) + raw(f) for v, f in panalytical]
    c6 += [b"\x09" + raw(f) for f in prf] + [b"\x0a" + zlt, b"\x09" + single,
                                             b"\x09" + with_files(pdf, ("x.pairs", pairs))]

    # curvista: the format's index in the harness's list (24 of them), plus 24 for each step
    # of the extension variant; then the file.
    def fmt(number, variant=0):
        return bytes([(number - 1 if number <= 16 else number - 35) + 24 * variant])
    cd = seeds["curvista_data_fuzz"]
    cd += [fmt(1) + raw(f) for f in xye + [in_data(dp, "quartz_free.dat")]]
    cd += [fmt(16) + raw(xye[0])]
    cd += [fmt(11) + raw(f) for f in gsas + [in_data("curvista", "PG3_17541_head.gsa")]]
    cd += [fmt(9) + raw(f) for f in uxd] + [fmt(56) + raw(uxd[1])]
    cd += [fmt(13, v) + raw(f) for v, f in panalytical]
    cd += [fmt(58, 3) + raw(in_data(inst, "pbso4_three_scans.xrdml"))]
    cd += [fmt(n) + raw(f) for n in (2, 3, 4, 5, 6, 7, 8, 10) for f in layouts]

    # curvista's result files: the reader's index, then the file (the plot files come from
    # the harness's own writers).
    cr = seeds["curvista_results_fuzz"]
    cr += [b"\x00" + zlt.replace(b"zltt", b"fit")] + [b"\x01" + raw(f) for f in prf]
    cr += [b"\x02" + raw(prf[0])]
    cr += [b"\x03" + raw(f) for f in glob(os.path.join("curvista", "profiles"), ".prf")]
    cr += [b"\x04" + raw(in_data("curvista", "profiles", "rietan.pat")),
           b"\x05" + raw(in_data("curvista", "profiles", "debvin.gra")),
           b"\x06" + raw(in_data("structure_files", "written", "profile.cif"))]

    # ks_studio: 0 a 3D-viewer file, 1 a structure file (the harness adds the viewer's own
    # saves of them).
    kst = (b"BKG 0.9 0.9 0.9 1\nCELL 5.0 5.5 6.0 90 95 90 MULTIPLE\nBOX -0.1 1.1 -0.1 1.1 0 1\n"
           b"SPACEG P 1 21/c 1\nATOM Fe1 Fe 0.1 0.2 0.3 RADIUS 0.8 COLOR 1 0 0 1\n"
           b"ATOM O1 O 0.3 0.2 0.1 NODISPLAY\nBOND Fe1 O1 1.0 2.5 RADIUS 0.2\n"
           b"CONN Fe O 1.0 2.2\nPOLY Fe\nVIEW 1 0 0 0\n{\nLATTICE P\nK 0.5 0 0\n"
           b"SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,y+1/2,-z+1/2\nMSYM -u,v,-w,0.0\n"
           b"MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 1.5 GROUP\nSKP 1 1 1 0 0 0 1 0 0.25\n}\n")
    ks = seeds["ks_studio_fuzz"]
    ks += [b"\x00" + kst, b"\x00MAG_STRUCTURE\nLATTICE I\nKVECT 0.5 0 0\nSYMM x,y,z\n"
           b"MSYM u,v,w,0.0\nMATOM Mn1 MMN3 0 0 0\nSKP 1 1 2.0 0 0 0 0 0 0\nEND_MAG_STRUCTURE\n"]
    ks += [b"\x01" + raw(f) for f in glob("structure_files", ".lkf") + glob("visualiser", ".lkf")]

    # Kalvue: the input file, then the files it names.
    vis = os.path.join(DATA, "visualiser")
    kv = seeds["kalvue_fuzz"]
    kv += [raw(os.path.join(vis, f)) for f in ("nacl.lkf", "pbso4_ed.lkf")]
    for lkf, named in (("nacl_hkl.lkf", "nacl_fcf.hkl"), ("nacl_angles.lkf", "nacl_angles.txt"),
                       ("pbso4_ed.lkf", "pbso4_eld.txt")):
        kv.append(with_files(raw(os.path.join(vis, lkf)),
                              (named, raw(os.path.join(vis, named), 4000))))
    # Every crystal the visualiser's tests draw, and the structure files of other programs'
    # kinds that the structure reader takes.
    kv += [raw(f) for f in glob("visualiser", ".lkf") if not f.endswith(("nacl.lkf", "pbso4_ed.lkf"))]
    kv += [raw(f) for f in glob("structure_files", ".lkf")]
    for radiation, laue in (("neutrons", "m-3m"), ("electrons", "4/mmm"), ("X-rays", "-1")):
        kv.append(b"Title NaCl\nCell 5.64 5.64 5.64 90 90 90\nSpgr F m -3 m\n"
                  b"Atom Na NA 0 0 0 0.5\nAtom Cl CL 0.5 0.5 0.5 0.5\n"
                  b"radiation " + radiation.encode() + b"\nwave 1.5\ndmin 1.0\nlaue " +
                  laue.encode() + b"\n")
    kv.append(b"Title points\nCell 5 5 5 90 90 90\nSpgr P 1\nREFFIL ref.txt\nDMIN 1.5\n"
              b"psd_data\nname_inst D19\nnh_nv_pixels 64 32\npixel_mm_hv 1.0 0.5\n"
              b"\n@@ ref.txt\n0.5 0 0 100\n1 0 0 200\n1 1 0 50\n")

    # denscope: odd an ascii map (the harness adds the binary maps it converts them into).
    values = "".join(f"{((i * 37) % 101) / 10.0:14.5f}" + ("\n" if i % 10 == 9 else "")
                     for i in range(4 * 3 * 2))
    ascii_map = ("! ascii map\nTitle PbSO4 density\nCELL 8.48 5.40 6.96 90 90 90\n"
                 "SPGR P n m a\nATOM Pb Pb 0.19 0.25 0.17\nGRID 4 3 2 0 1 0 1 0 1\n"
                 "DENSITY_MAP\n" + values + "\n").encode()
    seeds["denscope_fuzz"] += [b"\x01" + ascii_map,
                               b"\x01" + ascii_map.replace(b"4 3 2", b"2 2 2")]
    # The finding of a grid count read as infinity, converted to int before its test.
    seeds["denscope_fuzz"].append(
        b"\x01" + ascii_map.replace(b"4 3 2", b"4 " + b"3" * 47 + b" 2"))

    # The settings files (the harness adds each as its program writes it): names to quote,
    # and files as people edit them, with the odd names the quoted form is for.
    st = seeds["settings_fuzz"]
    st += [b"\x00" + n for n in (b"/home/user/PbSO4", b"/data/run 7/", b"a\nr_kstr", b'"q"',
                                  b" lead", b"tab\there\\x41")]
    st.append(b"\x01! Behaviour of programs after running Kestrand from the Toolbar\n"
              b"r_kst         !Run KS_Studio after Kestrand\n  Editor = gedit\n"
              b"  VESTA = /opt/VESTA/VESTA\n  Browser = firefox\n  Behaviour = onTop\n"
              b"  Prefix = gnome-terminal --\n"
              b"  Tools Defined = gnuplot -persist Text= Gnuplot\n  Tools Defined = xclock\n"
              b'  LastDirectory = "/data/a\\x0ab"\n')
    st.append(b"\x02! Last Working Directory \n  LastDirectory = \"/data/run\\x0ar_kstr\"\n")
    st.append(b"\x03  Editor = gedit\n  Kestrand = kstr\n  Browser = firefox\n"
              b"  LastDirectory = /data/pbso4\n  Tools Defined = xterm Text= Console\n")

    # The front ends' jobs: gquevalt's .lkf, gsiftora's .red and gorbisect's .smb.
    jobs = seeds["job_fuzz"]
    jobs += [b"\x00" + raw(f) for f in glob("quevalt", ".lkf")]
    jobs.append(b"\x01TITLE NaCl at room temperature\nINPFIL nacl.hkl\nOUTFIL nacl\n"
                b"CELL 5.640000    5.640000    5.640000     90.0000     90.0000     90.0000\n"
                b"SPGR F m -3 m\nWAVE 0.71073\nHKL_T    1\nNFRDL \nSCALE   0.2500    \n"
                b"KVEC       0.5000      0.0000      0.0000\nDOMAIN \nTWIN \n"
                b"TWIN_nam Merohedry\nTWIN_typ    2\n"
                b"TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat 0 1 0 1 0 0 0 0 -1\n"
                b"TWIN_ubm 0.1 0 0 0 0.2 0 0 0 0.3\nTWIN_mac D19\nTWIN_spg P 1\nTWIN_end \n")
    jobs.append(b"\x01TITLE t\n  cell 5 6 7 90 91 92\nTWIN \ntwin_typ 3\nTWIN_typ 1\nTWIN_end\n")
    jobs.append(b"\x02TITLE Fe on a  monoclinic cell\nSPGR  P 21/c\n"
                b"KVEC   0.5000  0.0000  0.5000 X \nBASIR AXIAL\n"
                b"ATOM Fe1  Fe1   0.12500  0.25000  0.00000\n"
                b"ATOM Fe2  Fe2   0.37500 -0.25000  0.50000\n")
    jobs.append(b"\x02TITLE Fe\nGEN  x,y,z;-x,y+1/2,-z+1/2\nKVEC 0.5 0 0.5 X\nBASIR CEL\n"
                b"SUBL Fe     2\n  0.125 -0.25 0\n  0.5 0.5 0.5\n")

    # The editor's resolution files, one of each layout its Save writes.
    irf = seeds["irf_fuzz"]
    irf.append(raw(in_data("curvista", "mno_mic.irf")))
    irf.append(b"D1B neutron ireso    1\n!       JOBT\nJOBT NEUT\n"
               b"!      Profile      Shape_1     Shape_2     Shape_3\n"
               b"PROF      7         0.0000      0.0000      0.0000\n"
               b"!         Lambda_1    Lambda_2    Ratio\n"
               b"WAVE       1.5406      1.5444      0.5000\n!   Geometry Type\n"
               b"GEOM PSD      12.5000\n"
               b"!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n"
               b"     0.01230    -0.04560     0.07890     0.00000     0.01100     0.00000\n")
    irf.append(b"Widths ireso    4\n!   Points\n   3\n"
               b"!     2-Theta     Gaussian-HW   Lorentzian-HW\n"
               b"        10.0000       0.123400       0.010000\n"
               b"        60.5000       0.234500       0.020000\n"
               b"       120.2500       0.345600       0.030000\n")
    irf.append(b"POWGEN bank 2 ireso    5\n!     TwoThetaBank\nTWOTH       90.00000\n"
               b"!      Dtt1_i         Dtt2_i\nD2TOF    22586.90039      -1.23450\n"
               b"!      Sig2_i        Sig1_i        Sig0_i\n"
               b"SIGMA       12.50000      30.25000       0.00000\n")

    # The older plotter's command files, with the patterns they name.
    pattern = raw(in_data("curvista", "lab6_20_80.xye"), 6000)
    other = raw(in_data("curvista", "PBSO4_XRA_b.xye"), 6000)
    cmd = seeds["cmd_fuzz"]
    for commands in (b"FILE a.xye 1\nSHIFT_X 0.05\nOFFSET_Y 10\nSAVE_AS_XY\n",
                     b"FILE a.xye 1\nTRANSF_2THETA_TO_Q\nTRANSF_S_STL\nSAVE_AS_XY 1 5\n",
                     b"FILE a.xye 1\nSHIFT_Y -3\nOFFSET_X 0.1\nTRANSF_D_TO_STL\nSAVE_AS_XY 30 40\n",
                     b"SUBSTRACT a.xye b.xye 1 0.5\nRESET\nFILE 1 b.xye\nSAVE_AS_INSTRM_0\n",
                     b"WAVE 1.2\nFILE a.xye,1\nMULTIPLY_Y 2\nMULTIPLY_X 2\nNORM_UXD\n"):
        cmd.append(with_files(commands, ("a.xye", pattern), ("b.xye", other)))
    # The finding of a conversion that asked for the unknown wavelength in a dialog and waited.
    cmd.append(with_files(b"FILE a.xye 1\nTRANSF_2THETA_S\nSAVE_AS_XY\n", ("a.xye", pattern)))
    return seeds


def write_seed_sets(out, sets):
    for name, items in sets.items():
        d = os.path.join(out, name)
        os.makedirs(d, exist_ok=True)
        for k, s in enumerate(items):
            with open(os.path.join(d, f"seed-{k}"), "wb") as f:
                f.write(s)


def write_file_seeds(out):
    write_seed_sets(out, file_seeds())
    write_seed_sets(out, tool_seeds())


if __name__ == "__main__":
    main()
    write_file_seeds(sys.argv[1])
    write_seed_sets(sys.argv[1], window_seeds())
