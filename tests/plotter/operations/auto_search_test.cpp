// The automatic search: its stages on the PbSO4 X-ray pattern against scipy (the clamped-spline
// resampling, the smoothed derivative), its peaks against scipy's most prominent maxima and
// gemmi's reflections of the refined cell, the background points' rules, hand fixtures of the
// peak steps, and the result files with their refusals.
#include "plotter/operations/auto_search.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "library/runtime/format.h"
#include "plotter/operations/peak_detection.h"
#include "tests/plotter/pbso4_fixture.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Records_Test;
using lkrn_test_support::reference_column;

// Holds several named sections, read with reference_column(file, section, column): "ys" for the
// resampling, "dy" for the derivative, "peak" for the maxima and "refl" for the reflections.
const std::string Search_Ref = "pbso4_search_20_35.txt";

class Auto_Search : public Records_Test {
protected:
    void SetUp() override {
        Records_Test::SetUp();
        // The settings are global, so they are put back to their defaults before each test;
        // otherwise one test could change the peaks of the next.
        p::Search_Settings = {};
    }
    // The window of a pattern as the search cuts it.
    static void window(const p::Diffraction_Pattern &q, float lo, float hi, std::vector<float> &xw,
                       std::vector<float> &yw) {
        // Both limits belong to the window, so 20 to 35 gives the 601 points asserted below.
        // Points are appended, so the output vectors must come in empty.
        for (std::size_t i = 0; i < q.x.size(); ++i)
            if (q.x[i] >= lo && q.x[i] <= hi) {
                xw.push_back(q.x[i]);
                yw.push_back(q.y[i]);
            }
    }
    // A Gaussian of height h at x0 (sigma s) on a flat background b, x from x0 - 1 to x0 + 1.
    static void gaussian(p::Diffraction_Pattern &q, float x0, float s, float h, float b,
                         float step = 0.02f) {
        const int n = static_cast<int>(std::lround(2.0f / step)) + 1;
        lkrn_patterns::Allocate_Diffraction_Pattern(q, n);
        for (int i = 0; i < n; ++i) {
            // The start is rounded to a multiple of the step, so the centre need not be a grid
            // point. For x0 = 30.013 and step 0.02 the grid starts at 29.02 and the centre lies
            // between 30.00 and 30.02.
            const float x = std::round((x0 - 1.0f) / step) * step + static_cast<float>(i) * step;
            q.x[static_cast<std::size_t>(i)] = x;
            q.y[static_cast<std::size_t>(i)] =
                b + h * std::exp(-0.5f * (x - x0) * (x - x0) / (s * s));
        }
    }
    // An absent file reads as "<missing>", which lets a test check that a file was not written
    // with the same comparison as for its content.
    std::string file(const char *name) { return read_file(start / name); }
};

TEST_F(Auto_Search, StagesEqualScipyOnTheRealPattern) {
    load_pbso4();
    std::vector<float> xw, yw, xs, ys, dy, d2;
    window(p::Profile_List.Profiles[0], 20, 35, xw, yw);
    const int n = static_cast<int>(xw.size());
    ASSERT_EQ(n, 601);
    p::Resample_Window(xw, yw, n, xs, ys);
    const auto rx = reference_column(Search_Ref, "ys", 1),
               ry = reference_column(Search_Ref, "ys", 2);
    ASSERT_EQ(rx.size(), xs.size());
    // The allowed error is relative to the highest intensity in the window, as an absolute one
    // would depend on the scale of the counts.
    const float top = *std::max_element(yw.begin(), yw.end());
    for (std::size_t k = 0; k < xs.size(); ++k) {
        ASSERT_NEAR(xs[k], rx[k], 1e-5) << k + 1;
        ASSERT_NEAR(ys[k], ry[k], 1e-5 * top) << k + 1;
    }
    // Odd points fall on the measured ones.
    EXPECT_FLOAT_EQ(xs[2 * 100], xw[100]);

    p::Search_Derivatives(xs, ys, 1, dy, d2);
    // With n = 601 this is 1200, the length of the derivative on the doubled grid and the bound
    // handed on to the selection of background points.
    const int m = 2 * n - 2;
    ASSERT_EQ(static_cast<int>(dy.size()), m);
    // Column 0 holds the 1-based index of each reference value, hence the - 1 below. There are six
    // values fewer than in dy, so the rows must be matched by this index and not by their
    // position.
    const auto ri = reference_column(Search_Ref, "dy", 0),
               rd = reference_column(Search_Ref, "dy", 1);
    ASSERT_EQ(static_cast<int>(rd.size()), m - 6);
    double big = 0;
    for (double v : rd)
        big = std::max(big, std::fabs(v));
    for (std::size_t i = 0; i < rd.size(); ++i)
        ASSERT_NEAR(dy[static_cast<std::size_t>(ri[i]) - 1], rd[i], 1e-4 * big) << ri[i];

    // Background points: measured points 2..n-1, at most one in each of int(sqrt n) intervals,
    // each the mean of three intensities.
    p::Search_Derivatives(xs, ys, 3, dy, d2);
    std::vector<float> bx, by;
    int nbg = 0;
    p::Select_Background_Points(xw, yw, n, dy, m, bx, by, nbg);
    ASSERT_GE(nbg, 2);
    // The square root of 601 is about 24.5, cut to 24 intervals of 0.625 degrees each.
    const int nb = 24;
    std::vector<int> per_interval(nb, 0);
    for (int b = 0; b < nbg; ++b) {
        // An exact match is intended: a background point keeps the abscissa of its measured point
        // unchanged. If none matched, t would be 601 and the upper limit below would fail before
        // yw is read.
        const auto t = static_cast<std::size_t>(
            std::find(xw.begin(), xw.end(), bx[static_cast<std::size_t>(b)]) - xw.begin());
        ASSERT_GE(t, 1u);
        ASSERT_LE(t, static_cast<std::size_t>(n - 2));
        EXPECT_FLOAT_EQ(by[static_cast<std::size_t>(b)], (yw[t] + yw[t - 1] + yw[t + 1]) / 3.0f);
        int j = 0;
        // Finds the interval of the point: for 20.7 the first boundary, 20.625, is passed and the
        // second, 21.25, is not, so j is 1. The last point allowed lies below 35, which keeps j
        // within the 24 counters.
        while ((static_cast<float>(j + 1) * 15.0f) / nb + 20.0f <= xw[t])
            ++j;
        ++per_interval[static_cast<std::size_t>(j)];
    }
    for (int c : per_interval)
        EXPECT_LE(c, 1);
}

TEST_F(Auto_Search, PeaksOfTheRealPatternLieOnReflections) {
    load_pbso4();
    const auto &q = p::Profile_List.Profiles[0];
    p::Search_Result r;
    p::Auto_Search_Profile(q, 20, 35, " ", r);
    ASSERT_FALSE(p::search_failed) << p::search_message;
    ASSERT_GT(r.count, 0);
    std::printf("peaks found between 20 and 35 degrees: %d\n", r.count);
    // Each reference maximum needs a found peak within 0.025 degrees, one step of the data. The
    // loop after it checks the other direction, so neither missed nor invented peaks go unnoticed.
    for (double want : reference_column(Search_Ref, "peak", 0)) {
        double best = 1e9;
        for (float x : r.position)
            best = std::min(best, std::fabs(x - want));
        EXPECT_LE(best, 0.025 + 1e-6) << "maximum at " << want;
    }
    const auto refl = reference_column(Search_Ref, "refl", 0);
    for (float x : r.position) {
        double best = 1e9;
        for (double t : refl)
            best = std::min(best, std::fabs(x - t));
        EXPECT_LE(best, 0.1) << "peak at " << x;
    }
    // The file: three header lines and the peaks in fields of 15.
    const std::string text = file("peak.aps");
    const std::string head = "! Data file: " + lkrn_test_support::Pbso4_Xye +
                             "\n! Format:    " + q.instrument_label +
                             "\n! peak_position   peak_intensity   background\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    // One line is three fields of 15 characters and the line end, 46 in all.
    EXPECT_EQ(
        text.substr(head.size(), 46),
        lkrn_runtime::write_fmt("(3f15.5)", {r.position[0], r.intensity[0], r.background[0]}) +
            "\n");
    EXPECT_EQ(file("background.xy"), "<missing>");

    // The satellite mode of a profile without calculated values finds the same.
    p::Search_Result s;
    p::Auto_Search_Profile(q, 20, 35, "satellites", s);
    EXPECT_EQ(s.position, r.position);
    EXPECT_EQ(s.intensity, r.intensity);
}

TEST_F(Auto_Search, BackgroundModeWritesOnlyItsFile) {
    load_pbso4();
    const auto &q = p::Profile_List.Profiles[0];
    p::Search_Result r;
    p::Auto_Search_Profile(q, 20, 35, "background", r);
    ASSERT_FALSE(p::search_failed) << p::search_message;
    ASSERT_GE(r.count, 2);
    // In this mode position and intensity carry the background points themselves, so the separate
    // background vector stays empty.
    EXPECT_TRUE(r.background.empty());
    std::string want = "! Data file: " + lkrn_test_support::Pbso4_Xye +
                       "\n! Format:    " + q.instrument_label +
                       "\n! position      background_value\n";
    for (int i = 0; i < r.count; ++i)
        want += lkrn_runtime::write_fmt("(2f15.5)", {r.position[static_cast<std::size_t>(i)],
                                                     r.intensity[static_cast<std::size_t>(i)]}) +
                "\n";
    EXPECT_EQ(file("background.xy"), want);
    EXPECT_EQ(file("peak.aps"), "<missing>");
}

TEST_F(Auto_Search, RefusalsWriteNothing) {
    auto &q = p::Profile_List.Profiles[0];
    gaussian(q, 30.013f, 0.1f, 1000, 100);
    const struct {
        float lo, hi;
        const char *message;
    } cases[] = {{29.5f, 29.55f, p::Too_Few_Background_Points},
                 {0, 28.5f, p::Too_Few_Background_Points}};
    // The data start at 29.02, so the window ending at 28.5 holds no point and the narrow one only
    // a few; both must end in the same refusal.
    for (const auto &c : cases) {
        p::Search_Result r;
        p::Auto_Search_Profile(q, c.lo, c.hi, " ", r);
        EXPECT_TRUE(p::search_failed);
        EXPECT_EQ(p::search_message, c.message);
        EXPECT_EQ(r.count, 0);
    }
    // A window right of the data starts at the first point.
    p::Search_Result r;
    p::Auto_Search_Profile(q, 40, 50, "background", r);
    EXPECT_FALSE(p::search_failed) << p::search_message;
    EXPECT_GE(r.count, 2);
    // Cleared so that the check for a missing file further down speaks of the refused search and
    // not of this successful one.
    std::filesystem::remove(start / "background.xy");

    // Repeated abscissae.
    q.x[10] = q.x[9];
    p::Auto_Search_Profile(q, 0, 100, "background", r);
    EXPECT_TRUE(p::search_failed);
    EXPECT_EQ(p::search_message, " Repeated abscissae in the profile, peak search impossible!");
    EXPECT_EQ(file("peak.aps"), "<missing>");
    EXPECT_EQ(file("background.xy"), "<missing>");

    // A peak too low above its background is found and then dropped: no failure, and an
    // existing file stays as it was.
    write_file(start / "peak.aps", "old\n");
    // Refills the whole pattern, which also removes the repeated abscissa. A height of 10 on a
    // background of 1000 is only one percent above it.
    gaussian(q, 30.013f, 0.1f, 10, 1000);
    p::Auto_Search_Profile(q, 0, 100, " ", r);
    EXPECT_FALSE(p::search_failed) << p::search_message;
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(file("peak.aps"), "old\n");
}

TEST_F(Auto_Search, GaussianGivesOneCandidateBetweenGridPoints) {
    auto &q = p::Profile_List.Profiles[0];
    gaussian(q, 30.013f, 0.1f, 1000, 100);
    // The whole pattern serves as the window, so the stages called by hand work on the same points
    // as the full search from 0 to 100 further down.
    std::vector<float> xw(q.x), yw(q.y), xs, ys, dy, d2, bx, by, pos, inten;
    const int n = static_cast<int>(xw.size());
    p::Resample_Window(xw, yw, n, xs, ys);
    p::Search_Derivatives(xs, ys, 3, dy, d2);
    const int m = 2 * n - 2;
    int nbg = 0, count = 0;
    p::Select_Background_Points(xw, yw, n, dy, m, bx, by, nbg);
    ASSERT_GE(nbg, 2);
    p::Find_Peaks_And_Shoulders(xs, ys, dy, d2, m, bx, nbg, 0.02f, 2.0f, pos, inten, count);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(pos[0], 30.013f, 0.002f);
    // The position must not be a value of the resampled grid: it has to be interpolated between
    // grid points, which is how it gets within 0.002 of the centre with a step of 0.02.
    EXPECT_EQ(std::find(xs.begin(), xs.end(), pos[0]), xs.end());

    p::Search_Result r;
    p::Auto_Search_Profile(q, 0, 100, " ", r);
    ASSERT_EQ(r.count, 1);
    // The stages called one by one and the complete search must agree exactly, so the search may
    // not alter the position after it is found.
    EXPECT_EQ(r.position[0], pos[0]);
    EXPECT_NEAR(r.background[0], 100.0f, 2.0f);
}

TEST_F(Auto_Search, SatellitesAreWhatTheCalculationLeaves) {
    // Two Gaussians, the one at 30 explained by the calculated profile.
    auto &q = p::Profile_List.Profiles[0];
    gaussian(q, 30.013f, 0.05f, 1000, 100);
    for (std::size_t i = 0; i < q.x.size(); ++i) {
        const float d = q.x[i] - 30.5f;
        // 0.0025 is the square of the width 0.05, so the second peak is as wide as the first.
        const float second = 400 * std::exp(-0.5f * d * d / 0.0025f);
        // Must come before y gets the second peak. The calculated profile is the first Gaussian on
        // a background of 20, so taking its net part away from y leaves a flat 100 and the peak at
        // 30.5.
        q.calculated[i] = q.y[i] - 100 + 20;
        q.background[i] = 20;
        q.y[i] += second;
    }
    p::Search_Result peaks, satellites;
    p::Auto_Search_Profile(q, 0, 100, " ", peaks);
    ASSERT_EQ(peaks.count, 2) << p::search_message;
    p::Auto_Search_Profile(q, 0, 100, "satellites", satellites);
    ASSERT_EQ(satellites.count, 1) << p::search_message;
    EXPECT_NEAR(satellites.position[0], 30.5f, 0.005f);
}

TEST_F(Auto_Search, BackgroundChecksAndDoublets) {
    // A peak at or left of the first background point gets -1 and is dropped.
    const std::vector<float> bx{2, 5, 8}, by{10, 10, 10};
    // The peak at 2 coincides with the first background point and gets -1; the one at 6 lies
    // between the points at 5 and 8 and gets 10.
    std::vector<float> pos{2, 6}, inten{50, 50}, bg;
    p::Background_Under_Peaks(pos, 2, bx, by, 3, bg);
    EXPECT_EQ(bg, (std::vector<float>{-1, 10}));
    std::vector<float> xs, ys;
    for (int i = 0; i < 20; ++i) {
        xs.push_back(static_cast<float>(i) * 0.5f);
        ys.push_back(50);
    }
    // Index 13 is x = 6.5, the grid point after the peak at 6.0. With a background of 10 the limit
    // is 15, so the second peak is dropped although its own intensity is 50, and no peak remains.
    ys[13] = 15.0f; // equal to background * 1.5 after 6.0: not strictly above
    int count = 2;
    p::Check_Peak_Intensities(pos, inten, bg, count, xs, ys, 19, 0.5f);
    EXPECT_EQ(count, 0);

    // Cu doublets: the partner at half the net height goes, also in a row of three.
    const struct {
        std::vector<float> pos, inten;
        // Type 2 removes the partners and type 1 leaves the same pair alone. In the row of three,
        // 40.208 goes as the partner of 40.104 even though that one is removed as well; a height
        // of 90 is too far from half of 100 to count.
        int type;
        std::vector<float> kept;
    } cases[] = {{{40.0f, 40.104f}, {100, 50}, 2, {40.0f}},
                 {{40.0f, 40.104f}, {100, 50}, 1, {40.0f, 40.104f}},
                 {{40.0f, 40.104f, 40.208f}, {100, 50, 25}, 2, {40.0f}},
                 {{40.0f, 40.104f}, {100, 90}, 2, {40.0f, 40.104f}}};
    for (const auto &c : cases) {
        // The lists are shortened in place, so each case works on copies. A background of zero
        // makes the net heights equal to the intensities given.
        std::vector<float> p_ = c.pos, i_ = c.inten, b_(c.pos.size(), 0.0f);
        int k = static_cast<int>(p_.size());
        p::Remove_Ka2_Doublets(p_, i_, b_, k, c.type);
        EXPECT_EQ(p_, c.kept);
        EXPECT_EQ(k, static_cast<int>(c.kept.size()));
    }

    // The two companion lists must follow the keys: 1, 2, 3 came from places 2, 3 and 1, so 10,
    // 20, 30 becomes 20, 30, 10.
    std::vector<float> keys{3, 1, 2}, comp{10, 20, 30}, second{7, 8, 9};
    p::Sort_Points_Ascending(keys, comp, 3, second);
    EXPECT_EQ(keys, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(comp, (std::vector<float>{20, 30, 10}));
    EXPECT_EQ(second, (std::vector<float>{8, 9, 7}));
}

} // namespace
