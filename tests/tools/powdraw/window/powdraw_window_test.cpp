// Powdraw's window: the atoms grid follows the spinner, Pattern Calculation starts the plotter
// on the pattern file, View Results shows the listing.
#include <QAction>
#include <QTableWidget>
#include <QToolBar>

#include <filesystem>

#include "tests/support/gui_kit_test.h"
#include "tools/powdraw/powdraw.h"
#include "tools/powdraw/window/powdraw_window.h"

namespace pw = lkrn_powdraw_window;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;

namespace {

class PowdrawWindow : public lkrn_test_support::Kit_Test {
protected:
    fs::path old;
    void SetUp() override {
        Kit_Test::SetUp();
        old = fs::current_path();
        const std::string dir = scratch("work");
        fs::create_directories(dir);
        fs::current_path(dir);
        pw::Powdraw_Open_Window();
    }
    void TearDown() override {
        fs::current_path(old);
        Kit_Test::TearDown();
    }
    static bool command(int id) {
        w::Win_Message m;
        m.value1 = id;
        return pw::Powdraw_Handle(w::MenuSelect, m);
    }
    static void changed(int field) {
        w::Win_Message m;
        m.value1 = m.value2 = field;
        pw::Powdraw_Handle(w::FieldChanged, m);
    }
    static QTableWidget *atoms_grid() {
        QWidget *f = w::detail::field_widget(pw::Dialog_Main, pw::F_Atoms);
        if (auto *t = qobject_cast<QTableWidget *>(f))
            return t;
        return f ? f->findChild<QTableWidget *>() : nullptr;
    }
    void answer_path(const std::string &path) {
        lkrn_gui_kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
};

TEST_F(PowdrawWindow, AtomRowsFollowTheSpinner) {
    command(pw::Cmd_New);
    w::WDialogPutInteger(pw::F_Natoms, 12);
    changed(pw::F_Natoms);
    QTableWidget *g = atoms_grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rowCount(), 12);
    for (int r = 0; r < 12; ++r)
        EXPECT_TRUE(g->item(r, 0)->flags() & Qt::ItemIsEditable) << r;
    w::WDialogPutInteger(pw::F_Natoms, 3);
    changed(pw::F_Natoms);
    EXPECT_EQ(w::WGridInfoRows(pw::F_Atoms), 9);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(bool(g->item(r, 2)->flags() & Qt::ItemIsEditable), r < 3) << r;
}

TEST_F(PowdrawWindow, CalculationStartsThePlotterAndViewShowsTheListing) {
    // Template saved as abc.lkf, read back into the dialog; the calculation reads the fields.
    answer_path((fs::current_path() / "abc.lkf").string());
    command(pw::Cmd_Template);
    EXPECT_EQ(lkrn_powdraw::State.code, "abc");
    int n = 0;
    w::WDialogGetInteger(pw::F_Natoms, n);
    EXPECT_EQ(n, 3);
    w::WGridPutCellReal(pw::F_Range, 3, 1, 60.0f);
    lkrn_gui_kit::Kit_Answer started;
    answers.push_back(started);
    EXPECT_TRUE(command(pw::Cmd_Calculate));
    ASSERT_FALSE(asked().empty());
    const auto &run = asked().back();
    EXPECT_EQ(run.kind, lkrn_gui_kit::Ask_Kind::Process);
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"curvista-2006", "abc_powdraw.dat"}));
    EXPECT_FALSE(run.wait);
    EXPECT_TRUE(fs::exists("abc_powdraw.dat"));
    EXPECT_TRUE(fs::exists("abc.powder"));
    // While the listing is shown, a command of the main window is taken and lost; closing
    // the editor ends View Results.
    bool shown = false;
    later(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == "Powdraw Text Editor") {
                    shown = true;
                    w::Win_Message exit;
                    exit.value1 = pw::Cmd_Exit;
                    w::detail::post(w::MenuSelect, exit);
                    top->close();
                }
        },
        50);
    EXPECT_TRUE(command(pw::Cmd_View));
    EXPECT_TRUE(shown);
    flush();
    for (int itype = 1; itype != 0;) {
        w::Win_Message m;
        w::WMessagePeek(itype, m);
        EXPECT_NE(itype, w::MenuSelect) << "a command left after the editor closed";
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->windowTitle() == "Powdraw Text Editor");
    EXPECT_FALSE(command(pw::Cmd_Exit));
}

TEST_F(PowdrawWindow, ToolbarSendsTheMenuCommands) {
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), pw::Toolbar_Main);
    QToolBar *bar = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = top->findChild<QToolBar *>())
            bar = b;
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> tips;
    QAction *exit = nullptr, *save = nullptr;
    for (QAction *a : bar->actions()) {
        tips.push_back(a->isSeparator() ? "|" : a->toolTip().toStdString());
        if (a->toolTip() == "Exit of the program")
            exit = a;
        if (a->toolTip() == "Save file")
            save = a;
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"New File", "Open file", "Close file", "Save file",
                                              "Print file", "|", "Pattern calculation", "|", "Help",
                                              "|", "Exit of the program"}));
    // Closed at start: Save is off on the bar as in the menu.
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    command(pw::Cmd_New);
    EXPECT_TRUE(save->isEnabled());
    ASSERT_NE(exit, nullptr);
    drain();
    exit->trigger();
    int itype = 0;
    w::Win_Message m;
    w::WMessage(itype, m);
    ASSERT_EQ(itype, w::MenuSelect);
    EXPECT_FALSE(pw::Powdraw_Handle(itype, m));
}

} // namespace
