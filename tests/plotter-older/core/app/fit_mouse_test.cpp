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
#include <string>
#include <vector>

#include "plotter-older/core/app/curvista_app.h"
#include "plotter-older/core/app/dispatcher.h"
#include "plotter-older/core/app/fitting_commands.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/render/curvista_render.h"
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

class Fit_Mouse : public lkrn_test_support::Kit_Test {};

std::vector<std::string> lines_of(const fs::path &p) {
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

TEST_F(Fit_Mouse, Lab6PeakClickedFitsAndShowsTheFinalPlot) {
    const fs::path root = scratch("fit_mouse");
    fs::create_directories(root / "plotter");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "NIST660CBI.xye",
                  root / "NIST660CBI.xye");
    const fs::path here = fs::current_path();
    fs::current_path(root);
    setenv("CURVISTA", (root / "plotter").c_str(), 1);
    setenv("KESTRAND", (root / "plotter").c_str(), 1);
    app::services() = {};
    curvista_render_test::reset_plot_flags();
    // Time-of-flight data left by an earlier test would refuse the 2theta file.
    cp::data_tof = false;
    cp::data_2theta = true;
    // A fit left on screen would open the dialog at the fit command.
    fit::fit_done = false;
    const std::string grab = (root / "fit.bmp").string();
    bool grabbed = false, dialog_seen = false;
    int image_w = 0, image_h = 0;
    float top_x = 0;
    std::vector<std::string> names, boxes;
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
        later([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                    dialog_seen = d->windowTitle().toStdString() ==
                                  "Starting parameters for CWL data profile fitting procedure";
                    for (QPushButton *p : d->findChildren<QPushButton *>())
                        if (p->text() == "OK")
                            QTest::mouseClick(p, Qt::LeftButton);
                }
        });
        // Every box answered with its first button: Yes to "Continue ?", OK otherwise.
        lkrn_gui_kit::script_kit(
            [&](const lkrn_gui_kit::Kit_Request &q) -> std::optional<lkrn_gui_kit::Kit_Answer> {
                boxes.push_back(q.text);
                lkrn_gui_kit::Kit_Answer a;
                if (q.text == "Continue ?" && ++continues > 3)
                    a.button = 2;
                return a;
            },
            [](const lkrn_gui_kit::Kit_Request &) {});
        click(fit::Right_Click, 21.3f, 0.0f);
        flush();
        for (int i = 1; i <= cp::NPAT; ++i)
            names.push_back(cp::data_file(i).name);
        top_x = cwpv::param(12);
        grabbed = rw::save_window_bitmap(app::main_window, grab);
    };
    later(drive, 300);
    char program[] = "curvista", file[] = "NIST660CBI.xye", format[] = "1";
    char *argv[] = {program, file, format, nullptr};
    EXPECT_EQ(app::curvista_main(3, argv), 0);
    unsetenv("CURVISTA");
    unsetenv("KESTRAND");
    fs::current_path(here);

    EXPECT_TRUE(dialog_seen);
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
        const auto l = lines_of(root / c.file);
        ASSERT_GT(l.size(), c.head.size()) << c.file;
        for (std::size_t i = 0; i < c.head.size(); ++i)
            EXPECT_EQ(l[i], c.head[i]) << c.file;
        // (2(2X,F12.5))
        const std::string &p = l[c.head.size()];
        EXPECT_EQ(p.size(), 28u) << c.file;
        EXPECT_EQ(p.substr(0, 2), "  ");
        EXPECT_EQ(p[8], '.') << p;
    }
    EXPECT_EQ(lines_of(root / "peaks.xy").size(), 3u);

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

} // namespace
