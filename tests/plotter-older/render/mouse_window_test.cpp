// The mouse on curvista's real window: the program started on a pattern or a profile file,
// and the kit's events sent to its plot: a box drag zooms and the right click comes back,
// the move fills the status bar, the point and integration modes pick from their menu
// commands, a click on a Bragg tick lists it and the next-reflection button steps on.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace fs = std::filesystem;

class Mouse_Window : public lkrn_test_support::Kit_Test {
protected:
    curvista_render_test::Curvista_Folder folder;
    fs::path root;
    void start(const std::string &file, const fs::path &from) {
        folder.enter(scratch("mouse_window"), file, from);
        root = folder.root;
        curvista_render_test::reset_plot_flags();
        // The window starts in zoom mode, whatever earlier tests left.
        r::mode_background = r::mode_selected_points = r::mode_integration = false;
        r::mode_add_peaks = r::mode_remove_peaks = cp::mode_peak_fit = false;
        cp::locked_cursor = false;
    }
    // The (hkl) list rewrites bragg.hkl in the working folder at every redraw while its window
    // is open: closed here, a later test's redraw cannot write it where the tests run.
    void finish() {
        if (curvista_seam::window_exists(r::hkl_list_window))
            curvista_seam::destroy_window(r::hkl_list_window);
        folder.leave();
    }
    static QWidget *plot() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMainWindow *>(w); m && m->isVisible() && m->centralWidget())
                return m->centralWidget();
        return nullptr;
    }
    // The pixel of a data point on the plot.
    static QPoint at(float x, float y) {
        QWidget *p = plot();
        return {int(std::lround(r::window_x(x) * float(p->width()))),
                int(std::lround(r::window_y(y) * float(p->height())))};
    }
    // A move with no button held, as the pointer gives it.
    static void move(QWidget *p, QPoint to) {
        QMouseEvent e(QEvent::MouseMove, QPointF(to), p->mapToGlobal(QPointF(to)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(p, &e);
    }
    static void command(int id) {
        int a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
        flush();
    }
    static void run(const std::string &file, const char *format, std::function<void()> drive) {
        later(
            [drive, file] {
                flush();
                const bool mode = cp::command_line_mode;
                cp::command_line_mode = false;
                drive();
                cp::command_line_mode = mode;
                if (const char *keep = std::getenv("CURVISTA_MOUSE_PICTURE"))
                    rw::save_window_bitmap(app::main_window,
                                           std::string(keep) + "-" + file + ".bmp");
                rw::destroy_window(app::main_window);
            },
            300);
        std::string f = file, g = format;
        char program[] = "curvista";
        char *argv[] = {program, f.data(), g.data(), nullptr};
        EXPECT_EQ(app::curvista_main(g.empty() ? 2 : 3, argv), 0);
    }
};

TEST_F(Mouse_Window, ZoomReadOutAndPickingOnAPattern) {
    start("PBSO4_XRA.xye", fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye");
    float zoom_lo = 0, zoom_hi = 0;
    bool unzoomed = false, clicked = false, marked_after = true;
    int kept = 0;
    float kept_x = 0;
    std::string infos, copied;
    std::string status;
    int picked = 0, limits = 0;
    std::string window_title;
    run("PBSO4_XRA.xye", "1", [&] {
        QWidget *p = plot();
        ASSERT_NE(p, nullptr);
        // A box from 30 to 50 degrees.
        QTest::mousePress(p, Qt::LeftButton, {}, at(30, 12000));
        QTest::mouseMove(p, at(40, 6000));
        QTest::mouseMove(p, at(50, 1000));
        QTest::mouseRelease(p, Qt::LeftButton, {}, at(50, 1000));
        flush();
        zoom_lo = cp::x_min_user;
        zoom_hi = cp::x_max_user;
        // The move shows 2theta, d and the wavelength.
        cp::wave_length = 1.5406f;
        cp::wave_length_known = true;
        move(p, at(40, 3000));
        flush();
        status = app::status_fields[4].text;
        QTest::mouseClick(p, Qt::RightButton, {}, at(40, 3000));
        flush();
        unzoomed = !cp::zoom_active && cp::x_min_user == cp::x_min_data;
        // Pressed and released closer than the drag threshold: a click, not a zoom.
        const QPoint near = at(60, 3000);
        QTest::mousePress(p, Qt::LeftButton, {}, near);
        QTest::mouseMove(p, near + QPoint(1, 0));
        QTest::mouseRelease(p, Qt::LeftButton, {}, near + QPoint(1, 0));
        flush();
        clicked = r::single_curve_display && !cp::zoom_active;
        QTest::mouseClick(p, Qt::RightButton, {}, near);
        // Two points selected from their menu command, then the right click.
        command(408);
        QTest::mouseClick(p, Qt::LeftButton, {}, at(28, 9000));
        QTest::mouseClick(p, Qt::LeftButton, {}, at(45, 4000));
        QTest::mouseClick(p, Qt::RightButton, {}, at(45, 4000));
        flush();
        picked = cp::select_point_X.size();
        if (curvista_seam::window_exists(r::selected_points_window))
            window_title = "Selected points:";
        if (const char *keep = std::getenv("CURVISTA_MOUSE_PICTURE"))
            rw::save_window_bitmap(app::main_window, std::string(keep) + "-points.bmp");
        // One of them removed from its menu command.
        command(418);
        QTest::mouseClick(p, Qt::LeftButton, {}, at(cp::X(1, 2), 500));
        QTest::mouseClick(p, Qt::RightButton, {}, at(cp::X(1, 2), 500));
        flush();
        kept = cp::nombre_de_points(2);
        kept_x = cp::select_point_X(1);
        // file Infos opens its window; marking text in it copies it to the clipboard.
        command(116);
        if (curvista_seam::window_exists(r::file_infos_window)) {
            infos = rw::scroll_text(r::file_infos_window);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *t = w->findChild<QPlainTextEdit *>();
                    t && w->isVisible() && w->windowTitle().startsWith("Constant")) {
                    QTextCursor c = t->textCursor();
                    c.setPosition(0);
                    c.setPosition(9, QTextCursor::KeepAnchor);
                    t->setTextCursor(c);
                    QTest::mouseRelease(t->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
                    copied = QApplication::clipboard()->text().toStdString();
                    marked_after = t->textCursor().hasSelection();
                }
        }
        // The integration limits on the data points.
        command(611);
        QTest::mouseClick(p, Qt::LeftButton, {}, at(29.5f, 2000));
        QTest::mouseClick(p, Qt::LeftButton, {}, at(30.5f, 2000));
        flush();
        limits = cp::nombre_de_points(cp::NPAT + 1);
        QTest::mouseClick(p, Qt::RightButton, {}, at(30, 2000));
        flush();
    });
    finish();
    EXPECT_NEAR(zoom_lo, 30.0f, 0.3f);
    EXPECT_NEAR(zoom_hi, 50.0f, 0.3f);
    EXPECT_EQ(status.substr(0, 6), "2Th = ");
    EXPECT_NE(status.find("(wl =    1.54060 A)]"), std::string::npos) << status;
    EXPECT_TRUE(unzoomed);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(picked, 2);
    EXPECT_EQ(window_title, "Selected points:");
    EXPECT_EQ(kept, 1);
    EXPECT_NEAR(kept_x, 45.0f, 0.3f);
    EXPECT_EQ(limits, 2);
    EXPECT_NE(infos.find("PBSO4_XRA.xy"), std::string::npos) << infos;
    EXPECT_EQ(copied, "      Fil");
    EXPECT_FALSE(marked_after);
    EXPECT_FALSE(r::mode_integration);
}

TEST_F(Mouse_Window, ATickClickedOnAProfileFileIsListedAndStepped) {
    start("prf_tabbed_3.prf", fs::path(LATKERN_TEST_DATA) / "output" / "prf_tabbed_3.prf");
    std::vector<std::string> menu, lines;
    float stepped = 0, first_tick = 0, second_tick = 0;
    bool hkl_title = false;
    run("prf_tabbed_3.prf", "", [&] {
        QWidget *p = plot();
        ASSERT_NE(p, nullptr);
        r::mouse_hooks().pop_up_menu = [&](std::span<rw::Menu_Item_Type> items, int, int) {
            for (const auto &i : items)
                menu.push_back(i.label);
        };
        ASSERT_GE(cp::NPAT, 4);
        first_tick = cp::X(1, 4);
        second_tick = cp::X(2, 4);
        QTest::mouseClick(p, Qt::LeftButton, {}, at(first_tick, cp::Y(1, 4)));
        flush();
        if (curvista_seam::window_exists(r::reflexions_window))
            lines.push_back(rw::scroll_text(r::reflexions_window));
        command(2014);
        stepped = cp::X(1, cp::NPAT + 1);
        // The (hkl) list of the window on screen.
        command(701);
        hkl_title = curvista_seam::window_exists(r::hkl_list_window);
    });
    finish();
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].substr(0, 2), "1 ");
    EXPECT_NE(menu[0].find("(  1  1  0)"), std::string::npos) << menu[0];
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("(  1  1  0)"), std::string::npos);
    // From the clicked tick the next one.
    EXPECT_EQ(stepped, second_tick);
    EXPECT_TRUE(hkl_title);
    EXPECT_TRUE(fs::exists(root / "bragg.hkl"));
}

} // namespace
