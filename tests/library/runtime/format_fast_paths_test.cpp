// The integer fast paths of F output and of real input held against the exact
// general conversions they stand in for, over many drawn values: ties at the
// last written decimal, values one unit of the last binary place beside them,
// tiny and huge magnitudes, single-precision values, every field width case.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/format_io.h"

namespace {

using namespace lkrn_runtime;
using namespace lkrn_runtime::detail;

double from_bits(std::uint64_t b) {
    double x;
    std::memcpy(&x, &b, sizeof x);
    return x;
}

// Values that put the F conversion to the test at d decimals.
std::vector<double> drawn_values(std::mt19937_64 &rng, int d) {
    std::vector<double> v;
    std::uniform_int_distribution<std::int64_t> big(-9999999999LL, 9999999999LL);
    std::uniform_int_distribution<int> small_exp(-30, 30);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    for (int k = 0; k < 200; ++k) {
        // A decimal tie at the last place, then the doubles around it.
        const double tie = (static_cast<double>(big(rng) % 2000000) + 0.5) / std::pow(10.0, d);
        v.push_back(tie);
        v.push_back(std::nextafter(tie, 0.0));
        v.push_back(std::nextafter(tie, 1e300));
        // Exact binary ties (halves, quarters ... at the last decimal when d is 0-3).
        v.push_back(static_cast<double>(big(rng) % 100000) / std::ldexp(1.0, 1 + k % 8));
        // Wide magnitudes, single-precision ones among them.
        const double wide = unit(rng) * std::pow(10.0, small_exp(rng)) * (k % 2 ? -1 : 1);
        v.push_back(wide);
        v.push_back(static_cast<double>(static_cast<float>(wide)));
        // Arbitrary bit patterns (finite ones).
        const double any = from_bits(rng());
        if (std::isfinite(any))
            v.push_back(any);
    }
    for (double x : {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, 0.05, 0.95, 9.995, 99.995, 1e-300, 4.9e-324,
                     -4.9e-324, 9.999999999999999e18, 1e19, 1.8446744073709552e19, 1e22,
                     static_cast<double>(0.1f), static_cast<double>(1.0e-7f)})
        v.push_back(x);
    return v;
}

TEST(FormatFastPaths, FixedOutputEqualsTheExactConversion) {
    std::mt19937_64 rng(20261219);
    const int widths[] = {0, 1, 3, 5, 8, 12, 30};
    long taken = 0, tried = 0;
    for (int d = 0; d <= 18; ++d) {
        for (double x : drawn_values(rng, d)) {
            for (int w : widths) {
                for (int flags = 0; flags < 4; ++flags) {
                    const bool sp = flags & 1, lead = flags & 2;
                    std::string fast, exact;
                    Core_Sink fs(fast), es(exact);
                    ++tried;
                    if (!edit_f_fast(fs, x, w, d, sp, lead)) {
                        EXPECT_TRUE(fast.empty());
                        continue;
                    }
                    ++taken;
                    edit_f_exact(es, x, w, d, 0, sp, lead);
                    ASSERT_EQ(fast, exact) << "x=" << x << " bits=" << std::hex <<
                        [&] {
                            std::uint64_t b;
                            std::memcpy(&b, &x, sizeof b);
                            return b;
                        }() << std::dec << " F"
                                           << w << "." << d << " sp=" << sp << " lead=" << lead;
                }
            }
        }
    }
    // The values of ordinary magnitude must take the fast path, or it tests nothing.
    EXPECT_GT(taken, tried / 2);
}

TEST(FormatFastPaths, FixedOutputKnownCases) {
    // Results of gfortran 12 (ties to even on the exact binary value).
    struct Case {
        const char *fmt;
        double x;
        const char *want;
    } cases[] = {
        {"(f5.1)", 0.25, "  0.2"},
        {"(f5.1)", 0.75, "  0.8"},
        {"(f4.0)", 2.5, "  2."},
        {"(f4.0)", 3.5, "  4."},
        {"(f5.2)", -0.001, "-0.00"},
        {"(f3.2)", 0.5, ".50"},
        {"(f3.1)", -0.04, "-.0"},
        {"(f4.1)", -10.0, "****"},
        {"(f8.3)", 1.0005, "   1.000"},
        {"(f8.3)", 1.0015, "   1.002"},
        {"(f0.3)", 0.5, ".500"},
        {"(sp,f6.2)", 1.005, " +1.00"},
        {"(f25.1)", 1e19, "   10000000000000000000.0"}, // past the fast path's range
    };
    for (const Case &c : cases)
        EXPECT_EQ(write_fmt(c.fmt, {c.x}), c.want) << c.fmt << " " << c.x;
}

// Real texts read through the fast path and through the full conversion.
TEST(FormatFastPaths, RealInputEqualsTheFullConversion) {
    std::mt19937_64 rng(19122026);
    std::uniform_int_distribution<int> ndig(1, 19), digit(0, 9), pointpos(0, 19), ex(-15, 15);
    auto full_float = [](const std::string &t) {
        float v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    };
    auto full_double = [](const std::string &t) {
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    };
    for (int k = 0; k < 20000; ++k) {
        std::string digits;
        const int n = ndig(rng);
        for (int q = 0; q < n; ++q)
            digits.push_back(static_cast<char>('0' + digit(rng)));
        std::string t = k % 3 == 0 ? "-" : "";
        const int p = std::min(pointpos(rng), n);
        t += digits.substr(0, p) + "." + digits.substr(p);
        if (k % 2)
            t += "E" + int_text(ex(rng));
        float f = -1;
        double dbl = -1;
        ASSERT_EQ(read_fmt(t, "(f40.0)", {In(f)}), 0) << t;
        ASSERT_EQ(read_fmt(t, "(f40.0)", {In(dbl)}), 0) << t;
        const float ff = full_float(t);
        const double fd = full_double(t);
        ASSERT_EQ(std::memcmp(&f, &ff, sizeof f), 0) << t << " " << f << " " << ff;
        ASSERT_EQ(std::memcmp(&dbl, &fd, sizeof dbl), 0) << t << " " << dbl << " " << fd;
    }
}

TEST(FormatFastPaths, RealInputEdgeCases) {
    // Implied decimals, a scale factor, negative zero and halfway texts of float.
    struct Case {
        const char *rec, *fmt;
        float want;
    } cases[] = {
        {"12345", "(f5.2)", 123.45f},
        {"  -0.0", "(f6.0)", -0.0f},
        {"1.5", "(2p,f5.0)", 0.015f},
        {"1.5e1", "(2p,f5.0)", 15.0f},
        {"16777217", "(f8.0)", 16777216.0f},
        {"16777219", "(f8.0)", 16777220.0f},
        {"0.100000001", "(f11.0)", 0.1f},
        {"3.4028235e38", "(f12.0)", 3.4028235e38f},
        {"1.00000017881393432617187499", "(f28.0)", 1.0000001f}, // below the half: 1 + 2^-23
        {"- Inf", "(f5.0)", -INFINITY},
        {"  inf ", "(f6.0)", INFINITY},
        {"-Infinity", "(f9.0)", -INFINITY},
    };
    for (const Case &c : cases) {
        float v = -7;
        ASSERT_EQ(read_fmt(c.rec, c.fmt, {In(v)}), 0) << c.rec;
        EXPECT_EQ(v, c.want) << c.rec << " " << c.fmt;
        EXPECT_EQ(std::signbit(v), std::signbit(c.want)) << c.rec;
    }
}

// Fields of every width around the room the fast path keeps for a field's
// blanks, with the values whose text is hardest: ties at the last decimal,
// negative zero, a zero with and without its leading 0, too wide for the field.
TEST(FormatFastPaths, FixedOutputOfWideAndNarrowFields) {
    const double values[] = {
        0.0,    -0.0,      0.5,       -0.5,  2.5,     3.5,
        0.125,  -0.125,    0.05,      -0.04, 9.995,   1e-5,
        -1e-5,  123456.75, -1234.5,   1e18,  -9.9e17, static_cast<double>(0.1f),
        1.0e-7, 99.995,    1e15 + 0.5};
    const int widths[] = {0, 1, 2, 4, 6, 7, 10, 20, 40, 63, 64, 65, 66, 70, 83, 100};
    for (int d : {0, 1, 2, 3, 4, 5, 9, 18})
        for (double x : values)
            for (int w : widths)
                for (int flags = 0; flags < 4; ++flags) {
                    const bool sp = flags & 1, lead = flags & 2;
                    std::string fast, exact;
                    Core_Sink fs(fast), es(exact);
                    if (!edit_f_fast(fs, x, w, d, sp, lead))
                        continue;
                    edit_f_exact(es, x, w, d, 0, sp, lead);
                    ASSERT_EQ(fast, exact)
                        << x << " F" << w << "." << d << " sp=" << sp << " lead=" << lead;
                    if (w > 0) {
                        EXPECT_EQ(fast.size(), static_cast<std::size_t>(w));
                    }
                }
}

} // namespace
