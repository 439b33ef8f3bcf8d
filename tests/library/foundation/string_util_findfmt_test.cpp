// The free-format field reader: built format texts, their read back through the
// run-time, the message record and the column measure of numeric formats.
#include "library/foundation/string_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/units.h"

using namespace lkrn_string_utilities;
namespace rt = lkrn_runtime;

namespace {

const std::string Data = std::string(LATKERN_TEST_DATA) + "/strings/";

// Decodes a line handed in directly; returns the format text.
std::string decode(std::string line, std::string_view templ, int fmt_length = 512) {
    // Unit 0 means that no file is read and the line passed in is decoded. The line is a copy, so
    // the blanks FindFMT puts in place of tabs are not seen by the caller; tests that check them
    // call FindFMT directly.
    std::string fmt;
    FindFMT(0, line, templ, fmt, std::nullopt, fmt_length);
    return fmt;
}

int open_read(const std::string &file) {
    // Status Old makes the open fail when the data file is missing, and the file name is then
    // printed. The caller has to close the returned unit.
    int lun = rt::free_unit(10, 99);
    rt::Open_Options o;
    o.status = rt::Status::Old;
    o.action = rt::Action::Read;
    EXPECT_EQ(rt::open_unit(lun, file, o), 0) << file;
    return lun;
}

const std::string &msg(int k) {
    // Message lines are numbered from 1 here and stored from 0, so k must be at least 1. The
    // result refers to the shared record; a text that must outlive the next call has to be copied.
    return FindFMT_State.message_lines.lines[static_cast<std::size_t>(k - 1)];
}

} // namespace

TEST(FindFMT, BuildsFormatTexts) {
    struct Case {
        std::string templ, line, fmt;
    };
    // A digit in the template asks for a text field of at most that width, f for a real and i for
    // an integer. In the first case "Fe1" ends at a blank and gives a3. A number takes its leading
    // blanks into its width, so two blanks and "0.125" give f7.0. A sign can open the next number
    // without a blank, as in "1.5-2.3". A text field missing at the end of the line gets its full
    // width, a missing number gets width 1, and values beyond the template are ignored.
    const Case cases[] = {
        {"4ffi", "Fe1  0.125 0.25   3", "(a3,f7.0,f5.0,i4)"},
        {"iiii", "1 2", "(i1,i2,i1,i1)"},
        {"22", "ab\tcd", "(a2,tr1,a2)"},
        {"ff", "1.5-2.3", "(f3.0,f4.0)"},
        {"1i", "a5", "(a1,i1)"},
        {"i4", "5", "(i1,tr1,a4)"},
        {"ii", "1 2 3 4", "(i1,i2)"},
        {"ffff", " -1.5e-3 +2 1D2 .5", "(f8.0,f3.0,f4.0,f3.0)"},
        {"IFe", "7 8 label", "(i1,f2.0,tr1,a5)"},
        // Widths and blank counts of 100 or more are written in full.
        {"ii", "1" + std::string(120, ' ') + "2", "(i1,i121)"},
        {"i4", "1" + std::string(150, ' ') + "ab", "(i1,tr150,a2)"},
    };
    for (const Case &c : cases) {
        // The state is shared by all calls, and messages of an earlier case would otherwise spoil
        // the zero line count checked below.
        init_findfmt();
        EXPECT_EQ(decode(c.line, c.templ), c.fmt) << c.templ << " on '" << c.line << "'";
        EXPECT_EQ(FindFMT_State.error_code, 0) << c.templ;
        EXPECT_EQ(FindFMT_State.message_lines.line_count, 0) << c.templ;
    }
}

TEST(FindFMT, ValuesReadBackThroughTheFormat) {
    init_findfmt();
    std::string line = "Fe1  0.125 0.25   3";
    std::string fmt;
    FindFMT(0, line, "4ffi", fmt);
    ASSERT_EQ(FindFMT_State.error_code, 0);
    std::string label;
    float x = 0, y = 0;
    int n = 0;
    // The descriptors have no decimals, as in f7.0, yet 0.125 is read unchanged because a decimal
    // point in the field overrides the count in the format.
    ASSERT_EQ(rt::read_fmt(line, fmt, {label, x, y, n}), 0);
    EXPECT_EQ(label, "Fe1");
    EXPECT_FLOAT_EQ(x, 0.125f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    EXPECT_EQ(n, 3);

    // A tab opening a numeric field becomes a blank in the line.
    line = "12\t-7 4.5";
    FindFMT(0, line, "iif", fmt);
    ASSERT_EQ(FindFMT_State.error_code, 0);
    EXPECT_EQ(line, "12 -7 4.5");
    int a = 0, b = 0;
    float c = 0;
    ASSERT_EQ(rt::read_fmt(line, fmt, {a, b, c}), 0);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -7);
    EXPECT_FLOAT_EQ(c, 4.5f);

    // A tab that indents the line opens its first field as a blank would.
    line = "\t12\t-7 4.5";
    FindFMT(0, line, "iif", fmt);
    ASSERT_EQ(FindFMT_State.error_code, 0);
    EXPECT_EQ(line, " 12 -7 4.5");
    ASSERT_EQ(rt::read_fmt(line, fmt, {a, b, c}), 0);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, -7);
    EXPECT_FLOAT_EQ(c, 4.5f);

    // Tabs after blanks separate too: no zero field between the values.
    line = "1 \t2\t \t-3";
    FindFMT(0, line, "iii", fmt);
    ASSERT_EQ(FindFMT_State.error_code, 0);
    // Each width covers the separators before the number: " \t2" is three columns and "\t \t-3" is
    // five. Tabs are replaced one for one, so the widths still fit the changed line.
    EXPECT_EQ(fmt, "(i1,i3,i5)");
    EXPECT_EQ(line, "1  2   -3");
    ASSERT_EQ(rt::read_fmt(line, fmt, {a, b, n}), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(n, -3);

    // Missing trailing values read as blank columns, that is zero.
    line = "1 2";
    FindFMT(0, line, "iiii", fmt);
    // The nines show that the last two zeros come from the read itself and are not left over.
    int v[4] = {9, 9, 9, 9};
    ASSERT_EQ(rt::read_fmt(line, fmt, {v[0], v[1], v[2], v[3]}), 0);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 0);
    EXPECT_EQ(v[3], 0);
}

TEST(FindFMT, ScanErrorsAndCaretColumn) {
    struct Case {
        const char *templ, *line;
        int code, column;
    };
    // The column is that of the character where the scan gave up: the second dot of "1.2.3" is
    // column 4, and the blank after the lone sign in "- 5" is column 2. A text field of width 1
    // may touch the next field, but "ab5" under "2i" lacks a separator at column 3. Two tabs in a
    // row before a text field leave an empty field, code 8, while before a number they count as
    // blanks.
    const Case cases[] = {
        {"i", "1.0", 3, 2},       {"f", "e5", 11, 1},   {"i", "e5", 5, 1},  {"f", "1..2", 4, 3},
        {"f", "1.2.3", 4, 4},     {"f", "- 5", 12, 2},  {"i", "5x", 7, 2},  {"2i", "ab5", 10, 3},
        {"f", "1e+-2", 4, 4},     {"f", "1e+e", 11, 4}, {"f", "1ee", 4, 3}, {"i?", "1 2", 6, 1},
        {"22", "ab\t\tcd", 8, 3},
    };
    // The first message line of each code, as the table of texts gives it.
    const std::map<int, std::string> texts = {
        {3, " FindFMT: integer field found real !"},
        {4, " FindFMT: begged dot, sign or 'e' character !"},
        {5, " FindFMT: invalid character in an integer field !"},
        {6, " FindFMT: invalid field in format descriptor !"},
        {7, " FindFMT: invalid character in a numeric field !"},
        {8, " FindFMT: 0 character in current field !"},
        {10, " FindFMT: separator missing !"},
        {11, " FindFMT: incomplete E or D format !"},
        {12, " FindFMT: incomplete number !"},
    };
    for (const Case &c : cases) {
        init_findfmt(11);
        decode(c.line, c.templ);
        EXPECT_EQ(FindFMT_State.error_code, c.code) << c.templ << " on '" << c.line << "'";
        ASSERT_EQ(FindFMT_State.message_lines.line_count, 4) << c.templ;
        EXPECT_EQ(msg(1), texts.at(c.code)) << c.templ << " on '" << c.line << "'";
        // The line is printed after a blank and a quote, so its column c stands at position c + 2.
        // One blank and c dashes put the caret there. Column 1 has its own form, with the dashes
        // after the caret.
        std::string caret = c.column == 1
                                ? "  ^----"
                                : " " + std::string(static_cast<std::size_t>(c.column), '-') + "^";
        EXPECT_EQ(msg(2), " '" + std::string(c.line) + "'");
        EXPECT_EQ(msg(3), caret) << c.templ << " on '" << c.line << "'";
        EXPECT_EQ(msg(4), " => Please check your input file at line:     12 !");
    }
}

TEST(FindFMT, FourLineReportOfABadNumericCharacter) {
    init_findfmt(11);
    // The "x" is the eighth character of the line, hence eight dashes before the caret.
    decode("Fe1 0.5x 1.0", "4ff");
    EXPECT_EQ(FindFMT_State.error_code, 7);
    EXPECT_EQ(FindFMT_State.line_number, 12);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 4);
    EXPECT_EQ(msg(1), " FindFMT: invalid character in a numeric field !");
    EXPECT_EQ(msg(2), " 'Fe1 0.5x 1.0'");
    EXPECT_EQ(msg(3), " --------^");
    EXPECT_EQ(msg(4), " => Please check your input file at line:     12 !");
}

TEST(FindFMT, TemplateAndFieldFailures) {
    init_findfmt();
    // With no field to scan there is no faulty column, so the caret line is left out and the
    // report has three lines.
    decode("1 2", "   ");
    EXPECT_EQ(FindFMT_State.error_code, 1);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 3);
    EXPECT_EQ(msg(1), " FindFMT: empty format descriptor (0 field) !");
    EXPECT_EQ(msg(2), " '1 2'");
    EXPECT_EQ(msg(3), " => Please check your input file at line:      1 !");

    // A blank line with a numeric first field: code 8, said as every other scan error, so
    // that the reader's refusal names the line.
    init_findfmt();
    decode("   ", "ii");
    EXPECT_EQ(FindFMT_State.error_code, 8);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 4);
    EXPECT_EQ(msg(1), " FindFMT: 0 character in current field !");
    EXPECT_EQ(msg(4), " => Please check your input file at line:      1 !");
    // A tab in the first column is a blank like any tab before a number.
    init_findfmt();
    // The tab and the digit together make the width 2, and the missing second number gets i1.
    EXPECT_EQ(decode("\t5", "ii"), "(i2,i1)");
    EXPECT_EQ(FindFMT_State.error_code, 0);
    EXPECT_EQ(FindFMT_State.message_lines.line_count, 0);

    // The format text too short for the descriptors.
    init_findfmt();
    // The finished text "(i1,i2)" has seven characters with its brackets, so a limit of 6 fails
    // and 7 is just enough. The second call follows without init_findfmt, which shows that a good
    // decode resets the error code by itself.
    decode("1 2", "ii", 6);
    EXPECT_EQ(FindFMT_State.error_code, 9);
    EXPECT_EQ(msg(1), " FindFMT: format string length exceeded !");
    EXPECT_EQ(decode("1 2", "ii", 7), "(i1,i2)");
    EXPECT_EQ(FindFMT_State.error_code, 0);
}

TEST(FindFMT, LongLineReportIsCutToTheMessageWidth) {
    init_findfmt();
    // The line has 200 characters: 190 digits, a blank, "2" in column 192 and the faulty "x" in
    // column 193.
    std::string line = std::string(190, '1') + " 2x3456789";
    decode(line, "ii");
    EXPECT_EQ(FindFMT_State.error_code, 7);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 4);
    EXPECT_EQ(msg(2), " " + line.substr(0, 131));
    // The caret at column 193 lies beyond the 132 columns of the line.
    EXPECT_EQ(msg(3), " " + std::string(131, '-'));

    init_findfmt();
    // This line has 131 characters, which with the leading blank just fill the 132 columns. A long
    // line is shown without quotes, so the shift is one column instead of two: 130 dashes put the
    // caret under the "x" in column 131.
    line = std::string(100, '1') + " " + std::string(29, '2') + "x";
    decode(line, "ii");
    EXPECT_EQ(FindFMT_State.error_code, 7);
    EXPECT_EQ(msg(2), " " + line);
    EXPECT_EQ(msg(3), " " + std::string(130, '-') + "^");
}

TEST(FindFMT, ReadsUnitSkippingCommentsAndEchoing) {
    // The process number in the name keeps test processes that run at the same time from writing
    // to the same echo file.
    const std::string echo_file = (std::filesystem::temp_directory_path() /
                                   (std::to_string(getpid()) + "_lkrn_findfmt_echo.txt"))
                                      .string();
    int lun = open_read(Data + "findfmt_comments.txt");
    int echo = rt::free_unit(100, 199);
    rt::Open_Options wo;
    wo.status = rt::Status::Replace;
    wo.action = rt::Action::Write;
    ASSERT_EQ(rt::open_unit(echo, echo_file, wo), 0);

    init_findfmt();
    std::string line, fmt;
    // One call reads on until it finds a data line. Here it passes two comment lines, and the line
    // number counts them too, giving 3.
    FindFMT(lun, line, "4ffi", fmt, echo);
    EXPECT_EQ(FindFMT_State.error_code, 0);
    EXPECT_EQ(line, "Fe1  0.125 0.25   3");
    EXPECT_EQ(FindFMT_State.line_number, 3);
    EXPECT_EQ(fmt, "(a3,f7.0,f5.0,i4)");

    // A blank line is skipped; a comment mark after blanks is data.
    FindFMT(lun, line, "1", fmt, echo);
    EXPECT_EQ(FindFMT_State.error_code, 0);
    EXPECT_EQ(FindFMT_State.line_number, 5);
    EXPECT_EQ(fmt, "(tr3,a1)");

    FindFMT(lun, line, "i", fmt, echo);
    EXPECT_EQ(FindFMT_State.error_code, -1);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 1);
    // The unit number is written with the same four-column edit as in the message, so the check
    // holds whichever unit was free.
    std::string unit4 = rt::write_fmt("(i4)", {lun});
    EXPECT_EQ(msg(1), " => Non FATAL End of file !,  logical unit: " + unit4);
    rt::close_unit(lun);
    // The echo unit is closed before the file is opened again, so that all its records are written
    // out when they are compared.
    rt::close_unit(echo);

    std::ifstream in(echo_file);
    std::string all, l;
    while (std::getline(in, l))
        all += l + "|";
    // Skipped lines are echoed as well as data lines. The two bars in a row are the blank line.
    EXPECT_EQ(all,
              "! comment line|# another comment|Fe1  0.125 0.25   3||   ! indented mark is data|");
    std::filesystem::remove(echo_file);
}

TEST(FindFMT, MessageRecordNeverPassesFiveLines) {
    int lun = open_read(Data + "findfmt_comments.txt");
    init_findfmt();
    std::string line = "5x", fmt;
    FindFMT(0, line, "i", fmt);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 4);
    std::string keep;
    // The loop ends because each call moves on through the file until its end is reached. There is
    // no init_findfmt in between, so the end-of-file message joins the four lines of the first
    // fault as the fifth.
    while (FindFMT_State.error_code != -1)
        FindFMT(lun, line, "1", fmt);
    EXPECT_EQ(FindFMT_State.message_lines.line_count, 5);
    keep = msg(5);
    // One more read at the end of the file finds the record full. Its code is still set, but the
    // lines and their count stay as they were.
    FindFMT(lun, line, "1", fmt);
    EXPECT_EQ(FindFMT_State.error_code, -1);
    EXPECT_EQ(FindFMT_State.message_lines.line_count, 5);
    EXPECT_EQ(msg(5), keep);
    EXPECT_EQ(msg(1), " FindFMT: invalid character in a numeric field !");
    rt::close_unit(lun);
}

TEST(FindFMT, StateRoutines) {
    init_findfmt(7);
    inc_linenum(3);
    EXPECT_EQ(FindFMT_State.line_number, 10);
    // A code without a text of its own gets a general message that shows its number.
    FindFMT_State.error_code = 13;
    findfmt_err("abc", 0);
    EXPECT_EQ(FindFMT_State.message_lines.line_count, 2);
    EXPECT_EQ(msg(1), " FMT decode error number:13");
    // Codes below -100 carry the number of a failed read: -105 stands for 5. The new report
    // replaces the earlier one from the first line on.
    FindFMT_State.error_code = -105;
    findfmt_err("abc", 0);
    EXPECT_EQ(msg(1), " FindFMT: data line FORTRAN read error nber:   5");
    FindFMT_State.error_code = -1;
    findfmt_err("abc", 2);
    EXPECT_EQ(FindFMT_State.message_lines.line_count, 2);
    // init_findfmt clears the lines but keeps the error code.
    init_findfmt();
    EXPECT_EQ(FindFMT_State.error_code, -1);
    EXPECT_EQ(FindFMT_State.line_number, 0);
    EXPECT_EQ(FindFMT_State.message_lines.line_count, 0);
    EXPECT_TRUE(msg(1).empty());
}

TEST(FindFMT, NumColFromNumFmt) {
    struct Case {
        const char *fmt;
        int cols;
    };
    // The columns are the repeat count times the width, summed over the items; decimals do not
    // count. "(3F10.4,2X,I5)" gives 30 + 2 + 5 = 37. In the last case each item is 99999 * 9999 =
    // 999890001, and two of them still fit in an int.
    const Case ok[] = {{"(3F10.4,2X,I5)", 37}, {"(i5)", 5},
                       {" ( 3f10.4 ) ", 30},   {"(F8.3,1X,2I4)", 17},
                       {"(2E12.4,G10.3)", 34}, {"(99999F9999,99999F9999)", 1999780002}};
    for (const Case &c : ok) {
        init_err_string();
        int n = -1;
        NumCol_from_NumFmt(c.fmt, n);
        EXPECT_EQ(n, c.cols) << c.fmt;
        EXPECT_FALSE(ERR_String) << c.fmt;
    }
    // A sum of columns past the int range is as illegal as an unknown edit descriptor.
    for (const char *bad : {"(2F8.3,A8)", "(D12.4)", "()", "", "(99999F9999,99999F9999,99999F9999)",
                            "(99999F9999,99999F9999,99999F9999,99999F9999,99999F9999)"}) {
        // Three of the large items make 2999670003, beyond the int range. Five make 4999450005,
        // which cut to 32 bits would be the positive 704482709, so a test for a negative sum alone
        // would miss it. On any fault the result is 0, even where earlier items such as 2F8.3 are
        // valid.
        init_err_string();
        int n = -1;
        NumCol_from_NumFmt(bad, n);
        EXPECT_EQ(n, 0) << bad;
        EXPECT_TRUE(ERR_String) << bad;
        EXPECT_EQ(ERR_String_Mess,
                  "Illegal format string passed to subroutine:  NumCol_from_NumFmt");
    }
}

// gfortran's reading of free-format lines through the format texts FindFMT
// builds for them (scripts/fixtures/findfmt_readback.sh).
TEST(FindFMT, ReadBackMatchesGfortran) {
    std::ifstream in(Data + "findfmt_readback.txt");
    ASSERT_TRUE(in.good());
    std::string rec;
    int cases = 0;
    while (std::getline(in, rec)) {
        // A record holds the template, the line, the expected format and the expected values,
        // split at the first three bars. A line in this file can therefore hold no bar itself.
        std::size_t p1 = rec.find('|'), p2 = rec.find('|', p1 + 1), p3 = rec.find('|', p2 + 1);
        const std::string templ = rec.substr(0, p1);
        std::string line = rec.substr(p1 + 1, p2 - p1 - 1);
        const std::string want_fmt = rec.substr(p2 + 1, p3 - p2 - 1);
        std::istringstream values(rec.substr(p3 + 1));
        std::vector<std::string> want;
        for (std::string v; values >> v;)
            want.push_back(v);

        init_findfmt();
        std::string fmt;
        FindFMT(0, line, templ, fmt);
        ASSERT_EQ(FindFMT_State.error_code, 0) << rec;
        EXPECT_EQ(fmt, want_fmt) << rec;

        // The three arrays get their full size before the targets are built. The targets refer to
        // their elements, and an array that grew later would leave them pointing at freed storage.
        std::vector<int> ints(want.size(), -1);
        std::vector<float> reals(want.size(), -1.0f);
        std::vector<std::string> texts(want.size());
        std::vector<rt::In> targets;
        for (std::size_t k = 0; k < want.size(); ++k) {
            // The first letter of an expected value gives the type of its target, and the value
            // itself starts at the third character. The order of the targets must be that of the
            // fields in the format.
            if (want[k][0] == 'I')
                targets.emplace_back(ints[k]);
            else if (want[k][0] == 'R')
                targets.emplace_back(reals[k]);
            else
                targets.emplace_back(texts[k]);
        }
        ASSERT_EQ(rt::read_fmt(line, fmt, std::span<const rt::In>(targets)), 0) << rec;
        for (std::size_t k = 0; k < want.size(); ++k) {
            const std::string v = want[k].substr(2);
            if (want[k][0] == 'I') {
                EXPECT_EQ(ints[k], std::stoi(v)) << rec << " item " << k;
            } else if (want[k][0] == 'R') {
                std::int32_t bits;
                // Reals are compared by their bit pattern, so a difference in the last bit, or in
                // the sign of a zero, counts as a failure.
                std::memcpy(&bits, &reals[k], sizeof bits);
                EXPECT_EQ(bits, std::stol(v)) << rec << " item " << k << " = " << reals[k];
            } else {
                EXPECT_EQ(texts[k], v) << rec << " item " << k;
            }
        }
        ++cases;
    }
    // Without this check a data file with no records would pass.
    EXPECT_GT(cases, 0);
}

TEST(FindFMT, RecordReadFailureReportsTheIoNumber) {
    init_findfmt();
    std::string line = "keep", fmt;
    const int lun = rt::free_unit(300, 399); // not open: the read fails
    FindFMT(lun, line, "ii", fmt);
    const int ios = rt::IOSTAT_BAD_UNIT;
    // The number of the failed read is folded into the code as -100 minus that number, the form
    // findfmt_err turns back into the number shown in the message.
    EXPECT_EQ(FindFMT_State.error_code, -100 - ios);
    ASSERT_EQ(FindFMT_State.message_lines.line_count, 3);
    EXPECT_EQ(msg(1),
              " FindFMT: data line FORTRAN read error nber:" + rt::write_fmt("(i4)", {ios}));
    EXPECT_EQ(msg(3), " => Please check your input file at line:      1 !");
}

// Long runs of digits and blanks, which the scan passes over at once: the
// field ends, the character after a run and the column of a fault must be
// those of a scan character by character.
TEST(FindFMT, RunsOfDigitsAndBlanks) {
    struct Case {
        std::string templ, line, fmt;
        int code, column;
    };
    // In the first case 13 characters run up to the minus sign, which opens the next field. In the
    // second, three blanks, five digits and "e+07" make 12, then a tab, two blanks and "678" make
    // 6. Among the faults, the second dot of "1234567.8.9" stands in column 10, after runs of
    // seven digits and one.
    const Case cases[] = {
        {"ff", "123456789.125-42", "(f13.0,f3.0)", 0, 0},
        {"fi", "   12345e+07\t  678", "(f12.0,i6)", 0, 0},
        {"i", "12345678901234", "(i14)", 0, 0},
        {"ff", "1.5e1234567-2", "(f11.0,f2.0)", 0, 0},
        {"fi", "1234d+5      7", "(f7.0,i7)", 0, 0},
        {"iii", "12       ", "(i2,i1,i1)", 0, 0},
        {"f", "1234567.8.9", "", 4, 10},
        {"ff", "123  -  4", "", 12, 7},
        {"i", "98765x", "", 7, 6},
        {"f", "4567ee", "", 4, 6},
    };
    for (const Case &c : cases) {
        init_findfmt(11);
        const std::string fmt = decode(c.line, c.templ);
        EXPECT_EQ(FindFMT_State.error_code, c.code) << c.templ << " on '" << c.line << "'";
        if (c.code == 0) {
            EXPECT_EQ(fmt, c.fmt) << c.templ << " on '" << c.line << "'";
            // Cases that decode cleanly have no caret to compare, so they stop here. The format
            // text is not checked for faulty lines.
            continue;
        }
        ASSERT_GE(FindFMT_State.message_lines.line_count, 3) << c.line;
        // The special caret form of column 1 is not needed, since the faults in this table all lie
        // further right.
        EXPECT_EQ(msg(3), " " + std::string(static_cast<std::size_t>(c.column), '-') + "^")
            << c.templ << " on '" << c.line << "'";
    }
}
