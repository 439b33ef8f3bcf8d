// kstr on integrated neutron intensities of commensurately modulated phases (type 15): the
// satellites of a displacement wave or of a moment that follows a propagation vector, against
// the sum over the supercell by hand.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace modulated_run {

using V3 = std::array<double, 3>;
constexpr double Two_Pi = 6.283185307179586;
const V3 Cell{4.0, 4.5, 5.0};

struct Wave {
    V3 dc, ds; // cosine and sine amplitudes, Angstrom along a, b, c
    double phase = 0;
};
struct Atom {
    const char *label, *type;
    double b; // scattering length, 10^-12 cm, as the run's table
    V3 x;
    double biso;
    std::vector<Wave> waves;
    V3 moment{}; // along a, b, c (Mn2+); zero for no moment line
};
struct Case {
    const char *name;
    V3 k;
    int nvk; // as the file gives it: -1 the list with its opposite
    std::array<int, 3> supercell;
    std::vector<Atom> atoms;
};

// <j0> of Mn2+, International Tables for Crystallography C, table 4.4.5.1.
double j0_mn2(double s2) {
    return 0.4220 * std::exp(-17.684 * s2) + 0.5948 * std::exp(-6.005 * s2) +
           0.0043 * std::exp(0.609 * s2) - 0.0219;
}

double s2_of(const V3 &hr) {
    double s = 0;
    for (int m = 0; m < 3; ++m)
        s += hr[m] / Cell[m] * hr[m] / Cell[m];
    return s / 4.0;
}

// |F|^2 per parent cell: the nuclear sum over every atom of the supercell, each displaced by
// its waves in its own cell; for a satellite also the magnetic interaction vector of moments
// m cos(2 pi k.L), whose Fourier component is m itself at a k equivalent to -k and m/2 else.
double by_hand(const Case &c, const V3 &hr, int nvk_index) {
    const double s2 = s2_of(hr);
    std::complex<double> F = 0;
    const int n = c.supercell[0] * c.supercell[1] * c.supercell[2];
    for (int l1 = 0; l1 < c.supercell[0]; ++l1)
        for (int l2 = 0; l2 < c.supercell[1]; ++l2)
            for (int l3 = 0; l3 < c.supercell[2]; ++l3) {
                const V3 L{double(l1), double(l2), double(l3)};
                for (const Atom &a : c.atoms) {
                    V3 r = a.x;
                    for (const Wave &w : a.waves) {
                        const double al =
                            Two_Pi * (c.k[0] * L[0] + c.k[1] * L[1] + c.k[2] * L[2] + w.phase);
                        for (int m = 0; m < 3; ++m)
                            r[m] += (w.dc[m] * std::cos(al) + w.ds[m] * std::sin(al)) / Cell[m];
                    }
                    double ph = 0;
                    for (int m = 0; m < 3; ++m)
                        ph += hr[m] * (r[m] + L[m]);
                    F += a.b * std::exp(-a.biso * s2) * std::polar(1.0, Two_Pi * ph);
                }
            }
    double f2 = std::norm(F / double(n));
    if (nvk_index == 0)
        return f2;
    const bool half = std::fabs(c.k[0] - 0.5) > 1e-6 || c.k[1] != 0 || c.k[2] != 0;
    std::array<std::complex<double>, 3> M{};
    for (const Atom &a : c.atoms) {
        const double p = 0.2695420 * j0_mn2(s2) * std::exp(-a.biso * s2) * (half ? 0.5 : 1.0);
        double ph = 0;
        for (int m = 0; m < 3; ++m)
            ph += hr[m] * a.x[m];
        for (int m = 0; m < 3; ++m)
            M[m] += p * a.moment[m] * std::polar(1.0, Two_Pi * ph);
    }
    // Orthorhombic cell: components along a, b, c are Cartesian.
    V3 e{hr[0] / Cell[0], hr[1] / Cell[1], hr[2] / Cell[2]};
    const double q = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (double &v : e)
        v /= q;
    const std::complex<double> along = e[0] * M[0] + e[1] * M[1] + e[2] * M[2];
    for (int m = 0; m < 3; ++m)
        f2 += std::norm(M[m] - e[m] * along);
    return f2;
}

std::string num(double v, const char *f) {
    char b[32];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A neutron integrated-intensity run of the phase in P 1, the scale refined from 0.7, with the
// lambda/2 part x.
std::string control_file(const Case &c, double x = 0) {
    std::ostringstream o;
    o << c.name << "\n"
      << "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      << "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0\n"
      << "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
      << "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl   Thmin   Step   Thmax   PSD  Sent0\n"
      << " 20  0.01  1.00  1.00  1.00  1.00  0.0000 0.0000  0.0000 0.000 0.000\n"
      << "      1    !Number of refined parameters\n"
      << "!  Data for PHASE number:   1\n"
      << c.name << "\n"
      << "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ    Nvk Npr More\n"
      << "   " << c.atoms.size() << "   0   0 0.0 0.0 1.0  15   4  -1   0   0       0.000  "
      << (c.nvk < 0 ? "" : " ") << c.nvk << "   0   0\n!\n"
      << "P 1   <--Space group symbol for hkl generation\n"
      << "!Nsym Cen Laue DepMat MagMat\n   1   1   1   1   1\n"
      << "SYMM x,y,z\nDSYM u,v,w, 0.0\nMSYM u,v,w, 0.0\n"
      << "!Atom Typ  Mag Vek    X        Y        Z     Biso       Occ   N_type Nki\n";
    for (const Atom &a : c.atoms) {
        const bool magnetic = a.moment != V3{};
        o << a.label << "   " << a.type << (magnetic ? "   1   1" : "   0   0");
        for (double v : a.x)
            o << num(v, "%9.5f");
        o << num(a.biso, "%9.5f") << "  1.00000" << (magnetic ? "   1" : "   0") << "   "
          << a.waves.size() << "\n                  0.00     0.00     0.00     0.00     0.00\n";
        if (magnetic)
            o << num(a.moment[0], "%9.5f") << num(a.moment[1], "%9.5f") << num(a.moment[2], "%9.5f")
              << "  0.00000  0.00000  0.00000  0.00000\n"
              << "       0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
        for (const Wave &w : a.waves) {
            for (double v : w.dc)
                o << num(v, "%9.5f");
            for (double v : w.ds)
                o << num(v, "%9.5f");
            o << num(w.phase, "%9.5f") << "   1   1\n"
              << "       0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
        }
    }
    o << "!  Scale Factors\n"
      << "    0.7000   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
      << "    11.00     0.00     0.00     0.00     0.00     0.00\n"
      << "!  Extinction Parameters\n"
      << "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
      << "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
      << "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      << "   4.000000   4.500000   5.000000  90.000000  90.000000  90.000000\n"
      << "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      << "! x-Lambda/2  +          Not yet used parameters\n"
      << num(x, "%11.5f") << "     0.00000     0.00000     0.00000     0.00000\n"
      << "       0.00        0.00        0.00        0.00        0.00\n"
      << "! Propagation vectors: \n"
      << num(c.k[0], "%12.7f") << num(c.k[1], "%12.7f") << num(c.k[2], "%12.7f")
      << "          Propagation Vector  1\n"
      << "    0.000000    0.000000    0.000000\n";
    return o.str();
}

// Fundamentals and the satellites of k (and of -k in a list with its opposite) with
// indices up to 2 and sin(theta)/lambda up to 0.45, F^2 by hand, sigma 0.1 %; with the
// lambda/2 part x of the double at 2(h + k), F^2 by hand there too.
std::string intensities(const Case &c, int &satellites, double x = 0) {
    std::ostringstream o;
    o << c.name << "\n(4i4,2f13.4,i3)\n 1.0000   0   0\n";
    const int vectors = c.nvk < 0 ? 2 : 1;
    o << "    " << vectors << "\n    1" << num(c.k[0], "%10.5f") << num(c.k[1], "%10.5f")
      << num(c.k[2], "%10.5f") << "\n";
    if (vectors == 2)
        o << "    2" << num(-c.k[0], "%10.5f") << num(-c.k[1], "%10.5f") << num(-c.k[2], "%10.5f")
          << "\n";
    satellites = 0;
    for (int h = -2; h <= 2; ++h)
        for (int k = -2; k <= 2; ++k)
            for (int l = -2; l <= 2; ++l)
                for (int v = 0; v <= vectors; ++v) {
                    const double sign = v == 2 ? -1.0 : 1.0;
                    const V3 hr{h + (v ? sign * c.k[0] : 0), k + (v ? sign * c.k[1] : 0),
                                l + (v ? sign * c.k[2] : 0)};
                    const double s2 = s2_of(hr);
                    if (s2 < 1e-6 || s2 > 0.45 * 0.45)
                        continue;
                    // The double's moment part lies only off the lattice points.
                    const V3 hr2{2 * hr[0], 2 * hr[1], 2 * hr[2]};
                    const bool lattice = std::fabs(hr2[0] - std::round(hr2[0])) < 1e-6 &&
                                         std::fabs(hr2[1] - std::round(hr2[1])) < 1e-6 &&
                                         std::fabs(hr2[2] - std::round(hr2[2])) < 1e-6;
                    const double f2 =
                        by_hand(c, hr, v) + (x != 0 ? x * by_hand(c, hr2, lattice ? 0 : 1) : 0.0);
                    satellites += v != 0;
                    char line[96];
                    std::snprintf(line, sizeof line, "%4d%4d%4d%4d%13.4f%13.4f%3d\n", h, k, l, v,
                                  f2, std::max(1e-3 * f2, 1e-3), 1);
                    o << line;
                }
    return o.str();
}

double value_after(const std::string &text, const std::string &key) {
    const auto at = text.rfind(key);
    if (at == std::string::npos)
        return -1;
    std::istringstream s(text.substr(at + key.size()));
    double v = -1;
    s >> v;
    return v;
}

// Waves along a and c, with k on and inside the zone boundary, alone or with -k, and a moment.
const std::vector<Case> &modulated_cases() {
    static const std::vector<Case> cases = {
        {"wave_k_half",
         {0.5, 0, 0},
         1,
         {2, 1, 1},
         {{"Cu", "Cu", 0.7718, {0.1, 0.2, 0.3}, 0.5, {{{0.2, 0.1, 0}, {0, 0, 0.15}, 0}}},
          {"O", "O", 0.5803, {0.4, 0.6, 0.7}, 0.8, {}}}},
        {"two_waves_k_third",
         {1.0 / 3, 0, 0},
         1,
         {3, 1, 1},
         {{"Cu", "Cu", 0.7718, {0.1, 0.2, 0.3}, 0.5, {{{0.2, 0.1, 0}, {0.05, 0, 0.15}, 0.1}}},
          {"O", "O", 0.5803, {0.4, 0.6, 0.7}, 0.8, {{{0, 0, 0.1}, {0, 0, 0}, 0.25}}}}},
        {"wave_k_third_with_its_opposite",
         {1.0 / 3, 0, 0},
         -1,
         {3, 1, 1},
         {{"Cu", "Cu", 0.7718, {0.1, 0.2, 0.3}, 0.5, {{{0.2, 0.1, 0}, {0.05, 0, 0.15}, 0.1}}}}},
        {"wave_along_c",
         {0, 0, 0.25},
         1,
         {1, 1, 4},
         {{"Cu", "Cu", 0.7718, {0.1, 0.2, 0.3}, 0.5, {{{0, 0.1, 0.2}, {0.1, 0, 0}, 0}}}}},
        {"moment_k_half",
         {0.5, 0, 0},
         1,
         {2, 1, 1},
         {{"Mn", "MMN2", -0.3730, {0.1, 0.2, 0.3}, 0.0, {}, {0, 2.0, 1.0}},
          {"O", "O", 0.5803, {0.4, 0.6, 0.7}, 0.0, {}}}},
    };
    return cases;
}

// The satellites of a modulated phase never reached its structure factors: the flags that say
// which vectors its displacement waves and moments follow were never set, so every satellite
// came out 0 (in powder and integrated-intensity runs alike), and the scale refined against
// the fundamentals alone with RF2 near 30 %. They now take the supercell's intensities.
TEST(Modulated_Run, SatellitesOfWavesAndMomentsAreThoseOfTheSupercell) {
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : modulated_cases()) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        lkrn_test::write_file(folder / (std::string(c.name) + ".pcr"), control_file(c));
        int satellites = 0;
        lkrn_test::write_file(folder / (std::string(c.name) + ".int"), intensities(c, satellites));
        EXPECT_GT(satellites, 20);
        const auto run = lkrn_test::run_process(KSTR_PATH, {c.name}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string sum = lkrn_test::read_file(folder / (std::string(c.name) + ".sum"));
        EXPECT_LT(value_after(sum, "RF2 -factor :"), 0.1) << sum;
        const std::string pcr = lkrn_test::read_file(folder / (std::string(c.name) + ".pcr"));
        const auto at = pcr.find("Num_ScaleFact");
        ASSERT_NE(at, std::string::npos);
        std::istringstream scale_line(pcr.substr(pcr.find('\n', at) + 1));
        double scale = 0;
        scale_line >> scale;
        EXPECT_NEAR(scale, 1.0, 1e-3);
    }
}

// Rule: the lambda/2 double of a reflection of a modulated phase is the supercell's reflection
// at twice its scattering vector: a fundamental for k = 1/2, the -k satellite for k = 1/3,
// which a list of k alone holds as its Friedel mate. The observations carry x |F(2q)|^2 by
// hand; the refinement must find the scale and agree with them as without lambda/2. With
// k = 1/3 alone the doubles were 0 and RF2 rose to some %. (k = 1/4 is left out: its doubles
// are second-order satellites, which no list of first-order satellites holds.)
TEST(Modulated_Run, LambdaHalfDoublesAreThoseOfTheSupercell) {
    const double x = 0.05;
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : modulated_cases()) {
        if (std::string(c.name) == "wave_along_c")
            continue;
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path() / c.name;
        fs::create_directories(folder);
        lkrn_test::write_file(folder / (std::string(c.name) + ".pcr"), control_file(c, x));
        int satellites = 0;
        lkrn_test::write_file(folder / (std::string(c.name) + ".int"),
                              intensities(c, satellites, x));
        const auto run = lkrn_test::run_process(KSTR_PATH, {c.name}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string sum = lkrn_test::read_file(folder / (std::string(c.name) + ".sum"));
        EXPECT_LT(value_after(sum, "RF2 -factor :"), 0.1) << sum;
        const std::string pcr = lkrn_test::read_file(folder / (std::string(c.name) + ".pcr"));
        const auto at = pcr.find("Num_ScaleFact");
        ASSERT_NE(at, std::string::npos);
        std::istringstream scale_line(pcr.substr(pcr.find('\n', at) + 1));
        double scale = 0;
        scale_line >> scale;
        EXPECT_NEAR(scale, 1.0, 1e-3);
    }
}

} // namespace modulated_run
