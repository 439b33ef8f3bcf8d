// The window of the older plotter: placement, status bar and start screen, the close handler
// answered No and Yes, and the full reset after the settings changed the array sizes.
#include "plotter-older/app/curvista_app.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "library/runtime/clock.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/folders.h"
#include "plotter-older/core/seam.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty vector, the same as an empty file.
// Line ends are dropped, so an empty string in the result stands for a blank line in the file.
std::vector<std::string> lines_of(const fs::path &file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Each test gets its own folder tree, with "plotter" named by the two environment variables and
// "work" as the current folder. The program's state is global and outlives a test, so TearDown has
// to undo what SetUp and the test bodies set.
class Curvista_Window : public lkrn_test_support::Kit_Test {
protected:
    fs::path root, here;
    // Empty when the variable was not set at all, which differs from set to an empty string:
    // TearDown unsets the first and restores the second.
    std::optional<std::string> saved_curvista, saved_kestrand;

    void SetUp() override {
        Kit_Test::SetUp();
        for (auto [name, slot] :
             {std::pair{"CURVISTA", &saved_curvista}, std::pair{"KESTRAND", &saved_kestrand}})
            if (const char *v = std::getenv(name))
                *slot = v;
        root = fs::path(scratch("curvista"));
        // Leftovers of an earlier run would spoil the checks that a file was not written.
        fs::remove_all(root);
        fs::create_directories(root / "plotter");
        fs::create_directories(root / "work");
        // Taken before the move into the work folder, as TearDown needs the way back.
        here = fs::current_path();
        fs::current_path(root / "work");
        qputenv("CURVISTA", (root / "plotter").c_str());
        qputenv("KESTRAND", (root / "plotter").c_str());
        // The folders, the variables and the seam are all in place before start(), which already
        // runs the program's own code.
        app::install_kit_seam();
        start();
    }
    void TearDown() override {
        // The main window may be gone already: a quit that goes through destroys it.
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        if (rw::window_exists(cp::log_window))
            rw::destroy_window(cp::log_window);
        cp::log_window = 0;
        cp::write_log = false;
        cp::deallocate_arrays();
        // Leave the work folder before the tree that holds it is removed.
        fs::current_path(here);
        fs::remove_all(root);
        for (auto [name, slot] :
             {std::pair{"CURVISTA", &saved_curvista}, std::pair{"KESTRAND", &saved_kestrand}})
            if (*slot)
                qputenv(name, (*slot)->c_str());
            else
                qunsetenv(name);
        Kit_Test::TearDown();
    }
    // The main routine's steps up to the window.
    static void start() {
        // The dimensions come first because the arrays are allocated to those sizes.
        curvista_folders::read_dimensions();
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        curvista_defaults::definition_couleurs();
    }
    void open_window() {
        cp::command_line_mode = true; // the window without its message loop
        app::rw_main();
        // Put back at once, so that the flag covers the opening alone and the test body runs with
        // it off.
        cp::command_line_mode = false;
        flush();
    }
    // Takes the first visible main window Qt lists, so it suits a test that shows just one. Null
    // when none is visible.
    static QMainWindow *frame() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = dynamic_cast<QMainWindow *>(w); m && m->isVisible())
                return m;
        return nullptr;
    }
};

TEST_F(Curvista_Window, OpensAtItsPlacementWithTheStatusBarAndTheStartScreen) {
    // Fractions of the screen, set before the window opens because the opening places it by them.
    cp::main_window_x = 0.1f;
    cp::main_window_y = 0.05f;
    cp::main_window_width = 0.6f;
    cp::main_window_height = 0.7f;
    // Blue sits in the high byte here, while Qt's qRgb takes red first: 0xFF0000 is looked for
    // below as qRgb(0, 0, 255).
    cp::intro_text_colour = 0xFF0000; // blue
    open_window();
    QMainWindow *m = frame();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle().toStdString(), "Curvista [Latkern diffraction suite]");
    const int sw = lkrn_gui_kit::screen_width(), sh = lkrn_gui_kit::screen_height();
    // Two pixels of slack for rounding: on a screen 1000 wide, 598 to 602 pass.
    EXPECT_NEAR(m->geometry().width(), 0.6 * sw, 2);
    EXPECT_NEAR(m->geometry().height(), 0.7 * sh, 2);
    EXPECT_EQ(app::status_field_count, 6);
    // Direct children only, so labels nested inside other widgets of the bar are not counted.
    // Hidden ones are left out by the visibility test.
    const auto labels = m->statusBar()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    int shown = 0;
    for (QLabel *l : labels)
        shown += l->isVisibleTo(m) ? 1 : 0;
    EXPECT_EQ(shown, 6);
    EXPECT_EQ(app::status_fields[0].kind, rw::Status_Date);
    EXPECT_EQ(app::status_fields[3].kind, rw::Status_Caps_Lock);
    EXPECT_FLOAT_EQ(app::status_fields[5].width, 0.3f);

    const QImage image = m->centralWidget()->grab().toImage();
    ASSERT_GT(image.height(), 100);
    // Rows of the blue start-screen text near 0.3, 0.5 and 0.7 of the height.
    auto blue_near = [&](double f) {
        // A band of a tenth of the height centred on f: for an image 400 high and f = 0.5, rows
        // 180 to 220. The lowest band asked for ends at 0.95, inside the image.
        const int lo = static_cast<int>((f - 0.05) * image.height());
        const int hi = static_cast<int>((f + 0.05) * image.height());
        int count = 0;
        // Only the exact colour counts; edge pixels blended with the background do not, so the
        // counts below are modest lower bounds.
        for (int y = lo; y <= hi; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(0, 0, 255))
                    ++count;
        return count;
    };
    EXPECT_GT(blue_near(0.3), 50);
    EXPECT_GT(blue_near(0.5), 20);
    EXPECT_GT(blue_near(0.7), 10);
    EXPECT_EQ(blue_near(0.9), 0);
    EXPECT_EQ(blue_near(0.15), 0);
}

TEST_F(Curvista_Window, ClosingAnsweredNoChangesNothing) {
    open_window();
    cp::current_file_name = (root / "work/PBSO4.XRA").string();
    // Queued before the call, since the question is put and answered inside it. 2 stands for No, 1
    // for Yes.
    answer(2);
    EXPECT_EQ(app::shutdown_check(app::main_window), 0);
    EXPECT_FALSE(cp::dialog_ok);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "Do you really want to quit Curvista?");
    EXPECT_EQ(asked()[0].buttons, lkrn_gui_kit::Box_Buttons::Yes_No);
    EXPECT_FALSE(fs::exists(root / "plotter/curvista.dir"));
    EXPECT_TRUE(rw::window_exists(app::main_window));
}

TEST_F(Curvista_Window, ClosingAnsweredYesKeepsTheWorkingFolderAndTheLog) {
    // Set before the window opens, because the banner checked below is written to the log at the
    // opening.
    cp::write_log = true;
    open_window();
    std::ofstream("bragg.hkl") << "x\n";
    std::ofstream("info.hkl") << "x\n";
    // A folder other than the current one, so the folder kept on quitting can only have come from
    // the file name.
    fs::create_directories(root / "data");
    cp::current_file_name = (root / "data/PBSO4.XRA").string();
    cp::current_format = 11;
    lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 12, 28, 0, 11, 2, 3, 0});
    answer(1);
    EXPECT_EQ(app::shutdown_check(app::main_window), 1);
    // The clock is released before the first ASSERT, so a failure there cannot leave it fixed for
    // later tests.
    lkrn_runtime::fix_date_and_time(std::nullopt);
    // Folder with its closing slash, file name, then the format number right-aligned in 12
    // columns.
    EXPECT_EQ(
        lines_of(root / "plotter/curvista.dir"),
        (std::vector<std::string>{(root / "data").string() + "/", "PBSO4.XRA", "          11"}));
    EXPECT_EQ(cp::working_directory, (root / "data").string() + "/");
    EXPECT_FALSE(fs::exists("bragg.hkl"));
    EXPECT_FALSE(fs::exists("info.hkl"));
    const auto log = lines_of(root / "plotter/curvista.log");
    // The size is unsigned: with fewer than four lines the subtractions below would wrap to a huge
    // index.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], "");
    EXPECT_EQ(log[log.size() - 3], "> Quit Curvista");
    EXPECT_EQ(log[log.size() - 2], " Date: 28/12/2026     Time: 11:02:03");
    EXPECT_EQ(log.back(), "");
    // The header of the window came first: two empty lines and the banner.
    ASSERT_GE(log.size(), 8u);
    EXPECT_EQ(log[2], " ******************************************");
    EXPECT_EQ(log[3], " *                Curvista                *");
    EXPECT_EQ(log[4], " *  a graphic tool for powder diffraction *");
    EXPECT_FALSE(fs::exists(root / "plotter/last.cgf")); // nothing on screen
    EXPECT_TRUE(rw::window_exists(cp::log_window));

    // With patterns on screen the plot is kept as last.cgf in the plotter folder; another
    // window quits unasked.
    cp::NPAT = cp::nb_data_files = 1;
    cp::nombre_de_points(1) = 3;
    for (int i = 1; i <= 3; ++i) {
        cp::X(i, 1) = 10.0f * i;
        cp::Y(i, 1) = 100.0f * i;
    }
    cp::trace_pattern(1) = true;
    // Without a file name the folder is the one line written to curvista.dir, still the one kept
    // by the first quit.
    cp::current_file_name.clear();
    const std::size_t before = asked().size();
    EXPECT_EQ(app::shutdown_check(cp::log_window), 1);
    EXPECT_EQ(asked().size(), before);
    const auto cgf = lines_of(root / "plotter/last.cgf");
    // Compares whole lines, so the padding before the numbers matters too.
    auto has = [&cgf](const std::string &line) {
        return std::find(cgf.begin(), cgf.end(), line) != cgf.end();
    };
    EXPECT_TRUE(has("# NUMBER OF PATTERNS:            1"));
    EXPECT_TRUE(has("#  NUMBER OF POINTS :          3"));
    ASSERT_FALSE(cgf.empty());
    EXPECT_EQ(cgf.back(), "# END OF FILE");
    EXPECT_EQ(lines_of(root / "plotter/curvista.dir"),
              std::vector<std::string>{(root / "data").string() + "/"});
    EXPECT_FALSE(rw::window_exists(app::main_window));
}

TEST_F(Curvista_Window, ResetTakesTheNewArraySizesAndKeepsTheLogAndFolders) {
    cp::write_log = true;
    open_window();
    // Kept to show that the reset leaves this very window open, rather than closing it and opening
    // another.
    const int log = cp::log_window;
    ASSERT_TRUE(rw::window_exists(log));
    // The unnamed stream closes at the end of the statement, so the settings are on disk before
    // the reset reads them.
    std::ofstream(root / "plotter/curvista.set")
        << "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 4\nMax_Points = 1234\nMax_Refl = 99\n"
        << "[OPTIONS]\ny_scale = log\n";
    cp::setting_file = (root / "plotter/curvista.set").string();
    cp::working_directory = "/somewhere/";
    cp::NPAT = 2;
    cp::ALOW(40) = 3.0f;
    // A window that is neither the main one nor the log: the reset must close it and spare those
    // two.
    const int other = curvista_seam::create_text_window("Points selection:", 0.1f, 0.1f, 0.2f, 0.2f,
                                                        "courier", 8);
    app::reinitialisation();
    EXPECT_TRUE(cp::y_scale_log); // the settings were read again
    // X is indexed by point, then pattern, so Max_Points gives the first extent and Max_Patterns
    // the second.
    EXPECT_EQ(cp::X.extent1(), 1234);
    EXPECT_EQ(cp::X.extent2(), 4);
    EXPECT_EQ(cp::H_ref.size(), 99);
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(cp::working_directory, "/somewhere/");
    EXPECT_EQ(cp::setting_file, (root / "plotter/curvista.set").string());
    EXPECT_TRUE(rw::window_exists(log));
    EXPECT_EQ(cp::log_window, log);
    EXPECT_FALSE(rw::window_exists(other));
    EXPECT_TRUE(rw::window_exists(app::main_window));
    EXPECT_EQ(lines_of(root / "plotter/curvista.dir"), std::vector<std::string>{"/somewhere/"});
}

// The picture run as the review script starts it, in a plotter folder without settings: every
// dialog pictured and cancelled and the settings window painted, with nothing left waiting.
TEST_F(Curvista_Window, ScreenshotsOfTheDialogsAndTheSettingsWindow) {
    const fs::path shots = root / "shots";
    fs::create_directories(shots);
    // A separate process, so none of the globals set up in this one reach it.
    const auto run =
        lkrn_test::run_process(CURVISTA_PATH, {"--screenshots", shots.string()}, root / "work");
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char *name :
         {"curvista-start-1", "curvista-excluded-regions", "curvista-cell-volume", "curvista-about",
          "curvista-peak-thresholds", "curvista-instrument-preset", "curvista-settings-2"}) {
        // An image that fails to load has width 0, so this also catches a missing picture.
        const QImage image(QString::fromStdString((shots / name).string() + ".png"));
        EXPECT_GT(image.width(), 100) << name;
    }
}

} // namespace
