/*
 * Writes Grace project files from small scans and checks their text. Some tests pin header lines
 * by their exact index, others parse the numbers of each data set back and compare them with the
 * arrays. Sets S0 to S3 hold the observed, calculated and difference curves and the reflection
 * marks, in that order. The scenario object supplies the scan and reads the file back, while
 * title, file name and pattern count are global state that the fixture sets before each test.
 */
#include "engine/output/grace_file.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace gr = lkrn_grace_file;
namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;
using lkrn_test::Plot_Scenario;

// One pattern gives the file name without a number. The title starts with COMM, which the writer
// drops; the blank after it stays, hence the two blanks before Silicon in the expected title.
class GraceFile : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_run_globals::Run_File_Names[0] = "run1";
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        t::Title = "COMM Silicon standard";
    }
    // Gives the index of the first line equal to s, or l.size() when there is none. Callers must
    // therefore compare the result with the size before indexing with it.
    static std::size_t index_of(const std::vector<std::string> &l, const std::string &s) {
        return static_cast<std::size_t>(std::find(l.begin(), l.end(), s) - l.begin());
    }
    Plot_Scenario sc;
};

TEST_F(GraceFile, HeaderBlocksAndMarks) {
    sc.scan(1, 4, 10.0f, 0.5f);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    const float y[4] = {123.4567f, 50.0f, 60.0f, 70.0f};
    for (int i = 0; i < 4; ++i) {
        pa.Y(i, 0) = y[i];
        pa.YC(i, 0) = y[i] - 1.0f;
    }
    // The point at 10.5 is the region's limit; so is the mark at 11.0.
    t::Nex[0] = 1;
    // Both limits fall exactly on scan points, and multiples of 0.5 are exact in float, so this
    // checks that the limits themselves count as excluded.
    t::Excluded_Low[0][0] = 10.5f;
    t::Excluded_High[0][0] = 11.0f;
    lkrn_test::Prf_Scenario::reflections(1, {{1, 1, 0, 0, 1, 10.2f},
                                             {2, 1, 1, 0, 1, 11.0f},
                                             {3, 1, 1, 1, 1, 11.3f},
                                             {9, 2, 0, 0, 1, 11.4f}});
    gr::Write_Pattern_Export(1, 4, 50.0f, 4);
    const auto l = sc.file_lines("run1.agr");
    // Guards the fixed indices below, the highest unguarded one being 448 in the header part.
    ASSERT_GT(l.size(), 448u);
    EXPECT_EQ(l[0], "# Grace project file");
    EXPECT_EQ(l[1], "#");
    EXPECT_EQ(l[2], "@version 50110");
    EXPECT_EQ(l[7], "@map font 0 to \"Times-Roman\", \"Times-Roman\"");
    EXPECT_EQ(l[21], "@map color 0 to (255, 255, 255), \"white\"");
    EXPECT_EQ(l[56].substr(0, 17), "@timestamp def  \"");
    EXPECT_EQ(l[448], "@target G0.S0");
    EXPECT_EQ(index_of(l, "@    title \"  Silicon standard \" "), 113u);
    EXPECT_EQ(index_of(l, "@    xaxis  tick major      10") < l.size(), true);
    EXPECT_EQ(index_of(l, "@    yaxis  tick major     100") < l.size(), true);
    EXPECT_EQ(l[447], "@    s3 legend  \"Bragg Pos.\"");
    EXPECT_EQ(index_of(l, "@    s0 hidden false"), 252u);
    EXPECT_EQ(index_of(l, "@    s0 legend  \"Yobs\""), 300u);
    EXPECT_EQ(l[449], "@type xy");
    // Observed: points 10.0, 11.5 (10.5 and 11.0 lie in the region).
    EXPECT_EQ(l[450], "    10.00000    123.4567");
    EXPECT_EQ(l[451], "    11.50000     70.0000");
    EXPECT_EQ(l[452], "@target G0.S1");
    // Marks: m16 = 3; phases 1, 3 and 9 (10.2, 11.3, 11.4), none at the limit 11.0.
    const std::size_t s3 = index_of(l, "@target G0.S3");
    // Target line, type line and three marks: the exact size shows that the mark at 11.0 was
    // dropped and that nothing follows the last set.
    ASSERT_EQ(l.size(), s3 + 5);
    // A mark's height is -3 x (phase - 1): 0 for phase 1, -6 for phase 3 and -24 for phase 9. The
    // dropped phase 2 does not move the others up.
    EXPECT_EQ(l[s3 + 2], "    10.20000         0");
    EXPECT_EQ(l[s3 + 3], "    11.30000        -6");
    EXPECT_EQ(l[s3 + 4], "    11.40000       -24");
}

// The sets and the world read back by blanks with six figures of the largest count: counts
// normalised to a monitor (1E-4), as measured, and summed to 1E10, the difference curve below
// zero, and the world to three figures. Four decimals left normalised counts a figure or none
// and their world at 0.00, and counts of 1E10 filled their 12 columns and ran into the x
// before them.
TEST_F(GraceFile, SetsOfAnySizeReadBackByBlanks) {
    const float obs[4] = {1234.567f, 345.6789f, 23.45678f, 4.567891f};
    // The largest count becomes about 1.2E-4, 1234.567 and 1.2E10.
    for (const float factor : {1.0e-7f, 1.0f, 1.0e7f}) {
        SCOPED_TRACE(factor);
        sc.scan(1, 4, 10.0f, 0.5f);
        auto &pa = lkrn_work_arrays::Point_Arrays;
        const float ymax = obs[0] * factor;
        for (int i = 0; i < 4; ++i) {
            pa.Y(i, 0) = obs[i] * factor;
            pa.YC(i, 0) = 0.9f * obs[i] * factor;
        }
        gr::Write_Pattern_Export(1, 0, ymax, 4);
        const auto l = sc.file_lines("run1.agr");
        const std::size_t world = index_of(l, "@    stack world 0, 0, 0, 0");
        ASSERT_LT(world, l.size());
        // The line above the stack world line carries the top of the y axis after its first 16
        // characters.
        std::istringstream top(l[world - 1].substr(16));
        double wmax = 0;
        ASSERT_TRUE(top >> wmax) << l[world - 1];
        EXPECT_NEAR(wmax, ymax, 5.1e-3f * ymax); // three figures for the axis
        // Each set starts with a target and a type line, so its four rows are at + 2 to at + 5.
        for (int s = 0; s < 3; ++s) {
            const std::size_t at = index_of(l, "@target G0.S" + std::to_string(s));
            ASSERT_LT(at + 5, l.size());
            for (int i = 0; i < 4; ++i) {
                std::istringstream row(l[at + 2 + static_cast<std::size_t>(i)]);
                double x = 0, y = 0, rest = 0;
                ASSERT_TRUE(row >> x >> y) << l[at + 2 + static_cast<std::size_t>(i)];
                // A third number must not be there. Columns that ran together would already fail
                // the read of x and y above.
                EXPECT_FALSE(row >> rest);
                // The difference is lowered by a quarter of ymax. At factor 1 the first point
                // gives 123.46 - 308.64 = -185.18, so the curve lies below zero throughout.
                const float want = s == 0   ? pa.Y(i, 0)
                                   : s == 1 ? pa.YC(i, 0)
                                            : pa.Y(i, 0) - pa.YC(i, 0) - 0.25f * ymax;
                EXPECT_NEAR(x, 10.0 + 0.5 * i, 1e-5);
                // 5.1e-6 of ymax covers half a unit of the sixth figure: for 1234.57 that is 0.005
                // against a tolerance of 0.0063. The second term allows for float rounding.
                EXPECT_NEAR(y, want, 5.1e-6f * ymax + 1e-6f * std::fabs(want)) << s << " " << i;
            }
        }
    }
}

TEST_F(GraceFile, TickSpacings) {
    struct Case {
        int uni;
        float x0, x1;
        int hx;
    } xs[] = {{1, 1000.0f, 20000.0f, 4000}, {0, 10.0f, 150.0f, 10}, {2, 1.0f, 90.0f, 10}};
    for (const Case &c : xs)
        EXPECT_EQ(gr::detail::x_tick_major(c.uni, c.x0, c.x1), c.hx) << c.x1;
    // The lower end counts too: raising dmin from 0 to 400 halves the step for 999.9, and -250
    // below 800 widens the span enough to need 200. From 999.9 to 1000 the starting power of ten
    // changes, so the step jumps from 200 to 1000.
    struct YCase {
        float ymax, dmin;
        int gy;
    } ys[] = {// 999.9 starts at 100: 9.999 rounds to 10 and doubles once.
              {800.0f, -250.0f, 200},
              {999.9f, 0.0f, 200},
              {999.9f, 400.0f, 100},
              {1000.0f, 0.0f, 1000},
              {2.5E6f, 0.0f, 1000000}};
    for (const YCase &c : ys)
        EXPECT_EQ(gr::detail::y_tick_major(c.ymax, c.dmin), c.gy) << c.ymax;
}

TEST_F(GraceFile, NamesEmptyListsAndInjection) {
    EXPECT_EQ(gr::detail::grace_file(1), "run1.agr");
    lkrn_run_dimensions::Run_Dimensions.NPATT = 3;
    EXPECT_EQ(gr::detail::grace_file(2), "run1_2.agr");
    lkrn_run_dimensions::Run_Dimensions.NPATT = 12;
    EXPECT_EQ(gr::detail::grace_file(12), "run1_12.agr");
    // Back to one pattern, since the exports below are expected in run1.agr.
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;

    sc.scan(1, 2, 10.0f, 0.5f);
    // There is no COMM here, so the title is kept from its first character. The quote and the
    // backslash are removed, which leaves the @kill text inside the title's own quotes.
    t::Title = "Si\" ; @kill g0 \\";
    gr::Write_Pattern_Export(1, 0, 10.0f, 2);
    const auto l = sc.file_lines("run1.agr");
    ASSERT_GE(l.size(), 2u);
    // Without reflections the set of marks is still declared, with no rows after its type line.
    EXPECT_EQ(l[l.size() - 2], "@target G0.S3");
    EXPECT_EQ(l.back(), "@type xy");
    EXPECT_EQ(l[113], "@    title \" Si ; @kill g0 \" ");

    lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
    // The export above left this file behind; it has to go, or the check below could not tell
    // whether the call without points wrote one.
    fs::remove("run1.agr");
    gr::Write_Pattern_Export(1, 0, 10.0f, 0);
    EXPECT_FALSE(fs::exists("run1.agr"));
    EXPECT_EQ(lkrn_runtime::unit_text(lkrn_run_globals::Listing_Unit).value_or(""),
              " => File run1.agr not written: the pattern has no points\n");
}

} // namespace
