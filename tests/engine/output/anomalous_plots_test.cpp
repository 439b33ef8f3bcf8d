/*
 * Checks the writing of anomalous difference patterns: two measured patterns are brought to a
 * common sin(theta)/lambda grid and their observed difference, calculated difference and shifted
 * residual go to a plot file. Small tests first cover the resampling, the Lorentz-polarisation
 * factor and the file names. The fixture then fills pattern 2 as the resonant one and pattern 1 as
 * the reference, and the later tests write the file and read it back. Curves are compared with a
 * stored numpy table, and inputs that allow no scale or grid must give a listing message and no
 * file.
 */
#include "engine/output/anomalous_plots.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace ap = lkrn_anomalous_plots;
namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;
using lkrn_test::Plot_Scenario;

TEST(ResampleOnGrid, InterpolatesOnTheGridAndZeroesTheRest) {
    struct Case {
        std::vector<float> x, y;
        float x0, dx;
        int m;
        std::vector<float> expected;
    } cases[] = {
        // Three targets inside, the fourth element cleared.
        {{0, 1, 2, 3}, {0, 10, 20, 30}, 0.5f, 1.0f, 3, {5, 15, 25, 0}},
        // A target on an input point takes that point's value.
        {{0, 1, 2}, {4, 8, 2}, 0.0f, 1.0f, 3, {4, 8, 2}},
        // Targets beyond the input take the nearer end.
        {{1, 2}, {3, 5}, 0.5f, 1.0f, 3, {3, 4, 5}},
        // More targets than input points.
        {{0, 2}, {0, 4}, 0.0f, 0.5f, 5, {0, 1, 2, 3, 4}},
    };
    // The function works in place: y brings the input values and leaves with the resampled ones.
    // In the last case two inputs become five outputs, with target 0.5 a quarter of the way from 0
    // to 4, which gives 1.
    for (const Case &c : cases) {
        std::vector<float> y = c.y;
        // The vector must hold both the input points and the m targets. The added elements start
        // at -1, so one that was never written would differ from the expected value.
        y.resize(std::max(c.y.size(), static_cast<std::size_t>(c.m)), -1.0f);
        ap::Resample_On_Grid(static_cast<int>(c.x.size()), c.x, y, c.x0, c.dx, c.m);
        ASSERT_EQ(y.size(), c.expected.size());
        for (std::size_t j = 0; j < y.size(); ++j)
            EXPECT_NEAR(y[j], c.expected[j], 1e-6) << c.x0 << " " << j;
    }
}

TEST(AnomalousPlots, LorentzPolarisationAndFileNames) {
    // 2theta 90: cos = sin = 1/sqrt 2, cos 2theta = 0.
    EXPECT_NEAR(ap::detail::lorentz_polarisation(45.0f, 0.5f), 0.707107f, 1e-6);
    EXPECT_NEAR(ap::detail::lorentz_polarisation(45.0f, 0.0f), 1.414214f, 1e-6);
    lkrn_run_globals::Run_File_Names[0] = "an";
    struct Case {
        int p, q;
        const char *name;
    } cases[] = {
        {2, 1, "an_21.cgf"}, {9, 8, "an_98.cgf"}, {12, 1, "an_12_1.cgf"}, {1, 10, "an_1_10.cgf"}};
    // Two single digits are joined directly, as in 21. As soon as one number has two digits an
    // underscore parts them, since 121 could mean 12 and 1 or 1 and 21.
    for (const Case &c : cases)
        EXPECT_EQ(ap::detail::anomalous_file(c.p, c.q, ".cgf"), c.name);
    // The names are global, so the one set here is removed before other tests run.
    lkrn_run_globals::Run_File_Names[0].clear();
}

class AnomalousDifference : public ::testing::Test {
protected:
    void SetUp() override {
        // Pattern 2 resonant, pattern 1 the reference, of different lengths.
        auto &pa = lkrn_work_arrays::Point_Arrays;
        // Pattern 2 runs from 20 to 60 in steps of 0.5 and pattern 1 from 21 to 59.4 in steps of
        // 0.4. The range of pattern 1 lies inside that of pattern 2, and the point counts differ.
        sc.scan(2, 81, 20.0f, 0.5f);
        sc.scan(1, 97, 21.0f, 0.4f);
        // Array columns count from 0, so column 1 is pattern 2. The observed value less its
        // background is y and the calculated one is 0.9 y, so the two intensities stand in the
        // ratio 1 / 0.9.
        for (int i = 0; i < 81; ++i) {
            const float x = pa.TXV(i, 1);
            const float y = 100.0f + 50.0f * std::sin(x / 3.0f);
            pa.Y(i, 1) = y + 10.0f;
            pa.YC(i, 1) = 0.9f * y;
            pa.BK(i, 1) = 10.0f;
        }
        // The reference has another background and a ratio of 1 / 0.95, so the two patterns do not
        // share one scale.
        for (int i = 0; i < 97; ++i) {
            const float x = pa.TXV(i, 0);
            const float y = 80.0f + 30.0f * std::cos(x / 4.0f);
            pa.Y(i, 0) = y + 5.0f;
            pa.YC(i, 0) = 0.95f * y;
            pa.BK(i, 0) = 5.0f;
        }
        t::Pattern_Globals.value(2, 1) = 0.02f;
        t::Pattern_Globals.value(1, 1) = -0.01f;
        t::Lambda[1][0] = t::Lambda[0][0] = 1.54f;
        t::Rpolarz[1] = 0.5f;
        t::Title = "COMM  Resonant Fe K edge";
        lkrn_run_globals::Run_File_Names[1] = "ref";
        lkrn_run_globals::Run_File_Names[2] = "res";
    }
    // A new fixture object is built for each test, so the scenario already exists when SetUp calls
    // scan on it.
    Plot_Scenario sc;
};

TEST_F(AnomalousDifference, FileLayoutAndCurvesAgreeWithNumpy) {
    // The resonant pattern comes first, then the reference, then their point counts in the same
    // order.
    ap::Write_Anomalous_Difference_Patterns(2, 1, 81, 97);
    const auto lines = sc.file_lines("an_21.cgf");
    ASSERT_GT(lines.size(), 26u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "# .CGF (Curvista Graphics file) created by Kestrand:");
    EXPECT_EQ(lines[2], "# 07-03-2026  at 09:05:04");
    EXPECT_EQ(lines[5], "# MAIN LEGEND TEXT:  COMM  Resonant Fe K edge");
    EXPECT_EQ(lines[6], "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)");
    EXPECT_EQ(lines[24], "# NUMBER OF PATTERNS:            3          ");
    EXPECT_EQ(lines[24].size(), 44u);
    EXPECT_EQ(lines[25], "#" + std::string(128, '-'));

    // The numpy reference: grid, observed and calculated differences.
    std::ifstream ref(std::string(LATKERN_TEST_DATA) + "/output/anomalous_difference.txt");
    int m = 0;
    double x0 = 0, x1 = 0;
    ref >> m >> x0 >> x1;
    // The common grid has as many points as the longer pattern. If the reference table cannot be
    // read, m stays 0 and the test stops here, before the minimum of an empty vector is taken.
    ASSERT_EQ(m, 97);
    std::vector<double> grid(m), dobs(m), dcal(m);
    double scale = 0;
    for (int j = 0; j < m; ++j) {
        ref >> grid[j] >> dobs[j] >> dcal[j];
        // The largest magnitude of the two curves sets the tolerance for the y values, as the
        // program works in single precision and the table was read as doubles.
        scale = std::max({scale, std::fabs(dobs[j]), std::fabs(dcal[j])});
    }
    // The residual curve is shifted by E to set it apart from the others. A lowest observed
    // difference of -10, for example, gives a shift of -12.
    const double E = 1.2 * *std::min_element(dobs.begin(), dobs.end());
    // Header ranges: x over the overlap, y from the difference curve.
    float v[4] = {};
    int i1 = 0, i2 = 0;
    // The format skips the 13-character label and then reads four reals and two integers. A return
    // of 0 means the whole line was read; only the first two reals are compared below.
    ASSERT_EQ(
        lkrn_runtime::read_fmt(lines[8], "(13x,4f14.6,2i4)", {v[0], v[1], v[2], v[3], i1, i2}), 0);
    EXPECT_NEAR(v[0], x0, 1e-5);
    EXPECT_NEAR(v[1], x1, 1e-5);
    EXPECT_EQ(lines[8].substr(0, 13), "# XMIN XMAX: ");

    // Three blocks of m points; curve c at block start b.
    const std::vector<std::string> heads = {"# >>>>>>>> PATTERN #:      1",
                                            "#        FILE NAME  :  Observed: res minus ref",
                                            "#            TITLE  :  Delta{Yobs(res)-Yobs(nres)} ",
                                            "#  NUMBER OF POINTS :         97",
                                            "#            MARKER : 4",
                                            "#              SIZE : 1.0",
                                            "#          RGBCOLOR : RGB(  0,  0,255)",
                                            "#             STYLE : 0",
                                            "#         PEN WIDTH : 1",
                                            "#        DATA: X Y  "};
    // These ten heading lines stand at indices 26 to 35, so the first data row is at 36.
    for (std::size_t k = 0; k < heads.size(); ++k)
        EXPECT_EQ(lines[26 + k], heads[k]);
    std::size_t at = 26;
    for (int c = 0; c < 3; ++c) {
        at += 10;
        for (int j = 0; j < m; ++j) {
            const std::string &l = lines[at + static_cast<std::size_t>(j)];
            // Ten columns for x and fourteen for y. The fixed format below relies on this width.
            ASSERT_EQ(l.size(), 24u) << l;
            float x = 0, y = 0;
            ASSERT_EQ(lkrn_runtime::read_fmt(l, "(f10.6,f14.6)", {x, y}), 0);
            // Curve 0 is the observed difference, curve 1 the calculated one, and curve 2 their
            // residual shifted by E.
            const double want = c == 0 ? dobs[j] : c == 1 ? dcal[j] : dobs[j] - dcal[j] + E;
            EXPECT_NEAR(x, grid[j], 2e-6);
            EXPECT_NEAR(y, want, 2e-4 * scale) << c << " " << j;
        }
        at += static_cast<std::size_t>(m) + 1; // and the next separator
    }
    // Each block takes 10 heading lines, 97 points and one closing line, so at ends at 26 + 3 *
    // 108 = 350. The end mark stands at index 349, where the third block would otherwise have its
    // separator, and is the last line.
    EXPECT_EQ(lines[at - 1], "# END OF FILE ");
    EXPECT_EQ(lines.size(), at);
}

// The curves read back by blanks, as the plotter reads them, with the figures of counts
// however large or small: the numpy reference of counts in the hundreds, normalised to a
// monitor (1E-5) and summed to 1E6 times (differences of tens of millions, below zero too).
// Six decimals left normalised differences a figure or two; a million filled the 14 columns
// and ran into the x before it, ten million was asterisks.
TEST_F(AnomalousDifference, CurvesOfAnySizeReadBackByBlanks) {
    std::ifstream ref(std::string(LATKERN_TEST_DATA) + "/output/anomalous_difference.txt");
    int m = 0;
    double x0 = 0, x1 = 0;
    ref >> m >> x0 >> x1;
    ASSERT_EQ(m, 97);
    std::vector<double> grid(m), dobs(m), dcal(m);
    for (int j = 0; j < m; ++j)
        ref >> grid[j] >> dobs[j] >> dcal[j];
    const double E = 1.2 * *std::min_element(dobs.begin(), dobs.end());
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // The observed counts are saved before the first round, because each round overwrites Y. Every
    // factor is applied to these originals, so the factors do not multiply up from one round to
    // the next.
    std::vector<float> y0[2];
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < (c == 0 ? 97 : 81); ++i)
            y0[c].push_back(pa.Y(i, c));
    for (const double factor : {1.0, 1.0e-5, 1.0e6}) {
        SCOPED_TRACE(factor);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < (c == 0 ? 97 : 81); ++i) {
                const float y = y0[c][static_cast<std::size_t>(i)];
                // The saved counts include the background, so it is subtracted before the
                // calculated curve is formed. Observed, calculated and background values all take
                // the same factor, which leaves the ratio between observed and calculated
                // unchanged.
                const float b = c == 0 ? 5.0f : 10.0f;
                pa.Y(i, c) = static_cast<float>(y * factor);
                pa.YC(i, c) = static_cast<float>((c == 0 ? 0.95f : 0.9f) * (y - b) * factor);
                pa.BK(i, c) = static_cast<float>(b * factor);
            }
        ap::Write_Anomalous_Difference_Patterns(2, 1, 81, 97);
        const auto lines = sc.file_lines("an_21.cgf");
        ASSERT_GT(lines.size(), 36u + 3u * 98u);
        double largest = 0;
        // The residual is included because its shift can take it further from zero than the
        // observed curve.
        for (int j = 0; j < m; ++j)
            largest = std::max({largest, std::fabs(dobs[j]), std::fabs(dobs[j] - dcal[j] + E)});
        largest *= factor;
        // The limits are read as blank-separated numbers after the 13-character label, so their
        // column widths may vary with the size of the counts.
        std::istringstream limits(lines[9].substr(13));
        double lo = 0, hi = 0;
        ASSERT_TRUE(limits >> lo >> hi) << lines[9];
        EXPECT_NEAR(hi, *std::max_element(dobs.begin(), dobs.end()) * factor, 1e-5 * largest);
        std::size_t at = 36;
        for (int c = 0; c < 3; ++c) {
            for (int j = 0; j < m; ++j) {
                const std::string &l = lines[at + static_cast<std::size_t>(j)];
                std::istringstream row(l);
                double x = 0, y = 0, rest = 0;
                ASSERT_TRUE(row >> x >> y) << l;
                // A third number on the row would mean that a field had broken up; x and y must be
                // the only two.
                EXPECT_FALSE(row >> rest) << l;
                const double want = factor * (c == 0   ? dobs[j]
                                              : c == 1 ? dcal[j]
                                                       : dobs[j] - dcal[j] + E);
                // Scaling the counts must not move the grid, so x is held to the same tolerance
                // for every factor.
                EXPECT_NEAR(x, grid[j], 2e-6);
                // The tolerance grows and shrinks with the curve. A fixed one would pass almost
                // anything at a factor of 1E-5 and fail on rounding at 1E6.
                ASSERT_NEAR(y, want, 2e-4 * largest) << c << " " << j << " " << l;
            }
            // Steps over the 97 points, the separator and the ten heading lines of the next block.
            at += static_cast<std::size_t>(m) + 11;
        }
    }
}

TEST_F(AnomalousDifference, UndefinedScalesWriteNoFile) {
    // The listing unit is opened first so that the messages can be read back as text at the end.
    lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // With no calculated intensity in the resonant pattern there is nothing to scale its counts
    // by.
    for (int i = 0; i < 81; ++i)
        pa.YC(i, 1) = 0.0f;
    ap::Write_Anomalous_Difference_Patterns(2, 1, 81, 97);
    // The calculated intensity is still zero here, yet the message is about the grid, so the point
    // counts are checked before the intensities.
    ap::Write_Anomalous_Difference_Patterns(2, 1, 1, 1);
    EXPECT_FALSE(fs::exists("an_21.cgf"));
    EXPECT_EQ(lkrn_runtime::unit_text(lkrn_run_globals::Listing_Unit).value_or(""),
              " => File an_21.cgf not written: the resonant pattern has no calculated intensity\n"
              " => File an_21.cgf not written: a common grid needs two points\n");
}

} // namespace
