// curvista started on a real pattern shows it: the program's own reader, redraw and paint,
// grabbed from its window.
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "library/runtime/format.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/render/render_test.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace app = curvista_app;
namespace fs = std::filesystem;

// Runs the whole program in a scratch folder and compares its state and its window's picture with
// what the input file should give. run_curvista queues a check, then calls curvista_main, which
// returns after the check has destroyed the main window. Values that later steps of a check would
// change are copied into locals of the test, and most expectations are judged once the program has
// ended. The cp and r globals outlive the run, so the tests can read them afterwards and must put
// back what they changed.
class Window : public lkrn_test_support::Kit_Test {
protected:
    // curvista started in root (its settings folder root/plotter) on a file and a format;
    // check runs once the window shows, and must close it. The program's exit status.
    static int run_curvista(const fs::path &root, std::string file, std::string format,
                            std::function<void()> check) {
        fs::create_directories(root / "plotter");
        const fs::path here = fs::current_path();
        // The data file is named without a folder, so the program finds it through the working
        // folder. The old folder is kept in here and restored after the run.
        fs::current_path(root);
        // Both variables have to be set before curvista_main starts and are removed again
        // afterwards, so that other tests do not see this scratch folder.
        qputenv("CURVISTA", (root / "plotter").c_str());
        qputenv("KESTRAND", (root / "plotter").c_str());
        // Flags left by earlier tests in the same process would otherwise carry over into this
        // run.
        curvista_render_test::reset_plot_flags();
        // Queued before the program starts, because the call below does not come back until the
        // window is gone.
        later(std::move(check), 300);
        char program[] = "curvista";
        // file and format are taken by value, so these pointers lead to writable text that lives
        // as long as the call. The closing null is not part of the count of 3.
        char *argv[] = {program, file.data(), format.data(), nullptr};
        const int status = app::curvista_main(3, argv);
        qunsetenv("CURVISTA");
        qunsetenv("KESTRAND");
        fs::current_path(here);
        return status;
    }
};

TEST_F(Window, ThePatternGivenOnTheCommandLineIsDrawn) {
    const fs::path root = scratch("window");
    fs::create_directories(root);
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye",
                  root / "PBSO4_XRA.xye");
    const std::string grab = (root / "window.bmp").string();
    bool grabbed = false;
    bool zoomed = false, rooted = false;
    float step = 0, first = 0, last = 0, y_first = 0, y_last = 0;
    int intervals = 0, buttons_before = -1, buttons_after = -1;
    const int status = run_curvista(root, "PBSO4_XRA.xye", "1", [&] {
        flush();
        grabbed = rw::save_window_bitmap(app::main_window, grab);
        if (const char *keep = std::getenv("CURVISTA_WINDOW_PICTURE"))
            QImage(QString::fromStdString(grab)).save(keep);
        // Copied before the zoom below, which replaces the plot limits 10 and 170 by 20 and 40.
        step = r::x_grad_step, first = r::x_min_plot, last = r::x_max_plot;
        y_first = r::y_min_plot, y_last = r::y_max_plot;
        intervals = cp::nb_x_grad;
        buttons_before = cp::powder_navigation_buttons;
        // Plot > Zoom, answered with a 20 ... 40 window.
        later([] {
            // Queued ahead of the menu command, since the dialog holds that call until it is
            // answered. The first two edit fields are taken as the lower and upper x limits, so
            // this relies on their order in the dialog.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                    const auto edits = d->findChildren<QLineEdit *>();
                    edits[0]->setText("20");
                    edits[1]->setText("40");
                    for (QPushButton *b : d->findChildren<QPushButton *>())
                        if (b->text() == "OK")
                            QTest::mouseClick(b, Qt::LeftButton);
                }
        });
        int id = 202, a = 0, b = 0, c = 0;
        app::rw_control(id, a, b, c);
        // The zoom limits are used exactly as typed; the full view rounds the data's end at
        // 159.975 up to 170.
        zoomed = cp::zoom_active && cp::x_min_user == 20 && cp::x_max_user == 40 &&
                 r::x_min_plot == 20 && r::x_max_plot == 40;
        buttons_after = cp::powder_navigation_buttons;
        // The square-root y scale of the menu.
        r::sqrt_y_scale("plot");
        // The scale changes the stored values themselves: the first point goes from 179 to its
        // square root.
        rooted = cp::y_scale_sqrt && cp::Y(1, 1) == std::sqrt(179.0f) &&
                 cp::y_legend_text.rfind("SQRT[", 0) == 0;
        // Ends the program's run, so it has to be the last step of the check.
        rw::destroy_window(app::main_window);
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(grabbed);
    EXPECT_TRUE(zoomed);
    EXPECT_TRUE(rooted);
    // The zoom-dependent buttons go with the zoom.
    EXPECT_EQ(buttons_before, 0);
    EXPECT_EQ(buttons_after, 1);
    // reset_plot_flags does not cover the y scale, so the flags changed by the menu call are put
    // back here.
    cp::y_scale_linear = true;
    cp::y_scale_sqrt = false;
    ASSERT_EQ(cp::NPAT, 1);
    // The search for the highest point below reads 6000 values through a plain pointer, so the
    // count has to hold before it.
    ASSERT_EQ(cp::nombre_de_points(1), 6000);

    // The window is the data's; 10 ... 159.975 graduates by 20 from 10 to 170.
    EXPECT_FLOAT_EQ(cp::x_min_data, 10.0f);
    EXPECT_NEAR(cp::x_max_data, 159.975f, 1e-3);
    EXPECT_FLOAT_EQ(step, 20);
    EXPECT_FLOAT_EQ(first, 10);
    EXPECT_FLOAT_EQ(last, 170);
    // (170 - 10) / 20 = 8.
    EXPECT_EQ(intervals, 8);

    // Counts graduate by 2000 from 0 to 16000; the strongest point is drawn where it maps,
    // in the curve's colour.
    EXPECT_FLOAT_EQ(y_first, 0);
    EXPECT_FLOAT_EQ(y_last, 16000);
    const QImage im = QImage(QString::fromStdString(grab)).convertToFormat(QImage::Format_RGB32);
    const float *y = &cp::Y(1, 1);
    // The points of one pattern lie next to each other in the store; 1 is added because its index
    // starts at 1.
    const int top = static_cast<int>(std::max_element(y, y + 6000) - y) + 1;
    const int colour = cp::pattern(1).color;
    // The frame starts at 0.15 of the picture's width and spans 0.7 of it for the 160 units from
    // 10 to 170. For example, x = 90 gives 0.15 + 80 * 0.7 / 160 = 0.5, the middle.
    const int px = static_cast<int>((0.15f + (cp::X(top, 1) - 10) * 0.7f / 160) * im.width());
    const int py = static_cast<int>((0.85f - cp::Y(top, 1) / 16000 * 0.7f) * im.height());
    bool found = false;
    // The settings draw it with an outlined circle, filled with the background.
    for (int j = py - 6; j <= py + 6; ++j)
        for (int i = px - 6; i <= px + 6; ++i) {
            const QColor c = im.pixelColor(i, j);
            // Stored colours keep red in the lowest byte, then green, then blue, so the pixel is
            // put together in that order before the comparison.
            found |= c.red() + 256 * c.green() + 65536 * c.blue() == colour;
        }
    EXPECT_TRUE(found) << "at " << px << "," << py << " colour " << colour;
}

// A refinement result of 40000 points on the command line: the window's picture drawn by
// pixel column is the one drawing every point gives, circles, lines, ticks and the excluded
// region included.
TEST_F(Window, ADenseRefinementResultLooksTheSameDrawnByColumn) {
    namespace rt = lkrn_runtime;
    const fs::path root = scratch("dense");
    fs::create_directories(root);
    // The points run from 10 to 89.998 in steps of 0.002 and the ticks from 10 to 89.6 in steps of
    // 0.4, so both cover the same range.
    constexpr int Points = 40000, Reflections = 200;
    {
        // The enclosing block closes the stream, so the file is complete on disk before the
        // program opens it.
        std::ofstream out(root / "dense.prf", std::ios::binary);
        out << "Dense pattern  CELL: 5 5 5 90 90 90   SPGR: P m -3 m   TEMP:   300.00\n"
            << rt::write_fmt("(I3,I7,5F12.5,I5)", {1, Points, 1.54f, 1.54f, 0.f, 0.f, 0.f, 0})
            << "\n"
            << rt::write_fmt("(17I6)", {Reflections, 0, 1}) << "\n"
            << rt::write_fmt("(2F14.5)", {40.0f, 41.5f}) << "\n"
            << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
        for (int j = 0; j < Points; ++j) {
            // x is worked out from the index rather than by repeated addition, so rounding errors
            // do not build up over 40000 steps.
            const float t = static_cast<float>(j), x = 10 + 0.002f * t;
            // A flat 200 with a peak of height 3000 every 9 units, the first at 13.5, where the
            // remainder is 4.5.
            const float yc = 200 + 3000 * std::exp(-std::pow(std::fmod(x, 9.0f) - 4.5f, 2.0f));
            // The ripple repeats about every 17 points (6.283 / 0.37), so the observed curve keeps
            // rising and falling over short distances, which a drawing by column has to reproduce.
            const float yo = yc + 40 * std::sin(0.37f * t);
            out << rt::write_fmt("(f12.5,4('\t',f8.2))", {x, yo, yc, yo - yc, 190.0f}) << "\n";
        }
        for (int j = 0; j < Reflections; ++j)
            out << rt::write_fmt("(F12.4,'\t        \t        \t        \t        "
                                 "\t',I8,'\t(',3I3,')\t',2I3)",
                                 {10 + 0.4f * static_cast<float>(j), 0, j % 7, j % 5, j % 3, 0, 1})
                << "\n";
    }
    QImage by_column, every;
    const int status = run_curvista(root, "dense.prf", "101", [&] {
        auto grab = [&](bool columns) {
            // The flag is read when the window is drawn, so it is set before the repaint, and
            // flush lets the repaint finish before the picture is saved. Both grabs use one file
            // name, which works because each picture is loaded before the next is written.
            r::column_extent_lines = columns;
            rw::update_window(app::main_window);
            flush();
            const std::string file = (root / "window.bmp").string();
            rw::save_window_bitmap(app::main_window, file);
            return QImage(QString::fromStdString(file)).convertToFormat(QImage::Format_RGB32);
        };
        by_column = grab(true);
        every = grab(false);
        // Back to the value reset_plot_flags gives it.
        r::column_extent_lines = true;
        rw::destroy_window(app::main_window);
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(cp::nombre_de_points(1), Points);
    ASSERT_TRUE(cp::kestrand_prf_read);
    // Two empty images would have equal sizes and no differing pixels, so an empty picture is
    // ruled out first.
    ASSERT_FALSE(by_column.isNull());
    // The loops below take their bounds from one picture and read both, so the sizes must agree.
    ASSERT_EQ(by_column.size(), every.size());
    int differ = 0, observed = 0;
    const QRgb red = qRgb(255, 0, 0);
    for (int y = 0; y < every.height(); ++y)
        for (int x = 0; x < every.width(); ++x) {
            differ += by_column.pixel(x, y) != every.pixel(x, y);
            observed += every.pixel(x, y) == red;
        }
    EXPECT_EQ(differ, 0);
    // Guards against two equal pictures that lack the observed points: more than 2000 pure red
    // pixels must be there.
    EXPECT_GT(observed, 2000);
    // Reading the result file leaves its flags set after the program ends, so they are cleared for
    // later tests.
    cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
}

} // namespace
