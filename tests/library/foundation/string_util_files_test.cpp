// Line files and keyword lines of the string module.
#include "library/foundation/string_util.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/runtime/units.h"

using namespace lkrn_string_utilities;
namespace rt = lkrn_runtime;

namespace {

const std::string Five = std::string(LATKERN_TEST_DATA) + "/strings/five_lines.txt";

// The first line carries the default comment mark and must be skipped: if it matched "cell", the
// reads below would give three numbers instead of six. "Cell" also differs in case from the key
// the tests pass.
const std::vector<std::string> Cell_Lines = {"! cell 1 2 3", "Cell 5.0 6.0 7.0 90 90 120",
                                             "atom O 0 0 0"};

} // namespace

TEST(StringUtilFiles, GetLogunitSkipsOpenUnits) {
    int lun = 0;
    get_logunit(lun);
    // The call only reports a free number and does not reserve it. Opening that unit is what makes
    // the next call move on, and closing it makes the same number come back.
    const int first = lun;
    rt::Open_Options o;
    o.status = rt::Status::Scratch;
    ASSERT_EQ(rt::open_unit(first, "", o), 0);
    get_logunit(lun);
    EXPECT_GT(lun, first);
    rt::close_unit(first);
    get_logunit(lun);
    EXPECT_EQ(lun, first);
}

TEST(StringUtilFiles, GetLogunitWithUnitsOneToNineOpen) {
    std::vector<int> opened;
    rt::Open_Options o;
    o.status = rt::Status::Scratch;
    // Units that are already open are left alone and only those opened here are recorded, so the
    // closing loop does not take a unit away from its owner. The expected 10 also needs unit 10 to
    // be free when the test starts.
    for (int u = 1; u <= 9; ++u)
        if (!rt::unit_opened(u)) {
            ASSERT_EQ(rt::open_unit(u, "", o), 0);
            opened.push_back(u);
        }
    int lun = 0;
    get_logunit(lun);
    EXPECT_EQ(lun, 10);
    for (int u : opened)
        rt::close_unit(u);
}

TEST(StringUtilFiles, NumberLines) {
    int n = -1;
    number_lines(Five, n);
    EXPECT_EQ(n, 5);
    // With a key the count stops before the first matching line, whatever its case. The fourth
    // line is "   END of data", so three lines precede it.
    number_lines(Five, n, "end");
    EXPECT_EQ(n, 3);
    number_lines(Five, n, "  second");
    EXPECT_EQ(n, 5); // the key keeps no leading blank of its own: "  second" never matches
    number_lines(Five, n, "");
    EXPECT_EQ(n, 0);
    // The flag is cleared first so that the last check speaks of this call alone. A missing file
    // counts as zero lines and is no error here, whereas reading_lines reports one.
    init_err_string();
    number_lines("no/such/file.txt", n);
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(ERR_String);
}

TEST(StringUtilFiles, ReadingLines) {
    // Every element starts as "old", which shows what a call leaves alone: asking for five lines
    // must not touch the sixth element.
    std::vector<std::string> lines(7, "old");
    reading_lines(Five, 5, lines);
    EXPECT_FALSE(ERR_String);
    EXPECT_EQ(lines[0], "line one");
    EXPECT_EQ(lines[3], "   END of data");
    EXPECT_EQ(lines[5], "old");

    reading_lines("data.cif", 3, lines);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "The filedata.cif does not exist");

    // A short file: the lines past its end are blank and the error is set.
    lines.assign(7, "old");
    reading_lines(Five, 7, lines);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "The file" + Five + " holds only 5 lines");
    EXPECT_EQ(lines[4], "after end");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "");

    // More lines asked than the array holds: it is filled, never passed.
    std::vector<std::string> two(2);
    reading_lines(Five, 5, two);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "Dimension of FILEVAR exceeded in READING_LINES");
    EXPECT_EQ(two[1], "line two");
}

TEST(StringUtilFiles, FileThatExistsButCannotBeRead) {
    // A directory exists but holds no lines.
    const std::string dir = std::string(LATKERN_TEST_DATA) + "/strings";
    init_err_string();
    int n = -1;
    number_lines(dir, n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "The file" + dir + " cannot be opened");
    std::vector<std::string> lines(2, "old");
    // Nothing is written to the array when the open fails, so the old texts survive. That differs
    // from a short file, whose missing lines are blanked.
    reading_lines(dir, 2, lines);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "The file" + dir + " cannot be opened");
    EXPECT_EQ(lines[0], "old");
}

TEST(StringUtilFiles, KeywordReaders) {
    std::vector<float> v(8, -1.0f);
    std::vector<int> iv(8, -1);
    // ini counts lines from 1 and works both ways: it gives the line where the search starts and,
    // after a successful read, holds the line of the match, here 2.
    int n = -1, ini = 1;
    read_key_value(Cell_Lines, ini, 3, "cell", v, iv, n);
    EXPECT_FALSE(ERR_String);
    ASSERT_EQ(n, 6);
    const float want[] = {5, 6, 7, 90, 90, 120};
    for (int k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(v[k], want[k]);
        EXPECT_EQ(iv[k], static_cast<int>(want[k]));
    }
    EXPECT_EQ(ini, 2);

    std::string s;
    // The read before left ini at 2. Setting it back makes the search pass over the comment line
    // again.
    ini = 1;
    read_key_str(Cell_Lines, ini, 3, "cell", s);
    EXPECT_EQ(s, "5.0 6.0 7.0 90 90 120");
    EXPECT_EQ(ini, 2);

    // Own comment character.
    std::vector<std::string> hashed = Cell_Lines;
    // If the mark '#' were not honoured, this line would match first and give one number, 9,
    // instead of six.
    hashed[0] = "# cell 9";
    ini = 1;
    std::string key_line;
    read_key_value(hashed, ini, 3, "CELL", v, iv, n, '#', &key_line);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(key_line, "5.0 6.0 7.0 90 90 120");

    ini = 1;
    // The text after the keyword is returned even though its first item, "O", is no number. The
    // count and the first elements are set to zero, so values of the previous read do not linger.
    read_key_strval(hashed, ini, 3, "atom", s, v, iv, &n, '#');
    EXPECT_EQ(s, "O 0 0 0");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(iv[0], 0);
    EXPECT_TRUE(ERR_String);
    EXPECT_EQ(ERR_String_Mess, "The variable cannot be computed as a number in GETNUM");

    // Without arrays for them the numbers are not read.
    init_err_string();
    // The preset -7 must survive: with empty arrays the count is not written, although a pointer
    // to it is passed.
    n = -7;
    ini = 1;
    read_key_strval(Cell_Lines, ini, 3, "cell", s, {}, {}, &n);
    EXPECT_EQ(s, "5.0 6.0 7.0 90 90 120");
    EXPECT_EQ(n, -7);
    EXPECT_FALSE(ERR_String);

    // The key is found inside a longer word; the case of the rest is kept.
    std::vector<std::string> title = {"Subtitle My Phase"};
    ini = 1;
    read_key_str(title, ini, 1, "title", s);
    EXPECT_EQ(s, "My Phase");

    // A failed number read keeps nline_ini.
    std::vector<std::string> badnum = {"scale 1.0 x"};
    ini = 1;
    read_key_value(badnum, ini, 1, "scale", v, iv, n);
    EXPECT_TRUE(ERR_String);
    // The count keeps the numbers read before the fault: 1.0 was taken, then "x" stopped the read.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(ini, 1);
}

TEST(StringUtilFiles, TrailingBlanksOfTheKeywordTakePartInTheMatch) {
    // The lines are blank beyond their text, so "cell " is found where the
    // line ends with the keyword, never inside "cellx".
    const std::vector<std::string> lines = {"cellx 9", "Cell", "cell 1 2"};
    std::string s = "x";
    int ini = 1;
    read_key_str(lines, ini, 3, "cell ", s);
    EXPECT_EQ(ini, 2);
    EXPECT_EQ(s, "");
    std::vector<float> v(4);
    std::vector<int> iv(4);
    int n = -1;
    ini = 1;
    read_key_value(lines, ini, 3, "cell ", v, iv, n);
    // A keyword with nothing after it is still a match, so ini moves to its line while the count
    // is zero.
    EXPECT_EQ(ini, 2);
    EXPECT_EQ(n, 0);
}

TEST(StringUtilFiles, KeywordSearchRange) {
    std::vector<float> v(8, -1.0f);
    std::vector<int> iv(8, -1);
    int n = -1;
    // The first range ends before it starts, and the second starts beyond the three lines. Both
    // must end as a plain miss, with a zero count and ini unmoved.
    for (auto [ini0, end] : {std::pair{3, 2}, std::pair{5, 10}}) {
        int ini = ini0;
        read_key_value(Cell_Lines, ini, end, "cell", v, iv, n);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(ini, ini0);
    }
    std::string s = "x";
    int ini = 1;
    read_key_str(Cell_Lines, ini, 1, "cell", s);
    EXPECT_EQ(s, "");
    EXPECT_EQ(ini, 1);
}

TEST(StringUtilFiles, ReadKeyValuestd) {
    // The digits in brackets count in the last decimal place: 5.4312(3) gives the value 5.4312 and
    // the deviation 0.0003. A number without brackets gets the deviation 0.
    std::vector<std::string> lines = {"cell 5.4312(3) 5.4312(3) 5.4312(3) 90 90 90", "empty"};
    std::vector<float> a(8), b(8);
    int n = -1, ini = 1;
    read_key_valuestd(lines, ini, 2, "cell", a, b, n);
    EXPECT_FALSE(ERR_String);
    ASSERT_EQ(n, 6);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(a[k], 5.4312f);
        EXPECT_FLOAT_EQ(b[k], 0.0003f);
        EXPECT_FLOAT_EQ(a[k + 3], 90.0f);
        EXPECT_EQ(b[k + 3], 0.0f);
    }
    ini = 1;
    read_key_valuestd(lines, ini, 2, "empty", a, b, n);
    EXPECT_EQ(ERR_String_Mess, "Blank line");
    EXPECT_EQ(ini, 1);
}
