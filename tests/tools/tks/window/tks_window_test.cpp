// The launcher's start-up, window, file-kind menus and current-file selection, and a whole
// run of the program's entry.
#include "tests/tools/tks/window/tks_test_util.h"

#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QToolBar>

#include "tests/support/tool_bar_pixels.h"

namespace lkrn_tks_test {
namespace {

using lkrn_tks::Toolbar_State;
namespace w = lkrn_winteracter;

using Tks_Window = Tks_Test;

std::string status_text(int part) {
    const auto parts = w::detail::status_parts();
    return qobject_cast<QLabel *>(parts.at(part - 1))->text().toStdString();
}

TEST_F(Tks_Window, CommandLineSplitsFolderCodeAndType) {
    struct Case {
        std::string argument, folder, file, code, type;
    };
    const Case cases[] = {
        {"/data/abc.old.pcr", "/data/", "abc.old.pcr", "abc", "old.p"},
        {"/data/README", "/data/", "README", "README", ""},
        {"xyz.PCR", "", "xyz.PCR", "xyz", "PCR"},
    };
    for (const Case &c : cases) {
        fs::current_path(work);
        lkrn_tks::Read_Toolbar_Command_Line({c.argument});
        const auto &st = Toolbar_State;
        // A folder that cannot be entered is shown all the same; none: the current one.
        EXPECT_EQ(st.working_directory, c.folder.empty() ? work : c.folder) << c.argument;
        EXPECT_EQ(st.current_file, c.file);
        EXPECT_EQ(st.code_file, c.code);
        EXPECT_EQ(st.type, c.type);
    }
}

TEST_F(Tks_Window, SuiteAndTypedSelectionsSplitAtOtherDots) {
    fs::create_directories(root + "/other");
    choose(root + "/other/abc.new.pcr");
    lkrn_tks::Toolbar_Command(40005); // "Search Input Files"
    EXPECT_EQ(Toolbar_State.code_file, "abc.new");
    EXPECT_EQ(Toolbar_State.type, "PCR");
    EXPECT_EQ(Toolbar_State.working_directory, root + "/other/");
    EXPECT_EQ(fs::current_path().string(), root + "/other");
    EXPECT_EQ(status_text(4), "abc.new");
    EXPECT_EQ(status_text(6), "PCR");
    EXPECT_TRUE(fs::exists(suite + "tks.set"));

    choose(root + "/other/abc.new.pcr");
    lkrn_tks::Toolbar_Command(40018); // the PCR file kind
    EXPECT_EQ(Toolbar_State.code_file, "abc");
    EXPECT_EQ(Toolbar_State.type, "NEW.P");
    EXPECT_EQ(asked().back().filter, "Input Control File|*.pcr|");

    lkrn_tks::Toolbar_Command(40055); // remove the selection: the file name stays
    EXPECT_EQ(Toolbar_State.code_file, "");
    EXPECT_EQ(Toolbar_State.current_file, "abc.new.pcr");
    EXPECT_EQ(status_text(4), "");

    // Cancelled: nothing changes, and tks.set is written all the same.
    fs::remove(suite + "tks.set");
    cancel();
    lkrn_tks::Toolbar_Command(40005);
    EXPECT_EQ(Toolbar_State.current_file, "abc.new.pcr");
    EXPECT_TRUE(fs::exists(suite + "tks.set"));

    // The directory dialog cancelled writes nothing.
    fs::remove(suite + "tks.set");
    cancel();
    lkrn_tks::Toolbar_Command(40043);
    EXPECT_FALSE(fs::exists(suite + "tks.set"));
}

TEST_F(Tks_Window, LongFolderShownCut) {
    const std::string folder = work + std::string(80 - work.size() - 1, 'd') + "/";
    ASSERT_EQ(folder.size(), 80u);
    fs::create_directories(folder);
    choose(folder);
    lkrn_tks::Toolbar_Command(40043);
    EXPECT_EQ(status_text(2), folder.substr(0, 5) + "..." + folder.substr(80 - 67));
    EXPECT_EQ(lkrn_tks::Shown_Folder("/short/"), "/short/");
    EXPECT_NE(read_text(suite + "tks.set").find("  LastDirectory = " + folder.substr(0, 79)),
              std::string::npos);
}

TEST_F(Tks_Window, FileKindItemsFollowTheFolder) {
    lkrn_tks::Set_File_Menu_States();
    EXPECT_EQ(w::WMenuGetState(40052, w::ItemEnabled), 0);
    touch("abc.PRF"); // capital extensions count too
    EXPECT_EQ(w::WMenuGetState(40052, w::ItemEnabled), 0);
    lkrn_tks::Set_File_Menu_States();
    EXPECT_EQ(w::WMenuGetState(40052, w::ItemEnabled), 1);
    EXPECT_EQ(w::WMenuGetState(40018, w::ItemEnabled), 0);
    // .sup enables 40066, whose dialog lists .kup files.
    touch("abc.sup");
    lkrn_tks::Set_File_Menu_States();
    EXPECT_EQ(w::WMenuGetState(40066, w::ItemEnabled), 1);
    cancel();
    lkrn_tks::Toolbar_Command(40066);
    EXPECT_EQ(asked().back().filter, "Vexpro Output File|*.kup|");
}

TEST_F(Tks_Window, CloseAsksAndNoKeepsItRunning) {
    EXPECT_EQ(w::detail::main_window()->windowTitle().toStdString(), "Kestrand Suite ToolBar");
    // The launcher's own editor window closes without a question.
    write_text(work + "abc.pcr", "COMM test\n");
    select_code("abc.pcr");
    lkrn_tks::Toolbar_Command(40003);
    const int editor = Toolbar_State.editor_window;
    ASSERT_GT(editor, 0);
    lkrn_tks::Toolbar_Command(40003); // a second Edit while it is open: ignored
    EXPECT_EQ(Toolbar_State.editor_window, editor);
    later([editor] {
        w::Win_Message m;
        m.win = editor;
        w::detail::post(w::CloseRequest, m);
        w::detail::post(w::CloseRequest, {});
        later([] {
            w::Win_Message m;
            m.value1 = 40009;
            w::detail::post(w::MenuSelect, m);
        });
    });
    answer(2); // No
    lkrn_tks::Toolbar_Event_Loop();
    EXPECT_EQ(Toolbar_State.editor_window, -1);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].title, "Exit");
    EXPECT_EQ(boxes()[0].text, "Do you really want to quit the Kestrand Suite toolbar ?");
    EXPECT_EQ(boxes()[0].buttons, kit::Box_Buttons::Yes_No);
    EXPECT_EQ(Toolbar_State.quit_request, 1);
}

TEST_F(Tks_Window, ToolItemsLabelledFromTheSettings) {
    write_text(suite + "tks.set", "  Tools Defined = xcalc Text= Calc\n"
                                  "  Tools Defined = gnuplot\n");
    lkrn_tks::Init_Toolbar();
    lkrn_tks::Label_Tool_Items();
    EXPECT_EQ(w::WMenuGetString(40117), "Calc");
    EXPECT_EQ(w::WMenuGetString(40112), "gnuplot");
    EXPECT_EQ(w::WMenuGetString(40114), "---- Not Defined ----");
    EXPECT_EQ(w::WMenuGetState(40114, w::ItemEnabled), 0);
    EXPECT_EQ(w::WMenuGetState(40044, w::ItemEnabled), 1);
    lkrn_tks::Toolbar_Command(40112);
    lkrn_tks::Toolbar_Command(40114);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], (std::vector<std::string>{"gnuplot"}));
}

TEST_F(Tks_Window, OnTopBehaviourKeepsTheWindowAbove) {
    const auto on_top = [] {
        return (w::detail::main_window()->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
    };
    EXPECT_FALSE(on_top());
    write_text(suite + "tks.set", "  Behaviour = onTop\n");
    lkrn_tks::Init_Toolbar();
    lkrn_tks::Create_Toolbar_Window();
    EXPECT_TRUE(on_top());
    EXPECT_TRUE(w::detail::main_window()->isVisible());
    write_text(suite + "tks.set", "  Behaviour = onTopmost\n"); // cut to ten: no "onTop"
    lkrn_tks::Init_Toolbar();
    lkrn_tks::Create_Toolbar_Window();
    EXPECT_FALSE(on_top());
}

// At the first start (no settings file) the window lies wholly on the screen, where it was
// placed, and stays there when its behaviour is told to it.
TEST_F(Tks_Window, FirstStartPlacesTheWindowWhollyOnTheScreen) {
    ASSERT_FALSE(fs::exists(suite + "tks.set"));
    QMainWindow *main = w::detail::main_window();
    flush();
    const QRect free = main->screen()->availableGeometry();
    const QRect frame = main->frameGeometry();
    EXPECT_TRUE(free.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    const WId id = main->winId();
    w::WindowStayOnTop(false); // as it is: the shown window is not made again
    flush();
    EXPECT_EQ(main->winId(), id);
    EXPECT_EQ(main->frameGeometry().topLeft(), frame.topLeft());
}

// The window is its tool bar: every button is shown in its 1024 pixels, with its picture.
TEST_F(Tks_Window, ToolBarShowsEveryButtonWithItsPicture) {
    QMainWindow *main = w::detail::main_window();
    flush();
    auto *bar = main->findChild<QToolBar *>();
    ASSERT_TRUE(bar);
    int buttons = 0;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            continue;
        ++buttons;
        EXPECT_TRUE(bar->widgetForAction(a)->isVisible()) << a->toolTip().toStdString();
    }
    EXPECT_EQ(buttons, 24);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    const double share = lkrn_test_support::tool_bar_colour_share(main);
    EXPECT_GT(share, 0.05) << share;
}

TEST_F(Tks_Window, AboutBoxShowsTheVersion) {
    lkrn_tks::Toolbar_Command(40014);
    std::string version, date;
    w::WDialogGetString(1021, version);
    w::WDialogGetString(1023, date);
    EXPECT_EQ(version, "Toolbar Kestrand Suite Program (3.00)");
    EXPECT_EQ(date, "June-2015");
    w::WDialogUnload(102);
}

// The program's entry: the file on the command line, a command, Exit, and tks.set written.
TEST_F(Tks_Window, ProgramEntryRunsACommandAndWritesTheSettings) {
    touch("abc.pcr");
    touch("abc.lkf");
    fs::current_path(root);
    const std::string file = work + "abc.pcr";
    later([] {
        w::Win_Message m;
        m.value1 = 40101;
        w::detail::post(w::MenuSelect, m);
        m.value1 = 40009;
        w::detail::post(w::MenuSelect, m);
    });
    char name[] = "tks";
    std::string argument = file;
    char *argv[] = {name, argument.data(), nullptr};
    EXPECT_EQ(lkrn_tks::tks_main(2, argv), 0);
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0], (std::vector<std::string>{"gquevalt", "abc.lkf"}));
    EXPECT_NE(read_text(suite + "tks.set")
                  .find("  LastDirectory = " + work.substr(0, work.size() - 1) + "\n"),
              std::string::npos);
    EXPECT_TRUE(boxes().empty());
}

} // namespace
} // namespace lkrn_tks_test
