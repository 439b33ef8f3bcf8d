#!/usr/bin/env python3
"""Writes the suite's tool-bar pictures as SVG files of 16 x 16 units into gui-kit/pictures/,
one a picture name, each drawn here from a few pages, folders, arrows, curves, dots and
letters. gui-kit/tool_pictures.cpp maps every tool-bar command of every program to one of
these names; the kit compiles the folder into the programs as a Qt resource.

Strokes one unit wide lie on half units, so that the pictures are sharp at 16 and 32 pixels.

Usage: /usr/bin/python3 scripts/tables/make_tool_pictures.py
"""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "gui-kit", "pictures")
LICENCE = ("Drawn for the Latkern suite by scripts/tables/make_tool_pictures.py; "
           "copied from no other icon set. Licence: the Latkern suite's own terms.")

INK = "#303030"
PAPER = "#FFFFFF"
EDGE = "#707070"
GREY = "#A0A0A0"
LIGHT = "#D8D8D8"
BLUE = "#2F6FC0"
SKY = "#9CC8F0"
RED = "#D02C2C"
GREEN = "#2E9A3A"
LIME = "#8CD47E"
YELLOW = "#F2C230"
FOLDER = "#E8B84A"
FOLDER_EDGE = "#98680E"
VIOLET = "#8A3FB0"
ORANGE = "#E07820"
BROWN = "#8A5A2A"


def f(v):
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def pts(points):
    return " ".join("%s,%s" % (f(x), f(y)) for x, y in points)


class Svg:
    def __init__(self):
        self.items = []

    def add(self, item):
        self.items.append(item)

    def rect(self, x, y, w, h, fill="none", stroke=None, width=1, rx=0):
        s = '<rect x="%s" y="%s" width="%s" height="%s"' % (f(x), f(y), f(w), f(h))
        if rx:
            s += ' rx="%s"' % f(rx)
        self.add(s + self.paint(fill, stroke, width) + "/>")

    def box(self, x0, y0, x1, y1, fill="none", stroke=INK, width=1, rx=0):
        """A box whose outline covers the pixels x0..x1, y0..y1 (inclusive)."""
        self.rect(x0 + 0.5, y0 + 0.5, x1 - x0, y1 - y0, fill, stroke, width, rx)

    def fill(self, x0, y0, x1, y1, colour):
        """The pixels x0..x1, y0..y1 (inclusive) filled."""
        self.rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1, colour)

    def line(self, x0, y0, x1, y1, stroke=INK, width=1, cap="butt", dash=None):
        s = '<line x1="%s" y1="%s" x2="%s" y2="%s"' % (f(x0), f(y0), f(x1), f(y1))
        s += self.paint("none", stroke, width)
        s += ' stroke-linecap="%s"' % cap
        if dash:
            s += ' stroke-dasharray="%s"' % dash
        self.add(s + "/>")

    def poly(self, points, fill="none", stroke=INK, width=1, closed=True, join="miter",
             cap="butt", dash=None):
        tag = "polygon" if closed else "polyline"
        s = '<%s points="%s"' % (tag, pts(points)) + self.paint(fill, stroke, width)
        s += ' stroke-linejoin="%s" stroke-linecap="%s"' % (join, cap)
        if dash:
            s += ' stroke-dasharray="%s"' % dash
        self.add(s + "/>")

    def path(self, d, fill="none", stroke=INK, width=1, cap="butt", join="miter"):
        s = '<path d="%s"' % d + self.paint(fill, stroke, width)
        self.add(s + ' stroke-linecap="%s" stroke-linejoin="%s"/>' % (cap, join))

    def circle(self, cx, cy, r, fill="none", stroke=INK, width=1):
        s = '<circle cx="%s" cy="%s" r="%s"' % (f(cx), f(cy), f(r))
        self.add(s + self.paint(fill, stroke, width) + "/>")

    def ellipse(self, cx, cy, rx, ry, fill="none", stroke=INK, width=1):
        s = '<ellipse cx="%s" cy="%s" rx="%s" ry="%s"' % (f(cx), f(cy), f(rx), f(ry))
        self.add(s + self.paint(fill, stroke, width) + "/>")

    @staticmethod
    def paint(fill, stroke, width):
        s = ' fill="%s"' % fill
        if stroke:
            s += ' stroke="%s" stroke-width="%s"' % (stroke, f(width))
        return s

    def text(self, word, x, y, height=5, colour=INK, width=1, gap=1):
        """Letters of the stroke font below, their top left corner at (x, y)."""
        scale = (height - 1) / 4.0
        for ch in word:
            strokes = GLYPHS[ch]
            for s in strokes:
                self.poly([(x + 0.5 + a * scale, y + 0.5 + b * scale) for a, b in s],
                          stroke=colour, width=width, closed=False, join="round",
                          cap="square" if len(s) == 2 else "round")
            x += GLYPH_WIDTH.get(ch, 2) * scale + 1 + gap

    def svg(self, name):
        body = "\n  ".join(self.items)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<!-- Tool-bar picture "%s". %s -->\n'
                '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" '
                'viewBox="0 0 16 16">\n  %s\n</svg>\n' % (name, LICENCE, body))


def text_width(word, height=5, gap=1):
    scale = (height - 1) / 4.0
    return sum(GLYPH_WIDTH.get(ch, 2) * scale + 1 + gap for ch in word) - gap


# A stroke font of capitals, a few small letters and digits on a grid 2 wide and 4 high.
GLYPHS = {
    "A": [[(0, 4), (0, 1), (1, 0), (2, 1), (2, 4)], [(0, 2.5), (2, 2.5)]],
    "B": [[(0, 0), (0, 4), (1.5, 4), (2, 3.5), (2, 2.5), (1.5, 2), (0, 2)],
          [(0, 0), (1.5, 0), (2, 0.5), (2, 1.5), (1.5, 2)]],
    "C": [[(2, 0), (0.5, 0), (0, 0.5), (0, 3.5), (0.5, 4), (2, 4)]],
    "F": [[(2, 0), (0, 0), (0, 4)], [(0, 2), (1.5, 2)]],
    "H": [[(0, 0), (0, 4)], [(2, 0), (2, 4)], [(0, 2), (2, 2)]],
    "I": [[(0, 0), (2, 0)], [(1, 0), (1, 4)], [(0, 4), (2, 4)]],
    "K": [[(0, 0), (0, 4)], [(2, 0), (0, 2.5)], [(0.8, 1.7), (2, 4)]],
    "L": [[(0, 0), (0, 4), (2, 4)]],
    "M": [[(0, 4), (0, 0), (1, 2), (2, 0), (2, 4)]],
    "N": [[(0, 4), (0, 0), (2, 4), (2, 0)]],
    "O": [[(0.5, 0), (1.5, 0), (2, 0.5), (2, 3.5), (1.5, 4), (0.5, 4), (0, 3.5), (0, 0.5),
           (0.5, 0)]],
    "P": [[(0, 4), (0, 0), (1.5, 0), (2, 0.5), (2, 1.5), (1.5, 2), (0, 2)]],
    "R": [[(0, 4), (0, 0), (1.5, 0), (2, 0.5), (2, 1.5), (1.5, 2), (0, 2)], [(1, 2), (2, 4)]],
    "S": [[(2, 0), (0.5, 0), (0, 0.5), (0, 1.5), (0.5, 2), (1.5, 2), (2, 2.5), (2, 3.5),
           (1.5, 4), (0, 4)]],
    "T": [[(0, 0), (2, 0)], [(1, 0), (1, 4)]],
    "U": [[(0, 0), (0, 3.5), (0.5, 4), (1.5, 4), (2, 3.5), (2, 0)]],
    "V": [[(0, 0), (1, 4), (2, 0)]],
    "W": [[(0, 0), (0.5, 4), (1, 2), (1.5, 4), (2, 0)]],
    "X": [[(0, 0), (2, 4)], [(2, 0), (0, 4)]],
    "a": [[(0.2, 1.5), (1.5, 1.5), (2, 2), (2, 4)], [(2, 2.8), (0.5, 2.8), (0, 3.3), (0.5, 4),
                                                     (2, 4)]],
    "b": [[(0, 0), (0, 4), (1.5, 4), (2, 3.5), (2, 2), (1.5, 1.5), (0, 1.5)]],
    "c": [[(2, 1.5), (0.5, 1.5), (0, 2), (0, 3.5), (0.5, 4), (2, 4)]],
    "*": [[(1, 0), (1, 2.4)], [(0, 0.6), (2, 1.8)], [(2, 0.6), (0, 1.8)]],
    "+": [[(1, 1), (1, 3)], [(0, 2), (2, 2)]],
    "-": [[(0, 2), (2, 2)]],
    "1": [[(0.3, 1), (1.2, 0), (1.2, 4)]],
    "2": [[(0, 0.5), (0.5, 0), (1.5, 0), (2, 0.5), (2, 1.5), (0, 4), (2, 4)]],
    "3": [[(0, 0), (2, 0), (1, 1.7), (1.5, 1.7), (2, 2.3), (2, 3.5), (1.5, 4), (0, 4)]],
    "4": [[(1.5, 4), (1.5, 0), (0, 2.8), (2, 2.8)]],
    "5": [[(2, 0), (0, 0), (0, 1.8), (1.5, 1.8), (2, 2.3), (2, 3.5), (1.5, 4), (0, 4)]],
}
GLYPH_WIDTH = {"1": 1.2, "*": 2}


# ---- Parts of pictures ---------------------------------------------------------------------

def page(s, x0=3, y0=1, x1=12, y1=14, fold=3, fill=PAPER, lines=False):
    """A sheet with its upper right corner folded."""
    a, b, c, d = x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5
    s.poly([(a, b), (c - fold, b), (c, b + fold), (c, d), (a, d)], fill, EDGE)
    s.poly([(c - fold, b), (c - fold, b + fold), (c, b + fold)], LIGHT, EDGE, closed=False)
    if lines:
        for y in range(y0 + 4, y1 - 1, 2):
            s.line(x0 + 2, y + 0.5, x1 - 1, y + 0.5, GREY)


def folder(s, open_=True, x0=1, y0=3, x1=14, y1=13):
    s.poly([(x0 + 0.5, y1 + 0.5), (x0 + 0.5, y0 + 0.5), (x0 + 4.5, y0 + 0.5),
            (x0 + 5.5, y0 + 1.5), (x1 - 1.5, y0 + 1.5), (x1 - 1.5, y0 + 3.5)],
           "#C99A30", FOLDER_EDGE, closed=False)
    s.poly([(x0 + 0.5, y1 + 0.5), (x0 + 0.5, y0 + 3.5), (x1 - 1.5, y0 + 3.5),
            (x1 - 1.5, y1 + 0.5)], "#C99A30", FOLDER_EDGE)
    if open_:
        s.poly([(x0 + 0.5, y1 + 0.5), (x0 + 3.5, y0 + 5.5), (x1 + 0.5, y0 + 5.5),
                (x1 - 2.5, y1 + 0.5)], FOLDER, FOLDER_EDGE)
    else:
        s.box(x0, y0 + 3, x1 - 2, y1, FOLDER, FOLDER_EDGE)


def floppy(s, x0=1, y0=1, n=14, colour=BLUE):
    x1, y1 = x0 + n - 1, y0 + n - 1
    s.poly([(x0 + 0.5, y0 + 0.5), (x1 - 1.5, y0 + 0.5), (x1 + 0.5, y0 + 2.5), (x1 + 0.5, y1 + 0.5),
            (x0 + 0.5, y1 + 0.5)], colour, "#1D3F70")
    w = n - 6
    s.fill(x0 + 3, y0 + 1, x0 + 3 + w - 1, y0 + n // 2 - 2, PAPER)
    s.fill(x0 + 3 + w - 3, y0 + 2, x0 + 3 + w - 2, y0 + n // 2 - 3, "#1D3F70")
    s.fill(x0 + 2, y1 - n // 3 + 1, x1 - 2, y1, LIGHT)


def magnifier(s, cx=6.5, cy=6.5, r=4, handle=4, colour=INK, glass="#E8F4FF"):
    s.circle(cx, cy, r, glass, colour, 1.5)
    k = r / math.sqrt(2)
    s.line(cx + k + 0.4, cy + k + 0.4, cx + k + handle, cy + k + handle, colour, 2.5, "round")


def pencil(s, x=14, y=2, length=10):
    """A yellow pencil from the upper right down to its point at the lower left."""
    d = length / math.sqrt(2)
    px, py = x - d, y + d
    s.line(x - 0.8, y + 0.8, px + 1.6, py - 1.6, "#9A7A10", 4, "butt")
    s.line(x - 0.8, y + 0.8, px + 1.6, py - 1.6, YELLOW, 2.4, "butt")
    s.line(x + 0.3, y - 0.3, x - 1.2, y + 1.2, "#E07070", 4, "butt")
    s.poly([(px + 2.8, py - 0.6), (px + 0.6, py - 2.8), (px - 0.3, py + 0.3)], "#F0D8B0",
           "#9A7A10", 0.8)
    s.circle(px + 0.2, py - 0.2, 0.6, INK, None)


def red_cross(s, x0=3, y0=3, x1=13, y1=13, width=3):
    s.line(x0, y0, x1, y1, "#801010", width + 1.5, "round")
    s.line(x1, y0, x0, y1, "#801010", width + 1.5, "round")
    s.line(x0, y0, x1, y1, RED, width, "round")
    s.line(x1, y0, x0, y1, RED, width, "round")


def small_cross(s, cx=12, cy=12):
    s.circle(cx, cy, 3.5, RED, "#801010", 1)
    s.line(cx - 1.6, cy - 1.6, cx + 1.6, cy + 1.6, PAPER, 1.4)
    s.line(cx + 1.6, cy - 1.6, cx - 1.6, cy + 1.6, PAPER, 1.4)


def tick_badge(s, cx=12, cy=12):
    s.circle(cx, cy, 3.5, GREEN, "#1A5A20", 1)
    s.poly([(cx - 2, cy), (cx - 0.5, cy + 1.6), (cx + 2, cy - 1.6)], stroke=PAPER, width=1.4,
           closed=False)


def no_badge(s, cx=12, cy=12):
    s.circle(cx, cy, 3.3, PAPER, RED, 1.6)
    s.line(cx - 2.2, cy + 2.2, cx + 2.2, cy - 2.2, RED, 1.6)


def play(s, x0=4, y0=3, x1=13, colour=GREEN):
    h = (x1 - x0) * 1.15
    s.poly([(x0 + 0.5, y0 + 0.5), (x1 + 0.5, y0 + 0.5 + h / 2), (x0 + 0.5, y0 + 0.5 + h)],
           colour, "#1A5A20")


def triangle(s, direction, cx, cy, size=4, colour=BLUE, edge="#1D3F70"):
    """A solid arrowhead pointing left, right, up or down, its tip size from the centre."""
    a = size
    if direction == "left":
        p = [(cx - a, cy), (cx + a * 0.6, cy - a), (cx + a * 0.6, cy + a)]
    elif direction == "right":
        p = [(cx + a, cy), (cx - a * 0.6, cy - a), (cx - a * 0.6, cy + a)]
    elif direction == "up":
        p = [(cx, cy - a), (cx - a, cy + a * 0.6), (cx + a, cy + a * 0.6)]
    else:
        p = [(cx, cy + a), (cx - a, cy - a * 0.6), (cx + a, cy - a * 0.6)]
    s.poly(p, colour, edge, 1, join="round")


def arrow(s, x0, y0, x1, y1, colour=BLUE, width=1.5, head=3):
    """A line from (x0, y0) with an open head at (x1, y1)."""
    ang = math.atan2(y1 - y0, x1 - x0)
    s.line(x0, y0, x1 - math.cos(ang) * 0.8, y1 - math.sin(ang) * 0.8, colour, width, "round")
    for da in (2.5, -2.5):
        s.line(x1, y1, x1 - head * math.cos(ang + da / 2.0 * 0.6),
               y1 - head * math.sin(ang + da / 2.0 * 0.6), colour, width, "round")


def solid_arrow(s, x0, y0, x1, y1, colour=GREEN, width=2.5, head=4, edge=None):
    """A thick shaft from (x0, y0) and a solid head with its tip at (x1, y1)."""
    ang = math.atan2(y1 - y0, x1 - x0)
    c, n = math.cos(ang), math.sin(ang)
    bx, by = x1 - head * c, y1 - head * n
    s.line(x0, y0, bx + c * 0.5, by + n * 0.5, edge or colour, width, "butt")
    w = head * 0.75
    s.poly([(x1, y1), (bx - n * w, by + c * w), (bx + n * w, by - c * w)], colour, edge,
           0.8 if edge else 1, join="round")


def circling_arrow(s, cx=8, cy=8, r=5, start=200, end=500, colour=GREEN, width=2, head=3.5):
    """An arc from angle start to end (degrees, anticlockwise from the right) whose last head
    units are a solid arrowhead."""
    stop = end - math.degrees(head / r)
    a0, a1 = math.radians(start), math.radians(stop)
    p0 = (cx + r * math.cos(a0), cy - r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy - r * math.sin(a1))
    large = 1 if (stop - start) % 360 > 180 else 0
    s.path("M %s %s A %s %s 0 %d 0 %s %s" % (f(p0[0]), f(p0[1]), f(r), f(r), large, f(p1[0]),
                                            f(p1[1])), stroke=colour, width=width)
    a = math.radians(end)
    tip = (cx + r * math.cos(a), cy - r * math.sin(a))
    radial = (math.cos(a1), -math.sin(a1))
    w = head * 0.75
    s.poly([(p1[0] + radial[0] * w, p1[1] + radial[1] * w),
            (p1[0] - radial[0] * w, p1[1] - radial[1] * w), tip], colour, None)


def pattern_curve(x0, x1, base, peaks, step=0.25):
    """Points of a curve: a sum of Gaussians (position, height, width) over a base line."""
    out = []
    x = x0
    while x <= x1 + 1e-9:
        y = base - sum(h * math.exp(-((x - p) / w) ** 2) for p, h, w in peaks)
        out.append((x, y))
        x += step
    return out


PEAKS = [(4, 4, 0.7), (7.5, 9, 0.8), (10, 3, 0.7), (12.5, 5.5, 0.7)]


def pattern(s, colour=INK, base=11.5, peaks=PEAKS, x0=1, x1=15, width=1):
    s.poly(pattern_curve(x0, x1, base, peaks), stroke=colour, width=width, closed=False,
           join="round")


def axes(s, x0=1, y0=1, x1=14, y1=14, colour=INK):
    s.line(x0 + 0.5, y0, x0 + 0.5, y1 + 1, colour)
    s.line(x0, y1 + 0.5, x1 + 1, y1 + 0.5, colour)


def atom(s, cx, cy, r, colour, edge=INK):
    s.circle(cx, cy, r, colour, edge, 0.8)
    s.circle(cx - r * 0.35, cy - r * 0.35, r * 0.3, "#FFFFFF", None)


def bond(s, x0, y0, x1, y1, colour=GREY, width=1.5):
    s.line(x0, y0, x1, y1, colour, width, "round")


def spots(s, points, colour=INK):
    for x, y, r in points:
        s.circle(x, y, r, colour, None)


def contour_rings(s, cx=8, cy=8, filled=True, lines=None):
    rings = [(6.5, 5.5, "#3050C0"), (4.8, 4, "#30B0E0"), (3.2, 2.6, "#F0D040"),
             (1.6, 1.3, "#E03020")]
    for rx, ry, c in rings:
        if filled:
            s.ellipse(cx, cy, rx, ry, c, INK if lines else None, 0.6)
        else:
            s.ellipse(cx, cy, rx, ry, "none", c, 1.2)


def cube(s, x, y, n, d, colour=BLUE, width=1, fill=None):
    """A wire box seen from the front and above: front face at (x, y), n wide, depth d."""
    if fill:
        s.poly([(x, y), (x + d, y - d), (x + n + d, y - d), (x + n + d, y + n - d), (x + n, y + n),
                (x, y + n)], fill, None)
    s.poly([(x, y), (x + n, y), (x + n, y + n), (x, y + n)], stroke=colour, width=width)
    s.poly([(x, y), (x + d, y - d), (x + n + d, y - d), (x + n, y)], stroke=colour, width=width,
           closed=False)
    s.poly([(x + n + d, y - d), (x + n + d, y + n - d), (x + n, y + n)], stroke=colour,
           width=width, closed=False)


def label_page(s, word, colour=BLUE, x0=2, y0=1, x1=13, y1=14):
    page(s, x0, y0, x1, y1)
    w = text_width(word, 5)
    s.text(word, x0 + 1 + (x1 - x0 - w) / 2.0, y0 + 5, 5, colour)


def badge_digit(s, digit, cx=12, cy=12, colour=BLUE):
    s.circle(cx, cy, 3.7, colour, INK, 0.8)
    s.text(digit, cx - 1.6 - (0.3 if digit == "1" else 0), cy - 2.5, 5, PAPER, 1, 0)


def window(s, x0=1, y0=2, x1=14, y1=13, title=BLUE):
    s.box(x0, y0, x1, y1, PAPER, INK)
    s.fill(x0 + 1, y0 + 1, x1 - 1, y0 + 2, title)


# ---- The pictures --------------------------------------------------------------------------

PICTURES = {}


def picture(name):
    def register(fn):
        PICTURES[name] = fn
        return fn

    return register


@picture("new")
def _new(s):
    page(s, 2, 1, 12, 14)
    cx, cy = 12, 4
    star = []
    for k in range(10):
        r = 3.6 if k % 2 == 0 else 1.5
        a = math.radians(90 + 36 * k)
        star.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    s.poly(star, YELLOW, "#A07800", 0.8)


@picture("open")
def _open(s):
    folder(s, True)


@picture("close")
def _close(s):
    folder(s, False, 1, 2, 14, 12)
    small_cross(s, 12, 12)


@picture("save")
def _save(s):
    floppy(s)


@picture("save-as")
def _save_as(s):
    floppy(s, 4, 1, 11, "#6A8FC8")
    floppy(s, 1, 4, 11)


@picture("reload")
def _reload(s):
    circling_arrow(s, 8, 8, 5.5, 100, 255, GREEN, 2, 4.5)
    circling_arrow(s, 8, 8, 5.5, 280, 435, GREEN, 2, 4.5)


@picture("print")
def _print(s):
    s.box(4, 1, 11, 6, PAPER, EDGE)
    s.box(1, 6, 14, 12, "#B8B8B8", INK, rx=1)
    s.fill(2, 7, 13, 8, "#E0E0E0")
    s.box(3, 10, 12, 14, PAPER, EDGE)
    s.line(5, 12.5, 10, 12.5, GREY)
    s.fill(11, 8, 12, 8, GREEN)


@picture("help")
def _help(s):
    s.circle(8, 8, 7, BLUE, "#1D3F70")
    s.path("M 5.5 6 C 5.5 3.5 10.5 3.5 10.5 6 C 10.5 8 8 8 8 10", stroke=PAPER, width=2,
           cap="round")
    s.circle(8, 12.6, 1.2, PAPER, None)


@picture("exit")
def _exit(s):
    red_cross(s)


@picture("edit")
def _edit(s):
    page(s, 1, 1, 11, 14, lines=True)
    pencil(s, 15, 3, 11)


@picture("edit-pcr")
def _edit_pcr(s):
    page(s, 1, 1, 11, 14)
    s.text("PCR", 2, 6, 5, BLUE, 1, 0.5)
    pencil(s, 15, 5, 9)


def viewed_page(s, word=None, table=False):
    page(s, 1, 0, 11, 13, lines=not word and not table)
    if word:
        s.text(word, 2, 4, 5, BLUE, 1, 0.5)
    if table:
        for y in (4, 7, 10):
            s.line(2, y + 0.5, 10, y + 0.5, GREY)
        s.line(5.5, 4, 5.5, 12, GREY)
    magnifier(s, 10, 10, 3.2, 3)


@picture("view-pcr")
def _view_pcr(s):
    viewed_page(s, "PCR")


@picture("view-output")
def _view_output(s):
    viewed_page(s, "OUT")


@picture("print-preview")
def _print_preview(s):
    viewed_page(s)


@picture("view-results")
def _view_results(s):
    viewed_page(s, table=True)


def imported(s, word, colour):
    """A structure file of a kind named by its word, and the arrow of its import."""
    page(s, 1, 0, 10, 9)
    s.text(word, 2, 3, 5, colour, 1, 0.5)
    solid_arrow(s, 6, 10, 12.5, 15, GREEN, 2, 3.5)


@picture("import-cif")
def _import_cif(s):
    imported(s, "CIF", RED)


@picture("import-shelx")
def _import_shelx(s):
    imported(s, "INS", VIOLET)


def searched_folder(s, open_):
    folder(s, open_, 0, 2, 13, 12)
    magnifier(s, 10 if open_ else 9.5, 10 if open_ else 9.5, 3.2, 3)


@picture("search-files")
def _search_files(s):
    searched_folder(s, False)


@picture("web")
def _web(s):
    s.circle(8, 8, 6.5, SKY, "#1D3F70")
    s.path("M 4 4.5 C 6 5 6 7 4.5 8 C 3.5 9 5 11 6.5 11.5 L 7 9 C 8 8 9 7 8 5.5 Z",
           fill=LIME, stroke=GREEN, width=0.6)
    s.path("M 10 3 C 12 4 13.5 6 12.5 8 C 11.5 9 10.5 8 10.5 10 C 10 12 11 13 12 12",
           fill="none", stroke=GREEN, width=1.2)
    s.ellipse(8, 8, 3, 6.5, "none", "#1D3F70", 0.6)
    s.line(1.5, 8, 14.5, 8, "#1D3F70", 0.6)


@picture("console")
def _console(s):
    s.box(0, 2, 15, 13, "#202020", INK, rx=1)
    s.fill(1, 3, 14, 4, GREY)
    s.poly([(3, 7), (6, 9), (3, 11)], stroke=LIME, width=1.3, closed=False)
    s.line(7, 11.5, 11, 11.5, LIME, 1.3)


@picture("file-manager")
def _file_manager(s):
    s.box(0, 1, 6, 5, FOLDER, FOLDER_EDGE)
    s.line(2.5, 6, 2.5, 13.5, INK)
    s.line(2.5, 8.5, 7, 8.5, INK)
    s.line(2.5, 13.5, 7, 13.5, INK)
    s.box(7, 6, 14, 10, FOLDER, FOLDER_EDGE)
    s.box(7, 11, 14, 15, FOLDER, FOLDER_EDGE)


@picture("reset")
def _reset(s):
    circling_arrow(s, 8, 8.5, 5.3, 60, 400, RED, 2.2, 4)


@picture("redo")
def _redo(s):
    s.path("M 2.5 13 C 2.5 6 6 4.5 11 4.5", stroke=BLUE, width=2.2, cap="round")
    s.poly([(14.5, 4.5), (10, 0.8), (10, 8.2)], BLUE, "#1D3F70", 0.8, join="round")


@picture("calculator")
def _calculator(s):
    s.box(2, 0, 13, 15, "#5A6070", INK, rx=1)
    s.box(4, 2, 11, 5, "#C8E8C0", INK)
    for j in range(3):
        for i in range(3):
            s.fill(4 + 3 * i, 7 + 3 * j, 5 + 3 * i, 8 + 3 * j,
                   ORANGE if (i == 2 and j == 2) else PAPER)


def gear(s, cx=7, cy=7, r=5.5, colour="#808890"):
    teeth = []
    for k in range(16):
        rr = r if (k // 2) % 2 == 0 else r - 1.8
        a = math.radians(22.5 * k + 11.25)
        teeth.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    s.poly(teeth, colour, INK, 0.8)
    s.circle(cx, cy, 1.8, PAPER, INK, 0.8)


for _n in ("1", "2", "3"):
    def _tool(s, n=_n):
        gear(s)
        badge_digit(s, n, 11.5, 11.5, GREEN)

    PICTURES["user-tool-" + _n] = _tool

for _n in ("1", "2", "3", "4", "5"):
    def _link(s, n=_n):
        s.box(0, 3, 6, 8, "none", GREY, 1.6, rx=2.5)
        s.box(4, 3, 10, 8, "none", "#606060", 1.6, rx=2.5)
        badge_digit(s, n, 11.5, 11.5, BLUE)

    PICTURES["link-" + _n] = _link


# Programs of the suite and the programs they start.

@picture("kestrand")
def _kestrand(s):
    # Observed points on the calculated pattern, the reflections' ticks and the difference.
    peaks = [(4, 5, 0.8), (8, 9.5, 0.8), (12, 6, 0.8)]
    pattern(s, INK, 11, peaks, 0, 16, 1)
    for x in (2, 4, 6, 8, 10, 12, 14):
        y = pattern_curve(x, x, 11, peaks)[0][1]
        s.circle(x, y - 0.3, 1, RED, None)
    for x in (4, 8, 12):
        s.line(x, 12.5, x, 14, GREEN, 1)
    s.line(0, 15.5, 16, 15.5, BLUE, 1)


@picture("kestrand-sequential")
def _kestrand_sequential(s):
    peaks = [(5, 4, 0.8), (9, 5, 0.8), (12, 2.5, 0.7)]
    for k, c in enumerate((BLUE, GREEN, RED)):
        pattern(s, c, 15 - 4.5 * k, [(p + 0.3 * k, h, w) for p, h, w in peaks], 1, 15, 1.2)


def sequence_plot(s, top=1):
    axes(s, 1, top, 14, 14)
    data = [(3.5, 12), (6, 10), (8.5, 10.5), (11, 7), (13.5, 5)]
    s.poly(data, stroke=BLUE, width=1, closed=False)
    for x, y in data:
        s.fill(x - 1, y - 1, x, y, RED)


@picture("sequence-plot")
def _sequence_plot(s):
    sequence_plot(s)


@picture("sequence-hkl")
def _sequence_hkl(s):
    sequence_plot(s, 6)
    s.text("HKL", 2, 0, 5, VIOLET, 1, 0.5)


@picture("sequence-distances")
def _sequence_distances(s):
    sequence_plot(s, 6)
    bond(s, 4, 2.5, 11, 2.5, INK, 1)
    atom(s, 4, 2.5, 2.2, RED)
    atom(s, 11.5, 2.5, 2.2, BLUE)


@picture("sequence-microstructure")
def _sequence_microstructure(s):
    sequence_plot(s, 6)
    s.poly(pattern_curve(2, 14, 5, [(8, 5, 2.0)]), stroke=VIOLET, width=1, closed=False)
    arrow(s, 5.5, 3.5, 2, 3.5, RED, 1, 2)
    arrow(s, 10.5, 3.5, 14, 3.5, RED, 1, 2)


@picture("vosil")
def _vosil(s):
    page(s, 1, 1, 11, 14)
    for y in (4, 7, 10):
        s.fill(3, y, 4, y + 1, BLUE)
        s.box(5, y - 0.5, 9, y + 1.5, PAPER, GREY)
    pencil(s, 15, 4, 10)


@picture("vosil-2")
def _vosil_2(s):
    _vosil(s)
    badge_digit(s, "2", 12, 4, VIOLET)


@picture("quevalt")
def _quevalt(s):
    for x, y in ((2.5, 2.5), (13.5, 2.5), (2.5, 13.5), (13.5, 13.5)):
        bond(s, 8, 8, x, y, GREY, 1.8)
    for x, y in ((2.5, 2.5), (13.5, 2.5), (2.5, 13.5), (13.5, 13.5)):
        atom(s, x, y, 2.2, "#E04040")
    atom(s, 8, 8, 3.3, "#3070D0")


@picture("orbisect")
def _orbisect(s):
    # Gamma and psi, as irreducible representations and their basis functions are written.
    s.poly([(1.5, 14), (1.5, 2), (8, 2)], stroke=VIOLET, width=2.2, closed=False)
    s.line(0.5, 14, 3.5, 14, VIOLET, 1.2)
    s.line(11.5, 6, 11.5, 15, BLUE, 1.4)
    s.path("M 8 6 L 8 9 C 8 12 15 12 15 9 L 15 6", stroke=BLUE, width=1.4)


@picture("pelvaro")
def _pelvaro(s):
    solid_arrow(s, 2, 13.5, 12.5, 3, ORANGE, 2, 4)
    solid_arrow(s, 13.5, 13, 3, 2.5, BLUE, 2, 4)


@picture("denscope")
def _denscope(s):
    s.box(0, 0, 15, 15, "#203890", INK)
    contour_rings(s, 8, 8, True, True)


@picture("contour-map")
def _contour_map(s):
    s.box(0, 0, 15, 15, PAPER, INK)
    s.path("M 3 8 C 3 3 12 2 13 6 C 14 10 9 14 6 13 C 4 12.5 3 11 3 8 Z", stroke=BLUE, width=1)
    s.path("M 5 8 C 5 5 10.5 4.5 11 7 C 11.5 9.5 9 11.5 7 11 C 5.5 10.5 5 9.5 5 8 Z",
           stroke=GREEN, width=1)
    s.ellipse(8, 8, 1.6, 1.3, "none", RED, 1.2)


@picture("fourier")
def _fourier(s):
    s.poly([(12, 1.5), (2.5, 1.5), (7.5, 6.5), (2.5, 11.5), (12, 11.5)], stroke=INK,
           width=1.6, closed=False)
    pts_ = [(x / 2.0, 13.5 - 1.8 * math.sin(x / 2.0 * 1.3)) for x in range(0, 31)]
    s.poly(pts_, stroke=BLUE, width=1.2, closed=False)


@picture("siftora")
def _siftora(s):
    for i in range(3):
        for j in range(3):
            s.circle(2 + 2.7 * i, 2.5 + 2.7 * j, (0.6, 1.2, 0.8, 1.4, 0.5, 1.0, 0.9, 0.6,
                                                 1.3)[3 * i + j], INK, None)
    solid_arrow(s, 2, 12.5, 8, 12.5, GREEN, 1.6, 2.8)
    for y in (2, 5, 8, 11, 14):
        s.line(10, y + 0.5, 15, y + 0.5, BLUE, 1)


@picture("absensor")
def _absensor(s):
    for i in range(4):
        for j in range(4):
            x, y = 2 + 4 * i, 2 + 4 * j
            if (i + j) % 2 == 1:
                s.line(x - 1.3, y - 1.3, x + 1.3, y + 1.3, RED, 1.2)
                s.line(x + 1.3, y - 1.3, x - 1.3, y + 1.3, RED, 1.2)
            else:
                s.circle(x, y, 1.4, INK, None)


def index_cell(s, colour=BLUE):
    cube(s, 2.5, 4.5, 7, 3, colour, 1, "#D8E8FA")
    for x, h in ((3, 2), (6, 4), (9, 3), (12, 2.5)):
        s.line(x + 0.5, 15, x + 0.5, 15 - h, RED, 1)


@picture("trinac")
def _trinac(s):
    index_cell(s)


@picture("treor")
def _treor(s):
    index_cell(s, GREEN)
    s.text("T", 12, 0, 6, INK, 1.2)


@picture("vexpro")
def _vexpro(s):
    index_cell(s, VIOLET)
    s.text("V", 12, 0, 6, INK, 1.2)


@picture("stackfel")
def _stackfel(s):
    for k, (dx, c) in enumerate(((0, BLUE), (2, BLUE), (-1, RED), (1, BLUE))):
        y = 2 + 3.4 * k
        s.poly([(3 + dx, y), (14 + dx, y), (12 + dx, y + 2.4), (1 + dx, y + 2.4)], c, INK, 0.7)


@picture("quellmark")
def _quellmark(s):
    s.path("M 0.5 4 C 2 4 2.5 9 4 9 C 5.5 9 5.5 6 7 6 C 8.5 6 9 14 11 14 C 13 14 13.5 5 15.5 4",
           stroke=INK, width=1.2)
    atom(s, 11, 12, 1.8, RED)
    arrow(s, 3.5, 2.5, 8.5, 2.5, ORANGE, 1, 2)


@picture("curvista")
def _curvista(s):
    axes(s, 1, 1, 14, 14)
    pattern(s, GREEN, 13, [(5, 8, 0.8), (9, 10, 0.8), (12, 5, 0.7)], 2, 15, 1.2)


@picture("curvista-2006")
def _curvista_2006(s):
    s.box(0, 0, 15, 15, PAPER, INK)
    pattern(s, BLUE, 12, [(4, 6, 0.7), (7.5, 9, 0.7), (11, 5, 0.7)], 1, 15, 1.2)
    for x in (4, 7.5, 11, 13):
        s.line(x, 13, x, 15, RED, 1)


@picture("ks-studio")
def _ks_studio(s):
    cube(s, 2, 5.5, 8, 4, GREY, 0.9)
    for x, y in ((2, 5.5), (10, 5.5), (2, 13.5), (10, 13.5), (6, 1.5), (14, 1.5), (14, 9.5)):
        atom(s, x, y, 1.6, BLUE)
    atom(s, 8, 7.5, 2.4, RED)


@picture("vesta")
def _vesta(s):
    top, bottom, left, right, front, back = (8, 0.5), (8, 15.5), (1, 8.5), (15, 7.5), \
                                            (6.5, 10.5), (9.5, 5.5)
    s.poly([top, left, front], "#7A9AE0", INK, 0.7)
    s.poly([top, front, right], "#4A70C8", INK, 0.7)
    s.poly([bottom, left, front], "#5060B0", INK, 0.7)
    s.poly([bottom, front, right], "#2A3A90", INK, 0.7)
    atom(s, 8, 8, 1.6, RED)


@picture("launcher")
def _launcher(s):
    s.box(0, 4, 15, 11, LIGHT, INK)
    for k, c in enumerate((BLUE, RED, GREEN, YELLOW)):
        s.fill(1.5 + 3.5 * k, 5.5, 3.5 + 3.5 * k, 9.5, c)


@picture("view-cif")
def _view_cif(s):
    page(s, 0, 0, 9, 9)
    s.text("CIF", 1, 3, 5, RED, 1, 0.3)
    bond(s, 9, 12, 13, 8, GREY)
    bond(s, 9, 12, 14, 14, GREY)
    atom(s, 9, 12, 2.3, BLUE)
    atom(s, 13, 8, 1.6, RED)
    atom(s, 14, 14, 1.6, RED)


@picture("pattern-calculation")
def _pattern_calculation(s):
    axes(s, 0, 1, 15, 14)
    for x, h in ((3, 4), (5, 9), (8, 6), (10, 11), (13, 5)):
        s.line(x + 0.5, 14, x + 0.5, 14 - h, BLUE, 1.4)
    pattern(s, RED, 14, [(3.5, 4, 0.6), (5.5, 9, 0.6), (8.5, 6, 0.6), (10.5, 11, 0.6),
                         (13.5, 5, 0.6)], 1, 15, 1)


# Plot commands.

def fit_peak(s):
    for x, y in pattern_curve(2, 14, 13, [(8, 10, 2.2)], 1.0):
        s.circle(x, y, 0.8, INK, None)
    s.poly(pattern_curve(1, 15, 13, [(8, 10, 2.2)]), stroke=RED, width=1.2, closed=False)
    s.line(0, 14.5, 16, 14.5, GREEN, 1)


@picture("profile-fit")
def _profile_fit(s):
    fit_peak(s)


def peak_marks(s):
    pattern(s, INK, 14.5, [(3, 6, 0.7), (7.5, 9, 0.7)], 0, 11)
    for x, h in ((3, 6), (7.5, 9)):
        triangle(s, "down", x, 14.5 - h - 3, 1.8, RED, "#801010")


def background_marks(s):
    pattern(s, INK, 10, [(3.5, 6, 0.7), (7.5, 8, 0.7)], 0, 11)
    s.line(0, 11.5, 9, 10.5, GREEN, 1.2, dash="2,1")
    for x in (1, 5, 9):
        s.fill(x - 1, 11 - x / 9.0 - 1, x, 11 - x / 9.0, GREEN)


def switched(name, draw, cx, cy):
    """The pictures of a mode switched on (a green tick) and off (a red bar)."""
    def on(s):
        draw(s)
        tick_badge(s, cx, cy)

    def off(s):
        draw(s)
        no_badge(s, cx, cy)

    PICTURES[name + "-on"] = on
    PICTURES[name + "-off"] = off


switched("profile-fit", fit_peak, 12, 4)
switched("peaks", peak_marks, 12, 12)
switched("background", background_marks, 12, 12)


@picture("excluded-region")
def _excluded_region(s):
    s.fill(9, 0, 13, 15, "#F2C8C8")
    for y in range(-4, 16, 3):
        s.line(9, y + 4, 14, y, RED, 0.6)
    s.line(8.5, 0, 8.5, 16, RED, 1)
    s.line(13.5, 0, 13.5, 16, RED, 1)
    pattern(s, INK, 14, [(4, 8, 0.8), (11, 10, 0.8)], 0, 16, 1.2)


@picture("graph-2d")
def _graph_2d(s):
    axes(s, 0, 0, 15, 14)
    for k, c in enumerate((BLUE, GREEN, RED)):
        pattern(s, c, 13 - 0.2 * k, [(4 + k, 6 + 2 * k, 0.8), (10 + 0.5 * k, 9 - 2 * k, 0.8)],
                1, 16, 1)


@picture("graph-2d-contour")
def _graph_2d_contour(s):
    s.box(0, 0, 15, 15, "#203890", INK)
    for cx, c in ((5, None), (11, None)):
        contour_rings(s, cx, 8, True)
    s.fill(1, 1, 2, 14, "#203890")


@picture("graph-3d")
def _graph_3d(s):
    # Patterns one behind the other, each hiding what lies behind it.
    for k in reversed(range(4)):
        base = 14.5 - 3 * k
        pts_ = [(x + 2 * k, y) for x, y in
                pattern_curve(0.5, 9.5, base, [(3.5, 5, 0.7), (6.5, 3 + k, 0.7)])]
        s.poly(pts_ + [(pts_[-1][0], base), (pts_[0][0], base)], PAPER, None)
        s.poly(pts_, stroke=(BLUE, GREEN, ORANGE, RED)[k], width=1, closed=False)


@picture("surface-3d")
def _surface_3d(s):
    def h(i, j):
        return 6 * math.exp(-((i - 2.5) ** 2 + (j - 2.5) ** 2) / 2.5)

    def p(i, j):
        return (1 + 2.2 * i + 1.2 * j, 14 - 1.6 * j - h(i, j))

    for j in range(6):
        s.poly([p(i, j) for i in range(6)], stroke=BLUE, width=0.8, closed=False)
    for i in range(6):
        s.poly([p(i, j) for j in range(6)], stroke=RED, width=0.8, closed=False)


@picture("model-3d")
def _model_3d(s):
    s.poly([(2, 5), (7, 2), (14, 4), (9, 7)], "#90B8F0", INK, 0.8)
    s.poly([(2, 5), (9, 7), (9, 15), (2, 12)], "#3060C0", INK, 0.8)
    s.poly([(9, 7), (14, 4), (14, 12), (9, 15)], "#1A3A80", INK, 0.8)


@picture("go-first")
def _go_first(s):
    s.fill(2, 3, 3, 12, BLUE)
    triangle(s, "left", 8, 7.5, 4.5)


@picture("go-left")
def _go_left(s):
    triangle(s, "left", 7.5, 7.5, 5)


@picture("go-right")
def _go_right(s):
    triangle(s, "right", 8.5, 7.5, 5)


@picture("go-last")
def _go_last(s):
    s.fill(12, 3, 13, 12, BLUE)
    triangle(s, "right", 8, 7.5, 4.5)


@picture("go-up")
def _go_up(s):
    triangle(s, "up", 7.5, 7.5, 5, GREEN, "#1A5A20")


@picture("go-down")
def _go_down(s):
    triangle(s, "down", 7.5, 8.5, 5, GREEN, "#1A5A20")


def along(axis, x, y):
    """A point of a picture drawn for the x axis, in the picture for the given axis."""
    return (x, y) if axis == "x" else (y, x)


# Shrink, expand and show all of the range of an axis: blue for x, green for y.
for _axis, _colour in (("x", BLUE), ("y", GREEN)):
    def _contract(s, axis=_axis, colour=_colour):
        solid_arrow(s, *along(axis, 0, 8), *along(axis, 6.5, 8), colour, 2, 3.5)
        solid_arrow(s, *along(axis, 16, 8), *along(axis, 9.5, 8), colour, 2, 3.5)
        s.line(*along(axis, 8, 2), *along(axis, 8, 14), INK, 1)

    def _expand(s, axis=_axis, colour=_colour):
        solid_arrow(s, *along(axis, 6.5, 8), *along(axis, 0.5, 8), colour, 2, 3.5)
        solid_arrow(s, *along(axis, 9.5, 8), *along(axis, 15.5, 8), colour, 2, 3.5)
        s.line(*along(axis, 8, 2), *along(axis, 8, 14), INK, 1)

    def _all(s, axis=_axis, colour=_colour):
        s.fill(*along(axis, 0, 3), *along(axis, 1, 13), INK)
        s.fill(*along(axis, 14, 3), *along(axis, 15, 13), INK)
        solid_arrow(s, *along(axis, 8, 8), *along(axis, 2, 8), colour, 2, 3.5)
        solid_arrow(s, *along(axis, 8, 8), *along(axis, 14, 8), colour, 2, 3.5)

    PICTURES["contract-" + _axis] = _contract
    PICTURES["expand-" + _axis] = _expand
    PICTURES["all-" + _axis] = _all


@picture("frame-wider")
def _frame_wider(s):
    s.box(4, 2, 11, 13, PAPER, INK)
    solid_arrow(s, 5, 8, 0, 8, BLUE, 1.6, 3)
    solid_arrow(s, 11, 8, 16, 8, BLUE, 1.6, 3)


@picture("frame-narrower")
def _frame_narrower(s):
    s.box(1, 2, 14, 13, PAPER, INK)
    solid_arrow(s, 1, 8, 6.5, 8, BLUE, 1.6, 3)
    solid_arrow(s, 15, 8, 9.5, 8, BLUE, 1.6, 3)


def four_way(s, colour=BLUE):
    for x, y in ((8, 0.5), (8, 15.5), (0.5, 8), (15.5, 8)):
        solid_arrow(s, 8, 8, x, y, colour, 1.6, 3.5)


@picture("shift-profiles")
def _shift_profiles(s):
    pattern(s, GREY, 12, [(5, 7, 0.8), (11, 5, 0.8)], 0, 16)
    four_way(s)


@picture("shift-profiles-end")
def _shift_profiles_end(s):
    four_way(s, GREY)
    s.box(5, 5, 10, 10, RED, "#801010")


@picture("focus")
def _focus(s):
    for (x, y, dx, dy) in ((1, 1, 1, 1), (14, 1, -1, 1), (1, 14, 1, -1), (14, 14, -1, -1)):
        s.poly([(x + 0.5, y + 0.5 + 4 * dy), (x + 0.5, y + 0.5), (x + 0.5 + 4 * dx, y + 0.5)],
               stroke=INK, width=1.5, closed=False)
    pattern(s, BLUE, 11.5, [(8, 6, 1.2)], 3, 13)


def with_step(s, direction, draw):
    draw(s)
    triangle(s, direction, 4 if direction == "left" else 12, 12, 3.5)


@picture("hkl-previous")
def _hkl_previous(s):
    s.text("HKL", 2, 1, 6, VIOLET, 1.2, 0.5)
    triangle(s, "left", 7.5, 12, 3.5)


@picture("hkl-next")
def _hkl_next(s):
    s.text("HKL", 2, 1, 6, VIOLET, 1.2, 0.5)
    triangle(s, "right", 8.5, 12, 3.5)


def profile_page(s, x0=4, y0=0, x1=15, y1=11):
    page(s, x0, y0, x1, y1)
    pattern(s, RED, y1 - 1.5, [(x0 + 4, 4, 0.6), (x0 + 6.5, 6, 0.6)], x0 + 1, x1 - 1)


@picture("prf-previous")
def _prf_previous(s):
    profile_page(s)
    triangle(s, "left", 4, 12, 3.5)


@picture("prf-next")
def _prf_next(s):
    profile_page(s, 0, 0, 11, 11)
    triangle(s, "right", 12, 12, 3.5)


def distance(s, y=4):
    bond(s, 3, y, 12, y, INK, 1)
    atom(s, 3, y, 2.5, RED)
    atom(s, 12.5, y, 2.5, BLUE)


@picture("distance-previous")
def _distance_previous(s):
    distance(s)
    triangle(s, "left", 7.5, 12, 3.5)


@picture("distance-next")
def _distance_next(s):
    distance(s)
    triangle(s, "right", 8.5, 12, 3.5)


@picture("open-profile")
def _open_profile(s):
    folder(s, True, 0, 5, 13, 15)
    page(s, 5, 0, 15, 8)
    pattern(s, RED, 7, [(9, 4, 0.5), (11.5, 5, 0.5)], 6, 14)


@picture("profile-to-main")
def _profile_to_main(s):
    profile_page(s, 0, 0, 9, 9)
    window(s, 6, 7, 15, 15)
    solid_arrow(s, 6, 6, 11, 12, GREEN, 1.6, 3)


@picture("previous-file")
def _previous_file(s):
    page(s, 5, 1, 14, 14, lines=True)
    triangle(s, "left", 4, 9, 3.5)


@picture("next-file")
def _next_file(s):
    page(s, 1, 1, 10, 14, lines=True)
    triangle(s, "right", 12, 9, 3.5)


@picture("close-window")
def _close_window(s):
    window(s, 0, 1, 13, 12)
    small_cross(s, 12, 12)


def bar_chart(s, x0=1, y0=2, x1=14, y1=14):
    s.line(x0 + 0.5, y0, x0 + 0.5, y1 + 1, INK)
    s.line(x0, y1 + 0.5, x1 + 1, y1 + 0.5, INK)
    for k, (h, c) in enumerate(((5, BLUE), (9, RED), (7, GREEN), (11, YELLOW))):
        x = x0 + 2 + 3 * k
        if x + 1 <= x1:
            s.box(x, y1 - h, x + 1, y1, c, INK, 0.6)


@picture("open-graph")
def _open_graph(s):
    folder(s, True, 0, 6, 13, 15)
    bar_chart(s, 5, 0, 15, 8)


@picture("close-graph")
def _close_graph(s):
    bar_chart(s)
    small_cross(s, 12, 4)


@picture("leave-mode")
def _leave_mode(s):
    s.poly([(9.5, 4), (9.5, 1.5), (1.5, 1.5), (1.5, 14.5), (9.5, 14.5), (9.5, 12)], "none",
           INK, 1.2, closed=False)
    solid_arrow(s, 4, 8, 15.5, 8, RED, 2, 4)


@picture("search-folder")
def _search_folder(s):
    searched_folder(s, True)


@picture("unassigned")
def _unassigned(s):
    s.box(2, 2, 13, 13, "none", GREY, 1, rx=1)
    s.box(4, 4, 11, 11, "none", GREY, 1, rx=1)


# Reciprocal space.

@picture("plane-2d")
def _plane_2d(s):
    s.box(0, 0, 15, 15, PAPER, INK)
    for i in range(4):
        for j in range(4):
            s.circle(2.5 + 3.6 * i, 2.5 + 3.6 * j, 1.1 if (i + j) % 2 == 0 else 0.7, BLUE, None)


@picture("space-3d")
def _space_3d(s):
    cube(s, 1.5, 5.5, 9, 4, INK, 0.8)
    for x, y in ((1.5, 5.5), (10.5, 5.5), (1.5, 14.5), (10.5, 14.5), (5.5, 1.5), (14.5, 1.5),
                 (14.5, 10.5), (8, 8)):
        s.circle(x, y, 1.2, BLUE, None)


def axis_toward(s, letter):
    """The axis seen end on, pointing at the viewer, and its name."""
    s.circle(5, 8, 4.2, PAPER, INK, 1.2)
    s.circle(5, 8, 1.3, INK, None)
    s.text(letter, 9.5, 5, 7, BLUE, 1.2)
    s.text("*", 12.5, 1, 5, BLUE, 0.8)


@picture("view-a")
def _view_a(s):
    axis_toward(s, "a")


@picture("view-b")
def _view_b(s):
    axis_toward(s, "b")


@picture("view-c")
def _view_c(s):
    axis_toward(s, "c")


@picture("view-user")
def _view_user(s):
    s.circle(5, 5, 4.2, PAPER, INK, 1.2)
    s.circle(5, 5, 1.3, INK, None)
    s.text("UVW", 2, 10, 5, VIOLET, 1, 0.5)


def layers(s, x0=1, top=6):
    for k in range(3):
        y = top + 3 * k
        s.poly([(x0 + 3, y), (x0 + 13, y), (x0 + 10, y + 2.5), (x0, y + 2.5)],
               SKY if k else "#F0D060", INK, 0.7)


@picture("layer-up")
def _layer_up(s):
    layers(s, 0, 7)
    solid_arrow(s, 13, 8, 13, 0.5, GREEN, 2, 3.5)


@picture("layer-down")
def _layer_down(s):
    layers(s, 0, 0)
    solid_arrow(s, 13, 8, 13, 15.5, GREEN, 2, 3.5)


@picture("add-layers")
def _add_layers(s):
    layers(s, 0, 1)
    s.line(12, 12.5, 16, 12.5, GREEN, 2)
    s.line(14, 10.5, 14, 14.5, GREEN, 2)
    s.poly([(3, 11), (11, 11), (8, 14), (0, 14)], "#F0D060", INK, 0.7)


@picture("resolution-circles")
def _resolution_circles(s):
    for r, c in ((7, GREY), (4.8, GREY), (2.6, GREY)):
        s.circle(8, 8, r, "none", c, 1)
    s.circle(8, 8, 1, RED, None)
    spots(s, [(3, 4, 0.8), (12, 5, 0.8), (11, 12, 0.8), (4, 12, 0.8)], BLUE)


@picture("observed-reflections")
def _observed_reflections(s):
    spots(s, [(3, 3, 1.8), (8, 3, 0.8), (13, 3, 1.3), (3, 8, 0.9), (8, 8, 2.2), (13, 8, 1.0),
              (3, 13, 1.4), (8, 13, 0.9), (13, 13, 1.7)], INK)


@picture("systematic-absences")
def _systematic_absences(s):
    for i in range(3):
        for j in range(3):
            x, y = 3 + 5 * i, 3 + 5 * j
            if (i + j) % 2 == 0:
                s.circle(x, y, 1.6, INK, None)
            else:
                s.circle(x, y, 1.6, "none", RED, 1.2)


@picture("reciprocal-cell")
def _reciprocal_cell(s):
    for i in range(4):
        for j in range(4):
            s.circle(2 + 4 * i + 0.8 * j, 2 + 4 * j, 1, INK, None)
    s.poly([(6, 6), (10, 6), (10.8, 10), (6.8, 10)], "none", RED, 1.4)


@picture("rotate-xy")
def _rotate_xy(s):
    s.line(0, 8, 16, 8, GREY, 1, dash="2,1")
    s.path("M 5 2.5 C 0 4 0 12 5 13.5", stroke=BLUE, width=1.8)
    s.path("M 11 13.5 C 16 12 16 4 11 2.5", stroke=BLUE, width=1.8)
    s.poly([(7.5, 13.5), (4, 11), (4, 16)], BLUE, None)
    s.poly([(8.5, 2.5), (12, 0), (12, 5)], BLUE, None)


@picture("rotate-z")
def _rotate_z(s):
    circling_arrow(s, 8, 8, 5.5, 100, 420, BLUE, 2, 4)
    s.circle(8, 8, 1.3, INK, None)


@picture("translate")
def _translate(s):
    four_way(s)


@picture("new-centre")
def _new_centre(s):
    s.circle(8, 8, 4.5, "none", RED, 1.2)
    s.line(8, 0, 8, 6, INK, 1)
    s.line(8, 10, 8, 16, INK, 1)
    s.line(0, 8, 6, 8, INK, 1)
    s.line(10, 8, 16, 8, INK, 1)
    s.circle(8, 8, 0.9, RED, None)


@picture("find")
def _find(s):
    magnifier(s, 6.5, 6.5, 5, 4.5)



@picture("zoom")
def _zoom(s):
    magnifier(s, 6.5, 6.5, 5, 4.5)
    s.line(4, 6.5, 9, 6.5, INK, 1.5)
    s.line(6.5, 4, 6.5, 9, INK, 1.5)


# Density maps.

@picture("contour-lines")
def _contour_lines(s):
    s.box(0, 0, 15, 15, PAPER, INK)
    contour_rings(s, 8, 8, False)


@picture("contour-filled")
def _contour_filled(s):
    s.box(0, 0, 15, 15, "#203890", INK)
    contour_rings(s, 8, 8, True)


@picture("contour-3d")
def _contour_3d(s):
    for k, (r, c) in enumerate(((7, BLUE), (5, GREEN), (3, ORANGE), (1.5, RED))):
        s.ellipse(8, 13 - 3.2 * k, r, r * 0.35, "none", c, 1.2)
    s.line(1, 13, 1, 2, GREY, 0.8)


@picture("isosurface")
def _isosurface(s):
    s.path("M 3 9 C 1 5 5 1 8 3 C 11 0 16 4 13 8 C 16 12 11 16 8 13 C 4 16 0 13 3 9 Z",
           fill="#E8A030", stroke="#804000", width=1)
    s.ellipse(6.5, 6, 2, 1.2, "#F8E0A0", None)


@picture("metafile")
def _metafile(s):
    label_page(s, "WMF", VIOLET, 1, 1, 14, 14)


@picture("postscript")
def _postscript(s):
    label_page(s, "PS", RED)


@picture("ascii-file")
def _ascii_file(s):
    label_page(s, "TXT", BLUE, 1, 1, 14, 14)


@picture("background-colour")
def _background_colour(s):
    s.box(0, 0, 10, 10, "#3050C0", INK)
    s.box(5, 5, 15, 15, PAPER, GREY)


@picture("foreground-colour")
def _foreground_colour(s):
    s.box(0, 0, 10, 10, PAPER, GREY)
    s.box(5, 5, 15, 15, "#E03020", INK)


@picture("perspective")
def _perspective(s):
    solid_arrow(s, 5, 11, 15.5, 11, RED, 1.4, 3)
    solid_arrow(s, 5, 11, 5, 0.5, GREEN, 1.4, 3)
    solid_arrow(s, 5, 11, 0.5, 15.5, BLUE, 1.4, 3)


@picture("map-limits")
def _map_limits(s):
    contour_rings(s, 8, 8, False)
    for (x, y, dx, dy) in ((0, 0, 1, 1), (15, 0, -1, 1), (0, 15, 1, -1), (15, 15, -1, -1)):
        s.poly([(x + 0.5, y + 0.5 + 4 * dy), (x + 0.5, y + 0.5), (x + 0.5 + 4 * dx, y + 0.5)],
               stroke=RED, width=1.5, closed=False)


@picture("plane")
def _plane(s):
    s.poly([(4, 2), (15, 4), (12, 14), (1, 12)], "#CFE0F8", BLUE, 1)
    for x, y in ((5, 4.5), (12, 6), (6, 11)):
        s.circle(x, y, 1.4, RED, INK, 0.6)


@picture("levels")
def _levels(s):
    for k, c in enumerate(("#E03020", "#F0A020", "#30A040", "#3050C0")):
        y = 2.5 + 3.6 * k
        s.line(1, y, 15, y, c, 1.6, dash="3,1" if k % 2 else None)


@picture("legend")
def _legend(s):
    s.box(0, 1, 15, 14, PAPER, INK)
    for k, c in enumerate((RED, GREEN, BLUE)):
        y = 4.5 + 3.5 * k
        s.line(2, y, 6, y, c, 1.6)
        s.line(8, y, 13, y, GREY, 1)


@picture("show-atoms")
def _show_atoms(s):
    bond(s, 4, 11, 8, 5)
    bond(s, 8, 5, 12.5, 11)
    atom(s, 4, 11, 3, RED)
    atom(s, 12.5, 11, 2.6, BLUE)
    atom(s, 8, 5, 3.3, GREEN)


@picture("pointer")
def _pointer(s):
    s.poly([(4, 1), (4, 13), (7, 10), (9.5, 15), (11.5, 14), (9, 9), (13, 9)], PAPER, INK, 1,
           join="round")


@picture("simulation")
def _simulation(s):
    s.box(0, 2, 15, 13, "#404040", INK, rx=1)
    for x in (1, 4, 7, 10, 13):
        s.fill(x, 3, x + 1, 3, PAPER)
        s.fill(x, 12, x + 1, 12, PAPER)
    s.poly([(6, 5), (11, 7.5), (6, 10)], LIME, None)


def write_all():
    os.makedirs(OUT, exist_ok=True)
    for old in os.listdir(OUT):
        if old.endswith(".svg"):
            os.remove(os.path.join(OUT, old))
    for name, draw in sorted(PICTURES.items()):
        s = Svg()
        draw(s)
        with open(os.path.join(OUT, name + ".svg"), "w", newline="\n") as out:
            out.write(s.svg(name))
    print("%d pictures in %s" % (len(PICTURES), OUT))


if __name__ == "__main__":
    write_all()
