// Blank rules of fixed-length texts and the error pair with its guard.
#include "library/runtime/fixed_text.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "library/runtime/error_pair.h"

namespace {

TEST(FixedText, OnlyTheBlankIsBlank) {
    EXPECT_EQ(lkrn_text::trim("  ab c  "), "ab c");
    EXPECT_EQ(lkrn_text::trim_right("\tab\t "), "\tab\t");
    EXPECT_EQ(lkrn_text::trim_left(" \tab"), "\tab");
    EXPECT_EQ(lkrn_text::len_trim("ab  "), 2u);
    EXPECT_EQ(lkrn_text::len_trim("    "), 0u);
}

TEST(FixedText, FitCutsOrPads) {
    EXPECT_EQ(lkrn_text::fit("abc", 5), "abc  ");
    EXPECT_EQ(lkrn_text::fit("abcdef", 3), "abc");
    EXPECT_EQ(lkrn_text::fit_right("ab", 4), "  ab");
    EXPECT_EQ(lkrn_text::fit_right("abcdef", 4), "cdef");
    EXPECT_EQ(lkrn_text::adjust_left("  ab "), "ab   ");
}

// A cut never splits a UTF-8 character of two, three or four bytes; Latin-1 bytes and bytes
// that make no character are cut where they fall.
TEST(FixedText, CutWholeKeepsUtf8Characters) {
    struct Case {
        std::string text;
        std::size_t width;
        std::string cut;
    };
    const Case cases[] = {
        {"ab\xC3\xA9", 3, "ab"},          // é split after its lead byte
        {"ab\xC3\xA9", 4, "ab\xC3\xA9"},  // whole
        {"ab\xC3\xA9x", 4, "ab\xC3\xA9"}, // é ends at the cut
        {"a\xE2\x80\x94"
         "b",
         2, "a"}, // an em dash split after one byte
        {"a\xE2\x80\x94"
         "b",
         3, "a"}, // and after two
        {"a\xE2\x80\x94"
         "b",
         4, "a\xE2\x80\x94"},
        {"a\xF0\x9F\x98\x80", 4, "a"}, // four bytes, split after three
        {"\xC3\xA9", 1, ""},
        {"Angstr\xF6"
         "m",
         7, "Angstr\xF6"}, // Latin-1 ö: one byte, one character
        {"25\xE9\xB0"
         "C",
         3, "25\xE9"},                         // Latin-1 é° is no UTF-8 character
        {"x\xA9\xA9\xA9\xA9", 3, "x\xA9\xA9"}, // continuation bytes without a lead
        {"abc", 5, "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lkrn_text::cut_whole(c.text, c.width), c.cut)
            << testing::PrintToString(c.text) << " " << c.width;
}

TEST(FixedText, CaseAndComparison) {
    EXPECT_EQ(lkrn_text::upper("Fe+3 a-z"), "FE+3 A-Z");
    EXPECT_EQ(lkrn_text::lower("P 21/C"), "p 21/c");
    EXPECT_TRUE(lkrn_text::equal_trimmed("abc", "abc   "));
    EXPECT_FALSE(lkrn_text::equal_trimmed(" abc", "abc"));
    EXPECT_TRUE(lkrn_text::equal_trimmed_nocase("Pnma ", "PNMA"));
    EXPECT_FALSE(lkrn_text::equal_trimmed_nocase("Pnma", "Pnm"));
}

TEST(ErrorPair, CutAt150AndTrimmed) {
    bool flag = false;
    std::string mess;
    lkrn_error::set_error_pair(flag, mess, std::string(149, 'x') + "  yz");
    EXPECT_TRUE(flag);
    EXPECT_EQ(mess, std::string(149, 'x'));
    lkrn_error::set_error_pair(flag, mess, " message  ");
    EXPECT_EQ(mess, " message");
    lkrn_error::clear_error_pair(flag, mess);
    EXPECT_FALSE(flag);
    EXPECT_TRUE(mess.empty());
}

TEST(ErrorPair, GuardRestoresOnEveryExit) {
    bool flag = true;
    std::string mess = "first";
    int lattice = 3;
    {
        lkrn_error::State_Guard guard(flag, mess, lattice);
        flag = false;
        mess = "other";
        lattice = 7;
    }
    EXPECT_TRUE(flag);
    EXPECT_EQ(mess, "first");
    EXPECT_EQ(lattice, 3);
    try {
        lkrn_error::State_Guard guard(flag, mess);
        lkrn_error::set_error_pair(flag, mess, "inner");
        throw std::runtime_error("out");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(mess, "first");
}

} // namespace
