// Whole runs of a magnetic powder phase with a propagation vector: MnO, the
// type-II antiferromagnet of MAGNDATA 1.31, with k = (1/2 1/2 1/2) in the
// rock-salt cell written in P 1 (the four Mn of the cell carry +m, -m, -m, -m
// since k.r is 1/2 for the face centres). The satellites' |F_M,perp|^2 are
// checked against scripts/fixtures/mno_satellites.py; a list given negative
// (k with its opposite) and the fast structure factors must give the same
// pattern; the moment, and an incommensurate k, are refined back from
// perturbed starts on patterns simulated by earlier runs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

namespace t = lkrn_engine_tables;

using Key = std::tuple<int, int, int>; // 2H of the satellite H = G + k

std::map<Key, double> fixture() {
    std::map<Key, double> m;
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "magnetic" / "mno_satellites.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int a, b, c;
        double sl, f2;
        s >> a >> b >> c >> sl >> f2;
        m[{a, b, c}] = f2;
    }
    return m;
}

struct Model {
    float moment_scale = 1.0f; // times (2.31, 2.31, -4.62) muB
    bool refine_moment = false;
    float k = 0.5f; // k = (k k k)
    bool refine_k = false;
    int opt = 0; // 1: the fast structure factors
    int nvk = 1;
    const char *data = "mno.dat";
};

// The control file: neutrons of 2 A, P 1 with the "Mag" word and the one
// time-reversal sign, the moments tied to one parameter.
std::string pcr(const Model &m) {
    const float mx = 2.31f * m.moment_scale;
    char moment[4][160];
    const float sign[4] = {1, -1, -1, -1};
    for (int i = 0; i < 4; ++i) {
        const float c = m.refine_moment ? 11.0f * sign[i] : 0.0f;
        std::snprintf(moment[i], sizeof moment[i],
                      "           %8.5f %8.5f %8.5f  0.00000  0.00000  0.00000  0.00000\n"
                      "           %8.2f %8.2f %8.2f     0.00     0.00     0.00     0.00\n",
                      sign[i] * mx, sign[i] * mx, -2.0f * sign[i] * mx, c, c,
                      m.refine_moment ? -sign[i] * 12.0f : 0.0f);
    }
    std::string s;
    s += "MnO, type-II antiferromagnet, k = (1/2 1/2 1/2) in the cubic cell\n";
    s += "NPATT      1       1\nW_PAT   1.000\n";
    s += "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   " + std::to_string(m.opt) + "   0\n";
    s += "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   1   7  -5   0   0   0   0   0   0   0   0   0   0   0\n";
    s += "!File names of data(patterns) files\n" + std::string(m.data) + "\n!\n";
    s += "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n";
    s += "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   1  10   0   0   0\n!\n";
    s +=
        "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR\n"
        "  2.000000 2.000000  0.00000   60.000 12.0000  0.0000  0.0000  180.00    0.0000  0.0000\n";
    s += "!NCY  Eps  R_at  R_an  R_pr  R_gl\n";
    const bool refined = m.refine_moment || m.refine_k;
    s += refined ? " 20  0.01  1.00  1.00  1.00  1.00\n" : "  1  0.10  1.00  1.00  1.00  1.00\n";
    s += "!     Thmin       Step       Thmax    PSD    Sent0\n"
         "    10.0000   0.050000   130.0000   0.000   0.000\n";
    const int n_refined = (m.refine_moment ? 1 : 0) + (m.refine_k ? 1 : 0);
    s += "         " + std::to_string(n_refined) + "    !Number of refined parameters\n";
    s += "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
         " 0.00000    0.0  0.00000    0.0  0.00000    0.0 2.000000    0.00   0\n";
    s += "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 "
         "coefficients)\n"
         "     100.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n"
         "       0.000       0.000       0.000       0.000       0.000       0.000\n"
         "        0.00        0.00        0.00        0.00        0.00        0.00\n";
    // Up to 24 coefficients: the two optional sets stand for the separator lines.
    s += "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n";
    s += "MnO\n!\n";
    s += "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n";
    s += "   8   0   0  10   0   0   0          0.0000  " + std::to_string(m.nvk) + "   0\n";
    s += "!Contributions (0/1) of this phase to the  1 patterns\n 1\n";
    s += "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7    1      0      0\n";
    s += "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n";
    s += "P 1                  Mag <--Space group symbol\n   1\n";
    s += "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_type Spc /Codes\n";
    const char *mn[4][3] = {{"0.00000", "0.00000", "0.00000"},
                            {"0.00000", "0.50000", "0.50000"},
                            {"0.50000", "0.00000", "0.50000"},
                            {"0.50000", "0.50000", "0.00000"}};
    for (int i = 0; i < 4; ++i) {
        s += "Mn" + std::to_string(i + 1) + "    MMN2   1   0  " + mn[i][0] + "  " + mn[i][1] +
             "  " + mn[i][2] + "  0.40000   1.00000   1    0\n";
        s += "                      0.00     0.00     0.00     0.00     0.00\n";
        s += moment[i];
    }
    const char *o[4][3] = {{"0.50000", "0.50000", "0.50000"},
                           {"0.50000", "0.00000", "0.00000"},
                           {"0.00000", "0.50000", "0.00000"},
                           {"0.00000", "0.00000", "0.50000"}};
    for (int i = 0; i < 4; ++i) {
        s += "O" + std::to_string(i + 1) + "     O      0   0  " + o[i][0] + "  " + o[i][1] + "  " +
             o[i][2] + "  0.50000   1.00000   0    0\n";
        s += "                      0.00     0.00     0.00     0.00     0.00\n";
    }
    s += "!-------> Profile Parameters for Pattern #  1\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n";
    s += "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
         "   0.100000  -0.100000   0.100000   0.000000   0.000000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n";
    s += "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   4.445000   4.445000   4.445000  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
    s += "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    // The three components tied to the parameter after the moment's.
    char kline[2][96];
    const float kc = m.refine_k ? 10.0f * static_cast<float>(n_refined) + 1.0f : 0.0f;
    std::snprintf(kline[0], sizeof kline[0], "%12.7f%12.7f%12.7f          Propagation Vector  1\n",
                  m.k, m.k, m.k);
    std::snprintf(kline[1], sizeof kline[1], "%12.6f%12.6f%12.6f\n", kc, kc, kc);
    s += std::string("! Propagation vectors:\n") + kline[0] + kline[1];
    s += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         "      10.000     130.000       1\n";
    return s;
}

// x, y, sigma after six comment lines.
void write_data(const fs::path &file, auto &&counts) {
    std::ofstream out(file);
    for (int i = 0; i < 6; ++i)
        out << "! MnO test pattern\n";
    char line[80];
    for (int i = 0; i <= 2400; ++i) {
        const double x = 10.0 + 0.05 * i;
        const double y = counts(i);
        std::snprintf(line, sizeof line, "%10.4f %14.4f %12.4f\n", x, y,
                      std::sqrt(std::max(y, 1.0)));
        out << line;
    }
}

struct Satellites {
    int checked = 0;
    std::array<int, 3> per_vector{}; // reflections of k index 0, 1, 2
};

// Every satellite of the run against the fixture: H = G + k_v for the
// stored G and vector v (H or -H, the same |F|^2).
Satellites check_satellites(const std::map<Key, double> &ref) {
    Satellites r;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    for (int k = 1; k <= d.MaxREFLX; ++k) {
        const auto kk = static_cast<std::size_t>(k - 1);
        const int code = ra.IREFS(kk, 0);
        const int iv = ra.IHKL(kk, 0);
        if (code == 0 || iv < 0 || iv > 2)
            continue;
        ++r.per_vector[static_cast<std::size_t>(iv)];
        if (iv == 0)
            continue;
        const int v = std::abs(code);
        const int G[3] = {(v / 65536) % 256 - 128, (v / 256) % 256 - 128, v % 256 - 128};
        int H2[3];
        for (int c = 0; c < 3; ++c)
            H2[c] = 2 * G[c] +
                    static_cast<int>(std::lround(2.0f * t::Kvec_Param_Table.value(1, iv, c + 1)));
        auto it = ref.find({H2[0], H2[1], H2[2]});
        if (it == ref.end())
            it = ref.find({-H2[0], -H2[1], -H2[2]});
        if (it == ref.end())
            continue; // beyond the fixture's range
        ++r.checked;
        const double want = it->second;
        const float got = lkrn_work_arrays::Point_Arrays.BK(
            static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + k - 1), 0);
        EXPECT_NEAR(got, want, 2.0e-3 * want + 1.0e-3)
            << "2H = " << H2[0] << " " << H2[1] << " " << H2[2] << ", vector " << iv;
    }
    return r;
}

// The calculated pattern of the run against an earlier one.
void expect_pattern(const std::vector<float> &pattern) {
    for (int i = 0; i <= 2400; ++i) {
        const float y = lkrn_work_arrays::Point_Arrays.YC(static_cast<std::size_t>(i), 0);
        const float y1 = pattern[static_cast<std::size_t>(i)];
        ASSERT_NEAR(y, y1, 1.0e-4f * y1) << "point " << i;
    }
}

// The run's status, with its messages on failure.
int run_propagation(const char *code) {
    const int status = lkrn_test::run_refinement(code);
    if (status != 0)
        for (const auto &m : lkrn_test::Captured_Messages)
            ADD_FAILURE() << m;
    return status;
}

} // namespace

TEST(Propagation_Vector_Run, MnOSatellitesAgreeWithTheHandFormulaAndTheMomentIsRecovered) {
    lkrn_test::Scratch_Dir dir;
    const auto ref = fixture();
    ASSERT_FALSE(ref.empty());

    // 1. The model's pattern on a flat background.
    write_data(dir.path() / "flat.dat", [](int) { return 100.0; });
    Model sim;
    sim.data = "flat.dat";
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(sim));
    ASSERT_EQ(run_propagation("mno"), 0);
    EXPECT_GE(lkrn_test::count_lines("mno.out", " => Number of propagation vectors [K] =   1"), 1);
    const Satellites s1 = check_satellites(ref);
    EXPECT_GT(s1.checked, 20);
    EXPECT_EQ(s1.per_vector[2], 0);
    // The calculated pattern as the run leaves it, background included.
    std::vector<float> pattern(2401);
    for (int i = 0; i <= 2400; ++i)
        pattern[static_cast<std::size_t>(i)] =
            lkrn_work_arrays::Point_Arrays.YC(static_cast<std::size_t>(i), 0);
    EXPECT_FLOAT_EQ(pattern[0], 100.0f); // 10 degrees: background only
    lkrn_work_arrays::Deallocate_Work_Arrays();

    // 2. The same list given negative: k ~ -k, the opposite is listed unused,
    // adds no satellite, and the weights stay those of a single vector.
    Model neg = sim;
    neg.nvk = -1;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(neg));
    ASSERT_EQ(run_propagation("mno"), 0);
    EXPECT_GE(lkrn_test::count_lines("mno.out", " -> Not used (eq. to a previous k-vector)"), 1);
    EXPECT_EQ(t::Minus_K_Equivalent[0], (std::vector<int>{1, 1}));
    // The generator keeps G - k where the single list had -G + k: the same
    // powder line. The pattern must not change.
    const Satellites s2 = check_satellites(ref);
    EXPECT_GT(s2.checked, 20);
    EXPECT_GT(s2.per_vector[2], 0);
    EXPECT_EQ(s2.per_vector[0], s1.per_vector[0]);
    expect_pattern(pattern);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    // The fast structure factors take k from the structure factors' copy.
    Model fast = sim;
    fast.opt = 1;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(fast));
    ASSERT_EQ(run_propagation("mno"), 0);
    check_satellites(ref);
    expect_pattern(pattern);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    // 3. The moment refined from 80 % of its value on the simulated pattern.
    write_data(dir.path() / "mno.dat",
               [&](int i) { return static_cast<double>(pattern[static_cast<std::size_t>(i)]); });
    Model fit;
    fit.moment_scale = 0.8f;
    fit.refine_moment = true;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(fit));
    ASSERT_EQ(run_propagation("mno"), 0);
    EXPECT_LT(lkrn_test::final_rwp("mno.out"), 0.01f); // the model of the data, exactly
    EXPECT_NEAR(t::Atom_Param_Table.value(1, 6), 2.31f, 2.0e-3f);
    EXPECT_NEAR(t::Atom_Param_Table.value(1, 8), -4.62f, 4.0e-3f);
    EXPECT_NEAR(t::Atom_Param_Table.value(2, 6), -2.31f, 2.0e-3f);
    check_satellites(ref);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

TEST(Propagation_Vector_Run, RefinedVectorReachesPositionsAndStructureFactors) {
    // An incommensurate k = (0.48 0.48 0.48): -k is not equivalent to k, the
    // satellites take half the amplitude. Simulated, then refined from 0.47.
    lkrn_test::Scratch_Dir dir;
    write_data(dir.path() / "flat.dat", [](int) { return 100.0; });
    Model sim;
    sim.data = "flat.dat";
    sim.k = 0.48f;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(sim));
    ASSERT_EQ(run_propagation("mno"), 0);
    EXPECT_EQ(t::Minus_K_Equivalent[0], (std::vector<int>{0}));
    std::vector<float> pattern(2401);
    for (int i = 0; i <= 2400; ++i)
        pattern[static_cast<std::size_t>(i)] =
            lkrn_work_arrays::Point_Arrays.YC(static_cast<std::size_t>(i), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    write_data(dir.path() / "mno.dat",
               [&](int i) { return static_cast<double>(pattern[static_cast<std::size_t>(i)]); });
    Model fit;
    fit.k = 0.47f;
    fit.refine_k = true;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(fit));
    ASSERT_EQ(run_propagation("mno"), 0);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_NEAR(t::Kvec_Param_Table.value(1, 1, c), 0.48f, 2.0e-5f) << c;
        // The structure factors' copy is the refined vector, not the start.
        EXPECT_EQ(t::Propagation_Vectors[0].k[0][static_cast<std::size_t>(c - 1)],
                  t::Kvec_Param_Table.value(1, 1, c));
    }
    // The intensity factors follow the satellites to their refined positions.
    EXPECT_LT(lkrn_test::final_rwp("mno.out"), 0.01f);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// Refined from the commensurate k = (1/2 1/2 1/2) onto the 0.49 of its data: K is no
// longer equivalent to -K while the satellites keep the weight of the commensurate
// start, and the run says so once, on the console and in the listing.
TEST(Propagation_Vector_Run, RefinedVectorThatLeavesMinusKEquivalenceIsSaid) {
    lkrn_test::Scratch_Dir dir;
    write_data(dir.path() / "flat.dat", [](int) { return 100.0; });
    Model sim;
    sim.data = "flat.dat";
    sim.k = 0.49f;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(sim));
    ASSERT_EQ(run_propagation("mno"), 0);
    std::vector<float> pattern(2401);
    for (int i = 0; i <= 2400; ++i)
        pattern[static_cast<std::size_t>(i)] =
            lkrn_work_arrays::Point_Arrays.YC(static_cast<std::size_t>(i), 0);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    write_data(dir.path() / "mno.dat",
               [&](int i) { return static_cast<double>(pattern[static_cast<std::size_t>(i)]); });
    Model fit;
    fit.refine_k = true;
    lkrn_test::write_file(dir.path() / "mno.pcr", pcr(fit));
    run_propagation("mno");
    EXPECT_EQ(t::Minus_K_Equivalent[0], (std::vector<int>{1}));
    // 0.49 or 0.51: the same satellites.
    EXPECT_NEAR(std::fabs(t::Kvec_Param_Table.value(1, 1, 1) - 0.5f), 0.01f, 1.0e-3f);
    const std::string said = "is no longer equivalent to -K";
    EXPECT_EQ(lkrn_test::count_lines("mno.out", said), 1);
    int messages = 0;
    for (const auto &m : lkrn_test::Captured_Messages)
        messages += m.find(said) != std::string::npos;
    EXPECT_EQ(messages, 1);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}
