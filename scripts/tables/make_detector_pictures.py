#!/usr/bin/env python3
"""Writes the pictures of the pattern plotter's 2D-detector mode (the mode's toolbar and the
panel's four numor buttons) as XPM images of 16 x 16 pixels into
plotter/detector/detector_pictures.h. Each picture is drawn here from a few lines, boxes,
triangles and curves on a transparent square.

Usage: /usr/bin/python3 scripts/tables/make_detector_pictures.py
"""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "plotter", "detector", "detector_pictures.h")
N = 16

COLOURS = {
    ".": "None",
    "k": "#000000",  # ink
    "g": "#808080",  # grey
    "b": "#0000FF",
    "c": "#00C0FF",
    "G": "#00A000",
    "y": "#FFE000",
    "r": "#FF0000",
    "m": "#A000C0",
    "w": "#FFFFFF",
}


class Picture:
    def __init__(self):
        self.p = [["." for _ in range(N)] for _ in range(N)]

    def set(self, x, y, c):
        if 0 <= x < N and 0 <= y < N:
            self.p[y][x] = c

    def line(self, x0, y0, x1, y1, c, dash=0):
        """Bresenham; with dash > 0, dash pixels on and then two off."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err, k = dx + dy, 0
        while True:
            if dash == 0 or k % (dash + 2) < dash:
                self.set(x0, y0, c)
            k += 1
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def box(self, x0, y0, x1, y1, c, dash=0):
        self.line(x0, y0, x1, y0, c, dash)
        self.line(x1, y0, x1, y1, c, dash)
        self.line(x1, y1, x0, y1, c, dash)
        self.line(x0, y1, x0, y0, c, dash)

    def fill(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def disc(self, cx, cy, rx, ry, c):
        for y in range(N):
            for x in range(N):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, c)

    def triangle(self, a, b, c, colour):
        def side(p, q, r):
            return (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])

        for y in range(N):
            for x in range(N):
                pt = (x, y)
                s1, s2, s3 = side(a, b, pt), side(b, c, pt), side(c, a, pt)
                if (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0):
                    self.set(x, y, colour)

    def curve(self, f, x0, x1, c):
        """y = f(x) in pixel rows, joined column by column."""
        last = None
        for x in range(x0, x1 + 1):
            y = int(round(f(x)))
            if last is not None:
                self.line(x - 1, last, x, y, c)
            last = y

    def axes(self):
        self.line(2, 1, 2, 13, "k")
        self.line(2, 13, 14, 13, "k")

    def xpm(self, name):
        used = sorted({c for row in self.p for c in row})
        lines = ['"%d %d %d 1",' % (N, N, len(used))]
        lines += ['"%s c %s",' % (c, COLOURS[c]) for c in used]
        lines += ['"%s",' % "".join(row) for row in self.p]
        lines[-1] = lines[-1].rstrip(",")
        return "inline const char *const %s[] = {\n    %s};\n" % (name, "\n    ".join(lines))


def line_ends(p):
    """The end marks of a line drawn from the lower left to the upper right."""
    p.fill(1, 12, 3, 14, "k")
    p.fill(12, 1, 14, 3, "k")


def contour():
    p = Picture()
    p.fill(1, 1, 14, 14, "b")
    p.disc(7.5, 7.5, 6, 5, "c")
    p.disc(7.5, 7.5, 4.2, 3.5, "y")
    p.disc(7.5, 7.5, 2, 1.6, "r")
    p.box(1, 1, 14, 14, "k")
    return p


def omega():
    p = Picture()
    p.axes()
    p.curve(lambda x: 12 - 10 * math.exp(-((x - 8.5) ** 2) / 3.0), 3, 14, "b")
    return p


def cross_section():
    p = Picture()
    p.fill(1, 1, 14, 14, "b")
    p.disc(7.5, 7.5, 4.5, 4.5, "y")
    p.disc(7.5, 7.5, 2, 2, "r")
    p.line(2, 13, 13, 2, "w")
    line_ends(p)
    return p


def plot_3d():
    p = Picture()

    # A peaked surface seen from the front: the lines of constant y of a 5 x 5 grid.
    def height(i, j):
        return 5 * math.exp(-((i - 2) ** 2 + (j - 2) ** 2) / 1.5)

    for j in range(5):
        pts = [(1 + 2 * i + j, 13 - 2 * j - int(round(height(i, j)))) for i in range(5)]
        for a, b in zip(pts, pts[1:]):
            p.line(a[0], a[1], b[0], b[1], "m" if j == 2 else "k")
    for i in range(5):
        pts = [(1 + 2 * i + j, 13 - 2 * j - int(round(height(i, j)))) for j in range(5)]
        for a, b in zip(pts, pts[1:]):
            p.line(a[0], a[1], b[0], b[1], "g")
    return p


def linear():
    p = Picture()
    p.axes()
    p.line(3, 12, 14, 1, "r")
    return p


def root():
    p = Picture()
    # The radical sign over a red x.
    p.line(1, 9, 3, 8, "k")
    p.line(3, 8, 6, 14, "k")
    p.line(4, 8, 7, 14, "k")
    p.line(7, 14, 10, 1, "k")
    p.line(10, 1, 15, 1, "k")
    p.line(10, 5, 14, 10, "r")
    p.line(14, 5, 10, 10, "r")
    return p


def logarithm():
    p = Picture()
    p.axes()
    p.curve(lambda x: 12 - 10 * math.log(x - 2) / math.log(12), 3, 14, "G")
    return p


def rectangle():
    p = Picture()
    p.box(2, 3, 13, 12, "k", dash=3)
    p.fill(12, 11, 14, 13, "k")
    return p


def line_select():
    p = Picture()
    p.line(2, 13, 13, 2, "k", dash=3)
    line_ends(p)
    return p


def arrow(left, bar):
    """A triangle pointing left or right, with a bar at its tip for the first and last."""
    p = Picture()
    tip, base = (3, 12) if left else (12, 3)
    if bar:
        x = 2 if left else 12
        p.fill(x, 2, x + 1, 13, "k")
        tip, base = (5, 13) if left else (10, 2)
    p.triangle((tip, 7.5), (base, 2), (base, 13), "b")
    return p


PICTURES = [
    ("Picture_Contour_Plot", contour),
    ("Picture_Omega_Scan", omega),
    ("Picture_Cross_Section", cross_section),
    ("Picture_3D_Plot", plot_3d),
    ("Picture_Linear_Scale", linear),
    ("Picture_Root_Scale", root),
    ("Picture_Log_Scale", logarithm),
    ("Picture_Rectangle", rectangle),
    ("Picture_Line", line_select),
    ("Picture_First_Numor", lambda: arrow(True, True)),
    ("Picture_Previous_Numor", lambda: arrow(True, False)),
    ("Picture_Next_Numor", lambda: arrow(False, False)),
    ("Picture_Last_Numor", lambda: arrow(False, True)),
]


def main():
    with open(OUT, "w") as f:
        f.write("// The 2D-detector mode's pictures (toolbar and numor buttons), XPM images of 16 x 16\n"
                "// pixels. Written by scripts/tables/make_detector_pictures.py; do not edit.\n"
                "#pragma once\n\n"
                "namespace lkrn_plotter::detector {\n\n"
                "// clang-format off\n")
        for name, draw in PICTURES:
            f.write(draw().xpm(name))
        f.write("// clang-format on\n\n} // namespace lkrn_plotter::detector\n")


if __name__ == "__main__":
    main()
