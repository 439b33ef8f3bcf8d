// The start-up of the plotter under a virtual X server: window, preferences note or box, empty
// plot, and the file and window size of the command line.
#include "plotter/window/curvista_main.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include <functional>

#include "library/runtime/fixed_text.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/menus/close_profiles.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"
#include "tests/functional/process.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

using Start_Up = Plotter_Test;

std::string status_text(int part) {
    return w::detail::status_parts()[part - 1]->property("text").toString().toStdString();
}

// A first start, with no preferences file: the defaults, a note in the status bar and no box.
TEST_F(Start_Up, WithoutArgumentsTheEmptyPlotterAndTheDefaultsNote) {
    start_plotter();
    QMainWindow *m = w::detail::main_window();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->width(), 800);
    EXPECT_EQ(m->height(), 500);
    EXPECT_EQ(m->windowTitle().toStdString(), "Curvista-2006 Version: 0.50-2012");
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(p::Plot_Preferences.multi_title, "Plot multi file");
    ASSERT_EQ(w::detail::status_parts().size(), 5u);
    EXPECT_EQ(status_text(1), "No preferences file: the defaults are used");
    EXPECT_EQ(status_text(5), "none");
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), p::Toolbar_Start);
    EXPECT_EQ(w::WInfoToolbar(p::Second_Toolbar_Position), 0);
    EXPECT_EQ(p::Plot_State.PlotMode, "none");
    // The start-up picture, in the window and in its backing bitmap.
    const QImage &shown = w::detail::pane(0)->canvas();
    ASSERT_GT(shown.width(), 100);
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(130, 200, 130));
    EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() - 3), QColor(130, 200, 130));
    const QImage *bitmap = w::detail::bitmap_image(p::Plot_State.BackingBitmap);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->size(), shown.size());
    // The title in blue across the middle of the picture.
    bool blue = false;
    const int row = static_cast<int>(shown.height() * 0.4);
    for (int x = 0; x < shown.width(); ++x)
        for (int y = row - 12; y < row + 12; ++y)
            blue = blue || shown.pixelColor(x, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blue);
    EXPECT_EQ(w::WMenuGetString(40038), "1. <Empty>");
}

TEST_F(Start_Up, APreferencesFileThatFailsShowsItsError) {
    write_file(suite / "cvplt050.set", "line 1\nline 2\nline 3\n  800  abc\n");
    start_plotter({}, true);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "ERROR: loading preferences file.\r"
                               "Error reading main window preferences values\r"
                               "Default preferences will be used");
    // The defaults again; the box says it, not the first start's note.
    EXPECT_EQ(p::Plot_Preferences.multi_title, "Plot multi file");
    EXPECT_EQ(status_text(1).find("No preferences file"), std::string::npos);
}

TEST_F(Start_Up, WindowSizeFromTheCommandLineOrThePreferences) {
    struct Case {
        std::vector<std::string> arguments;
        bool preferences;
        int width, height;
    };
    const Case cases[] = {
        {{"f.xyz", "1000", "700"}, false, 1000, 700},
        {{"f.xyz", "1000", "700"}, true, 1100, 600},
        {{"f.xyz", "abc", "700"}, false, 800, 700},
        {{"f.xyz", "1000"}, false, 800, 500},
    };
    for (const Case &c : cases) {
        fs::remove(suite / "cvplt050.set");
        if (c.preferences) {
            reset_records();
            p::Configure_Plotter();
            p::Init_Directories();
            p::Reset_Plot_Styles();
            p::Plot_Preferences.window_width = 1100;
            p::Plot_Preferences.window_height = 600;
            bool failed = true;
            std::string message;
            p::Write_Preferences_File(failed, message, "global");
            ASSERT_FALSE(failed);
        }
        reset_records();
        answer(1); // f.xyz is not there: the box says so
        start_plotter(c.arguments);
        EXPECT_EQ(w::detail::main_window()->width(), c.width) << c.arguments[1];
        EXPECT_EQ(w::detail::main_window()->height(), c.height) << c.arguments[1];
        w::WindowClose();
        flush();
    }
}

TEST_F(Start_Up, TheCommandLineFileGoesToItsOpenerFromTheStartFolder) {
    // The launcher's last folder is elsewhere.
    fs::create_directories(home / "last");
    write_file(suite / "tks.set", "LASTD = " + (home / "last").string() + "\n");
    start_plotter();
    EXPECT_EQ(fs::current_path(), home / "last");

    // Only the start folder holds the data file; the openers' boxes show where a name went.
    write_file(start / "a.XY", "10 1\n11 2\n12 3\n");
    struct Case {
        std::string name;
        std::string opened; // the profile read, "" none
        std::string box;    // the box shown, "" none
    };
    const Case cases[] = {
        {"a.XY", "a.XY", ""},
        {"a.prf", "", "ERROR 00: File not found"},
        {"a.zlt", "", "ERROR 00: File not found"},
        {"b.xrdml", "",
         "ERROR in file: b.xrdml\r The file " + (start / "b.xrdml").string() + " doesn't exist"},
        {"a.xyz", "",
         "ERROR in file: a.xyz\r The file " + (start / "a.xyz").string() + " doesn't exist"},
        {"a.buf", "",
         "ERROR in file: a.buf\r The file " + (start / "a.buf").string() + " doesn't exist"},
        {"noext", "", "ERROR: Unkown Data File format"},
    };
    for (const Case &c : cases) {
        p::Close_All_Profiles();
        fs::current_path(home / "last");
        const std::size_t before = asked().size();
        if (!c.box.empty())
            answer(1);
        p::Open_Command_Line_File(c.name);
        const auto &l = p::Profile_List;
        EXPECT_EQ(l.nperfiles == 1 ? std::string(lkrn_text::trim(l.ProfileInfos[0].file_name)) : "",
                  c.opened)
            << c.name;
        ASSERT_EQ(asked().size(), before + (c.box.empty() ? 0 : 1)) << c.name;
        if (!c.box.empty()) {
            EXPECT_EQ(asked().back().text, c.box) << c.name;
        }
    }
    EXPECT_EQ(asked().back().title, "Curvista-2006");
}

// A raw pattern of an extension without a format of its own (the shipped GSAS file) is opened
// in the format picked in the format dialog, as File > Open does.
TEST_F(Start_Up, ARawPatternOnTheCommandLineIsOpenedInTheFormatPicked) {
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4x" / "PBSO4.XRA",
                  start / "PBSO4.XRA");
    bool asked_format = false;
    later([&asked_format] {
        if (!w::detail::field_widget(p::Format_Dialog, 1))
            return;
        asked_format = true;
        w::WDialogPutRadioButton(1011); // GSAS (CW)
        static_cast<QPushButton *>(w::detail::field_widget(p::Format_Dialog, 1))->click();
    });
    start_plotter({"PBSO4.XRA"});
    EXPECT_TRUE(asked_format);
    ASSERT_EQ(p::Profile_List.nperfiles, 1);
    EXPECT_EQ(p::Profile_List.ProfileInfos[0].file_name, "PBSO4.XRA");
    EXPECT_GT(p::Profile_List.Profiles[0].npts, 1000);
}

TEST_F(Start_Up, QuotesAroundTheFileNameAreDropped) {
    write_file(start / "my data.xy", "10 1\n11 2\n12 3\n");
    start_plotter({"\"my data.xy\""});
    EXPECT_EQ(lkrn_plotter::Start_Up.command_line_file, "my data.xy");
    ASSERT_EQ(lkrn_plotter::Profile_List.nperfiles, 1);
    EXPECT_EQ(lkrn_plotter::Profile_List.ProfileInfos[0].file_name, "my data.xy");
}

// The picture run as the review script starts it: the 2D-detector mode with the Q2 numors read,
// the surface plot and the 3D model window, each written, and the program ends by itself.
TEST_F(Plotter_Test, ScreenshotsReachTheDetectorModeAndThe3DModel) {
    const fs::path numors = home / "qvr", shots = home / "shots";
    fs::create_directories(numors / "data" / "Q2");
    fs::create_directories(shots);
    for (const auto &e :
         fs::directory_iterator(fs::path(LATKERN_TEST_DATA) / "plotter" / "detector" / "data"))
        fs::copy_file(e.path(), numors / "data" / "Q2" / e.path().filename());
    const fs::path pattern = fs::path(lkrn_test_paths::examples_dir()) / "pbso4x" / "PBSO4.XRA";
    const auto run = lkrn_test::run_process(lkrn_test_paths::program("curvista-2006"),
                                            {"--screenshots", shots.string(), pattern.string()},
                                            start, {}, {"QVRDATA=" + numors.string()});
    ASSERT_EQ(run.status, 0) << run.out;
    // Pixels of the pictures of one view (the main window's and the view's own).
    auto count = [&](const std::string &view, const std::function<bool(QColor)> &wanted) {
        int n = 0;
        for (int k = 1; k <= 2; ++k) {
            const QImage image(QString::fromStdString(
                (shots / (view + "-" + std::to_string(k) + ".png")).string()));
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += wanted(image.pixelColor(x, y));
        }
        return n;
    };
    // The panel's read mark turns green once the numors are read.
    const auto green = [](QColor c) { return c == QColor(0, 255, 0); };
    EXPECT_GT(count("curvista-2006-detector", green), 1000);
    EXPECT_TRUE(fs::exists(shots / "curvista-2006-detector-omega-1.png"));
    EXPECT_TRUE(fs::exists(shots / "curvista-2006-surface-1.png"));
    // Lit shades of the model's colour, RGB(160, 50, 192).
    EXPECT_GT(count("curvista-2006-model3d",
                    [](QColor c) { return c.red() > c.green() + 30 && c.blue() > c.green() + 40; }),
              2000);
}

// Without the program's detector pictures a picture run stops and writes none: a review set
// that silently lacks the mode's pictures looks complete.
TEST_F(Plotter_Test, ScreenshotsWithoutTheDetectorPicturesStopAndWriteNone) {
    const fs::path shots = home / "shots";
    fs::create_directories(shots);
    ASSERT_EQ(p::Detector_Pictures, nullptr);
    std::vector<std::string> args = {"curvista-2006", "--screenshots", shots.string()};
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    EXPECT_EQ(p::curvista2006_main(static_cast<int>(argv.size()), argv.data()), 1);
    EXPECT_TRUE(fs::is_empty(shots));
}

} // namespace
