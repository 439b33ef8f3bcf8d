#!/usr/bin/python3
"""Times cctbx on the work of a 256^3 fourier run of PbSO4, to set beside our
BM_Fourier_Run_256_PbSO4 (fourier_bench): the FFT map of the same coefficients
(tests/data/fourier/pbso4n.fou, Fo with its phases, P n m a) by cctbx's fft_map, then the
bytes that the run writes (the binary map, the .pgrid and the .vts: their headers, the
points of the .vts and the density three times) written with buffered writes. CPU time of
this process (user and system), best of three; the machine's load is printed beside it.

Usage: bench/fourier_peers.py [GRID, default 256]
Installs python3-cctbx with apt-get when it is missing.
"""
import os
import subprocess
import sys
import tempfile
import time

try:
    import numpy as np
    from cctbx import crystal, maptbx, miller
    from cctbx.array_family import flex
except ImportError:
    subprocess.run(["apt-get", "install", "-y", "python3-cctbx", "python3-numpy"], check=True)
    import numpy as np
    from cctbx import crystal, maptbx, miller
    from cctbx.array_family import flex

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FOU = os.path.join(ROOT, "tests", "data", "fourier", "pbso4n.fou")
CELL = (8.4647, 5.3880, 6.9468, 90.0, 90.0, 90.0)


def coefficients():
    rows = []
    for line in open(FOU):
        w = line.split()
        if len(w) >= 6 and "Phase" not in line:
            rows.append([float(v) for v in w[:6]])
    sym = crystal.symmetry(unit_cell=CELL, space_group_symbol="P n m a")
    idx = flex.miller_index([(int(r[0]), int(r[1]), int(r[2])) for r in rows])
    fo = miller.array(miller.set(sym, idx, anomalous_flag=False),
                      data=flex.double([r[3] for r in rows]))
    return sym, fo.phase_transfer(flex.double([r[5] for r in rows]), deg=True)


def one_run(n, folder):
    sym, coeff = coefficients()
    grid = maptbx.crystal_gridding(unit_cell=sym.unit_cell(),
                                   space_group_info=sym.space_group_info(),
                                   pre_determined_n_real=(n, n, n))
    fft = coeff.fft_map(crystal_gridding=grid)
    fft.apply_volume_scaling()
    rho = fft.real_map_unpadded().as_numpy_array().astype("<f4").ravel(order="F")
    # The .vts points: orthogonal coordinates of every grid node, x fastest, formed
    # axis by axis (no matrix product, whose threads would count here too).
    f = np.arange(n, dtype="<f4") / np.float32(n)
    orth = np.array(sym.unit_cell().orthogonalization_matrix(), dtype="<f4").reshape(3, 3)
    points = np.empty((n, n, n, 3), dtype="<f4")
    for c in range(3):
        points[..., c] = (orth[c, 0] * f[None, None, :] + orth[c, 1] * f[None, :, None] +
                          orth[c, 2] * f[:, None, None])
    header = b"\0" * 4096
    for name, parts in (("map.bin", [header, rho]), ("map.pgrid", [header[:512], rho]),
                        ("map.vts", [header[:1024], points, rho])):
        with open(os.path.join(folder, name), "wb", buffering=1 << 20) as out:
            for p in parts:
                out.write(p if isinstance(p, bytes) else p.tobytes())


def main():
    n = int(sys.argv[1]) if len(sys.argv) > 1 else 256
    best = None
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(3):
            start = time.process_time()
            one_run(n, folder)
            took = time.process_time() - start
            best = took if best is None else min(best, took)
    load = os.getloadavg()
    print("cctbx fft_map %d^3 of PbSO4 and its files: %.3f s CPU (load %.2f %.2f %.2f)" %
          (n, best, load[0], load[1], load[2]))


main()
