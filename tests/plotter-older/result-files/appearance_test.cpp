// The plot appearance of curvista.set (curve tables, 3D view, colours, frame, graduations,
// legends, fonts) and the font and legend lines the plot files share.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/result-files/fonts.h"
#include "plotter-older/result-files/settings_file.h"
#include "tests/plotter-older/result-files/curvista_folder_test.h"

namespace {

namespace cp = curvista_params;
namespace cvs = curvista_settings;
namespace cvf = curvista_fonts;

// Red sits in the lowest byte: rgb(12, 34, 56) is 12 + 8704 + 3670016 = 3678732. A plain 255 in a
// settings file is therefore red and 65280 green.
constexpr int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// The base SetUp must run first, since small_store names the settings file inside the folder made
// there. The store has 12 patterns because the colour cycle is checked up to pattern 11.
class Appearance : public lkrn_test_support::Curvista_Folder_Test {
protected:
    void SetUp() override {
        Curvista_Folder_Test::SetUp();
        small_store(12, 20);
    }
    void read(const std::string &text) const {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is read. Binary mode keeps the line ends as written on every
        // platform.
        std::ofstream(root / "curvista.set", std::ios::binary) << text;
        cvs::read_curvista_set();
    }
    const curvista_seam::Font_Description &font(int handle) const {
        // Handles count from 1 and the stub's list from 0. A handle of 0 wraps to a huge index,
        // and at() throws instead of returning a wrong font.
        return stub.fonts.at(static_cast<std::size_t>(handle - 1));
    }
};

// A settings file given as text, and the checks to run once it has been read. The name appears in
// the trace of a failure.
struct Case {
    const char *name;
    const char *file;
    std::function<void()> check;
};

TEST_F(Appearance, CurveTablesColoursFrameGraduationsAndLegends) {
    // The order of the cases matters: SetUp runs once for the whole table, so whatever a file does
    // not set may still hold the value from the case before.
    const std::vector<Case> cases = {
        {"rgb rows numbered alike, then the colour cycle",
         "[PLOT OPTIONS SETTINGS]\n  # colour marker\n  1 RGB( 12, 34, 56) 4 1.5 1 1\n"
         "  1 RGB(  0,  0,255)      7 2.0 0 2\n  1 255 3 1.0 1 1\n\n",
         [] {
             // All three rows are numbered 1 yet fill patterns 1, 2 and 3: the place of a row
             // decides, not its number. Colours may be RGB(...) or a plain integer.
             EXPECT_EQ(cp::set_pattern(1), (cp::pattern_features{rgb(12, 34, 56), 4, 1.5f, 1, 1}));
             EXPECT_EQ(cp::set_pattern(2), (cp::pattern_features{rgb(0, 0, 255), 7, 2.0f, 0, 2}));
             EXPECT_EQ(cp::set_pattern(3), (cp::pattern_features{255, 3, 1.0f, 1, 1}));
             EXPECT_EQ(cp::set_pattern(4).color, rgb(255, 0, 255)); // cycle entry 4
             EXPECT_EQ(cp::set_pattern(11).color, rgb(0, 0, 255));  // entry 1 again
         }},
        {"two rows then an empty line",
         "[PATTERNS PLOT OPTIONS]\nh\n1 1 4 1.5 1 1\n2 2 4 1.5 1 1\n\n",
         [] {
             EXPECT_EQ(cp::set_pattern(2).color, 2);
             // Pattern 3 held colour 255 after the case before, so the read must put the default
             // back for patterns without a row.
             EXPECT_EQ(cp::set_pattern(3), (cp::pattern_features{rgb(0, 128, 0), 4, 1.5f, 1, 1}));
         }},
        {"an unreadable PRF row gives all four defaults",
         "[PRF FILE OPTIONS]\nh\n1 7 1 1 1 1\n2 7 1 1 1 1\n3 x\n4 7 1 1 1 1\n",
         [] {
             // Rows 1, 2 and 4 are readable and ask for colour 7, but the bad third row discards
             // them too: the four rows count together or not at all.
             EXPECT_EQ(cp::set_PRF_pattern(1),
                       (cp::pattern_features{rgb(255, 0, 0), 4, 1.5f, 0, 1}));
             EXPECT_EQ(cp::set_PRF_pattern(4),
                       (cp::pattern_features{rgb(0, 128, 0), 8, 2.5f, 0, 1}));
         }},
        {"four PRF rows and their flag lines",
         "[PRF PLOT OPTIONS]\nh\n1 7 1 1 1 1\n2 7 1 1 1 1\n3 7 1 1 1 1\n4 7 1 1 1 1\n"
         "write_Y_negative_graduations= Y\nwrite_prf_filename= 0\nexclude_cell_from_title= y\n"
         "nothing here\n",
         [] {
             EXPECT_EQ(cp::set_PRF_pattern(3).color, 7);
             // Y and y both switch a flag on and 0 switches it off. The line without a known flag
             // changes nothing, so colored_tics stays off.
             EXPECT_TRUE(cp::write_y_negative_graduations);
             EXPECT_FALSE(cp::write_prf_filename);
             EXPECT_TRUE(cp::exclude_cell_from_title);
             EXPECT_FALSE(cp::colored_tics);
         }},
        {"3D options", "[3D PLOT OPTIONS]\n3D_SIZE = 1.5\n3d_color=255\n3d_lines_step = 2\n",
         [] {
             // The keywords are read in either case, and a lines step of 2 switches the lines on.
             EXPECT_FLOAT_EQ(cp::plot_3d_size, 1.5f);
             EXPECT_EQ(cp::plot_3d_color, rgb(255, 0, 0));
             EXPECT_TRUE(cp::lines_3d);
         }},
        {"screen colours",
         "[BACKGROUND SCREEN]\nscreen: 16777215\ntext: xyz\nplot:RGB(  1,  2,  3)\nframe:\n",
         [] {
             EXPECT_EQ(cp::background_colour, 16777215);
             // An unreadable colour falls back to blue, an empty one for the frame gives 0, and
             // the excluded regions, which have no line here, get their grey.
             EXPECT_EQ(cp::intro_text_colour, rgb(0, 0, 255));
             EXPECT_EQ(cp::plot_background_colour, rgb(1, 2, 3));
             EXPECT_EQ(cp::plot_frame_colour, 0);
             EXPECT_EQ(cp::excluded_region_colour, rgb(192, 192, 192));
         }},
        {"frame width 0.8", "[FRAME WIDTH [0.2-0.8]]\n0.8\n",
         [] { EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.8f); }},
        {"frame width 0.85", "[FRAME WIDTH [0.2-0.8]]\n0.85\n",
         [] { EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.7f); }},
        {"five frame features", "[FRAME FEATURES]\n2 5 0 6 2\n",
         [] {
             EXPECT_EQ(cp::frame_line_thickness, 2);
             // The row has only five numbers, yet the y tics take their values from it too: the 5
             // becomes the thickness of the major ones.
             EXPECT_EQ(cp::major_y_tics_thickness, 5);
             EXPECT_EQ(cp::minor_y_tics_length, 2);
         }},
        {"a frame feature of 10", "[FRAME FEATURES]\n3 3 3 1 1 4 4 3 10\n",
         [] {
             // This length was 2 after the case before. The 10 is out of range, and the value
             // becomes 3 instead of staying at 2.
             EXPECT_EQ(cp::minor_y_tics_length, 3);
             EXPECT_EQ(cp::major_x_tics_length, 4);
         }},
        {"thirteen frame features: the nine, then the bottom, top, left and right sides",
         "[FRAME FEATURES]\n2 3 3 1 1 4 4 3 3 1 0 1 0\n",
         [] {
             EXPECT_EQ(cp::frame_line_thickness, 2);
             EXPECT_TRUE(cp::frame_bottom_side && cp::frame_left_side);
             EXPECT_FALSE(cp::frame_top_side || cp::frame_right_side);
         }},
        {"a frame side of 2", "[FRAME FEATURES]\n2 3 3 1 1 4 4 3 3 1 0 2 0\n",
         [] {
             // One bad side rejects the whole row: the thickness is 3 although the row starts with
             // 2, and all four sides are drawn although the row has 0 for the top and the right.
             EXPECT_EQ(cp::frame_line_thickness, 3);
             EXPECT_TRUE(cp::frame_bottom_side && cp::frame_top_side && cp::frame_left_side &&
                         cp::frame_right_side);
         }},
        {"graduations and grid", "[GRADUATIONS]\n0 6\n[GRID]\n1 0\n",
         [] {
             // A 0 asks for automatic graduations, while any count such as the 6 for Y switches
             // automatic off for that axis alone.
             EXPECT_TRUE(cp::x_grad_auto);
             EXPECT_FALSE(cp::y_grad_auto);
             EXPECT_EQ(cp::nb_y_grad, 6);
             EXPECT_TRUE(cp::grid_x && !cp::grid_y);
         }},
        {"graduations after the negative-graduations flag line",
         "[PRF FILE OPTIONS]\nh\n1 7 1 1 1 1\n2 7 1 1 1 1\n3 7 1 1 1 1\n4 7 1 1 1 1\n"
         "write_Y_negative_graduations=Y\nwrite_prf_filename=Y\n\n[GRADUATIONS]\n4 5 2 3\n",
         [] {
             // The heading after the flag lines must still be recognised, so reading the flags may
             // not swallow it. With four numbers the first is the X count and the last the minor Y
             // count.
             EXPECT_EQ(cp::nb_x_grad, 4);
             EXPECT_EQ(cp::nb_minor_y_intervals, 3);
         }},
        {"text colours and legends",
         "[TEXT COLORS]\nmain title: RGB(255,  0,  0)\nX legend: 65280\nY legend: ?\n"
         "[LEGENDS POSITIONS AND ROTATION]\n   X legend:      0.500  0.900   0.0\n"
         "   Y legend:      0.050\n main title:     -1.000  0.050  30.0\nfiles names:\n",
         [] {
             EXPECT_EQ(cp::title_colour, rgb(255, 0, 0));
             EXPECT_EQ(cp::x_legend_color, 65280);
             EXPECT_EQ(cp::y_legend_color, 0);
             EXPECT_FLOAT_EQ(cp::x_legend_position[0], 0.5f);
             EXPECT_FLOAT_EQ(cp::y_legend_position[0], 0.07f); // two numbers: the default
             // The fallback covers the whole triple: the 0.050 that could be read is dropped, and
             // the rotation becomes 90.
             EXPECT_FLOAT_EQ(cp::y_legend_position[2], 90.0f);
             // A first coordinate of -1 stands for centred, and the 30.0 given with it is then
             // ignored.
             EXPECT_FLOAT_EQ(cp::main_legend_position[2], 0.0f); // a centred title is level
             EXPECT_FLOAT_EQ(cp::file_names_position[0], 0.7f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        read(c.file);
        c.check();
    }
}

TEST_F(Appearance, FontLinesWrittenAndReadBack) {
    const std::string line = cvf::font_line(" main title   :  ", "A typeface of 24 chars!!", 16,
                                            false, true, false, true);
    // The label takes 17 characters, the typeface 20, the size 8 and the four flags 11 each: 17 +
    // 20 + 8 + 44 = 89. The longer label further down has 18 and gives 90.
    EXPECT_EQ(line.size(), 89u);
    EXPECT_EQ(line, " main title   :  A typeface of 24 cha      16          F          T"
                    "          F          T");
    int slot = 0;
    cvf::read_font_params(line, slot);
    // read_font_params hands back the handle of the font through slot: 1 for the first font made
    // in this test.
    ASSERT_EQ(slot, 1);
    // The typeface was cut to 20 characters on writing, so the full name can't come back.
    EXPECT_EQ(font(slot).typeface, "A typeface of 24 cha");
    EXPECT_EQ(font(slot).points, 16);
    EXPECT_TRUE(font(slot).underline && font(slot).bold && !font(slot).italic);

    const std::string big =
        cvf::font_line("#    MAIN TITLE:  ", "Courier", 1000, true, false, false, false);
    EXPECT_EQ(big.size(), 90u);
    // A size of 1000 does not fit its field, which is filled with asterisks instead. Such a line
    // can't be read back, so the slot must keep its font.
    EXPECT_NE(big.find("***"), std::string::npos);
    cvf::read_font_params(big, slot);
    EXPECT_EQ(slot, 1); // unreadable: unchanged
    cvf::read_font_params(" X legend     :     ", slot);
    EXPECT_EQ(slot, 1);
    std::string lower = line;
    lower[line.size() - 1] = 't';
    cvf::read_font_params(lower, slot);
    // The font in slot 1 was bold, so false here shows that the line was read and not refused: a
    // small t simply does not count as set.
    EXPECT_FALSE(font(slot).bold);

    float x = 1, y = 2, a = 3;
    bool ok = true;
    cvf::read_legende_positions(" main title:     0.1 0.2", x, y, a, ok);
    EXPECT_FALSE(ok);
    // Set back to true, so that the check below concerns the next call. A label with nothing after
    // it is no error and leaves the coordinates alone, while two numbers out of three are one.
    ok = true;
    cvf::read_legende_positions("   X legend:     ", x, y, a, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(x, 1.0f);
    const float p[3] = {-1.0f, 0.05f, 0.0f};
    // Both coordinates are written with three decimals and the angle with one.
    EXPECT_EQ(cvf::legend_line(" main title:     ", p), " main title:      -1.000  0.050   0.0");
}

// Reads a fonts section with two entries, checks that the other fonts have their defaults, then
// writes the same fonts out in both layouts.
TEST_F(Appearance, TheFontsSectionReplacesTheDefaultsAndTheBlockIsWrittenBack) {
    read("[TEXT FONTS]    Typeface               point     italic  underline  strikeout"
         "       bold\n" +
         cvf::font_line(" main title   :  ", "DejaVu Serif", 20, false, false, false, true) + "\n" +
         cvf::font_line(" X legend     :  ", "DejaVu Sans", 13, true, false, false, false) + "\n");
    EXPECT_EQ(font(cp::title_font).typeface, "DejaVu Serif");
    EXPECT_EQ(font(cp::title_font).points, 20);
    EXPECT_EQ(font(cp::font_y_legend).typeface, "Times New Roman"); // its line was blank
    EXPECT_TRUE(font(cp::font_dialog_box_bold).bold);
    EXPECT_EQ(font(cp::font_symbol).typeface, "Symbol");
    EXPECT_EQ(font(cp::font_symbol).points, 13);

    std::vector<std::string> block;
    cvf::write_text_fonts("set", block);
    ASSERT_EQ(block.size(), 10u);
    EXPECT_EQ(block[0], "");
    EXPECT_EQ(block[2],
              cvf::font_line(" main title   :  ", "DejaVu Serif", 20, false, false, false, true));
    // Emptied so that the size and the positions below belong to the cgf block alone. In that
    // layout index 2 is the X legend, where the set block had the main title.
    block.clear();
    // A 2 Theta legend makes the cgf line name Symbol, although the file gave the X legend DejaVu
    // Sans.
    cp::x_legend_text = "2 Theta (deg.)";
    cvf::write_text_fonts("cgf", block);
    ASSERT_EQ(block.size(), 8u); // no reflections written: no (hkl) line
    EXPECT_EQ(block[2].substr(0, 24), "#      X LEGEND:  Symbol");
}

} // namespace
