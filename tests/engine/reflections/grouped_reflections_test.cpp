/*
 * Runs Write_Grouped_Reflections on small hand-made lists and compares the text files it writes
 * with expected lines and hand-worked sums. The fixture prepares the global tables of a one-phase
 * run, a scratch directory and the role that opens the .int file; entries() then fills the
 * reflection rows and returns the matching list, and the writer needs both. Jvi selects the
 * output: 11 and -11 give the clustered .int file, 12 and -12 the .pow and .cdr pair. The tables
 * are shared globals, so a test changes them after SetUp and before the call.
 */
#include "engine/reflections/grouped_reflections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace grr = lkrn_grouped_reflections;
namespace g = lkrn_run_globals;

// A file that cannot be opened gives an empty vector, so a missing output shows up in the size
// assertions that stand before the indexing.
std::vector<std::string> file_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

class Grouped_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(20, 20, 1);
        // The running test's name is part of the directory, so tests of this fixture that run side
        // by side do not overwrite each other's files.
        dir = std::filesystem::temp_directory_path() /
              (std::string("latkern_grouped_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        g::Run_File_Names[0] = (dir / "run").string();
        auto roles = lkrn_test::capture_roles();
        const std::string base = g::Run_File_Names[0];
        // The stem is captured by value because the role is called long after SetUp has returned.
        // Phase 1 gives "run" + "1" + "_cltr.int".
        roles.Open_Run_Files = [base](int nopf, int, int phase) {
            // Cleared for any nopf, so a request other than 22 opens nothing and still reports no
            // error.
            g::Open_Error_Flag = false;
            if (nopf == 22) {
                lkrn_runtime::Open_Options o;
                o.status = lkrn_runtime::Status::Replace;
                o.action = lkrn_runtime::Action::Write;
                lkrn_runtime::open_unit(26, base + lkrn_runtime::int_text(phase) + "_cltr.int", o);
            }
        };
        lkrn_front_end::install_roles(roles);
        t::Nph = 1;
        t::Phase_Header.fill({});
        t::Phase_Pattern[0][0] = {};
        t::Phase_Commands[0] = {};
        t::Uni.fill(0);
        // These four settings come back in the header of the .int file: 1.54060 and 0.2500 in its
        // third record, 0.8000 and 0.5000 in its fourth.
        t::Lambda[0] = {1.5406f, 0.0f};
        t::MuR[0] = {0.25f, 0.0f};
        t::Cthm[0] = 0.8f;
        t::Rpolarz[0] = 0.5f;
        t::Title = "Grouping test";
        t::Phase_Header[0].Name = "Test phase";
        t::Phase_Cell[0][0] = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
        lkrn_crystallographic_symmetry::Set_SpaceGroup(
            "I m -3 m", lkrn_reflection_tables::phase_symmetry(1).SpG);
    }
    void TearDown() override {
        lkrn_test::end_small_run();
        std::filesystem::remove_all(dir);
        g::Run_File_Names[0].clear();
    }
    // Reflection rows 1..n at the positions, width 0.1.
    static std::vector<grr::Grouped_Entry> entries(const std::vector<float> &pos,
                                                   const std::vector<float> &obs) {
        // obs needs at least as many values as pos, since the loop runs over pos and indexes both.
        auto &r = lkrn_work_arrays::Reflection_Arrays;
        std::vector<grr::Grouped_Entry> v;
        for (std::size_t i = 0; i < pos.size(); ++i) {
            // The first index equals the 1-based entry number, so a test can tell from h alone
            // which entry a written line belongs to.
            r.IREFS(i, 0) = lkrn_packed_hkl::Pack_Hkl(static_cast<int>(i) + 1, 1, 0, 1, 1);
            r.MLT(i, 0) = 6;
            // Column 0 is the width and column 1 the position, the two values the grouping
            // condition compares; the 1.5 in column 3 reappears as the last number of a .pow line.
            r.REFS(i, 0, 0) = 0.1f;
            r.REFS(i, 1, 0) = pos[i];
            r.REFS(i, 3, 0) = 1.5f;
            // Sigmas run 2, 3, 4 and so on, so that a sum in quadrature shows which entries went
            // into it.
            v.push_back({static_cast<int>(i) + 1, obs[i], 2.0f + static_cast<float>(i)});
        }
        return v;
    }
    std::filesystem::path dir;
};

} // namespace

// Two reflections 0.01 degrees apart, widths 0.1, cw 1: one group, the first
// line -1 with its own sigma, the second the sum and sqrt(s1^2 + s2^2).
TEST_F(Grouped_Test, IntegratedIntensityFileGroupsOverlaps) {
    t::Phase_Header[0].Jvi = 11;
    // The gap of 0.01 is below (0.1 + 0.1) * 1 / 2 = 0.1, so the two share a group. Its sigma is
    // sqrt(2^2 + 3^2) = 3.60555.
    const auto list = entries({30.0f, 30.01f}, {100.0f, 50.0f});
    grr::Write_Grouped_Reflections(list, 1, 1);
    const auto f = file_lines((dir / "run1_cltr.int").string());
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[0], "! Phase No:   1 Test phase                      Overlapped reflections "
                    "re-grouped  -> Obs = j LP F^2                      ");
    EXPECT_EQ(f[1], "(3i4,2f16.5,i4,3f14.4)                  ");
    EXPECT_EQ(f[2], "  1.54060   0   2    0.2500");
    EXPECT_EQ(f[3], "    0.8000    0.5000");
    // The value -1 marks a member whose intensity is carried by the closing line of its group; the
    // sigma 2 beside it is the entry's own.
    EXPECT_EQ(f[4], "   1   1   0        -1.00000         2.00000   1        0.0000        0.0000"
                    "       30.0000");
    EXPECT_EQ(f[5], "   2   1   0       150.00000         3.60555   1        0.0000        0.0000"
                    "       30.0100");
    const std::string out = lkrn_test::unit_contents(7);
    EXPECT_NE(out.find("   a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2  cw =  1.00\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  ci =  0.20\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:"),
              std::string::npos);
}

// What the integrated-intensity reader takes from the third record (data type 0 F^2, 1 F) and
// the value of a cluster: intensities add, so moduli (Jvi -11) add in quadrature and the
// reader's square of the cluster is the sum of its reflections' F^2 (hand values).
TEST_F(Grouped_Test, ClustersOfModuliCarryTheSquareRootOfTheirSummedSquares) {
    // A lone reflection is its own cluster and keeps its value and sigma, as the 6 with sigma 4
    // does. In the last case 1 + 4 + 4 = 9 gives the modulus 3, and the sigma is sqrt((1*2)^2 +
    // (2*3)^2 + (2*4)^2) / 3.
    const struct {
        int jvi;
        std::vector<float> pos, obs;
        const char *third;
        std::vector<std::pair<double, double>> closing; // value, sigma (sigmas 2, 3, 4 ...)
    } cases[] = {
        {11,
         {30.0f, 30.01f, 40.0f},
         {3.0f, 4.0f, 6.0f},
         "  1.54060   0   2    0.2500",
         {{7.0, std::sqrt(13.0)}, {6.0, 4.0}}},
        // 3^2 + 4^2 = 5^2; sigma(F^2) = 2 sqrt((3*2)^2 + (4*3)^2) = 2 * 5 * sigma.
        {-11,
         {30.0f, 30.01f, 40.0f},
         {3.0f, 4.0f, 6.0f},
         "  1.54060   1   1    0.2500",
         {{5.0, std::sqrt(180.0) / 5.0}, {6.0, 4.0}}},
        {-11,
         {30.0f, 30.01f, 30.02f},
         {1.0f, 2.0f, 2.0f},
         "  1.54060   1   1    0.2500",
         {{3.0, std::sqrt(4.0 + 36.0 + 64.0) / 3.0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.jvi);
        t::Phase_Header[0].Jvi = c.jvi;
        // Each case writes the same run1_cltr.int; the role opens it with Replace, so no lines of
        // the case before remain.
        grr::Write_Grouped_Reflections(entries(c.pos, c.obs), 1, 1);
        const auto f = file_lines((dir / "run1_cltr.int").string());
        ASSERT_GE(f.size(), 3u);
        EXPECT_EQ(f[2], c.third);
        std::vector<std::pair<double, double>> closing;
        // Starting at 3 includes the fourth header record, which drops out by itself: from
        // "0.8000" h takes 0, and k then fails at the decimal point.
        for (std::size_t i = 3; i < f.size(); ++i) {
            std::istringstream in(f[i]);
            int h = 0, k = 0, l = 0;
            double v = 0, sg = 0;
            // Members written as -1 are left out here, which keeps one closing line for each
            // cluster.
            if (in >> h >> k >> l >> v >> sg && v >= 0.0)
                closing.push_back({v, sg});
        }
        ASSERT_EQ(closing.size(), c.closing.size());
        for (std::size_t i = 0; i < closing.size(); ++i) {
            // The file has five decimals, so rounding alone can shift a value by 5e-6.
            EXPECT_NEAR(closing[i].first, c.closing[i].first, 1e-5) << i;
            EXPECT_NEAR(closing[i].second, c.closing[i].second, 1e-5) << i;
        }
    }
}

// Jvi -12 with groups {1,2,3},{4}: g 1 0 0 1 and c 3 3 3 1; every entry is
// written, the last group included; the .cdr template of an I-centred group
// without CONTENT.
TEST_F(Grouped_Test, StructureSolutionFilesMarkTheFirstOfEachGroup) {
    t::Phase_Header[0].Jvi = -12;
    const auto list = entries({30.0f, 30.01f, 30.02f, 40.0f}, {100.0f, 50.0f, 25.0f, 10.0f});
    grr::Write_Grouped_Reflections(list, 1, 1);
    const auto pow = file_lines((dir / "run.pow").string());
    ASSERT_EQ(pow.size(), 4u);
    // The pairs are (g, c), while a line of the file has c before g; the extraction below follows
    // the file.
    const std::vector<std::pair<int, int>> gc{{1, 3}, {0, 3}, {0, 3}, {1, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        std::istringstream s(pow[i]);
        int h, k, l, mult, c, gg;
        float fobs;
        s >> h >> k >> l >> fobs >> mult >> c >> gg;
        EXPECT_EQ(gg, gc[i].first) << i;
        EXPECT_EQ(c, gc[i].second) << i;
        // The group's sum 100 + 50 + 25 = 175 stands on each of its three lines, not just on the
        // last as in the .int file.
        EXPECT_FLOAT_EQ(fobs, i < 3 ? 175.0f : 10.0f) << i;
    }
    const auto cdr = file_lines((dir / "run.cdr").string());
    ASSERT_GE(cdr.size(), 8u);
    EXPECT_EQ(cdr[0], " Template of CDR-file generated by Kestrand: Grouping test");
    EXPECT_EQ(cdr[1], "CELL   5.0000  5.0000  5.0000   90.00   90.00   90.00");
    // The code is negative for this group, whose centre lies at the origin; P n n n:1 below gives
    // a positive one.
    EXPECT_EQ(cdr[2], "LATTICE-6");
    EXPECT_EQ(cdr[3], "SYMMETRY");
    // The closing block is addressed from the end, so the number of symmetry lines before it does
    // not matter here.
    const std::size_t n = cdr.size();
    EXPECT_EQ(cdr[n - 5], "CONTENT");
    EXPECT_EQ(cdr[n - 4], "  7   22     <--- Put here the correct numbers");
    EXPECT_EQ(cdr[n - 3], "  6   44     <--- Put here the correct numbers");
    EXPECT_EQ(cdr[n - 2], "  1  100     <--- Put here the correct numbers");
    EXPECT_EQ(cdr[n - 1], "&CONTROL  IPOW=1, RVMIN=1 /");
}

// The .cdr template of a group whose centre is off the origin: an acentric lattice code and the
// eight operators of P n n n:1 (its four of the reduced set and their inversion partners through
// 1/4 1/4 1/4), not the four of the subgroup P 2 2 2.
TEST_F(Grouped_Test, StructureSolutionTemplateListsTheInversionPartnersOfAnOffOriginCentre) {
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P n n n:1",
                                                   lkrn_reflection_tables::phase_symmetry(1).SpG);
    t::Phase_Header[0].Jvi = -12;
    const auto list = entries({30.0f, 40.0f}, {100.0f, 10.0f});
    grr::Write_Grouped_Reflections(list, 1, 1);
    const auto cdr = file_lines((dir / "run.cdr").string());
    ASSERT_GE(cdr.size(), 13u);
    EXPECT_EQ(cdr[2], "LATTICE 1");
    EXPECT_EQ(cdr[3], "SYMMETRY");
    // CONTENT at index 12 fixes the number of operator lines at eight, indices 4 to 11.
    EXPECT_EQ(cdr[12], "CONTENT");
    std::vector<std::string> ops;
    for (std::size_t i = 4; i < 12; ++i)
        ops.emplace_back(lkrn_text::trim(cdr[i]));
    // Inversion through 1/4 1/4 1/4 turns r into 1/2 - r, so -x,-y,z becomes x+1/2,y+1/2,-z+1/2.
    // Two operators and their partners are looked up, in whatever order they were written.
    for (const char *op : {"x,y,z", "-x,-y,z", "-x+1/2,-y+1/2,-z+1/2", "x+1/2,y+1/2,-z+1/2"})
        EXPECT_NE(std::find(ops.begin(), ops.end(), op), ops.end()) << op;
}

// Jvi 12: running group numbers; two phases writing: the phase number joins
// the name.
TEST_F(Grouped_Test, RunningGroupNumbersAndNamesOfSeveralWriters) {
    // Phase 1 is the one written, but both phases ask for this output, and that puts the 1 into
    // "run1.pow".
    t::Nph = 2;
    t::Phase_Header[0].Jvi = 12;
    t::Phase_Header[1].Jvi = 12;
    const auto list = entries({30.0f, 30.01f, 40.0f}, {100.0f, 50.0f, 10.0f});
    grr::Write_Grouped_Reflections(list, 1, 1);
    const auto pow = file_lines((dir / "run1.pow").string());
    ASSERT_EQ(pow.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(dir / "run1.cdr"));
    // After the multiplicity 6 come the group size 2 and the group number 1. The third line has
    // size 1 and number 2, where Jvi -12 would mark the start of a group with 1.
    EXPECT_EQ(pow[0], "   1   1   0        150.0000  6  2    1      30.000    1.50000");
    EXPECT_EQ(pow[1], "   2   1   0        150.0000  6  2    1      30.010    1.50000");
    EXPECT_EQ(pow[2], "   3   1   0         10.0000  6  1    2      40.000    1.50000");
}

// Time of flight: groups from the last to the first, members from the highest
// entry down, then the closing line; a closing value 0 with sigma 0 gets sigma 1.
TEST_F(Grouped_Test, TimeOfFlightLinesInReverse) {
    t::Phase_Header[0].Jvi = 11;
    t::Uni[0] = 1;
    auto list = entries({3000.0f, 3000.01f, 3000.02f, 4000.0f}, {100.0f, 50.0f, 25.0f, 0.0f});
    // The fourth observation is 0 already; with its sigma 0 too, the substitution by 1 comes into
    // play.
    list[3].sigma = 0.0f;
    grr::Write_Grouped_Reflections(list, 1, 1);
    const auto f = file_lines((dir / "run1_cltr.int").string());
    ASSERT_EQ(f.size(), 8u);
    std::vector<int> order;
    for (std::size_t i = 4; i < 8; ++i) {
        std::istringstream s(f[i]);
        int h = 0;
        s >> h;
        order.push_back(h);
    }
    // Entry 4 forms the last group and comes first. In the group {1, 2, 3} entry 3 closes, so 2
    // and 1 precede it.
    EXPECT_EQ(order, (std::vector<int>{4, 2, 1, 3}));
    EXPECT_NE(f[4].find("         0.00000         1.00000"), std::string::npos) << f[4];
}
