#!/usr/bin/python3
"""Writes magnetic_data.txt, Tervolin's database of the 1651 magnetic space groups.

The values come from the tables of ISO-MAG as python3-pymatgen ships them
(pymatgen/symmetry/symm_data_magnetic.sqlite); their credit text is NOTICE beside this
script. The groups are written in BNS order, every value in the order the reader takes
it: one read a line (operators, lattice vectors and positions one a line), texts quoted,
an empty line for a read of an empty list.

    make_magnetic_data.py [sqlite] [output]
"""
import sqlite3
import sys

DEFAULT_DB = "/usr/lib/python3/dist-packages/pymatgen/symmetry/symm_data_magnetic.sqlite"


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def signed(blob):
    return [b - 256 if b > 127 else b for b in (blob or b"")]


def chunks(values, n):
    return [values[i:i + n] for i in range(0, len(values), n)]


def write_list(out, rows):
    if not rows:
        out.append("")
    for r in rows:
        out.append(" ".join(str(v) for v in r))


def wyckoff_sites(values):
    """Sites of a blob: (positions, multiplicity, letter, position rows)."""
    if not values:
        return []
    count = values[0]
    sites = []
    o = 1
    for n in range(count):
        # The tables give the site's positions and the number of centring translations
        # that repeat them; the multiplicity (ITA's) is their product.
        npos, mult = values[o], values[o] * values[o + 1]
        rows = chunks(values[o + 2:o + 2 + 22 * npos], 22)
        index = count - 1 - n  # the last site is "a"
        letter = chr(ord("a") + index) if index < 26 else "A"
        sites.append((npos, mult, letter, rows))
        o += 2 + 22 * npos
    assert o == len(values), "Wyckoff blob not used up"
    return sites


def write_section(out, ops, lattice, sites):
    out.append(str(len(ops)))
    write_list(out, ops)
    out.append(str(len(lattice)))
    write_list(out, lattice)
    out.append(str(len(sites)))
    for npos, mult, letter, rows in sites:
        out.append(f"{npos} {mult} {quoted(letter)}")
        write_list(out, rows)


def main():
    db = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_DB
    target = sys.argv[2] if len(sys.argv) > 2 else "magnetic_data.txt"
    c = sqlite3.connect(db)
    out = []
    for hexa in (0, 1):
        for idx, label, matrix, symbol in c.execute(
                "select idx, symbol, matrix, string from point_operators where hex=? order by idx",
                (hexa,)):
            m = [int(v) for v in matrix.split(",")]
            out.append(f"{idx + 1} {quoted(label)} {quoted(symbol)} " + " ".join(map(str, m)))
    rows = c.execute("select magtype, BNS1, BNS2, BNS_label, OG1, OG2, OG3, OG_label, "
                     "OG_BNS_transform, BNS_symops, BNS_lattice, BNS_Wyckoff, OG_symops, "
                     "OG_lattice, OG_Wyckoff from space_groups order by BNS1, BNS2").fetchall()
    assert len(rows) == 1651
    for (mtype, b1, b2, bsym, o1, o2, o3, osym, tr, bops, blat, bwyc, oops, olat,
         owyc) in rows:
        out.append(f"{b1} {b2} {quoted(f'{b1}.{b2}')} {quoted(bsym)} {o1} {o2} {o3} "
                   f"{quoted(f'{o1}.{o2}.{o3}')} {quoted(osym)}")
        out.append(str(mtype))
        if mtype == 4:
            t = signed(tr)
            assert len(t) == 13
            out.append(" ".join(map(str, t)))
        write_section(out, chunks(signed(bops), 6), chunks(signed(blat), 4),
                      wyckoff_sites(signed(bwyc)))
        if mtype == 4:
            og_sites = wyckoff_sites(signed(owyc))
            assert [s[:3] for s in og_sites] == [s[:3] for s in wyckoff_sites(signed(bwyc))]
            write_section(out, chunks(signed(oops), 6), chunks(signed(olat), 4), og_sites)
    with open(target, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
