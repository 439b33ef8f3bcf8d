// The text utilities of the PDF module: words, blanks, quoted case, substrings, number
// texts and brackets.
#include "tools/pairon/pdf_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/tools/pairon/pairon_test_util.h"

namespace ptx = lkrn_pdf_text;

namespace {

// Checks the text routines of the PDF module, from splitting and squeezing to brackets, numbers
// and command lines. The routines that edit a string in place keep its length and fill the end
// with blanks, so the expected texts count those blanks. Positions in a text start at 1. The
// number readers report through a status, 0 for success, and the tests reuse one variable across
// calls to see that a refused text leaves the last value in it. The split helper returns no more
// than the 8 words its array holds, even if the count is higher.
std::vector<std::string> split(const std::string &text, const std::string &delims) {
    std::array<std::string, 8> words;
    int n = 0;
    ptx::Split_Words(text, delims, words, n);
    return std::vector<std::string>(words.begin(), words.begin() + std::min<int>(n, 8));
}

} // namespace

TEST(PdfText, SplitWordsAtParenthesesWithEscapes) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // A delimiter at the start gives an empty first word and two in a row an empty word between,
    // but one at the end adds none. A backslash makes the parenthesis after it plain text; a
    // doubled backslash is one plain backslash, and the parenthesis then splits.
    const std::vector<Case> cases{
        {"(SiO2)3", {"", "SiO2", "3"}},     {"Ca3(PO4)", {"Ca3", "PO4"}}, {"a\\(b", {"a(b"}},
        {"  Fe2O3(FeO)", {"Fe2O3", "FeO"}}, {"a\\\\(b", {"a\\", "b"}},    {"x()y", {"x", "", "y"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(split(c.text, "()"), c.words) << c.text;
    // A blank before a delimiter joins it.
    EXPECT_EQ(split("a , b", " ,"), (std::vector<std::string>{"a", "b"}));
}

TEST(PdfText, SplitWordsCountsPastTheArrayAndCutsWords) {
    std::array<std::string, 2> words;
    int n = 0;
    // The text has 4 words and the array room for 2: the count still says 4, which tells the
    // caller that words were lost. The limit of 3 cuts "bcdef" to "bcd".
    ptx::Split_Words("a(bcdef(c(d", "(", words, n, 3);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(words[0], "a");
    EXPECT_EQ(words[1], "bcd");
}

TEST(PdfText, BlanksSqueezedStrippedAndLetters) {
    std::string t = "\tab  \t c\x01 d   ";
    ptx::Squeeze_Blanks(t);
    // 6 characters stay of the 14, so 8 blanks follow.
    EXPECT_EQ(t, "ab c d" + std::string(8, ' '));
    t = " 1.0, \t2.0 ";
    ptx::Strip_All_Blanks(t);
    EXPECT_EQ(t, "1.0,2.0    ");
    t = " a1-B2 c";
    ptx::Keep_Letters(t);
    EXPECT_EQ(t, "aBc     ");
    t = "x\\(y\\\\z";
    ptx::Drop_Escape_Backslashes(t);
    EXPECT_EQ(t, "x(y\\z  ");
}

TEST(PdfText, CaseChangesLeaveQuotedPartsAlone) {
    EXPECT_EQ(ptx::Lower_Case_Unquoted("GVARY 'XFRACT'   "), "gvary 'XFRACT'");
    EXPECT_EQ(ptx::Lower_Case_Unquoted("AB \"CD\" 'EF"), "ab \"CD\" 'EF");
    EXPECT_EQ(ptx::Upper_Case_Unquoted("gvary \"x'y\" z"), "GVARY \"x'y\" Z");
}

TEST(PdfText, SubstringsRemovedShiftedAndInserted) {
    std::string t = "gvary scalef xfract";
    ptx::Remove_First_Substring(t, "xfract");
    EXPECT_EQ(t, "gvary scalef " + std::string(6, ' '));
    t = "xfract cell";
    ptx::Remove_First_Substring(t, "xfract");
    // The blank after the removed word stays and becomes the first character.
    EXPECT_EQ(t, " cell      ");
    t = "abab ab";
    ptx::Remove_All_Substrings(t, "ab");
    EXPECT_EQ(t, " " + std::string(6, ' '));
    t = "abc";
    ptx::Remove_All_Substrings(t, "   "); // a blank sub ends at once
    EXPECT_EQ(t, "abc");
    t = "abcdef";
    // A positive shift moves the text right, a negative one left, and what passes either end is
    // lost: "ef" goes here, so shifting back by 3 gives "bcd" alone.
    ptx::Shift_Text_By(t, 2);
    EXPECT_EQ(t, "  abcd");
    ptx::Shift_Text_By(t, -3);
    EXPECT_EQ(t, "bcd   ");
    ptx::Shift_Text_By(t, 6);
    EXPECT_EQ(t, "      ");
    t = "abcdef";
    // The trailing blanks of the inserted text don't count: "XY" goes in at position 3, "cd" moves
    // right by two and "ef" falls off the end.
    ptx::Insert_Text_At(t, "XY  ", 3);
    EXPECT_EQ(t, "abXYcd");
}

TEST(PdfText, MatchingBrackets) {
    int m = -1;
    ptx::Find_Matching_Bracket("(a(b)c)", 1, m);
    EXPECT_EQ(m, 7);
    ptx::Find_Matching_Bracket("(a(b)c)", 7, m);
    EXPECT_EQ(m, 1);
    ptx::Find_Matching_Bracket("x[{y}]", 3, m);
    EXPECT_EQ(m, 5);
    pairon_test::Console_Capture cap;
    // Neither failure below writes the result, so the -1 must survive both calls.
    m = -1;
    ptx::Find_Matching_Bracket("(ab", 1, m);
    ptx::Find_Matching_Bracket("abc", 2, m);
    EXPECT_EQ(m, -1);
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"( has no matching delimiter",
                                                     "b is not a valid delimiter"}));
}

TEST(PdfText, NumberTextsAndStatusCodes) {
    double d = 7.0;
    int st = -1;
    // An exponent letter without digits has a status of its own, and the 7.0 stays.
    ptx::Read_Real8_Text("1.0E", d, st);
    EXPECT_EQ(st, ptx::Status_Dangling_Exponent);
    EXPECT_EQ(d, 7.0);
    ptx::Read_Real8_Text("2.5", d, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(d, 2.5);
    ptx::Read_Real8_Text("abc", d, st);
    EXPECT_GT(st, 0);
    EXPECT_EQ(d, 2.5);
    int i = 0;
    // A real text is rounded to an integer with halves away from zero: -2.5 gives -3, and 2.5
    // gives 3 further down.
    ptx::Read_Int4_Text("-2.5", i, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(i, -3);
    // Above the 32-bit limit of 2147483647, so the -3 of the call before stays.
    ptx::Read_Int4_Text("3000000000", i, st);
    EXPECT_EQ(st, ptx::Status_Out_Of_Range);
    EXPECT_EQ(i, -3);
    std::int64_t l = 0;
    ptx::Read_Int8_Text("2.5", l, st);
    EXPECT_EQ(l, 3);
    ptx::Read_Int8_Text("1e19", l, st);
    EXPECT_EQ(st, ptx::Status_Out_Of_Range);
    float f = 0.0f;
    // A float ends near 3.4e38, so 1e39 is out of range although a double would hold it.
    ptx::Read_Real4_Text("1e39", f, st);
    EXPECT_EQ(st, ptx::Status_Out_Of_Range);
    ptx::Read_Real4_Text("0.1", f, st);
    EXPECT_EQ(f, 0.1f);

    std::string t;
    ptx::Write_Real8_Text(3.25, t, "f10.4");
    EXPECT_EQ(t, "3.2500");
    ptx::Write_Int4_Text(42, t, " i6 ");
    EXPECT_EQ(t, "42");
    // 123456.0 needs 8 characters and the field has 5, so it is filled with asterisks as in
    // Fortran.
    ptx::Write_Real4_Text(123456.0f, t, "f5.1");
    EXPECT_EQ(t, "*****");
}

TEST(PdfText, TrailingZerosAndNamedValues) {
    struct Case {
        std::string in, out;
    };
    // One digit stays after the point, so "3.000" gives "3.0". Zeros before an exponent go, those
    // of the exponent stay, and a text without a point is left as it is.
    for (const Case &c : std::vector<Case>{{"1.2500", "1.25"},
                                           {"3.000", "3.0"},
                                           {"1.500E+02", "1.5E+02"},
                                           {"100", "100"},
                                           {"0.0", "0.0"}}) {
        std::string t = c.in;
        ptx::Strip_Trailing_Zeros(t);
        EXPECT_EQ(std::string(lkrn_text::trim(t)), c.out) << c.in;
    }
    pairon_test::Console_Capture cap;
    // The name loses its trailing blanks and the value its padding and trailing zeros: 1.2500 is
    // written as 1.25.
    ptx::Write_Named_Real4(6, "Scale  ", 1.25f, "f10.4");
    ptx::Write_Named_Int4(6, "Npts", 901, "i6");
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{" Scale = 1.25", " Npts = 901"}));
}

TEST(PdfText, CommandLinesSkipCommentsAndBlanks) {
    namespace rt = lkrn_runtime;
    ASSERT_EQ(rt::open_text_unit(77, "! a comment\n\n   VARY x ! note\n  ! more\nFIX y\n"), 0);
    std::string line;
    int st = 0;
    // One call passes the comment line and the blank line, then returns the next command without
    // its indent and its "!" remark.
    ptx::Read_Command_Line(77, line, st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(line, "VARY x");
    ptx::Read_Command_Line(77, line, st);
    EXPECT_EQ(line, "FIX y");
    // No command is left after "FIX y", so the status is the end of the file.
    ptx::Read_Command_Line(77, line, st);
    EXPECT_EQ(st, rt::IOSTAT_END);
    rt::close_unit(77);
}
