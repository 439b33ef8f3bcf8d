// Patterns in memory: peak width, merging, background estimation and loading, noisy points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "patterns_test_util.h"

namespace lp = lkrn_patterns;
using pat_test::write_temp;

namespace {

// Builds a pattern from its points, with the intensities doubling as variances. x must not be
// empty and y must have the same length, because front, back and the extremes are read without a
// check. The limits are computed once here, so a test that changes y afterwards has to set y_max
// itself.
lp::Diffraction_Pattern make(std::vector<float> x, std::vector<float> y) {
    lp::Diffraction_Pattern p;
    // The size is taken before x is moved from; the arrays not filled here keep their allocated
    // length.
    lp::Allocate_Diffraction_Pattern(p, static_cast<int>(x.size()));
    p.x = std::move(x);
    p.y = std::move(y);
    p.sigma = p.y;
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.step = p.x.size() > 1 ? p.x[1] - p.x[0] : 0;
    p.y_min = *std::min_element(p.y.begin(), p.y.end());
    p.y_max = *std::max_element(p.y.begin(), p.y.end());
    p.constant_step = true;
    return p;
}

// A constant level makes y_min and y_max equal to it, so level 0 gives a pattern that cannot be
// normalised.
lp::Diffraction_Pattern grid(int n, float first, float step, float level) {
    std::vector<float> x(n), y(n, level);
    for (int i = 0; i < n; ++i)
        x[i] = first + step * static_cast<float>(i);
    return make(x, y);
}

} // namespace

TEST(PeakWidth, TriangleAndFailures) {
    const auto tri = make({3, 4, 5, 6, 7}, {0, 5, 10, 5, 0});
    // Half height is 5 above a background of 0, reached at x = 4 and x = 6, hence a width of 2.
    EXPECT_FLOAT_EQ(lp::Peak_Width_At_Half_Height(tri, 5, 10, 0, 3.0f), 2.0f);
    EXPECT_FALSE(lp::ERR_Patterns);
    // No crossing within the search width: interpolated between i0 - 1 and i0 on both sides.
    const auto wide = make({1, 2, 3, 4, 5, 6}, {8, 9, 10, 9, 8, 7});
    const float w = lp::Peak_Width_At_Half_Height(wide, 3.5f, 10, 0, 1.0f);
    // A width of 0 is a valid result here; failures return -1 and set the flag.
    EXPECT_FALSE(lp::ERR_Patterns);
    // i0 = 3 (x 3 < 3.5 <= 4): left x(2) + (5 - 9) / (10 - 9) = -2; right x(2) + (5 - 9) = -2.
    EXPECT_FLOAT_EQ(w, 0.0f);

    struct Case {
        const char *name;
        lp::Diffraction_Pattern p;
        float x_peak;
    };
    // Each case takes away something the interpolation needs: a second point, a distance between
    // abscissae, a point to the left of the peak, or a difference in intensity. In the flat case
    // the divisor would be 10 - 10 = 0.
    const Case cases[] = {
        {"one point", make({1}, {5}), 1},
        {"equal abscissae", make({1, 1, 2}, {1, 5, 1}), 1},
        {"peak at first point, no crossing", make({1, 2, 3}, {10, 9, 1}), 0.5f},
        {"flat crossing", make({1, 2, 3, 4, 5}, {10, 10, 10, 10, 10}), 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lp::Peak_Width_At_Half_Height(c.p, c.x_peak, 10, 0, 1.0f), -1.0f);
        EXPECT_TRUE(lp::ERR_Patterns);
    }
}

// The points of the merged grid fall on those of the source, so scaling and interpolation must
// give the same intensities back.
TEST(Merge, OnePatternIsItself) {
    auto p = make({10, 10.1f, 10.2f, 10.3f, 10.4f}, {5, 8, 20, 9, 4});
    lp::Diffraction_Pattern m;
    // An empty list of flags selects all the patterns counted.
    lp::Merge_Diffraction_Patterns(std::span(&p, 1), 1, {}, m);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(m.npts, 5);
    // The monitor is the largest intensity of the source, 20, the value the normalised data are
    // scaled back to.
    EXPECT_EQ(m.monitor, 20.0f);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(m.x[i], p.x[i], 1e-5);
        EXPECT_NEAR(m.y[i], p.y[i], 1e-3);
        EXPECT_EQ(m.contributions[i], 1);
    }
}

TEST(Merge, TwoGridsAgainstScipySplines) {
    std::ifstream in(pat_test::data("merge_two.ref"));
    int n = 0;
    in >> n;
    // The reference file holds the number of merged points, then the pairs of both inputs, then
    // one row of x, y and contributions for each merged point. The lambda advances the shared
    // stream, so the order of the calls decides what is read.
    auto take = [&](int count) {
        std::vector<float> x(count), y(count);
        for (int i = 0; i < count; ++i)
            in >> x[i] >> y[i];
        return make(x, y);
    };
    // Elements of a braced list are evaluated from left to right, so the 41 points are read before
    // the 21.
    std::vector<lp::Diffraction_Pattern> ps{take(41), take(21)};
    // The steps are set exactly, because make takes them from a difference of rounded abscissae.
    ps[0].step = 0.05f;
    ps[1].step = 0.1f;
    lp::Diffraction_Pattern m;
    lp::Merge_Diffraction_Patterns(ps, 2, {}, m);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    // The merged grid has the finer step, 0.05, which here belongs to the first pattern.
    EXPECT_FLOAT_EQ(m.step, ps[0].step);
    ASSERT_EQ(m.npts, n);
    // Both patterns are brought to the larger of the two maxima; the variance check below needs
    // the same number.
    const float c = std::max(ps[0].y_max, ps[1].y_max);
    for (int i = 0; i < n; ++i) {
        float x = 0, y = 0;
        int k = 0;
        in >> x >> y >> k;
        ASSERT_NEAR(m.x[i], x, 1e-5);
        // The tolerance is relative, so a reference intensity of 0 has to be met exactly.
        EXPECT_NEAR(m.y[i], y, 1e-3 * std::fabs(y)) << x;
        ASSERT_EQ(m.contributions[i], k) << x;
        // A merged point that no pattern reaches gets a variance of 1 rather than 0.
        if (k == 0) {
            EXPECT_EQ(m.sigma[i], 1.0f);
        }
    }
    // Variances scale with the square of the normalisation: a point of pattern 2 alone.
    const int i_b = n - 1;
    const float f = c / ps[1].y_max;
    EXPECT_FLOAT_EQ(m.sigma[i_b], f * f * ps[1].sigma[20]);

    // Only the flagged pattern.
    const bool only_second[] = {false, true};
    lp::Merge_Diffraction_Patterns(ps, 2, only_second, m);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(m.npts, 21);
    EXPECT_FLOAT_EQ(m.x_min, ps[1].x_min);
}

// Each call breaks one precondition of the merge: a step well above zero, at least one point, and
// a largest intensity that can be divided by. Asking for zero patterns is no error and gives an
// empty result.
TEST(Merge, Failures) {
    lp::Diffraction_Pattern m;
    std::vector<lp::Diffraction_Pattern> ps{grid(5, 1, 0.00001f, 3)};
    // Near 1 a float cannot hold the abscissae finely enough for their difference to be exactly
    // 0.00001, so the step is set by hand.
    ps[0].step = 0.00001f;
    lp::Merge_Diffraction_Patterns(ps, 0, {}, m);
    EXPECT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(m.npts, 0);
    lp::Merge_Diffraction_Patterns(ps, 1, {}, m);
    EXPECT_EQ(lp::ERR_Patterns_Mess, "Step size in the new Pattern was close to zero!");
    ps[0] = lp::Diffraction_Pattern{};
    lp::Merge_Diffraction_Patterns(ps, 1, {}, m);
    EXPECT_EQ(lp::ERR_Patterns_Mess, "Number of Points in the new Pattern was zero!");
    ps[0] = grid(5, 1, 0.1f, 0);
    ps[0].file_name = "zero.dat";
    lp::Merge_Diffraction_Patterns(ps, 1, {}, m);
    EXPECT_TRUE(lp::ERR_Patterns);
    // Patterns are numbered from 1 in the message, and the file name is added in brackets.
    EXPECT_EQ(lp::ERR_Patterns_Mess,
              "Pattern 1 (zero.dat) has a largest intensity of 0 and cannot be normalised");
    EXPECT_EQ(m.npts, 0);
}

TEST(Background, EstimateLevelsAndRanges) {
    auto flat = grid(100, 1, 1, 10);
    // The second argument is the number of smoothing cycles and the third the half width of the
    // average. On a flat pattern neither may change the level.
    lp::Estimate_Background(flat, 3, 2);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    for (float b : flat.background)
        EXPECT_FLOAT_EQ(b, 10);
    auto spike = grid(100, 1, 1, 10);
    spike.y[50] = 1000;
    // make computed y_max before the spike was added, so it is brought up to date here.
    spike.y_max = 1000;
    // One cycle has to take the spike down to 10 without lifting the points beside it.
    lp::Estimate_Background(spike, 1, 2);
    for (float b : spike.background)
        EXPECT_FLOAT_EQ(b, 10);
    // No cycle: the cut-off at mean + 2 (mean - minimum).
    lp::Estimate_Background(spike, 0, 2);
    // The mean is (99 * 10 + 1000) / 100 = 19.9 and the minimum 10, so the spike is cut at 19.9 +
    // 2 * 9.9 = 39.7.
    EXPECT_NEAR(spike.background[50], 10 + 3 * 9.9f, 1e-3);

    struct Case {
        const char *name;
        // An absent limit leaves that side of the range open.
        std::optional<float> lo, hi;
        std::string mess;
        int first, last; // 1-based range of the background
    };
    // The abscissae are 1 to 20, equal to the point numbers. A limit that falls on an abscissa
    // counts from the point before it, so 3 to 10 fills points 2 to 9, and an upper limit of 2
    // ends at point 1, the same as the lower index. A limit between points, such as 10.5, ends at
    // the point below it.
    const Case cases[] = {
        {"between abscissae", std::nullopt, 10.5f, "", 1, 10},
        {"lower within 0.0001", 0.99995f, 10.5f, "", 1, 10},
        {"both off by one", 3.0f, 10.0f, "", 2, 9},
        {"inner upper bound", std::nullopt, 10.0f,
         "Error in total numbers of points into the defined range", 0, 0},
        {"second abscissa", std::nullopt, 2.0f,
         "Lower and Upper index for Xmin and Xmax are the same", 0, 0},
        {"below", std::nullopt, 0.5f, "No background points was determined into the range", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = grid(20, 1, 1, 7);
        // The marker -1 shows whether the call has written to the background.
        p.background.assign(20, -1);
        lp::Estimate_Background(p, 1, 2, c.lo, c.hi);
        EXPECT_EQ(lp::ERR_Patterns_Mess, c.mess);
        for (int i = 1; i <= 20; ++i) {
            // On success the points in the range get the level 7 and those outside it 0. After an
            // error the marker must still be there.
            const float want = c.mess.empty() ? (i >= c.first && i <= c.last ? 7.0f : 0.0f) : -1.0f;
            EXPECT_EQ(p.background[i - 1], want) << i;
        }
    }
    lp::Diffraction_Pattern empty;
    lp::Estimate_Background(empty, 1, 2);
    EXPECT_EQ(lp::ERR_Patterns_Mess, "No Pattern points are defined");
    lp::Estimate_Background(flat, 1, 0);
    EXPECT_EQ(lp::ERR_Patterns_Mess, "The half width of the background average must be at least 1");
}

TEST(NoisyPoints, CriterionAndReport) {
    const auto dir = std::filesystem::temp_directory_path() / "latkern_patterns_noisy";
    std::filesystem::create_directories(dir);
    const auto old = std::filesystem::current_path();
    // The report goes to NoisyPoints.inf in the current directory, so the test moves to a folder
    // of its own and goes back at the end. The checks in between are not fatal, as an early return
    // would leave later tests in this folder.
    std::filesystem::current_path(dir);
    struct Case {
        std::vector<float> y;
        int noisy;
        float middle;
    };
    // With neighbours of 100 the limit is 8 * sqrt(100) = 80. A middle of 300 differs by 200 and
    // is replaced, 150 differs by 50 and stays, and 180 differs by exactly 80 and still counts as
    // noisy. The rising edge stays, being monotonic. The last case exceeds its limit of 69.3 with
    // 400 and 200, yet must keep its 300 beside a neighbour of zero counts.
    const Case cases[] = {
        {{100, 100, 300, 100, 100}, 1, 100}, {{100, 100, 150, 100, 100}, 0, 150},
        {{100, 100, 180, 100, 100}, 1, 100}, {{10, 20, 1000, 1001, 1002}, 0, 1000},
        {{100, 0, 300, 100, 100}, 0, 300},
    };
    for (const auto &c : cases) {
        auto p = make({1, 2, 3, 4, 5}, c.y);
        // The start value -1 proves that a count of 0 was set by the call.
        int count = -1;
        lp::Remove_Noisy_Points(p, count);
        EXPECT_FALSE(lp::ERR_Patterns);
        EXPECT_EQ(count, c.noisy);
        EXPECT_EQ(p.y[2], c.middle);
    }
    // An old report is removed first, so the text compared below comes from the next call.
    std::filesystem::remove("NoisyPoints.inf");
    auto p = make({1, 2, 3, 4, 5}, {100, 100, 300, 100, 100});
    // The blanks at the end of the title must not reach the heading of the report.
    p.title = "Spiky  ";
    int count = 0;
    lp::Remove_Noisy_Points(p, count, true);
    std::ifstream in("NoisyPoints.inf", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    // The text is compared byte for byte, blanks at line ends included. The number in brackets is
    // the replacement, 0.5 * (100 + 100) = 100.
    const std::string want = " => Analysis of Noisy points of Pattern Spiky\n"
                             "\n"
                             "\n"
                             " => A Noisy point means the following:\n"
                             "\n"
                             "        NoMono .and. Iosci = .true. \n"
                             "\n"
                             " where:\n"
                             "\n"
                             "     ci2 : counts at          left-left position\n"
                             "     ci1 : counts at               left position\n"
                             "     cc  : counts at            current position\n"
                             "     cd1 : counts at              right position\n"
                             "     cd2 : counts at              right position\n"
                             "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)\n"
                             "     dif1: cc -2.0*ci1+ci2\n"
                             "     dif2: cc -2.0*cd1+cd2\n"
                             "    Iosci: .not.(dif1 < sc .or. dif2 < sc)\n"
                             "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2\n"
                             "  cc(new): 0.5*(ci1+cd1)\n"
                             "\n"
                             "   Counts-left:    100   100 Counts:    300 (   100) Counts-right: "
                             "   100   100\n"
                             "\n"
                             " => Only one noisy point was found for this Pattern!\n";
    EXPECT_EQ(got.str(), want);
    // Two noisy points and the plural closing line.
    p = make({1, 2, 3, 4, 5, 6, 7, 8, 9}, {100, 100, 300, 100, 100, 100, 300, 100, 100});
    lp::Remove_Noisy_Points(p, count, true);
    EXPECT_EQ(count, 2);
    std::ifstream in2("NoisyPoints.inf");
    std::string line, last;
    while (std::getline(in2, line))
        last = line;
    EXPECT_EQ(last, " => A   2 noisy points were found for this Pattern!");
    // A report that cannot be written: a folder of that name.
    std::filesystem::remove("NoisyPoints.inf");
    // A directory cannot be opened for writing as a file, which forces the error without touching
    // permissions.
    std::filesystem::create_directory("NoisyPoints.inf");
    p = make({1, 2, 3, 4, 5}, {100, 100, 300, 100, 100});
    lp::Remove_Noisy_Points(p, count, true);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error opening the file: NoisyPoints.inf");
    // The noisy point is still counted when the report fails.
    EXPECT_EQ(count, 1);
    std::filesystem::remove("NoisyPoints.inf");
    lp::Diffraction_Pattern none;
    lp::Remove_Noisy_Points(none, count, true);
    EXPECT_EQ(lp::ERR_Patterns_Mess, "No Pattern points are defined");
    // An empty pattern is refused before the report is created.
    EXPECT_FALSE(std::filesystem::exists("NoisyPoints.inf"));
    std::filesystem::current_path(old);
}

TEST(Background, InterpolatePolynomialAndFile) {
    auto p = grid(31, 0, 1, 0);
    // Two points are in use; the third slot is room for the end point that the call adds at the
    // last abscissa.
    std::vector<float> val{100, 200, 0}, pos{10, 20, 0};
    lp::Interpolate_Background(p, val, pos, 2);
    for (int i = 0; i <= 30; ++i) {
        // Outside the given positions the nearest value is held: 100 up to x = 10, then 10 more
        // per unit, then 200 from x = 20.
        const float want = i <= 10 ? 100.0f : i <= 20 ? 100.0f + 10.0f * (i - 10) : 200.0f;
        EXPECT_FLOAT_EQ(p.background[i], want) << i;
    }
    EXPECT_EQ(pos[2], 30.0f); // the end point
    // A first position below x_min fills nothing first; close positions give a flat piece.
    p = grid(11, 0, 1, 0);
    std::vector<float> v2{50, 60, 70}, p2{-10, 10, 10.00001f};
    lp::Interpolate_Background(p, v2, p2, 3);
    // x = 0 lies halfway between -10 and 10, hence halfway between 50 and 60.
    EXPECT_FLOAT_EQ(p.background[0], 55.0f);
    EXPECT_FLOAT_EQ(p.background[10], 60.0f);

    p = make({0, 50, 100}, {1, 1, 1});
    const float c[] = {100, 10};
    lp::Polynomial_Background(p, 50, c, 2);
    // The variable of the polynomial is x / 50 - 1, which is -1, 0 and 1 at the three points: 100
    // - 10, 100 and 100 + 10.
    EXPECT_EQ(p.background, (std::vector<float>{90, 100, 110}));
    EXPECT_TRUE(p.background_allocated && p.background_in_use);
    // Without coefficients the background is set to zero and does not keep its earlier values.
    lp::Polynomial_Background(p, 50, c, 0);
    EXPECT_EQ(p.background, (std::vector<float>{0, 0, 0}));
    // The origin is a divisor, so 0 is refused.
    lp::Polynomial_Background(p, 0, c, 2);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " The origin of a polynomial background must not be 0");

    p = grid(41, 0, 1, 0);
    // Lines starting with ! or #, indented or not, empty lines and text after a value pair are
    // skipped, which leaves three points.
    const auto f = write_temp("bg.dat", "! points\n  # indented comment\n10 100\n\n20 150 ! mid\n"
                                        "30 120\n");
    // Blanks after the file name are dropped, and the mode is accepted in lower case.
    lp::Load_Background_File(f + "  ", "int", p);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_FLOAT_EQ(p.background[15], 125.0f);
    EXPECT_FLOAT_EQ(p.background[25], 135.0f);
    // Beyond the last position, 30, the value 120 is held up to the end of the pattern.
    EXPECT_FLOAT_EQ(p.background[40], 120.0f);
    lp::Load_Background_File(write_temp("pol.dat", "100 0\n10 0\n"), "POLYNOMIAL", p);
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    // The first number of each line is a coefficient; with an origin of 50 the value at x = 40 is
    // 100 + 10 * (0.8 - 1) = 98.
    EXPECT_FLOAT_EQ(p.background[40], 100 + 10 * (40.0f / 50 - 1));

    struct Case {
        std::string file, mode, mess;
    };
    // A wrong mode is refused even for a good file. One number alone on a line is a reading error,
    // while a file of comments reads well and fails for having no points.
    const Case cases[] = {
        {f, "XYZ", " Not a valid mode"},
        {write_temp("one.dat", "10\n"), "INT", " Error reading background file!"},
        {write_temp("none.dat", "! nothing\n"), "INT",
         " No background points in the file: " + write_temp("none.dat", "! nothing\n")},
        {f + ".missing", "INT", " The file " + f + ".missing doesn't exist"},
    };
    for (const auto &k : cases) {
        // The marker -5 shows that a refused call leaves the earlier background in place.
        p.background.assign(41, -5);
        lp::Load_Background_File(k.file, k.mode, p);
        EXPECT_TRUE(lp::ERR_Patterns);
        EXPECT_EQ(lp::ERR_Patterns_Mess, k.mess);
        EXPECT_EQ(p.background[0], -5.0f);
    }
}
