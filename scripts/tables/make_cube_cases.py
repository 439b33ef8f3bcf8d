#!/usr/bin/env python3
"""Writes library/maps/cube_cases_table.cpp, the 256 entries of the marching-cubes case table
of the density-map contours.

Rules. Corner k of a grid cell is set when bit k of the entry number is set. Entries 0..127
(corner 7 unset) are the polygon half; entry 255 - c of the triangle half is the same surface
as entry c, cut into triangles. The surface of a polygon-half entry is built around the
edge-connected groups of its set corners (three or fewer, or four, set corners) or of its unset
corners (five or more set): on each cube face every run of neighbouring group corners gets one
segment between the two cut edges that bound it, so corners of a group that meet only across a
face diagonal stay apart. The cycles of segments are the polygons, their vertices the cut edges
(those that join a set and an unset corner) in order around the cycle. By shape:
  - triangles only: kind 1; quadrilaterals only: kind 2;
  - a triangle and a quadrilateral: kind 3, triangle first;
  - a pentagon: a triangle and a quadrilateral sharing two vertices, kind 3, or kind 6 for
    entries 31, 55 and 59;
  - a triangle and a pentagon: kind 4, the triangle, then the pentagon as for kind 3;
  - a hexagon around a corner with its three neighbours: kind 5, two quadrilaterals that share
    two vertices; any other hexagon: kind 1, its three corner triangles (every cut edge keeps
    its vertex, the middle triangle stays open);
  - four triangles: kind 1.
The entries that the density-map documentation lists are kept slot by slot (EXPLICIT below);
the script checks that they follow the rules' edge sets.

Usage: /usr/bin/python3 scripts/tables/make_cube_cases.py > library/maps/cube_cases_table.cpp
"""
import sys

CORNERS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
EDGES = {1: (0, 1), 2: (1, 2), 3: (3, 2), 4: (0, 3), 5: (4, 5), 6: (5, 6), 7: (7, 6), 8: (4, 7),
         9: (0, 4), 10: (1, 5), 11: (3, 7), 12: (2, 6)}
# Faces as cycles of corners.
FACES = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (3, 2, 6, 7), (0, 3, 7, 4), (1, 2, 6, 5)]
SLOTS = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}
KIND6 = {31, 55, 59}

EXPLICIT = {
    1: (1, 1, [1, 4, 9]),
    3: (1, 2, [2, 4, 9, 10]),
    5: (2, 1, [1, 4, 9, 2, 3, 12]),
    7: (1, 3, [9, 10, 12, 3, 4, 9, 12]),
    15: (1, 2, [9, 10, 12, 11]),
    22: (1, 3, [5, 8, 9, 1, 3, 12, 10]),
    27: (2, 5, [2, 5, 10, 3, 8, 11, 3, 5]),
    30: (1, 4, [5, 8, 9, 10, 11, 12, 1, 10, 11, 4]),
    31: (1, 6, [5, 10, 8, 11, 12, 10, 8]),
    90: (4, 1, [1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11]),
    127: (1, 1, [7, 8, 11]),
    128: (1, 1, [7, 8, 11]),
    135: (4, 1, [3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12]),
    248: (3, 1, [3, 4, 12, 4, 9, 12, 9, 10, 12]),
    252: (2, 1, [2, 4, 9, 2, 9, 10]),
    254: (1, 1, [1, 4, 9]),
}


def edge_of(a, b):
    for e, (p, q) in EDGES.items():
        if {p, q} == {a, b}:
            return e
    raise ValueError((a, b))


def neighbours(k):
    return [q if p == k else p for p, q in EDGES.values() if k in (p, q)]


def groups(members):
    left, out = set(members), []
    while left:
        todo, grp = [left.pop()], set()
        while todo:
            k = todo.pop()
            grp.add(k)
            for q in neighbours(k):
                if q in left:
                    left.remove(q)
                    todo.append(q)
        out.append(grp)
    return out


def cycles(members):
    """The polygons around the given corners: lists of edge numbers in cyclic order."""
    links = {}
    for face in FACES:
        inside = [k in members for k in face]
        if all(inside) or not any(inside):
            continue
        # Runs of members around the face; each gives one segment.
        start = next(i for i in range(4) if inside[i] and not inside[i - 1])
        i = start
        for _ in range(4):
            if inside[i] and not inside[i - 1]:
                j = i
                while inside[(j + 1) % 4]:
                    j = (j + 1) % 4
                a = edge_of(face[i - 1], face[i])
                b = edge_of(face[j], face[(j + 1) % 4])
                links.setdefault(a, []).append(b)
                links.setdefault(b, []).append(a)
            i = (i + 1) % 4
    out, seen = [], set()
    for e in sorted(links):
        if e in seen:
            continue
        cyc, prev, cur = [e], None, e
        seen.add(e)
        while True:
            nxt = [x for x in links[cur] if x != prev]
            nxt = nxt[0] if prev is not None else links[cur][0]
            if nxt == e:
                break
            cyc.append(nxt)
            seen.add(nxt)
            prev, cur = cur, nxt
        out.append(cyc)
    return out


def cut_edges(c):
    return {e for e, (p, q) in EDGES.items() if ((c >> p) & 1) != ((c >> q) & 1)}


def polygon_entry(c):
    setc = [k for k in range(8) if (c >> k) & 1]
    members = set(setc) if len(setc) <= 4 else set(range(8)) - set(setc)
    polys = cycles(members)
    assert len(polys) == len(groups(members)), c
    polys.sort(key=len)
    sizes = [len(p) for p in polys]
    if not polys:
        return 0, 0, []
    if all(s == 3 for s in sizes):
        return len(polys), 1, sum(polys, [])
    if all(s == 4 for s in sizes):
        return len(polys), 2, sum(polys, [])
    if sizes == [3, 4]:
        return 1, 3, polys[0] + polys[1]
    if sizes == [5]:
        v = polys[0]
        return 1, 6 if c in KIND6 else 3, v[0:3] + [v[2], v[3], v[4], v[0]]
    if sizes == [3, 5]:
        v = polys[1]
        return 1, 4, polys[0] + v[0:3] + [v[2], v[3], v[4], v[0]]
    if sizes == [6]:
        v = polys[0]
        star = any(all(q in members for q in neighbours(k)) for k in members)
        if star:
            return 2, 5, v[0:4] + [v[3], v[4], v[5], v[0]]
        return 3, 1, v[0:3] + v[2:5] + [v[4], v[5], v[0]]
    raise ValueError((c, sizes))


def items(count, kind, slots):
    n = SLOTS[kind]
    return [slots[i * n:(i + 1) * n] for i in range(count)]


def triangulate(count, kind, slots):
    tris = []
    for it in items(count, kind, slots):
        if kind == 1:
            tris.append(it)
        elif kind in (2, 5):
            tris += [[it[0], it[1], it[2]], [it[0], it[2], it[3]]]
        else:  # triangles then a quadrilateral
            q = it[-4:]
            for t in range(0, len(it) - 4, 3):
                tris.append(it[t:t + 3])
            tris += [[q[0], q[1], q[2]], [q[0], q[2], q[3]]]
    return len(tris), 1, sum(tris, [])


def main():
    table = {}
    for c in range(128):
        table[c] = polygon_entry(c)
        count, kind, slots = table[c]
        table[255 - c] = triangulate(count, kind, slots) if count else (0, 0, [])
    for c, entry in EXPLICIT.items():
        assert set(entry[2]) == set(table[c][2]) == cut_edges(c), c
        assert entry[1] == table[c][1] and entry[0] == table[c][0], (c, entry, table[c])
        table[c] = entry
    for c in range(256):
        count, kind, slots = table[c]
        assert set(slots) == cut_edges(c), c
        assert len(slots) == (count * SLOTS[kind] if count else 0), c
    w = sys.stdout.write
    w("// Generated by scripts/tables/make_cube_cases.py; do not edit by hand.\n")
    w("// The case table of the density-map contours: count, kind, edge slots.\n")
    w('#include "library/maps/maps_detail.h"\n\n')
    w("namespace lkrn_maps::detail {\n\n")
    w("// clang-format off\n")
    w("constinit const std::array<Cube_Case, 256> Cube_Case_Table = {{\n")
    for c in range(256):
        count, kind, slots = table[c]
        full = slots + [0] * (12 - len(slots))
        w("    {%d, %d, {%s}}, // %d\n" % (count, kind, ", ".join("%2d" % s for s in full), c))
    w("}};\n")
    w("// clang-format on\n")
    w("static_assert(Cube_Case_Table.size() == 256);\n\n")
    w("} // namespace lkrn_maps::detail\n")


main()
