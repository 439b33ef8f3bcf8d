// Formats and inputs that once went wrong: malformed texts, zero widths on input,
// commas in data files, signed NaNs, and counts set by the input. Expected values are
// gfortran's where it has one.
#include "library/runtime/format.h"

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace rt = lkrn_runtime;

TEST(FormatFaults, ZeroWidthsReadNothing) {
    int i = -1;
    float x = -1;
    // gfortran: "Positive integer required" / "Zero width in format descriptor".
    EXPECT_EQ(rt::read_fmt("5", "(i0)", {i}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::read_fmt("1.5", "(f0.3)", {x}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::read_fmt("2.5", "(g0)", {x}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::read_fmt("7", "(g0)", {i}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(x, -1.0f);
    ASSERT_EQ(rt::open_text_unit(75, "5\n6\n"), 0);
    EXPECT_EQ(rt::read_fmt_unit(75, "(i0)", {i}), rt::IOSTAT_FORMAT);
    EXPECT_EQ(rt::close_unit(75), 0); // a failed read is no lost write
    // Writes keep their minimal-width fields.
    EXPECT_EQ(rt::write_fmt("(i0,1x,f0.3,1x,g0)", {5, 1.5f, 7}), "5 1.500 7");
}

TEST(FormatFaults, TextAfterTheFormatIsIgnored) {
    // gfortran writes "  5" and reads 7 under "(i3))" and "(i3) junk".
    for (const char *f : {"(i3))", "(i3) junk", "(i3)(i5)"}) {
        EXPECT_EQ(rt::write_fmt(f, {5}), "  5") << f;
        int i = 0;
        EXPECT_EQ(rt::read_fmt("  7", f, {i}), 0) << f;
        EXPECT_EQ(i, 7) << f;
    }
    EXPECT_EQ(rt::write_fmt("(x,i1)", {5}), " 5"); // X alone counts one
}

TEST(FormatFaults, CommasEndFieldsInFilesAndTexts) {
    // gfortran 12 on the same records read from a file.
    struct Real_Case {
        const char *record, *fmt;
        float a, b;
    };
    for (const Real_Case &c : {Real_Case{"1.5,2.5", "(2f10.0)", 1.5f, 2.5f},
                               Real_Case{"1.5 , 2.5", "(2f10.0)", 1.5f, 2.5f},
                               Real_Case{"1.5e1,2", "(2f8.0)", 15.0f, 2.0f}}) {
        ASSERT_EQ(rt::open_text_unit(76, std::string(c.record) + "\n"), 0);
        float a = -1, b = -1;
        EXPECT_EQ(rt::read_fmt_unit(76, c.fmt, {a, b}), 0) << c.record;
        EXPECT_EQ(a, c.a) << c.record;
        EXPECT_EQ(b, c.b) << c.record;
        rt::close_unit(76);
    }
    struct Int_Case {
        const char *record, *fmt;
        int a, b;
    };
    for (const Int_Case &c :
         {Int_Case{"1,2", "(2i5)", 1, 2}, Int_Case{" 12,  3, 4", "(2i3)", 12, 0},
          Int_Case{",5", "(2i5)", 0, 5}, Int_Case{"  ,7", "(2i3)", 0, 7}}) {
        ASSERT_EQ(rt::open_text_unit(76, std::string(c.record) + "\n"), 0);
        int a = -1, b = -1;
        EXPECT_EQ(rt::read_fmt_unit(76, c.fmt, {a, b}), 0) << c.record;
        EXPECT_EQ(a, c.a) << c.record;
        EXPECT_EQ(b, c.b) << c.record;
        rt::close_unit(76);
    }
    // Logical fields end at a comma too; text fields keep it.
    ASSERT_EQ(rt::open_text_unit(76, "T,F\nab,cd\n"), 0);
    bool l = false, m = true;
    ASSERT_EQ(rt::read_fmt_unit(76, "(2l3)", {l, m}), 0);
    EXPECT_TRUE(l);
    EXPECT_FALSE(m);
    std::string s, t;
    ASSERT_EQ(rt::read_fmt_unit(76, "(a3,a2)", {s, t}), 0);
    EXPECT_EQ(s, "ab,");
    EXPECT_EQ(t, "cd");
    rt::close_unit(76);
    // A text read is the read of the same record from a unit (gfortran refuses the
    // comma in a text with 5010, but a data line read first and parsed then must not fail
    // where the file read directly succeeds).
    for (const Int_Case &c :
         {Int_Case{"1,2", "(2i5)", 1, 2}, Int_Case{" 12,  3, 4", "(2i3)", 12, 0},
          Int_Case{",5", "(2i5)", 0, 5}}) {
        int a = -1, b = -1;
        EXPECT_EQ(rt::read_fmt(c.record, c.fmt, {a, b}), 0) << c.record;
        EXPECT_EQ(a, c.a) << c.record;
        EXPECT_EQ(b, c.b) << c.record;
    }
    int i = -1;
    EXPECT_EQ(rt::read_fmt(",30", "(i12)", {i}), 0);
    EXPECT_EQ(i, 0);
    float x = 0, y = 0;
    EXPECT_EQ(rt::read_fmt("1.5,2.5", "(2f10.0)", {x, y}), 0);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(y, 2.5f);
}

TEST(FormatFaults, ANegativeNaNKeepsItsSign) {
    float x = 0;
    double d = 0;
    EXPECT_EQ(rt::read_fmt("-NaN", "(f5.0)", {x}), 0);
    EXPECT_TRUE(std::isnan(x) && std::signbit(x));
    EXPECT_EQ(rt::read_list("-nan", {d}), 0);
    EXPECT_TRUE(std::isnan(d) && std::signbit(d));
    EXPECT_EQ(rt::read_list("NaN(q1)", {d}), 0);
    EXPECT_TRUE(std::isnan(d) && !std::signbit(d));
    EXPECT_EQ(rt::read_fmt(" +NaN", "(f5.0)", {x}), 0);
    EXPECT_TRUE(std::isnan(x) && !std::signbit(x));
}

// Inputs found by fuzzing: each must end, with an error or a value, and nothing undefined.
TEST(FormatFaults, CountsSetByTheInputCostNothing) {
    int i = -1;
    // gfortran: "Repeat count overflow in item 1 of list input" (5010).
    EXPECT_EQ(rt::read_list("9999999999*1", {i}), rt::IOSTAT_BAD_VALUE);
    EXPECT_EQ(rt::read_list("99999999999999999999*1", {i}), rt::IOSTAT_BAD_VALUE);
    EXPECT_EQ(rt::read_list("999999999*1", {i}), 0);
    EXPECT_EQ(i, 1);
    // The moves are all past the record: the field reads blanks (gfortran, with counts
    // small enough for it to finish, reads 0 too).
    i = -1;
    EXPECT_EQ(rt::read_fmt("    5", "(99999999(99999999(1X)),i5)", {i}), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(rt::read_fmt("    5", "(9999(9999(1X)),i5)", {i}), 0);
    EXPECT_EQ(i, 0);
    // Moves that come back land where one step after another would.
    EXPECT_EQ(rt::read_fmt("1 3456789", "(99999999(99999999(2x,tl1)),i2)", {i}), 0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(rt::read_fmt("1 3456789", "(i1,99999999(2(tl1)),i2)", {i, i}), 0);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(rt::read_fmt("1 3456789", "(99999999(99999999(t5,1x)),i2)", {i}), 0);
    EXPECT_EQ(i, 67);
    // Nested far beyond any record, both ways.
    EXPECT_EQ(rt::read_fmt("    5", "(99999999(99999999(99999999(99999999(9X,2(9X))))),i5)", {i}),
              0);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(rt::read_fmt("    5",
                           "(99999999(99999999(99999999(9X))),99999999(99999999(99999999("
                           "tl9))),i5)",
                           {i}),
              0);
    EXPECT_EQ(i, 5);
    // Writes with nothing to write end at once; one field that far out is refused.
    EXPECT_EQ(rt::write_fmt("(99999999(99999999(1X)),i5)", {}), "");
    EXPECT_EQ(rt::write_fmt("(a,99999999(99999999(tl1)),a)", {"abc", "X"}), "Xbc");
    EXPECT_THROW(rt::write_fmt("(99999999(99999999(1X)),i5)", {5}), rt::Format_Error);
    EXPECT_EQ(rt::write_fmt("(99999999(99999999(sp,1p)),f6.2)", {1.5f}), "+15.00");
}
