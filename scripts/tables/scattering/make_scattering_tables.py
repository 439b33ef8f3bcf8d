#!/usr/bin/python3
"""Writes the four generated data sources of library/scattering_tables/.

  element_table_data.cpp   108 rows: element constants and neutron constants
  xray_form_data.cpp       214 rows: four-Gaussian X-ray form-factor coefficients
  delta_fp_data.cpp        98 rows: f' and f'' at the Cr, Fe, Cu, Mo, Ag K-alpha1 lines
  magnetic_form_data.cpp   119/97/97/39 rows: <j0>, <j2>, <j4>, <j6> coefficients

Sources (Debian packages, run with /usr/bin/python3):
  python3-cctbx  eltbx.xray_scattering.it1992 (International Tables Vol. C, Table 6.1.1.4),
                 eltbx.sasaki (Sasaki 1989 dispersion corrections),
                 eltbx.neutron.neutron_news_1992_table (Sears, Neutron News 3 (1992) 26)
  python3-periodictable  magnetic_ff (International Tables Vol. C, 4.4.5), neutron incoherent
                 cross-sections, masses and densities
  python3-xraylib  Fi / Fii where the Sasaki table has no usable row (Po to Th, Np to Cm)
  python3-gemmi  covalent and van der Waals radii
  python3-pymatgen  Shannon's effective ionic radii (Acta Cryst. A32 (1976) 751), coordination VI
The rows that the suite fixes by value (OVERRIDE_* below) are written over the generated ones.

Usage: make_scattering_tables.py library/scattering_tables
"""
import sys
from decimal import Decimal
from pathlib import Path

import numpy as np

# ---------------------------------------------------------------------------------------------
# Keys and row order

ELEMENTS = """H Hydrogen;HE Helium;LI Lithium;BE Beryllium;B Boron;C Carbon;N Nitrogen;O Oxygen;
F Fluorine;NE Neon;NA Sodium;MG Magnesium;AL Aluminum;SI Silicon;P Phosphorus;S Sulfur;
CL Chlorine;AR Argon;K Potassium;CA Calcium;SC Scandium;TI Titanium;V Vanadium;CR Chromium;
MN Manganese;FE Iron;CO Cobalt;NI Nickel;CU Copper;ZN Zinc;GA Gallium;GE Germanium;AS Arsenic;
SE Selenium;BR Bromine;KR Krypton;RB Rubidium;SR Strontium;Y Yttrium;ZR Zirconium;NB Niobium;
MO Molybdenum;TC Technetium;RU Ruthenium;RH Rhodium;PD Palladium;AG Silver;CD Cadmium;IN Indium;
SN Tin;SB Antimony;TE Tellurium;I Iodine;XE Xenon;CS Cesium;BA Barium;LA Lanthanum;CE Cerium;
PR Praseodymium;ND Neodymium;PM Promethium;SM Samarium;EU Europium;GD Gadolinium;TB Terbium;
DY Dysprosium;HO Holmium;ER Erbium;TM Thulium;YB Ytterbium;LU Lutetium;HF Hafnium;TA Tantalum;
W Tungsten;RE Rhenium;OS Osmium;IR Iridium;PT Platinum;AU Gold;HG Mercury;TL Thallium;PB Lead;
BI Bismuth;PO Polonium;AT Astatine;RN Radon;FR Francium;RA Radium;AC Actinium;TH Thorium;
PA Protactinium;U Uranium;NP Neptunium;PU Plutonium;AM Americium;CM Curium;BK Berkelium;
CF Californium;ES Einsteinium;FM Fermium;MD Mendelevium;NO Nobelium;LR Lawrencium;KU ;HA ;
BS Boron-11;ZE Zero-scatter;D Deuterium"""

XRAY_KEYS = """h h-1 he li li+1 be be+2 b c cv n o o-1 f f-1 ne na na+1 mg mg+2 al al+3 si siv si+4 p s
cl cl-1 ar k k+1 ca ca+2 sc sc+3 ti ti+2 ti+3 ti+4 v v+2 v+3 v+5 cr cr+2 cr+3 mn mn+2 mn+3 mn+4 fe
fe+2 fe+3 co co+2 co+3 ni ni+2 ni+3 cu cu+1 cu+2 zn zn+2 ga ga+3 ge ge+4 as se br br-1 kr rb rb+1
sr sr+2 y y+3 zr zr+4 nb nb+3 nb+5 mo mo+3 mo+5 mo+6 tc ru ru+3 ru+4 rh rh+3 rh+4 pd pd+2 pd+4 ag
ag+1 ag+2 cd cd+2 in in+3 sn sn+2 sn+4 sb sb+3 sb+5 te i i-1 xe cs cs+1 ba ba+2 la la+3 ce ce+3
ce+4 pr pr+3 pr+4 nd nd+3 pm pm+3 sm sm+3 eu eu+2 eu+3 gd gd+3 tb tb+3 dy dy+3 ho ho+3 er er+3 tm
tm+3 yb yb+2 yb+3 lu lu+3 hf hf+4 ta ta+5 w w+6 re os os+4 ir ir+3 ir+4 pt pt+2 pt+4 au au+1 au+3
hg hg+1 hg+2 tl tl+1 tl+3 pb pb+2 pb+4 bi bi+3 bi+5 po at rn fr ra ra+2 ac ac+3 th th+4 pa u u+3
u+4 u+6 np np+3 np+4 np+6 pu pu+3 pu+4 pu+6 am cm bk cf o-2 ze d""".split()

J0_KEYS = """MSC0 MSC1 MSC2 MTI0 MTI1 MTI2 MTI3 MV0 MV1 MV2 MV3 MV4 MCR0 MCR1 MCR2 MCR3 MCR4 MMN0 MMN1
MMN2 MMN3 MMN4 MMN5 MFE0 MFE1 MFE2 MFE3 MFE4 MCO0 MCO1 MCO2 MCO3 MCO4 MNI0 MNI1 MNI2 MNI3 MNI4 MCU0
MCU1 MCU2 MCU3 MCU4 MY0 MZR0 MZR1 MNB0 MNB1 MMO0 MMO1 MTC0 MTC1 MRU0 MRU1 MRH0 MRH1 MPD0 MPD1 MCE2
MND2 MND3 MSM2 MSM3 MEU2 MEU3 MGD2 MGD3 MTB2 MTB3 MDY2 MDY3 MHO2 MHO3 MER2 MER3 MTM2 MTM3 MYB2 MYB3
MU3 MU4 MU5 MNP3 MNP4 MNP5 MNP6 MPU3 MPU4 MPU5 MPU6 MAM2 MAM3 MAM4 MAM5 MAM6 MAM7 MPR3 MO1 MXX1
MXX2 JCE2 JCE3 JPR3 JND2 JND3 JGD3 JTB2 JTB3 JDY2 JDY3 JHO2 JHO2 JHO3 JER2 JER3 JTM2 JTM3 JYB3
JO1""".split()

# K-alpha1 lines of the five anodes that name the dispersion columns (Cr, Fe, Cu, Mo, Ag).
KALPHA1 = [2.28988, 1.93631, 1.54059, 0.70932, 0.55942]

# ---------------------------------------------------------------------------------------------
# Rows fixed by value

# symbol: (weight, covalent, vdW, volume, states, radii, b, incoherent, absorption)
OVERRIDE_ELEMENT = {
    "H": (1.00797, 0.32, 1.33, 14.1, [-1, 1], [2.08, 0], -0.3739, 80.26, 0.3326),
    "O": (15.9994, 0.73, 1.5, 14, [-2, 6], [1.4, 0.09], 0.5803, 0, 0.00019),
    "MN": (54.938, 1.17, 2.45, 7.4, [2, 3, 4, 6, 7], [0.8, 0.72, 0.53, 0.46, 0.46], -0.373, 0.4,
           13.3),
    "FE": (55.847, 1.17, 2.44, 7.1, [2, 3], [0.76, 0.64], 0.945, 0.4, 2.56),
    "GD": (157.25, 1.61, 2.89, 19.9, [3], [1.02], 0.65, 0, 49700),
    "YB": (173.04, 0, 3.04, 24.8, [2, 3], [1.13, 0.94], 1.243, 4, 34.8),
    "U": (238.029, 1.42, 2.68, 12.5, [3, 4, 5, 6], [1.11, 0.97, 0, 0], 0.8417, 0.005, 7.57),
    "KU": (261, 0, 0, 0, [4], [0], 0, 0, 0),
    "HA": (262, 0, 0, 0, [], [], 0, 0, 0),
    "BS": (10.81, 0.82, 1.93, 4.6, [3], [0.2], 0.665, 1.7, 767),
    "ZE": (0, 0.82, 1.93, 4.6, [], [], 0, 0, 0),
    "D": (2.00797, 0.32, 1.33, 14.1, [-1, 1], [2.08, 0], 0.6671, 0, 0),
}
# Boron-11 repeats boron except for name and scattering length.
BORON_FROM_BS = True
# Named values of the older tables the suite follows.
WEIGHT = {"C": 12.011, "NI": 58.70, "PB": 207.2, "TC": 97, "PM": 145, "PO": 209, "AT": 210,
          "RN": 222, "FR": 223, "AC": 227, "PU": 244, "AM": 243, "CM": 247, "BK": 247, "CF": 251,
          "ES": 254, "FM": 257, "MD": 258, "NO": 255, "LR": 260}
COVALENT = {"C": 0.77, "N": 0.75}
VDW = {"C": 1.7, "F": 1.47}
VOLUME = {"LI": 13.1, "NA": 23.7, "K": 45.3}
IONS = {"F": ([-1], [1.36]), "NA": ([1], [0.95]), "K": ([1], [1.33])}
# Rows that name their oxidation states without a radius, and rows without a state.
NO_RADIUS = {"TC", "RE", "PO", "AT", "CM", "BK", "CF"}
NO_STATE = {"HE", "NE", "AR", "KR", "XE", "RN"}
# Ra2+ has no six-coordinate radius in Shannon's table: its eight-coordinate one.
SHANNON_CN = {"RA": "VIII"}
NO_NEUTRON = {"PO", "AT", "RN", "FR", "AC", "BK", "CF"}
NO_COVALENT = {"YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM", "CM", "BK", "CF"}
NO_VOLUME = {"TC", "PM", "AT", "RN", "FR", "AC", "PU", "CM", "BK", "CF"}

OVERRIDE_XRAY = {
    "h": (1, [0.493002, 0.322912, 0.140191, 0.04081], [10.5109, 26.1257, 3.14236, 57.799698],
          0.003038),
    "h-1": (1, [0.897661, 0.565616, 0.415815, 0.116973], [53.1368, 15.187, 186.57599, 3.56709],
            0.002389),
    "c": (6, [2.31, 1.02, 1.5886, 0.865], [20.843899, 10.2075, 0.5687, 51.6512], 0.2156),
    "cv": (6, [2.26069, 1.56165, 1.05075, 0.839259], [22.6907, 0.656665, 9.75618, 55.5949],
           0.286977),
    "si": (14, [6.2915, 3.0353, 1.9891, 1.541], [2.4386, 32.3337, 0.6785, 81.693695], 1.1407),
    "siv": (14, [5.66269, 3.07164, 2.62446, 1.3932], [2.6652, 38.6634, 0.916946, 93.5458],
            1.24707),
    "fe": (26, [11.7695, 7.3573, 3.5222, 2.3045], [4.7611, 0.3072, 15.3535, 76.8805], 1.0369),
    "fe+3": (26, [11.1764, 7.3863, 3.3948, 0.0724], [4.6147, 0.3005, 11.6729, 38.5566], 0.9707),
    "mo+6": (42, [17.8871, 11.175, 6.57891, 0], [1.03649, 8.48061, 0.058881, 0], 0.344941),
    "u+6": (92, [34.8509, 22.7584, 14.0099, 1.21457], [0.507079, 2.8903, 13.1767, 25.2017],
            13.1665),
    "cf": (98, [36.9185, 25.1995, 18.3317, 4.24391], [0.437533, 3.00775, 12.4044, 83.7881],
           13.2674),
    "o-2": (8, [4.758, 3.637, 0, 0], [7.831, 30.05, 0, 0], 1.594),
    "ze": (1, [0, 0, 0, 0], [0, 0, 0, 0], 0),
    "d": (1, [0.493002, 0.322912, 0.140191, 0.04081], [10.5109, 26.1257, 3.14236, 57.799698],
          0.003038),
}

ZERO5 = [0, 0, 0, 0, 0]
OVERRIDE_DELTA_FP = {
    1: (ZERO5, ZERO5),
    2: (ZERO5, ZERO5),
    3: ([0.002, 0.002, 0.001, 0, 0], [0.001, 0.001, 0, 0, 0]),
    23: ([-3.841, -0.896, 0.035, 0.267, 0.194], [0.459, 3.07, 2.11, 0.53, 0.338]),
    24: ([-2.161, -1.973, -0.198, 0.284, 0.213], [0.548, 3.533, 2.443, 0.624, 0.399]),
    26: ([-1.339, -2.095, -1.179, 0.301, 0.244], [0.764, 0.566, 3.204, 0.845, 0.545]),
    29: ([-0.795, -1.129, -2.019, 0.263, 0.265], [1.196, 0.888, 0.589, 1.266, 0.826]),
    42: ([-0.063, -0.012, -0.191, -1.825, -1.416], [5.353, 4.043, 2.735, 0.688, 3.103]),
    64: ([-5.779, -7.565, -9.242, -0.564, -0.774], [5.773, 4.427, 11.946, 3.904, 2.595]),
    92: ([-10.93, -7.126, -5.359, -10.673, -6.735], [23.121, 18.879, 13.409, 9.654, 10.637]),
    97: ([-14.827, -10.539, -6.498, -7.99, -7.485], [26.801, 21.942, 16.317, 4.908, 7.931]),
    98: (ZERO5, ZERO5),
}
# Rows where the Sasaki table of cctbx is missing or near zero: xraylib instead.
DELTA_FP_FROM_XRAYLIB = set(range(84, 92)) | set(range(93, 97))

# (table, row): coefficients A, a, B, b, C, c, D
OVERRIDE_MAGNETIC = {
    ("j0", 1): "0.2512, 90.0296, 0.329, 39.4021, 0.4235, 14.3222, -0.0043",
    ("j0", 27): "0.3972, 13.2442, 0.6295, 4.9034, -0.0314, 0.3496, 0.0044",
    ("j2", 27): "1.3602, 11.998, 1.5188, 5.003, 0.4705, 1.991, 0.0038",
    ("j4", 27): "-0.5507, 11.493, 0.2153, 4.906, 0.3468, 1.523, 0.0095",
    ("j0", 67): "0.0186, 25.3867, 0.2895, 11.1421, 0.7135, 3.752, -0.0217",
    ("j2", 67): "0.3347, 18.476, 1.2465, 6.877, 0.9537, 2.318, 0.0217",
    ("j4", 67): "-0.3621, 10.353, 0.1016, 5.31, 0.2649, 1.219, 0.0147",
    ("j6", 9): "-0.0662, 6.031, -0.085, 2.154, 0.1323, 0.891, 0.0048",
    ("j2", 37): "1.1612, 7.7, 1.0027, 3.263, 0.2719, 1.378, 0.0025",
    ("j2", 38): "1.1612, 7.7, 1.0027, 3.263, 0.2719, 1.378, 0.0025",
    ("j0", 23): "0.7405, 5.07409, 0.29237, 11.66547, -1.78834, 0.00593, 1.75568",
    ("j2", 23): "-0.11904, 6.59893, -0.23941, 10.73086, 0.35048, 1.49116, 0.00776",
    ("j4", 23): "0.19236, 0.32487, 1.67062, 6.65663, -1.82036, 6.19424, -0.04334",
    ("j0", 97): "0.0504, 24.9989, 0.2572, 12.0377, 0.7142, 5.0039, -0.0219",
    ("j2", 97): "0.8734, 18.9876, 1.5594, 6.0872, 0.8142, 2.415, 0.0111",
    ("j4", 97): "-0.397, 10.9919, 0.0818, 5.9897, 0.3656, 1.5021, 0.011",
    ("j6", 39): "-0.0224, 7.9931, -0.1202, 3.9406, 0.1299, 0.8938, 0.0051",
    ("j0", 98): "0.115285, 85.1973, 0.556229, 25.2522, 0.332476, 6.36207, -0.00460676",
    ("j0", 99): "0, 0, 0, 0, 0, 0, 0",
    ("j0", 100): "0, 0, 0, 0, 0, 0, 0",
    ("j0", 101): "0.031972, 8.926222, 0.265792, 7.67851, 0.682151, 2.329783, 0.020578",
    ("j0", 102): "0.051183, 6.115375, 0.277738, 7.952485, 0.654079, 2.287, 0.016355",
    ("j0", 103): "0.023288, 0.582954, 0.349391, 5.601756, 0.615363, 1.932779, 0.011454",
    ("j0", 104): "0.089354, 2.282004, 0.206157, 1.708607, 0.669916, 2.297662, 0.04839",
    ("j0", 105): "0.073287, 4.412361, 0.371485, 4.019648, 0.539459, 1.557985, 0.017335",
    ("j0", 106): "0.060537, 10.775218, 0.271475, 13.097898, 0.665241, 3.162837, 0.001566",
    ("j0", 107): "0.049801, 18.734161, 0.277437, 10.084129, 0.661194, 2.745624, 0.010774",
    ("j0", 108): "0.049792, 15.112189, 0.270644, 9.158312, 0.679388, 2.88026, -0.000131",
    ("j0", 109): "0.175586, 5.938148, 0.228867, 11.464046, 0.583298, 2.167554, 0.011186",
    ("j0", 110): "0.146536, 12.639305, 0.375822, 5.511785, 0.515731, 2.090789, 0.093576",
    ("j0", 111): "0.023234, 0.70324, 0.270745, 9.993475, 0.677581, 2.521403, 0.027101",
    ("j0", 112): "0.023234, 0.70324, 0.270745, 9.993475, 0.677581, 2.521403, 0.027101",
    ("j0", 113): "0.043204, 0.910121, 0.279392, 8.683387, 0.668537, 2.417518, 0.008207",
    ("j0", 114): "0.037734, 6.081446, 0.256447, 9.598846, 0.679204, 2.139296, 0.025543",
    ("j0", 115): "0.038871, 5.311772, 0.259781, 8.173226, 0.678414, 2.082836, 0.022169",
    ("j0", 116): "0.03767, 4.455198, 0.254184, 9.151058, 0.677308, 2.021746, 0.029718",
    ("j0", 117): "0.028279, 2.291633, 0.265583, 7.7767, 0.67572, 2.018924, 0.029883",
    ("j0", 118): "0.09238, 2.046342, 0.258408, 7.471918, 0.609716, 1.913869, 0.038824",
    ("j0", 119): "0.115285, 85.1973, 0.556229, 25.2522, 0.332476, 6.36207, -0.00460676",
}

# ---------------------------------------------------------------------------------------------
# Number text


def f32(v):
    """Shortest decimal that reads back as the same 32-bit float, as a C++ float literal."""
    v = float(v)
    if v == 0:
        return "0"
    return np.format_float_positional(np.float32(v), unique=True, trim="-")


def dec(text):
    """A decimal text as given (already the value wanted), normalised."""
    d = Decimal(str(text))
    if d == 0:
        return "0"
    s = format(d.normalize(), "f")
    return s


def flit(s):
    """C++ float literal from a decimal text."""
    s = str(s)
    return "0" if s in ("0", "-0") else (s if "." in s else s + ".0") + "f"


def round3(v):
    r = round(float(v), 3)
    if r == 0:
        return "0"
    return dec(f"{r:.3f}")


HEADER = """// Generated by scripts/tables/scattering/make_scattering_tables.py: edit the script, not this
// file.
#include "library/scattering_tables/scattering_tables_data.h"

namespace lkrn_scattering_tables::detail {{

{body}
}} // namespace lkrn_scattering_tables::detail
"""


def cstr(s):
    return '"' + s + '"'


# ---------------------------------------------------------------------------------------------
# Element table


def shannon_ions(cap, z):
    """Oxidation states with their effective ionic radii in Shannon's table, coordination VI
    (high spin where the table gives both), in increasing order, at most five."""
    from pymatgen.core.periodic_table import Element

    sym = cap.upper()
    if sym in NO_STATE or z >= 99:
        return [], []
    cn = SHANNON_CN.get(sym, "VI")
    ions = []
    for q, by_cn in Element(cap).data.get("Shannon radii", {}).items():
        spins = by_cn.get(cn)
        if not spins:
            continue
        data = spins.get("High Spin") or spins.get("") or next(iter(spins.values()))
        ions.append((int(q), data["ionic_radius"]))
    ions.sort()
    ions = ions[:5]
    if not ions:
        raise SystemExit(f"{sym}: no radius in coordination {cn} of Shannon's table")
    states = [q for q, _ in ions]
    radii = [0 if sym in NO_RADIUS else r for _, r in ions]
    return states, radii


def element_rows():
    import gemmi
    import periodictable as pt
    from cctbx.eltbx import neutron

    pairs = [p.strip() for p in ELEMENTS.replace("\n", "").split(";")]
    assert len(pairs) == 108, len(pairs)
    rows = []
    for n, p in enumerate(pairs, start=1):
        sym, _, name = p.partition(" ")
        if n <= 105:
            z = n
        else:
            z = {"BS": 5, "ZE": 1, "D": 1}[sym]
        cap = sym[0] + sym[1:].lower()
        row = dict(sym=sym, name=name, z=z)
        if n <= 103:
            el = pt.elements[z]
            row["weight"] = dec(WEIGHT[sym]) if sym in WEIGHT else dec(f"{el.mass}")
            g = gemmi.Element(cap)
            cov = 0 if (sym in NO_COVALENT or z >= 99) else COVALENT.get(sym, g.covalent_r)
            vdw = 0 if z >= 99 else VDW.get(sym, g.vdw_r)
            row["cov"] = dec(COVALENT[sym]) if sym in COVALENT else ("0" if cov == 0 else f32(cov))
            row["vdw"] = dec(VDW[sym]) if sym in VDW else ("0" if vdw == 0 else f32(vdw))
            if sym in VOLUME:
                row["vol"] = dec(VOLUME[sym])
            elif sym in NO_VOLUME or z >= 99 or not el.density:
                row["vol"] = "0"
            else:
                row["vol"] = dec(f"{float(el.mass) / float(el.density):.1f}")
            if sym in IONS:
                states, radii = IONS[sym]
            elif sym in OVERRIDE_ELEMENT or sym == "B":
                states, radii = [], []  # written over below
            else:
                states, radii = shannon_ions(cap, z)
            row["states"], row["radii"] = list(states), [dec(r) for r in radii]
            if sym in NO_NEUTRON or z >= 99:
                b = inc = absx = "0"
            else:
                try:
                    t = neutron.neutron_news_1992_table(cap, True)
                    b = dec(Decimal(f32(t.bound_coh_scatt_length().real)) / 10)
                    absx = f32(t.abs_cross_sect())
                except (RuntimeError, ValueError):
                    # Not in the 1992 table of cctbx: the same compilation through periodictable.
                    b = dec(Decimal(str(el.neutron.b_c)) / 10)
                    absx = dec(el.neutron.absorption)
                inc = el.neutron.incoherent
                inc = "0" if inc is None else dec(inc)
            row["b"], row["inc"], row["abs"] = b, inc, absx
        rows.append(row)
    by_sym = {r["sym"]: r for r in rows}
    for sym, (w, cov, vdw, vol, states, radii, b, inc, absx) in OVERRIDE_ELEMENT.items():
        r = by_sym[sym]
        r.update(weight=dec(w), cov=dec(cov), vdw=dec(vdw), vol=dec(vol), states=list(states),
                 radii=[dec(x) for x in radii], b=dec(b), inc=dec(inc), abs=dec(absx))
    if BORON_FROM_BS:
        bs, b = by_sym["BS"], by_sym["B"]
        for k in ("weight", "cov", "vdw", "vol", "states", "radii", "inc", "abs"):
            b[k] = bs[k]
    return rows


def write_element(out):
    lines = []
    for n, r in enumerate(element_rows(), start=1):
        st = (r["states"] + [0] * 5)[:5]
        ra = (r["radii"] + ["0"] * 5)[:5]
        lines.append(
            "    {{key<2>({}), key<12>({}), {}, {}, {}, {}, {}, {{{}}}, {{{}}}, {}, {}, {}}}, // {}"
            .format(cstr(r["sym"]), cstr(r["name"]), r["z"], flit(r["weight"]), flit(r["cov"]),
                    flit(r["vdw"]), flit(r["vol"]), ", ".join(str(s) for s in st),
                    ", ".join(flit(x) for x in ra), flit(r["b"]), flit(r["inc"]), flit(r["abs"]),
                    n))
    body = """// The elements H to HA by atomic number, then boron-11, the zero scatterer and deuterium.
// Fields: symbol, name, Z, atomic weight (g/mol), covalent and van der Waals radii (A), atomic
// volume (cm3/mol), five oxidation states, their ionic radii (A), coherent scattering length
// (1e-12 cm), incoherent and absorption cross-sections (barn); 0 is "no value".
// Atomic weights: standard atomic weights (periodictable), the older values H 1.00797, C 12.011,
//   Fe 55.847, Ni 58.70, Pb 207.2 and mass numbers for the elements without a stable isotope.
// Radii: covalent and van der Waals radii of gemmi, with C 0.77/1.7, N 0.75, F 1.47 (vdW).
// Atomic volumes: mass / density of periodictable, to one decimal (Li 13.1, Na 23.7, K 45.3).
// Oxidation states and ionic radii: the suite's crystal radii of H, B, O, F, Na, K, Mn, Fe, Gd,
//   Yb and U; for the others Shannon's effective ionic radii, coordination VI (Ra: VIII), high
//   spin, Acta Cryst. A32 (1976) 751 (pymatgen), on the same O2- = 1.40 A scale, up to five
//   states in increasing order; Tc, Re, Po, At, Cm, Bk and Cf name their states without a radius.
// Neutron constants: Sears, Neutron News 3 (1992) 26 (cctbx; periodictable for Ra, Pa, Np to
//   Cm), b = Re(length) / 10; incoherent cross-sections of periodictable.
// clang-format off
constexpr Chemical_Element_Type element_rows[] = {
""" + "\n".join(lines) + """
};
// clang-format on
static_assert(std::size(element_rows) == 108);

const std::span<const Chemical_Element_Type, 108> Element_Rows{element_rows};
"""
    out.write_text(HEADER.format(body=body))


# ---------------------------------------------------------------------------------------------
# X-ray form factors


def cctbx_label(key):
    if key == "cv":
        return "Cval"
    if key == "siv":
        return "Sival"
    i = next((i for i, ch in enumerate(key) if ch in "+-"), len(key))
    sym, charge = key[:i], key[i:]
    lab = sym[0].upper() + sym[1:]
    if charge:
        lab += charge[1:] + charge[0]
    return lab


def write_xray(out):
    import periodictable as pt
    from cctbx.eltbx import xray_scattering

    assert len(XRAY_KEYS) == 214 and len(set(XRAY_KEYS)) == 214
    lines = []
    for n, key in enumerate(XRAY_KEYS, start=1):
        if key in OVERRIDE_XRAY:
            z, a, b, c = OVERRIDE_XRAY[key]
            a = [dec(x) for x in a]
            b = [dec(x) for x in b]
            c = dec(c)
        else:
            lab = cctbx_label(key)
            e = xray_scattering.it1992(lab, True)
            if e.label() != lab:
                raise SystemExit(f"{key}: cctbx gives {e.label()} for {lab}")
            g = e.fetch()
            a = [f32(x) for x in g.array_of_a()] + ["0"] * (4 - len(g.array_of_a()))
            b = [f32(x) for x in g.array_of_b()] + ["0"] * (4 - len(g.array_of_b()))
            c = f32(g.c())
            sym = key[:-1] if key in ("cv", "siv") else key.split("+")[0].split("-")[0]
            z = pt.elements.symbol(sym[0].upper() + sym[1:]).number
        lines.append("    {{key<4>({}), {}, {{{}}}, {{{}}}, {}}}, // {}".format(
            cstr(key), z, ", ".join(flit(x) for x in a), ", ".join(flit(x) for x in b), flit(c),
            n))
    body = """// Four-Gaussian coefficients of the X-ray atomic scattering factor, International Tables for
// Crystallography Vol. C, Table 6.1.1.4 (cctbx eltbx.xray_scattering.it1992), rows 1-211 by
// atomic number; then "o-2" (a two-term approximation), the zero scatterer "ze" and deuterium
// "d" (hydrogen's coefficients). Fields: key, Z, a(1..4), b(1..4) in A^2, c.
// clang-format off
constexpr Xray_Form_Factor_Type xray_form_rows[] = {
""" + "\n".join(lines) + """
};
// clang-format on
static_assert(std::size(xray_form_rows) == 214);

const std::span<const Xray_Form_Factor_Type, 214> Xray_Form_Rows{xray_form_rows};
"""
    out.write_text(HEADER.format(body=body))


# ---------------------------------------------------------------------------------------------
# Anomalous dispersion


def write_delta_fp(out):
    import periodictable as pt
    import xraylib
    from cctbx.eltbx import sasaki

    lines = []
    for z in range(1, 99):
        sym = "ze" if z == 98 else pt.elements[z].symbol.lower()
        if z in OVERRIDE_DELTA_FP:
            fp, fpp = OVERRIDE_DELTA_FP[z]
            fp = [dec(x) for x in fp]
            fpp = [dec(x) for x in fpp]
            src = ""
        elif z in DELTA_FP_FROM_XRAYLIB:
            fp = [round3(xraylib.Fi(z, 12.398420 / lam)) for lam in KALPHA1]
            fpp = [round3(-xraylib.Fii(z, 12.398420 / lam)) for lam in KALPHA1]
            src = " xraylib"
        else:
            t = sasaki.table(pt.elements[z].symbol)
            fp = [round3(t.at_angstrom(lam).fp()) for lam in KALPHA1]
            fpp = [round3(t.at_angstrom(lam).fdp()) for lam in KALPHA1]
            src = ""
        lines.append("    {{key<2>({}), {{{}}}, {{{}}}}}, // {}{}".format(
            cstr(sym), ", ".join(flit(x) for x in fp), ", ".join(flit(x) for x in fpp), z, src))
    body = """// Dispersion corrections f' and f'' (electrons) at the K-alpha1 lines of Cr, Fe, Cu, Mo and Ag
// (2.28988, 1.93631, 1.54059, 0.70932, 0.55942 A), to three decimals; row = Z, row 98 is the
// zero scatterer. Source: Sasaki (1989), KEK Report 88-14 (cctbx eltbx.sasaki); the rows
// marked xraylib (Po to Th, Np to Cm), where that table has no usable values, are xraylib's
// Fi and -Fii at E = 12.398420 / lambda keV. Fields: symbol, f'(1..5), f''(1..5).
// clang-format off
constexpr Anomalous_Scatt_Type delta_fp_rows[] = {
""" + "\n".join(lines) + """
};
// clang-format on
static_assert(std::size(delta_fp_rows) == 98);

const std::span<const Anomalous_Scatt_Type, 98> Delta_Fp_Rows{delta_fp_rows};
"""
    out.write_text(HEADER.format(body=body))


# ---------------------------------------------------------------------------------------------
# Magnetic form factors


def split_key(key):
    sym, digit = key[1:-1], int(key[-1])
    return sym[0] + sym[1:].lower(), digit


def write_magnetic(out):
    import periodictable as pt

    assert len(J0_KEYS) == 119
    tables = {"j0": [], "j2": [], "j4": [], "j6": []}
    for i, key in enumerate(J0_KEYS, start=1):
        spans = [("j0", i, key)]
        if i <= 97:
            spans += [("j2", i, key[1:]), ("j4", i, key[1:])]
        if 59 <= i <= 97:
            spans.append(("j6", i - 58, key[1:]))
        for tab, row, k in spans:
            if (tab, row) in OVERRIDE_MAGNETIC:
                vals = [dec(x.strip()) for x in OVERRIDE_MAGNETIC[(tab, row)].split(",")]
            else:
                sym, digit = split_key(key)
                ff = pt.elements.symbol(sym).magnetic_ff[digit]
                vals = [dec(x) for x in getattr(ff, tab)]
            tables[tab].append((k, vals, row))
    counts = {"j0": 119, "j2": 97, "j4": 97, "j6": 39}
    parts = []
    for tab, rows in tables.items():
        assert len(rows) == counts[tab]
        lines = ["    {{key<4>({}), {{{}}}}}, // {}".format(cstr(k), ", ".join(flit(x) for x in v), r)
                 for k, v, r in rows]
        parts.append("""// clang-format off
constexpr Magnetic_Form_Factor_Type magnetic_{tab}_rows[] = {{
{lines}
}};
// clang-format on
static_assert(std::size(magnetic_{tab}_rows) == {n});

const std::span<const Magnetic_Form_Factor_Type, {n}> Magnetic_{tab}_Rows{{magnetic_{tab}_rows}};
""".format(tab=tab, lines="\n".join(lines), n=counts[tab]))
    body = """// Coefficients A, a, B, b, C, c, D (a, b, c in A^2) of the analytical approximations of the
// radial integrals <j0>, <j2>, <j4>, <j6>: International Tables for Crystallography Vol. C,
// section 4.4.5 (periodictable magnetic_ff), 3d and 4d series, rare earths and actinides; Mn5+
// and Pr3+ and <j0> rows 98-119 (O, two empty placeholders, the "J" rare-earth rows) as the
// suite fixes them. <j2> and <j4> row i belongs to <j0> row i (1-97), <j6> row i to <j0> row
// i + 58 (59-97).

""" + "\n".join(parts)
    out.write_text(HEADER.format(body=body))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    d = Path(sys.argv[1])
    write_element(d / "element_table_data.cpp")
    write_xray(d / "xray_form_data.cpp")
    write_delta_fp(d / "delta_fp_data.cpp")
    write_magnetic(d / "magnetic_form_data.cpp")


if __name__ == "__main__":
    main()
