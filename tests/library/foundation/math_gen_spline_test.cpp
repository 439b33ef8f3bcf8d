// Tests of the cubic splines, table derivatives, smoothing and points on a segment.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace mg = lkrn_math_general;
using lkrn_dense_matrix::Dense_Matrix;

namespace {

// Each line of the file is a tag, a count and that many numbers, and the tag becomes the key; a
// tag met twice keeps its last row. A file that does not open gives an empty map rather than an
// error, so the caller has to check a size before it indexes.
std::map<std::string, std::vector<float>> spline_fixture() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/math_gen/spline.txt");
    std::map<std::string, std::vector<float>> m;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        std::size_t n;
        s >> tag >> n;
        std::vector<float> v(n);
        for (auto &x : v) {
            double d;
            s >> d;
            x = static_cast<float>(d);
        }
        m[tag] = v;
    }
    return m;
}

} // namespace

TEST(MathGenSpline, NaturalAndClampedAgainstScipy) {
    auto f = spline_fixture();
    // A missing tag would be added here as an empty vector. Later lookups may insert more tags,
    // yet these references stay valid, since a std::map never moves its elements.
    const auto &x = f["x"], &y = f["y"], &q = f["query"];
    // This has to stop the test before the loops below, which index ten knots without looking at
    // the sizes.
    ASSERT_EQ(x.size(), 10u);
    const int n = 10;
    struct Ends {
        std::string tag;
        float yp1, ypn;
    };
    // End slopes above 1.0E30 ask for a free end, where the second derivative is zero; the natural
    // case passes two different values above that limit. The clamped case passes true slopes, 1.5
    // at the first knot and -0.75 at the last.
    for (const auto &c : {Ends{"natural", 2.0E30f, 1.0E31f}, Ends{"clamped", 1.5f, -0.75f}}) {
        std::vector<float> y2(10);
        mg::spline(x, y, n, c.yp1, c.ypn, y2);
        const auto &ref2 = f[c.tag + "_y2"];
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y2[i], ref2[i], 2E-5) << c.tag << " knot " << i;
        const auto &refv = f[c.tag + "_values"];
        for (std::size_t k = 0; k < q.size(); ++k)
            EXPECT_NEAR(mg::splint(x, y, y2, n, q[k]), refv[k], 5E-6) << c.tag << " at " << q[k];
        // A knot gives its own value.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(mg::splint(x, y, y2, n, x[i]), y[i], 1E-6);
    }
}

TEST(MathGenSpline, StraightLines) {
    // The gaps are uneven (1, 1.5, 0.5 and 2), so a formula that took equal spacing would not
    // reproduce the line.
    const std::vector<float> x{0, 1, 2.5f, 3, 5}, y{1, 3, 6, 7, 11}; // y = 2x + 1
    // The 9s show up as failures if a call leaves an entry unwritten, because the expected second
    // derivatives are 0.
    std::vector<float> y2(5, 9.0f), d2(5, 9.0f), d1(5);
    mg::spline(x, y, 5, 2.0E30f, 2.0E30f, y2);
    for (float v : y2)
        EXPECT_NEAR(v, 0.0f, 1E-5);
    // Both points lie outside the table, which runs from 0 to 5. The end intervals are continued,
    // so the line still holds: 2 * -2 + 1 = -3 and 2 * 8 + 1 = 17.
    EXPECT_NEAR(mg::splint(x, y, y2, 5, -2.0f), -3.0f, 1E-4);
    EXPECT_NEAR(mg::splint(x, y, y2, 5, 8.0f), 17.0f, 1E-4);
    mg::second_derivative(x, y, 5, d2);
    for (float v : d2)
        EXPECT_NEAR(v, 0.0f, 1E-5);
    mg::first_derivative(x, y, d2, 5, d1);
    EXPECT_FALSE(mg::ERR_MathGen);
    for (float v : d1)
        EXPECT_NEAR(v, 2.0f, 1E-5);
    // yp1 = 1.0E30 is a clamped end of that slope, not a free one.
    mg::spline(x, y, 5, 1.0E30f, 2.0E30f, y2);
    // The first interval has slope 2, so an end slope of 1.0E30 needs a second derivative of that
    // order at the knot. A free end would give 0 there.
    EXPECT_GT(std::abs(y2[0]), 1.0E28f);
}

// A repeated abscissa divides a table and each part is splined on its own: with given end
// slopes (free ends at the repeat) and with the end-interval slopes of second_derivative,
// against scipy's CubicSpline part by part (scripts/fixtures/make_repeated_knot_fixture.py).
// One repeat made every second derivative, and so every interpolated value, NaN.
TEST(MathGenSpline, ARepeatedAbscissaDividesTheTableAsScipyDoes) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/export_repeated.txt");
    ASSERT_TRUE(in);
    int cases = 0;
    // A case takes three lines: the knots as x y pairs, then the values for the slopes of
    // second_derivative, then those for the given slopes 0.5 and -2. An incomplete group ends the
    // loop, and the count at the end of the test catches a file that is too short.
    for (std::string points, clamped, given;
         std::getline(in, points) && std::getline(in, clamped) && std::getline(in, given);
         ++cases) {
        SCOPED_TRACE(points.substr(0, 40));
        std::istringstream sp(points), sc(clamped), sg(given);
        std::vector<float> x, y;
        for (float a, b; sp >> a >> b;) {
            x.push_back(a);
            y.push_back(b);
        }
        const int n = static_cast<int>(x.size());
        const float step = (x.back() - x.front()) / static_cast<float>(n - 1);
        std::vector<float> d2(x.size()), y2(x.size());
        mg::second_derivative(x, y, n, d2);
        mg::spline(x, y, n, 0.5f, -2.0f, y2);
        for (int i = 0; i < n; ++i) {
            double want_c = 0, want_g = 0;
            ASSERT_TRUE(sc >> want_c && sg >> want_g);
            const float at = x.front() + static_cast<float>(i) * step;
            // The tolerance is a fraction of the reference, so the fixture has to hold positive
            // values: a negative one would make the bound negative and fail even on an exact
            // match.
            EXPECT_NEAR(mg::splint(x, y, d2, n, at), want_c, 2e-5 * want_c) << at;
            EXPECT_NEAR(mg::splint(x, y, y2, n, at), want_g, 2e-5 * want_g) << at;
        }
        // beyond the ends: finite, the end knot's value where the end is a repeat
        for (const float out : {x.front() - 0.5f, x.back() + 0.5f}) {
            EXPECT_TRUE(std::isfinite(mg::splint(x, y, d2, n, out))) << out;
            EXPECT_TRUE(std::isfinite(mg::splint(x, y, y2, n, out))) << out;
        }
        // When the last two abscissae are equal, the last part is a single knot with no interval
        // to continue, so the value beyond it stays at y.back() exactly.
        if (x[n - 1] == x[n - 2]) {
            EXPECT_EQ(mg::splint(x, y, d2, n, x.back() + 0.5f), y.back());
        }
    }
    EXPECT_EQ(cases, 4);
}

TEST(MathGenSpline, FirstDerivativeRefusesDegenerateTables) {
    // The 7s must survive both refused calls, for one point and for an interval of zero width.
    std::vector<float> d1{7, 7, 7};
    mg::first_derivative(std::vector<float>{1}, std::vector<float>{2}, std::vector<float>{0}, 1,
                         d1);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " first_derivative: needs two points or more with distinct abscissae");
    EXPECT_EQ(d1, (std::vector<float>{7, 7, 7}));
    mg::first_derivative(std::vector<float>{0, 1, 1}, std::vector<float>{0, 1, 2},
                         std::vector<float>{0, 0, 0}, 3, d1);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(d1, (std::vector<float>{7, 7, 7}));
    // The error pair is shared by the whole module, so it is cleared here before another test
    // reads it.
    mg::init_err_mathgen();
}

TEST(MathGenSpline, Smoothing) {
    std::vector<float> c(10, 3.5f);
    mg::smoothingvec(c, 10, 3);
    for (float v : c)
        EXPECT_FLOAT_EQ(v, 3.5f);
    std::vector<float> spike(10, 0.0f);
    spike[4] = 32.0f;
    std::vector<float> out;
    mg::smoothingvec(spike, 10, 4, &out);
    EXPECT_EQ(spike[4], 32.0f); // kept when ys is given
    ASSERT_EQ(out.size(), 10u);
    // Neighbours at distance 1, 2 and 3 weigh 10, 5 and 1 and the point itself nothing, so the
    // spike vanishes and out[3] is 32 * 10 / 32. Near the edge the divisor loses the weights that
    // fall outside: 31 at index 2, 26 at index 1. That keeps a constant vector constant.
    EXPECT_EQ(out[4], 0.0f);
    EXPECT_EQ(out[3], 10.0f);
    EXPECT_EQ(out[5], 10.0f);
    EXPECT_EQ(out[2], 5.0f * 32.0f / 31.0f);
    EXPECT_EQ(out[1], 32.0f / 26.0f);
    // A count of 1 in place gives exactly what the count of 4 gave with a separate output, and a
    // count of 0 changes nothing.
    mg::smoothingvec(spike, 10, 1);
    EXPECT_EQ(spike, out);
    mg::smoothingvec(spike, 10, 0);
    EXPECT_EQ(spike, out);
    EXPECT_FALSE(mg::ERR_MathGen);
    std::vector<float> small{1, 2, 3, 4, 5};
    mg::smoothingvec(small, 5, 1);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " smoothingvec: needs at least 6 points");
    EXPECT_EQ(small, (std::vector<float>{1, 2, 3, 4, 5}));
    mg::init_err_mathgen();
}

TEST(MathGenSpline, PointsOnASegment) {
    Dense_Matrix<float> xp;
    // The segment has length 5, and six points with both ends included lie 1 apart, so point k is
    // at distance k from the origin. Row 0 of xp holds the first coordinate and row 1 the second.
    mg::points_in_line2d(std::vector<float>{0, 0}, std::vector<float>{3, 4}, 6, xp);
    ASSERT_EQ(xp.cols(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_NEAR(std::hypot(xp(0, k), xp(1, k)), static_cast<float>(k), 2E-6);
        EXPECT_NEAR(xp(1, k), xp(0, k) * 4.0f / 3.0f, 2E-6);
    }
    mg::points_in_line2d(std::vector<float>{3, 4}, std::vector<float>{0, 0}, 6, xp);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(std::hypot(xp(0, k), xp(1, k)), 5.0f - static_cast<float>(k), 2E-6);
    mg::points_in_line2d(std::vector<float>{1, 1}, std::vector<float>{1, 1}, 4, xp);
    EXPECT_EQ(xp, Dense_Matrix<float>(2, 4));
    mg::points_in_line2d(std::vector<float>{0, 1}, std::vector<float>{4, 1}, 5, xp);
    EXPECT_EQ(xp, (Dense_Matrix<float>{{0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}}));
    // A vertical segment has no finite slope; the second coordinate goes in steps of (-3 - 3) / 3
    // = -2. The same xp serves for every call, so its column count must follow the number of
    // points.
    mg::points_in_line2d(std::vector<float>{2, 3}, std::vector<float>{2, -3}, 4, xp);
    EXPECT_EQ(xp, (Dense_Matrix<float>{{2, 2, 2, 2}, {3, 1, -1, -3}}));
    mg::points_in_line2d(std::vector<float>{0, 1}, std::vector<float>{4, 1}, 2, xp);
    EXPECT_EQ(xp, (Dense_Matrix<float>{{0, 4}, {1, 1}}));
}
