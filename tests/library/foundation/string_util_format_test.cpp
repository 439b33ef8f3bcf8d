// Number and fraction writers of the string module. Expected texts are hand
// results of the fixed-field rules (F, E, I editing as gfortran prints them).
#include "library/foundation/string_util.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/foundation/vec3.h"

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

// The texts of files other programs read: a value without a deviation gives back the float
// the model holds to the C library's reading (strtof, as gemmi and cctbx read), five decimals
// where they do (or where they are a float step off, the arithmetic's rounding); a value with
// a deviation is setnum_std's.
TEST(StringUtilFormat, ValueTextKeptGivesTheValueBack) {
    struct Case {
        float v, s;
        const char *out; // null: only the read-back and the five decimals at least are checked
    };
    const Case cases[] = {
        {0.5f, 0.0f, " 0.50000"},
        {-0.5f, 0.0f, "-0.50000"},
        {0.0f, 0.0f, " 0.00000"},
        {0.25f, 0.0f, " 0.25000"},
        {0.123456f, 0.0f, " 0.123456"},
        {0.1234567f, 0.0f, " 0.1234567"},
        {-0.0923991f, 0.0f, "-0.0923991"},
        {1.0f / 3.0f, 0.0f, " 0.33333334"},
        {8.4646812f, 0.0f, " 8.464682"},
        {0.30f / 78.95683f, 0.0f, nullptr}, // a Uiso from a B of 0.3
        {1.0e-6f, 0.0f, nullptr},           // five decimals gave 0.00000
        {-2.5e-8f, 0.0f, nullptr},
        {nextafterf(1.0f, 0.0f), 0.0f, " 1.00000"}, // a float step below 1
        {12345.678f, 0.0f, " 12345.67773"},         // five decimals hold a float of 12345
        {1.0e7f, 0.0f, " 10000000.0"},
        {1.23456f, 0.00123f, " 1.2346(12)"},
        {0.1234567f, 1.0e-7f, " 0.12345670(10)"},
    };
    for (const Case &c : cases) {
        const std::string t = value_text_kept(c.v, c.s);
        if (c.out != nullptr)
            EXPECT_EQ(t, c.out) << c.v;
        ASSERT_FALSE(t.empty());
        EXPECT_TRUE(t[0] == ' ' || t[0] == '-') << t;
        if (c.s != 0.0f)
            continue;
        char *end = nullptr;
        const float back = std::strtof(t.c_str(), &end);
        EXPECT_EQ(*end, '\0') << t;
        if (std::abs(c.v) <= 999999.0f && t.find_first_of("eE") == std::string::npos)
            EXPECT_GE(t.size() - t.find('.') - 1, 5u) << t;
        if (c.v == nextafterf(1.0f, 0.0f))
            EXPECT_EQ(back, 1.0f);
        else
            EXPECT_EQ(back, c.v) << t;
    }
    // A reader of the file's own decides: what getnum reads back as the value.
    const auto by_getnum = [](const std::string &number) {
        std::array<float, 1> v{};
        std::array<int, 1> iv{};
        int n = 0;
        getnum(number, v, iv, n);
        return v[0];
    };
    for (const float v : {0.0123457f, 0.0037995446f, -0.7654321f, 5.4701234f}) {
        std::array<float, 1> back{};
        std::array<int, 1> iv{};
        int n = 0;
        getnum(value_text_kept(v, 0.0f, by_getnum), back, iv, n);
        EXPECT_EQ(back[0], v) << value_text_kept(v, 0.0f, by_getnum);
    }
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

TEST(StringUtilFormat, ValueFormsOfTheFractionWriters) {
    for (float v : {0.5f, -0.25f, 1.0f / 12, 0.1234f, -2.0f, 100.0f, -4294967296.0f}) {
        std::string f;
        get_fraction_1dig(v, f);
        EXPECT_EQ(get_fraction_1dig(v), f);
        get_fraction_2dig(v, f);
        EXPECT_EQ(get_fraction_2dig(v), f);
    }
    EXPECT_EQ(frac_trans_1dig(lkrn_vec3::Vec3{0.5f, 0.0f, -0.25f}), "(1/2,0,-1/4)");
    EXPECT_EQ(frac_trans_2dig(std::array<float, 3>{-5.0f / 24, 0.75f, -0.1f}), "(-5/24,3/4,-1/10)");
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
        // Too narrow for one exponent digit: one digit all the same, as
        // gfortran prints E6.1 and E7.1 (no decimals would stop its run-time).
        {123456.0f, 6, ".1E+06"},
        {-1.0e10f, 7, "-.1E+11"},
        {1.0e6f, 5, "*****"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(real_to_string(c.v, c.w), c.out) << c.v << " w=" << c.w;
    EXPECT_EQ(real_to_string(std::numeric_limits<float>::quiet_NaN(), 6), "   NaN");
    EXPECT_EQ(real_to_string(-std::numeric_limits<float>::infinity(), 5), "  INF");
}

namespace {

float from_bits(const std::string &text) {
    const std::int32_t bits = static_cast<std::int32_t>(std::stol(text));
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t i; (i = s.find(sep, from)) != std::string::npos; from = i + 1)
        parts.push_back(s.substr(from, i - from));
    parts.push_back(s.substr(from));
    return parts;
}

} // namespace

// The writers' texts as gfortran's own editing produces them, field by field
// (scripts/fixtures/string_number_writers.sh).
TEST(StringUtilFormat, WritersMatchGfortran) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/strings/number_writers.txt");
    ASSERT_TRUE(in.good());
    int cases = 0;
    for (std::string rec; std::getline(in, rec); ++cases) {
        const std::vector<std::string> f = split(rec, '|');
        ASSERT_GE(f.size(), 3u) << rec;
        const std::string &want = f.back();
        std::string got;
        if (f[0] == "R2S") {
            got = real_to_string(from_bits(f[1]), std::stoi(f[2]));
        } else if (f[0] == "STD") {
            setnum_std(from_bits(f[1]), from_bits(f[2]), got);
        } else if (f[0] == "F1") {
            get_fraction_1dig(from_bits(f[1]), got);
        } else if (f[0] == "F2") {
            get_fraction_2dig(from_bits(f[1]), got);
        } else {
            const std::vector<std::string> v = split(f[1], ',');
            ASSERT_EQ(v.size(), 3u) << rec;
            const std::array<float, 3> t{from_bits(v[0]), from_bits(v[1]), from_bits(v[2])};
            if (f[0] == "T1")
                frac_trans_1dig(t, got);
            else
                frac_trans_2dig(t, got);
        }
        EXPECT_EQ(got, want) << rec;
    }
    EXPECT_GT(cases, 0);
}
