// GUI tests: the application once, and the kit's seam scripted with a queue of answers, so
// that every box, file dialog, help page and started program is answered and recorded; a
// request with no answer left fails the test at once, naming what was asked.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/wint_detail.h"
#include "gui-kit/winteracter.h"

namespace lkrn_test_support {

class Kit_Test : public ::testing::Test {
protected:
    std::deque<lkrn_gui_kit::Kit_Answer> answers;

    void SetUp() override {
        static char name[] = "gui_test";
        static char *argv[] = {name, nullptr};
        lkrn_gui_kit::kit_start(1, argv);
        lkrn_gui_kit::script_kit(
            [this](const lkrn_gui_kit::Kit_Request &) -> std::optional<lkrn_gui_kit::Kit_Answer> {
                if (answers.empty())
                    return std::nullopt;
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const lkrn_gui_kit::Kit_Request &r) {
                ADD_FAILURE() << "unanswered " << lkrn_gui_kit::describe(r);
            });
        lkrn_winteracter::detail::reset_messages();
    }

    void TearDown() override {
        lkrn_winteracter::WindowClose();
        lkrn_gui_kit::unscript_kit();
        lkrn_winteracter::detail::reset_messages();
        flush();
        for (const auto &p : scratch_paths()) {
            std::error_code ec;
            std::filesystem::remove_all(p, ec);
        }
        scratch_paths().clear();
    }

    // Lets Qt run what is pending (layouts, deletions, repaints).
    static void flush() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // A file name of this test alone, in the temporary folder that is the test's own.
    // Removed when the test ends.
    static std::string scratch(const std::string &name) {
        auto p = ::testing::TempDir() + name;
        scratch_paths().push_back(p);
        return p;
    }

    static std::vector<std::string> &scratch_paths() {
        static std::vector<std::string> paths;
        return paths;
    }

    // Takes every message waiting (the resizes of windows just shown, say).
    static void drain() {
        int itype = 1;
        lkrn_winteracter::Win_Message m;
        while (itype != 0)
            lkrn_winteracter::WMessagePeek(itype, m);
    }

    void answer(int button) {
        lkrn_gui_kit::Kit_Answer a;
        a.button = button;
        answers.push_back(a);
    }

    const std::vector<lkrn_gui_kit::Kit_Request> &asked() const {
        return lkrn_gui_kit::kit_requests();
    }

    // Runs f once the kit's loop is waiting (for driving a window while a handler loops).
    static void later(std::function<void()> f, int ms = 0) { QTimer::singleShot(ms, f); }
};

// Closes, while it lives, every window titled `title` that a program opens (a text viewer of a
// listing) and tells whether one was shown.
class Window_Closer {
public:
    explicit Window_Closer(QString title) : title_(std::move(title)) {
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == title_) {
                    shown_ = true;
                    top->close();
                }
        });
        timer_.start(50);
    }
    bool shown() const { return shown_; }

private:
    QString title_;
    QTimer timer_;
    bool shown_ = false;
};

} // namespace lkrn_test_support
