#!/usr/bin/python3
"""Writes three generated data sources of library/bond_valence_tables/:

  soft_bvs_data.cpp        168 rows: soft bond-valence parameters (R0, b, Nc, Rcut, Refnum)
  ion_properties_data.cpp  183 rows: ion properties of the energy-landscape terms
  bvel_data.cpp            132 rows: bond-valence energy-landscape parameters against O-2

Sources. The soft bond-valence set (Adams and Rao 2011, Adams 2013, Adams, Moretsky and Canadell
2004) has no copy among the committed inputs; the rows the suite fixes by value are written
from PRINTED_* below, every other row with its key, zeros and a "not transcribed" mark. In the
ion-properties table Z, Valence, Element_Valence, Principal_N, Group and Block_Kind follow from
the key by the table's rules, Mass is the element's atomic weight (python3-periodictable); Radius
and Softness are known only on the fixed rows and the rows that repeat them ("HX+1", "OX-2",
"KR-0"), and a cation row takes its element's shared radius where a fixed row gives it.

Usage: make_soft_tables.py library/bond_valence_tables   (run with /usr/bin/python3)
"""
import sys
import textwrap
from pathlib import Path

import periodictable

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2", "N-3", "P-3", "AS-3",
          "H-1", "O-1", "SE-1"]

# ---------------------------------------------------------------------------------------------
# Soft bond-valence table

SOFT_KEYS = """AG+1 AG+2 AG+3 AL+3 AS+3 AS+5 AU+1 AU+3 B+3 BA+2 BE+2 BI+3 BI+5 BR+7 C+2 C+4 CA+2 CD+2
CE+3 CE+4 CL+3 CL+5 CL+7 CO+1 CO+2 CO+3 CO+4 CR+2 CR+3 CR+4 CR+5 CR+6 CS+1 CU+1 CU+2 CU+3 D+1
DY+3 ER+3 EU+2 EU+3 FE+2 FE+3 FE+4 GA+1 GA+3 GD+3 GE+2 GE+4 H+1 HF+4 HG+1 HG+2 HO+3 HX+1 I+5 I+7
IN+1 IN+3 IR+3 IR+4 IR+5 K+1 LA+3 LI+1 LU+3 MG+2 MN+2 MN+3 MN+4 MN+5 MN+6 MN+7 MO+2 MO+3 MO+4
MO+5 MO+6 N+3 N+5 NA+1 NB+2 NB+3 NB+4 NB+5 ND+3 NH+1 NI+2 NI+3 NI+4 OS+4 OS+5 OS+6 OS+7 OS+8 P+3
P+5 PB+2 PB+4 PD+2 PD+4 PR+3 PT+2 PT+3 PT+4 PT+5 RB+1 RE+3 RE+4 RE+5 RE+6 RE+7 RH+3 RH+4 RU+3
RU+4 RU+5 RU+6 S+4 S+6 SB+3 SB+5 SC+3 SE+4 SE+6 SI+4 SM+3 SN+2 SN+4 SR+2 TA+2 TA+3 TA+4 TA+5 TB+3
TB+4 TC+4 TC+7 TE+2 TE+4 TE+6 TH+4 TI+2 TI+3 TI+4 TL+1 TL+3 TM+3 U+6 V+2 V+3 V+4 V+5 W+2 W+3 W+4
W+5 W+6 XE+2 XE+4 XE+6 Y+3 YB+2 YB+3 ZN+2 ZR+2 ZR+3 ZR+4""".split()

# (anion, R0, b, Nc, Rcut, Refnum) per fixed row; every other entry of these rows is empty.
PRINTED_SOFT = {
    "AG+1": [("O-2", "1.78239", "0.394", "4.438", "5.0", 33),
             ("F-1", "1.58298", "0.498", "9.0", "5.0", 34),
             ("CL-1", "1.98819", "0.429", "5.667", "5.0", 34),
             ("BR-1", "2.03699", "0.47", "5.0", "5.5", 34),
             ("I-1", "2.08036", "0.53", "4.692", "6.0", 34),
             ("S-2", "2.11006", "0.365", "3.308", "5.0", 34),
             ("SE-2", "2.17409", "0.385", "0", "5.0", 34),
             ("TE-2", "2.34487", "0.42", "0", "5.0", 34)],
    "B+3": [("O-2", "1.35761", "0.385", "3.417", "4.5", 33),
            ("F-1", "1.19909", "0.542", "0", "5.0", 34),
            ("CL-1", "1.675", "0.669", "0", "6.0", 34),
            ("BR-1", "1.821", "0.709", "0", "6.5", 33),
            ("I-1", "2.007", "0.77", "0", "7.0", 34),
            ("S-2", "1.78195", "0.573", "3.0", "6.0", 34),
            ("SE-2", "1.9187", "0.607", "0", "6.0", 34),
            ("TE-2", "2.0982", "0.659", "0", "6.5", 34),
            ("N-3", "1.46869", "0.315", "0", "4.0", 34)],
    "GE+2": [("CL-1", "2.07494", "0.49", "0", "5.5", 34),
             ("I-1", "2.29129", "0.591", "0", "7.0", 34),
             ("TE-2", "2.26937", "0.585", "0", "7.0", 34)],
    "H+1": [("O-2", "0.87045", "0.457", "1.923", "4.0", 33),
            ("F-1", "0.70779", "0.558", "2.0", "4.5", 35),
            ("CL-1", "1.0104", "0.685", "6.333", "5.5", 34),
            ("BR-1", "1.2", "0.725", "0", "6.0", 34),
            ("I-1", "1.29", "0.786", "0", "6.5", 34),
            ("S-2", "1.19164", "0.591", "1.0", "5.5", 35),
            ("SE-2", "1.2975", "0.625", "0", "6.0", 34),
            ("TE-2", "1.4039", "0.678", "0", "6.5", 34),
            ("N-3", "0.91281", "0.54", "0", "5.0", 34)],
    "ZR+4": [("O-2", "1.84505", "0.49", "6.765", "5.5", 33),
             ("F-1", "1.83174", "0.388", "7.146", "5.5", 34),
             ("CL-1", "2.18437", "0.608", "6.0", "6.5", 34),
             ("BR-1", "2.32815", "0.648", "6.0", "7.0", 34),
             ("S-2", "2.26265", "0.626", "6.333", "7.0", 34)],
}

# ---------------------------------------------------------------------------------------------
# Ion-properties table

ION_KEYS = """H+1 HX+1 D+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 N-3 O-2 OX-2 O+6 F-1 NA+1 MG+2 AL+3 SI+4 P+5
P+3 S-2 S+6 S+4 CL+7 CL+5 CL+3 CL-1 AR-0 K+1 CA+2 SC+3 TI+4 TI+3 TI+2 V+5 V+4 V+3 V+2 CR+6 CR+4
CR+3 CR+2 CR+5 MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+3 FE+2 FE+4 CO+3 CO+4 CO+2 CO+1 NI+2 NI+4 NI+3
CU+2 CU+3 CU+1 ZN+2 GA+3 GA+1 GE+4 GE+2 AS+5 AS+3 SE+6 SE+4 SE-2 BR+7 BR+5 BR-1 KR-0 RB+1 SR+2
Y+3 ZR+4 ZR+3 ZR+2 NB+5 NB+4 NB+3 NB+2 MO+6 MO+5 MO+4 MO+3 MO+2 TC+7 TC+4 RU+6 RU+5 RU+4 RU+3 RH+4
RH+3 PD+2 PD+4 AG+1 AG+3 AG+2 CD+2 IN+3 IN+1 SN+4 SN+2 SB+5 SB+3 TE+6 TE+4 TE+2 TE-2 I+7 I+5 I-1
XE+6 XE+4 XE+2 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3 EU+2 GD+3 TB+3 TB+4 DY+3 HO+3 ER+3
TM+3 YB+3 YB+2 LU+3 HF+4 TA+5 TA+4 TA+3 TA+2 W+6 W+5 W+4 W+3 W+2 RE+7 RE+6 RE+5 RE+4 RE+3 OS+8
OS+7 OS+6 OS+5 OS+4 IR+5 IR+4 IR+3 PT+2 PT+5 PT+4 PT+3 AU+3 AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2
BI+5 BI+3 TH+4 U+6 NH+1 DU-1""".split()

# Fixed rows: key -> (Z, Valence, Element_Valence, Mass, Principal_N, Group, Block_Kind, Radius,
# Softness).
PRINTED_ION = {
    "H+1": (1, 1, 1, "1.0079", 1, 1, 0, "0.37", "0"),
    "D+1": (1, 1, 1, "2.0141", 1, 1, 0, "0.37", "0"),
    "LI+1": (3, 1, 1, "6.941", 1, 1, 1, "1.31", "0.02847"),
    "B+3": (5, 3, 3, "10.811", 1, 3, 1, "0.71", "0.00903"),
    "O-2": (8, -2, -2, "15.9994", 2, 6, 1, "1.33", "0.14752"),
    "O+6": (8, 6, -2, "15.9994", 2, 6, 1, "0.74", "0.00333"),
    "AR-0": (18, 0, 0, "39.948", 3, 8, 1, "0", "0.99999"),
    "FE+3": (26, 3, 3, "55.845", 4, 8, 2, "1.26", "0.08271"),
    "FE+2": (26, 2, 3, "55.845", 4, 8, 2, "1.26", "0.13832"),
    "LA+3": (57, 3, 3, "138.906", 6, 0, 3, "1.81", "0.065"),
    "TB+4": (65, 4, 3, "158.9254", 6, 0, 3, "1.61", "0.99999"),
    "LU+3": (71, 3, 3, "174.967", 6, 3, 2, "1.61", "0.0822"),
    "U+6": (92, 6, 6, "238.03", 7, 0, 3, "1.61", "0.03"),
    "NH+1": (-1, 1, 1, "18.04", 4, 1, 0, "2.1", "0.06993"),
    "DU-1": (-1, -1, -1, "1.0079", 1, 1, 0, "0", "0"),
}
# Radii the table fixes beside its fixed rows: an element's cation radius and anion rows.
CATION_RADIUS = {"S": "1.04"}
ANION_RADIUS = {"S-2": "1.77"}
# Rows that repeat a fixed row: key -> (row repeated, fields replaced).
REPEATS = {"HX+1": ("H+1", {"Mass": "1.008"}), "OX-2": ("O-2", {})}

TRANSITION = set("SC TI V CR MN FE CO NI CU ZN Y ZR NB MO TC RU RH PD AG CD LU HF TA W RE OS IR PT "
                 "AU HG".split())
LANTHANIDE = set("LA CE PR ND PM SM EU GD TB DY HO ER TM YB TH U".split())
# Eight-group numbering of the transition metals (Cu, Ag, Au in 1; Zn, Cd, Hg in 2).
TM_GROUP = {**{e: 3 for e in "SC Y LU".split()}, **{e: 4 for e in "TI ZR HF".split()},
            **{e: 5 for e in "V NB TA".split()}, **{e: 6 for e in "CR MO W".split()},
            **{e: 7 for e in "MN TC RE".split()},
            **{e: 8 for e in "FE CO NI RU RH PD OS IR PT".split()},
            **{e: 1 for e in "CU AG AU".split()}, **{e: 2 for e in "ZN CD HG".split()}}
# Main-group column of each period's s and p elements.
MAIN_GROUP = {"H": 1, "LI": 1, "NA": 1, "K": 1, "RB": 1, "CS": 1, "BE": 2, "MG": 2, "CA": 2,
              "SR": 2, "BA": 2, "B": 3, "AL": 3, "GA": 3, "IN": 3, "TL": 3, "C": 4, "SI": 4,
              "GE": 4, "SN": 4, "PB": 4, "N": 5, "P": 5, "AS": 5, "SB": 5, "BI": 5, "O": 6,
              "S": 6, "SE": 6, "TE": 6, "F": 7, "CL": 7, "BR": 7, "I": 7, "AR": 8, "KR": 8,
              "XE": 8}

# ---------------------------------------------------------------------------------------------
# Bond-valence energy table

BVEL_KEYS = """H+1 LI+1 BE+2 B+3 C+4 C+2 N+5 N+3 NH4+1 NA+1 MG+2 AL+3 SI+4 P+5 P+3 S+6 S+4 CL+7 CL+5
CL+3 K+1 CA+2 SC+3 TI+4 TI+3 V+5 V+4 V+3 CR+6 CR+5 CR+4 CR+3 MN+7 MN+6 MN+5 MN+4 MN+3 MN+2 FE+4
FE+3 FE+2 NI+3 NI+2 CO+3 CO+2 CU+3 CU+2 CU+1 ZN+2 GA+3 GE+4 AS+5 AS+3 SE+6 SE+4 BR+7 RB+1 SR+2 Y+3
ZR+4 NB+5 NB+4 NB+3 MO+6 W+5 W+4 RE+7 RE+6 RE+5 RE+3 OS+8 OS+7 OS+6 OS+4 IR+5 IR+4 PT+4 PT+2 AU+3
AU+1 HG+2 HG+1 TL+3 TL+1 PB+4 PB+2 BI+5 BI+3 MO+5 MO+4 MO+3 RU+6 RU+5 RU+4 RH+4 RH+3 PD+4 PD+2 AG+1
CD+2 TA+4 IN+3 SN+4 SN+2 SB+5 SB+3 I+7 I+5 TE+6 TE+4 CS+1 BA+2 LA+3 CE+4 CE+3 PR+3 ND+3 SM+3 EU+3
EU+2 GD+3 TB+4 TB+3 DY+3 HO+3 ER+3 TM+3 YB+3 LU+3 HF+4 TA+5 W+6""".split()

# key -> (Av_Coord, R0, Rcutoff, D0, Rmin, Alpha); Ref is 33 on every row.
PRINTED_BVEL = {
    "H+1": ("1.923", "0.87045", "4.0", "1.8858", "1.12768", "2.188184"),
    "LI+1": ("5.021", "1.17096", "5.5", "0.98816", "1.94001", "1.937984"),
    "C+2": ("1.0", "1.41368", "5.0", "2.40553", "1.03098", "2.409639"),
    "N+5": ("3.0", "1.46267", "5.0", "6.27677", "1.16142", "2.222222"),
    "NH4+1": ("3.467", "2.0338", "6.0", "0.40537", "2.45364", "2.262443"),
    "MN+7": ("4.0", "1.87362", "6.5", "4.9163", "1.48171", "1.923077"),
    "FE+3": ("5.733", "1.7084", "5.0", "1.66681", "1.86647", "2.380952"),
    "CS+1": ("11.79", "2.25899", "6.5", "0.23307", "3.13121", "2.386635"),
    "W+6": ("5.688", "1.90641", "5.0", "1.84267", "1.77713", "2.493766"),
}


def real(v):
    return (v if "." in v else v + ".0") + "f"


def element(k):
    return k[: next(i for i, c in enumerate(k) if c in "+-")]


HEADER = """// Generated by scripts/tables/bond_valence/make_soft_tables.py: edit the script, not this file.
#include "library/bond_valence_tables/bond_valence_tables_data.h"

namespace lkrn_bond_valence_tables::detail {{

{comment}
// clang-format off
constexpr {type} {name}[] = {{
{rows}
}};
// clang-format on
static_assert(std::size({name}) == {count});

{kept_comment}
// clang-format off
constexpr int {name}_marked[] = {{
{marked}
}};
// clang-format on
static_assert(std::size({name}_marked) == {n_marked});

const std::span<const {type}, {count}> {span}{{{name}}};
const std::span<const int> {span_marked}{{{name}_marked}};

}} // namespace lkrn_bond_valence_tables::detail
"""


def write_table(path, *, comment, type_, name, rows, keys, kept, span, span_marked):
    marked = [str(n) for n, k in enumerate(keys, start=1) if k not in kept]
    path.write_text(HEADER.format(
        comment=comment, type=type_, name=name, rows="\n".join(rows), count=len(keys),
        kept_comment="\n".join(textwrap.wrap(
            'Rows (1-based) marked "not transcribed": every row but '
            + ", ".join(k for k in keys if k in kept) + ".", 96, initial_indent="// ",
            subsequent_indent="// ")),
        marked="\n".join(textwrap.wrap(", ".join(marked), 96, initial_indent="    ",
                                        subsequent_indent="    ")),
        n_marked=len(marked), span=span, span_marked=span_marked))


def soft(out_dir):
    assert len(SOFT_KEYS) == 168
    rows = []
    for n, k in enumerate(SOFT_KEYS, start=1):
        cells = {c[0]: c for c in PRINTED_SOFT.get(k, [])}
        blocks = [[], [], [], [], []]
        for a in ANIONS:
            c = cells.get(a)
            for i in range(4):
                blocks[i].append(real(c[i + 1]) if c else "0.0f")
            blocks[4].append(str(c[5]) if c else "0")
        body = ", ".join("{" + ", ".join(b) + "}" for b in blocks)
        rows.append(f'    {{key<4>("{k.ljust(4)}"), {body}}}, // {n}')
    write_table(out_dir / "soft_bvs_data.cpp",
                comment="// Soft bond-valence parameters (Adams and Rao 2011; Adams 2013; Adams, "
                        "Moretsky and Canadell\n// 2004). Fields: key, R0(14) in A, b(14) in A, "
                        "Nc(14), Rcut(14) in A, Refnum(14), the columns\n// in the order of "
                        "BV_Anion_List.",
                type_="Soft_BVS_Table_Row", name="soft_bvs_rows", rows=rows, keys=SOFT_KEYS,
                kept=PRINTED_SOFT, span="Soft_BVS_Rows", span_marked="Soft_BVS_Marked_Rows")


def ion_rows():
    """(key, fields, transcribed) per row, fields as C++ initialiser texts."""
    first_valence = {}
    radius = {}  # element -> cation radius shared by its cation rows, where a fixed row gives it
    for k, f in PRINTED_ION.items():
        if f[1] > 0:
            radius[element(k)] = f[7]
    radius.update(CATION_RADIUS)
    out = []
    for k in ION_KEYS:
        el = element(k)
        valence = int(k[len(el):])
        first_valence.setdefault(el, valence)
        if k in PRINTED_ION:
            f = PRINTED_ION[k]
            out.append((k, [str(f[0]), str(f[1]), str(f[2]), real(f[3]), str(f[4]), str(f[5]),
                            str(f[6]), real(f[7]), real(f[8])], True))
            continue
        if k in REPEATS:
            base, change = REPEATS[k]
            f = list(PRINTED_ION[base])
            if "Mass" in change:
                f[3] = change["Mass"]
            out.append((k, [str(f[0]), str(f[1]), str(f[2]), real(f[3]), str(f[4]), str(f[5]),
                            str(f[6]), real(f[7]), real(f[8])], True))
            continue
        e = periodictable.elements.symbol(el.capitalize())
        z = e.number
        elem_valence = {"CL": -1, "BR": -1, "I": -1, "XE": 0}.get(el, first_valence[el])
        period = 1 if z <= 2 else 2 if z <= 10 else 3 if z <= 18 else 4 if z <= 36 else \
            5 if z <= 54 else 6 if z <= 86 else 7
        if el in LANTHANIDE:
            group, kind = 0, 3
        elif el in TRANSITION:
            group, kind = TM_GROUP[el], 2
        else:
            group, kind = MAIN_GROUP[el], 1
        mass = f"{e.mass:.4f}".rstrip("0").rstrip(".")
        known = el == "KR"  # noble-gas row: radius 0 and softness 0.99999, as AR-0
        rad = "0" if known else (radius.get(el, "0") if valence > 0 else ANION_RADIUS.get(k, "0"))
        soft_ = "0.99999" if known else "0"
        out.append((k, [str(z), str(valence), str(elem_valence), real(mass), str(period),
                        str(group), str(kind), real(rad), real(soft_)], known))
    return out


def ions(out_dir):
    assert len(ION_KEYS) == 183
    data = ion_rows()
    rows = [f'    {{{f[0]}, key<4>("{k.ljust(4)}"), {", ".join(f[1:])}}}, // {n}'
            for n, (k, f, _) in enumerate(data, start=1)]
    kept = {k for k, _, t in data if t}
    write_table(out_dir / "ion_properties_data.cpp",
                comment="// Ion properties of the bond-valence energy terms. Z, valences, "
                        "principal quantum number, group\n// and block follow from the key; Mass "
                        "is the atomic weight (periodictable); Radius and Softness\n// after "
                        "Adams and Rao 2011 where transcribed. Fields: Z, key, Valence, "
                        "Element_Valence,\n// Mass, Principal_N, Group, Block_Kind, Radius in A, "
                        "Softness.",
                type_="Ion_Properties_Type", name="ion_rows", rows=rows, keys=ION_KEYS,
                kept=kept, span="Ion_Rows", span_marked="Ion_Marked_Rows")


def bvel(out_dir):
    assert len(BVEL_KEYS) == 132
    rows = []
    for n, k in enumerate(BVEL_KEYS, start=1):
        f = PRINTED_BVEL.get(k, ("0",) * 6)
        rows.append(f'    {{key<5>("{k.ljust(5)}"), {", ".join(real(v) for v in f)}, 33}}, '
                    f'// {n}')
    write_table(out_dir / "bvel_data.cpp",
                comment="// Bond-valence energy-landscape parameters against O-2 (Adams and Rao "
                        "2011). Fields: key,\n// Av_Coord, R0 in A, Rcutoff in A, D0 in eV, Rmin "
                        "in A, Alpha in 1/A, Ref.",
                type_="BVEL_Par_Type", name="bvel_rows", rows=rows, keys=BVEL_KEYS,
                kept=PRINTED_BVEL, span="BVEL_Rows", span_marked="BVEL_Marked_Rows")


def main():
    out_dir = Path(sys.argv[1])
    soft(out_dir)
    ions(out_dir)
    bvel(out_dir)


if __name__ == "__main__":
    main()
