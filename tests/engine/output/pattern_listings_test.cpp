// The calculated-pattern file of a sequential series and the point-by-point
// profile listing, from their layouts.
#include "engine/output/pattern_listings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace plist = lkrn_pattern_listings;

// Blank lines inside the text stay as empty strings, while a final newline adds no extra entry:
// "a\n\nb\n" gives three strings. The page shapes below count on this, as they hold the empty
// lines of the listing as entries.
std::vector<std::string> split(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}
// A file that cannot be opened gives an empty vector, so a caller must check the size before it
// indexes the lines.
std::vector<std::string> file_lines(const std::string &name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return split(s.str());
}

// The engine tables and arrays are global, so SetUp gives them known values before each test and
// TearDown gives back the arrays and the unit. Pattern 1 of the writers is index 0 in the tables.
class Pattern_Listings_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        // There is room for 1000 points of one pattern, so the n given to points() must not exceed
        // 1000.
        auto &pa = lkrn_work_arrays::Point_Arrays;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.VAR}) {
            a->allocate({1000, 1, 1});
            a->fill(0.0f);
        }
        lkrn_runtime::open_text_unit(7);
        // Name 0 goes into the header as the PCR file; name 1 is the data file and also gives
        // scan007.calc its name.
        lkrn_run_globals::Run_File_Names[0] = "run";
        lkrn_run_globals::Run_File_Names[1] = "scan007";
        t::Title = "COMM LaB6 series";
        t::Sample_Temperature[0] = 295.0f;
        t::Uni[0] = 0;
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        auto &pa = lkrn_work_arrays::Point_Arrays;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.VAR})
            a->release();
    }
    // n points from x0 by dx; YC = Y = VAR = point number.
    static void points(int n, float x0, float dx) {
        // With Y, YC and VAR equal to the point number, a printed value tells which point it came
        // from.
        auto &pa = lkrn_work_arrays::Point_Arrays;
        lkrn_run_dimensions::Run_Dimensions.NPTS[0] = n;
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // The abscissa is computed from x0 afresh at each point, not by adding dx repeatedly,
            // so rounding does not build up along the scan.
            pa.TXV(k, 0) = x0 + dx * static_cast<float>(i);
            pa.Y(k, 0) = pa.YC(k, 0) = pa.VAR(k, 0) = static_cast<float>(i + 1);
        }
    }
};

// With a constant step the file has three header lines and then bare intensities, eight to a line.
// The largest intensity sets the number format: four decimals for 99.99, three for 100, and none,
// in wider fields, for 250000.
TEST_F(Pattern_Listings_Test, ConstantStepCalcFile) {
    // Declared before the first write and kept to the end of the test, because the file is written
    // and read back by a bare relative name.
    const lkrn_test::Scratch_Dir dir;
    t::Constant_Step[0] = 1;
    t::Thmin[0] = 10.0f;
    t::Step[0] = 0.02f;
    points(30, 10.0f, 0.02f);
    struct Case {
        float x2, ymax;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        // 10 to 10.2: points 1 to 11, eight and three to a line.
        {10.2f,
         99.99f,
         {" 1.0000  2.0000  3.0000  4.0000  5.0000  6.0000  7.0000  8.0000",
          " 9.0000 10.0000 11.0000"}},
        {10.2f,
         100.0f,
         {"  1.000   2.000   3.000   4.000   5.000   6.000   7.000   8.000",
          "  9.000  10.000  11.000"}},
        // A limit 0.94 of a step above point 17 stays there; 0.96 takes 18.
        {10.0f + 0.02f * 16.94f,
         250000.0f,
         {"       1.        2.        3.        4.        5.        6.        7.        8.",
          "       9.       10.       11.       12.       13.       14.       15.       16.",
          "      17."}},
        {10.0f + 0.02f * 16.96f,
         250000.0f,
         {"       1.        2.        3.        4.        5.        6.        7.        8.",
          "       9.       10.       11.       12.       13.       14.       15.       16.",
          "      17.       18."}},
        // A range past the last point stops there.
        {20.0f,
         99.99f,
         {" 1.0000  2.0000  3.0000  4.0000  5.0000  6.0000  7.0000  8.0000",
          " 9.0000 10.0000 11.0000 12.0000 13.0000 14.0000 15.0000 16.0000",
          "17.0000 18.0000 19.0000 20.0000 21.0000 22.0000 23.0000 24.0000",
          "25.0000 26.0000 27.0000 28.0000 29.0000 30.0000"}},
    };
    // The cases write to the same file name, so a line left over from the case before would show
    // up in the comparison of the values.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x2);
        t::Plot_Range[0] = {10.0f, c.x2};
        plist::Write_Xy_Calc_File(1, c.ymax);
        const auto lines = file_lines("scan007.calc");
        // Stops the test here on a short file, as the code below indexes three lines and forms
        // begin() + 3.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "! Calculated Pattern for scan007");
        EXPECT_EQ(lines[1], "! TITLE: COMM LaB6 series");
        // The first two fields are 15 characters wide with six decimals: the start, 10, and the
        // step, 0.02. The temperature text starts at column 45.
        EXPECT_EQ(lines[2].substr(0, 30), "      10.000000       0.020000");
        EXPECT_EQ(lines[2].substr(45), "   TSAMP    295.000");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.values);
    }
}

// Without a constant step the abscissae cannot be rebuilt from a start and a step, so the file has
// six header lines and then a row of abscissa and intensity per point.
TEST_F(Pattern_Listings_Test, XydataCalcFile) {
    const lkrn_test::Scratch_Dir dir;
    t::Constant_Step[0] = 0;
    points(5, 10.0f, 0.5f); // 10, 10.5, 11, 11.5, 12
    const std::vector<std::string> head = {"XYDATA",
                                           "! Calculated pattern for data  file: scan007",
                                           "! Calculated pattern using PCR file: run",
                                           "! Step size is not constant",
                                           "! TITLE: COMM LaB6 series",
                                           "TEMP     295.000"};
    struct Case {
        float x1, x2;
        std::vector<std::string> rows;
    };
    // The second range, 5 to 8, ends below the first point at 10 and still gives one row, that of
    // point 1.
    const Case cases[] = {
        // Limits on points select the points before them.
        {10.5f,
         11.5f,
         {"       10.0000        1.0000", "       10.5000        2.0000",
          "       11.0000        3.0000"}},
        {5.0f, 8.0f, {"       10.0000        1.0000"}},
    };
    for (const Case &c : cases) {
        t::Plot_Range[0] = {c.x1, c.x2};
        plist::Write_Xy_Calc_File(1, 10.0f);
        std::vector<std::string> expected = head;
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(file_lines("scan007.calc"), expected);
    }
}

TEST_F(Pattern_Listings_Test, ProfileListingPages) {
    std::string title = "1 ";
    for (int k = 0; k < 4; ++k)
        title += "2THETA   YOBS    YCALC VARIANCE ";
    // Per N: the number of groups of each line, -1 for a title line.
    struct Case {
        int n;
        std::vector<int> shape;
    };
    // Takes the vector by value and returns it longer, so nested calls build a shape from the
    // inside out.
    auto repeat = [](std::vector<int> v, int count, int value) {
        v.insert(v.end(), static_cast<std::size_t>(count), value);
        return v;
    };
    // A full page is 62 lines: the title, 60 rows and an empty line. A last, partly filled page
    // also has 62, but its empty line comes before the title and its rows without points stay as
    // empty lines.
    const std::vector<int> full = repeat(repeat({-1}, 60, 4), 1, 0);
    const std::vector<int> last_10 = repeat(repeat({0, -1}, 10, 1), 50, 0);
    const Case cases[] = {
        {10, last_10},
        {240, full},
        {250,
         [&] {
             std::vector<int> v = full;
             v.insert(v.end(), last_10.begin(), last_10.end());
             return v;
         }()},
        {300,
         [&] {
             std::vector<int> v = full;
             const std::vector<int> tail = repeat({0, -1}, 60, 1);
             v.insert(v.end(), tail.begin(), tail.end());
             return v;
         }()},
        {130, repeat(repeat({0, -1}, 10, 3), 50, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        // Reopening the unit drops the listing of the case before, so the line count below is that
        // of this case alone.
        lkrn_runtime::close_unit(7);
        lkrn_runtime::open_text_unit(7);
        points(c.n, 35.5f, 0.01f);
        plist::Write_Profile_Listing(1);
        const auto lines = split(lkrn_runtime::unit_text(7).value_or(""));
        ASSERT_EQ(lines.size(), c.shape.size());
        // page_base is the number of points on the full pages before this one; line_in_page starts
        // again at each title.
        int page_base = 0, line_in_page = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int s = c.shape[i];
            if (s == -1) {
                EXPECT_EQ(lines[i], title);
                line_in_page = 0;
                continue;
            }
            // A group is four fields of 8 characters, hence 32 to a group. Empty lines must be
            // skipped after this check, since std::stoi throws on text without a number.
            ASSERT_EQ(lines[i].size(), static_cast<std::size_t>(32 * s)) << i;
            if (s == 0)
                continue;
            ++line_in_page;
            // Each group starts with the point's own number as Y.
            const int point = page_base + line_in_page;
            // Characters 8 to 15 are the observed count of the first group; std::stoi skips the
            // leading blanks and stops at the decimal point.
            const int y = std::stoi(lines[i].substr(8, 8));
            EXPECT_EQ(y, point) << i;
            // Only a 60th row with four groups ends a full page. With 250 points the next row, the
            // first of page two, is then expected to start with point 241.
            if (s == 4 && line_in_page == 60)
                page_base += 240;
        }
        // The first point of a page: one blank of the group, one of the field.
        if (c.n == 240) {
            EXPECT_EQ(lines[1].substr(0, 8), "  35.500");
        }
    }
}

TEST_F(Pattern_Listings_Test, ProfileListingTitlesByDataKind) {
    for (const auto &[uni, word] : {std::pair{1, "T.O.F."}, std::pair{2, "Energy"}}) {
        lkrn_runtime::close_unit(7);
        lkrn_runtime::open_text_unit(7);
        t::Uni[0] = uni;
        // 250 points need a second page. Its title is at index 63, after the first title, 60 rows
        // and two empty lines, one closing the full page and one opening the partial page.
        points(250, 1000.0f, 10.0f);
        plist::Write_Profile_Listing(1);
        const auto lines = split(lkrn_runtime::unit_text(7).value_or(""));
        std::string titles = "1 ";
        for (int k = 0; k < 4; ++k)
            titles += std::string(word) + "   YOBS    YCALC VARIANCE ";
        EXPECT_EQ(lines[0], titles);
        EXPECT_EQ(lines[63], titles); // the last page's
        EXPECT_EQ(lines[1].substr(0, 8), "   1000.");
    }
}

} // namespace
