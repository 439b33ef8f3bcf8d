// The time-of-flight fit as a user does it: the POWGEN LaB6 (211) peak opened, the fit
// command, the two background ends and the peak top clicked, the parameter dialog accepted;
// then the fit against scipy's and the final plot.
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
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/app/fitting_commands.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"
#include "tests/plotter-older/programs/dialog_filling.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace fit = curvista_fit;
namespace tofd = tof_diffraction;
namespace fs = std::filesystem;

// Runs the whole program inside one test: a timed callback waits for the main window, clicks the
// fit's points and lets scripted answers meet the dialogs, while curvista_main blocks until that
// callback destroys the window. What the callback sees goes into locals captured by reference, and
// the checks follow once the program has returned. The fit's inputs and results are globals shared
// with other tests in the process, so they are set before the run, and those a later test would
// trip over are copied and reset before any check reads them.
class Fit_Tof_Mouse : public lkrn_test_support::Kit_Test {};

// Linear scan over the 1-based points. The strict comparison keeps the earlier of two equally near
// points. It gives a click at a chosen x a height on the curve.
float tof_y_near(float x) {
    int best = 1;
    for (int i = 1; i <= cp::nombre_de_points(1); ++i)
        if (std::fabs(cp::X(i, 1) - x) < std::fabs(cp::X(best, 1) - x))
            best = i;
    return cp::Y(best, 1);
}

TEST_F(Fit_Tof_Mouse, PowgenPeakClickedFitsAndShowsTheFinalPlot) {
    const fs::path root = scratch("fit_tof_mouse");
    fs::create_directories(root / "plotter");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "curvista" / "peak_fitting" / "pg3_lab6_211.xye",
                  root / "pg3.xye");
    const fs::path here = fs::current_path();
    // The program gets a bare file name, and the job file checked at the end is expected under
    // root, so the working directory must be the scratch folder. The old one is saved first for
    // the way back.
    fs::current_path(root);
    qputenv("CURVISTA", (root / "plotter").c_str());
    qputenv("KESTRAND", (root / "plotter").c_str());
    curvista_render_test::reset_plot_flags();
    // The resolution file the user picks: bank 1's D2TOF, a Gaussian variance of 1600 us^2,
    // alpha = beta = 0.05 and no Lorentzian part.
    std::ofstream(root / "pg3.irf") << "POWGEN LaB6 (211)\nD2TOF 22591.86\nSIGMA 0.0 0.0 1600.0\n"
                                       "GAMMA 0.0 0.0 0.0\nALFBE 0.05 0.05 0.0 0.0\nEND\n";
    cp::irf_file_name.clear();
    cp::irf_loaded = false;
    cp::irf_kind = 0;
    // Set to values the resolution file does not hold, so that finding 22591.86 and 1600
    // afterwards shows they came from the file.
    tofd::dtt1 = 1.0f;
    for (int i = 1; i <= 6; ++i)
        tofd::param(i) = 0.0f;
    std::fill(tofd::tof_param_vector.code.begin(), tofd::tof_param_vector.code.end(), 0);
    // The alpha and beta shifts of the first peak refined, as the dialog then shows them.
    tofd::code(12) = tofd::code(13) = 1;
    fit::fit_done = false;
    bool tof_data = false;
    std::vector<std::string> names, boxes, irf_dialogs;
    curvista_programs_test::Dialog_Filler filler;
    std::function<void()> drive;
    drive = [&] {
        if (!rw::window_exists(app::main_window)) {
            later(drive, 100);
            return;
        }
        // Its destructor also runs when an ASSERT leaves the lambda early; otherwise the window
        // would stay open and curvista_main would not return. It must be declared before
        // command_line_mode is switched off, since it stores the mode to put back.
        struct Close {
            bool mode = cp::command_line_mode;
            ~Close() {
                cp::command_line_mode = mode;
                for (int w : {fit::fit_window, fit::lsq_window})
                    if (w != 0 && rw::window_exists(w))
                        rw::destroy_window(w);
                rw::destroy_window(app::main_window);
            }
        } close;
        flush();
        cp::command_line_mode = false;
        tof_data = cp::data_tof;
        const std::string grab = (root / "plot.bmp").string();
        // Only the size of this image is used, to turn window fractions into pixels.
        ASSERT_TRUE(rw::save_window_bitmap(app::main_window, grab));
        const QImage image(QString::fromStdString(grab));
        int id = 612, a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
        flush();
        auto click = [&](int event, float x, float y) {
            // window_x and window_y give fractions of the window: 0.5 on an 800-pixel width is
            // pixel 400.
            app::fit_mouse_proc(event, int(std::lround(r::window_x(x) * float(image.width()))),
                                int(std::lround(r::window_y(y) * float(image.height()))));
        };
        int top = 1;
        for (int i = 1; i <= cp::nombre_de_points(1); ++i)
            if (cp::Y(i, 1) > cp::Y(top, 1))
                top = i;
        // Between data points, so that the range holds those of 37900-38800.
        click(fit::Left_Click, 37894.0f, tof_y_near(37894.0f));
        click(fit::Left_Click, 38799.0f, tof_y_near(38799.0f));
        click(fit::Left_Click, cp::X(top, 1), cp::Y(top, 1));
        EXPECT_EQ(cp::nb_peaks, 1);
        // One entry per dialog, in the order they open: the first picks the IRESO choice, the
        // empty one accepts the starting values as shown. This and the script below must be in
        // place before the right click, which sets off the dialogs.
        filler.fill({{{}, {"IRESO =  5 (TOF data)"}}, {}});
        lkrn_gui_kit::script_kit(
            [&](const lkrn_gui_kit::Kit_Request &q) -> std::optional<lkrn_gui_kit::Kit_Answer> {
                lkrn_gui_kit::Kit_Answer ans;
                if (q.kind == lkrn_gui_kit::Ask_Kind::Open_File) {
                    irf_dialogs.push_back(q.title);
                    ans.path = (root / "pg3.irf").string();
                    return ans;
                }
                boxes.push_back(q.text);
                // Not the first button, which would be Yes: the fit is not prolonged past this
                // question.
                if (q.text == "Continue ?")
                    ans.button = 2;
                return ans;
            },
            [](const lkrn_gui_kit::Kit_Request &) {});
        click(fit::Right_Click, 38300.0f, 0.0f);
        flush();
        // Read here because the window is destroyed as the lambda ends.
        for (int i = 1; i <= cp::NPAT; ++i)
            names.push_back(cp::data_file(i).name);
    };
    // Queued before curvista_main, which does not return while the window is open.
    later(drive, 300);
    char program[] = "curvista", file[] = "pg3.xye", format[] = "1";
    char *argv[] = {program, file, format, nullptr};
    EXPECT_EQ(app::curvista_main(3, argv), 0);
    qunsetenv("CURVISTA");
    qunsetenv("KESTRAND");
    fs::current_path(here);
    // Time-of-flight data refuse the 2theta file a later test opens.
    const bool was_tof = cp::data_tof;
    cp::data_tof = false;
    cp::data_2theta = true;
    // Copied before the reset below, as was_tof is above, or the checks would see the cleared
    // flags.
    const bool fitted = fit::fit_done;
    fit::fit_done = false;
    cp::irf_file_name.clear();
    cp::irf_loaded = false;
    cp::irf_kind = 0;

    EXPECT_TRUE(tof_data);
    EXPECT_TRUE(was_tof);
    EXPECT_EQ(irf_dialogs, std::vector<std::string>{"Select an IRF file:"});
    EXPECT_EQ(filler.dialog_titles,
              (std::vector<std::string>{"Select IRESO value:",
                                        "Starting parameters for TOF data profile fitting "
                                        "procedure"}));
    // The file's D2TOF, SIGMA and ALFBE lines are the fit's start.
    EXPECT_EQ(tofd::dtt1, 22591.86f);
    // The third number of the SIGMA line; exact equality also shows that the fit left it
    // unchanged.
    EXPECT_EQ(tofd::param(5), 1600.0f);
    EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [](const std::string &b) {
        return b.find("Convergence Reached!") != std::string::npos;
    }));
    EXPECT_TRUE(tofd::tof_fit_conditions.converged);
    EXPECT_TRUE(fitted);
    // The same points and model as scipy's least squares, from the clicked start.
    const auto refs = lkrn_test_support::peak_fit_refs("tof_fit.txt");
    // The position has an absolute tolerance, the next value a relative one: a reference of 25000
    // would allow 250 either way.
    EXPECT_NEAR(tofd::param(9), refs.at("fit")[2][1], 0.2);
    EXPECT_NEAR(tofd::param(10), refs.at("fit")[3][1], 0.01 * refs.at("fit")[3][1]);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Yobs", "cvl_fit.cal", "Yobs-Ycalc", "peaks positions"}));
    EXPECT_EQ(fit::nb_selected, 4);
    // The dialog's starting values were saved as the older job file.
    EXPECT_TRUE(fs::exists(root / "old_zolta_TOF.pik"));
}

} // namespace
