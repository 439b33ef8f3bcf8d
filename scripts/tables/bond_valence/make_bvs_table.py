#!/usr/bin/python3
"""Writes library/bond_valence_tables/bvs_table_data.cpp, the 246 rows of the classical
bond-valence parameter table, and make_bvs_table.log beside this script.

Source: input/bvparm2011.cif, the IUCr's accumulated table of bond-valence parameters (edition
2011-06-01, I. D. Brown; its notice is kept at the top of the file and in input/NOTICE.md).

Per cation, valence and anion the entry taken is the first one listed whose reference code is
one of the suite's references (a..ac -> 1..29, ae -> 30, af -> 31, ax -> 35); entries of later
references are skipped. H+1 is fixed by value (OVERRIDE below): its 2011 entries moved to later
references. The log lists every check against the table's known counts.

Usage: make_bvs_table.py library/bond_valence_tables
"""
import sys
from collections import Counter
from pathlib import Path

HERE = Path(__file__).resolve().parent
CIF = HERE / "input" / "bvparm2011.cif"

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3",
          "H-1", "O-1", "SE-1"]

KEYS = """AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6 AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9
B+3 BA+2 BE+2 BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2 C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9
CF+3 CF+4 CL+3 CL+5 CL+7 CM+3 CM+4 CO+1 CO+2 CO+3 CO+4 CO+9 CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1
CU+1 CU+2 CU+3 DY+2 DY+3 DY+9 ER+2 ER+3 ER+9 ES+3 EU+2 EU+3 EU+9 FE+2 FE+3 FE+4 FE+6 FE+9 GA+1
GA+3 GA+9 GD+2 GD+3 GD+9 GE+4 GE+9 H+1 HF+3 HF+4 HF+9 HG+1 HG+2 HG+9 HO+3 HO+9 I+1 I+3 I+5 I+7
IN+1 IN+3 IN+9 IR+4 IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3 MG+2 MN+2 MN+3 MN+4 MN+6 MN+7 MN+9 MO+3
MO+4 MO+5 MO+6 MO+9 N+3 N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2 ND+3 NH+1 NI+2 NI+3 NI+4 NI+9 NP+3
NP+4 NP+5 NP+6 NP+7 O+2 OS+4 OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2 PB+4 PB+9 PD+2 PD+4
PD+9 PM+3 PO+4 PR+3 PT+2 PT+3 PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3 RE+4 RE+5 RE+6
RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2 RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9 SB+3 SB+5 SB+9
SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3 SN+2 SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4 TC+7 TE+4
TE+6 TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 TL+1 TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1 V+2 V+3 V+4
V+5 V+9 W+5 W+6 W+9 XE+2 XE+4 XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4""".split()

# Reference codes of the CIF and the suite's reference numbers.
REFS = {code: n for n, code in enumerate(
    [chr(ord("a") + i) for i in range(26)] + ["aa", "ab", "ac"], start=1)}
REFS.update({"ae": 30, "af": 31})
# ax (35) is one of the suite's references, but the table holds no entry of it: the 2011 entries
# of ax (MO+3 with S-2, MO+4 with CL-1) replaced earlier ones, which this edition no longer lists.

# Rows fixed by value, as the suite prints them: (anion, d0, B0, reference). H+1's entries moved
# to later references in this edition; U+2's one entry is listed there as U-O(-2), the suite
# keeps it in the O-1 column.
OVERRIDE = {"H+1": [("O-2", "0.569", "0.94", 5), ("F-1", "0.70779", "0.558", 34)],
            "U+2": [("O-1", "2.08", "0.37", 5)]}

# Rows whose entries this edition does not give: no entry of a suite reference (BI+2, O+2,
# SN+3, TC+7, W+5) or entries replaced by later references (MO+3, MO+4). They are written
# with what this edition gives and marked "not transcribed".
MARKED = ["BI+2", "MO+3", "MO+4", "O+2", "SN+3", "TC+7", "W+5"]

# Counts the table must meet.
FILLED_PER_ANION = [182, 169, 142, 125, 99, 128, 78, 70, 109, 68, 68, 68, 1, 4]
PER_REFERENCE = {1: 131, 2: 794, 3: 0, 4: 2, 5: 267, 6: 0, 7: 1, 8: 0, 9: 1, 10: 19, 11: 2,
                 12: 7, 13: 1, 14: 0, 15: 6, 16: 68, 17: 1, 18: 1, 19: 3, 20: 1, 21: 0, 22: 0,
                 23: 1, 24: 0, 25: 0, 26: 1, 27: 2, 28: 0, 29: 0, 30: 0, 31: 0, 32: 1, 33: 0,
                 34: 1, 35: 0}
B0_COUNTS = {"0.37": 1180, "0.35": 66, "0.40": 56}


def key(cation, valence):
    return f"{cation.upper()}+{valence}"


def anion_key(anion, valence):
    return f"{anion.upper()}{valence}"


def read_cif():
    """(line number, cation key, anion key, d0 text, B0 text, reference code) per entry."""
    entries = []
    in_loop = False
    for lineno, line in enumerate(CIF.read_text(encoding="latin-1").splitlines(), start=1):
        if line.strip() == "_valence_param_details":
            in_loop = True
            continue
        if not in_loop or not line.strip() or line.startswith("#"):
            continue
        f = line.split()
        f[4] = f[4].replace(",", ".")  # one R0 is printed with a decimal comma
        entries.append((lineno, key(f[0], f[1]), anion_key(f[2], f[3]), f[4], f[5], f[6]))
    return entries


def build():
    chosen = {}  # (cation, anion) -> (d0, B0, ref, lineno)
    for lineno, cat, an, d0, b0, code in read_cif():
        if cat not in KEYS or an not in ANIONS or code not in REFS:
            continue
        chosen.setdefault((cat, an), (d0, b0, REFS[code], lineno))
    for cat, cells in OVERRIDE.items():
        for k in [k for k in chosen if k[0] == cat]:
            del chosen[k]
        for an, d0, b0, ref in cells:
            chosen[(cat, an)] = (d0, b0, ref, 0)
    return chosen


def check(chosen, log):
    ok = True

    def expect(what, got, want):
        nonlocal ok
        good = got == want
        ok &= good
        log.append(f"{'ok  ' if good else 'FAIL'} {what}: {got}" + ("" if good else f" (want {want})"))

    expect("rows", len(KEYS), 246)
    expect("keys in byte order", KEYS == sorted(KEYS, key=lambda k: k.ljust(4).encode()), True)
    expect("+9 keys", sum(k.endswith("+9") for k in KEYS), 41)
    expect("filled", len(chosen), 1311)
    per_anion = [sum(1 for k in chosen if k[1] == a) for a in ANIONS]
    expect("filled per anion", per_anion, FILLED_PER_ANION)
    refs = Counter(v[2] for v in chosen.values())
    expect("per reference", {n: refs.get(n, 0) for n in PER_REFERENCE}, PER_REFERENCE)
    b0 = Counter(v[1] for v in chosen.values())
    expect("B0 counts", {b: b0.get(b, 0) for b in B0_COUNTS}, B0_COUNTS)
    others = sorted((k, v[:3]) for k, v in chosen.items() if v[1] not in B0_COUNTS)
    log.append(f"     other B0: {others}")
    per_row = Counter(k[0] for k in chosen)
    expect("rows without an entry", [k for k in KEYS if per_row[k] == 0],
           [k for k in MARKED if k not in ("MO+3", "MO+4")])
    expect("most entries in a row", max(per_row.values()), 12)
    return ok


def cell(v):
    return v if "." in v else v + ".0"


def write(chosen, out_dir):
    lines = []
    marked = [str(KEYS.index(k) + 1) for k in MARKED]
    for n, k in enumerate(KEYS, start=1):
        d0, b0, ref = [], [], []
        for a in ANIONS:
            v = chosen.get((k, a))
            d0.append(cell(v[0]) + "f" if v else "0.0f")
            b0.append(cell(v[1]) + "f" if v else "0.37f")
            ref.append(str(v[2]) if v else "0")
        lines.append(f'    {{key<4>("{k.ljust(4)}"), {{{", ".join(d0)}}}, {{{", ".join(b0)}}}, '
                     f'{{{", ".join(ref)}}}}}, // {n}')
    text = f"""// Generated by scripts/tables/bond_valence/make_bvs_table.py: edit the script, not this file.
#include "library/bond_valence_tables/bond_valence_tables_data.h"

namespace lkrn_bond_valence_tables::detail {{

// Classical bond-valence parameters, after the IUCr accumulated table of bond-valence parameters
// (I. D. Brown, bvparm2011.cif, edition 2011-06-01): per cation and anion the first entry whose
// reference is one of BV_Reference_List; H+1 as fixed by the suite. Fields: key, d0(14) in A,
// B0(14) in A, Refnum(14), the columns in the order of BV_Anion_List.
// clang-format off
constexpr BVS_Table_Row bvs_rows[] = {{
{chr(10).join(lines)}
}};
// clang-format on
static_assert(std::size(bvs_rows) == 246);

// Rows (1-based) whose entries the source does not give in full, marked "not transcribed":
// {", ".join(MARKED)}.
constexpr int bvs_marked[] = {{{", ".join(marked)}}};
static_assert(std::size(bvs_marked) == {len(MARKED)});

const std::span<const BVS_Table_Row, 246> BVS_Rows{{bvs_rows}};
const std::span<const int> BVS_Marked_Rows{{bvs_marked}};

}} // namespace lkrn_bond_valence_tables::detail
"""
    (out_dir / "bvs_table_data.cpp").write_text(text)


def main():
    out_dir = Path(sys.argv[1])
    chosen = build()
    log = [f"source {CIF.name}"]
    ok = check(chosen, log)
    # Every CIF entry of a suite reference that the first-match rule passed over, for a hand
    # decision: a later listing of the same pair, a cation or an anion outside the table.
    for lineno, cat, an, d0, b0, code in read_cif():
        if code in REFS and cat in KEYS and an in ANIONS:
            v = chosen.get((cat, an))
            if v and v[3] != lineno:
                log.append(f"     passed over line {lineno}: {cat} {an} {d0} {b0} {code}"
                           f" (taken {v[0]} {v[1]} ref {v[2]})")
    # The marked rows with every entry this edition lists for them, of any reference.
    for k in MARKED:
        found = [f"line {n}: {an} {d0} {b0} {code}" for n, cat, an, d0, b0, code in read_cif()
                 if cat == k]
        log.append(f"     marked {k}: " + ("; ".join(found) if found else "no entry in this edition"))
    (HERE / "make_bvs_table.log").write_text("\n".join(log) + "\n")
    print("\n".join(l for l in log if not l.startswith("     passed over")))
    write(chosen, out_dir)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
