// Averaging of equivalents and the output modes of the .int file through whole runs:
// weighted means and their sigmas by hand, groups that span other reflections, satellites,
// absences, powder F, domain averaging of a four-arm star and flipping ratios.
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <utility>

#include "library/runtime/fixed_text.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;

std::vector<std::string> summaries(const std::vector<std::string> &out) {
    std::vector<std::string> s;
    for (const std::string &l : out)
        if (l.rfind("   =>", 0) == 0)
            s.push_back(l);
    return s;
}

bool ends_with(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(SiftoraAverage, WeightedMeanSigmaAndDubiousFlag) {
    struct Case {
        std::string items;
        std::string pair, single;
    };
    // 3 and 5 with sigma 1: <I> 4, s_exp 1, s_mean 1; |4-3|/4 = 0.25 is dubious only above 0.2.
    const std::vector<Case> cases = {
        {"", "   2      1      2       4.000       1.000",
         "   1      3      3       7.000       1.000"},
        {"WARN 0.2\n", "   2      1      2       4.000       1.000 <- Dubious reflection",
         "   1      3      3       7.000       1.000"},
        {"STATI\n", "   2      1      2       4.000       0.707",
         "   1      3      3       7.000       1.000"},
    };
    for (const Case &c : cases) {
        Run_Dir dir;
        dir.write("in.hkl", "1 0 0 3 1\n0 1 0 5 1\n1 1 0 7 1\n");
        const auto r = dir.red(
            red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P m -3 m\nHKL_T 1\n" + c.items));
        ASSERT_EQ(r.status, 0) << r.out;
        const auto s = summaries(dir.file("out.out"));
        ASSERT_EQ(s.size(), 2u);
        EXPECT_TRUE(ends_with(s[0], c.pair)) << c.items << s[0];
        EXPECT_TRUE(ends_with(s[1], c.single)) << c.items << s[1];
    }
}

TEST(SiftoraAverage, GroupSpansAReflectionOfNearlyTheSameKey) {
    // Keys as read (kind 4, no cell): 0 0 1 lies between the two equivalents.
    Run_Dir dir;
    dir.write("in.col", "     1   1   0   0     10.00      1.00   10.00    5.00    0.00    0.00\n"
                        "     2   0   0   1     30.00      1.00   10.05    5.02    0.00    0.00\n"
                        "     3   0   1   0     14.00      1.00   10.10    5.05    0.00    0.00\n");
    const auto r = dir.red(red_head("in.col", "SPGR P 4/m m m\nHKL_T 4\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto s = summaries(dir.file("out.out"));
    ASSERT_EQ(s.size(), 2u);
    // Members 1 and 3: <I> 12, s_exp 2 above s_mean 1.
    EXPECT_EQ(s[0], "   =>      1   0   0   2      1      3      12.000       2.000");
    EXPECT_EQ(s[1], "   =>      0   0   1   1      2      2      30.000       1.000");
}

TEST(SiftoraAverage, AbsenceGoesToTheRejectFile) {
    Run_Dir dir;
    dir.write("in.hkl", "1 0 0 10 1\n1 1 0 20 1\n2 0 0 30 1\n0 1 1 22 1\n");
    const auto r =
        dir.red(red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR I m m m\nHKL_T 1\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(
        dir.file("out.rej"),
        std::vector<std::string>{
            "   1   0   0      10.000       1.000   11.48    0.00    0.00    0.00           0"});
    EXPECT_TRUE(contains(r.out, " => Number of rejected (absences) reflections:          1\n"));
    EXPECT_TRUE(contains(r.out, " => Number of valid independent   reflections:          3\n"));
}

// The .int lines after the header of the propagation-vector modes: arm and intensity.
std::multiset<std::pair<int, double>> arms_and_intensities(const std::vector<std::string> &l,
                                                           std::size_t first) {
    std::multiset<std::pair<int, double>> m;
    for (std::size_t i = first; i < l.size(); ++i)
        m.emplace(std::stoi(l[i].substr(12, 5)), std::stod(l[i].substr(17, 14)));
    return m;
}

TEST(SiftoraAverage, SatellitesOfOtherArmsAndMainReflectionsAreNeverGrouped) {
    // k = (1/2,0,0) in Pm-3m has three arms; a short wavelength puts all in one key window.
    Run_Dir dir;
    dir.write("in.hkl", "1 0 0 10 1\n1.5 0 0 20 1\n0 1.5 0 30 1\n-1.5 0 0 24 1\n");
    const auto r = dir.red(red_head(
        "in.hkl", "CELL 5 5 5 90 90 90\nWAVE 0.02\nSPGR P m -3 m\nHKL_T 1\nKVEC 0.5 0 0\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " => hkl indices will be treated as real numbers \n"));
    EXPECT_TRUE(contains(r.out, " => Number of valid independent   reflections:          3\n"));
    const auto l = dir.file("out.int");
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[1], "(3i4,i5,2F14.4,i5,4f8.2)");
    EXPECT_EQ(l[2], "  0.02000   0   0");
    EXPECT_EQ(l[3], "     3  ! Number of Propagation vectors (star_k)");
    EXPECT_EQ(l[4], "   1    0.5000    0.0000    0.0000");
    EXPECT_EQ(arms_and_intensities(l, 7),
              (std::multiset<std::pair<int, double>>{{0, 10.0}, {1, 22.0}, {2, 30.0}}));
}

TEST(SiftoraAverage, SatellitesFollowTheMatrixLikeTheirVector) {
    // a and b exchanged: 1.5 0 0 becomes 0 1.5 0 and k becomes (0,1/2,0), so the satellite
    // keeps its arm and its integer part in the new setting.
    Run_Dir dir;
    dir.write("in.hkl", "1.5 0 0 20 1\n2 0 0 10 1\n0 0 1 30 1\n");
    const auto r = dir.red(red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P m m m\n"
                                              "HKL_T 1\nKVEC 0.5 0 0\nTRANSF 0 1 0 1 0 0 0 0 1\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(dir.file("out.out"),
                         " => Transformed propagation vector:   0.0000  0.5000  0.0000"));
    const auto l = dir.file("out.int");
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[4], "   1    0.0000    0.5000    0.0000");
    EXPECT_TRUE(has_line(
        l, "   0   1   0    1       20.0000        1.0000    1   17.25    0.00    0.00    0.00"));
}

TEST(SiftoraOutput, PowderGivesFAndItsSigmaWithMultiplicities) {
    Run_Dir dir;
    dir.write("in.hkl", "1 0 0 16 2\n0 1 0 16 2\n1 1 0 25 1\n");
    const auto r = dir.red(
        red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P m -3 m\nHKL_T 1\nPOWDER\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.file("out.int"),
              (std::vector<std::string>{lkrn_text::fit("TITLE test", 132),
                                        "Intensities to be read from Kestrand JBT=-3, IRF=2",
                                        "   1   0   0     6        4.0000        0.2500",
                                        "   1   1   0    12        5.0000        0.1000"}));
}

TEST(SiftoraOutput, DomainAveragingOfAFourArmStar) {
    // In P4 the star of (0.1,0.2,0) is k, its 90 degree image, -k and the image of -k.
    Run_Dir dir;
    dir.write("in.hkl", "1.1 0.2 0 10 1\n1.2 -0.1 0 30 1\n0.9 -0.2 0 50 1\n2 0 0 14 1\n"
                        "1 1 0 16 1\n");
    const auto r = dir.red(red_head("in.hkl", "CELL 5 5 5 90 90 90\nWAVE 0.02\nSPGR P 4\n"
                                              "HKL_T 1\nKVEC 0.1 0.2 0\nDOMAIN\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " => Number of domain-averaged reflections    :      4\n"));
    const auto l = dir.file("out.int");
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[3], "     2  ! Number of Propagation vectors (Domain averaged: only k,-k)");
    EXPECT_EQ(l[4], "   1    0.1000    0.2000    0.0000");
    // Arms 1 and 2 merge: 2 x the mean of 10 and 30, deviation 20/40; arm 3 stays apart.
    // Every line carries the factor 2 of the arms merged, the main reflections too.
    EXPECT_EQ(arms_and_intensities(l, 6),
              (std::multiset<std::pair<int, double>>{{0, 28.0}, {0, 32.0}, {1, 40.0}, {2, 100.0}}));
    bool merged = false;
    for (const std::string &s : l)
        if (s.rfind("   1   0   0    1       40.0000        2.0000    1", 0) == 0) {
            merged = true;
            EXPECT_TRUE(ends_with(s, "        50.00    2")) << s;
        }
    EXPECT_TRUE(merged);
}

TEST(SiftoraOutput, FlippingRatiosWithThePolarisationTermOfTheNormalBeam) {
    // p = 1 - sin^2(nu) / (2 - 2 cos(gamma) cos(nu)) for the normal-beam scattering vector.
    Run_Dir dir;
    dir.write("in.bpb",
              "       1   1.000   0.000   0.000  10.000  90.000  30.000      1.20      0.01\n"
              "       2   0.000   1.000   1.000  10.000  90.000   0.000      0.90      0.02\n"
              "       3   1.000   1.000   1.000  10.000  60.000  45.000      1.10      0.03\n");
    const auto r = dir.red(red_head("in.bpb", "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\nHKL_T 8\n"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(dir.file("out.int"),
              (std::vector<std::string>{
                  lkrn_text::fit("TITLE test", 132), "(3i4,2f10.6,i5,f8.5,3f8.2,a)",
                  "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf",
                  "  1.00000    2       0      0.9400    0.9400    0      0       0",
                  "   1   0   0  1.200000  0.010000    1 0.87500    0.00    0.00    0.00",
                  "   0   1   1  0.900000  0.020000    1 1.00000    0.00    0.00    0.00",
                  "   1   1   1  1.100000  0.030000    1 0.61327    0.00    0.00    0.00"}));
}

// An average that the columns of its .int line cannot hold stops the run, naming the
// reflection and the reflection file, in the modes that write it in F14.4 or, as a flipping
// ratio, in F10.6; it was written as stars, which the refinement reads as the end of its list,
// and the run said O.K. Values that fit are written whole.
TEST(SiftoraOutput, AverageBeyondItsColumnsStopsTheRun) {
    const std::string cubic = "CELL 5 5 5 90 90 90\nWAVE 1\nSPGR P 1\n";
    const std::string twin = "TWIN\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n";
    auto ratio = [](const std::string &r) {
        return "       1   1.000   0.000   0.000  10.000  90.000  30.000" + r + "      0.01\n" +
               "       2   0.000   1.000   1.000  10.000  90.000   0.000      0.90      0.02\n" +
               "       3   1.000   1.000   1.000  10.000  60.000  45.000      1.10      0.03\n";
    };
    auto free = [](const std::string &i) { return "1 0 0 " + i + " 1\n0 1 0 12 1\n1 1 1 3 1\n"; };
    struct Case {
        std::string items, data, written; // written: the first reflection line, blank: stop
    };
    const std::vector<Case> cases = {
        {cubic + "HKL_T 1\n", free("2e9"), ""},
        {cubic + "HKL_T 1\n" + twin, free("2e9"), ""},
        {cubic + "HKL_T 1\nSCALE 1e3\n", free("2e6"), ""},
        {cubic + "HKL_T 1\n", free("9e8"),
         "   1   0   0900000000.0000        1.0000    1   11.48    0.00    0.00    0.00"},
        {cubic + "HKL_T 8\n", ratio("   1500.00"), ""},
        {cubic + "HKL_T 8\n", ratio("    900.00"),
         "   1   0   0900.000000  0.010000    1 0.87500    0.00    0.00    0.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.items + c.data);
        Run_Dir dir;
        dir.write("in.dat", c.data);
        const auto r = dir.red(red_head("in.dat", c.items));
        const auto l = dir.file("out.int");
        EXPECT_EQ(l.size() > 3 && l.back().find('*') != std::string::npos, false);
        if (c.written.empty()) {
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_EQ(lines(r.out).back(), " => in.dat");
            EXPECT_TRUE(contains(r.out, " => Reflection   1   0   0: average")) << r.out;
        } else {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_TRUE(has_line(l, c.written)) << dir.text("out.int");
        }
    }
}

} // namespace

// Groups of equivalents on dense lists in groups of every crystal family, with and without
// Friedel's law, counted against cctbx's merge of the same reflections (absences removed); the
// .int file holds each average under an index of its own class: without Friedel's law a
// reflection and its Friedel mate stay two lines with two indices, unless a centre of symmetry,
// at the origin or not, makes them equivalent.
TEST(SiftoraAverage, IndependentReflectionsOfDenseListsAgreeWithCctbx) {
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import cctbx"}, std::filesystem::current_path())
                .status != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    struct Case {
        std::string group, cell;
    };
    const std::vector<Case> cases = {
        {"P -1", "5 6 7 80 95 100"},
        {"P 21", "5 6 7 90 100 90"},
        {"C 2/c", "9 8 5 90 105 90"},
        {"P 21 21 21", "5 6 7 90 90 90"},
        {"I 41/a", "5 5 7 90 90 90"},
        {"P 4/m m m", "5 5 7 90 90 90"},
        {"R -3 m", "5 5 7 90 90 120"},
        {"P 63", "5 5 7 90 90 120"},
        {"P 6/m m m", "5 5 7 90 90 120"},
        {"F d -3 m", "8 8 8 90 90 90"},
        {"P 21 3", "8 8 8 90 90 90"},
        // Centres off the origin: a reflection and its Friedel mate are equivalent all the same.
        {"P n n n:1", "5 6 7 90 90 90"},
        {"P 42/n:1", "6 6 7 90 90 90"},
        {"F d -3 m:1", "8 8 8 90 90 90"},
    };
    // Every index from -4 to 4 twice, in a scrambled order, intensities from a fixed sequence.
    std::vector<std::array<int, 3>> h;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j)
            for (int k = -4; k <= 4; ++k)
                if (i != 0 || j != 0 || k != 0)
                    for (int twice = 0; twice < 2; ++twice)
                        h.push_back({i, j, k});
    std::uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (std::size_t i = h.size(); i > 1; --i)
        std::swap(h[i - 1], h[next() % i]);
    std::string list;
    for (const auto &x : h)
        list += std::to_string(x[0]) + " " + std::to_string(x[1]) + " " + std::to_string(x[2]) +
                " " + std::to_string(10 + next() % 900) + " 2\n";
    const std::string script =
        "import sys\n"
        "from cctbx import crystal, miller\n"
        "from cctbx.array_family import flex\n"
        "cell, group, anomalous, name = sys.argv[1], sys.argv[2], sys.argv[3] == '1', "
        "sys.argv[4]\n"
        "rows = [l.split() for l in open(name)]\n"
        "idx = flex.miller_index([tuple(int(v) for v in r[:3]) for r in rows])\n"
        "cs = crystal.symmetry(unit_cell=[float(v) for v in cell.split()], "
        "space_group_symbol=group)\n"
        "a = miller.array(miller.set(cs, idx, anomalous_flag=anomalous), "
        "data=flex.double([float(r[3]) for r in rows]), "
        "sigmas=flex.double([float(r[4]) for r in rows]))\n"
        "m = a.remove_systematic_absences().merge_equivalents().array()\n"
        "mean = dict(zip(m.indices(), m.data()))\n"
        "lines = open(sys.argv[5]).read().splitlines()[3:]\n"
        "hi = flex.miller_index([(int(l[0:4]), int(l[4:8]), int(l[8:12])) for l in lines])\n"
        "asu = miller.set(cs, hi, anomalous_flag=anomalous).map_to_asu().indices()\n"
        "dev = max([abs(float(l[12:26]) - mean[h]) / mean[h] for h, l in zip(asu, lines) "
        "if h in mean] or [1])\n"
        "print(m.size(), len(set(asu)), sum(h not in mean for h in asu), dev)\n";
    for (const Case &c : cases)
        for (const bool friedel : {true, false}) {
            SCOPED_TRACE(c.group + (friedel ? "" : ", NFRDL"));
            Run_Dir dir;
            dir.write("in.hkl", list);
            dir.write("count.py", script);
            const auto r =
                dir.red(red_head("in.hkl", "CELL " + c.cell + "\nWAVE 0.7\nSPGR " + c.group +
                                               "\nHKL_T 1\n" + (friedel ? "" : "NFRDL\n")));
            ASSERT_EQ(r.status, 0) << r.out;
            const auto ref = lkrn_test::run_process(
                python, {"count.py", c.cell, c.group, friedel ? "0" : "1", "in.hkl", "out.int"},
                dir.path());
            ASSERT_EQ(ref.status, 0) << ref.out;
            std::istringstream in(ref.out);
            int unique = 0, distinct = 0, unknown = -1;
            double deviation = 1.0;
            in >> unique >> distinct >> unknown >> deviation;
            const std::string count = std::to_string(unique);
            EXPECT_TRUE(contains(r.out, " => Number of valid independent   reflections: " +
                                            std::string(10 - count.size(), ' ') + count + "\n"))
                << "cctbx: " << count << "\n"
                << r.out;
            EXPECT_EQ(dir.file("out.int").size(), static_cast<std::size_t>(unique) + 3);
            EXPECT_EQ(distinct, unique);
            EXPECT_EQ(unknown, 0);
            // The means of the four decimals of the file.
            EXPECT_LT(deviation, 1e-5);
        }
}
