// The searches of the tetragonal, hexagonal, orthorhombic, monoclinic and triclinic systems:
// whole runs on cells from cctbx and on measured PbSO4 lines, and their pieces.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "tests/functional/process.h"
#include "tests/support/number_table.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;
using lkrn_trinac::Hkl;
using lkrn_trinac::P_A;
using lkrn_trinac::P_D;

std::vector<std::vector<double>> table(const std::string &name) {
    return test_support::read_number_table("trinac06/" + name);
}

struct Solution {
    double cell[6] = {}, volume = 0, zero = 0, m = 0, f = 0;
    int n = 0, imp = 0;
    std::string label;
};

std::vector<Solution> solutions(const std::string &ucp) {
    const auto lines = file_lines(ucp);
    const std::size_t header = lines[4].rfind("   . WAVE:", 0) == 0 ? 7 : 6;
    std::vector<Solution> out;
    for (std::size_t i = header; i < lines.size(); ++i) {
        Solution u;
        std::istringstream ls(lines[i]);
        for (double &c : u.cell)
            ls >> c;
        ls >> u.label >> u.volume >> u.zero >> u.m >> u.f >> u.n >> u.imp;
        out.push_back(u);
    }
    return out;
}

// The reduced cell the listing gives for the first solution (monoclinic or triclinic).
std::array<double, 6> reduced_cell(const std::string &listing, bool triclinic) {
    std::size_t p = listing.find("REDUCED CELL :");
    EXPECT_NE(p, std::string::npos);
    std::string line = listing.substr(p, 200);
    if (triclinic)
        line = line.substr(line.find('\n') + 1);
    std::array<double, 6> c{90, 90, 90, 90, 90, 90};
    auto num = [&](const std::string &key) {
        return std::stod(line.substr(line.find(key) + key.size(), 8));
    };
    c[0] = num("A=");
    c[1] = num(" B=");
    c[2] = num(" C=");
    if (triclinic) {
        c[3] = num("ALP=");
        c[4] = num("BET=");
        c[5] = num(" GAM=");
    } else {
        c[4] = num("BETA=");
    }
    return c;
}

// Two cells of one lattice: the same edges and angles between them (an angle or its
// supplement, as a vector's sign turns it) and the same volume.
void expect_same_lattice(const std::array<double, 6> &a, const std::vector<double> &b, double rel,
                         double deg) {
    auto pairs = [](const double *c) {
        const double r = M_PI / 180;
        std::array<std::array<double, 3>, 3> p{{{std::min(c[1], c[2]), std::max(c[1], c[2]),
                                                 std::acos(std::fabs(std::cos(c[3] * r))) / r},
                                                {std::min(c[0], c[2]), std::max(c[0], c[2]),
                                                 std::acos(std::fabs(std::cos(c[4] * r))) / r},
                                                {std::min(c[0], c[1]), std::max(c[0], c[1]),
                                                 std::acos(std::fabs(std::cos(c[5] * r))) / r}}};
        std::sort(p.begin(), p.end());
        return p;
    };
    const auto pa = pairs(a.data()), pb = pairs(b.data());
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pa[i][0], pb[i][0], rel * pb[i][0]);
        EXPECT_NEAR(pa[i][1], pb[i][1], rel * pb[i][1]);
        EXPECT_NEAR(pa[i][2], pb[i][2], deg);
    }
}

TEST(TrinacSystems, RutileAndCorundum) {
    lkrn_test::Scratch_Dir dir;
    copy_data("rutile.qdx");
    copy_data("corundum.qdx");
    run_main({"rutile.qdx"});
    auto s = solutions("rutile.ucp");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].label, "Tetrag.");
    EXPECT_NEAR(s[0].cell[0], 4.594, 0.002);
    EXPECT_NEAR(s[0].cell[2], 2.959, 0.002);
    // Triples (0, 0, l) and (h, k, 0) index lines.
    const std::string listing = lkrn_test::read_file("rutile.ind");
    EXPECT_NE(listing.find("\n    1   1   0 "), std::string::npos);
    EXPECT_NE(listing.find("\n    0   0   2 "), std::string::npos);
    run_main({"corundum.qdx"});
    s = solutions("corundum.ucp");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].label, "Hexag.");
    EXPECT_NEAR(s[0].cell[0], 4.759, 0.003);
    EXPECT_NEAR(s[0].cell[2], 12.991, 0.003);
    EXPECT_NEAR(s[0].volume, 0.8660254 * s[0].cell[0] * s[0].cell[0] * s[0].cell[2], 0.02);
}

TEST(TrinacSystems, LastLevelOfTheTetragonalSearchIsBoundByTheCeiling) {
    lkrn_test::Scratch_Dir dir;
    std::string text = lkrn_test::read_file(data("rutile.qdx"));
    text.replace(text.find("  0.03  10.0"), 12, "  0.03  10.0  0  0  0  1  0");
    lkrn_test::write_file("r.qdx", text);
    const float volume = 4.5937f * 4.5937f * 2.9587f;
    for (const float ceiling : {2500.0f, volume - 0.5f}) {
        Trinac_Run run;
        prepare(run, "r.qdx");
        run.volume_ceiling = ceiling;
        run.shell_volume_min = 0;
        run.shell_volume_max = 2500;
        lkrn_trinac::Tetragonal_Hexagonal_Search(run, 2.5f, run.n_a2, run.n_c, -1);
        finish(run);
        EXPECT_EQ(run.store.solution_count, ceiling > volume ? 1 : 0) << ceiling;
        EXPECT_GT(run.level_counts[5], 0);
    }
}

TEST(TrinacSystems, PbSO4IsIndexedOrthorhombic) {
    lkrn_test::Scratch_Dir dir;
    copy_data("pbso4.qdx");
    const auto r = lkrn_test::run_process(TRINAC06_PATH, {"pbso4.qdx"}, dir.path());
    ASSERT_EQ(r.status, 0);
    const auto s = solutions("pbso4.ucp");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].label, "Orthorh.");
    double e[3] = {s[0].cell[0], s[0].cell[1], s[0].cell[2]};
    std::sort(e, e + 3);
    // scipy's least squares on the same lines: 8.4834, 5.3990, 6.9613 A, +0.0245 deg.
    const auto ref = table("pbso4_reference.txt")[0];
    EXPECT_NEAR(e[0], ref[1], 0.003);
    EXPECT_NEAR(e[1], ref[2], 0.003);
    EXPECT_NEAR(e[2], ref[0], 0.003);
    EXPECT_NEAR(s[0].zero, ref[3], 0.01);
    EXPECT_GT(s[0].m, 20);
    EXPECT_EQ(s[0].n, 20);
    const std::string listing = lkrn_test::read_file("pbso4.ind");
    EXPECT_EQ(listing.find("C U B I C"), std::string::npos);
    EXPECT_EQ(listing.find("T E T R A G O N A L"), std::string::npos);
    EXPECT_EQ(listing.find("H E X A G O N A L"), std::string::npos);
    EXPECT_NE(listing.find("--- TIME FOR SEARCH DOWN TO TETRAGONAL AND/OR HEXAGONAL SYMMETRY:"),
              std::string::npos);
}

void write_with(const std::string &from, const std::string &to, int line, const std::string &text) {
    std::ifstream in(data(from));
    std::string out, l;
    for (int i = 1; std::getline(in, l); ++i)
        out += (i == line ? text : l) + "\n";
    lkrn_test::write_file(to, out);
}

TEST(TrinacSystems, OrthorhombicEdgesAndExclusion) {
    lkrn_test::Scratch_Dir dir;
    copy_data("pbso4.qdx");
    {
        // b_min above every a_hi: no b is searched.
        Trinac_Run run;
        prepare(run, "pbso4.qdx");
        run.shell_volume_min = 0;
        run.shell_volume_max = 2500;
        lkrn_trinac::Orthorhombic_Search(run, 2.5f, 26, 2.5f, 10, 5, 50);
        finish(run);
        EXPECT_EQ(run.level_counts[0], 0);
    }
    // A wide error: many level-7 boxes; only all three edges near an accepted cell exclude.
    write_with("pbso4.qdx", "w.qdx", 5, "  0.15  10.0  0  0.0  0");
    write_with("pbso4.qdx", "h.qdx", 5, "  0.15  1.0e9  0  0.0  0");
    int counts[2];
    int i = 0;
    for (const char *name : {"w.qdx", "h.qdx"}) {
        Trinac_Run run;
        prepare(run, name);
        run.shell_volume_min = 300;
        run.shell_volume_max = 340;
        lkrn_trinac::Orthorhombic_Search(run, run.longest_edge_min, run.second_edge_min, 2.5f,
                                         run.n_a, run.n_b, run.n_c);
        finish(run);
        counts[i++] = run.level_counts[6];
        EXPECT_EQ(run.store.solution_count, name[0] == 'w' ? 1 : 0);
    }
    EXPECT_LT(counts[0], counts[1]);
}

TEST(TrinacSystems, MonoclinicCellIsTheNiggliLattice) {
    lkrn_test::Scratch_Dir dir;
    copy_data("monoclinic.qdx");
    const Run_Result r = run_main({"monoclinic.qdx"});
    EXPECT_EQ(r.status, 0);
    const auto s = solutions("monoclinic.ucp");
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].label, "Monocl.");
    const std::string listing = lkrn_test::read_file("monoclinic.ind");
    const auto red = reduced_cell(listing, false);
    expect_same_lattice(red, table("lattices.txt")[0], 0.003, 0.3);
    EXPECT_GT(red[4], 90);
    // Beta from 90 to 125 degrees: seven intervals a call.
    const int calls = count_of(r.console, "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:");
    EXPECT_EQ(count_of(r.console, "  ANGLE RANGE SCANNED :  BETA MIN="), 7 * calls);
    EXPECT_NE(
        r.console.find("  ANGLE RANGE SCANNED :  BETA MIN=120.000  Deg.  BETA MAX=125.000 Deg."),
        std::string::npos);
    EXPECT_NE(
        listing.find("   ANGLE RANGE SCANNED :  BETA MIN= 90.000 Deg.  BETA MAX= 95.000 Deg."),
        std::string::npos);
    // Up to 127 degrees: eight, the last 125-130.
    write_with("monoclinic.qdx", "m127.qdx", 3, "  25.0  25.0  25.0  0.0  2500.0  90.0  127.0");
    const Run_Result r127 = run_main({"m127.qdx"});
    EXPECT_EQ(count_of(r127.console, "  ANGLE RANGE SCANNED :  BETA MIN="),
              8 * count_of(r127.console, "ITERATION NUMBER AT EACH DICHOTOMY LEVEL:"));
    EXPECT_NE(r127.console.find("BETA MIN=125.000  Deg.  BETA MAX=130.000 Deg."),
              std::string::npos);
}

TEST(TrinacSystems, MonoclinicWindowEnclosesTheSampledQ) {
    int n = 0;
    for (const auto &r : table("monoclinic_windows.txt")) {
        const int level = int(r[0]);
        const float s = 0.4f * std::ldexp(1.0f, -(level - 1));
        const float sb = 5 * lkrn_trinac::deg_to_rad * std::ldexp(1.0f, -(level - 1));
        const float p1 = float(r[1]), p2 = float(r[2]), p3 = float(r[3]), b = float(r[4]);
        const Hkl t{int(r[5]), int(r[6]), int(r[7])};
        for (bool swapped : {false, true}) {
            std::int64_t lo = 0, hi = 0;
            lkrn_trinac::Monoclinic_Window(p1, p1 + s, p2, p2 + s, p3, p3 + s, b, b + sb, t,
                                           swapped, lo, hi);
            // Single precision leaves a few units of 1e-8 at Q of a few 1/A**2.
            const double slack = 1e-6 * r[9] * 1e8 + 10;
            EXPECT_LE(lo, r[8] * 1e8 + slack) << n << (swapped ? " swapped" : "");
            if (!swapped) {
                EXPECT_GE(hi, r[9] * 1e8 - slack) << n;
            }
        }
        ++n;
    }
    EXPECT_EQ(n, 300);
}

TEST(TrinacSystems, MonoclinicExtensionPasses) {
    lkrn_test::Scratch_Dir dir;
    // No cell below 300 A**3: every pass searches, each 8 A wider, up to the full limits.
    write_with("monoclinic.qdx", "e.qdx", 3, "  25.0  25.0  25.0  0.0  300.0  90.0  125.0");
    run_main({"e.qdx"});
    std::string listing = lkrn_test::read_file("e.ind");
    EXPECT_EQ(solutions("e.ucp").size(), 0u);
    EXPECT_EQ(count_of(listing, "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)"), 2);
    const std::size_t first = listing.find("(SLIGHT TOLERANCE ACCEPTED):");
    const double b1 = std::stod(listing.substr(listing.find("BMAX=", first) + 5, 7));
    std::size_t p = listing.find("EXTENSION OF THE SEARCH");
    const double b2 = std::stod(listing.substr(listing.find("B MAX =", p) + 7, 8));
    p = listing.find("EXTENSION OF THE SEARCH", p + 1);
    const double b3 = std::stod(listing.substr(listing.find("B MAX =", p) + 7, 8));
    EXPECT_NEAR(b2 - b1, 8, 1e-3);
    EXPECT_NEAR(b3, 25, 1e-3);
    // c_max above a_max: the c sin(beta) maximum stops at the a one; the passes end when one
    // widens nothing.
    write_with("monoclinic.qdx", "c.qdx", 3, "  15.0  25.0  30.0  0.0  300.0  90.0  125.0");
    const Run_Result r = run_main({"c.qdx"});
    EXPECT_EQ(r.status, 0);
    listing = lkrn_test::read_file("c.ind");
    EXPECT_EQ(count_of(listing, "====> EXTENSION OF THE SEARCH OF MONOCLINIC SOLUTION(S)"), 2);
    EXPECT_NE(listing.find("END OF SEARCH FOR MONOCLINIC SOLUTIONS"), std::string::npos);
}

TEST(TrinacSystems, TriclinicCellIsTheNiggliLattice) {
    lkrn_test::Scratch_Dir dir;
    copy_data("triclinic.qdx");
    Trinac_Run run;
    const Run_Result r = run_main(run, {"triclinic.qdx"});
    EXPECT_EQ(r.status, 0);
    const auto s = solutions("triclinic.ucp");
    ASSERT_GE(s.size(), 1u);
    EXPECT_EQ(s[0].label, "Tricl.");
    const std::string listing = lkrn_test::read_file("triclinic.ind");
    expect_same_lattice(reduced_cell(listing, true), table("lattices.txt")[1], 0.003, 0.3);
    // The accepted cell took the dummy's place in the found-cell list.
    EXPECT_EQ(run.tric.found_count, 1);
    EXPECT_NEAR(run.tric.found_param[0][P_A], run.trial_cell[0], 0.01 * run.trial_cell[0]);
    EXPECT_EQ(run.tric.configurations.front(), 1);
}

// A cell whose volume, 335.5 A**3, lies at 0.635 times the estimate of its lines, with VOLMAX
// far above it: the first shell holds it, and no cell of twice its volume ends the search
// first.
TEST(TrinacSystems, TriclinicWindowHoldsTheTrueVolume) {
    lkrn_test::Scratch_Dir dir;
    copy_data("triclinic_low.qdx");
    const auto r = lkrn_test::run_process(TRINAC06_PATH, {"triclinic_low.qdx"}, dir.path());
    ASSERT_EQ(r.status, 0);
    const auto reference = table("lattices.txt")[3];
    const double volume = reference[6];
    const std::string listing = lkrn_test::read_file("triclinic_low.ind");
    const std::size_t at = listing.find("LOWER BOUND =");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(count_of(listing, "LOWER BOUND ="), 1);
    EXPECT_LE(std::stod(listing.substr(at + 13, 11)), volume);
    EXPECT_GE(std::stod(listing.substr(listing.find("HIGHER BOUND =", at) + 14, 11)), volume);
    const auto s = solutions("triclinic_low.ucp");
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].label, "Tricl.");
    EXPECT_NEAR(s[0].volume, volume, 0.1);
    expect_same_lattice(reduced_cell(listing, true), reference, 0.003, 0.3);
}

// The triclinic lines taken at k times the wavelength are those of the cell k times as large,
// with the same indices: with limits that admit it, the search finds it at k^3 times the
// volume, its reduced cell k times the Niggli cell of cctbx. The bound of the domain volume
// test kept every domain below 3162 A**3 (1/sqrt of its floor on the determinant), so no
// cell past it was found.
TEST(TrinacSystems, TriclinicCellsOfEveryScaleAreFound) {
    lkrn_test::Scratch_Dir dir;
    const auto niggli = table("lattices.txt")[1];
    const double volume = table("lattices.txt")[2][6];
    for (const double k : {2.0, 3.0, 4.0}) {
        std::ifstream in(data("triclinic.qdx"));
        std::string text, l;
        for (int i = 1; std::getline(in, l); ++i) {
            if (i == 3)
                l = "   75.0   75.0   75.0    0.0 67500.0   90.0  125.0";
            if (i == 4)
                l = lkrn_runtime::write_fmt("(f8.4,a)",
                                            {float(1.5406 * k), "    0.0    0.0    0.0"});
            text += l + "\n";
        }
        lkrn_test::write_file("k.qdx", text);
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"k.qdx"}, dir.path());
        ASSERT_EQ(r.status, 0) << k;
        const auto s = solutions("k.ucp");
        ASSERT_GE(s.size(), 1u) << "no cell at " << k << " times the wavelength";
        EXPECT_EQ(s[0].label, "Tricl.");
        EXPECT_NEAR(s[0].volume, k * k * k * volume, 5e-4 * k * k * k * volume) << k;
        std::vector<double> scaled = niggli;
        for (int i = 0; i < 3; ++i)
            scaled[i] *= k;
        expect_same_lattice(reduced_cell(lkrn_test::read_file("k.ind"), true), scaled, 0.003, 0.3);
    }
}

TEST(TrinacSystems, TriclinicVolumeTest) {
    Trinac_Run run;
    const auto m = table("lattices.txt")[2];
    std::array<float, 6> x{};
    for (int p = 0; p < 6; ++p)
        x[p] = float(m[p]);
    // One metric: 1/sqrt(det) is the cell volume.
    const double det = (4 * m[0] * m[1] * m[2] + m[3] * m[4] * m[5] - m[0] * m[4] * m[4] -
                        m[1] * m[5] * m[5] - m[2] * m[3] * m[3]) /
                       4;
    EXPECT_NEAR(1 / std::sqrt(det), m[6], 1e-4 * m[6]);
    struct Case {
        float upper, lower, ceiling;
        int verdict;
    };
    const float v = float(m[6]);
    const Case cases[] = {
        {v + 1, v - 1, 2500, 0},  {v - 1, 0, 2500, -1},      {2500, v + 1, 2500, -1},
        {2500, 0, v / 1.019f, 0}, {2500, 0, v / 1.021f, -1},
    };
    for (const Case &c : cases) {
        run.tric.volume_sq = {c.upper * c.upper, c.lower * c.lower, c.ceiling * c.ceiling};
        lkrn_trinac::Check_Domain_Volume(run, x, x);
        EXPECT_EQ(run.tric.volume_verdict, c.verdict)
            << c.upper << " " << c.lower << " " << c.ceiling;
    }
    // No positive-definite metric in the domain.
    run.tric.volume_sq = {1e8f, 0, 1e8f};
    std::array<float, 6> bad{0.01f, 0.01f, 0.01f, 0.05f, 0, 0};
    lkrn_trinac::Check_Domain_Volume(run, bad, bad);
    EXPECT_EQ(run.tric.volume_verdict, -1);
    EXPECT_FLOAT_EQ(lkrn_trinac::Safe_Acos(-0.99995f), lkrn_trinac::pi_value);
    EXPECT_FLOAT_EQ(lkrn_trinac::Safe_Acos(0.99995f), 0);
    EXPECT_FLOAT_EQ(lkrn_trinac::Safe_Acos(0.5f), std::acos(0.5f));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(lkrn_trinac::cross_limit()), 0x3FFDD1A8u);
    EXPECT_NEAR(lkrn_trinac::cross_limit(), 1.9829607f, 1e-7f);
}

TEST(TrinacSystems, TriclinicFineDomainsAndTheDummyEntry) {
    lkrn_test::Scratch_Dir dir;
    copy_data("triclinic.qdx");
    Trinac_Run run;
    prepare(run, "triclinic.qdx");
    lkrn_trinac::Triclinic_Prepare(run, 0, 2500);
    auto &T = run.tric;
    // A level-7 domain one step wide in every parameter but a derived D of 2.5 steps, with a
    // metric of no cell at its centres: four fine domains, none reviewed.
    for (int p = 0; p < 6; ++p) {
        const float s = T.step[p][6] * (p == P_D ? 2.5f : 1.0f);
        T.dom[6].lo[p] = p == P_A ? 0.001f : 0.0001f;
        T.dom[6].hi[p] = T.dom[6].lo[p] + s;
        T.keep[p] = p == P_D ? 0 : 1;
    }
    T.dom[6].lo[P_D] = 0.2f;
    T.dom[6].hi[P_D] = 0.2f + 2.5f * T.step[P_D][6];
    for (int i = 1; i <= run.ol.n_lines; ++i)
        run.cand.n(i, 7) = 0;
    run.unindexed_count[6] = 0;
    lkrn_trinac::Triclinic_Trial_Cells(run);
    EXPECT_EQ(T.level_counts[7], 4);
    EXPECT_FALSE(run.use_level7_lists);
    EXPECT_EQ(T.candidates, 0);
    finish(run);
    // A rejected first trial cell puts the dummy back.
    write_with("triclinic.qdx", "t.qdx", 5, "  0.03  1.0e9");
    Trinac_Run high;
    prepare(high, "t.qdx");
    // A shell about the cell's 278.2 A**3 keeps the search whose every cell is rejected
    // short.
    float lo = 268, hi = 288;
    lkrn_trinac::Triclinic_Search(high, lo, hi);
    finish(high);
    EXPECT_EQ(high.store.solution_count, 0);
    EXPECT_EQ(high.tric.found_count, 1);
    EXPECT_EQ(high.tric.candidates, 0);
    for (float x : high.tric.found_param[0])
        EXPECT_EQ(x, 1000.0f);
    EXPECT_EQ(high.tric.configurations.size(), 14u);
}

TEST(TrinacSystems, TriclinicConfigurationsAndDCandidates) {
    lkrn_test::Scratch_Dir dir;
    copy_data("triclinic.qdx");
    {
        // With the second line set aside as a three-halves harmonic, K3 comes first.
        write_with("triclinic.qdx", "t.qdx", 5, "  0.03  1.0e9");
        Trinac_Run run;
        prepare(run, "t.qdx");
        run.setaside_flag = 0;
        // A thin shell far from the cell: every configuration is tried, none finds much.
        float lo = 100, hi = 101;
        lkrn_trinac::Triclinic_Search(run, lo, hi);
        finish(run);
        const std::vector<int> order{3, 4, 9, 11, 1, 2, 5, 6, 7, 8, 10, 12, 13, 14};
        EXPECT_EQ(run.tric.configurations, order);
    }
    for (int k : {1, 2}) {
        // Two D candidates that do not overlap: K1 runs both, K2 the second on an empty D.
        Trinac_Run run;
        prepare(run, "triclinic.qdx");
        lkrn_trinac::Triclinic_Prepare(run, 100, 101);
        ASSERT_TRUE(lkrn_trinac::Triclinic_Configure(run, k));
        auto &T = run.tric;
        const float dmax = T.tmax[P_D];
        T.d_lo = {0.1f * dmax, 0.5f * dmax};
        T.d_hi = {0.2f * dmax, 0.6f * dmax};
        T.d_cap = {1.0f, 1.0f};
        T.scan[P_D] = 0;
        float hi = 101;
        lkrn_trinac::Triclinic_Candidate_Runs(run, k, hi);
        finish(run);
        ASSERT_EQ(T.run_d.size(), 3u) << k;
        EXPECT_FLOAT_EQ(T.run_d[0][0], 0.1f * dmax);
        EXPECT_FLOAT_EQ(T.run_d[0][1], 0.2f * dmax);
        if (k == 1) {
            EXPECT_FLOAT_EQ(T.run_d[1][0], 0.5f * dmax);
            EXPECT_FLOAT_EQ(T.run_d[1][1], 0.6f * dmax);
        } else {
            EXPECT_GT(T.run_d[1][0], T.run_d[1][1]);
        }
        EXPECT_FLOAT_EQ(T.run_d[2][0], 0);
        EXPECT_FLOAT_EQ(T.run_d[2][1], dmax);
    }
}

TEST(TrinacSystems, DCandidatesFromTheFirstLinesOnlyForLowIndices) {
    Trinac_Run run;
    // Lines in Q; the zones hk0 of A = B = 0.02 (midpoints) fall on pairs of them.
    const float q[8] = {0.099f, 0.101f, 0.1585f, 0.1615f, 0.3f, 0.4f, 0.5f, 0.6f};
    run.ol.n_lines = run.ol.n_read_lines = run.in.n_input_lines = 8;
    for (int i = 0; i < 8; ++i) {
        run.ol.q_obs[i] = q[i];
        run.ol.q_tol[i] = 0.001f;
    }
    run.index_search = {8, 8, 8};
    run.tric.tmin[P_A] = run.tric.tmin[lkrn_trinac::P_B] = 0.0195f;
    run.tric.tmax[P_A] = run.tric.tmax[lkrn_trinac::P_B] = 0.0205f;
    run.tric.a_mid = run.tric.b_mid = 0.02f;
    run.tric.scan.fill(1);
    lkrn_trinac::Find_D_Candidates(run);
    // (1, 2) and (2, 1) on lines 1 and 2 give D up to 0.0015; (2, 2) on lines 3 and 4 would
    // give 0.001375 but is not taken. Lines 5 on may give candidates of higher indices.
    int low = 0;
    for (std::size_t j = 0; j < run.tric.d_lo.size(); ++j) {
        if (std::fabs(run.tric.d_hi[j] - 0.0015f) < 1e-6f && run.tric.d_lo[j] == 0)
            ++low;
        EXPECT_GT(std::fabs(run.tric.d_hi[j] - 0.001375f), 1e-6f) << j;
    }
    EXPECT_EQ(low, 2);
    EXPECT_EQ(run.tric.scan[P_D], 0);
}

TEST(TrinacSystems, RunsAreDeterministic) {
    lkrn_test::Scratch_Dir dir;
    for (const std::string name : {"monoclinic", "triclinic", "pbso4"}) {
        copy_data(name + ".qdx");
        run_main({name + ".qdx"});
        const std::string first = lkrn_test::read_file(name + ".ind");
        run_main({name + ".qdx"});
        EXPECT_EQ(lkrn_test::read_file(name + ".ind"), first) << name;
    }
}

} // namespace
