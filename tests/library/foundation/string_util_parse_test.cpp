// Number, fraction and symbolic-expression readers of the string module.
#include "library/foundation/string_util.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace lkrn_string_utilities;

namespace {

// Both texts are compared whole, and the rows in GetnumErrors hold references to them, so they
// must live at least as long as that table.
const std::string Not_Number = "The variable cannot be computed as a number in GETNUM";
const std::string Limits = "Limits of digit variable exceeded in GETNUM";

// The -9 and -1 are marks that a call has to replace. An element still at -9 after a call was not
// written, which is how the zero checks on unused elements can fail.
struct Numbers {
    std::vector<float> v = std::vector<float>(8, -9.0f);
    std::vector<int> i = std::vector<int>(8, -9);
    int n = -1;
};

// Returns the arrays and the count by value, but the error pair stays global. Check ERR_String
// before the next call to read, which replaces it.
Numbers read(std::string_view line) {
    Numbers r;
    getnum(line, r.v, r.i, r.n);
    return r;
}

using Mat = std::array<std::array<float, 3>, 3>;

// Row r holds the expression at place r of the comma-separated text, and column c the coefficient
// of symbol c. A transposed result therefore fails for matrices that are not symmetric.
void expect_rows(const Mat &m, const Mat &want) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(m[r][c], want[r][c]) << "row " << r << " col " << c;
}

} // namespace

TEST(StringUtilParse, GetnumReadsWords) {
    Numbers r = read("1 -2.5 3e2 .5");
    EXPECT_FALSE(ERR_String);
    ASSERT_EQ(r.n, 4);
    EXPECT_FLOAT_EQ(r.v[0], 1.0f);
    EXPECT_FLOAT_EQ(r.v[1], -2.5f);
    EXPECT_FLOAT_EQ(r.v[2], 300.0f);
    EXPECT_FLOAT_EQ(r.v[3], 0.5f);
    EXPECT_EQ(r.i[0], 1);
    EXPECT_EQ(r.i[1], -2);
    // 3e2 is 300 as a real but 3 as an integer, because the exponent acts on the real value alone.
    EXPECT_EQ(r.i[2], 3);
    EXPECT_EQ(r.i[3], 0);
    // Unused elements are zeroed.
    EXPECT_EQ(r.v[4], 0.0f);
    EXPECT_EQ(r.i[7], 0);

    struct Case {
        const char *line;
        float v;
        int i;
    };
    // Odd spellings that are still accepted: a second point is passed over, so 1.2.3 reads as
    // 1.23, a lone minus sign reads as zero, and 1E without exponent digits keeps the value 1. The
    // lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    const Case cases[] = {{"1.5E2", 150.0f, 1},
                          {"2.5E-3", 0.0025f, 2},
                          {"1.2.3", 1.23f, 1},
                          {"1.0e5", 1.0e5f, 1},
                          {"-0.125", -0.125f, 0},
                          {"12345", 12345.0f, 12345},
                          {"1.0E-05", 1.0e-5f, 1},
                          {"-", -0.0f, 0},
                          {"1E", 1.0f, 1},
                          // The most negative integer has no positive partner to negate.
                          {"-2147483648", -2147483648.0f, -2147483647 - 1},
                          {"-2147483647", -2147483647.0f, -2147483647}};
    for (const Case &c : cases) {
        Numbers x = read(c.line);
        EXPECT_FALSE(ERR_String) << c.line;
        ASSERT_EQ(x.n, 1) << c.line;
        EXPECT_FLOAT_EQ(x.v[0], c.v) << c.line;
        EXPECT_EQ(x.i[0], c.i) << c.line;
    }
}

TEST(StringUtilParse, GetnumErrors) {
    struct Case {
        const char *line;
        const std::string &mess;
        int n;
    };
    // n counts the words finished before the bad one, so "7 x 8" gives 1. A tab does not separate
    // words, which makes "1\t2" one unreadable word. A plus sign in the exponent is refused, while
    // 1.0E-05 passes in the test above. The limits message covers a misplaced minus sign, a second
    // E and a point inside the exponent.
    const Case cases[] = {
        {"1E+5", Not_Number, 0},  {"abc", Not_Number, 0}, {"1-2", Limits, 0},
        {"7 x 8", Not_Number, 1}, {"1D5", Not_Number, 0}, {"1\t2", Not_Number, 0},
        {"4 1E5.", Limits, 1},    {"--1", Limits, 0},     {"1E2E3", Limits, 0},
    };
    for (const Case &c : cases) {
        Numbers x = read(c.line);
        EXPECT_TRUE(ERR_String) << c.line;
        EXPECT_EQ(ERR_String_Mess, c.mess) << c.line;
        EXPECT_EQ(x.n, c.n) << c.line;
    }
    // The last row of the table left the flag set, so a false flag here shows two things: a blank
    // line is no error, and getnum clears an earlier failure itself.
    Numbers blank = read("    ");
    EXPECT_FALSE(ERR_String);
    EXPECT_EQ(blank.n, 0);
}

TEST(StringUtilParse, GetnumStopsAtCapacity) {
    // The arrays differ in size on purpose of the check: the smaller one, with two elements, sets
    // the limit, although iv has room for a third word.
    std::array<float, 2> v{};
    std::array<int, 3> iv{};
    int n = 0;
    // Filling the arrays exactly is no error. Only the third word of the next call fails, and the
    // two values read before it stay with n at 2.
    getnum("1 2", v, iv, n);
    EXPECT_FALSE(ERR_String);
    EXPECT_EQ(n, 2);
    getnum("1 2 3", v, iv, n);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Dimension of VET exceeded in GETNUM");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(iv[2], 0);
    EXPECT_FLOAT_EQ(v[1], 2.0f);
}

// The integer of each word is the whole part of the number written only inside the 32-bit
// range and where an exponent moves no digit: 2^31 wraps to -2^31, 3E9 reads as 3, 6.4E1 as 6
// and 5E-1 as 5.
TEST(StringUtilParse, FirstUnheldIntegerNamesTheWordGetnumsIntegerMisses) {
    // Each row is first read by getnum, then its integers are compared with the written words, and
    // the first word that disagrees is returned, or an empty text. 4294967360 is 2^32 + 64, so its
    // low 32 bits give 64, a believable integer that only the comparison with the text exposes. In
    // the last row 2.5 and 1.0E0 agree with 2 and 1, but 5E-1 has whole part 0 and not 5.
    const struct {
        std::string_view line, unheld;
    } cases[] = {
        {"64 64 64", ""},
        {"2147483647 -2147483648 0", ""},
        {"64.9 -0.5 64. 10E0 -1", ""},
        {"8 2147483648 8", "2147483648"},
        {"-2147483649", "-2147483649"},
        {"4294967360 8", "4294967360"},
        {"3E9", "3E9"},
        {"1 6.4e1", "6.4e1"},
        {"2.5 1.0E0 5E-1", "5E-1"},
    };
    for (const auto &c : cases) {
        const Numbers n = read(c.line);
        EXPECT_EQ(first_unheld_integer(c.line, n.i, n.n), c.unheld) << c.line;
    }
}

TEST(StringUtilParse, GetnumStd) {
    std::vector<float> v(6, -1.0f), s(6, -1.0f);
    int n = 0;
    // The digits in parentheses count units of the last decimal written. 1.234(5) has three
    // decimals, so the deviation is 5 x 0.001 = 0.005. 12.5(12) gives 12 x 0.1 = 1.2, 123(4) gives
    // 4, and a number without parentheses gets 0.
    getnum_std("1.234(5) 12.5(12) 123(4) 7", v, s, n);
    EXPECT_FALSE(ERR_String);
    ASSERT_EQ(n, 4);
    const float vals[] = {1.234f, 12.5f, 123.0f, 7.0f};
    const float sigs[] = {0.005f, 1.2f, 4.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[k], vals[k]);
        EXPECT_FLOAT_EQ(s[k], sigs[k]);
    }
    EXPECT_EQ(v[5], 0.0f);

    // A blank line sets a message here, whereas getnum accepts it as a line with no words.
    getnum_std("  ", v, s, n);
    EXPECT_EQ(ERR_String_Mess, "Blank line");
    EXPECT_EQ(n, 0);
    // The first text has one parenthesis of each kind but in the wrong order, so matching counts
    // are not enough to pass.
    for (const char *bad : {"1.2)3(", "1.2)", "1.2(3"}) {
        getnum_std(bad, v, s, n);
        EXPECT_EQ(ERR_String_Mess, "Wrong format using Standard values") << bad;
    }
    // The value is stored and counted before the deviation is read. The failure in (x) therefore
    // leaves n at 1 and v[0] at 1.2.
    getnum_std("1.2(x)", v, s, n);
    EXPECT_EQ(ERR_String_Mess, "Bad format");
    EXPECT_EQ(n, 1);
    EXPECT_FLOAT_EQ(v[0], 1.2f);
    getnum_std("5 q", v, s, n);
    EXPECT_EQ(ERR_String_Mess, "Bad format");
    EXPECT_EQ(n, 1);
    // A value part that is not one clean number stores nothing.
    for (const char *bad : {"2 (5)", "2 x(5)", "2 1-2(5)"}) {
        // The count of 1 is the leading 2. In "2 (5)" the blank splits the words, so the second
        // one has nothing before its parenthesis.
        getnum_std(bad, v, s, n);
        EXPECT_TRUE(ERR_String) << bad;
        EXPECT_EQ(ERR_String_Mess, "Bad format") << bad;
        EXPECT_EQ(n, 1) << bad;
    }
    // An exponent before the parenthesis counts among the decimals.
    getnum_std("1.5E1(3)", v, s, n);
    EXPECT_FALSE(ERR_String);
    EXPECT_FLOAT_EQ(v[0], 15.0f);
    EXPECT_FLOAT_EQ(s[0], 0.003f); // "5E1": three places

    std::array<float, 1> v1{}, s1{};
    // The first word is stored with its deviation before the second is refused, so s1[0] is 2 even
    // though the call fails.
    getnum_std("1(2) 3(4)", v1, s1, n);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Dimension of VALUE exceeded in GETNUM_STD");
    EXPECT_EQ(n, 1);
    EXPECT_FLOAT_EQ(s1[0], 2.0f);
}

TEST(StringUtilParse, ReadFract) {
    struct Case {
        const char *s;
        float v;
    };
    // Text without digits reads as one with its sign. That is the coefficient a bare symbol needs,
    // as in -x giving -1 in GetNumString below.
    const Case ok[] = {{"1/2", 0.5f}, {"-3/4", -0.75f}, {"", 1.0f},      {"   ", 1.0f},
                       {"+", 1.0f},   {"-", -1.0f},     {"0.25", 0.25f}, {"2", 2.0f}};
    for (const Case &c : ok) {
        // read_fract does not clear the pair on success, so without this call a failure from an
        // earlier test would show up in the flag check.
        init_err_string();
        float x = -99.0f;
        read_fract(c.s, x);
        EXPECT_FLOAT_EQ(x, c.v) << c.s;
        EXPECT_FALSE(ERR_String) << c.s;
    }
    struct Bad {
        const char *s, *mess;
    };
    // The message names only the half that failed, q in 1/q and z in z/3. Text with a repeat count
    // is refused as a whole and named whole.
    const Bad bad[] = {{"1/q", " The provided symbol is illegal: q"},
                       {"w", " The provided symbol is illegal: w"},
                       {"z/3", " The provided symbol is illegal: z"},
                       // A zero denominator is refused too.
                       {"1/0", " The provided symbol is illegal: 0"},
                       // Repeat counts, however long, are refused before any reading.
                       {"9999999999*1", " The provided symbol is illegal: 9999999999*1"},
                       {"2*0.5", " The provided symbol is illegal: 2*0.5"},
                       {"1/9999999999*1", " The provided symbol is illegal: 1/9999999999*1"}};
    for (const Bad &b : bad) {
        init_err_string();
        float x = -99.0f;
        read_fract(b.s, x);
        // A failed read overwrites the -99 with zero, so a caller cannot rely on its old value
        // after an error.
        EXPECT_EQ(x, 0.0f) << b.s;
        EXPECT_TRUE(ERR_String) << b.s;
        EXPECT_EQ(ERR_String_Mess, b.mess);
    }
    // Success leaves an earlier failure visible.
    float x;
    read_fract("1/2", x);
    EXPECT_TRUE(ERR_String);
}

TEST(StringUtilParse, GetNumString) {
    struct Case {
        const char *s;
        std::array<float, 3> v;
    };
    // Constant terms add nothing to the coefficients: -x+1/2 gives only -1 for x, and 1/4 gives
    // three zeros. A divisor may follow the symbol, and 1/2x means one half times x, so both x/2
    // and 1/2x give 0.5.
    const Case cases[] = {
        {"x-y", {1, -1, 0}},   {"-x+1/2", {-1, 0, 0}},  {"2y", {0, 2, 0}},
        {"x/2", {0.5f, 0, 0}}, {"1/2x", {0.5f, 0, 0}},  {"-x/3", {-1.0f / 3, 0, 0}},
        {"-2z", {0, 0, -2}},   {"-x+y-z", {-1, 1, -1}}, {" x - y ", {1, -1, 0}},
        {"1/4", {0, 0, 0}},
    };
    for (const Case &c : cases) {
        init_err_string();
        // Starting from 9 shows that the coefficients of symbols missing from the text are set to
        // zero and not left alone.
        std::array<float, 3> v{9, 9, 9};
        get_num_string(c.s, v, "xyz");
        EXPECT_FALSE(ERR_String) << c.s;
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(v[k], c.v[k]) << c.s << " k=" << k;
    }
    // A repeated symbol is refused and not summed. The other two texts have four terms: -x+y-z
    // passes above, but with +1 added it fails. The message carries the whole expression and not
    // the term at fault.
    for (const char *bad : {"x+x", "x-y+z-1", "-x+y-z+1"}) {
        init_err_string();
        std::array<float, 3> v{};
        get_num_string(bad, v, "xyz");
        EXPECT_TRUE(ERR_String) << bad;
        EXPECT_EQ(ERR_String_Mess, std::string(" The provided symbol is illegal: ") + bad);
    }
}

TEST(StringUtilParse, GetMatFromSymb) {
    Mat m{};
    get_mat_from_symb("-y,x-y,z", m, "xyz");
    EXPECT_FALSE(ERR_String);
    expect_rows(m, {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}});
    // Text without commas lands in the last row, and the first two rows are zeroed, so nothing of
    // the previous matrix remains.
    get_mat_from_symb("x", m, "xyz");
    expect_rows(m, {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}});
    get_mat_from_symb("x+x,y,z", m, "xyz");
    EXPECT_TRUE(ERR_String);
}

TEST(StringUtilParse, GetTransf) {
    Mat m{};
    std::array<float, 3> v{};
    // The part before the separator fills the matrix by rows, and the part after it the origin.
    // The call with (0,0,1/4;A,B,C) shows that the two parts may change places, that enclosing
    // parentheses are ignored and that capitals match the symbols.
    get_transf("a-b,a+b,c;1/2,0,0", m, v);
    EXPECT_FALSE(ERR_String);
    expect_rows(m, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}});
    EXPECT_FLOAT_EQ(v[0], 0.5f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 0.0f);

    get_transf("(0,0,1/4;A,B,C)", m, v);
    EXPECT_FALSE(ERR_String);
    expect_rows(m, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    EXPECT_FLOAT_EQ(v[2], 0.25f);

    // The last argument lists the three symbols followed by the separator, so both can be changed
    // together.
    get_transf("x,y,z|0,1/2,0", m, v, "xyz|");
    EXPECT_FALSE(ERR_String);
    EXPECT_FLOAT_EQ(v[1], 0.5f);

    // The sevens show that the origin is not written when the separator is missing or when the
    // origin has only two numbers.
    v = {7, 7, 7};
    get_transf("a,b,c", m, v);
    EXPECT_EQ(ERR_String_Mess,
              " No appropriate separator (;) is present in the input string:a,b,c");
    EXPECT_FLOAT_EQ(v[0], 7.0f);
    get_transf("a,b,c;0,0", m, v);
    EXPECT_EQ(ERR_String_Mess, " Bad origin setting...: 0,0");
    EXPECT_FLOAT_EQ(v[0], 7.0f);
    get_transf("a,b,c;0,q,0", m, v);
    EXPECT_EQ(ERR_String_Mess,
              " Bad origing setting...:  The provided symbol is illegal: q :: 0,q,0");
    // A bad matrix with a good origin: the origin message wraps the matrix one.
    get_transf("a+a,b,c;0,0,0", m, v);
    EXPECT_EQ(ERR_String_Mess, " Bad origing setting...:  Bad matrix setting...:  The provided "
                               "symbol is illegal: a+a :: 0,0,0");
}

TEST(StringUtilParse, MessagesAreCutAt150) {
    float x;
    // The fixed text before the symbol takes 33 characters, so with 300 more the message would
    // have 333. It is cut to 150.
    read_fract(std::string(300, 'q'), x);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess.size(), 150u);
}
