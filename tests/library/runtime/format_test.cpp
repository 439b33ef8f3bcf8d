// Formatted writes and reads on texts: rounding, overflow asterisks, reversion, malformed formats.
#include "library/runtime/format.h"

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

namespace rt = lkrn_runtime;

// Outputs observed from gfortran on this machine.
TEST(WriteFmt, RoundsTiesToEvenAndKeepsNegativeZero) {
    EXPECT_EQ(rt::write_fmt("(f5.2)", {0.125f}), " 0.12");
    EXPECT_EQ(rt::write_fmt("(f5.2)", {0.375f}), " 0.38");
    EXPECT_EQ(rt::write_fmt("(f3.0)", {2.5f}), " 2.");
    EXPECT_EQ(rt::write_fmt("(f3.0)", {3.5f}), " 4.");
    EXPECT_EQ(rt::write_fmt("(f5.2)", {-0.0f}), "-0.00");
    EXPECT_EQ(rt::write_fmt("(f5.2)", {-0.001f}), "-0.00");
    EXPECT_EQ(rt::write_fmt("(f4.2)", {-0.001f}), "-.00");
    EXPECT_EQ(rt::write_fmt("(e10.2)", {0.125f}), "  0.12E+00");
}

TEST(WriteFmt, OverflowFillsTheFieldWithAsterisks) {
    EXPECT_EQ(rt::write_fmt("(i2)", {123}), "**");
    EXPECT_EQ(rt::write_fmt("(f4.3)", {-0.5f}), "****");
    EXPECT_EQ(rt::write_fmt("(f4.3)", {0.5f}), ".500");
}

TEST(WriteFmt, MixedListingLineAndReversion) {
    EXPECT_EQ(rt::write_fmt("(1x,a,i5,2f10.4,3x,1pe12.4)", {"ab", 42, 3.14159f, -2.5f, 0.000123f}),
              " ab   42    3.1416   -2.5000     1.2300E-04");
    auto recs = rt::write_records("(2(i3,1x),\"x\")", {1, 2, 3, 4, 5});
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0], "  1   2 x");
    EXPECT_EQ(recs[1], "  3   4 x");
    EXPECT_EQ(recs[2], "  5");
    EXPECT_EQ(rt::write_fmt("(a,5x)", {"ab"}), "ab");
    EXPECT_EQ(rt::write_fmt("(a,5x,a)", {"ab", "c"}), "ab     c");
}

TEST(ReadFmt, ImpliedDecimalsBlankFieldsAndShortRecords) {
    float x = -1, y = -1;
    int i = -1;
    std::string s;
    EXPECT_EQ(rt::read_fmt("  3", "(f7.0)", {x}), 0);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(rt::read_fmt("314", "(f5.2)", {x}), 0);
    EXPECT_EQ(x, 3.14f);
    EXPECT_EQ(rt::read_fmt("Fe1  0.125 0.25   3", "(a3,f7.0,f5.0,i4)", {s, x, y, i}), 0);
    EXPECT_EQ(s, "Fe1");
    EXPECT_EQ(x, 0.125f);
    EXPECT_EQ(y, 0.25f);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(rt::read_fmt("abc", "(a3,i5)", {s, i}), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(rt::read_fmt("abc", "(i10)", {i}), rt::IOSTAT_BAD_VALUE);
    EXPECT_EQ(rt::read_fmt("12", "(i5", {i}), rt::IOSTAT_FORMAT);
}

TEST(ReadList, SeparatorsRepeatsSlashAndErrors) {
    float x = -1, y = -1;
    int i = -1;
    EXPECT_EQ(rt::read_list("1 2 / 3", {x, y, i}), 0);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(rt::read_list("2*0.5,7", {x, y, i}), 0);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(rt::read_list("1.0", {i}), 5010);
    EXPECT_EQ(rt::read_list("1x", {x}), 5010);
    EXPECT_EQ(rt::read_list("12a", {i}), 5010);
    EXPECT_EQ(rt::read_list("1 2", {i, i, x}), rt::IOSTAT_END);
}

// Lines that must give all three numbers. gfortran 12.2.0 reads each of them with iostat 0 into
// the first column's values (-7 left where nothing was read), except "0.5 0" (end of record);
// read_list_all keeps those values where it succeeds and refuses fractions and short reads.
TEST(ReadList, AllTargetsRefuseFractionsAndEarlySlashes) {
    struct Case {
        const char *text;
        std::array<float, 3> gfortran;
        int all; // status of read_list_all
    };
    const Case cases[] = {
        {"0.5 0 0.5", {0.5f, 0, 0.5f}, 0},
        {"0.5,0,0.5/", {0.5f, 0, 0.5f}, 0},
        {"0.5 0 0.5 / note", {0.5f, 0, 0.5f}, 0},
        {"0.5 0 0.5 X", {0.5f, 0, 0.5f}, 0},
        {"3*0.25", {0.25f, 0.25f, 0.25f}, 0},
        {"1.0D-1 +.5 5.", {0.1f, 0.5f, 5}, 0},
        {"0.5,,0.5", {0.5f, -7, 0.5f}, 0},
        {"0.5 0 1 /2", {0.5f, 0, 1}, 0},
        {"1/2 0 1/2", {1, -7, -7}, rt::IOSTAT_BAD_VALUE},
        {"0 0 1/2", {0, 0, 1}, rt::IOSTAT_BAD_VALUE},
        {"0.5\t0\t1/3", {0.5f, 0, 1}, rt::IOSTAT_BAD_VALUE},
        {"-1/4 0 0", {-1, -7, -7}, rt::IOSTAT_BAD_VALUE},
        {"0.5 1/.5 0", {0.5f, 1, -7}, rt::IOSTAT_BAD_VALUE},
        {"2*0.5/3", {0.5f, 0.5f, -7}, rt::IOSTAT_BAD_VALUE},
        {"0.5 0 / 0.5", {0.5f, 0, -7}, rt::IOSTAT_END},
        {"/", {-7, -7, -7}, rt::IOSTAT_END},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::string text = c.text;
        std::array<float, 3> v{-7, -7, -7};
        EXPECT_EQ(rt::read_list(text, {std::span<float>(v)}), 0);
        EXPECT_EQ(v, c.gfortran);
        std::array<float, 3> w{-7, -7, -7};
        EXPECT_EQ(rt::read_list_all(text, {std::span<float>(w)}), c.all);
        if (c.all == 0) {
            EXPECT_EQ(w, c.gfortran);
        }
    }
    std::array<float, 3> v{};
    EXPECT_EQ(rt::read_list_all("0.5 0", {std::span<float>(v)}), rt::IOSTAT_END);
}

TEST(ListDirected, GnuForms) {
    EXPECT_EQ(rt::list_directed(1.0f), "   1.00000000    ");
    EXPECT_EQ(rt::list_directed(0.1f), "  0.100000001    ");
    EXPECT_EQ(rt::list_directed(1.0e10f), "   1.00000000E+10");
    EXPECT_EQ(rt::list_directed(1.0), "   1.0000000000000000     ");
    EXPECT_EQ(rt::list_directed(123456789.0f), "   123456792.    ");
    EXPECT_EQ(rt::list_directed(1e-5f), "   9.99999975E-06");
    EXPECT_EQ(rt::list_directed(1), "           1");
}

TEST(FormatText, MalformedTextsAndMismatchedItemsAreErrors) {
    for (const char *bad :
         {"(i5",     "i5)",       "(q5)",     "(f10)",    "(e12)",
          "('abc)",  "(0i3)",     "(l0)",     "(3'x')",   "(t0)",
          "(i)",     "(-2i3)",    "(a0)",     "(5hab)",   "(((((((((((((((((i1)))))))))))))))))",
          "(,i3)",   "(i3,,i3)",  "(2x3)",    "(2(i3)3)", "(i3.)",
          "(i3.4)",  "(2(i1.2))", "(e9.3e0)", "(0x,i3)",  "(tr0,i3)",
          "(tl0,i3)"}) {
        EXPECT_THROW(rt::write_fmt(bad, {1}), rt::Format_Error) << bad;
        int i = 0;
        EXPECT_EQ(rt::read_fmt("1", bad, {i}), rt::IOSTAT_FORMAT) << bad;
    }
    // m may reach w, and has no bound under I0.
    EXPECT_EQ(rt::write_fmt("(i3.3,i0.4)", {7, -7}), "007-0007");
    // Iw.0 of zero is blank even under SP (gfortran: "[ ][ ][   ][ +5]").
    EXPECT_EQ(rt::write_fmt("(a,i0.0,a,sp,i0.0,a,i3.0,a,i3.0,a)",
                            {"[", 0, "][", 0, "][", 0, "][", 5, "]"}),
              "[ ][ ][   ][ +5]");
    EXPECT_THROW(rt::write_fmt("(i3)", {1.5f}), rt::Format_Error);
    try {
        rt::write_fmt("(i3,1x,i3)", {1, "ab"});
        ADD_FAILURE();
    } catch (const rt::Format_Error &e) {
        EXPECT_EQ(e.message, "Expected INTEGER for item 2 in formatted transfer, got CHARACTER");
    }
    EXPECT_THROW(rt::write_fmt("(f6.2)", {3}), rt::Format_Error);
    EXPECT_THROW(rt::write_fmt("(a)", {true}), rt::Format_Error);
    // Items left over but no data descriptor to take them.
    EXPECT_THROW(rt::write_fmt("('x')", {1}), rt::Format_Error);
    float x = 0;
    EXPECT_EQ(rt::read_fmt("1.5", "(i3)", {x}), rt::IOSTAT_FORMAT);
}

TEST(FormatText, LongListsAndRepeatedUseOfManyFormats) {
    // More items than fit inline, and more formats than the parse cache holds.
    rt::OutList many;
    for (int k = 0; k < 40; ++k)
        many.add(k);
    auto recs = rt::write_records("(10i3)", many);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[3], " 30 31 32 33 34 35 36 37 38 39");
    for (int round = 0; round < 2; ++round)
        for (int w = 1; w <= 100; ++w)
            ASSERT_EQ(rt::write_fmt("(i" + std::to_string(w) + ")", {7}).size(),
                      static_cast<std::size_t>(w));
    EXPECT_EQ(rt::write_fmt("(a120)", {"x"}), std::string(119, ' ') + "x");
}

// Two position edits in a row. Past the written record a move left goes back by no
// more than what was written, as gfortran 12 moves ("(t12,t1,a)" writes X at column
// 12); where gfortran garbles the record ("(a,t3,t8,a)" gives "abcX|f" with a literal
// after it), the last edit names the column, as the standard says.
TEST(WriteFmt, ConsecutivePositionEditsMoveAsGfortranPastTheRecord) {
    EXPECT_EQ(rt::write_fmt("(t12,t1,a)", {"X"}), "           X");
    EXPECT_EQ(rt::write_fmt("(5x,t1,a)", {"X"}), "     X");
    EXPECT_EQ(rt::write_fmt("(a,tl2,t12,a)", {"abcdef", "X"}), "abcdef     X");
    EXPECT_EQ(rt::write_fmt("(a,t3,t8,a)", {"abcdef", "X"}), "abcdef X");
    EXPECT_EQ(rt::write_fmt("(a,tl2,tr1,a)", {"abcdef", "X"}), "abcdeX");
}

// The G decade bound 10^s*(1-0.5*10^-d) in the value's own precision: the
// double 9.995 lies below it, the float 9.995 and both 0.95 on it (gfortran).
TEST(WriteFmt, GDecadeBoundsInTheValuesPrecision) {
    EXPECT_EQ(rt::write_fmt("(g8.3,g8.3,g8.1,g8.1)", {9.995, 9.995f, 0.95, 0.95f}),
              "9.99    10.0      1.      1.    ");
}

// G0 in its E form under a scale factor, as gfortran writes 0.05: G0 keeps
// the list digits, G0.d takes d+1 under a positive factor, a zero exponent is left out.
TEST(WriteFmt, G0UnderAScaleFactor) {
    const struct {
        const char *fmt, *out;
    } cases[] = {{"(1p,g0)", "5.00000007E-2"}, {"(2p,g0)", "50.0000007E-3"},
                 {"(-1p,g0)", "0.050000001"},  {"(-2p,g0)", "0.005000000E+1"},
                 {"(1p,g0.3)", "5.000E-2"},    {"(-1p,g0.3)", "0.050"}};
    for (const auto &c : cases)
        EXPECT_EQ(rt::write_fmt(c.fmt, {0.05f}), c.out) << c.fmt;
    EXPECT_EQ(rt::write_fmt("(1p,g0.3)", {1234.5f}), "1.234E+3");
    EXPECT_EQ(rt::write_fmt("(-1p,g0.3)", {1e-5f}), "0.010E-3");
}

// A scale factor below -d rounds the exact value, ties to even (gfortran's texts).
TEST(WriteFmt, ScaleFactorBeyondTheDecimalsRoundsTheExactValue) {
    const float in[] = {1245.4f, 1250.0f, 1350.0f, 60.0f, 49.0f, 150.0f, 99999.0f};
    const char *out[] = {"     1.2", "     1.2", "     1.4", "     0.1",
                         "     0.0", "     0.2", "   100.0"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rt::write_fmt("(-3p,f8.1)", {in[i]}), out[i]) << in[i];
    EXPECT_EQ(rt::write_fmt("(-5p,f0.2)", {123456789.0}), "1234.57");
    EXPECT_EQ(rt::write_fmt("(-2p,f0.0)", {1.0000000150474662e30f}),
              "10000000150474662198766888550.");
}

// Callers build format texts in one buffer and rewrite it in place: the
// parse cache must follow the text, not where it lives.
TEST(FormatText, CacheFollowsTheTextNotItsStorage) {
    std::string fmt = "(i3)";
    EXPECT_EQ(rt::write_fmt(fmt, {7}), "  7");
    fmt[2] = '5';
    EXPECT_EQ(rt::write_fmt(fmt, {7}), "    7");
    int i = 0;
    fmt = "(i2)";
    ASSERT_EQ(rt::read_fmt("1234", fmt, {i}), 0);
    EXPECT_EQ(i, 12);
    fmt[2] = '3';
    ASSERT_EQ(rt::read_fmt("1234", fmt, {i}), 0);
    EXPECT_EQ(i, 123);
    char buf[8] = "(f6.2)";
    EXPECT_EQ(rt::write_fmt(buf, {1.5f}), "  1.50");
    buf[4] = '1';
    EXPECT_EQ(rt::write_fmt(buf, {1.5f}), "   1.5");
}

TEST(IntText, AsI0WritesIt) {
    for (int n : {0, 7, -7, 120, -2147483647 - 1, 2147483647})
        EXPECT_EQ(lkrn_runtime::int_text(n), lkrn_runtime::write_fmt("(i0)", {n})) << n;
    EXPECT_EQ(lkrn_runtime::int_text(-9223372036854775807LL - 1), "-9223372036854775808");
    EXPECT_EQ(lkrn_runtime::int_text(12LL * 400000000 + 4), "4800000004");
}
