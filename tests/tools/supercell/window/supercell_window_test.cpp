// The supercell program in its window: the banner and the end message in the scroll window,
// the wait for Enter answered by typing into it, the input file from the open-file dialog.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/resource.h>

#include "library/runtime/program_main.h"
#include "tests/support/gui_kit_test.h"
#include "tools/supercell/window/supercell_window.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test_support::Kit_Test;

class Supercell_Window : public Kit_Test {
protected:
    std::string shown;
    int enters = 0;
    // Runs at each wait for Enter, before it is answered.
    std::function<void()> at_wait;

    // Keeps pressing Enter in the window's input line whenever it waits, after taking its text.
    void answer_waits() {
        later(
            [this] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->windowTitle() == "Super Cell")
                        if (auto *in = w->findChild<QLineEdit *>(); in && in->isVisible()) {
                            if (auto *t = w->findChild<QPlainTextEdit *>())
                                shown = t->toPlainText().toStdString();
                            ++enters;
                            if (at_wait)
                                at_wait();
                            QTest::keyClick(in, Qt::Key_Return);
                            return;
                        }
                answer_waits();
            },
            20);
    }
    std::string sat_copy(const std::string &name) {
        const std::string d = scratch("run");
        fs::create_directories(d);
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/supercell/" + name, d + "/" + name);
        return d + "/" + name;
    }
};

TEST_F(Supercell_Window, ArgumentRunShowsBannerAndEndMessage) {
    const std::string sat = sat_copy("hand_supercell.sat");
    answer_waits();
    EXPECT_EQ(supercell_window::supercell_window_main({sat}), 0);
    EXPECT_EQ(enters, 1);
    EXPECT_NE(shown.find("   *            PROGRAM SUPERCELL            *"), std::string::npos);
    const std::string sup = sat.substr(0, sat.size() - 4) + ".sup";
    EXPECT_NE(shown.find(" ==> Results stored in the " + sup + " file ... press <enter> to close"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(sup));
}

TEST_F(Supercell_Window, DialogChoiceNamesTheFiles) {
    const std::string sat = sat_copy("hand_supercell.sat");
    lkrn_gui_kit::Kit_Answer a;
    a.path = sat;
    answers.push_back(a);
    answer_waits();
    EXPECT_EQ(supercell_window::supercell_window_main({}), 0);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].kind, lkrn_gui_kit::Ask_Kind::Open_File);
    EXPECT_EQ(asked()[0].title, "Select input Supercell file:");
    EXPECT_NE(asked()[0].filter.find("*.sat; *.pic"), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::path(sat).parent_path() / "hand_supercell.sup"));
}

TEST_F(Supercell_Window, MissingFileWaitsForEnter) {
    const std::string d = scratch("none");
    fs::create_directories(d);
    answer_waits();
    EXPECT_NE(supercell_window::supercell_window_main({d + "/abc"}), 0);
    EXPECT_NE(shown.find(" => Warning! ... File: " + d + "/abc.sat not found!"), std::string::npos);
}

std::string text_of(const std::string &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The results are in the .sup while the window still waits for Enter (a kill then loses
// nothing), and the end message says so only after a good write: a write that fails (files
// bounded to 64 bytes) says that the file cannot be written, gives status 1 and keeps the
// .sup of before.
TEST_F(Supercell_Window, ResultsAreStoredBeforeTheWaitAndOnlyAGoodWriteSaysSo) {
    const std::string sat = sat_copy("hand_supercell.sat");
    const std::string sup = sat.substr(0, sat.size() - 4) + ".sup";
    std::string at_the_wait;
    at_wait = [&] { at_the_wait = text_of(sup); };
    answer_waits();
    EXPECT_EQ(supercell_window::supercell_window_main({sat}), 0);
    const std::string results = text_of(sup);
    EXPECT_GT(results.size(), 64u);
    EXPECT_EQ(at_the_wait, results);
    const std::string stored = " ==> Results stored in the " + sup + " file";
    EXPECT_NE(shown.find(stored), std::string::npos);

    std::ofstream(sup) << "old results\n";
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 64;
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    at_wait = nullptr;
    shown.clear();
    answer_waits();
    // As the program's frame runs it: rewritten files replaced only when whole.
    const bool replacing = lkrn_runtime::replace_rewritten_files(true);
    const int status = supercell_window::supercell_window_main({sat});
    lkrn_runtime::replace_rewritten_files(replacing);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(shown.find(stored), std::string::npos);
    EXPECT_NE(shown.find(" => Error! ... the result file " + sup + " cannot be written"),
              std::string::npos)
        << shown;
    EXPECT_EQ(text_of(sup), "old results\n");
}

} // namespace
