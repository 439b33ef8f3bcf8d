// Splines against scipy's clamped CubicSpline on a measured pattern, derivatives, smoothing
// against numpy's convolution, and the exchange sort with its companions.
#include "plotter-older/core/math.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/text_table.h"

namespace {

TEST(Math, SplineEqualsScipyOnAMeasuredPattern) {
    std::vector<float> x, y;
    std::vector<std::pair<float, double>> at;
    std::vector<std::pair<int, double>> smooth;
    // The first word tells the kind of row: p is a measured point, s an abscissa with its expected
    // spline value, and the rest hold a point number with its expected smoothed value.
    for (const auto &r : test_support::read_text_table("curvista/spline_pbso4.txt", ' ')) {
        if (r[0] == "p") {
            x.push_back(std::stof(r[1]));
            y.push_back(std::stof(r[2]));
        } else if (r[0] == "s") {
            at.emplace_back(std::stof(r[1]), std::stod(r[2]));
        } else {
            smooth.emplace_back(std::stoi(r[1]), std::stod(r[2]));
        }
    }
    // The loops below would pass on empty tables, so the row counts are checked first.
    ASSERT_EQ(x.size(), 50u);
    ASSERT_EQ(at.size(), 148u);
    const int n = 50;
    std::vector<float> y2(n);
    math::derivee_seconde(x, y, n, y2);
    for (auto [xv, want] : at) {
        float v = -1;
        math::splint(x, y, n, y2, xv, v);
        // The tolerance is relative because the intensities are floats, which carry about seven
        // digits.
        EXPECT_NEAR(v, want, 1e-5 * std::abs(want)) << xv;
        float w = -1;
        math::interpolation_cubic_spline(x, y, n, xv, w);
        // The one-call form must equal the two-step one exactly, not just closely.
        EXPECT_EQ(w, v);
    }
    // One pass of the smoothing is the convolution inside the curve.
    std::vector<float> s = y;
    math::smoothing_proc(s, n, 1);
    // 44 of the 50 points are compared: the smoothing reaches three points to either side, so
    // three at each end are not a plain convolution. The point numbers start at 1.
    ASSERT_EQ(smooth.size(), 44u);
    for (auto [i, want] : smooth)
        EXPECT_NEAR(s[i - 1], want, 1e-5 * std::abs(want)) << i;
}

TEST(Math, AStraightLineHasNoCurvatureAndItsSlopeEverywhere) {
    // The uneven spacing makes sure that the intervals are really used; equal steps would hide a
    // mistake there.
    std::vector<float> x = {1, 2, 4, 7, 8}, y, y2(5), dy(5);
    for (float v : x)
        y.push_back(3.0f * v - 2.0f);
    math::derivee_seconde(x, y, 5, y2);
    for (float v : y2)
        EXPECT_NEAR(v, 0.0f, 1e-5f);
    math::derivee_premiere(x, y, 5, dy, y2);
    for (float v : dy)
        EXPECT_NEAR(v, 3.0f, 1e-5f);
    // Too few points, or equal abscissae, give no curvature and no slope.
    std::vector<float> xe = {1, 2, 2, 3}, ye = {1, 5, 6, 2}, e2(4, 9.0f), ed(4, 9.0f);
    math::derivee_seconde(xe, ye, 4, e2);
    // The outputs were filled with 9, so zeros prove that they were written and not just left.
    EXPECT_EQ(e2, std::vector<float>(4, 0.0f));
    math::derivee_premiere(xe, ye, 4, ed, e2);
    EXPECT_EQ(ed, std::vector<float>(4, 0.0f));
    std::vector<float> one = {9.0f};
    math::derivee_seconde(x, y, 1, one);
    EXPECT_EQ(one[0], 0.0f);
    // At a knot the spline gives the tabulated value; an empty interval leaves y.
    float v = 0;
    math::splint(x, y, 5, y2, 4.0f, v);
    // The line gives 3 * 4 - 2 = 10 at x = 4.
    EXPECT_NEAR(v, 10.0f, 1e-5f);
    // Both abscissae are 2, so the interval has width zero and dividing by it would give no
    // number. The output must keep its 42.
    std::vector<float> same = {2, 2}, ys = {1, 3}, zs = {0, 0};
    v = 42.0f;
    math::splint(same, ys, 2, zs, 2.0f, v);
    EXPECT_EQ(v, 42.0f);
}

TEST(Math, SmoothingOfASpikeAConstantAndAShortCurve) {
    std::vector<float> y(21, 0.0f);
    y[10] = 32.0f;
    math::smoothing_proc(y, 21, 1);
    // The weights are 0, 10, 5 and 1 over 32 for distances 0 to 3. A point does not count in its
    // own mean, so the spike vanishes, and 2 * (10 + 5 + 1) = 32 keeps the area.
    EXPECT_EQ(y[10], 0.0f);
    for (int d = 1; d <= 3; ++d) {
        const float want = d == 1 ? 10.0f : d == 2 ? 5.0f : 1.0f;
        EXPECT_EQ(y[10 - d], want);
        EXPECT_EQ(y[10 + d], want);
    }
    std::vector<float> c(12, 4.0f);
    math::smoothing_proc(c, 12, 3);
    // The ends are checked as well: three passes must not pull them away from 4.
    for (float v : c)
        EXPECT_NEAR(v, 4.0f, 1e-5f);
    std::vector<float> s = {1, 9, 2, 8, 3};
    math::smoothing_proc(s, 5, 2);
    // Five points are too few for the smoothing, so the curve comes back as it was.
    EXPECT_EQ(s, (std::vector<float>{1, 9, 2, 8, 3}));
    std::vector<float> k = {1, 9, 2, 8, 3, 7};
    // Zero passes change nothing either.
    math::smoothing_proc(k, 6, 0);
    EXPECT_EQ(k, (std::vector<float>{1, 9, 2, 8, 3, 7}));
}

TEST(Math, ExchangeSortCarriesLabelsAndCompanions) {
    std::vector<float> x = {3, 1, 2}, y = {30, 10, 20}, e1 = {0.3f, 0.1f, 0.2f};
    std::vector<std::string> labels = {"c", "a", "b"};
    std::vector<int> e2 = {3, 1, 2};
    // The types of the labels and the two companions are named in the call. The exchanges made in
    // x must be repeated in the other arrays, or a label would end up beside another point.
    math::classement_par_ordre_croissant<std::string, float, int>(x, y, 3, labels, e1, e2);
    EXPECT_EQ(x, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(y, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(labels, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(e1, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(e2, (std::vector<int>{1, 2, 3}));
    std::vector<float> u = {2, 1}, v = {20, 10};
    // Labels and companions may be left out.
    math::classement_par_ordre_croissant(u, v, 2);
    EXPECT_EQ(v, (std::vector<float>{10, 20}));
}

} // namespace
