#!/usr/bin/python3
"""Times gemmi, cctbx and our Set_SpaceGroup on the same distinct Hall symbols of the
settings table (library/symmetry_tables/sym_table_spgr.cpp), in one go.

gemmi and cctbx build the operators only (gemmi.symops_from_hall, sgtbx.space_group);
ours builds the full record (operator texts, classes, Wyckoff orbits), through the
Google Benchmark BM_SetSpaceGroup_DistinctHall of crystallographic_symmetry_bench.

Usage: bench/symmetry_peers.py [build dir with -DLATKERN_BENCH=ON, Release; default build-rel]
Installs python3-gemmi and python3-cctbx with apt-get when they are missing.
"""
import json
import os
import re
import subprocess
import sys
import time

try:
    import gemmi
    from cctbx import sgtbx
except ImportError:
    subprocess.run(["apt-get", "install", "-y", "python3-gemmi", "python3-cctbx"], check=True)
    import gemmi
    from cctbx import sgtbx

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TABLE = os.path.join(ROOT, "library", "symmetry_tables", "sym_table_spgr.cpp")
ROW = re.compile(r'^\s*\{\s*\d+,\s*"(?:[^"\\]|\\.)*",\s*"((?:[^"\\]|\\.)*)",')


def hall_symbols():
    seen = []
    for line in open(TABLE):
        m = ROW.match(line)
        if m:
            h = m.group(1).replace('\\"', '"')
            if h not in seen:
                seen.append(h)
    return seen


def best_of(fn, symbols, repeats=5):
    best = float("inf")
    for _ in range(repeats):
        t0 = time.perf_counter()
        for s in symbols:
            fn(s)
        best = min(best, time.perf_counter() - t0)
    return best * 1000.0


def ours(build):
    exe = os.path.join(build, "bench", "crystallographic_symmetry_bench")
    out = subprocess.run([exe, "--benchmark_filter=DistinctHall", "--benchmark_format=json",
                          "--benchmark_repetitions=5"], check=True, capture_output=True, text=True)
    runs = [b for b in json.loads(out.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    return min(b["real_time"] for b in runs), int(runs[0]["symbols"])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build-rel")
    symbols = hall_symbols()
    g = best_of(lambda s: gemmi.symops_from_hall(s), symbols)
    c = best_of(lambda s: sgtbx.space_group(s), symbols)
    o, n = ours(build)
    print("%d distinct Hall symbols (ours: %d)" % (len(symbols), n))
    print("gemmi  (operators only): %8.2f ms" % g)
    print("cctbx  (operators only): %8.2f ms" % c)
    print("ours   (full record):    %8.2f ms" % o)


if __name__ == "__main__":
    main()
