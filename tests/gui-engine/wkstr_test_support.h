// The window program's tests: a folder of the test's own as working folder and settings
// folder, the kit's seam answering every box with its first button and every file dialog
// from a queue (cancelled when the queue is empty), and the engine's and the window's
// state reset between tests.
#pragma once

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "engine/driver/run_files.h"
#include "engine/driver/sequential.h"
#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "engine/model/setup_tables.h"
#include "gui-engine/gui_main.h"
#include "gui-engine/gui_roles.h"
#include "gui-engine/live_plot.h"
#include "gui-kit/wint_detail.h"
#include "library/runtime/units.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

namespace fs = std::filesystem;

// Binary mode keeps carriage returns as they are in the file; lines_of strips them. A file that
// can't be opened gives an empty string.
inline std::string read_text(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The stream is a temporary, so the text is flushed and the file closed
// before the function returns.
inline void write_text(const fs::path &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A final newline adds no empty line, while empty lines inside the text are kept: "a\r\n\nb\n"
// gives "a", "" and "b". Empty text gives no lines.
inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The text pane's lines.
inline std::vector<std::string> pane_lines() {
    // The read names no window, so the text pane must be selected first. It stays selected
    // afterwards.
    lkrn_winteracter::WindowSelect(lkrn_gui_roles::Text_Pane);
    return lines_of(lkrn_winteracter::WEditGetText());
}

// A point in plot units as a pixel of the plot pane.
inline QPoint pixel_of(float px, float py) {
    namespace w = lkrn_winteracter;
    // The conversion takes two steps, plot units to graphics units to pixels. Neither call names a
    // pane, so the plot pane is selected before them.
    float gx, gy;
    w::IGrSelect(w::DrawWin, lkrn_gui_roles::Plot_Pane);
    w::IPgUnitsToGrUnits(px, py, gx, gy);
    int ix = 0, iy = 0;
    w::IGrUnitsToPixels(gx, gy, ix, iy);
    return {ix, iy};
}

// The colour somewhere in column x +- 1 between rows y0 and y1.
inline bool colour_in(const QImage &img, int x, int y0, int y1, const QColor &c) {
    // The rows may come in either order and are clipped to the image: 50 and -3 scan rows 0 to 50.
    // Columns are clamped, so x = 0 looks at columns 0 and 1. Only an exact colour match counts.
    for (int y = std::max(0, std::min(y0, y1)); y <= std::min(img.height() - 1, std::max(y0, y1));
         ++y)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.pixelColor(std::clamp(x + dx, 0, img.width() - 1), y) == c)
                return true;
    return false;
}

// The state it resets is global to the process, so a test that overrides SetUp or TearDown must
// still call these, or one test's settings reach the next.
class Wkstr_Test : public ::testing::Test {
protected:
    fs::path dir, home;
    fs::path saved_cwd;
    // Taken from the front, one for each file dialog. Message boxes take none, so they don't shift
    // the order.
    std::deque<lkrn_gui_kit::Kit_Answer> files; // answers of the file dialogs

    void SetUp() override {
        // Static, because QApplication needs its argument array to stay valid for as long as it
        // lives.
        static char name[] = "wkstr_test";
        static char *argv[] = {name, nullptr};
        lkrn_gui_kit::kit_start(1, argv);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number keeps test programs running side by side out of each other's folders.
        dir = fs::path(::testing::TempDir()) / (std::string(info->test_suite_name()) + "." +
                                                info->name() + "." + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        home = dir / "kss";
        qputenv("KESTRAND", home.c_str());
        saved_cwd = fs::current_path();
        fs::current_path(dir);
        // The answering function captures this fixture, so TearDown must remove it before the
        // fixture is destroyed.
        lkrn_gui_kit::script_kit(
            [this](const lkrn_gui_kit::Kit_Request &r) -> std::optional<lkrn_gui_kit::Kit_Answer> {
                lkrn_gui_kit::Kit_Answer a;
                if (r.kind == lkrn_gui_kit::Ask_Kind::Open_File ||
                    r.kind == lkrn_gui_kit::Ask_Kind::Save_File) {
                    if (files.empty()) {
                        a.cancelled = true;
                        return a;
                    }
                    a = files.front();
                    files.pop_front();
                }
                return a;
            },
            [](const lkrn_gui_kit::Kit_Request &r) {
                ADD_FAILURE() << "unanswered " << lkrn_gui_kit::describe(r);
            });
        lkrn_winteracter::detail::reset_messages();
        reset_state();
    }

    void TearDown() override {
        // Closed while the script is still in place, so a box raised by the closing still gets its
        // answer.
        lkrn_winteracter::WindowClose();
        lkrn_gui_kit::unscript_kit();
        lkrn_winteracter::detail::reset_messages();
        flush();
        reset_state();
        for (int u : {1, 7, 8, 33, 34})
            lkrn_runtime::close_unit(u);
        // The folder must be left before it is removed, since some systems refuse to delete the
        // current folder.
        fs::current_path(saved_cwd);
        qunsetenv("KESTRAND");
        fs::remove_all(dir);
    }

    static void flush() {
        // processEvents alone may leave objects given to deleteLater alive, so their events are
        // sent explicitly. Further rounds catch what an earlier round queued.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    static void reset_state() {
        namespace g = lkrn_run_globals;
        g::Message_Unit = 6;
        g::Sequential_Mode = 0;
        g::Sequential_Multi_Pattern = false;
        g::Sequential_File_Counter = 0;
        g::Save_Calc_Files = false;
        g::Run_File_Names = {};
        g::Data_File_Extension = {};
        lkrn_setup_tables::Temperature_From_File = false;
        lkrn_setup_tables::Temperature_File.clear();
        // A hook set by a test may refer to that test's locals, so none may survive it.
        lkrn_sequential::detail::Run_Hook = nullptr;
        lkrn_gui_main::detail::Start_Hook = nullptr;
        lkrn_live_plot::Plot_State = {};
        lkrn_run_files::Pattern_Suffix_Mode = false;
    }

    // Call it once for each expected file dialog, in the order they will open, before they open.
    void answer_file(const std::string &path) {
        lkrn_gui_kit::Kit_Answer a;
        a.path = path;
        files.push_back(a);
    }

    // Copies the shipped PbSO4 neutron example into the test's folder.
    void copy_example(const std::string &example = "pbso4n") {
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / example))
            fs::copy_file(e.path(), dir / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    }

    // Replaces the first occurrence of from in a file.
    void edit(const fs::path &file, const std::string &from, const std::string &to) {
        std::string t = read_text(file);
        const std::size_t at = t.find(from);
        // A failed assertion leaves only this function: the file stays unchanged and the calling
        // test goes on.
        ASSERT_NE(at, std::string::npos) << from;
        t.replace(at, from.size(), to);
        write_text(file, t);
    }

    const std::vector<lkrn_gui_kit::Kit_Request> &asked() const {
        return lkrn_gui_kit::kit_requests();
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &r : asked())
            if (r.kind == lkrn_gui_kit::Ask_Kind::Message_Box)
                out.push_back(r.title + ": " + r.text);
        return out;
    }

    // Runs the program; steps run one after another while its loop waits for a message,
    // never while it handles one (a run).
    int run_wkstr(std::vector<std::string> args, std::vector<std::function<void()>> steps) {
        // The timer's function refers to locals of this call, so the timer is stopped and deleted
        // before returning.
        auto *timer = new QTimer();
        std::size_t next = 0;
        QObject::connect(timer, &QTimer::timeout, [&] {
            if (lkrn_gui_main::detail::Handling)
                return;
            // The index moves on before the step runs, so no step runs twice. Ticks after the last
            // step do nothing.
            if (next < steps.size())
                steps[next++]();
        });
        timer->start(20);
        // Blocks until the program ends, so one of the steps has to end it.
        const int status = lkrn_gui_main::Gui_Main(args);
        timer->stop();
        delete timer;
        EXPECT_EQ(next, steps.size()) << "steps left when the program ended";
        return status;
    }
};

// The main window's menu item of that text.
inline QAction *menu_item(const char *text) {
    // Compares the whole text, and the first match wins.
    for (QAction *a : lkrn_winteracter::detail::main_window()->findChildren<QAction *>())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no menu item " << text;
    return nullptr;
}
inline void menu(const char *text) {
    if (QAction *a = menu_item(text))
        a->trigger();
}

} // namespace lkrn_test_support
