// The constant-wavelength fit as a user does it: the LaB6 pattern opened, the fit command, the
// two background ends, the top and a half-maximum point of the (100) peak clicked, the
// parameter dialog accepted; then the final plot, its curve files and the drawn fit.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/app/fitting_commands.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/programs/dialog_filling.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace fit = curvista_fit;
namespace cwpv = cw_diffraction_pv;
namespace fs = std::filesystem;

class Fit_Mouse : public lkrn_test_support::Kit_Test {
protected:
    fs::path root;
    std::string grab;
    bool grabbed = false;
    float top_x = 0;
    std::vector<std::string> names, boxes, irf_dialogs;
    curvista_programs_test::Dialog_Filler filler;
    // With `resumed`, the fit asks for the resolution table and is then run again from the
    // fit command on the same peak; the table as the first fit left it goes to `first_table`.
    std::vector<std::string> first_table;
    void fit_by_mouse(const std::string &irf_text, const std::string &ireso, bool resumed = false);
};

std::vector<std::string> fit_file_lines(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The pattern's y at the point nearest x.
float y_near(float x) {
    int best = 1;
    for (int i = 1; i <= cp::nombre_de_points(1); ++i)
        if (std::fabs(cp::X(i, 1) - x) < std::fabs(cp::X(best, 1) - x))
            best = i;
    return cp::Y(best, 1);
}

// curvista on the LaB6 pattern, the fit command, the clicks, then the dialogs answered: the
// resolution file's (a blank name cancels its dialog), "Select IRESO value:" with the choice,
// and the parameter dialog with OK.
void Fit_Mouse::fit_by_mouse(const std::string &irf_text, const std::string &ireso, bool resumed) {
    root = scratch("fit_mouse");
    fs::create_directories(root / "plotter");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "NIST660CBI.xye",
                  root / "NIST660CBI.xye");
    const fs::path here = fs::current_path();
    fs::current_path(root);
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    curvista_render_test::reset_plot_flags();
    // Time-of-flight data left by an earlier test would refuse the 2theta file.
    cp::data_tof = false;
    cp::data_2theta = true;
    // A fit left on screen would open the dialog at the fit command.
    fit::fit_done = false;
    // Nor is a resolution file of an earlier fit held: the fit asks for one.
    cp::irf_file_name.clear();
    cp::irf_loaded = false;
    cp::irf_kind = 0;
    if (!irf_text.empty())
        std::ofstream(root / "lab6.irf") << irf_text;
    grab = (root / "fit.bmp").string();
    int image_w = 0, image_h = 0;
    int continues = 0;
    std::function<void()> drive;
    drive = [&] {
        // The pattern is still being read: the window comes after.
        if (!rw::window_exists(app::main_window)) {
            later(drive, 100);
            return;
        }
        // The program ends with its window, whatever this check reached.
        struct Close {
            bool mode = cp::command_line_mode;
            ~Close() {
                // The command line's mode back: off, the program would open a new window.
                cp::command_line_mode = mode;
                for (int w : {fit::fit_window, fit::fit_scroll_window})
                    if (w != 0 && rw::window_exists(w))
                        rw::destroy_window(w);
                rw::destroy_window(app::main_window);
            }
        } close;
        flush();
        cp::command_line_mode = false;
        ASSERT_TRUE(rw::save_window_bitmap(app::main_window, grab));
        const QImage first(QString::fromStdString(grab));
        image_w = first.width();
        image_h = first.height();
        // Zoomed on the (100) peak, as a user would before clicking: in the full view its
        // half width is below a pixel.
        cp::x_min_user = 20.9f;
        cp::x_max_user = 21.7f;
        cp::y_min_user = 1000.0f;
        cp::y_max_user = 0.0f;
        for (int i = 1; i <= cp::nombre_de_points(1); ++i)
            if (cp::X(i, 1) > 20.9f && cp::X(i, 1) < 21.7f)
                cp::y_max_user = std::max(cp::y_max_user, 1.1f * cp::Y(i, 1));
        cp::zoom_active = true;
        int id = 612, a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
        flush();
        auto click = [&](int event, float x, float y) {
            const int ix = int(std::lround(r::window_x(x) * float(image_w)));
            const int iy = int(std::lround(r::window_y(y) * float(image_h)));
            app::fit_mouse_proc(event, ix, iy);
        };
        // The top: the highest point near 21.28; the half maximum on its right side.
        int top = 1;
        for (int i = 1; i <= cp::nombre_de_points(1); ++i)
            if (cp::X(i, 1) > 21.1f && cp::X(i, 1) < 21.5f &&
                (cp::X(top, 1) <= 21.1f || cp::Y(i, 1) > cp::Y(top, 1)))
                top = i;
        const float bg = 0.5f * (y_near(20.95f) + y_near(21.65f));
        const float half = 0.5f * (cp::Y(top, 1) + bg);
        int h = top;
        while (cp::Y(h, 1) > half)
            ++h;
        click(fit::Left_Click, 20.95f, y_near(20.95f));
        click(fit::Left_Click, 21.65f, y_near(21.65f));
        click(fit::Left_Click, cp::X(top, 1), cp::Y(top, 1));
        click(fit::Left_Click, cp::X(h, 1), half);
        EXPECT_EQ(cp::nb_peaks, 1);
        std::vector<curvista_programs_test::Fill> steps;
        if (!irf_text.empty())
            steps.push_back({{}, {ireso}});
        steps.push_back(resumed ? curvista_programs_test::Fill{{}, {"Create .IRF file"}}
                                : curvista_programs_test::Fill{});
        filler.fill(steps);
        // Every box answered with its first button: Yes to "Continue ?", OK otherwise.
        lkrn_gui_kit::script_kit(
            [&](const lkrn_gui_kit::Kit_Request &q) -> std::optional<lkrn_gui_kit::Kit_Answer> {
                lkrn_gui_kit::Kit_Answer a;
                if (q.kind == lkrn_gui_kit::Ask_Kind::Open_File) {
                    irf_dialogs.push_back(q.title);
                    a.cancelled = irf_text.empty();
                    a.path = (root / "lab6.irf").string();
                    return a;
                }
                boxes.push_back(q.text);
                if (q.text == "Continue ?" && ++continues > 3)
                    a.button = 2;
                return a;
            },
            [](const lkrn_gui_kit::Kit_Request &) {});
        click(fit::Right_Click, 21.3f, 0.0f);
        flush();
        if (resumed) {
            first_table = fit_file_lines(root / "NIST660CBI_PF.IRF");
            filler.fill({{}});
            int again = 612, a2 = 0, b2 = 0, c2 = 0;
            app::rw_control(again, a2, b2, c2);
            flush();
        }
        for (int i = 1; i <= cp::NPAT; ++i)
            names.push_back(cp::data_file(i).name);
        top_x = cwpv::param(12);
        grabbed = rw::save_window_bitmap(app::main_window, grab);
    };
    later(drive, 300);
    char program[] = "curvista", file[] = "NIST660CBI.xye", format[] = "1";
    char *argv[] = {program, file, format, nullptr};
    EXPECT_EQ(app::curvista_main(3, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    fs::current_path(here);
}

// A fit resumed on the peaks on screen replaces the rows its previous run wrote in the
// resolution table: appended, they would stand after the count, and a reader would take the
// first fit's widths.
TEST_F(Fit_Mouse, ResumedFitReplacesItsRowOfTheResolutionTable) {
    fit_by_mouse("", "", true);
    ASSERT_EQ(first_table.size(), 3u);
    const auto table = fit_file_lines(root / "NIST660CBI_PF.IRF");
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1], first_table[1]);
    std::istringstream row(table[2]);
    double x = 0;
    ASSERT_TRUE(row >> x);
    EXPECT_NEAR(x, top_x, 1e-5);
}

TEST_F(Fit_Mouse, Lab6PeakClickedFitsAndShowsTheFinalPlot) {
    fit_by_mouse("", "");
    // No resolution file chosen: the fit starts from the clicked widths alone.
    EXPECT_EQ(irf_dialogs, std::vector<std::string>{"Select an IRF file:"});
    EXPECT_EQ(filler.dialog_titles,
              std::vector<std::string>{"Starting parameters for CWL data profile fitting "
                                       "procedure"});
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string &b) {
        return b.find("Convergence Reached!") != std::string::npos;
    }));
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    // From the clicked start the pseudo-Voigt settles a little above the .pik job's 21.258,
    // taking more of the asymmetric tail into its Lorentzian part.
    EXPECT_NEAR(top_x, 21.265, 0.015);
    EXPECT_TRUE(fit::fit_done);
    EXPECT_FALSE(cp::mode_peak_fit);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Yobs", "cvl_fit.cal", "Yobs-Ycalc", "peaks positions"}));
    EXPECT_EQ(fit::nb_selected, 4);
    const struct {
        const char *file;
        std::vector<std::string> head;
    } curves[] = {{"cvl_fit.dom", {"! TITLE: NIST660CBI.xye"}},
                  {"cvl_fit.cal", {"! TITLE: Yobs", "! Calculated profile with  1 peak"}},
                  {"obs_calc.xy", {"! TITLE: Yobs", "! Yobs - Ycalc "}},
                  {"peaks.xy", {"! TITLE: Yobs", "! peaks position"}}};
    for (const auto &c : curves) {
        const auto l = fit_file_lines(root / c.file);
        ASSERT_GT(l.size(), c.head.size()) << c.file;
        for (std::size_t i = 0; i < c.head.size(); ++i)
            EXPECT_EQ(l[i], c.head[i]) << c.file;
        // (2(2X,F12.5))
        const std::string &p = l[c.head.size()];
        EXPECT_EQ(p.size(), 28u) << c.file;
        EXPECT_EQ(p.substr(0, 2), "  ");
        EXPECT_EQ(p[8], '.') << p;
    }
    EXPECT_EQ(fit_file_lines(root / "peaks.xy").size(), 3u);

    // The calculated curve is drawn in black across the peak top's column, inside the frame
    // (its edges and ticks left out).
    ASSERT_TRUE(grabbed);
    const QImage im = QImage(QString::fromStdString(grab)).convertToFormat(QImage::Format_RGB32);
    const int px = int(r::window_x(top_x) * float(im.width()));
    const int top_row = int(r::frame_y_top * float(im.height())) + 12;
    const int bottom_row = int(r::frame_y_bottom * float(im.height())) - 12;
    bool black = false;
    for (int j = top_row; j <= bottom_row; ++j)
        for (int i = px - 1; i <= px + 1; ++i)
            black |= im.pixelColor(i, j) == QColor(0, 0, 0);
    EXPECT_TRUE(black) << "column " << px << " rows " << top_row << "-" << bottom_row;
}

// The resolution file chosen at the fit command gives the widths: its U, V and W are the
// dialog's and stay through the fit, and the peak's own width starts from 0.
TEST_F(Fit_Mouse, ChosenResolutionFileReachesTheFit) {
    fit_by_mouse("LaB6 laboratory instrument\n 0.0030 -0.0020 0.0025 0.0 0.0 0.0\n", "IRESO =  3");
    const float u = cwpv::param(4), v = cwpv::param(5), w = cwpv::param(6);
    const bool loaded = cp::irf_loaded;
    const int kind = cp::irf_kind;
    // The widths stay in the job for later fits: none for the next test.
    for (int i = 4; i <= 6; ++i)
        cwpv::param(i) = 0.0f;
    cp::irf_file_name.clear();
    cp::irf_loaded = false;
    cp::irf_kind = 0;

    EXPECT_EQ(irf_dialogs, std::vector<std::string>{"Select an IRF file:"});
    EXPECT_EQ(filler.dialog_titles,
              (std::vector<std::string>{"Select IRESO value:",
                                        "Starting parameters for CWL data profile fitting "
                                        "procedure"}));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(kind, 3);
    ASSERT_EQ(filler.shown_fields.size(), 2u);
    const auto &fields = filler.shown_fields[1];
    ASSERT_GT(fields.size(), 11u);
    EXPECT_FLOAT_EQ(std::stof(fields[9]), 0.0030f);
    EXPECT_FLOAT_EQ(std::stof(fields[10]), -0.0020f);
    EXPECT_FLOAT_EQ(std::stof(fields[11]), 0.0025f);
    EXPECT_EQ(u, 0.0030f);
    EXPECT_EQ(v, -0.0020f);
    EXPECT_EQ(w, 0.0025f);
    EXPECT_TRUE(cwpv::cwl_fit_conditions.converged);
    EXPECT_NEAR(top_x, 21.265, 0.015);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Yobs", "cvl_fit.cal", "Yobs-Ycalc", "peaks positions"}));
}

} // namespace
