"""Reads the generators' input tables in scripts/tables/input/: one row a line, cells
separated by tabs, lines starting with "#" are comments. A cell in double quotes keeps its
blanks; unquote() takes the quotes off."""
import os

INPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "input")


def rows(name, cells=None):
    """The rows of input/NAME as lists of cells; with CELLS, every row must have that many."""
    path = os.path.join(INPUT, name)
    out = []
    with open(path, encoding="utf-8") as f:
        for no, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            row = line.split("\t")
            if cells is not None and len(row) != cells:
                raise SystemExit(f"{path}:{no}: {len(row)} cells, expected {cells}")
            out.append(row)
    return out


def unquote(cell):
    return cell[1:-1] if len(cell) >= 2 and cell[0] == '"' and cell[-1] == '"' else cell
