// The editor's window tests: a folder of the test's own as working folder and settings folder,
// the kit's seam answering message boxes from a queue of buttons (Yes or OK when it is empty),
// file dialogs from a queue of names (cancelled when it is empty) and started programs by a
// handler (started, not run, unless a test runs them), and the editor's state reset between
// tests.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "editor/control_file/editor_read.h"
#include "editor/model/editor_model.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/wint_detail.h"
#include "library/runtime/clock.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;

inline std::string read_text(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const fs::path &file, const std::string &text) {
    std::ofstream(file, std::ios::binary) << text;
}

class Vosil_Test : public ::testing::Test {
protected:
    fs::path dir, home;
    fs::path saved_cwd;
    std::deque<std::string> files; // names chosen in the file dialogs
    std::deque<int> buttons;       // buttons of the message boxes
    // Started programs; by default started and ended at once with status 0.
    std::function<kit::Kit_Answer(const kit::Kit_Request &)> on_process;
    // Help pages; by default shown.
    std::function<kit::Kit_Answer(const kit::Kit_Request &)> on_help;

    void SetUp() override {
        static char name[] = "vosil_test";
        static char *argv[] = {name, nullptr};
        kit::kit_start(1, argv);
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) / (std::string(info->test_suite_name()) + "." +
                                                info->name() + "." + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        dir = fs::canonical(dir);
        home = dir / "kss";
        qputenv("KESTRAND", home.c_str());
        saved_cwd = fs::current_path();
        fs::current_path(dir);
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                kit::Kit_Answer a;
                switch (r.kind) {
                case kit::Ask_Kind::Open_File:
                case kit::Ask_Kind::Save_File:
                case kit::Ask_Kind::Print:
                    if (files.empty()) {
                        a.cancelled = true;
                    } else {
                        a.path = files.front();
                        files.pop_front();
                    }
                    return a;
                case kit::Ask_Kind::Message_Box:
                    if (!buttons.empty()) {
                        a.button = buttons.front();
                        buttons.pop_front();
                    }
                    return a;
                case kit::Ask_Kind::Process:
                    return on_process ? on_process(r) : a;
                case kit::Ask_Kind::Help:
                    return on_help ? on_help(r) : a;
                default:
                    return a;
                }
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        lkrn_winteracter::detail::reset_messages();
        reset_state();
        // What the program's start installs, for the routines a test calls without it.
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
    }

    void TearDown() override {
        lkrn_winteracter::WindowClose();
        kit::unscript_kit();
        lkrn_winteracter::detail::reset_messages();
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        reset_state();
        lkrn_runtime::close_unit(1);
        lkrn_runtime::fix_date_and_time(std::nullopt);
        fs::current_path(saved_cwd);
        qunsetenv("KESTRAND");
        fs::remove_all(dir);
    }

    static void reset_state() {
        lkrn_vosil::Shell_State = {};
        lkrn_vosil::Vosil_Settings = {};
        lkrn_vosil::detail::Start_Hook = nullptr;
        lkrn_run_globals::Run_File_Names = {};
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }

    void copy_example(const std::string &example = "pbso4n", const fs::path &to = {}) {
        const fs::path target = to.empty() ? dir : to;
        fs::create_directories(target);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / example))
            fs::copy_file(e.path(), target / e.path().filename(),
                          fs::copy_options::overwrite_existing);
    }

    void write_settings(const std::string &text) {
        fs::create_directories(home);
        write_text(home / "vosil.set", text);
    }

    void start(std::vector<std::string> args = {}) { lkrn_vosil::Start_Vosil(args); }
    // A menu command as the event loop handles it, the change check after it.
    bool command(int c) {
        lkrn_winteracter::Win_Message m;
        m.value1 = c;
        return lkrn_vosil::Handle_Message(lkrn_winteracter::MenuSelect, m);
    }

    // Presses a button of a dialog once its loop waits (a template or resolution dialog
    // opened by a command).
    static void press_later(int dialog, int button, std::function<void()> before = {}) {
        QTimer::singleShot(30, [dialog, button, before] {
            if (before)
                before();
            if (auto *b = qobject_cast<QPushButton *>(
                    lkrn_winteracter::detail::field_widget(dialog, button)))
                b->click();
            else
                ADD_FAILURE() << "no button " << button << " in dialog " << dialog;
        });
    }

    const std::vector<kit::Kit_Request> &asked() const { return kit::kit_requests(); }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                out.push_back(r.title + ": " + r.text);
        return out;
    }
    std::vector<kit::Kit_Request> asked_of(kit::Ask_Kind kind) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : asked())
            if (r.kind == kind)
                out.push_back(r);
        return out;
    }
};

inline bool item_enabled(int command) {
    return lkrn_winteracter::WMenuGetState(command, lkrn_winteracter::ItemEnabled) == 1;
}

inline bool button_enabled(int button) {
    QWidget *b = lkrn_winteracter::detail::field_widget(lkrn_vosil::Main_Dialog, button);
    return b && b->isEnabled();
}

inline std::string status_part(int part) {
    const auto parts = lkrn_winteracter::detail::status_parts();
    if (part < 1 || part > static_cast<int>(parts.size()))
        return "<none>";
    return parts[static_cast<std::size_t>(part - 1)]->property("text").toString().toStdString();
}

} // namespace lkrn_test_support
