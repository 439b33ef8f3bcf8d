// The plot graphics file: a real pattern saved and read back, the template form, the label
// pattern, and the reader on the engine's reduced file and on hand-made files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/output/anomalous_plots.h"
#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/postscript_export.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/plotter-older/result-files/result_files_test.h"

namespace {

namespace cp = curvista_params;
namespace rfiles = curvista_result_files;
namespace rt = lkrn_runtime;
namespace render = curvista_render;

// The plotter keeps its state in namespace variables, so the fixture gives every test a new store
// and puts the changed settings back afterwards. The base class supplies the temporary folder root
// and the stub that answers file dialogs and records message boxes.
class Plot_File : public lkrn_test_support::Result_Files {
protected:
    void SetUp() override {
        Result_Files::SetUp();
        // Room for 15 patterns of 7000 points: the measured pattern of 6000 points fits, while the
        // reader case with 7005 points goes over the limit on purpose.
        store(15, 7000, 10);
        render::link_plot_files();
        curvista_render_test::window_stand_ins();
        // The quiet "last" save writes into the plotter folder, so that folder is pointed at the
        // temporary one.
        cp::curvista_directory = root.string();
        render::cgf_reflections = render::write_positions = false;
        render::cgf_reflection_curve = 0;
        cp::reflexion_texts_from_file = false;
    }
    // These variables outlive the fixture object. A value left behind would change the frame, the
    // graduations or the colours of the next test in the same process, so a test that sets a
    // further setting needs a line here too.
    void TearDown() override {
        cp::sigma_arrays = false;
        cp::error_bars_on = false;
        cp::ascending_plot_order = true;
        cp::fixed_limits = cp::reflexion_texts_from_file = false;
        render::cgf_reflections = render::write_positions = false;
        render::x_extra_minor = render::y_extra_minor = false;
        render::cgf_reflection_curve = 0;
        // The drawing state these tests set, back to what a fresh program holds.
        render::frame_x_width = 0.7f;
        render::x_scale = render::y_scale = 1.0f;
        render::x_min_plot = render::y_min_plot = 0.0f;
        render::x_max_plot = render::y_max_plot = 1.0f;
        render::x_grad_start = render::x_grad_end = render::x_grad_step = 0.0f;
        render::y_grad_start = render::y_grad_end = render::y_grad_step = 0.0f;
        render::x_grad_min_user = render::x_grad_max_user = 0.0f;
        render::y_grad_min_user = render::y_grad_max_user = 0.0f;
        cp::x_grad_auto = cp::y_grad_auto = cp::x_grad_min_auto = cp::x_grad_max_auto = true;
        cp::y_grad_min_auto = cp::y_grad_max_auto = true;
        cp::nb_x_grad = cp::nb_y_grad = 0;
        cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 5;
        cp::frame_size_y = cp::frame_width_setting = 0.7f;
        cp::major_x_tics_length = 4;
        cp::grid_x = cp::grid_y = false;
        cp::frame_line_thickness = cp::major_x_tics_thickness = cp::major_y_tics_thickness = 3;
        cp::minor_x_tics_thickness = cp::minor_y_tics_thickness = 1;
        cp::major_x_tics_length = cp::major_y_tics_length = 4;
        cp::minor_x_tics_length = cp::minor_y_tics_length = 3;
        cp::plot_background_colour = cp::background_colour = 0xFFFFFF;
        cp::plot_frame_colour = cp::title_colour = cp::x_legend_color = cp::y_legend_color = 0;
        cp::x_graduations_color = cp::y_graduations_color = 0;
        cp::intro_text_colour = 16711680;
        cp::frame_x_left = 0.15f;
        Result_Files::TearDown();
    }
    // Loads one more pattern behind those already in the store, so two calls give NPAT 2. The
    // extrema are computed after NPAT is set, because the new pattern has to be counted. A failed
    // ASSERT leaves this helper only and the calling test runs on, which is why callers check the
    // point or pattern count themselves.
    void read_pattern(const std::string &path) {
        cp::data_file_name = path;
        cp::current_format = 1;
        curvista_data_files::lecture_fichier();
        ASSERT_EQ(cp::success_flag, 1) << last_box();
        cp::NPAT = cp::nb_data_files;
        render::calcul_extrema();
    }
    static std::vector<std::string> lines(const std::string &path) {
        std::vector<std::string> out;
        std::istringstream in(text_of(path));
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    // The comparison takes the whole line, blanks included, so an expected text pins the column
    // widths of the writer as well as its values.
    static bool has(const std::vector<std::string> &ls, const std::string &l) {
        return std::find(ls.begin(), ls.end(), l) != ls.end();
    }
    // The flag is cleared first, so a 1 left by an earlier reading cannot pass for success.
    int read_cgf(const std::string &path) {
        cp::cgf_file_name = path;
        cp::success_flag = 0;
        rfiles::lecture_fichier_cgf("CGF");
        return cp::success_flag;
    }
    // A file of the reader's own layout: header lines, then one pattern of the given data.
    std::string small_file(const std::string &name, const std::string &head,
                           const std::string &data_heading, const std::string &points, int n,
                           bool end = true) {
        // The count n goes into the heading as given and is not taken from the points. With end
        // set to false the closing line is left out, which makes the file an incomplete one.
        std::string t = "# .CGF (Curvista Graphics file) created by Curvista:\n#\n" + head +
                        "# NUMBER OF PATTERNS:            1\n# >>>>>>>> PATTERN #:      1\n"
                        "#  NUMBER OF POINTS : " +
                        std::to_string(n) + "\n" + data_heading + "\n" + points;
        if (end)
            t += "# END OF FILE\n";
        return file(name, t);
    }
};

// The real X-ray pattern with its sigmas, two excluded regions, a zoom and colours of the
// user: saved through the dialog, the store reset, read back the same.
TEST_F(Plot_File, ARealPatternSavedAndReadBackKeepsEverything) {
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    // The count is checked before anything else, as the comparison after the reset walks over
    // exactly 6000 points.
    ASSERT_EQ(cp::nombre_de_points(1), 6000);
    cp::error_bars_on = true;
    cp::nb_excluded_regions = 2;
    // The two regions have different limits with fractions, so a swap of the regions or of their
    // ends would show after the reading.
    cp::ALOW(1) = 10.0f, cp::AHIGH(1) = 15.5f;
    cp::ALOW(2) = 100.25f, cp::AHIGH(2) = 160.0f;
    cp::x_min_user = 25.0f, cp::x_max_user = 60.0f, cp::y_min_user = -100.0f,
    cp::y_max_user = 9000.0f;
    render::x_grad_start = 25.0f, render::x_grad_end = 60.0f;
    render::y_grad_start = 0.0f, render::y_grad_end = 9000.0f;
    // The automatic flags are mixed on purpose: minimum off, maximum on. A writer that put one
    // flag in both places would fail the limits line below.
    cp::x_grad_min_auto = false;
    cp::x_grad_max_auto = cp::y_grad_auto = true;
    cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 5;
    cp::grid_x = false;
    render::y_extra_minor = true;
    cp::x_grad_auto = false, cp::nb_x_grad = 7;
    cp::grid_y = true;
    cp::plot_background_colour = 0xF0E0D0, cp::title_colour = 255, cp::plot_frame_colour = 65280;
    cp::frame_width_setting = 0.6f, cp::major_x_tics_length = 6;
    // The fields are colour, marker type, marker size, style and pen width. The colour 16711680 is
    // 255 * 65536, which is pure blue because red sits in the low byte.
    cp::pattern(1) = {16711680, 3, 1.5f, 1, 2};
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = true;
    cp::title_font = curvista_seam::create_font({"Times New Roman", 14, true, false, false, true});
    cp::title_text = "PbSO4 X-ray";
    cp::x_legend_text = "2 Theta (deg.)";

    // The answer has no extension; the save adds .CGF to it, as the next path expects.
    stub.file_answers = {(root / "pbso4").string()};
    rfiles::save_as_cgf("save");
    const std::string saved = (root / "pbso4.CGF").string();
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(last_box(), saved + " file has been created");
    EXPECT_EQ(stub.file_asks.back().title,
              "Select a file name to save the plot as Tavix graphic file:");
    EXPECT_EQ(cp::cgf_file_name, saved);

    const std::vector<std::string> ls = lines(saved);
    // The legend "2 Theta (deg.)" goes out as "2q" and a degree sign in Latin-1. In the Symbol
    // font the letter q is drawn as theta, so this text needs the Symbol font line that is looked
    // for further down.
    EXPECT_TRUE(has(ls, "# X LEGEND TEXT   : 2q (\xB0)"));
    EXPECT_TRUE(has(ls, "# NUMBER OF EXCLUDED REGIONS:   2"));
    EXPECT_TRUE(has(ls, "#        EXCLUDED REGION  2:       100.25000      160.00000"));
    EXPECT_TRUE(has(ls, "#   DATA: X Y SIGY"));
    // After the window limits come the ends of the graduations and three flags. Here 0 1 0 stands
    // for the minimum not automatic, the maximum automatic and no extra minor graduations on x.
    EXPECT_TRUE(has(ls, "# XMIN XMAX:                    25.00000         60.00000         25.00000"
                        "         60.00000   0   1   0"));
    // The values are the frame width, five thicknesses (frame, major x, major y, minor x, minor y)
    // and four lengths (major x, major y, minor x, minor y). The 6 in the seventh place is the
    // major x length set above.
    EXPECT_TRUE(has(ls, "# FRAME FEATURES:           0.60    3    3    3    1    1    6    4    3"
                        "    3"));
    // The y graduations are automatic and go out as 0, and the reading turns that 0 back into the
    // automatic flag. The 7 for x comes back as a fixed number.
    EXPECT_TRUE(has(ls, "# X AND Y GRADUATIONS:   7  0  5  5"));
    // The low byte is red: 255 becomes RGB(255, 0, 0), while the 16711680 of the pattern becomes
    // RGB(0, 0, 255).
    EXPECT_TRUE(has(ls, "# MAIN TITLE COLOR       :  RGB(255,  0,  0)"));
    EXPECT_TRUE(has(ls, "#          RGBCOLOR : RGB(  0,  0,255)"));
    EXPECT_TRUE(has(ls, "#              SIZE :    1.5"));
    EXPECT_EQ(ls.back(), "# END OF FILE");
    bool symbol = false;
    // Only the start of the line is compared, so the test does not depend on the size and style
    // that follow the typeface.
    for (const std::string &l : ls)
        symbol = symbol || (l.rfind("#      X LEGEND:  Symbol ", 0) == 0);
    EXPECT_TRUE(symbol);

    // What was saved, to compare after the reset.
    std::vector<float> x, y, s;
    // The points are copied because the store they live in is released before the file is read
    // back.
    for (int i = 1; i <= 6000; ++i) {
        x.push_back(cp::X(i, 1));
        y.push_back(cp::Y(i, 1));
        s.push_back(cp::sigY(i, 1));
    }
    const std::string file_name = cp::data_file(1).full_name;

    // Releasing the arrays and allocating them again means that the points compared below can come
    // only from the file. The recorded boxes are emptied too, so any message of the reading shows
    // up.
    cp::deallocate_arrays();
    store(15, 7000, 10);
    stub.boxes.clear();
    ASSERT_EQ(read_cgf(saved), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty()) << last_box();
    ASSERT_EQ(cp::NPAT, 1);
    ASSERT_EQ(cp::nombre_de_points(1), 6000);
    for (int i = 1; i <= 6000; i += 1) {
        // Seven decimals written: the float comes back unless it needs more digits.
        ASSERT_NEAR(cp::X(i, 1), x[i - 1], 1e-6f * std::max(1.0f, x[i - 1])) << i;
        // The tolerance is relative above 1 and absolute below it: a count of 5000 may differ by
        // 0.005, a count of 0.5 by 0.000001. ASSERT stops at the first difference instead of
        // reporting thousands of points.
        ASSERT_NEAR(cp::Y(i, 1), y[i - 1], 1e-6f * std::max(1.0f, y[i - 1])) << i;
        ASSERT_NEAR(cp::sigY(i, 1), s[i - 1], 1e-6f * std::max(1.0f, s[i - 1])) << i;
    }
    EXPECT_TRUE(cp::sigma(1));
    // The points came from the plot file, so the pattern has no data file of its own. The name of
    // the measured file survives only as the current file name.
    EXPECT_EQ(cp::data_file(1).full_name, "");
    EXPECT_EQ(cp::current_file_name, file_name);
    EXPECT_FLOAT_EQ(cp::x_min_user, 25.0f);
    EXPECT_FLOAT_EQ(cp::x_max_user, 60.0f);
    EXPECT_FLOAT_EQ(cp::y_min_user, -100.0f);
    EXPECT_FLOAT_EQ(cp::y_max_user, 9000.0f);
    // The limits read from the file also become the reference limits, and they are marked as
    // fixed.
    EXPECT_FLOAT_EQ(cp::x_min_ref, 25.0f);
    EXPECT_TRUE(cp::fixed_limits);
    EXPECT_FLOAT_EQ(render::x_grad_min_user, 25.0f);
    EXPECT_FLOAT_EQ(render::y_grad_max_user, 9000.0f);
    EXPECT_FALSE(cp::x_grad_min_auto);
    EXPECT_TRUE(cp::x_grad_max_auto);
    EXPECT_TRUE(render::y_extra_minor);
    EXPECT_FALSE(render::x_extra_minor);
    EXPECT_FALSE(cp::x_grad_auto);
    EXPECT_EQ(cp::nb_x_grad, 7);
    EXPECT_TRUE(cp::y_grad_auto);
    EXPECT_TRUE(cp::grid_y);
    EXPECT_FALSE(cp::grid_x);
    ASSERT_EQ(cp::nb_excluded_regions, 2);
    EXPECT_FLOAT_EQ(cp::ALOW(2), 100.25f);
    EXPECT_FLOAT_EQ(cp::AHIGH(1), 15.5f);
    EXPECT_EQ(cp::plot_background_colour, 0xF0E0D0);
    EXPECT_EQ(cp::title_colour, 255);
    EXPECT_EQ(cp::plot_frame_colour, 65280);
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.6f);
    EXPECT_EQ(cp::major_x_tics_length, 6);
    EXPECT_TRUE(cp::error_bars_on);
    EXPECT_EQ(cp::pattern(1), (cp::pattern_features{16711680, 3, 1.5f, 1, 2}));
    // The font is compared through its description, because the number that stands for it may
    // change when the reading creates it again.
    const curvista_seam::Font_Description f = curvista_seam::font_data(cp::title_font);
    EXPECT_EQ(f.typeface, "Times New Roman");
    EXPECT_EQ(f.points, 14);
    EXPECT_TRUE(f.italic && f.bold && !f.underline);
    EXPECT_EQ(curvista_seam::font_data(cp::font_x_legend).typeface, "Symbol");
    EXPECT_EQ(cp::title_text, "PbSO4 X-ray");
    EXPECT_TRUE(cp::data_2theta && !cp::data_tof);
    EXPECT_TRUE(cp::y_scale_linear);
}

// A pattern not drawn: absent from the plot file, present in the template, counted in both;
// reverse order puts the label pattern first; "last" writes quietly into the plotter folder.
TEST_F(Plot_File, TemplatesListEveryPatternAndReverseOrderStartsWithTheLabels) {
    // The second reading adds the same data as pattern 2. That one is then not drawn, which is the
    // difference between the two kinds of file tested here.
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    ASSERT_EQ(cp::NPAT, 2);
    cp::trace_pattern(2) = false;
    cp::data_file(2).legend = "second";

    stub.file_answers = {(root / "look").string()};
    rfiles::save_as_cgf("PRF_template");
    const std::string tpl = (root / "look.TPL").string();
    EXPECT_EQ(rfiles::tpl_file_name, tpl);
    std::vector<std::string> ls = lines(tpl);
    EXPECT_EQ(ls[0], "# PRF template file created by Curvista:");
    EXPECT_TRUE(has(ls, "# NUMBER OF PATTERNS:            2"));
    EXPECT_TRUE(has(ls, "# >>>>>>>> PATTERN #:      2"));
    EXPECT_TRUE(has(ls, "#            TITLE  : second"));
    // A template carries the look of each pattern without its data, so no file name, point count
    // or data heading may appear in any line.
    for (const std::string &l : ls) {
        EXPECT_EQ(l.find("FILE_NAME"), std::string::npos) << l;
        EXPECT_EQ(l.find("NUMBER OF POINTS"), std::string::npos) << l;
        EXPECT_EQ(l.find("DATA:"), std::string::npos) << l;
    }

    stub.boxes.clear();
    // The "last" save asks for no name and shows no box, hence the check on an empty box list.
    rfiles::save_as_cgf("last");
    EXPECT_TRUE(stub.boxes.empty());
    ls = lines((root / "last.cgf").string());
    // The count covers both patterns although only one block follows. A reader must therefore not
    // expect as many blocks as this line announces.
    EXPECT_TRUE(has(ls, "# NUMBER OF PATTERNS:            2"));
    EXPECT_TRUE(has(ls, "# >>>>>>>> PATTERN #:      1"));
    EXPECT_FALSE(has(ls, "# >>>>>>>> PATTERN #:      2"));

    // Reflection positions shown: a third, label pattern, visited first in reverse order.
    render::write_positions = true;
    cp::ascending_plot_order = false;
    // The labels live in the slot after the last real pattern, so with NPAT 2 they are pattern 3.
    // NPAT itself stays 2; the writer adds the extra one to the count.
    cp::nombre_de_points(3) = 2;
    cp::X(1, 3) = 20.5f, cp::Y(1, 3) = 3.0f, cp::X(2, 3) = 30.25f, cp::Y(2, 3) = 4.0f;
    rfiles::save_as_cgf("last");
    ls = lines((root / "last.cgf").string());
    EXPECT_TRUE(has(ls, "# NUMBER OF PATTERNS:            3"));
    std::vector<std::string> order;
    for (const std::string &l : ls)
        if (l.rfind("# >>>>>>>> PATTERN", 0) == 0)
            order.push_back(l);
    // Three patterns are counted, but pattern 2 is still not drawn, so two blocks remain: the
    // labels first, then pattern 1.
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], "# >>>>>>>> PATTERN #:      3");
    EXPECT_EQ(order[1], "# >>>>>>>> PATTERN #:      1");
    EXPECT_TRUE(has(ls, "#   DATA: X Y TEXT"));
    // For plain positions the text after x and y is the position itself, so 20.5 appears twice in
    // the line.
    EXPECT_TRUE(has(ls, "     20.5000000      3.0000000     20.5000000"));
    EXPECT_TRUE(has(ls, "#          RGBCOLOR : RGB(  0,  0,  0)"));

    // No plotter folder: nothing is written, not even at the file system's root.
    std::filesystem::remove(root / "last.cgf");
    // An empty folder name joined with "/last.cgf" would give a path at the file system's root, so
    // both places are checked.
    cp::curvista_directory.clear();
    rfiles::save_as_cgf("last");
    EXPECT_FALSE(std::filesystem::exists(root / "last.cgf"));
    EXPECT_FALSE(std::filesystem::exists("/last.cgf"));

    // A cancelled dialog writes nothing.
    stub.file_answers = {""};
    // An empty answer stands for a dialog closed without a choice. The list of boxes is cleared
    // first, so that an empty list proves that no "created" message appeared.
    stub.boxes.clear();
    rfiles::save_as_cgf("save");
    EXPECT_TRUE(stub.boxes.empty());
}

// A refinement plot with its indices shown: the tick curve and the label pattern carry each
// reflection's (hkl) and phase after the two numbers.
TEST_F(Plot_File, RefinementPlotsWriteTheReflectionsAsComments) {
    // Four real patterns make pattern 5 the label pattern. Each y is the pattern's number, so an
    // expected line tells which pattern it came from: y 4 is the tick curve and y 5 the labels.
    cp::NPAT = cp::nb_data_files = 4;
    for (int p = 1; p <= 5; ++p) {
        cp::nombre_de_points(p) = 1;
        cp::trace_pattern(p) = true;
        cp::X(1, p) = 20.0f;
        cp::Y(1, p) = static_cast<float>(p);
    }
    cp::kestrand_prf_read = cp::reflexion_texts_from_file = true;
    cp::H_ref(1).hkl_label = "(  1  1  0)";
    cp::H_ref(1).tick_row = 1;
    rfiles::save_as_cgf("last");
    // The flag is taken back before the assertions, so a failing ASSERT cannot carry it into the
    // next test.
    cp::kestrand_prf_read = false;
    const std::vector<std::string> ls = lines((root / "last.cgf").string());
    EXPECT_TRUE(has(ls, "# NUMBER OF PATTERNS:            5"));
    EXPECT_TRUE(has(ls, "#   DATA: X Y COMMENT"));
    EXPECT_TRUE(has(ls, "#   DATA: X Y TEXT"));
    // The number after the indices is the tick_row of the reflection, here 1.
    EXPECT_TRUE(has(ls, "     20.0000000      4.0000000     (  1  1  0)  1"));
    EXPECT_TRUE(has(ls, "     20.0000000      5.0000000     (  1  1  0)  1"));
}

// A refinement of counts in the tens of millions: its profiles and the tick rows below
// them (at minus millions) read back with their reflections, whatever the fields' size.
TEST_F(Plot_File, RefinementPlotsOfCountsInTheTensOfMillionsReadBack) {
    cp::NPAT = cp::nb_data_files = 4;
    // Every value is a whole number below 2^24 = 16777216, so a float holds it exactly and the
    // comparison after reading can ask for equality. The first two need eight digits before the
    // decimal point.
    const float y[5] = {1.5e7f, 1.4999e7f, 1.0e4f, -3.0e6f, -3.0e6f};
    for (int p = 1; p <= 5; ++p) {
        cp::nombre_de_points(p) = 1;
        cp::trace_pattern(p) = true;
        cp::X(1, p) = 20.0f;
        cp::Y(1, p) = y[p - 1];
    }
    cp::kestrand_prf_read = cp::reflexion_texts_from_file = true;
    cp::H_ref(1).hkl_label = "(  1  1  0)";
    cp::H_ref(1).tick_row = 1;
    rfiles::save_as_cgf("last");
    cp::kestrand_prf_read = false;
    // The points and the label are wiped, so values still lying in the store cannot pass for
    // values read.
    for (int p = 1; p <= 5; ++p)
        cp::X(1, p) = cp::Y(1, p) = 0.0f;
    cp::H_ref(1).hkl_label.clear();
    ASSERT_EQ(read_cgf((root / "last.cgf").string()), 1) << last_box();
    // The label pattern, not part of NPAT when saved, comes back as an ordinary fifth pattern.
    ASSERT_EQ(cp::NPAT, 5);
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(cp::X(1, p), 20.0f) << p;
        EXPECT_EQ(cp::Y(1, p), y[p - 1]) << p;
    }
    // Only the first 11 characters, the length of the bracketed indices, are compared: the label
    // keeps the rest of its line, phase number included.
    EXPECT_EQ(cp::H_ref(1).hkl_label.substr(0, 11), "(  1  1  0)");
}

// The engine's reduced difference plot: three patterns with FILE NAME lines, six-value frame
// features and its limits.
TEST_F(Plot_File, TheEnginesReducedFileLoadsItsThreePatterns) {
    // The file is written by the engine's own writer and read by the plotter, so a change of
    // layout on either side fails here.
    const std::vector<float> x = {0.1f, 0.2f, 0.3f, 0.4f};
    const std::vector<float> o = {1.0f, -2.0f, 3.0f, 4.5f}, c = {0.5f, -1.5f, 2.5f, 4.0f},
                             d = {-4.5f, -5.5f, -4.5f, -4.5f};
    namespace apd = lkrn_anomalous_plots::detail;
    const apd::Cgf_Curve curves[3] = {
        {" Observed: a minus b", " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
         "#          RGBCOLOR : RGB(  0,  0,255)", 0, x, o},
        {" Calculated: a minus b", " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, x, c},
        {" Difference: a minus b", " Difference {Delta(obs)-Delta(cal)}",
         "#              SIZE : 0.0", "#          RGBCOLOR : RGB(255,  0,  0) ", 1, x, d},
    };
    // The axis legends are whole lines of the file, with their heading, and not just the texts.
    // The reading has to take the heading off again, as the x legend check below shows.
    apd::Cgf_Header h;
    h.main_legend = "anomalous";
    h.x_legend = "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)";
    h.y_legend = "# Y LEGEND TEXT   : Dif-Intensity (a.u.)";
    h.xmin = 0.1f, h.xmax = 0.4f, h.ymin = -5.5f, h.ymax = 4.5f;
    const std::string path = (root / "run_12.cgf").string();
    // The writer takes a unit number, so the unit has to be open before the call and closed after
    // it; the reading then finds the complete file on disk.
    ASSERT_EQ(rt::open_unit(40, path, {rt::Status::Replace, rt::Action::Write}), 0);
    apd::write_cgf(40, h, curves);
    rt::close_unit(40);

    cp::working_directory = "/data/run/";
    ASSERT_EQ(read_cgf(path), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty()) << last_box();
    ASSERT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::nb_data_files, 3);
    // The name is the first word after the heading, set behind the working directory: "Observed: a
    // minus b" gives "Observed:". The legend, in contrast, keeps its blanks.
    EXPECT_EQ(cp::data_file(1).full_name, "/data/run/Observed:");
    EXPECT_EQ(cp::data_file(3).legend, "Difference {Delta(obs)-Delta(cal)}");
    for (int p = 1; p <= 3; ++p)
        ASSERT_EQ(cp::nombre_de_points(p), 4);
    EXPECT_FLOAT_EQ(cp::Y(2, 1), -2.0f);
    EXPECT_FLOAT_EQ(cp::Y(4, 3), -4.5f);
    EXPECT_FLOAT_EQ(cp::X(4, 2), 0.4f);
    // RGB(0, 0, 255) becomes 255 * 65536, since blue is the third byte of the colour number, and
    // RGB(255, 0, 0) becomes 255.
    EXPECT_EQ(cp::pattern(1).color, 255 * 65536);
    EXPECT_EQ(cp::pattern(3).color, 255);
    EXPECT_EQ(cp::pattern(1).marker_type, 4);
    EXPECT_EQ(cp::pattern(2).style, 1);
    EXPECT_EQ(cp::pattern(1).style, 0);
    // The engine writes six frame values instead of ten, so one thickness or length serves both
    // the x and the y axis.
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.7f);
    EXPECT_EQ(cp::minor_y_tics_thickness, 1);
    EXPECT_EQ(cp::major_y_tics_length, 4);
    EXPECT_EQ(cp::minor_x_tics_length, 3);
    EXPECT_FLOAT_EQ(cp::x_min_user, 0.1f);
    EXPECT_FLOAT_EQ(cp::y_max_user, 4.5f);
    EXPECT_EQ(cp::nb_x_grad, 6);
    EXPECT_EQ(cp::nb_y_grad, 8);
    EXPECT_EQ(cp::x_legend_text, "SinTheta/Lambda (1/Angtr.)");
    EXPECT_EQ(cp::background_colour, 240 + 256 * 202 + 65536 * 166);
    // The data heading of this file names no sigma column, so the pattern is marked as having
    // none.
    EXPECT_FALSE(cp::sigma(1));
}

// The engine's reduced difference plot opens with the figures of its differences, however
// small or large: normalised to a monitor (1E-5), measured, and summed to tens of millions
// below zero. Six decimals left the normalised ones a figure; a million filled the 14 columns
// and ran into the x before it, and ten million was asterisks that stopped the read.
TEST_F(Plot_File, TheEnginesReducedFileKeepsDifferencesOfAnySize) {
    const std::vector<float> x = {0.1f, 0.2f, 0.3f, 0.4f};
    const std::vector<float> base = {1.234567f, -2.345678f, 3.456789f, 4.567891f};
    namespace apd = lkrn_anomalous_plots::detail;
    // The factors give values near 1E-5, near 1 and near 1E7. The negative one also turns the
    // signs round, so the largest base value becomes the lowest point, about -4.57E7.
    for (const float factor : {1.0e-5f, 1.0f, -1.0e7f}) {
        SCOPED_TRACE(factor);
        std::vector<float> o;
        for (const float v : base)
            o.push_back(v * factor);
        const apd::Cgf_Curve curves[1] = {{" Observed: a minus b", " Delta{Yobs(res)-Yobs(nres)} ",
                                           "#              SIZE : 1.0",
                                           "#          RGBCOLOR : RGB(  0,  0,255)", 0, x, o}};
        apd::Cgf_Header h;
        h.main_legend = "anomalous";
        h.x_legend = "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)";
        h.y_legend = "# Y LEGEND TEXT   : Dif-Intensity (a.u.)";
        h.xmin = 0.1f, h.xmax = 0.4f;
        // The limits are taken from the scaled values, because the negative factor swaps which
        // point is the lowest and which the highest.
        h.ymin = *std::min_element(o.begin(), o.end());
        h.ymax = *std::max_element(o.begin(), o.end());
        const std::string path = (root / "sized_12.cgf").string();
        // All three rounds use the same file name, and Replace lets each round start from an empty
        // file.
        ASSERT_EQ(rt::open_unit(40, path, {rt::Status::Replace, rt::Action::Write}), 0);
        apd::write_cgf(40, h, curves);
        rt::close_unit(40);
        ASSERT_EQ(read_cgf(path), 1) << last_box();
        // The store is not reset between the rounds: a pattern count of 1 shows that each reading
        // replaces the previous pattern and does not add to it.
        ASSERT_EQ(cp::NPAT, 1);
        ASSERT_EQ(cp::nombre_de_points(1), 4);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_FLOAT_EQ(cp::X(i, 1), x[static_cast<std::size_t>(i - 1)]);
            // The tolerance is purely relative, with no floor for small values. At 1.234567E-5 it
            // is about 1.2E-11, whereas six decimals would leave 0.000012 and an error near 3E-7.
            EXPECT_NEAR(cp::Y(i, 1), o[static_cast<std::size_t>(i - 1)],
                        1e-6f * std::fabs(o[static_cast<std::size_t>(i - 1)]))
                << i;
        }
        EXPECT_NEAR(cp::y_max_user, h.ymax, 1e-6f * std::fabs(h.ymax));
        EXPECT_NEAR(cp::y_min_user, h.ymin, 1e-6f * std::fabs(h.ymin));
    }
}

// Hand-made files, each a case of the reader's rules.
TEST_F(Plot_File, ReaderCases) {
    // Both points lie inside simple limits, x 1 to 2 and y 10 to 30, so limits that were computed
    // from the points can be told from limits read in the header.
    const std::string two = "  1.0   10.0\n  2.0   30.0\n";
    // Without END OF FILE the read fails, the points read stay.
    EXPECT_EQ(read_cgf(small_file("a.cgf", "", "#   DATA: X Y ", two, 2, false)), 0);

    // A colour line before its font namesake; frame values out of range fall back; limits
    // min > max come from the points.
    const std::string head = "# MAIN TITLE COLOR       :  RGB( 10, 20, 30)\n"
                             "# X LEGEND COLOR         :  65280\n"
                             "# FRAME FEATURES:           0.90    3    3    1   12    3\n"
                             "# XMIN XMAX:    5.0   1.0\n# YMIN YMAX:    0.0   100.0\n";
    // The headings of the colour lines begin like those of the font lines. An unchanged number of
    // fonts shows that no colour line was taken for a font.
    const int fonts_before = static_cast<int>(stub.fonts.size());
    ASSERT_EQ(read_cgf(small_file("b.cgf", head, "#   DATA: X Y ", two, 2)), 1) << last_box();
    // A colour may be written as RGB(r, g, b) or as a plain number; both forms occur in this
    // header.
    EXPECT_EQ(cp::title_colour, 10 + 256 * 20 + 65536 * 30);
    EXPECT_EQ(cp::x_legend_color, 65280);
    EXPECT_EQ(static_cast<int>(stub.fonts.size()), fonts_before);
    // The width 0.90 and the major length 12 are refused and replaced by 0.7 and 4. The short form
    // has one major length, so x and y both fall back.
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.7f);
    EXPECT_EQ(cp::major_x_tics_length, 4);
    EXPECT_EQ(cp::major_y_tics_length, 4);
    // The x limits 5 and 1 are in the wrong order and give way to the points' own 1 and 2. The y
    // limits are in order and stay at 0 and 100.
    EXPECT_FLOAT_EQ(cp::x_min_user, 1.0f);
    EXPECT_FLOAT_EQ(cp::x_max_user, 2.0f);
    EXPECT_FLOAT_EQ(cp::y_max_user, 100.0f);

    // A COMMENT line: the text after x and y, blanks inside kept, is the point's label.
    ASSERT_EQ(read_cgf(small_file("c.cgf", "", "#   DATA: X Y COMMENT",
                                  "   10.5   200.0     (1 1 0)  1\n   11.5 300.0\n", 2)),
              1)
        << last_box();
    // The blanks around the text are dropped and those inside it stay. The second line has nothing
    // after its two numbers and gives an empty label.
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(1 1 0)  1");
    EXPECT_EQ(cp::H_ref(2).hkl_label, "");
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 200.0f);
    // The labels of a plot file are announced by cgf_reflections together with the number of the
    // curve that carries them. The flag for reflection texts of a refinement file stays false.
    EXPECT_TRUE(render::cgf_reflections);
    EXPECT_EQ(render::cgf_reflection_curve, 1);
    EXPECT_FALSE(cp::reflexion_texts_from_file);

    // A data line that is not numbers fails the file with the heading's message.
    stub.boxes.clear();
    // The first data line is good and the second starts with "x.0", so the failure happens in the
    // middle of the points and not at the heading.
    EXPECT_EQ(read_cgf(small_file("d.cgf", "", "#   DATA: X Y SIGY",
                                  "  1.0 2.0 0.5\n  x.0 3.0 0.5\n", 2)),
              0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_NE(stub.boxes.back().text.find("DATA: X Y SIGY"), std::string::npos)
        << stub.boxes.back().text;

    // 103 regions: the first 100 kept, the other lines passed over, the file read on.
    std::string regions = "# NUMBER OF EXCLUDED REGIONS: 103\n";
    // Region i runs from i.0 to i.5, so the value found in a slot tells which line filled it: slot
    // 100 has to end at 100.5.
    for (int i = 1; i <= 103; ++i)
        regions += "#        EXCLUDED REGION " + std::to_string(i) + ": " + std::to_string(i) +
                   ".0 " + std::to_string(i) + ".5\n";
    ASSERT_EQ(read_cgf(small_file("e.cgf", regions, "#   DATA: X Y ", two, 2)), 1) << last_box();
    EXPECT_EQ(cp::nb_excluded_regions, 100);
    EXPECT_FLOAT_EQ(cp::AHIGH(100), 100.5f);
    // The three regions beyond the limit are still consumed as lines; otherwise they would be met
    // where the pattern block is expected.
    EXPECT_EQ(cp::nombre_de_points(1), 2);

    // A block line before any PATTERN line is refused.
    stub.boxes.clear();
    // The title belongs to a pattern, and no pattern number has been read yet that would say which
    // one.
    EXPECT_EQ(read_cgf(file("f.cgf", "#            TITLE  : x\n# END OF FILE\n")), 0);
    EXPECT_EQ(last_box(), "PATTERN NUMBER NOT DEFINED !");

    // More points than the store holds: the capacity read, the growth asked for.
    stub.boxes.clear();
    std::string many;
    for (int i = 1; i <= 7005; ++i)
        many += std::to_string(i) + " 1.0\n";
    // Too many points is not a failure: the reading succeeds with the first 7000 and tells the
    // user through a box.
    EXPECT_EQ(read_cgf(small_file("g.cgf", "", "#   DATA: X Y ", many, 7005)), 1);
    EXPECT_EQ(cp::nombre_de_points(1), 7000);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_NE(stub.boxes.front().text.find("MaxPoints"), std::string::npos);

    // More pattern blocks than the store holds, whatever the count line says: refused with
    // the same message, nothing written past the store.
    store(2, 10, 10);
    stub.boxes.clear();
    std::string blocks = "# .CGF (Curvista Graphics file) created by Curvista:\n#\n"
                         "# NUMBER OF PATTERNS:            2\n";
    // The count line says 2 and three blocks follow, with room for two patterns. The check
    // therefore has to stand at each block, as the announced count would let the third one
    // through.
    for (int k = 1; k <= 3; ++k)
        blocks += "# >>>>>>>> PATTERN #:      " + std::to_string(k) +
                  "\n#  NUMBER OF POINTS : 2\n#   DATA: X Y \n" + two;
    EXPECT_EQ(read_cgf(file("h.cgf", blocks + "# END OF FILE\n")), 0);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_NE(stub.boxes.back().text.find("MaxPoints"), std::string::npos) << last_box();
    // One box only: the refusal must not be followed by a second, general message about the same
    // file.
    EXPECT_EQ(stub.boxes.size(), 1u) << last_box();
}

} // namespace

namespace {

using Layout_File = Plot_File;

// The heading of the pattern table, which the hand-made layouts below put between the dashes and
// the first pattern line.
const std::string Header_For_Test =
    "  File_name              format   color       marker_type   marker_size     style  "
    "pen_width         title                  coef_mult_X    coef_mult_Y       offset_X       "
    "offset_Y";

// The writer's pattern line and the names that need quotes or the wide column.
TEST_F(Layout_File, PatternLinesNamesAndTitlesReadBackWhole) {
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    // Only names are set here, and nothing is placed in /d/. The layout stores the names and the
    // look of the patterns, not their points.
    cp::data_file(1).full_name = "/d/PBSO4_XRA.xye";
    cp::data_file(1).legend = "PbSO4, 295 K";
    cp::data_file(2).full_name = "/d/a_name_of_thirty_characters.xye";
    cp::data_file(2).legend = "plain";
    cp::pattern(1) = {255, 2, 1.5f, 1, 2};
    // A third pattern without a title: its empty quotes keep the numbers in their places.
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    cp::data_file(3).full_name = "/d/c.xy";
    cp::data_file(3).legend.clear();
    cp::total_coef_mult_X(3) = 3.0f;
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = true;
    // Each multiplier or offset is changed on a different pattern, so a value put in another row
    // or column would be noticed when read back.
    cp::total_coef_mult_Y(1) = 2.0f;
    cp::total_offset_X(2) = -0.25f;
    stub.file_answers = {(root / "look").string()};
    rfiles::save_as_cvl();
    const std::string saved = (root / "look.CVL").string();
    ASSERT_TRUE(std::filesystem::exists(saved));
    // The message names the file without its folder, unlike the one of the plot file save.
    EXPECT_EQ(last_box(), "look.CVL file has been created");
    const std::vector<std::string> ls = lines(saved);
    EXPECT_EQ(ls[0], "[X_space]:   1  0");
    // The title holds a comma and a blank and is put in quotes, which keeps it one field. The
    // one-word title "plain" below goes out without quotes.
    EXPECT_TRUE(has(ls, "  PBSO4_XRA.xye               1  RGB(255,  0,  0)       2         1.50"
                        "          1          2        \"PbSO4, 295 K\"             1.00000      "
                        "  2.00000        0.00000        0.00000"));
    EXPECT_TRUE(has(ls, "  a_name_of_thirty_characters.xye                     1  RGB(  0,  0,  0)"
                        "       0         0.00          0          0        plain             "
                        "1.00000        1.00000       -0.25000        0.00000"));
    // The directory written is the temporary folder and not the /d/ of the names, so the full
    // names read back below start with the temporary folder.
    EXPECT_TRUE(has(ls, "[Data directory]:                 " + root.string() + "/"));

    // Read back: names, titles, multipliers and offsets as written, the window zoomed.
    cp::deallocate_arrays();
    // A new store drops the three patterns, so names, factors and features found afterwards come
    // from the layout file.
    store(15, 7000, 10);
    cp::data_file_name = saved;
    rfiles::lecture_fichier_cvl();
    ASSERT_EQ(cp::success_flag, 1) << cp::message_text;
    ASSERT_EQ(cp::nb_data_files, 3);
    EXPECT_EQ(cp::data_file(3).legend, "");
    EXPECT_FLOAT_EQ(cp::total_coef_mult_X(3), 3.0f);
    EXPECT_EQ(cp::data_file(1).name, "PBSO4_XRA.xye");
    EXPECT_EQ(cp::data_file(1).full_name, root.string() + "/PBSO4_XRA.xye");
    EXPECT_EQ(cp::data_file(1).legend, "PbSO4, 295 K");
    EXPECT_EQ(cp::data_file(2).legend, "plain");
    EXPECT_EQ(cp::data_file(1).format_number, 1);
    EXPECT_FLOAT_EQ(cp::total_coef_mult_Y(1), 2.0f);
    EXPECT_FLOAT_EQ(cp::total_offset_X(2), -0.25f);
    EXPECT_EQ(cp::pattern(1), (cp::pattern_features{255, 2, 1.5f, 1, 2}));
    // A layout carries a window, so reading it leaves the zoom on, with the data limits equal to
    // the limits read.
    EXPECT_TRUE(cp::zoom_active);
    EXPECT_FLOAT_EQ(cp::x_min_data, cp::x_min_user);
    EXPECT_FLOAT_EQ(cp::x_min_user, 10.0f);
    EXPECT_EQ(cp::x_legend_text, "2 Theta (deg.)");
}

// Hand-made layouts, each a case of the reader.
TEST_F(Layout_File, ReaderCases) {
    // A complete header with a frame width and a major length out of range, 0.90 and 12, for the
    // fall-back checks. The row of dashes ends the header, and the table heading follows it.
    const std::string head = "[X_space]:   1  0\n[Main legend]: PbSO4\n[X legend]: 2T\n"
                             "[Y legend]: I\n[Xmin Xmax]:   10.0  20.0\n[Ymin Ymax]:  0.0  5.0\n"
                             "[X_shift Y_shift]:   0.0  0.0\n[X and Y graduations]:   0  0  5  5\n"
                             "[Write text](X grad.):   1  1  0  1\n[Grid (X and Y)]:   0  1\n"
                             "[Frame features]:   0.90    3    3    1   12    3\n"
                             "[Hidden part / 3Dlines step]:   0    0\n[Data directory]:   /d/\n" +
                             std::string(180, '-') + "\n" + Header_For_Test + "\n";
    // The lambda returns the flag of the reading, so a case is one comparison. Its file goes
    // through the data file name, which is where the layout reader looks.
    auto read = [&](const std::string &name, const std::string &text) {
        cp::data_file_name = file(name, text);
        rfiles::lecture_fichier_cvl();
        return cp::success_flag;
    };
    const std::string line =
        "  a.xy   1  RGB(  0,  0,255)   1  0.00   1   1   a   1.0 1.0 0.0 0.0\n";
    // The dashes close the pattern table and the colour block follows. The title colour is a plain
    // number and the others are RGB, so both forms are read from one block.
    const std::string colours = std::string(180, '-') +
                                "\n[COLORS]:\n   main title             :  0\n"
                                "   X legend               :  RGB(  0,  0,  0)\n"
                                "   Y legend               :  RGB(  1,  0,  0)\n";
    std::string rest;
    // The remaining six colours are all black. They are there to complete the block and are not
    // compared.
    for (const char *c : {"X graduations", "Y graduations", "background screen color",
                          "background text color", "background plot color", "plot frame color"})
        rest += std::string("   ") + c + ":  RGB(  0,  0,  0)\n";

    // No font or legend block: read, the fonts and places kept.
    cp::title_colour = cp::x_legend_color = 123;
    // The 0.33 marks a place that no line of the file mentions, so it must still be there after
    // the reading.
    cp::x_legend_position[0] = 0.33f;
    ASSERT_EQ(read("a.cvl", head + line + colours + rest), 1) << cp::message_text;
    EXPECT_EQ(cp::title_colour, 0);
    EXPECT_EQ(cp::x_legend_color, 0);
    EXPECT_EQ(cp::y_legend_color, 1);
    EXPECT_FLOAT_EQ(cp::x_legend_position[0], 0.33f);
    // The blank the writer puts after the colon is not part of the text.
    EXPECT_EQ(cp::title_text, "PbSO4");
    // The refused width 0.90 becomes 0.7, and the left edge goes with it: (1 - 0.7) / 2 = 0.15
    // keeps the frame centred.
    EXPECT_FLOAT_EQ(cp::frame_width_setting, 0.7f);
    EXPECT_FLOAT_EQ(cp::frame_x_left, 0.15f);
    EXPECT_EQ(cp::major_x_tics_length, 4);
    EXPECT_TRUE(cp::grid_y && !cp::grid_x);
    EXPECT_EQ(cp::pattern(1).color, 255 * 65536);
    // The full name joins the directory line and the name in the table. Nothing in the test
    // creates that file, so the layout reading does not depend on the data being there.
    EXPECT_EQ(cp::data_file(1).full_name, "/d/a.xy");

    // No pattern line fails; so does an x space of 2.
    EXPECT_EQ(read("b.cvl", head + colours + rest), 0);
    std::string q = head;
    // Both texts are 17 characters long, so only the number changes and the rest of the header
    // stays where it is.
    q.replace(0, 17, "[X_space]:   2  0");
    EXPECT_EQ(read("c.cvl", q + line), 0);
    EXPECT_EQ(cp::message_text, "line 1 (X_space:)");

    // More pattern lines than the store holds: the first kept, the message shown.
    cp::deallocate_arrays();
    // Two slots for three pattern lines: the reading succeeds with two patterns, unlike the plot
    // file reader, which refuses the whole file in that case.
    store(2, 100, 10);
    stub.boxes.clear();
    ASSERT_EQ(read("d.cvl", head + line + line + line), 1) << cp::message_text;
    EXPECT_EQ(cp::nb_data_files, 2);
    ASSERT_FALSE(stub.boxes.empty());
    // A result of 0 from rfind with start 0 means that the box begins with this text; the rest of
    // the message is left open.
    EXPECT_EQ(last_box().rfind(" !! Increase MaxPoints in ", 0), 0u) << last_box();
}

// The microstructure plot's x space, and a layout refused outside the measured x space.
TEST_F(Layout_File, MicrostructureLayoutsAndTheXSpaceRule) {
    cp::NPAT = cp::nb_data_files = 1;
    cp::nombre_de_points(1) = 1;
    cp::trace_pattern(1) = true;
    // The x space of 3 is ignored for a microstructure plot: the layout is written with "0 -1" and
    // the x space itself is set to 0.
    cp::microstructure_plot = cp::whp_plot = true;
    cp::x_space = 3;
    stub.file_answers = {(root / "mic").string()};
    rfiles::save_as_cvl();
    EXPECT_EQ(lines((root / "mic.CVL").string())[0], "[X_space]:   0 -1");
    EXPECT_EQ(cp::x_space, 0);
    cp::microstructure_plot = cp::whp_plot = false;
    // The x space has to be set to 3 again, because the save above changed it. Without the
    // microstructure flags the same value now leads to a refusal and no file.
    cp::x_space = 3;
    stub.file_answers = {(root / "d").string()};
    rfiles::save_as_cvl();
    EXPECT_EQ(last_box(), "Please plot in 2Theta/TOF/Energy space !");
    EXPECT_FALSE(std::filesystem::exists(root / "d.CVL"));
    cp::x_space = 1;
}

} // namespace

namespace {

// The HP-GL file read back instruction by instruction.
struct Hpgl {
    // The coordinates are filled for PU and PD only and the text for the others: the label alone
    // for LB, the whole line for the rest.
    struct Op {
        std::string code;
        double x = 0, y = 0;
        std::string text;
    };
    std::vector<Op> ops;
    std::vector<std::string> lines;
    // One instruction is pushed for each line, so an index into ops is also an index into lines,
    // and the tests use both with the same number. The checks are EXPECT because ASSERT returns
    // from its function and cannot be used in a constructor.
    explicit Hpgl(const std::string &path) {
        std::istringstream in(lkrn_test_support::Result_Files::text_of(path));
        for (std::string l; std::getline(in, l);) {
            lines.push_back(l);
            EXPECT_EQ(l.substr(0, 1), " ") << l;
            Op op;
            op.code = l.substr(1, 2);
            if (op.code == "PU" || op.code == "PD") {
                const std::size_t comma = l.find(',');
                // The x runs from behind the two-letter code to the comma. For the y, stod stops
                // at the first character that is not part of a number, so an ending after it does
                // no harm.
                op.x = std::stod(l.substr(3, comma - 3));
                op.y = std::stod(l.substr(comma + 1));
            } else if (op.code == "LB") {
                // A label ends with the character 3, the label terminator of HP-GL, so a semicolon
                // inside the text does not end it. The text starts at index 4, and 6 is those four
                // characters plus the two of the ending.
                EXPECT_EQ(l.substr(l.size() - 2), "\x03;") << l;
                op.text = l.substr(4, l.size() - 6);
            } else {
                // Any other instruction must be one of these. Only the first code of a line is
                // looked at, so the opening line with several instructions counts as IN.
                EXPECT_TRUE(op.code == "IN" || op.code == "DI" || op.code == "SI" ||
                            op.code == "CI" || op.code == "WG" || op.code == "ER" ||
                            op.code == "RR")
                    << l;
                op.text = l;
            }
            ops.push_back(op);
        }
    }
    // The index of the label with this text, or -1.
    int label(const std::string &t) const {
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (ops[i].code == "LB" && ops[i].text == t)
                return static_cast<int>(i);
        return -1;
    }
};

// Adds an exact window, the export through the dialog and a run of hp2xx to the plot file fixture,
// whose TearDown also puts the window and frame values back.
class Hpgl_Export : public Plot_File {
protected:
    // A window where data x maps to X = x + 1500 and y to Y = y + 1200.
    void unit_window() {
        // A frame width of 0.7 is 9000 plotter units, from 1500 to 10500, and a height of 0.7 is
        // 5300 units, from 1200 to 6500. Windows of 9000 by 5300 therefore make one data unit one
        // plotter unit.
        render::frame_x_width = 0.7f;
        cp::frame_size_y = 0.7f;
        render::x_min_plot = render::y_min_plot = 0.0f;
        render::x_max_plot = 9000.0f, render::y_max_plot = 5300.0f;
        render::x_scale = 0.7f / 9000.0f;
        render::y_scale = 0.7f / 5300.0f;
        // The graduations are placed through the user range of 60 and not through the plot window:
        // x 10 lands at 1500 + 10 / 60 * 9000 = 3000.
        cp::x_min_user = 0.0f, cp::x_range = 60.0f;
        cp::y_min_user = 0.0f, cp::y_range = 5300.0f;
        cp::x_grad_min_auto = cp::x_grad_max_auto = false;
        render::x_grad_start = 10.0f, render::x_grad_step = 10.0f, cp::nb_x_grad = 5;
        render::y_grad_start = 0.0f, render::y_grad_step = 1000.0f, cp::nb_y_grad = 5;
        cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 1;
    }
    Hpgl export_as(const std::string &name) {
        stub.file_answers = {(root / name).string()};
        render::create_hpgl_file();
        return Hpgl((root / (name + ".HGL")).string());
    }
    // hp2xx (installed by the test script) converts the file to PNG, ignoring no command and
    // meeting nothing it did not expect.
    void converts(const std::string &name) const {
        // Without the converter the test is marked as skipped from here. The skip leaves this
        // helper only, so the tests call it last, after their own assertions.
        if (std::system("command -v hp2xx > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "hp2xx is not installed";
        const std::string log = (root / (name + ".hp2xx")).string();
        // The command changes into the folder first, so the PNG is written beside the HP-GL file,
        // where the last check looks for it.
        const std::string cmd =
            "cd '" + root.string() + "' && hp2xx -m png '" + name + ".HGL' > '" + log + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string out = lkrn_test_support::Result_Files::text_of(log);
        EXPECT_NE(out.find("HPGL command(s) ignored: 0\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Unexpected event(s):  0\n"), std::string::npos) << out;
        EXPECT_TRUE(std::filesystem::exists(root / (name + ".png"))) << out;
    }
};

// The real pattern drawn as a red line: the frame first, then its curve inside the frame.
TEST_F(Hpgl_Export, ThePatternOnScreenGoesOutFrameFirst) {
    render::plot_f2calc_f2obs = cp::prf_on_screen = false;
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    cp::pattern(1) = {255, 0, 0.0f, 1, 1};
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = true;
    // The drawing comes before the export, because it works out the window and the scales that the
    // export uses.
    render::dessin();
    ASSERT_FLOAT_EQ(render::frame_x_width, 0.7f);
    const Hpgl h = export_as("pbso4");
    EXPECT_EQ(last_box(), "HPGL pbso4.HGL file has been created");
    EXPECT_EQ(cp::data_file_name, (root / "pbso4.HGL").string());
    ASSERT_GE(h.ops.size(), 8u);
    EXPECT_EQ(h.lines[0], " IN; PS4;SP1;RO 0;");
    // The frame is a closed path: five corners, the last equal to the first. The pen is up for the
    // move to the first and down for the four sides.
    const double frame[5][2] = {
        {1500, 1200}, {1500, 6500}, {10500, 6500}, {10500, 1200}, {1500, 1200}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(h.ops[1 + i].code, i == 0 ? "PU" : "PD");
        EXPECT_EQ(h.ops[1 + i].x, frame[i][0]);
        EXPECT_EQ(h.ops[1 + i].y, frame[i][1]);
    }
    // After the frame the writing direction is set to horizontal and the character size is given,
    // so the texts that follow have a known start.
    EXPECT_EQ(h.lines[6], " DI1.0000, 0.0000; ");
    EXPECT_EQ(h.lines[7], " SI 0.285, 0.375");
    // The curve: one pen-down a point after the first, all inside the frame.
    int downs = 0;
    // The first eight lines are the opening, the five frame corners and the two text settings, all
    // checked above.
    for (std::size_t i = 8; i < h.ops.size(); ++i)
        if (h.ops[i].code == "PD") {
            ++downs;
            EXPECT_GE(h.ops[i].x, 1500);
            EXPECT_LE(h.ops[i].x, 10500);
            EXPECT_GE(h.ops[i].y, 1200);
            EXPECT_LE(h.ops[i].y, 6500);
        }
    // A curve of 6000 points gives 5999 strokes, as the first point is reached with the pen up.
    // Graduation marks add more, hence "at least".
    EXPECT_GE(downs, 5999);
    EXPECT_GE(h.label("2 Theta (deg.)"), 0);
    converts("pbso4");
}

// No graduation interval and a window of no width: the file still holds only numbers.
TEST_F(Hpgl_Export, AnEmptyPlotWritesNoNaN) {
    cp::NPAT = cp::nb_data_files = 0;
    cp::nb_x_grad = cp::nb_y_grad = 0;
    cp::x_grad_min_auto = cp::x_grad_max_auto = cp::y_grad_min_auto = cp::y_grad_max_auto = true;
    // An empty window makes the scale 0.7 / 0, which is infinity. Multiplying that by a distance
    // of zero gives NaN, and this is the value that must not reach the file.
    render::x_min_plot = render::x_max_plot = 0.0f;
    render::x_scale = std::numeric_limits<float>::infinity();
    cp::write_x_grad = cp::write_y_grad = true;
    const Hpgl h = export_as("empty");
    for (const auto &l : h.lines)
        EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
    converts("empty");
}

// The texts and markers at the places the plotter units give.
TEST_F(Hpgl_Export, TextsAndMarkersLandWhereThePlotterUnitsSay) {
    unit_window();
    cp::NPAT = cp::nb_data_files = 3;
    cp::first_drawn_pattern = 1, cp::last_drawn_pattern = 3, cp::plot_step = 1;
    for (int k = 1; k <= 3; ++k) {
        cp::trace_pattern(k) = true;
        // Only the first pattern has a point. The other two are there for their names, which are
        // written all the same.
        cp::nombre_de_points(k) = k == 1 ? 1 : 0;
        cp::data_file(k).name = "file" + std::to_string(k) + ".xy";
    }
    // In this window the point goes to (3500 + 1500, 1800 + 1200) = (5000, 3000), the centre of
    // the marker looked for below.
    cp::X(1, 1) = 3500.0f, cp::Y(1, 1) = 1800.0f;
    cp::pattern(1) = {0, 6, 1.0f, 0, 1};
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = true;
    cp::write_x_grad = true, cp::write_file_names = true;
    cp::y_legend_text = "Counts a;b";
    cp::x_legend_text.clear();
    // The title has 48 letters T and 12 more characters. The 48 alone are found as a label below,
    // so a title of this length is cut at that place.
    cp::title_text = std::string(48, 'T') + "twelve chars";
    const Hpgl h = export_as("texts");

    // The x label "10" at X 3000.
    const int ten = h.label("10");
    ASSERT_GT(ten, 0);
    EXPECT_EQ(h.ops[ten - 1].code, "PU");
    // The label begins 200 units left of its graduation, 3000 - 200, and 500 units below the
    // frame, 1200 - 500.
    EXPECT_EQ(h.ops[ten - 1].x, 2800);
    EXPECT_EQ(h.ops[ten - 1].y, 700);
    // The y legend, ";" kept, turned upright and back.
    const int y = h.label("Counts a;b");
    ASSERT_GT(y, 1);
    // Two instructions stand before the label: the move at index y - 2 and the turn to vertical
    // writing at y - 1. The turn back follows at once, otherwise later texts would be written
    // upright too.
    EXPECT_EQ(h.ops[y - 2].x, 0);
    EXPECT_EQ(h.ops[y - 2].y, 5220);
    EXPECT_EQ(h.lines[y - 1], " DI0.0000, 1.0000; ");
    EXPECT_EQ(h.lines[y + 1], " DI1.0000, 0.0000; ");
    EXPECT_GE(h.label(std::string(48, 'T')), 0);
    // The names form a column that starts at 5750 and goes down by 250 for each pattern, 2000
    // units left of the right frame edge at 10500.
    const double heights[3] = {5750, 5500, 5250};
    for (int k = 0; k < 3; ++k) {
        const int at = h.label("file" + std::to_string(k + 1) + ".xy");
        ASSERT_GT(at, 0) << k;
        EXPECT_EQ(h.ops[at - 1].y, heights[k]);
        EXPECT_EQ(h.ops[at - 1].x, 8500);
    }
    // The square marker at (5000, 3000).
    bool square = false;
    for (std::size_t i = 1; i < h.lines.size(); ++i)
        if (h.lines[i] == " ER 40.00, 40.00") {
            // ER draws a rectangle from the pen position, so a square of side 40 centred on (5000,
            // 3000) has to start 20 units lower on both axes, at (4980, 2980).
            square = true;
            EXPECT_EQ(h.ops[i - 1].x, 4980);
            EXPECT_EQ(h.ops[i - 1].y, 2980);
        }
    EXPECT_TRUE(square);

    // The narrower frame of an F2calc-F2obs plot.
    render::frame_x_width = 0.5f;
    const Hpgl n = export_as("narrow");
    // The width is 9000 * 0.5 / 0.7 = 6428.57 units around the unchanged centre at 6000, which
    // gives the edges 2785.71 and 9214.29.
    EXPECT_NEAR(n.ops[1].x, 2785.71, 0.5);
    EXPECT_NEAR(n.ops[2].x, 2785.71, 0.5);
    EXPECT_NEAR(n.ops[3].x, 9214.29, 0.5);
    converts("texts");
}

// The scene of the reflection-label tests: a flat pattern on 20-40 and two reflections at
// 30 within 1e-5 of each other, in a landscape page whose frame is 156..711 x 92..520.
void two_reflections_scene() {
    render::frame_x_width = 0.7f;
    cp::frame_size_y = 0.7f;
    render::x_min_plot = 20.0f, render::x_max_plot = 40.0f;
    render::y_min_plot = 0.0f, render::y_max_plot = 200.0f;
    // The scales follow from the frame and the window and have to match the limits set above,
    // since no drawing is made here that would compute them.
    render::x_scale = 0.7f / 20.0f, render::y_scale = 0.7f / 200.0f;
    cp::x_min_user = 20.0f, cp::x_range = 20.0f, cp::y_min_user = 0.0f, cp::y_range = 200.0f;
    cp::x_grad_min_auto = cp::x_grad_max_auto = cp::y_grad_min_auto = cp::y_grad_max_auto = false;
    render::x_grad_start = 20.0f, render::x_grad_step = 10.0f, cp::nb_x_grad = 2;
    render::y_grad_start = 0.0f, render::y_grad_step = 100.0f, cp::nb_y_grad = 2;
    cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 1;
    cp::NPAT = cp::nb_data_files = 1;
    cp::first_drawn_pattern = cp::last_drawn_pattern = 1, cp::plot_step = 1;
    cp::trace_pattern(1) = true;
    cp::nombre_de_points(1) = 21;
    for (int i = 1; i <= 21; ++i)
        cp::X(i, 1) = 19.0f + static_cast<float>(i), cp::Y(i, 1) = 100.0f;
    // With one real pattern the reflections are in slot 2, the label pattern. Its point i belongs
    // to H_ref(i).
    cp::nombre_de_points(2) = 2;
    // Floats near 30 are about 1.9e-6 apart, so the second position is a different number and the
    // two are not joined merely because they are equal.
    cp::X(1, 2) = 30.0f, cp::X(2, 2) = 30.000005f;
    cp::H_ref(1).hkl_label = "(1 1 0)";
    cp::H_ref(2).hkl_label = "(0 1 1)";
    cp::reflexion_texts_from_file = true;
}

// The page as Ghostscript renders it on letter paper at 72 dots per inch: one pixel a point.
struct Page_Image {
    // Width and height stay 0 and the pixel array empty when no image was made. The pixel readers
    // check no range, so a test asserts the status and the size before it looks at a pixel.
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    std::string output;
    int status = -1;
    explicit Page_Image(const std::filesystem::path &ps) {
        const std::filesystem::path ppm = ps.string() + ".ppm", log = ps.string() + ".log";
        // Fixed letter paper at 72 dots per inch always gives 612 by 792 pixels, whatever the page
        // asks for. Both output streams go into the log, which the tests search for "Error".
        const std::string cmd = "gs -dSAFER -dBATCH -dNOPAUSE -sPAPERSIZE=letter -dFIXEDMEDIA "
                                "-r72 -sDEVICE=ppmraw -sOutputFile='" +
                                ppm.string() + "' '" + ps.string() + "' > '" + log.string() +
                                "' 2>&1";
        status = std::system(cmd.c_str());
        output = lkrn_test_support::Result_Files::text_of(log.string());
        std::ifstream in(ppm, std::ios::binary);
        // The header's words, past Ghostscript's comment line.
        auto word = [&in] {
            std::string t;
            // A word that starts with '#' begins a comment: the rest of its line is dropped and
            // the next word is tried.
            while (in >> t && t[0] == '#') {
                std::string rest;
                std::getline(in, rest);
            }
            return t;
        };
        // The header of a raw PPM is the format mark, the width, the height and the largest value.
        // The first and the last are read only to pass over them.
        word();
        w = std::atoi(word().c_str());
        h = std::atoi(word().c_str());
        word();
        // Exactly one blank character separates the header from the pixels. It is taken with get,
        // because skipping all blanks would also swallow pixel bytes that look like blanks.
        in.get();
        rgb.resize(static_cast<std::size_t>(3 * w * h));
        in.read(reinterpret_cast<char *>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    }
    // The colour number (R + 256 G + 65536 B) of a pixel.
    int at(int column, int row) const {
        // The rows lie one after another from the top, three bytes a pixel.
        const std::size_t i = 3 * (static_cast<std::size_t>(row) * w + column);
        return rgb[i] + 256 * rgb[i + 1] + 65536 * rgb[i + 2];
    }
    bool near_colour(int column, int row, int colour) const {
        const int c = at(column, row);
        // Each of the three bytes may differ by 3. The page gives colours with two decimals, so
        // 160 goes out as 0.63 and comes back as about 161.
        for (int shift : {0, 8, 16})
            if (std::abs(((c >> shift) & 255) - ((colour >> shift) & 255)) > 3)
                return false;
        return true;
    }
    bool red(int column, int row) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(row) * w + column);
        return rgb[i] > 200 && rgb[i + 1] < 80 && rgb[i + 2] < 80;
    }
};

// Puts known fonts in place of those of the plot file fixture and adds the export with a chosen
// orientation. Its own TearDown clears what these tests set and then calls that of the plot file
// fixture.
class Postscript_Export : public Plot_File {
protected:
    void SetUp() override {
        Plot_File::SetUp();
        // The program's own default faces, blanks in the name included.
        for (int *f :
             {&cp::title_font, &cp::font_x_legend, &cp::font_y_legend, &cp::font_x_graduations,
              &cp::font_y_graduations, &cp::font_file_name, &cp::font_hkl})
            *f = curvista_seam::create_font({"Times New Roman", 12, false, false, false, true});
    }
    void TearDown() override {
        cp::ps_orientation = 0;
        cp::reflexion_texts_from_file = false;
        cp::kestrand_prf_read = false;
        cp::plot_step = 1;
        cp::x_legend_text.clear();
        cp::y_legend_text.clear();
        cp::title_text.clear();
        // Releases the clock that the test of the page's lines sets to a given moment.
        lkrn_runtime::fix_date_and_time(std::nullopt);
        Plot_File::TearDown();
    }
    std::filesystem::path export_as(const std::string &name, int orientation) {
        cp::ps_orientation = orientation;
        stub.file_answers = {(root / name).string()};
        // An empty mode asks for the name through the dialog, which the stub answers without an
        // extension; .EPS is added to it.
        render::create_postscript_file("");
        return root / (name + ".EPS");
    }
};

// The real pattern as a red line, landscape and portrait, rendered by Ghostscript: the frame,
// the backgrounds and the curve where the page geometry puts them.
TEST_F(Postscript_Export, ThePatternRendersWhereThePageGeometrySays) {
    render::plot_f2calc_f2obs = cp::prf_on_screen = false;
    read_pattern(data("diffraction_patterns/PBSO4_XRA.xye"));
    cp::pattern(1) = {255, 0, 0.0f, 1, 1};
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = true;
    // The three bytes of this colour all differ, so an exchange of red and blue in the export
    // would be seen in the rendered page.
    cp::background_colour = 0xE0C0A0;
    cp::plot_background_colour = 0xC0FFFF;
    cp::x_legend_text = "2 Theta (deg.)";
    cp::y_legend_text = "Intensity (arb. units)";
    cp::title_text = "PbSO4 (X-rays)";
    cp::write_x_grad = cp::write_y_grad = cp::write_file_names = true;
    render::dessin();
    ASSERT_FLOAT_EQ(render::frame_x_width, 0.7f);

    const auto landscape = export_as("pbso4", 1);
    EXPECT_EQ(last_box(), "PostScript pbso4.EPS file has been created");
    EXPECT_EQ(cp::data_file_name, landscape.string());
    const Page_Image l(landscape);
    // The status is asserted before any pixel is read, since a failed run leaves no image to look
    // at.
    ASSERT_EQ(l.status, 0) << l.output;
    EXPECT_EQ(l.output.find("Error"), std::string::npos) << l.output;
    ASSERT_EQ(l.w, 612);
    ASSERT_EQ(l.h, 792);
    // Page (x, y) is pixel (612 - y, 792 - x); the frame 156..711 x 92..520.
    EXPECT_EQ(l.at(300, 636), 0) << "lower frame edge";
    // Column 520 is page y 92 and column 92 is page y 520; row 81 is page x 711.
    EXPECT_EQ(l.at(520, 400), 0) << "left frame edge";
    EXPECT_EQ(l.at(92, 400), 0) << "right frame edge";
    EXPECT_EQ(l.at(300, 81), 0) << "upper frame edge";
    EXPECT_TRUE(l.near_colour(112, 102, cp::plot_background_colour));
    // This pixel is page (30, 30), outside the frame, while the one before it is page (690, 500),
    // inside.
    EXPECT_TRUE(l.near_colour(582, 762, cp::background_colour));
    // The frame is 711 - 156 = 555 points wide and 520 - 92 = 428 high, so these factors turn data
    // units into page points.
    const double sx = 555.0 / (render::x_max_plot - render::x_min_plot),
                 sy = 428.0 / (render::y_max_plot - render::y_min_plot);
    int checked = 0;
    for (int i = 1; i <= cp::nombre_de_points(1); i += 50) {
        const double X = (cp::X(i, 1) - render::x_min_plot) * sx + 156,
                     Y = (cp::Y(i, 1) - render::y_min_plot) * sy + 92;
        // Points outside the window, or within 3 points of the frame lines, are passed over: there
        // the black frame can cover the red curve.
        if (X < 159 || X > 708 || Y < 95 || Y > 517)
            continue;
        const double c = 612 - Y, r = 792 - X;
        bool found = false;
        // Pixel i2 covers i2 to i2 + 1. The condition keeps the pixels that touch a square of 1.5
        // points around the calculated place, and one red pixel among them is enough.
        for (int i2 = int(c - 2.5); i2 <= int(c + 1.5); ++i2)
            for (int j2 = int(r - 2.5); j2 <= int(r + 1.5); ++j2)
                found |= i2 + 1 >= c - 1.5 && i2 <= c + 1.5 && j2 + 1 >= r - 1.5 && j2 <= r + 1.5 &&
                         l.red(i2, j2);
        EXPECT_TRUE(found) << "point " << i << " at page " << X << ", " << Y;
        ++checked;
    }
    // Guards the loop itself: if the window let nearly all points be skipped, the checks inside
    // would pass without having tested anything.
    EXPECT_GT(checked, 60);

    const auto portrait = export_as("pbso4_portrait", 0);
    const Page_Image p(portrait);
    ASSERT_EQ(p.status, 0) << p.output;
    EXPECT_EQ(p.output.find("Error"), std::string::npos) << p.output;
    // Page (x, y) is pixel (x, 792 - y); the frame 129..558 x 456..732 in the upper half.
    for (int column : {128, 129, 130})
        EXPECT_EQ(p.at(column, 200), 0) << column;
    // Row 336 is page y 456, the lower frame edge, and row 60 is page y 732, the upper one.
    EXPECT_EQ(p.at(300, 336), 0);
    EXPECT_EQ(p.at(300, 60), 0);
    EXPECT_TRUE(p.near_colour(540, 72, cp::plot_background_colour));
    EXPECT_TRUE(p.near_colour(20, 12, cp::background_colour));
    EXPECT_EQ(p.at(300, 592), 0xFFFFFF) << "the lower half stays white";
}

// The file's lines: header, prolog, escapes, colours, fonts, the y legend's place, markers,
// styles and the curve-feature rule.
TEST_F(Postscript_Export, TheLinesOfThePage) {
    lkrn_runtime::Date_Time when;
    when.year = 2026, when.month = 3, when.day = 5, when.hour = 7, when.minute = 8;
    when.second = 9;
    // With the clock held at this moment the creation date is a known line: day, month and year
    // first, with a leading zero, and then the time.
    lkrn_runtime::fix_date_and_time(when);
    two_reflections_scene();
    // The scene switches the reflection labels on; this test looks at the plain page.
    cp::reflexion_texts_from_file = false;
    cp::write_x_grad = cp::write_y_grad = true;
    cp::write_file_names = false;
    // Each accented letter is one Latin-1 byte, so the text has 20 characters. It joins brackets,
    // blanks, accents and a character that goes out unchanged.
    cp::y_legend_text = "a (b) \xC5\xE9\xE8\xE0\xB0\xFC end1234";
    ASSERT_EQ(lkrn_text::trim(cp::y_legend_text).size(), 20u);
    cp::pattern(1) = {255, 4, -3.0f, 2, 1};
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = true;
    const auto ls = lines(export_as("page", 1).string());

    const std::vector<std::string> head = {"%!PS-Adobe-1.0",
                                           "",
                                           "%%CreationDate: 05-03-2026  at 07:08:09",
                                           "%%Pages: (atend)",
                                           "%%DocumentFonts: (atend)",
                                           "%%BoundingBox: 0  0  612  792                  ",
                                           "%%EndComments",
                                           "%%EndProlog",
                                           "%%Pageresources: (atend)",
                                           "%%landscape orientation",
                                           "90 rotate",
                                           "0.00 -612.00 translate"};
    ASSERT_GT(ls.size(), 60u);
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (i != 1) {
            EXPECT_EQ(ls[i], head[i]) << i;
        }
    }
    EXPECT_EQ(ls[1].rfind("%%Title: Plot file from Curvista", 0), 0u);
    EXPECT_EQ(ls[1].size(), 55u);
    // The prolog as the exporter names it, line for line after the header ...
    const auto prolog = render::postscript_prolog();
    ASSERT_GE(ls.size(), head.size() + prolog.size());
    for (std::size_t i = 0; i < prolog.size(); ++i)
        EXPECT_EQ(ls[head.size() + i], prolog[i]) << i;
    // ... and what the page needs of it, read apart from that text: ReEncodeSmall and the
    // accents of the escapes defined, and every re-encoded font the page sets made by it.
    const std::vector<std::string> ps(ls.begin() + static_cast<std::ptrdiff_t>(head.size()),
                                      ls.begin() +
                                          static_cast<std::ptrdiff_t>(head.size() + prolog.size()));
    EXPECT_TRUE(has(ps, " /ReEncodeSmall"));
    for (const char *accent :
         {"  8#301 /Aring", "  8#302 /eacute", "  8#303 /egrave", "  8#304 /agrave"})
        EXPECT_TRUE(has(ps, accent)) << accent;
    int symbol_fonts = 0;
    for (const std::string &l : ls) {
        const auto at = l.find(" findfont ");
        if (l.rfind("/Times-Roman-Symbol", 0) != 0 || at == std::string::npos)
            continue;
        ++symbol_fonts;
        // The name runs from behind the slash to the blank before findfont. Taking "-Symbol" out
        // of it gives the base font, so any ending such as a style is kept on both sides.
        const std::string font = l.substr(1, at - 1);
        const std::string base =
            font == "Times-Roman-Symbol"
                ? "Times-Roman"
                : "Times-Roman" + font.substr(std::string("Times-Roman-Symbol").size());
        EXPECT_TRUE(has(ps, " /" + base + " /" + font + " symbolvec")) << font;
    }
    // Without this the loop would also pass on a page that sets no re-encoded font.
    EXPECT_GT(symbol_fonts, 0);
    // The frame background starts at the frame's lower left corner.
    EXPECT_TRUE(has(ls, "   156.00    92.00 moveto"));
    EXPECT_EQ(ls.back(), "%%EOF");
    EXPECT_EQ(ls[ls.size() - 2], "showpage");

    // The y legend: 75 points left of the frame, 100 below 0.9 of its height, read upward.
    const auto legend = std::find(ls.begin(), ls.end(),
                                  "( a\\040\\050b\\051\\040\\301\\302\\303\\304\\353\xFC"
                                  "\\040end1234)  show");
    // Brackets and blanks go out as octal codes: 050, 051 and 040. The letters take the codes 301
    // to 304 that the prolog defines, the degree sign becomes 353, and the last accented letter
    // stays a raw byte.
    ASSERT_NE(legend, ls.end());
    EXPECT_EQ(*(legend - 1), "90 rotate");
    // The place is 156 - 75 = 81 and 92 + 0.9 * 428 - 100 = 377.20. The move comes before the
    // rotation, so it is given in page coordinates.
    EXPECT_EQ(*(legend - 2), "    81.00   377.20 moveto");
    EXPECT_EQ(*(legend + 1), "-90 rotate");
    EXPECT_TRUE(has(ls, "/TimesNewRoman-Bold findfont  9.00 scalefont setfont"));

    // Style 2 with a marker size of -3: nothing between the frame background and the frame.
    const auto fill = std::find(ls.begin(), ls.end(), "  -555.00     0.00 rlineto fill");
    const auto frame = std::find(fill, ls.end(), "2 setlinewidth");
    ASSERT_NE(fill, ls.end());
    ASSERT_NE(frame, ls.end());
    // The pattern is drawn after the background and before the frame, so its lines and circles
    // could only stand between these two.
    for (auto it = fill + 1; it != frame; ++it) {
        EXPECT_EQ(it->find("lineto"), std::string::npos) << *it;
        EXPECT_EQ(it->find(" arc "), std::string::npos) << *it;
    }

    // A refinement plot drawn upward takes the profile table, downward the pattern's own.
    cp::kestrand_prf_read = true;
    // Green in the profile table and red in the pattern's own features make the source of the
    // colour visible in the line after the curve's width.
    cp::PRF_pattern(1) = {65280, 0, 0.0f, 1, 1};
    for (int step : {1, -1}) {
        cp::plot_step = step;
        const auto page = lines(export_as("order", 1).string());
        const auto width = std::find(page.begin(), page.end(), " 0.5 setlinewidth");
        ASSERT_NE(width, page.end());
        EXPECT_EQ(*(width + 1),
                  step > 0 ? " 0.00 1.00 0.00  setrgbcolor" : " 1.00 0.00 0.00  setrgbcolor");
    }
}

TEST_F(Postscript_Export, WritersAsCases) {
    // One blank is put at the start of every text, and blanks at its end are dropped. An octal
    // code that is already in the text keeps its backslash, so it is not escaped twice.
    EXPECT_EQ(render::postscript_show("a (b)"), "( a\\040\\050b\\051)  show");
    EXPECT_EQ(render::postscript_show(""), "( )  show");
    EXPECT_EQ(render::postscript_show("x\\353 "), "( x\\353)  show");
    struct Colour {
        int c;
        std::string text;
    };
    // The second colour is 255 with a bit above the 24 colour bits, which must not change the
    // result.
    for (const Colour &c :
         {Colour{255, " 1.00 0.00 0.00 "}, Colour{16777216 + 255, " 1.00 0.00 0.00 "},
          Colour{65280, " 0.00 1.00 0.00 "}, Colour{0xFFFFFF, " 1.00 1.00 1.00 "}})
        EXPECT_EQ(render::postscript_colour(c.c), c.text) << c.c;
    struct Font {
        curvista_seam::Font_Description f;
        std::string name;
    };
    // The flags after the size are italic, underline, strikeout and bold, but the name puts bold
    // before underline. Blanks in the typeface are taken out, as they would end a PostScript name.
    for (const Font &f : {Font{{"Calibri", 10, false, false, false, true}, "Calibri-Bold"},
                          Font{{"Calibri", 10}, "Arial"},
                          Font{{"Times New Roman", 12, true, true, false, true},
                               "TimesNewRoman-Italic-Bold-Underline"},
                          Font{{"Courier", 10, false, false, true, false}, "Courier-Strikeout"}})
        EXPECT_EQ(render::postscript_font_name(f.f), f.name);
    // Kind 7 with style 1 at (100, 200), size 2.
    EXPECT_EQ(render::postscript_marker(7, 2.0f, 1, 100, 200),
              (std::vector<std::string>{"    98.00   198.00 moveto", "     0.00     4.00 rlineto",
                                        "     4.00     0.00 rlineto", "     0.00    -4.00 rlineto",
                                        "    -4.00     0.00 rlineto fill",
                                        "   100.00   200.00 moveto", "stroke"}));
    // A round marker of size 1.5 has that size as its radius and is drawn as a full circle in one
    // line.
    EXPECT_EQ(render::postscript_marker(4, 1.5f, 1, 10, 20),
              std::vector<std::string>{"    10.00    20.00     1.50 0.00 360.00  arc stroke"});
    // An unknown marker type gives no lines at all, so the page gets no broken command.
    EXPECT_TRUE(render::postscript_marker(9, 1.0f, 1, 10, 20).empty());
}

// Two reflections 1e-5 apart give one label, on the page and in the plotter file.
TEST_F(Postscript_Export, ReflectionsAtOnePlaceShareOneLabel) {
    two_reflections_scene();
    cp::write_file_names = false;
    const auto ls = lines(export_as("labels", 1).string());
    // PostScript reads at most three octal digits after a backslash, so "\0501" is a bracket
    // followed by the digit 1. The whole text is "(1 1 0) (0 1 1)".
    const std::string joined = "( \\0501\\0401\\0400\\051\\040\\0500\\0401\\0401\\051)  show";
    EXPECT_EQ(std::count(ls.begin(), ls.end(), joined), 1);
    // Counting the second label anywhere shows that it appears inside the joined text and is not
    // written a second time by itself.
    int shows = 0;
    for (const std::string &l : ls)
        shows += l.find("\\0500\\0401\\0401\\051") != std::string::npos;
    EXPECT_EQ(shows, 1);
    // At x 30, above the flat pattern's 100: page (433.5, 306).
    const auto at = std::find(ls.begin(), ls.end(), joined);
    ASSERT_NE(at, ls.end());
    // The place is 156 + 10 / 20 * 555 = 433.5 and 92 + 100 / 200 * 428 = 306, at the height of
    // the pattern under the label. The line between this move and the text is passed over.
    EXPECT_EQ(*(at - 2), "   433.50   306.00 moveto");
    const Page_Image image(root / "labels.EPS");
    EXPECT_EQ(image.status, 0) << image.output;

    // The dialog's answer is given again for the second export. Both files share one base name and
    // differ in the extension.
    stub.file_answers = {(root / "labels").string()};
    render::create_hpgl_file();
    const Hpgl h((root / "labels.HGL").string());
    const int label = h.label("(1 1 0) (0 1 1)");
    // A label that is not found gives -1, so this also protects the two lines before it that are
    // looked up next.
    ASSERT_GT(label, 1);
    EXPECT_EQ(h.lines[static_cast<std::size_t>(label - 1)], " DI0.0000, 1.0000; ");
    EXPECT_EQ(h.ops[static_cast<std::size_t>(label - 2)].code, "PU");
    EXPECT_EQ(static_cast<std::size_t>(label), h.lines.size() - 1) << "the last line";
}

// An empty plot (no drawn pattern, so no graduation interval and no y range) still gives a
// page the renderer reads: no NaN is written.
TEST_F(Postscript_Export, AnEmptyPlotStillRenders) {
    cp::NPAT = cp::nb_data_files = 0;
    cp::nb_x_grad = cp::nb_y_grad = 0;
    cp::x_grad_min_auto = cp::x_grad_max_auto = cp::y_grad_min_auto = cp::y_grad_max_auto = true;
    // The same state as in the HP-GL test: a window of no width and an infinite scale. Here a NaN
    // would be read as an unknown word, and Ghostscript would stop with an error.
    render::x_min_plot = render::x_max_plot = 0.0f;
    render::x_scale = std::numeric_limits<float>::infinity();
    cp::write_x_grad = cp::write_y_grad = true;
    const auto page = export_as("empty", 1);
    EXPECT_EQ(text_of(page.string()).find("NaN"), std::string::npos);
    const Page_Image image(page);
    EXPECT_EQ(image.status, 0) << image.output;
    EXPECT_EQ(image.output.find("Error"), std::string::npos) << image.output;
}

// The command file's export: beside the data file with .EPS, curvista_eps.EPS without a dot;
// nothing shown.
TEST_F(Postscript_Export, CommandFileNames) {
    two_reflections_scene();
    // The count of boxes is kept and not cleared, so the last check shows that neither of the two
    // exports added one.
    const std::size_t boxes = stub.boxes.size();
    cp::data_file_name = (root / "run.dat").string();
    render::create_postscript_file("CMD");
    EXPECT_TRUE(std::filesystem::exists(root / "run.EPS"));
    const auto here = std::filesystem::current_path();
    // A name without a dot gives curvista_eps.EPS in the current folder. The test moves into the
    // temporary folder for that call and returns before it checks, so later tests start where they
    // expect to.
    std::filesystem::current_path(root);
    cp::data_file_name = "run";
    render::create_postscript_file("CMD");
    std::filesystem::current_path(here);
    EXPECT_TRUE(std::filesystem::exists(root / "curvista_eps.EPS"));
    EXPECT_EQ(stub.boxes.size(), boxes);
}

} // namespace
