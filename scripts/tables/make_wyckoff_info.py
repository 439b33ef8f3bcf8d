#!/usr/bin/env python3
"""Writes library/symmetry_tables/sym_table_wyckoff.cpp, the special Wyckoff positions of the
273 settings of the Wyckoff table, and prints a report of every choice it had to make.

Sources:
  - cctbx (sgtbx): the Wyckoff tables of the International Tables for Crystallography Vol. A in
    cctbx's reference setting of each group (unique axis b cell choice 1, origin choice 2,
    hexagonal axes), and their transformation into origin choice 1 and rhombohedral axes;
  - spglib: the Wyckoff letters of every setting (its database holds one table per Hall
    setting), against which every letter is checked by placing an atom on the position, and
    the first triplet of each position of that database, read through the library's exported
    site-symmetry database routines;
  - the keys with their counts (input/wyckoff_keys.tsv) and the rows printed in full
    (input/wyckoff_rows.tsv), which the result must reproduce.
The Hall symbol of each setting comes from library/symmetry_tables/sym_table_spgr.cpp.

Rules (the International Tables conventions):
  - a position is given by the first triplet the Tables print; a triplet names one variable
    per component at most, x introduced in the first component, y in the second, z only in
    the third, constants reduced into [0, 1);
  - monoclinic cell choices 2 and 3 keep the letters of cell choice 1 and their triplets are
    those of cell choice 1 carried over by the coordinate change of the Tables, reduced into
    the cell: (x, y, z) -> (-z, y, x - z) for choice 2, (-x + z, y, -x) for choice 3 (the cells
    -a-c,b,a and c,b,-a-c of cell choice 1). cctbx's and spglib's own letters there follow other
    changes of basis, which differ from the Tables' by a normalizer operation and may exchange
    positions of one multiplicity (I 1 2/a 1 c and d for cctbx);
  - origin choice 1 and rhombohedral axes: the first triplet of spglib's database for that Hall
    setting (cctbx only carries the origin-choice-2 or hexagonal triplet over, which is another
    member of the orbit); cctbx confirms that it lies on the position;
  - letters run from the highest site symmetry and multiplicities never decrease; where cctbx
    and spglib disagree (origin choice 1 of 134, 137, 138, 141, 201, 224 and the 24i/24j pair
    of P n -3 m), spglib's letter is taken, the order checked and the decision reported; in
    cell choices 2 and 3 the carried-over letters stand, as the printed rows show.
  - I 4_1 2 2 e is written "-x,x,0", as the Tables write it (the same line as "x,-x,0", which
    spglib and cctbx give: both fix the sign of the first free variable).

Needs python3-cctbx and python3-spglib.
Usage: /usr/bin/python3 make_wyckoff_info.py > library/symmetry_tables/sym_table_wyckoff.cpp \
           2> scripts/tables/make_wyckoff_info.log   (the report of the choices made)
"""
import ctypes
import os
import re
import sys
from fractions import Fraction as Fr

import spglib
from cctbx import sgtbx

import table_input

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
REPORT = []

CONSTS = {Fr(0), Fr(1, 2), Fr(1, 3), Fr(2, 3), Fr(1, 4), Fr(3, 4), Fr(1, 6), Fr(5, 6), Fr(1, 8),
          Fr(3, 8), Fr(5, 8), Fr(7, 8)}
VAR_TERMS = {"x", "y", "z", "-x", "-y", "2x"}
VAR_PLUS = {"x+1/2", "x+1/4", "y+1/2", "y+1/4", "-x+1/2", "-y+1/2", "-y+1/4"}

CELL_CHOICE_MAPS = {  # cell choice 1 coordinates -> cell choice 2 / 3 coordinates
    2: ((0, 0, -1), (0, 1, 0), (1, 0, -1)),
    3: ((-1, 0, 1), (0, 1, 0), (-1, 0, 0)),
}
CELL_CHOICES = {  # key -> (key of cell choice 1, cell choice)
    "A 2": ("C 2", 2), "I 2": ("C 2", 3), "A M": ("C M", 2), "I M": ("C M", 3),
    "A 2/M": ("C 2/M", 2), "I 2/M": ("C 2/M", 3), "P 2/N": ("P 2/C", 2), "P 2/A": ("P 2/C", 3),
    "P 21/N": ("P 21/C", 2), "P 21/A": ("P 21/C", 3), "A 2/N": ("C 2/C", 2),
    "I 2/A": ("C 2/C", 3),
}


# Triplets the Tables write with another choice of the free variable than the rule above
# (the same line of points).
WRITTEN_AS = {("I 41 2 2", "e"): "-x,x,0"}

def report(msg):
    REPORT.append(msg)


# ---- input ------------------------------------------------------------------------------------

def parse_text():
    keys = [(k, int(n)) for k, n in table_input.rows("wyckoff_keys.tsv", 2)]
    given = {}
    for _, key, count, positions in table_input.rows("wyckoff_rows.tsv", 4):
        if positions == "all blank":
            given[key] = []
            continue
        reps = re.findall(r'([a-z]) "([^"]+)"', positions)
        given[key] = [t for _, t in reps]
        if len(reps) != int(count) or [l for l, _ in reps] != [chr(97 + k) for k in range(len(reps))]:
            raise SystemExit(f"given row {key} is not complete")
    return keys, given


def hall_symbols():
    hall = {}
    row = re.compile(r'^\s*\{\s*(\d+), "((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)",')
    for line in open(os.path.join(ROOT, "library", "symmetry_tables", "sym_table_spgr.cpp")):
        m = row.match(line)
        if m:
            hall.setdefault(m[2], m[3].replace('\\"', '"'))
    return hall


# ---- affine arithmetic on fractions ------------------------------------------------------------

def rt_to_frac(op):
    """cctbx rt_mx -> (3x3 Fraction matrix, 3 Fraction vector)."""
    r, t = op.r(), op.t()
    rd, td = r.den(), t.den()
    R = [[Fr(r.num()[3 * i + j], rd) for j in range(3)] for i in range(3)]
    T = [Fr(t.num()[i], td) for i in range(3)]
    return R, T


def compose(a, b):
    """a after b."""
    (Ra, Ta), (Rb, Tb) = a, b
    R = [[sum(Ra[i][k] * Rb[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    T = [sum(Ra[i][k] * Tb[k] for k in range(3)) + Ta[i] for i in range(3)]
    return R, T


def rank_cols(M, rows):
    """Rank of the sub-matrix of M made of the given rows."""
    A = [list(M[r]) for r in rows]
    rank, col = 0, 0
    ncols = len(A[0]) if A else 0
    for col in range(ncols):
        piv = next((i for i in range(rank, len(A)) if A[i][col] != 0), None)
        if piv is None:
            continue
        A[rank], A[piv] = A[piv], A[rank]
        for i in range(len(A)):
            if i != rank and A[i][col] != 0:
                f = A[i][col] / A[rank][col]
                A[i] = [a - f * b for a, b in zip(A[i], A[rank])]
        rank += 1
    return rank


def solve(M, v):
    """Solve square M s = v."""
    n = len(M)
    A = [list(M[i]) + [v[i]] for i in range(n)]
    for c in range(n):
        p = next(i for i in range(c, n) if A[i][c] != 0)
        A[c], A[p] = A[p], A[c]
        for i in range(n):
            if i != c and A[i][c] != 0:
                f = A[i][c] / A[c][c]
                A[i] = [a - f * b for a, b in zip(A[i], A[c])]
    return [A[i][n] / A[i][i] for i in range(n)]


class Subspace:
    """The points b + D s of a Wyckoff position, written with the free components as variables."""

    def __init__(self, R, T):
        # directions: a basis of the column space of R
        cols = [[R[i][j] for i in range(3)] for j in range(3)]
        basis = []
        for c in cols:
            trial = basis + [c]
            if rank_cols([[v[i] for v in trial] for i in range(3)], range(3)) == len(trial):
                basis.append(c)
        self.k = len(basis)
        D = [[v[i] for v in basis] for i in range(3)]  # 3 x k
        free = []
        for i in range(3):
            if rank_cols(D, free + [i]) > len(free):
                free.append(i)
        self.free = free
        # component i = c_i + sum_j coef[i][j] * p_free[j]
        self.coef, self.const = [], []
        for i in range(3):
            if self.k == 0:
                self.coef.append([])
                self.const.append(T[i] % 1)
                continue
            DF = [D[f] for f in free]
            # p = T + D s; s from the free rows: DF s = p_F - T_F
            # p_i = T_i + D_i DF^-1 (p_F - T_F)
            row = solve([[DF[r][c] for r in range(self.k)] for c in range(self.k)], D[i])  # (DF^T)^-1 D_i
            coef = row
            const = T[i] - sum(coef[j] * T[free[j]] for j in range(self.k))
            self.coef.append(coef)
            self.const.append(const % 1 if i not in free else Fr(0))

    def text(self):
        comps = []
        for i in range(3):
            terms = []
            for j, f in enumerate(self.free):
                c = self.coef[i][j] if self.k else 0
                if c == 0:
                    continue
                name = "xyz"[f]
                if c == 1:
                    terms.append(("+", name))
                elif c == -1:
                    terms.append(("-", name))
                else:
                    terms.append(("+" if c > 0 else "-", f"{abs(c)}{name}"))
            s = ""
            for sign, t in terms:
                s += ("-" if sign == "-" else ("+" if s else "")) + t
            c = self.const[i]
            if c != 0 or not s:
                s += ("+" if s else "") + (str(c) if c != 0 else "0")
            comps.append(s)
        return ",".join(comps)

    def point(self, values=(Fr(731, 10000), Fr(1623, 10000), Fr(2913, 10000))):
        p = []
        for i in range(3):
            v = self.const[i]
            for j, f in enumerate(self.free):
                v += self.coef[i][j] * values[f]
            p.append(v)
        return p


def grammar_ok(t):
    comps = t.split(",")
    if len(comps) != 3 or len(t) > 15:
        return False
    seen = set()
    for i, c in enumerate(comps):
        if c in VAR_TERMS or c in VAR_PLUS:
            var = c.replace("-", "").replace("2", "").split("+")[0]
            if var not in seen and var != "xyz"[i]:
                return False
            seen.add(var)
        else:
            try:
                if Fr(c) not in CONSTS:
                    return False
            except ValueError:
                return False
    return True


# ---- per setting -------------------------------------------------------------------------------

def group_ops(group):
    return [rt_to_frac(op) for op in group.all_ops()]


def spglib_first_triplets(hall_number):
    """[(multiplicity, Subspace)] of spglib's database for a Hall setting, letter a first,
    without the general position."""
    lib = ctypes.CDLL(spglib._spglib.__file__)
    span = (ctypes.c_int * 2)()
    lib.ssmdb_get_wyckoff_indices(span, hall_number)
    out = []
    for k in range(span[0], span[0] + span[1]):
        rot = ((ctypes.c_int * 3) * 3)()
        trans = (ctypes.c_double * 3)()
        mult = lib.ssmdb_get_coordinate(rot, trans, k)
        R = [[Fr(rot[i][j]) for j in range(3)] for i in range(3)]
        T = [Fr(trans[i]).limit_denominator(24) for i in range(3)]
        s = Subspace(R, T)
        s.op = (R, T)
        out.append((mult, s))
    return list(reversed(out))[:-1]  # the database runs from the general position to a


def cctbx_letter(group, sub):
    """cctbx's Wyckoff letter of a general point of the triplet."""
    sgi = sgtbx.space_group_info(group=group)
    cell = sgi.any_compatible_unit_cell(volume=1000)
    site = sgtbx.site_symmetry(cell, group, [float(v) for v in sub.point()], 0.01, True)
    return sgi.wyckoff_table().mapping(site).position().letter()


def cctbx_positions(group):
    """[(letter, multiplicity, projector as fractions)] without the general position, a first."""
    wt = sgtbx.space_group_info(group=group).wyckoff_table()
    out = []
    for k in range(wt.size()):
        p = wt.position(k)
        if p.multiplicity() == group.order_z():
            continue
        out.append((p.letter(), p.multiplicity(), rt_to_frac(p.special_op())))
    return out


def lattice_for(group, hm):
    import math
    pg = str(group.point_group_type())
    cs = str(group.crystal_system())
    if hm.endswith(":R"):
        a, al = 5.0, math.radians(70.0)
        cx = math.cos(al)
        cy = (math.cos(al) - cx * math.cos(al)) / math.sin(al)
        return [[a, 0, 0], [a * cx, a * math.sin(al), 0],
                [a * cx, a * cy, a * math.sqrt(1 - cx * cx - cy * cy)]]
    if cs == "Cubic":
        return [[5, 0, 0], [0, 5, 0], [0, 0, 5]]
    if cs in ("Hexagonal", "Trigonal"):
        return [[5, 0, 0], [-2.5, 5 * math.sqrt(3) / 2, 0], [0, 0, 7]]
    if cs == "Tetragonal":
        return [[5, 0, 0], [0, 5, 0], [0, 0, 7]]
    if cs == "Orthorhombic":
        return [[5, 0, 0], [0, 6, 0], [0, 0, 7]]
    if cs == "Triclinic":
        return [[5, 0, 0], [0.8, 6, 0], [1.1, 1.3, 7]]
    if cs == "Monoclinic":  # unique axis b
        b = math.radians(100.0)
        return [[5, 0, 0], [0, 6, 0], [7 * math.cos(b), 0, 7 * math.sin(b)]]
    raise SystemExit(f"no lattice for {hm} ({pg}, {cs})")


def spglib_hall_numbers():
    table = {}
    for h in range(1, 531):
        d = spglib.get_symmetry_from_database(h)
        ops = set()
        for r, t in zip(d["rotations"], d["translations"]):
            ops.add((tuple(int(v) for v in r.flatten()), tuple(Fr(float(v)).limit_denominator(24) % 1 for v in t)))
        # Settings sharing their operators ("C c c a:1", "C c c b:1") take the first number,
        # whose symbol is the one of the settings table's first row.
        table.setdefault(frozenset(ops), h)
    return table


def op_key(group):
    ops = set()
    for op in group.all_ops():
        R, T = rt_to_frac(op)
        ops.add((tuple(int(R[i][j]) for i in range(3) for j in range(3)), tuple(t % 1 for t in T)))
    return frozenset(ops)


def spglib_letter(group, hm, hall_number, sub):
    def orbit(p):
        pts = []
        for R, T in group_ops(group):
            q = [float((sum(R[i][j] * p[j] for j in range(3)) + T[i]) % 1) for i in range(3)]
            if not any(sum(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(q, o)) < 1e-6 for o in pts):
                pts.append(q)
        return pts
    special = orbit(sub.point())
    general = orbit([Fr(419, 10000), Fr(2237, 10000), Fr(3671, 10000)])
    cell = (lattice_for(group, hm), special + general, [1] * len(special) + [2] * len(general))
    d = spglib.get_symmetry_dataset(cell, symprec=1e-5, hall_number=hall_number)
    if d is None or d["number"] != group.type().number():
        return None, "no dataset"
    tm, shift = d["transformation_matrix"], d["origin_shift"]
    identity = all(abs(tm[i][j] - (i == j)) < 1e-6 for i in range(3) for j in range(3))
    return d["wyckoffs"][0], ("identity" if identity and all(abs(s - round(s)) < 1e-6 for s in shift)
                              else f"P={tm.tolist()} p={list(shift)}")


def main():
    keys, given = parse_text()
    if len(keys) != 273:
        raise SystemExit(f"read {len(keys)} keys")
    hall = hall_symbols()
    hall_numbers = spglib_hall_numbers()
    table = {}
    for key, count in keys:
        group = sgtbx.space_group(hall[key])
        number = group.type().number()
        ref = sgtbx.space_group_info(number=number).group()
        positions = cctbx_positions(group)
        if len(positions) != count:
            raise SystemExit(f"{key}: cctbx has {len(positions)} special positions, expected {count}")
        kind = "reference" if op_key(group) == op_key(ref) else ("cell choice" if key in CELL_CHOICES else
                                                               "origin 1" if key.endswith(":1") else
                                                               "rhombohedral axes")
        letters = [chr(97 + k) for k in range(count)]
        rows = []
        if kind == "cell choice":
            base, choice = CELL_CHOICES[key]
            M = [[Fr(v) for v in r] for r in CELL_CHOICE_MAPS[choice]]
            for letter, mult, sub in table[base]["subs"]:
                R, T = compose((M, [Fr(0)] * 3), sub.op)
                s = Subspace(R, T)
                s.op = (R, T)
                rows.append((letter, mult, s))
        else:
            for letter, mult, op in positions:
                s = Subspace(*op)
                s.op = op
                rows.append((letter, mult, s))
        # letters against spglib
        h = hall_numbers.get(op_key(group))
        if h is None:
            raise SystemExit(f"{key}: no spglib setting")
        for idx, (letter, mult, s) in enumerate(rows):
            sl, how = spglib_letter(group, key, h, s)
            if how != "identity":
                report(f"{key} {letter}: spglib standardised through {how}; its letter {sl} not used")
            elif sl != letter and kind == "cell choice":
                report(f"{key} {letter} ({s.text()}, multiplicity {mult}): spglib has {sl}; "
                       f"the letter of cell choice 1 is kept")
            elif sl != letter:
                report(f"{key} {letter} ({s.text()}, multiplicity {mult}): cctbx {letter}, "
                       f"spglib {sl}; spglib's letter taken")
                rows[idx] = (sl, mult, s)
        rows.sort(key=lambda r: r[0])
        if [r[0] for r in rows] != letters:
            raise SystemExit(f"{key}: letters {[r[0] for r in rows]}")
        if kind in ("origin 1", "rhombohedral axes"):
            first = spglib_first_triplets(h)
            if len(first) != count:
                raise SystemExit(f"{key}: spglib has {len(first)} special positions")
            for idx, ((letter, mult, s), (fmult, f)) in enumerate(zip(rows, first)):
                if fmult != mult or cctbx_letter(group, f) != cctbx_letter(group, s):
                    raise SystemExit(f"{key} {letter}: spglib's {f.text()} is not on {s.text()}")
                if f.text() != s.text():
                    report(f"{key} {letter}: cctbx gives {s.text()}, spglib's first triplet "
                           f"{f.text()} is taken")
                    rows[idx] = (letter, mult, f)
        mults = [r[1] for r in rows]
        if mults != sorted(mults):
            raise SystemExit(f"{key}: multiplicities decrease: {mults}")
        texts = [r[2].text() for r in rows]
        for k, t in enumerate(texts):
            written = WRITTEN_AS.get((key, letters[k]))
            if written:
                report(f"{key} {letters[k]}: {t} written {written}, as the Tables write it")
                texts[k] = written
        for t in texts:
            if not grammar_ok(t):
                report(f"{key}: triplet {t} is outside the grammar")
        if key in given and given[key] != texts:
            for k, (a, b) in enumerate(zip(texts, given[key])):
                if a != b:
                    report(f"{key} {letters[k]}: generated {a}, printed row has {b}; printed row taken")
            texts = given[key]
        table[key] = {"texts": texts, "subs": [(l, m, s) for l, m, s in rows], "kind": kind}

    out = sys.stdout
    out.write("""// Generated by scripts/tables/make_wyckoff_info.py: edit the script, not this file.
#include "library/symmetry_tables/sym_table.h"

#include "library/symmetry_tables/sym_table_data.h"

namespace lkrn_symmetry_tables::detail {

// Special Wyckoff positions of 273 settings (International Tables for Crystallography Vol. A):
// the standard setting of each type, monoclinic cell choices 2 and 3, origin choice 1 and
// rhombohedral axes. Each position by the first coordinate triplet the Tables print, in
// Wyckoff-letter order; the general position is not listed. Generated from cctbx and, for
// origin choice 1 and rhombohedral axes, spglib's database; letters checked against spglib.
// Fields: HM symbol, number of positions, triplets a, b, ...
// clang-format off
constexpr std::array<Wyckoff_Info_Type, 273> wyckoff_info_rows{{
""")
    for n, (key, count) in enumerate(keys, start=1):
        texts = table[key]["texts"]
        reps = ", ".join(f'"{t}"' for t in texts)
        out.write(f'    {{"{key}", {count}, {{{reps}}}}}, // {n}\n')
    out.write("""}};
// clang-format on
static_assert(wyckoff_info_rows.size() == 273);

const std::array<Wyckoff_Info_Type, 273> &wyckoff_info_table() {
    return wyckoff_info_rows;
}

} // namespace lkrn_symmetry_tables::detail
""")
    for line in REPORT:
        print(line, file=sys.stderr)


if __name__ == "__main__":
    main()
