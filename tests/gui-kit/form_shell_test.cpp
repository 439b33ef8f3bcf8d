// The tools' shell: the main window with its dialog filled before it shows, the loop that
// hands each message to its handler until one says stop, and the text view whose loop ends
// on the viewer's close (or any close) and drops the rest.
#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include "gui-kit/form_shell.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

constexpr int Dialog = 102, Menu = 30001, Field = 1002, Button = 1003;

class Form_Shell : public lkrn_test_support::Kit_Test {
protected:
    bool shown = false, closed_by_viewer = false;
    void SetUp() override {
        Kit_Test::SetUp();
        kit::Dialog_Resource d;
        d.number = Dialog;
        d.fields = {{Field, kit::Field_Kind::String, ""},
                    {Button, kit::Field_Kind::Push_Button, "Go"}};
        kit::register_dialog(d);
        kit::Menu_Resource m;
        m.number = Menu;
        m.items = {kit::menu_popup("File", {kit::menu_item(40001, "Open", "Open a file"),
                                            kit::menu_item(0, ""), kit::menu_item(40004, "Exit")})};
        kit::register_menu(m);
        kit::Form_Window window;
        window.menu = Menu;
        window.title = "Form Tool";
        window.status_parts = {6000, 4000};
        window.dialog = Dialog;
        kit::open_form_window(window, [] { w::WDialogPutString(Field, "first"); });
        flush();
    }
    static void post(int itype, int value1, int win = 0) {
        w::Win_Message m;
        m.win = win;
        m.value1 = m.value2 = value1;
        w::WMessagePost(itype, m);
    }
    static QWidget *top_titled(const char *title) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title)
                return top;
        return nullptr;
    }
};

TEST_F(Form_Shell, TheWindowShowsItsFilledDialogAndMenus) {
    std::string text;
    w::WDialogGetString(Field, text);
    EXPECT_EQ(text, "first");
    EXPECT_EQ(w::WMenuGetString(40001), "Open");
    EXPECT_EQ(w::WMenuGetString(40004), "Exit");
    QWidget *main = top_titled("Form Tool");
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->findChild<QStatusBar *>());
}

// Each kind to its handler in the order the messages came; a command that says stop ends the
// loop (what follows stays queued), as does the close request; field changes come only while
// the loop runs.
TEST_F(Form_Shell, TheLoopHandsEachMessageToItsHandlerUntilOneSaysStop) {
    std::vector<std::string> log;
    const kit::Form_Message handle = kit::form_dispatch(
        {[&](int c) {
             log.push_back("command " + std::to_string(c));
             return c != 40004;
         },
         [&](int f) { log.push_back("button " + std::to_string(f)); },
         [&](const w::Win_Message &m) { log.push_back("field " + std::to_string(m.value1)); }});
    for (const bool by_close : {false, true}) {
        SCOPED_TRACE(by_close ? "close request" : "exit command");
        log.clear();
        w::WMessageLater(10, [by_close] {
            post(w::MenuSelect, 40001);
            post(w::KeyDown, 65);
            post(w::PushButton, Button, Dialog);
            post(w::FieldChanged, Field, Dialog);
            post(by_close ? w::CloseRequest : w::MenuSelect, by_close ? 0 : 40004);
            post(w::MenuSelect, 40001);
        });
        kit::run_form_loop(handle);
        std::vector<std::string> want = {"command 40001", "button 1003", "field 1002"};
        if (!by_close)
            want.push_back("command 40004");
        EXPECT_EQ(log, want);
        int itype = 0;
        w::Win_Message left;
        w::WMessagePeek(itype, left);
        EXPECT_EQ(itype, w::MenuSelect);
        EXPECT_EQ(left.value1, 40001);
        post(w::FieldChanged, Field, Dialog);
        w::WMessagePeek(itype, left);
        EXPECT_EQ(itype, 0) << "a field change queued after the loop";
    }
}

TEST_F(Form_Shell, TheTextViewEndsOnItsCloseAndDropsTheRest) {
    const std::string file = scratch("listing.txt");
    std::ofstream(file) << "line 1\nline 2\n";
    for (const auto ends : {kit::View_Ends::Viewer_Close, kit::View_Ends::Any_Close}) {
        const bool any = ends == kit::View_Ends::Any_Close;
        SCOPED_TRACE(any ? "any close" : "viewer's close");
        shown = closed_by_viewer = false;
        // A command, then the main window's close request, then the viewer closed as the user
        // closes it: all while the file is shown.
        w::WMessageLater(20, [this] {
            shown = top_titled("Listing") != nullptr;
            post(w::MenuSelect, 40001);
            post(w::CloseRequest, 0);
            w::WMessageLater(20, [this] {
                if (QWidget *v = top_titled("Listing")) {
                    closed_by_viewer = true;
                    v->close();
                }
            });
        });
        ASSERT_TRUE(kit::view_text_file(file, "Listing", ends));
        EXPECT_TRUE(shown);
        // The main window's close ended the view at once, or was dropped with the command.
        EXPECT_EQ(closed_by_viewer, !any);
        EXPECT_FALSE(top_titled("Listing"));
        int itype = 0;
        w::Win_Message left;
        w::WMessagePeek(itype, left);
        EXPECT_EQ(itype, 0);
        // The viewer's close step, where the view ended before it, finds nothing to close.
        QTest::qWait(60);
        drain();
    }
    EXPECT_FALSE(kit::view_text_file(file + ".none", "Listing"));
}

TEST(Form_Shell_Texts, HelpPagesAndMenuItems) {
    EXPECT_EQ(kit::tool_help_page("/k", '/', false, "orbisect"), "/k/Html/orbisect.html");
    EXPECT_EQ(kit::tool_help_page("C:\\k", '\\', true, "quevalt"), "C:\\k\\Help\\quevalt.chm");
    const kit::Menu_Item p = kit::menu_popup("Help", {kit::menu_item(40011, "Manual")}, "Help");
    EXPECT_EQ(p.id, 0);
    EXPECT_EQ(p.help, "Help");
    EXPECT_TRUE(p.enabled);
    ASSERT_EQ(p.children.size(), 1u);
    EXPECT_EQ(p.children[0].id, 40011);
    EXPECT_EQ(p.children[0].help, "");
}

} // namespace
