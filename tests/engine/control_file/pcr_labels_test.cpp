/*
 * Checks three small text helpers on tables of inputs: two judge the digits in an atom label, the
 * third builds a format that joins a text and an integer without a gap. They share no state, so
 * the cases can stand in any order.
 */
#include "engine/model/pcr_labels.h"

#include <gtest/gtest.h>

#include "library/runtime/format.h"

namespace l = lkrn_pcr_labels;

TEST(Pcr_Labels, LabelNumberIsOne) {
    // Leading zeros and trailing blanks do not matter, but a letter after the digit does: "Fe1a"
    // is refused.
    for (const char *yes : {"C1", "Fe1", "C01", "Fe1   "})
        EXPECT_TRUE(l::Label_Number_Is_One(yes)) << yes;
    for (const char *no : {"C10", "Fe12", "Fe1a", "O", "Z", "Fe", "", "Fe10"})
        EXPECT_FALSE(l::Label_Number_Is_One(no)) << no;
}

TEST(Pcr_Labels, OnlyZeroDigits) {
    // A label without digits passes too, even an empty one.
    for (const char *yes : {"Fe0", "O", "", "    ", "C00a"})
        EXPECT_TRUE(l::Only_Zero_Digits(yes)) << yes;
    for (const char *no : {"O1", "Fe09", "x 3"})
        EXPECT_FALSE(l::Only_Zero_Digits(no)) << no;
}

TEST(Pcr_Labels, IntegerFormatJoinsTextAndNumberWithoutBlanks) {
    struct Case {
        int n;
        const char *format;
        int width;
        const char *joined;
    };
    // The width counts the minus sign, so -12 needs 3.
    const Case cases[] = {
        {9, "(a,i1)", 1, "yy_9"},
        {10, "(a,i2)", 2, "yy_10"},
        {100, "(a,i3)", 3, "yy_100"},
        {100000000, "(a,i9)", 9, "yy_100000000"},
        {2147483647, "(a,i10)", 10, "yy_2147483647"},
        {0, "(a,i1)", 1, "yy_0"},
        {-5, "(a,i2)", 2, "yy_-5"},
        {-12, "(a,i3)", 3, "yy_-12"},
    };
    for (const auto &c : cases) {
        std::string format;
        int width = 0;
        l::Integer_Format(c.n, format, &width);
        EXPECT_EQ(format, c.format) << c.n;
        EXPECT_EQ(width, c.width) << c.n;
        EXPECT_EQ(lkrn_runtime::write_fmt(format, {"yy_", c.n}), c.joined) << c.n;
    }
}
