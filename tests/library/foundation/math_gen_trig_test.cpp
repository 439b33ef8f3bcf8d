// Tests of the degree trigonometry and its value forms, the nearest integer, and the special
// functions.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/number_table.h"

namespace mg = lkrn_math_general;

namespace {

// Names are relative to the math_gen folder of the test data.
std::vector<std::vector<double>> read_table(const std::string &name) {
    return test_support::read_number_table("math_gen/" + name);
}

} // namespace

TEST(MathGenTrig, OverloadsPickTheKind) {
    // Exact equality is right here: the overload has to return the very number of the named
    // function for its kind. A float argument that reached the double form would differ in the
    // last digits.
    for (float x : {-200.0f, -30.0f, 0.0f, 45.0f, 90.0f, 123.4f}) {
        EXPECT_EQ(mg::cosd(x), mg::cosd_sp(x));
        EXPECT_EQ(mg::sind(x), mg::sind_sp(x));
        EXPECT_EQ(mg::tand(x), mg::tand_sp(x));
        EXPECT_EQ(mg::atand(x), mg::atand_sp(x));
        EXPECT_EQ(mg::atan2d(x, 3.0f), mg::atan2d_sp(x, 3.0f));
        EXPECT_EQ(mg::cosd(double(x)), mg::cosd_dp(x));
        EXPECT_EQ(mg::sind(double(x)), mg::sind_dp(x));
        EXPECT_EQ(mg::tand(double(x)), mg::tand_dp(x));
        EXPECT_EQ(mg::atan2d(double(x), 3.0), mg::atan2d_dp(x, 3.0));
    }
    // The values outside [-1, 1] also need the domain guard, since a NaN result would not compare
    // equal even to itself.
    for (float x : {-1.5f, -1.0f, -0.3f, 0.0f, 0.7f, 1.0f, 2.0f}) {
        EXPECT_EQ(mg::acosd(x), mg::acosd_sp(x));
        EXPECT_EQ(mg::asind(x), mg::asind_sp(x));
        EXPECT_EQ(mg::acosd(double(x)), mg::acosd_dp(x));
        EXPECT_EQ(mg::asind(double(x)), mg::asind_dp(x));
    }
}

TEST(MathGenTrig, NearestIntegerIsRangeSafe) {
    constexpr int imax = std::numeric_limits<int>::max();
    constexpr int imin = std::numeric_limits<int>::min();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round away from zero, so 0.5 gives 1 and -2.5 gives -3. Values beyond the int range
    // stop at its ends instead of overflowing in the conversion, which C++ leaves undefined, and a
    // NaN of either sign gives 0. The entry 2147483646.6 reaches the maximum by rounding alone.
    const struct {
        double x;
        int n;
    } cases[] = {
        {0.5, 1},
        {-0.5, -1},
        {1.49999, 1},
        {-2.5, -3},
        {2147483646.6, imax},
        {2147483647.0, imax},
        {2147483647.4, imax},
        {2147483648.0, imax},
        {99999999999.0, imax},
        {-2147483648.0, imin},
        {-2147483648.4, imin},
        {-2147483649.0, imin},
        {-1e300, imin},
        {inf, imax},
        {-inf, imin},
        {std::nan(""), 0},
        {-std::nan(""), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mg::nint(c.x), c.n) << c.x;
    EXPECT_EQ(mg::nint(12.0f * (1.0f / 3)), 4);
    EXPECT_EQ(mg::nint(std::numeric_limits<float>::max()), imax);
}

TEST(MathGenTrig, DirectFunctionsRoundTheDoubleResultOnce) {
    // The angle is scaled and the cosine taken in double, and only the result is narrowed. With a
    // single-precision pi / 2 the result would be near 4E-8 in size instead of 6E-17.
    EXPECT_EQ(mg::cosd_sp(90.0f), static_cast<float>(std::cos(90.0 * 0.017453292519943295)));
    EXPECT_FLOAT_EQ(mg::cosd_sp(90.0f), 6.123234E-17f);
    EXPECT_FLOAT_EQ(mg::sind_sp(180.0f), 1.2246468E-16f);
    EXPECT_FLOAT_EQ(mg::tand_sp(90.0f), 1.6331239E16f);
    EXPECT_EQ(mg::cosd_sp(60.0f), 0.5f);
    EXPECT_DOUBLE_EQ(mg::sind_dp(30.0), 0.49999999999999994);
    EXPECT_DOUBLE_EQ(mg::tand_dp(45.0), 0.9999999999999999);
}

TEST(MathGenTrig, InverseFunctionsAndDomainGuard) {
    // Arguments outside [-1, 1] take the value at the nearer end: 0 or 180 degrees for the arc
    // cosine, 90 or -90 for the arc sine.
    EXPECT_EQ(mg::acosd_sp(1.5f), 0.0f);
    EXPECT_EQ(mg::acosd_sp(-1.5f), 180.0f);
    EXPECT_EQ(mg::asind_dp(2.0), 90.0);
    EXPECT_EQ(mg::asind_dp(-2.0), -90.0);
    EXPECT_DOUBLE_EQ(mg::acosd_dp(-1.0), 180.0);
    EXPECT_EQ(mg::acosd_sp(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(mg::acosd_sp(0.5f), 60.0f);
    EXPECT_FLOAT_EQ(mg::asind_sp(-0.5f), -30.0f);
    EXPECT_FLOAT_EQ(mg::atand_sp(1.0f), 45.0f);
    EXPECT_DOUBLE_EQ(mg::atand_dp(-1.0), -45.0);
    EXPECT_FLOAT_EQ(mg::atan2d_sp(1.0f, -1.0f), 135.0f);
    EXPECT_DOUBLE_EQ(mg::atan2d_dp(-1.0, -1.0), -135.0);
    // The single kind takes the single arc function, widened before the scale.
    EXPECT_EQ(mg::acosd_sp(0.3f),
              static_cast<float>(static_cast<double>(std::acos(0.3f)) * 57.29577951308232));
}

TEST(MathGenTrig, FullCircleArcTangent) {
    // When both arguments are tiny the angle is defined as 0. For the second pair a plain arc
    // tangent of the quotient's quadrant would give 135 degrees.
    for (auto [y, x] : {std::pair{0.0, 0.0}, {5.0E-6, -5.0E-6}}) {
        EXPECT_EQ(mg::rtan_dp(y, x), 0.0);
        EXPECT_EQ(mg::rtan_dp(y, x, "d"), 0.0);
    }
    // An x of 5.0E-6 counts as zero once y is not small, so the angle is a right angle exactly;
    // the true one would be about 0.0003 degrees less.
    EXPECT_DOUBLE_EQ(mg::rtan_dp(1.0, 5.0E-6, "d"), 90.0);
    EXPECT_DOUBLE_EQ(mg::rtan_dp(1.0, -5.0E-6, "d"), 90.0);
    EXPECT_DOUBLE_EQ(mg::rtan_dp(0.0, -1.0, "d"), 180.0);
    EXPECT_DOUBLE_EQ(mg::rtan_dp(0.0, -1.0), 3.141592653589793);
    // Just below the negative x axis the angle jumps to about -179.94 degrees, while on the axis
    // it is 180. The result therefore runs from -180 to 180 and not from 0 to 360.
    const double a = mg::rtan_dp(-1.0E-3, -1.0, "d");
    EXPECT_GT(a, -180.0);
    EXPECT_NEAR(a, -180.0 + std::atan(1.0E-3) * 57.29577951308232, 1e-12);
    // The content of deg does not matter, only its presence.
    EXPECT_DOUBLE_EQ(mg::rtan_dp(1.0, 1.0, "r"), 45.0);
    EXPECT_FLOAT_EQ(mg::rtan_sp(-1.0f, -1.0f, "d"), -135.0f);
    EXPECT_FLOAT_EQ(mg::rtan_sp(2.0f, 1.0f), std::atan2(2.0f, 1.0f));
    EXPECT_EQ(mg::rtan_sp(1.0f, 5.0E-6f), 1.5707964f);
}

TEST(MathGenSpecial, BesselAgainstScipy) {
    const auto rows = read_table("bessel.txt");
    ASSERT_GT(rows.size(), 1000u);
    // A row holds the order, the argument and the reference. Orders 0 and 1 are checked twice,
    // through their own functions with the tight bound and through bessj with the wide one.
    for (const auto &r : rows) {
        const int n = static_cast<int>(r[0]);
        const float x = static_cast<float>(r[1]);
        const double ref = r[2];
        if (n == 0) {
            EXPECT_NEAR(mg::bessj0(x), ref, 2E-7) << "x=" << x;
        } else if (n == 1) {
            EXPECT_NEAR(mg::bessj1(x), ref, 2E-7) << "x=" << x;
        }
        // Higher orders accumulate single-precision recurrence error.
        EXPECT_NEAR(mg::bessj(n, x), ref, 2E-6) << "n=" << n << " x=" << x;
    }
}

TEST(MathGenSpecial, BesselExactPoints) {
    EXPECT_EQ(mg::bessj0(0.0f), 1.0f);
    EXPECT_EQ(mg::bessj0(9.0E-6f), 1.0f);
    // The true value is about 4.5E-6, so the exact 0 shows that a tiny argument is treated as
    // zero.
    EXPECT_EQ(mg::bessj1(9.0E-6f), 0.0f);
    EXPECT_EQ(mg::bessj(3, 0.0f), 0.0f);
    for (float x : {0.5f, 3.0f, 8.0f, 12.5f}) {
        EXPECT_EQ(mg::bessj1(-x), -mg::bessj1(x));
        EXPECT_EQ(mg::bessj(0, x), mg::bessj0(x));
        EXPECT_EQ(mg::bessj(1, -x), mg::bessj1(-x));
    }
    // Parity in the upward (x = 10) and the downward (x = 1) branches.
    for (float x : {10.0f, 1.0f}) {
        EXPECT_EQ(mg::bessj(3, -x), -mg::bessj(3, x));
        EXPECT_EQ(mg::bessj(2, -x), mg::bessj(2, x));
    }
    // Negative orders: J(-n) = (-1)^n J(n).
    EXPECT_EQ(mg::bessj(-3, 2.5f), -mg::bessj(3, 2.5f));
    EXPECT_EQ(mg::bessj(-2, 2.5f), mg::bessj(2, 2.5f));
    EXPECT_EQ(mg::bessj(-1, 0.7f), -mg::bessj1(0.7f));
}

TEST(MathGenSpecial, ErfAgainstMathErf) {
    const auto rows = read_table("erf.txt");
    ASSERT_GT(rows.size(), 200u);
    for (const auto &r : rows)
        EXPECT_NEAR(mg::erf(static_cast<float>(r[0])), r[1], 2E-7) << "x=" << r[0];
    EXPECT_EQ(mg::erf(0.0f), 0.0f);
    // Here 1 - erf is far below the spacing of floats near 1, so the result must be exactly 1.
    EXPECT_EQ(mg::erf(5.8f), 1.0f);
    EXPECT_EQ(mg::erf(100.0f), 1.0f);
    EXPECT_EQ(mg::erf(-6.0f), -1.0f);
    for (float x : {0.3f, 0.5f, 1.7f, 4.5f})
        EXPECT_EQ(mg::erf(-x), -mg::erf(x));
}

TEST(MathGenSpecial, FactorialAndItsRange) {
    mg::init_err_mathgen();
    EXPECT_EQ(mg::factorial(0), 1);
    EXPECT_EQ(mg::factorial(1), 1);
    EXPECT_EQ(mg::factorial(-1), 1);
    // The sign is dropped: -4 gives 4! = 24.
    EXPECT_EQ(mg::factorial(-4), 24);
    EXPECT_EQ(mg::factorial(12), 479001600);
    EXPECT_FALSE(mg::ERR_MathGen);
    // 13! = 6227020800 is above 2147483647, while 12! = 479001600 still fits. The last entry is
    // the smallest int, whose magnitude is not an int, so a plain negation would overflow; it is
    // written as a difference because 2147483648 is no int literal.
    for (int n : {13, -13, 2147483647, -2147483647 - 1}) {
        // Clearing the pair on every turn makes the flag below prove this call and not the one
        // before.
        mg::init_err_mathgen();
        EXPECT_EQ(mg::factorial(n), 0);
        EXPECT_TRUE(mg::ERR_MathGen);
        EXPECT_EQ(mg::ERR_MathGen_Mess, " factorial: the result does not fit a 32-bit integer");
    }
    mg::init_err_mathgen();
}
