// The settings dialog, the script runner and the launcher's own editor window, driven as a
// person would: fields typed, buttons pressed.
#include "tests/tools/tks/window/tks_test_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace lkrn_tks_test {
namespace {

using lkrn_tks::Toolbar_Settings;
using lkrn_tks::Toolbar_State;
using Words = std::vector<std::string>;
namespace w = lkrn_winteracter;

// A dialog command returns only once its dialog has closed, so a test queues its steps and answers
// first, then gives the command, and checks the results after it.
class Tks_Dialogs : public Tks_Test {
protected:
    // Runs each step in turn, one per showing of the dialog.
    static void steps(int dialog, std::vector<std::function<void()>> list, std::size_t i = 0) {
        if (i >= list.size())
            return;
        // The list is captured by value because steps() has long returned when the action runs.
        // The next step is queued only after the current one has run, which keeps them in order.
        later([dialog, list, i] {
            list[i]();
            steps(dialog, list, i + 1);
        });
    }
    static void press(int dialog, int button) {
        // The cast is unchecked, so the number must belong to a push button of that dialog.
        static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
    }
    static void type(int field, const std::string &text) { w::WDialogPutString(field, text); }
    static void tick(int dialog, int field, bool on) {
        // The state is set outright, so the result does not depend on how the box stood before, as
        // it would with a click.
        static_cast<QCheckBox *>(w::detail::field_widget(dialog, field))->setChecked(on);
    }
};

// Emptying the command of row 2 removes that tool and moves the third up. The records go from one,
// two, three to one, three, three with a count of 2, so the last is a leftover.
TEST_F(Tks_Dialogs, ToolRowsOneAndThreeGiveTwoTools) {
    auto &s = Toolbar_Settings;
    s.tools = {{{"one", "First"}, {"two", "Second"}, {"three", "Third"}}};
    s.tool_count = 3;
    std::string shown_row3;
    // The two steps serve two separate openings: the first is confirmed with button 1, the second
    // only reads row 3 and cancels.
    steps(108, {[] {
                    type(1020, "");
                    press(108, 1);
                },
                [&shown_row3] {
                    w::WDialogGetString(1024, shown_row3);
                    press(108, 2);
                }});
    lkrn_tks::Toolbar_Command(40010);
    EXPECT_EQ(s.tool_count, 2);
    EXPECT_EQ(s.tools[0].command, "one");
    EXPECT_EQ(s.tools[1].command, "three");
    EXPECT_EQ(s.tools[1].label, "Third");
    EXPECT_EQ(w::WMenuGetString(40112), "Third");
    EXPECT_EQ(w::WMenuGetString(40114), "---- Not Defined ----");
    EXPECT_EQ(w::WMenuGetState(40114, w::ItemEnabled), 0);
    // The record beyond the count keeps its text, shown again in row 3.
    lkrn_tks::Toolbar_Command(40010);
    EXPECT_EQ(shown_row3, "three");
}

TEST_F(Tks_Dialogs, SaveTwiceWritesTwiceAndStaysOpen) {
    // The test starts from the console build so that unticking its box has something to undo.
    Toolbar_Settings.r_kstr = true;
    Toolbar_State.refinement_program = "kstr";
    steps(108, {[] {
                    tick(108, 1029, true);  // KS_Studio after a refinement
                    tick(108, 1030, false); // wkstr again
                    tick(108, 1032, true);
                    press(108, 1033);
                },
                [this] {
                    // With the first file removed, the one read at the end can only come from the
                    // second save.
                    fs::remove(suite + "tks.set");
                    press(108, 1033);
                },
                [] { press(108, 2); }});
    // Each save shows one message box, so two answers are queued.
    answer(1);
    answer(1);
    lkrn_tks::Toolbar_Command(40010);
    ASSERT_EQ(boxes().size(), 2u);
    for (const auto &b : boxes())
        EXPECT_EQ(b.text, " Preferences have been saved in " + suite + "tks.set setting file");
    const std::string text = read_text(suite + "tks.set");
    // The blanks after r_kst matter, because r_kst is also the beginning of r_kstr; the next check
    // rules out the longer name.
    EXPECT_NE(text.find("r_kst         !Run KS_Studio after Kestrand\n"), std::string::npos);
    EXPECT_EQ(text.find("r_kstr"), std::string::npos);
    EXPECT_NE(text.find("  Behaviour = onTop\n"), std::string::npos);
    // The dialog was left by Cancel, yet the program has changed, so saving already applies the
    // values.
    EXPECT_EQ(Toolbar_State.refinement_program, "wkstr");
}

// A path picked by browsing is stored at once and survives Cancel, while text typed into a field
// is dropped: the prefix stays "xterm -e".
TEST_F(Tks_Dialogs, CancelAfterBrowseKeepsTheBrowsedPath) {
    steps(108, {[] { press(108, 1040); },
                [] {
                    std::string shown;
                    w::WDialogGetString(1014, shown);
                    EXPECT_EQ(shown, "/usr/bin/vi");
                    type(1045, "not stored");
                    press(108, 2);
                }});
    // The file chooser opens during the first step, so its answer has to be waiting before the
    // command is given.
    choose("/usr/bin/vi");
    lkrn_tks::Toolbar_Command(40010);
    EXPECT_EQ(Toolbar_Settings.editor, "/usr/bin/vi");
    EXPECT_EQ(Toolbar_Settings.prefix, "xterm -e");
    const auto files = asked();
    EXPECT_EQ(files.front().title, "Select editor program");
    EXPECT_EQ(files.front().filter, "Programs files|*.exe;*|");
}

TEST_F(Tks_Dialogs, RunAScriptThroughThePrefix) {
    fs::create_directories(root + "/scripts");
    write_text(root + "/scripts/my job.sh", "#!/bin/sh\n");
    // The first step browses for the script and the second confirms. The blank in "my job.sh" must
    // not split the path into two words.
    steps(103, {[] { press(103, 1047); }, [] { press(103, 1); }});
    choose(root + "/scripts/my job.sh");
    lkrn_tks::Toolbar_Command(40070);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], (Words{"xterm", "-e", root + "/scripts/my job.sh"}));
    // The script's folder became the current one.
    EXPECT_EQ(fs::current_path().string(), root + "/scripts");
    // Cancel runs nothing.
    steps(103, {[] { press(103, 2); }});
    lkrn_tks::Toolbar_Command(40070);
    EXPECT_EQ(started().size(), 1u);
}

TEST_F(Tks_Dialogs, BlankEditorOpensTheLaunchersOwnWindow) {
    write_text(work + "abc.out", "result\n");
    select_code("abc.out");
    lkrn_tks::Toolbar_Command(40003);
    ASSERT_GT(Toolbar_State.editor_window, 0);
    bool found = false;
    // A positive handle alone does not prove that anything is on screen, so the visible Qt windows
    // are searched by title.
    for (QWidget *t : QApplication::topLevelWidgets())
        found = found || (t->isVisible() && t->windowTitle() == "Kestrand Suite Editor");
    EXPECT_TRUE(found);
    EXPECT_TRUE(started().empty());
}

} // namespace
} // namespace lkrn_tks_test
