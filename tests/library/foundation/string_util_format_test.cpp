// Number and fraction writers of the string module. Expected texts are hand
// results of the fixed-field rules (F, E, I editing as gfortran prints them).
#include "library/foundation/string_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "library/foundation/math_gen.h"

using namespace lkrn_string_utilities;

TEST(StringUtilFormat, SetnumStd) {
    struct Case {
        float v, s;
        const char *out;
    };
    const Case cases[] = {
        {1.23456f, 0.00123f, " 1.2346(12)"},
        {5.0f, 0.25f, " 5.0(3)"},
        {123.0f, 3.0f, " 123(3)"},
        {-0.5f, 0.0f, "-0.50000"},
        {0.5f, 0.0f, " 0.50000"},
        {7.0f, 2.0f, " 7(2)"},
        {7.0f, 1.999f, " 7.0(20)"},
        {-1.23456f, 0.00123f, "-1.2346(12)"},
        {10.0f, 25.0f, " 10(25)"},
        // A negative deviation counts by its size.
        {1.23456f, -0.00123f, " 1.2346(12)"},
        {0.1234f, 0.0005f, " 0.1234(5)"},
    };
    for (const Case &c : cases) {
        std::string line = "junk";
        setnum_std(c.v, c.s, line);
        EXPECT_EQ(line, c.out) << c.v << " " << c.s;
    }
    // Beyond 999999 without a deviation: the free form, trimmed.
    std::string big;
    setnum_std(1.0e7f, 0.0f, big);
    EXPECT_EQ(big, " 10000000.0");
}

TEST(StringUtilFormat, Fractions) {
    struct Case {
        float v;
        const char *one, *two;
    };
    const Case cases[] = {
        {0.5f, "+1/2", "+1/2"},
        {-0.25f, "-1/4", "-1/4"},
        {2.0f / 3, "+2/3", "+2/3"},
        {1.5f, "+3/2", "+3/2"},
        {1.0f, "+1", "+1"},
        {0.0f, "0", "0"},
        {-2.0f, "-2", "-2"},
        {0.1234f, "+0.123", "+0.1234"},
        {-0.1234f, "-0.1234", "-0.1234"},
        {1.0f / 12, "+0.083", "+1/12"},
        {5.0f / 24, "+0.208", "+5/24"},
        {100.0f, "+**", "+100"},
    };
    for (const Case &c : cases) {
        std::string f;
        get_fraction_1dig(c.v, f);
        EXPECT_EQ(f, c.one) << c.v;
        get_fraction_2dig(c.v, f);
        EXPECT_EQ(f, c.two) << c.v;
    }
    std::string f;
    get_fraction_1dig(4294967296.0f, f);
    EXPECT_EQ(f, "+**");
    get_fraction_2dig(-4294967296.0f, f);
    EXPECT_EQ(f, "****");
    // Whole within the shared tolerance.
    get_fraction_1dig(2.000009f, f);
    EXPECT_EQ(f, "+2");
    lkrn_math_general::set_epsg(1.0e-3f);
    get_fraction_1dig(0.5004f, f);
    EXPECT_EQ(f, "+1/2");
    lkrn_math_general::set_epsg_default();
    get_fraction_1dig(0.5004f, f);
    EXPECT_EQ(f, "+0.500");
}

TEST(StringUtilFormat, FractionTriples) {
    std::string t;
    frac_trans_1dig({0.5f, 0.0f, -0.25f}, t);
    EXPECT_EQ(t, "(1/2,0,-1/4)");
    frac_trans_1dig({1.0f / 3, 2.0f / 3, 0.1f}, t);
    EXPECT_EQ(t, "(1/3,2/3,0.100)");
    frac_trans_2dig({1.0f / 12, 0.0f, 1.0f}, t);
    EXPECT_EQ(t, "(1/12,0,1)");
    frac_trans_2dig({-5.0f / 24, 0.75f, -0.1f}, t);
    EXPECT_EQ(t, "(-5/24,3/4,-1/10)");
    frac_trans_2dig({0.1234f, -0.1234f, 25.0f}, t);
    EXPECT_EQ(t, "(0.1234,-0.1234,25)");
}

TEST(StringUtilFormat, RealToString) {
    struct Case {
        float v;
        int w;
        const char *out;
    };
    const Case cases[] = {
        {1.5f, 8, " 1.50000"},
        {-2.25f, 8, "-2.25000"},
        {123456789.0f, 8, "0.12E+09"},
        {0.0f, 6, " 0.000"},
        {-0.0005f, 8, "-0.00050"},
        {99.5f, 5, " 99.5"},
        {-123456789.0f, 10, "-0.123E+09"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(real_to_string(c.v, c.w), c.out) << c.v << " w=" << c.w;
    EXPECT_EQ(real_to_string(std::numeric_limits<float>::quiet_NaN(), 6), "   NaN");
    EXPECT_EQ(real_to_string(-std::numeric_limits<float>::infinity(), 5), "  INF");
}
