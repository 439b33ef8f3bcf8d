#!/usr/bin/env python3
"""Writes the seed corpus of each fuzzer from the tests' own fixtures in tests/data/, in the
input layout of its harness (see the comment at the top of each *_fuzz.cpp).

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


if __name__ == "__main__":
    main()
