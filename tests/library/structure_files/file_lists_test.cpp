/*
 * Checks that reading a text file into a line list, testing for a directory, decoding a cell line
 * and writing a date stamp give the expected texts and flags. Failures are reported through the
 * shared ERR_Form, ERR_Form_Mess and ERR_Form_Place, which outlive a call, so the tests that read
 * them call sf_test::reset() first. The date test instead fixes the clock and writes to a numbered
 * text unit, and gives both back at its end.
 */
#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::data_path;

TEST(FileToFileList, MissingAndEmptyFilesHoldNothing) {
    for (const std::string &name : {std::string("nofile.lkf"), data_path("empty.lkf")}) {
        sf_test::reset();
        sf::File_List_Type list;
        // Seven old lines go in first, so the checks show that a failed read empties both the
        // count and the vector.
        list.nlines = 7;
        list.line.assign(7, "x");
        sf::File_To_FileList(name, list);
        EXPECT_EQ(list.nlines, 0);
        EXPECT_TRUE(list.line.empty());
        EXPECT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess,
                  "The file " + name +
                      (name == "nofile.lkf" ? " was not found" : " contains nothing"));
        EXPECT_EQ(sf::ERR_Form_Place.file, name);
    }
}

TEST(FileToFileList, LinesAreHeldAt256Characters) {
    sf_test::reset();
    sf::File_List_Type list;
    sf::File_To_FileList(data_path("three_blank_lines.lkf"), list);
    EXPECT_FALSE(sf::ERR_Form);
    ASSERT_EQ(list.nlines, 3);
    for (const std::string &l : list.line)
        EXPECT_EQ(l, std::string(256, ' '));

    sf::File_To_FileList(data_path("long_line.lkf"), list);
    ASSERT_EQ(list.nlines, 2);
    // Both expected texts are 256 long: 255 + 1 here, and 5 + 251 blanks of padding for the short
    // line.
    EXPECT_EQ(list.line[0], std::string(255, 'A') + "B");
    EXPECT_EQ(list.line[1], "short" + std::string(251, ' '));
}

TEST(FileToFileList, SuccessLeavesAnEarlierFailureStanding) {
    sf_test::reset();
    sf::File_List_Type list;
    sf::File_To_FileList("nofile.lkf", list);
    sf::File_To_FileList(data_path("long_line.lkf"), list);
    EXPECT_EQ(list.nlines, 2);
    // The second read fills the list but does not lower the flag, so a caller reading several
    // files must reset or check between them.
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, "The file nofile.lkf was not found");
}

TEST(DirectoryExists, SeparatorsAndTrailingSeparator) {
    const std::string d = data_path("a_directory");
    EXPECT_FALSE(sf::Directory_Exists(""));
    EXPECT_FALSE(sf::Directory_Exists("    "));
    EXPECT_TRUE(sf::Directory_Exists(d));
    EXPECT_TRUE(sf::Directory_Exists(d + "/"));
    EXPECT_TRUE(sf::Directory_Exists(d + "\\"));
    EXPECT_TRUE(sf::Directory_Exists(d + "   "));
    EXPECT_FALSE(sf::Directory_Exists(d + "/README"));
    EXPECT_FALSE(sf::Directory_Exists(d + "_not_there"));
}

TEST(ReadCellLine, KeywordAndSixNumbers) {
    struct Case {
        const char *line;
        bool error;
        const char *mess;
        const char *rest;
    };
    // The keyword is matched without regard to case and may run on, as in CELLS, but CEL is too
    // short.
    const Case cases[] = {
        {"CELL 5 6 7 90 91 92", false, "", "5 6 7 90 91 92"},
        {"cell 5 6 7 90 91 92 x", false, "", "5 6 7 90 91 92 x"},
        {"CELLS 5 6 7 90 91 92", false, "", "5 6 7 90 91 92"},
        {"CELL 5 5 x 90 90 90", true, " Error reading the Cell Parameters", nullptr},
        {"CELL 5 6 7 90 91", true, " Error reading the Cell Parameters", nullptr},
        {"CEL 5 6 7 90 91 92", true, " Error reading the CELL keyword", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        sf_test::reset();
        std::string line = c.line;
        // The -1 shows whether a failed read has touched the cell: in "5 5 x" two numbers are
        // good, yet cell[0] must stay -1.
        std::array<float, 6> cell{-1, -1, -1, -1, -1, -1};
        sf::Read_Cell_Line(line, cell);
        EXPECT_EQ(sf::ERR_Form, c.error);
        EXPECT_EQ(sf::ERR_Form_Mess, c.mess);
        if (c.error) {
            EXPECT_EQ(cell[0], -1.0f);
        } else {
            EXPECT_EQ(cell, (std::array<float, 6>{5, 6, 7, 90, 91, 92}));
            // The line is changed in place: the keyword is taken off, and text after the sixth
            // number stays.
            EXPECT_EQ(line, c.rest);
        }
    }
}

} // namespace

namespace {

namespace sf = lkrn_structure_files;

TEST(WriteDateTime, LineOnAUnitAndStamp) {
    namespace rt = lkrn_runtime;
    rt::Date_Time t;
    t.year = 2016;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 4;
    t.millisecond = 71;
    // A fixed time makes the expected texts exact, including the zero padding of 71 ms to 071.
    rt::fix_date_and_time(t);
    const int unit = 77;
    ASSERT_EQ(rt::open_text_unit(unit), 0);
    sf::Write_Date_Time(unit);
    EXPECT_EQ(rt::unit_text(unit).value_or(""), "\n => Date: 07/03/2016  Time: 09:05:04.071\n");

    std::string stamp = "old";
    sf::Write_Date_Time(std::nullopt, &stamp);
    EXPECT_EQ(stamp, "#   Date: 07/03/2016  Time: 09:05:04.071");
    // The date part takes 20 characters and the time part another 20, so a limit of 20 ends right
    // after the year.
    EXPECT_EQ(stamp.size(), 40u);
    sf::Write_Date_Time(std::nullopt, &stamp, 20); // cut to the caller's text
    EXPECT_EQ(stamp, "#   Date: 07/03/2016");
    // Only the stamp: the unit saw nothing more.
    EXPECT_EQ(rt::unit_text(unit).value_or(""), "\n => Date: 07/03/2016  Time: 09:05:04.071\n");
    // The unit and the fixed clock live outside this test, so both are undone for whatever runs
    // next.
    rt::close_unit(unit);
    rt::fix_date_and_time(std::nullopt);
}

} // namespace
