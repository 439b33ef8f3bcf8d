// kstr's reflection list of a magnetic phase with one propagation vector, given one Mn and
// the operators of a group: the powder lines (the sum of Mult x F2 at each position) against
// scripts/fixtures/satellite_orbits.py, which expands each case into the P 1 structure it
// stands for and counts every point G and G +- k once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace satellite_orbits {

struct Line {
    double s, f2;
    int mult = 0;
};

struct Case {
    std::string name, group;
    std::vector<double> cell, k, x, R, I;
    std::vector<int> signs;
    std::vector<Line> lines;
};

std::vector<std::string> split(const std::string &s, char c) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string p; std::getline(in, p, c);)
        v.push_back(p);
    return v;
}

template <class T> std::vector<T> numbers(const std::string &s) {
    std::istringstream in(s);
    std::vector<T> v;
    for (T x; in >> x;)
        v.push_back(x);
    return v;
}

std::vector<Case> fixture() {
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "magnetic" / "satellite_orbits.txt");
    std::vector<Case> cases;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("case|", 0) == 0) {
            const auto p = split(line, '|');
            Case c{p[1],
                   p[2],
                   numbers<double>(p[3]),
                   numbers<double>(p[4]),
                   numbers<double>(p[6]),
                   numbers<double>(p[7]),
                   numbers<double>(p[8]),
                   numbers<int>(p[5]),
                   {}};
            cases.push_back(c);
        } else if (!line.empty() && line[0] != '#' && line != "end" && !cases.empty()) {
            const auto v = numbers<double>(line);
            cases.back().lines.push_back({v[0], v[1], 0});
        }
    }
    return cases;
}

std::string f(const char *format, double v) {
    char b[32];
    std::snprintf(b, sizeof b, format, v);
    return b;
}

// Neutrons of 2 A on a flat pattern, the group by its symbol with "Mag" and its
// time-reversal signs, the reflection list written (Hkl = 2).
std::string control_file(const Case &c) {
    std::string s = c.name + "\nNPATT      1       1\nW_PAT   1.000\n";
    s += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
    s += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   7  -5   0   0   0   0   0   0   0   0   0   0   0\n";
    s += "!File names of data(patterns) files\nflat.dat\n!\n";
    s += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
    s += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   1  10   2   0   0\n!\n";
    s += "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  "
         "2nd-muR\n"
         "  2.000000 2.000000  0.00000   60.000 12.0000  0.0000  0.0000  180.00    0.0000  "
         "0.0000\n";
    s += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n";
    s += "!     Thmin       Step       Thmax    PSD    Sent0\n"
         "    5.0000   0.050000   150.0000   0.000   0.000\n";
    s += "         0    !Number of refined parameters\n";
    s += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         " 0.00000    0.0  0.00000    0.0  0.00000    0.0 2.000000    0.00   0\n";
    s += "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 "
         "coefficients)\n"
         "     100.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n"
         "       0.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    s += "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n";
    s += "Mn\n!\n!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   1   0   0  10   0   0   0          0.0000  1   0\n";
    s += "!Contributions (0/1) of this phase to the  1 patterns\n 1\n";
    s += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7    1      0      0\n";
    s += "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
    std::string group = c.group;
    group.resize(std::max<std::size_t>(group.size(), 20), ' ');
    s += group + " Mag <--Space group symbol\n";
    for (int v : c.signs)
        s += "  " + std::to_string(v) + (v < 0 ? "" : " ");
    s += "\n!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_type Spc /Codes\n";
    s += "Mn1    MMN2    1   0 ";
    for (double v : c.x)
        s += f(" %8.5f", v);
    s += "  0.00000   1.00000   1    0\n"
         "                      0.00     0.00     0.00     0.00     0.00\n          ";
    for (double v : c.R)
        s += f(" %8.5f", v);
    for (double v : c.I)
        s += f(" %8.5f", v);
    s += "  0.00000\n"
         "               0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    s += "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n";
    s += "!       U         V          W           X          Y        GauSiz   LorSiz "
         "Size-Model\n"
         "   0.010000  -0.010000   0.010000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
    s += "!     a          b         c        alpha      beta       gamma      #Cell Info\n ";
    for (double v : c.cell)
        s += f(" %10.6f", v);
    s += "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
    s += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    s += "! Propagation vectors:\n";
    for (double v : c.k)
        s += f("%12.7f", v);
    s += "          Propagation Vector  1\n    0.000000    0.000000    0.000000\n";
    s += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n       5.000     150.000       1\n";
    return s;
}

void write_flat_data(const fs::path &file) {
    std::ofstream out(file);
    for (int i = 0; i < 6; ++i)
        out << "! flat\n";
    char line[64];
    for (int i = 0; i <= 2900; ++i) {
        std::snprintf(line, sizeof line, "%10.4f %14.4f %12.4f\n", 5.0 + 0.05 * i, 100.0, 10.0);
        out << line;
    }
}

// Rows "h k l Mult sin(theta)/lambda 2theta Fwhm F2 sf2" of the list.
std::vector<Line> listed(const fs::path &file) {
    std::vector<Line> v;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        int h, k, l, mult;
        double sl, tt, fwhm, f2, sf2;
        if (s >> h >> k >> l >> mult >> sl >> tt >> fwhm >> f2 >> sf2)
            v.push_back({sl, mult * f2, mult});
    }
    return v;
}

// Both lists summed over the positions that lie within 4e-5 of each other.
struct Cluster {
    double s, want = 0, got = 0;
    int points = 0; // the listed rows' multiplicities
};

std::vector<Cluster> clusters(const std::vector<Line> &want, const std::vector<Line> &got,
                              double smax) {
    struct Entry {
        double s, v;
        int mult;
        bool ours;
    };
    std::vector<Entry> all;
    for (const Line &w : want)
        if (w.s <= smax)
            all.push_back({w.s, w.f2, 0, false});
    for (const Line &g : got)
        if (g.s <= smax)
            all.push_back({g.s, g.f2, g.mult, true});
    std::sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) { return a.s < b.s; });
    std::vector<Cluster> c;
    for (const Entry &e : all) {
        if (c.empty() || e.s - c.back().s >= 4e-5)
            c.push_back({e.s});
        c.back().s = e.s;
        (e.ours ? c.back().got : c.back().want) += e.v;
        c.back().points += e.mult;
    }
    return c;
}

// The satellites of one orbit of G lay at different positions when a rotation of the group
// turned k into k plus a lattice vector (k on the zone face of P 4 and I 4, at the corner of
// P 3, on the zone edge of P m m m), and each took the multiplicity of G: a line of eight points
// was listed with ten, its neighbours with eighteen and two. Vectors the rotations keep or reverse
// keep their lists. Near the ends of the range a satellite G + k inside it whose G lies beyond
// the range was missing: G is generated as far out as the vectors reach. A k of the primitive
// lattice that the centring does not hold (I 4/m m m with (0 0 1), C m m m with (1 0 0)) is its
// own opposite, and a satellite on the mirror that reverses k is its own image: it took G's
// multiplicity, (1 0 0) = (1 0 -1) + k eight points for its four.
TEST(Satellite_Orbits_Run, EveryPointGPlusOrMinusKIsListedOnceAtItsOwnPosition) {
    const auto cases = fixture();
    ASSERT_EQ(cases.size(), 10u);
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        lkrn_test::write_file(folder / (c.name + ".pcr"), control_file(c));
        write_flat_data(folder / "flat.dat");
        const auto run = lkrn_test::run_process(KSTR_PATH, {c.name}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const auto got = listed(folder / (c.name + ".hkl"));
        ASSERT_GT(got.size(), 40u);
        // The list gives F2 to three decimals; a line of the fixture must be listed.
        int compared = 0;
        for (const Cluster &k : clusters(c.lines, got, 0.48)) {
            if (k.s < 0.03)
                continue;
            ++compared;
            EXPECT_NEAR(k.got, k.want, 0.01 * k.want + 0.0006 * k.points + 1e-4)
                << "sin(theta)/lambda " << k.s;
            if (k.want > 0.002) {
                EXPECT_GT(k.points, 0) << "sin(theta)/lambda " << k.s;
            }
        }
        EXPECT_GT(compared, 30);
    }
}

} // namespace satellite_orbits

namespace satellite_orbits {

// The single-crystal calculation (Cry 4) of the P 1 case, with the vector and its opposite.
std::string calculation_file(const Case &c) {
    std::string s = c.name + "\n";
    s += "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl   Thmin   Step   Thmax   PSD  Sent0\n"
         "  1  0.01  1.00  1.00  1.00  1.00  0.0000 0.0000 150.0000 0.000 0.000\n"
         "      0    !Number of refined parameters\n!  Data for PHASE number:   1\n" +
         c.name + "\n";
    s += "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ    Nvk Npr More\n"
         "   1   0   0 0.0 0.0 1.0   1   4  -1   0   0       0.000  -1   0   0\n!\n"
         "P 1                  <--Space group symbol for hkl generation\n"
         "!Nsym Cen Laue MagMat\n   1   1   1   1\nSYMM x,y,z\nMSYM u,v,w, 0.0\n";
    s += "Mn1    MMN2   1  0  ";
    for (double v : c.x)
        s += f("%10.5f", v);
    s += "   0.00000   1.00000";
    for (double v : c.R)
        s += f("%9.3f", v);
    s += "\n                          0.00      0.00      0.00      0.00      0.00     0.00     "
         "0.00     0.00\n  ";
    for (double v : c.I)
        s += f("%9.3f", v);
    s += "    0.000    0.000    0.000   0.00000\n"
         "      0.00     0.00     0.00     0.00     0.00     0.00      0.00\n";
    s += "!  Scale Factors\n    1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "!  Extinction Parameters\n"
         "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
         "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n ";
    for (double v : c.cell)
        s += f(" %10.6f", v);
    s += "\n    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "! x-Lambda/2  +          Not yet used parameters\n"
         "    0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "       0.00        0.00        0.00        0.00        0.00\n! Propagation vectors:\n";
    for (double v : c.k)
        s += f("%12.7f", v);
    s += "          Propagation Vector  1\n    0.000000    0.000000    0.000000\n"
         "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n 2.00000   0   0   0.0000   0.0000   0\n";
    return s;
}

// The calculation of single-crystal intensities generated its reflections to the top of the
// range too, and missed the satellites there whose G lies beyond it (24 of 343 pairs G + k,
// -G - k in this case).
TEST(Satellite_Orbits_Run, ASingleCrystalCalculationListsEverySatelliteToTheTopOfTheRange) {
    Case c;
    for (const Case &x : fixture())
        if (x.name == "p1_k_general")
            c = x;
    ASSERT_EQ(c.group, "P 1");
    lkrn_test::Scratch_Dir dir;
    const fs::path folder = dir.path() / "calculation";
    fs::create_directories(folder);
    lkrn_test::write_file(folder / "p1k.pcr", calculation_file(c));
    const auto run = lkrn_test::run_process(KSTR_PATH, {"p1k"}, folder);
    ASSERT_EQ(run.status, 0) << run.out;
    auto s_of = [&](const double *q) {
        double s = 0;
        for (int m = 0; m < 3; ++m)
            s += q[m] / c.cell[m] * q[m] / c.cell[m];
        return 0.5 * std::sqrt(s);
    };
    // A pair Q, -Q by the rounded components of the one that comes first.
    auto pair_of = [](const double *q) {
        std::array<long, 3> a{}, b{};
        for (int m = 0; m < 3; ++m) {
            a[m] = std::lround(1e4 * q[m]);
            b[m] = -a[m];
        }
        return std::min(a, b);
    };
    // Rows: h k l nvk Gcalc sigma code y q and the scattering vector.
    std::set<std::array<long, 3>> listed;
    std::ifstream in(folder / "p1k.int");
    for (std::string line; std::getline(in, line);) {
        std::istringstream r(line);
        int h, k, l, nvk, code;
        double g, sig, y, q, Q[3];
        if (r >> h >> k >> l >> nvk >> g >> sig >> code >> y >> q >> Q[0] >> Q[1] >> Q[2] &&
            nvk != 0) {
            EXPECT_LE(s_of(Q), 0.49);
            listed.insert(pair_of(Q));
        }
    }
    std::set<std::array<long, 3>> wanted;
    const double smax = std::sin(75.0 * 3.141592653589793 / 180.0) / 2.0;
    for (int h = -12; h <= 12; ++h)
        for (int k = -12; k <= 12; ++k)
            for (int l = -12; l <= 12; ++l)
                for (int sign : {1, -1}) {
                    const double Q[3] = {h + sign * c.k[0], k + sign * c.k[1], l + sign * c.k[2]};
                    if (s_of(Q) <= smax)
                        wanted.insert(pair_of(Q));
                }
    EXPECT_GT(wanted.size(), 300u);
    int missing = 0, extra = 0;
    for (const auto &w : wanted)
        missing += listed.count(w) == 0;
    for (const auto &l : listed)
        extra += wanted.count(l) == 0;
    EXPECT_EQ(missing, 0) << "of " << wanted.size();
    EXPECT_EQ(extra, 0);
}

} // namespace satellite_orbits
