// Text utilities of the string module and its error pair.
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lkrn_string_utilities;

TEST(StringUtilText, CaseConversionTouchesAsciiLettersOnly) {
    EXPECT_EQ(u_case("Ab1-z"), "AB1-Z");
    EXPECT_EQ(l_case("Ab1-Z"), "ab1-z");
    EXPECT_EQ(u_case(""), "");
    // Bytes above 127 must pass unchanged whatever the locale says about them. The escape \xc9
    // ends before q because q is no hex digit; a letter from a to f there would be taken into the
    // escape.
    const std::string high = "\xe9\xc9q ";
    EXPECT_EQ(u_case(high), "\xe9\xc9Q ");
    std::string s = "mIxEd  ";
    ucase(s);
    EXPECT_EQ(s, "MIXED  ");
    lcase(s);
    EXPECT_EQ(s, "mixed  ");
    // Tabs and other bytes are not letters.
    EXPECT_EQ(u_case("a\tb@[`{"), "A\tB@[`{");
}

TEST(StringUtilText, PackStripAndCount) {
    // Every blank goes, also those between the letters, so the words run together.
    EXPECT_EQ(pack_string("  a b  c  "), "abc");
    // Only an ending at the very end is cut, so the point in file.name stays. Text without the
    // ending still loses its trailing blanks, and text that is nothing but the ending becomes
    // empty.
    EXPECT_EQ(strip_string("file.name.ext", ".ext"), "file.name");
    EXPECT_EQ(strip_string("file.name  ", ".ext"), "file.name");
    EXPECT_EQ(strip_string(".ext", ".ext"), "");

    struct Case {
        const char *s, *sub;
        int n;
    };
    // Matches may overlap, because the search goes on one character after the start of each match.
    // In aaa the text aa is found at places 1 and 2, and in ababa the text aba at 1 and 3.
    const Case cases[] = {
        {"abcabc", "bc", 2},
        {"aaa", "aa", 2},
        {"ababa", "aba", 2},
        {"   ", "a", 0},
        // One character: every occurrence once; blank substring: none.
        {"a,b,,c", ",", 3},
        {"aaaa", "a", 4},
        {"a b c", " ", 0},
        {"abc", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(string_count(c.s, c.sub), c.n) << c.s << " / " << c.sub;
}

TEST(StringUtilText, CutstTakesFirstWord) {
    std::string line1 = "   alpha  beta gamma";
    std::string line2;
    int n1 = -1, n2 = -1;
    // cutst changes its first argument: the first word moves to line2, and line1 keeps the rest
    // without leading blanks. The counts are the new lengths, 5 for alpha and 10 for beta gamma.
    cutst(line1, &n1, &line2, &n2);
    EXPECT_EQ(line2, "alpha");
    EXPECT_EQ(n2, 5);
    EXPECT_EQ(line1, "beta gamma");
    EXPECT_EQ(n1, 10);

    line1 = "    ";
    // The old content shows that a blank line empties line2 and does not leave the previous word
    // in it.
    line2 = "old";
    cutst(line1, &n1, &line2, &n2);
    EXPECT_EQ(n1, 0);
    EXPECT_EQ(n2, 0);
    EXPECT_EQ(line2, "");

    line1 = "x";
    cutst(line1, &n1, &line2, &n2);
    EXPECT_EQ(line2, "x");
    EXPECT_EQ(n1, 0);
    EXPECT_TRUE(line1.empty());
    // Only the blank separates.
    line1 = "a\tb c";
    // Both length arguments are optional: the first is passed as null and the second left out.
    cutst(line1, nullptr, &line2);
    EXPECT_EQ(line2, "a\tb");
}

TEST(StringUtilText, GetwordSplitsBlankAndQuotedWords) {
    std::vector<std::string> dire(5);
    int n = 0;
    getword("one \"two three\" four", dire, n);
    ASSERT_EQ(n, 3);
    EXPECT_FALSE(ERR_String);
    EXPECT_EQ(dire[0], "one");
    EXPECT_EQ(dire[1], "two three");
    EXPECT_EQ(dire[2], "four");

    // Blanks inside quotes are kept in front but dropped at the end of the word.
    getword("\"  lead trail  \" x", dire, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(dire[0], "  lead trail");

    // n counts the words completed before the unclosed quote, here only a.
    getword("a \"b", dire, n);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Non balanced quotes!");
    EXPECT_EQ(n, 1);

    // An empty quoted word ends the splitting.
    getword("a \"\" b", dire, n);
    EXPECT_FALSE(ERR_String);
    EXPECT_EQ(n, 1);

    // A quote inside a word is an ordinary character.
    getword("ab\"c d", dire, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(dire[0], "ab\"c");
}

// A file name written as a word and read back from a command line: the name whole, whatever
// follows it on the line.
TEST(StringUtilText, FileNamesAsWordsReadBackWhole) {
    struct Case {
        const char *name, *written;
    };
    for (const Case &c :
         {Case{"nacl.fou", "nacl.fou"}, Case{"na cl.fou", "\"na cl.fou\""},
          Case{"run.v2/pb so4.fou", "\"run.v2/pb so4.fou\""}, Case{"  a b  ", "\"a b\""}}) {
        // Quotes are added only when the trimmed name still contains a blank, so "  a b  " is
        // written as "a b" in quotes. What comes back is the trimmed name, not the one passed in.
        const std::string written = name_word(c.name);
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(first_name_word(written), std::string(lkrn_text::trim(c.name)));
        EXPECT_EQ(first_name_word("  " + written + "  ! remark"),
                  std::string(lkrn_text::trim(c.name)));
    }
    // An unclosed quote is no group: the first word as it stands.
    EXPECT_EQ(first_name_word("\"a b"), "\"a");
    EXPECT_EQ(first_name_word(""), "");
}

TEST(StringUtilText, GetwordStopsAtCapacity) {
    std::vector<std::string> dire(2);
    int n = 0;
    getword("a b", dire, n);
    EXPECT_FALSE(ERR_String);
    EXPECT_EQ(n, 2);
    // The third word raises the error, but the two already stored stay valid and n does not go
    // past the size of dire.
    getword("a b c", dire, n);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Dimension of DIRE exceeded");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(dire[1], "b");
    init_err_string();
    EXPECT_FALSE(ERR_String);
    EXPECT_TRUE(ERR_String_Mess.empty());
}

TEST(StringUtilText, SeparatorAndSubstringPositions) {
    std::vector<int> pos(4, 0);
    int n = 0;
    // Positions count from 1. The commas stand at 2, 5 and 8, and the one at 5 is skipped because
    // it lies between quotes.
    get_separator_pos("a,\"b,c\",d", ',', pos, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[1], 8);
    // An unclosed quote runs to the end.
    get_separator_pos("a,\"b,c", ',', pos, n);
    EXPECT_EQ(n, 1);
    // Blank text has no separators, even when the separator asked for is the blank itself.
    get_separator_pos("   ", ' ', pos, n);
    EXPECT_EQ(n, 0);

    get_substring_positions("abcabc", "bc", pos, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pos[0], 2);
    EXPECT_EQ(pos[1], 5);
    // Overlapping matches are reported here as string_count counts them: aa starts at 1 and again
    // at 2.
    get_substring_positions("aaa", "aa", pos, n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pos[1], 2);
}

TEST(StringUtilText, PositionRoutinesStopAtCapacity) {
    init_err_string();
    std::vector<int> pos(2, 0);
    int n = 0;
    // The commas stand at 2, 4 and 6. The first two fill pos, and the third sets the error without
    // being stored or counted.
    get_separator_pos("a,b,c,d", ',', pos, n);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Dimension of POS exceeded in GET_SEPARATOR_POS");
    EXPECT_EQ(pos[1], 4);
    init_err_string();
    get_substring_positions("xxxx", "x", pos, n);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Dimension of POS exceeded in GET_SUBSTRING_POSITIONS");
    init_err_string();
    get_separator_pos("a,b", ',', pos, n);
    EXPECT_FALSE(ERR_String);
}

TEST(StringUtilText, SstringReplace) {
    struct Case {
        const char *s, *sub, *rep, *out;
    };
    // Unlike in string_count, matches do not overlap here. In aaa the first two letters become aab
    // and the last a is copied, giving aaba. In aab the leading a is copied and ab becomes bbaa,
    // giving abbaa, whose new ab at the start is left alone.
    const Case cases[] = {
        {"a-b-c", "-", "--", "a--b--c"},
        {"a-b-c", "-", "+", "a+b+c"},
        {"a-b-c", "x", "y", "a-b-c"},
        {"x  y", "y", "z", "x  z"},
        // The text after each replacement is not scanned again, so this ends.
        {"aab", "ab", "bbaa", "abbaa"},
        {"aaa", "aa", "aab", "aaba"},
    };
    std::string w;
    for (const Case &c : cases) {
        std::string s = c.s;
        sstring_replace(s, c.sub, c.rep, w);
        EXPECT_EQ(s, c.out) << c.s;
        // The last argument stays empty on success, and text that has no match counts as success
        // too.
        EXPECT_TRUE(w.empty());
    }
    // Pieces of any length survive (no cut between distant occurrences).
    std::string big = std::string(3000, 'p') + "-" + std::string(2000, 'q') + "-";
    sstring_replace(big, "-", "<->", w);
    EXPECT_EQ(big, std::string(3000, 'p') + "<->" + std::string(2000, 'q') + "<->");
    EXPECT_TRUE(w.empty());
}

TEST(StringUtilText, PathParts) {
    std::string r;
    // The extension starts at the last point, so data.old.dat gives .dat. The optional last
    // argument decides whether the point is kept.
    get_extension("data.old.dat", r);
    EXPECT_EQ(r, ".dat");
    get_extension("data.old.dat", r, false);
    EXPECT_EQ(r, "dat");
    get_extension("noext", r);
    EXPECT_EQ(r, "");
    get_dirname("C:\\work\\run.pcr", r);
    EXPECT_EQ(r, "C:\\work");
    // Only the backslash separates folders in this check, so a path written with slashes comes
    // back whole.
    get_dirname("/unix/path/run.pcr", r);
    EXPECT_EQ(r, "/unix/path/run.pcr");
    get_basename("C:\\work\\run.pcr", "\\", r);
    EXPECT_EQ(r, "run.pcr");
    get_basename("run.pcr", "\\", r);
    EXPECT_EQ(r, "run.pcr");
}

TEST(StringUtilText, EqualSetsTextIsOneDirectional) {
    using V = std::vector<std::string>;
    EXPECT_TRUE(equal_sets_text(V{}, 0, V{}, 0));
    // Each text of the first list has to occur in the second, but not the other way round. Both
    // A's are found in {A, B}, while with the lists exchanged B has no partner in {A, A}.
    EXPECT_TRUE(equal_sets_text(V{"A", "A"}, 2, V{"A", "B"}, 2));
    EXPECT_FALSE(equal_sets_text(V{"A", "B"}, 2, V{"A", "A"}, 2));
    EXPECT_TRUE(equal_sets_text(V{"x,y,z  ", "-x,-y,z"}, 2, V{"-x,-y,z", "x,y,z  "}, 2));
    // Different counts make the lists unequal at once, although A does occur in the second list.
    EXPECT_FALSE(equal_sets_text(V{"A"}, 1, V{"A", "B"}, 2));
    // Texts are kept trimmed: their sizes are no declared length, so trimmed
    // operator symbols of unequal lengths still compare as sets.
    EXPECT_TRUE(equal_sets_text(V{"x,y,z", "-x,-y,z"}, 2, V{"-x,-y,z", "x,y,z"}, 2));
    EXPECT_TRUE(equal_sets_text(V{"A "}, 1, V{"A"}, 1));
}
