// The text toolbox: columns of a data line, shortest number texts, the zoom clamp, colours,
// keyword search, value(esd) numbers, removal and replacement, and the I/O error report.
#include "plotter-older/core/macros.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "tests/support/curvista_seam_stub.h"

namespace {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

// Message boxes go to the stub, where a test can count and read them. The settings are globals
// that outlive a test, so those that change how errors are reported are reset before each one.
class Macros : public ::testing::Test {
protected:
    lkrn_test_support::Curvista_Seam_Stub screen;
    void SetUp() override {
        screen.install();
        cp::uxd_reading = cp::xrdml_file = false;
        cp::write_log = false;
    }
};

TEST_F(Macros, ColumnsOfADataLine) {
    // Blanks separate columns, while a comma or a tab does not, and a quoted text counts as one
    // column whatever blanks it holds. A blank or empty line still gives 1 column, so a caller
    // must look at success_flag to tell it from a real single column.
    struct Case {
        const char *line;
        int columns, success;
    } cases[] = {
        {"1.0 2.0 3.0", 3, 1}, {"      12        7   ", 2, 1},
        {"1.0,2.0", 1, 1},     {"\"pattern one\" 35.0 120.0", 3, 1},
        {"   ", 1, 0},         {"", 1, 0},
        {"1.0\t2.0", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Both outputs start at -1, a value no case expects, so one that is never written shows
        // up.
        int n = -1;
        cp::success_flag = -1;
        macros::nombre_de_colonnes(c.line, n);
        EXPECT_EQ(n, c.columns);
        EXPECT_EQ(cp::success_flag, c.success);
    }
    EXPECT_TRUE(screen.boxes.empty());
}

TEST_F(Macros, ANotANumberColumnIsReportedUnlessAVendorFileIsRead) {
    int n = 0;
    macros::nombre_de_colonnes("10.0 -NaN 3.0", n);
    // The bad column is still counted; the failure is told by success_flag and the box, which
    // gives its place counted from 1.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(cp::success_flag, 0);
    ASSERT_EQ(screen.boxes.size(), 1u);
    EXPECT_EQ(screen.boxes[0].text, " ==> Error reading: string  2 is -NaN !!");
    EXPECT_EQ(screen.boxes[0].title, "Curvista WARNING:");
    // Either flag alone is enough to accept the NaN silently. The box count after the loop is
    // still the 1 from the first call.
    for (bool *mode : {&cp::uxd_reading, &cp::xrdml_file}) {
        *mode = true;
        macros::nombre_de_colonnes("10.0 -NaN 3.0", n);
        EXPECT_EQ(cp::success_flag, 1);
        *mode = false;
    }
    EXPECT_EQ(screen.boxes.size(), 1u);
}

TEST_F(Macros, ShortestNumberTexts) {
    // The decimals found by determ_format are those that the text shows. The float nearest to
    // 1.5406 is slightly below it, hence eight decimals and 1.54059994.
    struct Case {
        float value;
        int decimals;
        const char *text;
    } cases[] = {{0.0f, 0, "0"},       {0.1f, 1, "0.1"},           {100.0f, 0, "100"},
                 {-0.5f, 1, "-0.5"},   {1.5406f, 8, "1.54059994"}, {2.5f, 1, "2.5"},
                 {0.125f, 3, "0.125"}, {0.05f, 2, "0.05"},         {7.0f, 0, "7"},
                 {-12.0f, 0, "-12"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int d = -1;
        macros::determ_format(c.value, d);
        EXPECT_EQ(d, c.decimals);
        std::string t;
        macros::transf_variable_text_formate(c.value, t);
        EXPECT_EQ(t, c.text);
    }
    std::string f;
    // The width counts the sign and the point: -12.125 takes 7 characters, 3 of them decimals.
    // With no decimals the format turns into an integer one.
    macros::format_ecriture(-12.125f, 3, f);
    EXPECT_EQ(f, "(F7.3)");
    macros::format_ecriture(123.0f, 0, f);
    EXPECT_EQ(f, "(I3)");
    int d = 0;
    // The optional last argument caps the decimals: 0.125 needs 3 but gets 2.
    macros::determ_format(0.125f, d, 2);
    EXPECT_EQ(d, 2);
}

TEST_F(Macros, ZoomWindowClampedToTheData) {
    // A window outside the data falls back to the full data range. An empty window is widened by
    // factors, so 5 gives 4.75 to 5.25; 0 cannot be widened that way and gets -1 to 1. For a
    // negative value the same factors leave the lower limit above the upper one, so code after
    // this call cannot count on their order.
    struct Case {
        float data_lo, data_hi, lo, hi, want_lo, want_hi;
    } cases[] = {
        {10, 80, 90, 95, 10, 80}, // wholly above the data
        {10, 80, 1, 5, 10, 80},   // wholly below: also an empty window below it
        {10, 80, 20, 30, 20, 30}, // inside: kept
        {-10, 80, 5, 5, 4.75f, 5.25f},
        {-10, 80, 0, 0, -1, 1},
        {-10, 80, -5, -5, -4.75f, -5.25f}, // widened by x0.95/x1.05: min > max
    };
    for (const Case &c : cases) {
        // Both axes get the same numbers, so one row checks the x and the y branch.
        cp::x_min_data = cp::y_min_data = c.data_lo;
        cp::x_max_data = cp::y_max_data = c.data_hi;
        float x0 = c.lo, x1 = c.hi, y0 = c.lo, y1 = c.hi;
        macros::test_min_max(x0, x1, y0, y1);
        EXPECT_FLOAT_EQ(x0, c.want_lo) << c.lo;
        EXPECT_FLOAT_EQ(x1, c.want_hi) << c.hi;
        EXPECT_FLOAT_EQ(y0, c.want_lo);
        EXPECT_FLOAT_EQ(y1, c.want_hi);
    }
}

TEST_F(Macros, ColoursAsTexts) {
    std::string t;
    // A colour is red + 256 * green + 65536 * blue, so this one is 255 + 8388608 = 8388863. Each
    // part is written three characters wide, padded with blanks.
    macros::get_rgb_color(255 + 256 * 0 + 65536 * 128, t);
    EXPECT_EQ(t, "RGB(255,  0,128)");
    macros::get_rgb_color(0, t);
    EXPECT_EQ(t, "RGB(  0,  0,  0)");
    macros::get_rgb_color(16777215, t);
    EXPECT_EQ(t, "RGB(255,255,255)");
    // The prefix may be in lower case and text after the closing bracket is ignored. A missing,
    // non-numeric or out-of-range part refuses the whole text, and so does a bare number. Refused
    // texts leave the colour at the 77 it was preset to.
    struct Case {
        const char *text;
        int ok, colour;
    } cases[] = {{"RGB(255,  0,  0)", 1, 255},
                 {"RGB( 12, 34, 56)", 1, 12 + 256 * 34 + 65536 * 56},
                 {"rgb(0,0,255) ! blue", 1, 16711680},
                 {"RGB(255,x,0)", 0, 77},
                 {"RGB(255,0)", 0, 77},
                 {"16711680", 0, 77},
                 {"RGB(1,2,)", 0, 77},
                 {"RGB(0,0,52555)", 0, 77},
                 {"RGB(-1,0,0)", 0, 77}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        int colour = 77, ok = -1;
        macros::decode_rgb_color(c.text, colour, ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(colour, c.colour);
    }
}

TEST_F(Macros, KeywordSearchIsCaseBlindAndStopsAtAComment) {
    const int unit = 71;
    ASSERT_EQ(rt::open_text_unit(unit, "[OPTIONS]\n   Max_Points = 20000\nnext\n"), 0);
    std::string key = "Max_Points", line;
    int found = -1;
    // The key is handed back in lower case, and the line comes back trimmed and in lower case too.
    // The unit is left just after the matching record, so reading can go on from there.
    macros::recherche(unit, key, found, line);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(line, "max_points = 20000");
    EXPECT_EQ(key, "max_points");
    std::string rest;
    ASSERT_EQ(rt::read_record(unit, rest), 0);
    EXPECT_EQ(rest, "next");
    macros::recherche(unit, key, found, line);
    EXPECT_EQ(found, 0); // end of file

    ASSERT_EQ(rt::open_text_unit(unit, "! Max_Points = 1\nMax_Points = 2\n"), 0);
    key = "MAX_POINTS";
    macros::recherche(unit, key, found, line);
    // The comment line ends the search although it holds the key, and it has been consumed: the
    // next record read is the one after it. A caller that wants to look further must search again.
    EXPECT_EQ(found, 0);
    ASSERT_EQ(rt::read_record(unit, rest), 0);
    EXPECT_EQ(rest, "Max_Points = 2");
    rt::close_unit(unit);
}

TEST_F(Macros, NextLineThatIsNoComment) {
    const int unit = 72;
    ASSERT_EQ(rt::open_text_unit(unit, "! one\n  !two\n   three\n"), 0);
    std::string t;
    // Comments are skipped even when blanks precede the mark, and the text comes back trimmed.
    // Running out of lines is told by success_flag.
    macros::get_texte(unit, t);
    EXPECT_EQ(t, "three");
    EXPECT_EQ(cp::success_flag, 1);
    macros::get_texte(unit, t);
    EXPECT_EQ(cp::success_flag, 0);
    rt::close_unit(unit);
}

TEST_F(Macros, ValuesWithStandardDeviations) {
    // The digits in brackets count in units of the last decimal: 1.2345(12) has four decimals, so
    // the deviation is 12 * 0.0001 = 0.0012, while 12(3) has none and gives 3. A missing closing
    // bracket is tolerated, empty brackets are not. After a failure both outputs keep their -1.
    struct Case {
        const char *text;
        int ok;
        float value, esd;
    } cases[] = {{"1.2345(12)", 1, 1.2345f, 0.0012f}, {"12(3)", 1, 12.0f, 3.0f},
                 {"  5.25", 1, 5.25f, 0.0f},          {"0.5(2", 1, 0.5f, 0.2f},
                 {"3.1()", 0, -1.0f, -1.0f},          {"", 0, -1.0f, -1.0f},
                 {"abc(1)", 0, -1.0f, -1.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        float v = -1.0f, e = -1.0f;
        macros::get_value_esd(c.text, v, e);
        EXPECT_EQ(cp::success_flag, c.ok);
        EXPECT_FLOAT_EQ(v, c.value);
        EXPECT_FLOAT_EQ(e, c.esd);
    }
}

TEST_F(Macros, RemovalReplacementAndNames) {
    std::string s = "##>> label";
    // Strips the whole leading run of the character and stops at the first other one.
    macros::remove_character_left('#', s);
    EXPECT_EQ(s, ">> label");
    s = "    ";
    macros::remove_character_left(' ', s); // ends on an all-blank text
    EXPECT_EQ(s, "");
    s = "\"/usr/bin/kstr\"";
    macros::without_car(s, "\"");
    EXPECT_EQ(s, "/usr/bin/kstr");
    EXPECT_EQ(macros::remove_car("a b  c", " "), "abc");
    EXPECT_EQ(macros::remove_car("x--y--z", "--"), "xyz");
    s = "1,2,3";
    macros::replace_car(s, ",", "_");
    EXPECT_EQ(s, "1_2_3");
    s = "a.b";
    macros::replace_car(s, ".", "..");
    EXPECT_EQ(s, "a..b"); // a new text holding the old one ends
    s = "aaa";
    // The result of a replacement is searched again: aaa becomes aa, and that becomes a. A single
    // pass would stop at aa.
    macros::replace_car(s, "aa", "a");
    EXPECT_EQ(s, "a");
    EXPECT_EQ(macros::u_case("Max_Points 1"), "MAX_POINTS 1");
    EXPECT_EQ(macros::l_case("Max_Points"), "max_points");

    std::string name, folder;
    // The folder keeps its final slash, so folder and name joined give the path again.
    macros::get_name_directory("/data/run/PBSO4.XRA", name, folder);
    EXPECT_EQ(folder, "/data/run/");
    EXPECT_EQ(name, "PBSO4.XRA");
    macros::get_name_directory("PBSO4.XRA", name, folder);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(name, "PBSO4.XRA");
    // The default extension is added when the text has no dot at all. A dot in a folder name
    // counts too, which is why /d.1/scan stays as it is.
    for (auto [in, want] : std::vector<std::pair<std::string, std::string>>{
             {"scan.dat", "scan.dat"}, {"scan", "scan.XY"}, {"/d.1/scan", "/d.1/scan"}}) {
        std::string f = in;
        macros::test_extension(f, ".XY");
        EXPECT_EQ(f, want);
    }
    int ok = -1;
    macros::test_alpha_character('q', ok);
    EXPECT_EQ(ok, 1);
    macros::test_alpha_character('1', ok);
    EXPECT_EQ(ok, 0);
    char c = ' ';
    macros::verif_logical_item(2, c);
    EXPECT_EQ(c, 'T');
    macros::verif_logical_item(0, c);
    EXPECT_EQ(c, 'F');
}

TEST_F(Macros, FirstPointBeyondAnAbscissa) {
    cp::Max_Patterns = 2;
    cp::Max_Points = 5;
    cp::allocate_arrays();
    // The search runs in the selected pattern, so the points go into column 2; with column 1 left
    // unfilled, a search there would not give the expected index.
    cp::selected_pattern = 2;
    cp::nombre_de_points(2) = 3;
    cp::X(1, 2) = 1.0f;
    cp::X(2, 2) = 2.0f;
    cp::X(3, 2) = 3.0f;
    int i = 9;
    macros::determine_indice(1.5f, i);
    EXPECT_EQ(i, 2);
    i = 9;
    macros::determine_indice(3.0f, i);
    // The abscissa must be strictly exceeded. No point lies beyond 3.0, so the index keeps its old
    // value and the caller has to preset it.
    EXPECT_EQ(i, 9);
    cp::deallocate_arrays();
}

TEST_F(Macros, FileErrorsAreReportedAndLogged) {
    // A zero ios means success: the flag is set and the message is dropped.
    cp::ios = 0;
    macros::gestion_des_erreurs("a.dat", "never shown");
    EXPECT_EQ(cp::success_flag, 1);
    EXPECT_TRUE(screen.boxes.empty());
    const std::string log = ::testing::TempDir() + "/macros_errors.log";
    // Reports are appended to the log, so one left by an earlier run would spoil the comparison
    // below.
    std::remove(log.c_str());
    cp::log_file = log;
    cp::write_log = true;
    cp::ios = 5010;
    macros::gestion_des_erreurs("a.dat", "bad number ");
    EXPECT_EQ(cp::success_flag, 0);
    // Without a message a stock text is shown, and the title holds just the file name.
    macros::gestion_des_erreurs("b.dat");
    ASSERT_EQ(screen.boxes.size(), 2u);
    EXPECT_EQ(screen.boxes[0].text, "bad number");
    EXPECT_EQ(screen.boxes[0].title, "Curvista message: ERROR in file a.dat");
    EXPECT_EQ(screen.boxes[1].text, "! Problem !");
    EXPECT_EQ(screen.boxes[1].title, "Curvista message:b.dat");
    const int unit = 73;
    ASSERT_EQ(rt::open_unit(unit, log), 0);
    std::vector<std::string> lines;
    for (std::string r; rt::read_record(unit, r) == 0;)
        lines.push_back(r);
    rt::close_unit(unit);
    // Each report is followed by an empty record.
    EXPECT_EQ(lines, (std::vector<std::string>{" => ERROR in file a.dat : bad number", "",
                                               " => ! Problem !", ""}));
    // SetUp does not reset ios, so a later test would otherwise inherit the error.
    cp::write_log = false;
    cp::ios = 0;
    std::remove(log.c_str());
}

} // namespace
