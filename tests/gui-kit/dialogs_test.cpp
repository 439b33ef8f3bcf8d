// Dialogs by number: companion tables, fields through edit formats, the read error state,
// grids of every cell kind, and their events through the message-fetch loop.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/gui_kit_test.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

// The pages are dialogs with numbers of their own, shown as tabs of the first. Their fields are
// reached through the page's number, not the parent's.
constexpr int Dlg = 500, Page_A = 501, Page_B = 502;
constexpr int F_Real = 1001, F_Int = 1002, F_Text = 1003, F_Check = 1004, F_Combo = 1005,
              F_Spin = 1006, F_Radio1 = 1007, F_Radio2 = 1008, F_Grid = 1010, F_Tab = 1020,
              F_Picture = 1030, F_Page_Real = 1101;

// Builds one dialog with many field kinds, which the tests share. The expected values below depend
// on these tables, so a changed range, format or entry changes the tests too.
void register_test_dialogs() {
    kit::Dialog_Resource d;
    d.number = Dlg;
    d.caption = "Test Dialog";
    // Labels that are never addressed carry 0. The buttons' numbers matter: 1 and 2 come back as
    // the exit button and in push button messages.
    d.fields = {{0, Field_Kind::Label, "Value"},
                {F_Real, Field_Kind::Real, ""},
                {F_Int, Field_Kind::Integer, ""},
                {F_Text, Field_Kind::String, ""},
                {F_Check, Field_Kind::Check_Box, "Refine"},
                {F_Combo, Field_Kind::Combo, ""},
                {F_Spin, Field_Kind::Spin, ""},
                {F_Radio1, Field_Kind::Radio, "A"},
                {F_Radio2, Field_Kind::Radio, "B"},
                {F_Grid, Field_Kind::Grid, ""},
                {F_Tab, Field_Kind::Tab, ""},
                {F_Picture, Field_Kind::Picture, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.checks = {{F_Check, 1}};
    d.companion.menus = {{F_Combo, {"Gaussian", "Lorentzian", "Pseudo-Voigt"}}};
    d.companion.tabs = {{F_Tab, {Page_A, Page_B}, {"Pattern", "Phase"}}};
    // The integer field is held to 1 to 10 when read, so a typed 25 comes back as 10. The spin
    // field stops at 5.
    d.companion.ranges = {{F_Int, 1, 10}, {F_Spin, 0, 5}};
    d.companion.lengths = {{F_Text, 8}};
    // Used when a value is put with an empty format: 1.5 then shows as "   1.50000", ten
    // characters wide.
    d.companion.formats = {{F_Real, "(f10.5)"}};
    // At most 20 rows, whatever a test asks for. The last column is held to -25 to 25, and the
    // names at the end label the first rows, so row 3 is headed "O1".
    d.companion.grids = {{F_Grid,
                          20,
                          {{Field_Kind::Real, 10, "x", "(f8.4)"},
                           {Field_Kind::Integer, 5, "n", ""},
                           {Field_Kind::String, 8, "label", ""},
                           {Field_Kind::Check_Box, 3, "ref", ""},
                           {Field_Kind::List, 8, "kind", ""},
                           {Field_Kind::Spin, 5, "m", "", -25, 25}},
                          4,
                          {"Pb", "S", "O1"}}};
    kit::register_dialog(d);
    // The page's real field has no format in any table, which is what the test of the shortest
    // digits relies on.
    kit::register_dialog({Page_A, "Page A", {{F_Page_Real, Field_Kind::Real, ""}}, {}});
    kit::register_dialog({Page_B, "Page B", {{0, Field_Kind::Label, "Nothing"}}, {}});
}

// Loads the shared dialog afresh for each test, so values, states and selections changed by one
// test don't reach the next.
class Dialogs : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        register_test_dialogs();
        // The dialog must be registered before it is loaded.
        w::WDialogLoad(Dlg);
    }
    void TearDown() override {
        w::WDialogUnload(Dlg);
        Kit_Test::TearDown();
    }
    // Static, so the capture-free functions handed to later() can call it while a modal dialog
    // runs.
    static QWidget *field(int id) { return w::detail::field_widget(Dlg, id); }
    // The cast is unchecked and relies on F_Grid being registered as a grid.
    static QTableWidget *table() { return static_cast<QTableWidget *>(field(F_Grid)); }
};

// An empty format means the field's own "(f10.5)". In "(f6.2)", -1234.5 would need the eight
// characters of "-1234.50", so the field drops the format and shows "-1234.5".
TEST_F(Dialogs, RealsShowTheirEditFormat) {
    const struct {
        float value;
        const char *format;
        const char *shown;
    } cases[] = {{1.5f, "", "   1.50000"},
                 {-0.25f, "", "  -0.25000"},
                 {2.0f, "(f8.3)", "   2.000"},
                 {0.0f, "(f6.2)", "  0.00"},
                 // Too wide for the format: the digits it needs, which read back, not stars.
                 {123456.0f, "", "123456.0"},
                 {-1234.5f, "(f6.2)", "-1234.5"},
                 {22586.9f, "(f8.4)", "22586.9"}};
    for (const auto &c : cases) {
        w::WDialogPutReal(F_Real, c.value, c.format);
        EXPECT_EQ(static_cast<QLineEdit *>(field(F_Real))->text().toStdString(), c.shown)
            << c.value << " " << c.format;
    }
    EXPECT_EQ(w::IRealToString(1.5f, "(f10.5)"), "   1.50000");
    // The plain conversion keeps to the width instead: six stars for a width of six. Only fields
    // and cells widen the text.
    EXPECT_EQ(w::IRealToString(-1234.5f, "(f6.2)"), "******");
    // A grid cell likewise, through its column's format ("  0.1250" for 0.125).
    w::WGridPutCellReal(F_Grid, 1, 1, 99999.5f);
    float back = 0;
    w::WGridGetCellReal(F_Grid, 1, 1, back);
    // With the column's "(f8.4)" this value would take ten characters, "99999.5000". Stars in the
    // cell could not be read back.
    EXPECT_EQ(back, 99999.5f);
    EXPECT_EQ(w::WInfoError(1), 0);
}

// Small and large values change to an exponent with a mantissa starting at 0.1: 0.0001 stays plain
// but 1.0e-5 becomes "0.1E-04", and 1234567 stays plain but 2.5e8 becomes "0.25E+09".
TEST_F(Dialogs, RealsWithoutAFormatShowTheFewestDigitsThatReadBack) {
    const struct {
        float value;
        const char *shown;
    } cases[] = {{0.02f, "0.02"},      {8.48f, "8.48"},           {1.0f, "1.0"},
                 {100.0f, "100.0"},    {-0.421658f, "-0.421658"}, {0.0f, "0.0"},
                 {1.5406f, "1.5406"},  {0.0001f, "0.0001"},       {1.0e-5f, "0.1E-04"},
                 {2.5e8f, "0.25E+09"}, {1234567.0f, "1234567.0"}};
    for (const auto &c : cases) {
        // F_Real has a format in the companion table, so the page's field is used here.
        w::WDialogSelect(Page_A);
        w::WDialogPutReal(F_Page_Real, c.value);
        const QLineEdit *e = static_cast<QLineEdit *>(w::detail::field_widget(Page_A, F_Page_Real));
        EXPECT_EQ(e->text().toStdString(), c.shown) << c.value;
        EXPECT_EQ(w::IRealToString(c.value, ""), c.shown);
    }
    // Whatever the value, the text reads back as the same single-precision number.
    for (float v = 1.0e-6f; v < 1.0e9f; v *= 1.7371f)
        for (float sign : {1.0f, -1.0f}) {
            // The odd factor gives some sixty values over fifteen decades with no round pattern.
            // The comparison below is exact, so a single lost digit fails it.
            const std::string t = w::IRealToString(sign * v, "");
            EXPECT_EQ(std::strtof(t.c_str(), nullptr), sign * v) << t;
        }
}

TEST_F(Dialogs, ReadsSetTheErrorStateThatTheQueryClears) {
    // The whole text must be one number: a leading blank is accepted, but a second number or a
    // decimal comma makes the read fail. A failed read gives -999 and sets the error.
    const struct {
        const char *text;
        float value;
        int error;
    } cases[] = {{"1.5", 1.5f, 0},
                 {" 2", 2.0f, 0},
                 {"", -999.0f, w::ErrNoNumber},
                 {"abc", -999.0f, w::ErrNoNumber},
                 {"1e3", 1000.0f, 0},
                 {"1.5 2", -999.0f, w::ErrNoNumber},
                 {"1,5", -999.0f, w::ErrNoNumber},
                 {"nan", -999.0f, w::ErrNoNumber},
                 // Beyond the single-precision range: no infinity is handed on.
                 {"1e400", -999.0f, w::ErrNoNumber},
                 {"-1e39", -999.0f, w::ErrNoNumber},
                 {"Inf", -999.0f, w::ErrNoNumber},
                 {"3.4e38", 3.4e38f, 0}};
    auto *e = static_cast<QLineEdit *>(field(F_Real));
    for (const auto &c : cases) {
        e->setText(c.text);
        // Starts at a value no case expects, so a read that leaves the variable alone is caught.
        float v = 7;
        w::WDialogGetReal(F_Real, v);
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        EXPECT_EQ(w::WInfoError(1), c.error) << '"' << c.text << '"';
        // The first query returned the error and cleared it, so the second finds none.
        EXPECT_EQ(w::WInfoError(1), 0);
    }
    // The state lasts until the query: a good read after a bad one keeps it.
    e->setText("x");
    float v;
    w::WDialogGetReal(F_Real, v);
    e->setText("3");
    w::WDialogGetReal(F_Real, v);
    EXPECT_EQ(v, 3.0f);
    // A caller can therefore read a whole set of fields and ask once at the end whether any of
    // them failed.
    EXPECT_EQ(w::WInfoError(1), w::ErrNoNumber);

    static_cast<QLineEdit *>(field(F_Int))->setText("25");
    int n = 0;
    w::WDialogGetInteger(F_Int, n);
    EXPECT_EQ(n, 10); // held inside its range
    // A fraction is refused, not cut to 2. The -999 is handed on as it is, although it lies
    // outside the field's range of 1 to 10.
    static_cast<QLineEdit *>(field(F_Int))->setText("2.5");
    w::WDialogGetInteger(F_Int, n);
    EXPECT_EQ(n, -999);
    EXPECT_EQ(w::WInfoError(1), w::ErrNoNumber);

    // Each call takes the next number and overwrites what it read with blanks, so the string keeps
    // its length. The second call passes the comma and reads 2e1 as 20; the third finds only "x"
    // and fails.
    std::string text = " 1.5, 2e1 x";
    EXPECT_EQ(w::INextReal(text), 1.5f);
    EXPECT_EQ(text, "    , 2e1 x");
    EXPECT_EQ(w::INextReal(text), 20.0f);
    EXPECT_EQ(w::INextReal(text), -999.0f);
    EXPECT_EQ(w::WInfoError(1), w::ErrNoNumber);
}

TEST_F(Dialogs, CompanionTablesAndFields) {
    // The fields in the order they were registered, labels left out.
    EXPECT_EQ(field(F_Real)->nextInFocusChain(), field(F_Int));
    EXPECT_EQ(field(F_Int)->nextInFocusChain(), field(F_Text));
    int state = 0;
    // No test has set the box yet: the 1 comes from the companion table.
    w::WDialogGetCheckBox(F_Check, state);
    EXPECT_EQ(state, 1);
    auto *combo = static_cast<QComboBox *>(field(F_Combo));
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(2).toStdString(), "Pseudo-Voigt");
    EXPECT_EQ(static_cast<QLineEdit *>(field(F_Text))->maxLength(), 8);
    EXPECT_EQ(static_cast<QSpinBox *>(field(F_Spin))->maximum(), 5);
    auto *tabs = static_cast<QTabWidget *>(field(F_Tab));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1).toStdString(), "Phase");
    // A page is addressed by selecting its number.
    w::WDialogSelect(Page_A);
    w::WDialogPutReal(F_Page_Real, 2.5f, "(f5.1)");
    float v = 0;
    w::WDialogGetReal(F_Page_Real, v);
    EXPECT_EQ(v, 2.5f);
    // Field calls act on the selected dialog, so the parent must be selected again before its tab
    // field is used.
    w::WDialogSelect(Dlg);
    w::WDialogSetTab(F_Tab, Page_B);
    int page = 0;
    w::WDialogGetTab(F_Tab, page);
    // The tab is reported by its page's dialog number, not by its position.
    EXPECT_EQ(page, Page_B);
    w::WDialogTabState(F_Tab, Page_A, w::Disabled);
    // Qt counts tabs from 0, so Page_A is tab 0.
    EXPECT_FALSE(tabs->isTabEnabled(0));

    const std::vector<std::string> shapes = {"Gauss  ", "Lorentz", "Voigt"};
    // Replaces the entries from the companion table: three entries with the second chosen. Choices
    // count from 1, so 2 is "Lorentz".
    w::WDialogPutMenu(F_Combo, shapes, 3, 2);
    int choice = 0;
    std::string name;
    w::WDialogGetMenu(F_Combo, choice, name);
    EXPECT_EQ(choice, 2);
    EXPECT_EQ(name, "Lorentz");
    // Eight characters, just the field's maximum length. The trailing blanks are gone when it is
    // read back.
    w::WDialogPutString(F_Text, "PbSO4   ");
    w::WDialogGetString(F_Text, name);
    EXPECT_EQ(name, "PbSO4");
    w::WDialogPutRadioButton(F_Radio2);
    int which = 0;
    // Asked through the first button of the group, the answer is the number of the button that is
    // on.
    w::WDialogGetRadioButton(F_Radio1, which);
    EXPECT_EQ(which, F_Radio2);
    w::WDialogFieldState(F_Real, w::ReadOnly);
    w::WDialogGetFieldState(F_Real, state);
    EXPECT_EQ(state, w::ReadOnly);
    w::WDialogFieldState(F_Real, w::Disabled);
    EXPECT_FALSE(field(F_Real)->isEnabled());
    // A picture field shows a PNG or BMP file.
    const std::string png = scratch("picture.bmp");
    QImage pic(40, 30, QImage::Format_RGB32);
    pic.fill(QColor(0, 255, 0));
    ASSERT_TRUE(pic.save(QString::fromStdString(png)));
    w::WDialogPutImage(F_Picture, png);
    ASSERT_NE(field(F_Picture), nullptr);
    const QPixmap shown = static_cast<QLabel *>(field(F_Picture))->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The centre is taken from the size of the shown picture, so the check doesn't depend on its
    // being 40 by 30.
    EXPECT_EQ(shown.toImage().pixelColor(shown.width() / 2, shown.height() / 2), QColor(0, 255, 0));
    // Trailing blanks are cut from the title, while the two blanks before the 1 stay.
    w::WDialogTitle("Atoms of Phase  1   ");
    EXPECT_EQ(w::detail::dialog_widget(Dlg)->windowTitle().toStdString(), "Atoms of Phase  1");
}

TEST_F(Dialogs, GridCellsOfEveryKindWithColoursAndStates) {
    w::WGridRows(F_Grid, 30); // held to the maximum of 20
    EXPECT_EQ(w::WGridInfoRows(F_Grid), 20);
    EXPECT_EQ(w::WGridInfoColumns(F_Grid), 6);
    EXPECT_EQ(table()->verticalHeaderItem(2)->text().toStdString(), "O1");
    // The grid calls take column then row, counted from 1; Qt's item takes row then column,
    // counted from 0. Column 1, row 2 is therefore item(1, 0).
    w::WGridPutCellReal(F_Grid, 1, 2, 0.125f);
    EXPECT_EQ(table()->item(1, 0)->text().toStdString(), "  0.1250");
    w::WGridPutCellInteger(F_Grid, 2, 2, 42);
    w::WGridPutCellString(F_Grid, 3, 2, "Pb1     ");
    w::WGridPutCellCheckBox(F_Grid, 4, 2, 1);
    const std::vector<std::string> kinds = {"Biso", "Bani"};
    // The list column has no entries from the companion table, so they are put before an option is
    // chosen. Option 2 is "Bani".
    w::WGridPutMenu(F_Grid, 5, kinds, 2);
    w::WGridPutCellOption(F_Grid, 5, 2, 2);
    w::WGridPutCellInteger(F_Grid, 6, 2, 3);
    float x = 0;
    int n = 0, check = 0, option = 0, m = 0;
    std::string label;
    w::WGridGetCellReal(F_Grid, 1, 2, x);
    w::WGridGetCellInteger(F_Grid, 2, 2, n);
    w::WGridGetCellString(F_Grid, 3, 2, label);
    w::WGridGetCellCheckBox(F_Grid, 4, 2, check);
    w::WGridGetCellMenu(F_Grid, 5, 2, option);
    w::WGridGetCellInteger(F_Grid, 6, 2, m);
    EXPECT_EQ(std::make_tuple(x, n, label, check, option, m),
              std::make_tuple(0.125f, 42, std::string("Pb1"), 1, 2, 3));
    // One query covers all six reads above, since an error from any of them would still be set.
    EXPECT_EQ(w::WInfoError(1), 0);
    // A spin cell keeps to its column's range.
    w::WGridPutCellInteger(F_Grid, 6, 3, 30);
    w::WGridGetCellInteger(F_Grid, 6, 3, m);
    // The 30 put into the cell is cut to the column's upper limit of 25.
    EXPECT_EQ(m, 25);
    // An empty cell is no number.
    w::WGridGetCellReal(F_Grid, 1, 7, x);
    EXPECT_EQ(x, -999.0f);
    EXPECT_EQ(w::WInfoError(1), w::ErrNoNumber);
    // Typed cells, read as reals and as integers (the integer column has no spin).
    const struct {
        const char *text;
        float real;
        int integer;
    } typed[] = {{" 2 ", 2.0f, 2},
                 {"abc", -999.0f, -999},
                 {"1,5", -999.0f, -999},
                 {"1e400", -999.0f, -999},
                 {"1e39", -999.0f, -999},
                 {"nan", -999.0f, -999},
                 {"2.5", 2.5f, -999},
                 {"3e9", 3e9f, -999},
                 {"-2147483648", -2147483648.0f, -2147483647 - 1}};
    // Both cells get the same text because the rules differ: "2.5" is a real but no integer, and
    // 3e9 fits a real but not an int. The smallest int is written as -2147483647 - 1 because
    // 2147483648 doesn't fit an int.
    for (const auto &c : typed) {
        table()->item(1, 0)->setText(c.text);
        table()->item(1, 1)->setText(c.text);
        w::WGridGetCellReal(F_Grid, 1, 2, x);
        EXPECT_EQ(x, c.real) << c.text;
        // The expected error is worked out from -999, so the table can't hold a row whose real
        // value is truly -999. The query also clears the state before the integer read.
        EXPECT_EQ(w::WInfoError(1), c.real == -999.0f ? w::ErrNoNumber : 0) << c.text;
        w::WGridGetCellInteger(F_Grid, 2, 2, n);
        EXPECT_EQ(n, c.integer) << c.text;
        EXPECT_EQ(w::WInfoError(1), c.integer == -999 ? w::ErrNoNumber : 0) << c.text;
    }

    // The first colour is the text's.
    w::WGridColourCell(F_Grid, 1, 2, kit::rgb(255, 0, 0), kit::rgb(255, 255, 255));
    EXPECT_EQ(table()->item(1, 0)->foreground().color(), QColor(255, 0, 0));
    w::WGridStateCell(F_Grid, 1, 2, w::ReadOnly);
    // Read-only takes away editing but leaves the cell enabled; disabled takes away the enabled
    // flag as well.
    EXPECT_TRUE(table()->item(1, 0)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(table()->item(1, 0)->flags() & Qt::ItemIsEditable);
    w::WGridStateCell(F_Grid, 4, 2, w::Disabled);
    EXPECT_FALSE(table()->item(1, 3)->flags() & Qt::ItemIsEnabled);
    // Sets the state of the whole column. A cell written afterwards, here in row 9, must have it
    // too.
    w::WGridState(F_Grid, 2, w::ReadOnly);
    w::WGridPutCellInteger(F_Grid, 2, 9, 1);
    EXPECT_FALSE(table()->item(8, 1)->flags() & Qt::ItemIsEditable);
    // A state set on one cell can be lifted again, which brings editing back.
    w::WGridStateCell(F_Grid, 1, 2, w::Enabled);
    EXPECT_TRUE(table()->item(1, 0)->flags() & Qt::ItemIsEditable);
}

TEST_F(Dialogs, EventsOfADialogDrivenByHand) {
    w::WGridRows(F_Grid, 8);
    // Field changes are reported only while this switch is on, so it must come before the moves in
    // the grid.
    w::WMessageEnable(w::FieldChanged, 1);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    flush();
    // The first move fixes the cell that is left, so that the second gives a message with a known
    // start.
    table()->setCurrentCell(0, 0);
    table()->setCurrentCell(4, 2); // row 5, column 3
    QTest::mouseClick(static_cast<QPushButton *>(field(1)), Qt::LeftButton);
    int itype = 0;
    w::Win_Message msg;
    bool grid_seen = false;
    // The moves may queue more than one field change, so messages are read until the button's. The
    // button was clicked last, so its message ends the loop.
    for (;;) {
        w::WMessage(itype, msg);
        if (itype == w::FieldChanged && msg.value1 == F_Grid && msg.value4 == 786437) {
            // The message carries both ends of the move: value3 the cell left, value4 the cell
            // entered.
            EXPECT_EQ(msg.value3, w::Grid_Cell(1, 1));
            EXPECT_EQ(msg.win, Dlg);
            grid_seen = true;
        }
        if (itype == w::PushButton)
            break;
    }
    EXPECT_TRUE(grid_seen);
    // The loop stops without fetching again, so msg still holds the button's message.
    EXPECT_EQ(msg.value1, 1);
    EXPECT_EQ(msg.win, Dlg);

    // Without the switch, field changes stay out of the queue.
    w::WMessageEnable(w::FieldChanged, 0);
    table()->setCurrentCell(1, 1);
    QTest::mouseClick(static_cast<QPushButton *>(field(2)), Qt::LeftButton);
    w::WMessage(itype, msg);
    // The very next message is the button's, which shows that the move in the grid queued nothing.
    EXPECT_EQ(itype, w::PushButton);
    EXPECT_EQ(msg.value1, 2);

    // A check box and the focus moving between fields.
    w::WMessageEnable(w::FieldChanged, 1);
    QTest::mouseClick(static_cast<QCheckBox *>(field(F_Check)), Qt::LeftButton);
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::FieldChanged);
    EXPECT_EQ(msg.value2, F_Check);
    // Switched off again, so that no field change can come ahead of the help request.
    w::WMessageEnable(w::FieldChanged, 0);

    // F1 is push button 9, the help request.
    QTest::keyClick(w::detail::dialog_widget(Dlg), Qt::Key_F1);
    w::WMessage(itype, msg);
    EXPECT_EQ(itype, w::PushButton);
    EXPECT_EQ(msg.value1, 9);
}

TEST_F(Dialogs, AModalShowRunsItsOwnLoopUntilAButton) {
    // Has to be arranged before the dialog is shown, because a modal show returns only once the
    // dialog has ended.
    later([] {
        static_cast<QLineEdit *>(field(F_Real))->setText("4.25");
        QTest::mouseClick(static_cast<QPushButton *>(field(1)), Qt::LeftButton);
    });
    w::WDialogShow(-1, -1, F_Real, w::Modal);
    EXPECT_EQ(w::WInfoDialog(w::ExitButton), 1);
    float v = 0;
    // The fields can still be read after the dialog has ended, until it is unloaded.
    w::WDialogGetReal(F_Real, v);
    EXPECT_EQ(v, 4.25f);
    // Nothing reached the program's queue.
    int itype = -1;
    // The modal loop consumed the click itself. A peek that gives type 0 means the queue is empty;
    // the -1 above shows that the peek really wrote it.
    w::Win_Message msg;
    w::WMessagePeek(itype, msg);
    EXPECT_EQ(itype, 0);

    later([] { w::detail::dialog_widget(Dlg)->close(); });
    w::WDialogShow(-1, -1, 0, w::Modal);
    // Closing the window counts as button 2, the same as Cancel.
    EXPECT_EQ(w::WInfoDialog(w::ExitButton), 2);
}

} // namespace

namespace {

TEST_F(Dialogs, ADialogOpensShowingItsGridsAndItsWholeTitle) {
    // The atoms of a phase over twelve columns, and two grids of nothing yet.
    kit::Dialog_Resource d;
    // Another test uses the same number, so each registers its own fields first and unloads the
    // dialog at its end.
    d.number = 510;
    d.caption = "List of Atoms of the phase 1: PbSO4 (Pnma), neutron data at 1.909 A";
    std::vector<kit::Grid_Column> columns;
    for (const char *h :
         {"Label", "Ntyp", "X", "Y", "Z", "B", "Occ", "In", "Fin", "N_t", "Spc", "Mult"})
        columns.push_back({Field_Kind::Real, 9, h, "(f9.5)"});
    d.fields = {{0, Field_Kind::Label, "Atoms"},        {1101, Field_Kind::Grid, ""},
                {0, Field_Kind::Label, "Anisotropic"},  {1102, Field_Kind::Grid, ""},
                {0, Field_Kind::Label, "Form factors"}, {1103, Field_Kind::Grid, ""},
                {1, Field_Kind::Push_Button, "OK"}};
    // The second and third grids take the first six and nine of the same columns. Their rows are
    // never set here, so they stay empty.
    d.companion.grids = {{1101, 200, columns, 8, {}},
                         {1102, 200, {columns.begin(), columns.begin() + 6}, 0, {}},
                         {1103, 200, {columns.begin(), columns.begin() + 9}, 0, {}}};
    kit::register_dialog(d);
    w::WDialogLoad(510);
    w::WGridRows(1101, 5);
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 12; ++c)
            w::WGridPutCellReal(1101, c, r, 0.1f * static_cast<float>(r + c));
    w::WDialogSize(400, 300); // smaller than its fields: they win
    w::WDialogShow(-1, -1, 0, w::Modeless);
    // Sizes and scroll ranges are settled only once the layout events have run, so nothing is
    // measured before this.
    flush();
    auto *atoms = static_cast<QTableWidget *>(w::detail::field_widget(510, 1101));
    auto *empty = static_cast<QTableWidget *>(w::detail::field_widget(510, 1102));
    // Every column and every row of the atoms in view, without scrolling.
    EXPECT_EQ(atoms->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(atoms->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(atoms->viewport()->height(), 5 * atoms->rowHeight(0));
    // The empty grids take no more than a row.
    EXPECT_LT(empty->height(), atoms->height() / 2);
    QDialog *dlg = w::detail::dialog_widget(510);
    // The title is longer than a small dialog would be wide, so the width has to allow for its
    // text.
    EXPECT_GT(dlg->width(),
              QFontMetrics(QApplication::font()).horizontalAdvance(dlg->windowTitle()));
    // Room given beyond that goes to the grid that has rows, none to the empty ones.
    const int atoms_height = atoms->height(), empty_height = empty->height();
    dlg->resize(dlg->width(), dlg->height() + 300);
    flush();
    // Of the 300 pixels added, at least 250 must reach this grid. The margin leaves room for
    // spacing, while the empty grid below must not change at all.
    EXPECT_GE(atoms->height(), atoms_height + 250);
    EXPECT_EQ(empty->height(), empty_height);
    w::WDialogUnload(510);

    // A size asked for that is larger than the fields need holds.
    kit::register_dialog({511, "Small", {{0, Field_Kind::Label, "Nothing"}}, {}});
    w::WDialogLoad(511);
    w::WDialogSize(700, 500);
    w::WDialogShow(-1, -1, 0, w::Modeless);
    flush();
    // The size asked for is a lower limit for the shown dialog, just as the needs of its fields
    // are.
    EXPECT_GE(w::detail::dialog_widget(511)->width(), 700);
    EXPECT_GE(w::detail::dialog_widget(511)->height(), 500);
    w::WDialogUnload(511);
}

// Two runs of radio buttons in one dialog are two groups; an option chosen keeps the entries.
TEST_F(Dialogs, RadioRunsAreGroupsOfTheirOwnAndOptionsKeepTheEntries) {
    // The label between the second and third button ends the first run, so 2001 and 2002 form one
    // group, 2003 and 2004 the other.
    kit::register_dialog({503,
                          "Two groups",
                          {{2001, Field_Kind::Radio, "Xray"},
                           {2002, Field_Kind::Radio, "Neutron"},
                           {0, Field_Kind::Label, "Source"},
                           {2003, Field_Kind::Radio, "Default"},
                           {2004, Field_Kind::Radio, "File"}},
                          {}});
    w::WDialogLoad(503);
    w::WDialogPutRadioButton(2002);
    w::WDialogPutRadioButton(2004);
    // The click turns off 2004, its partner, but must leave 2002 on in the first group.
    static_cast<QAbstractButton *>(w::detail::field_widget(503, 2003))->click();
    int first = 0, second = 0;
    w::WDialogGetRadioButton(2001, first);
    w::WDialogGetRadioButton(2003, second);
    EXPECT_EQ(first, 2002);
    EXPECT_EQ(second, 2003);
    w::WDialogUnload(503);
    // The calls above went to dialog 503, now unloaded, so the shared dialog is selected again.
    w::WDialogSelect(Dlg);
    // Only the choice changes. The three entries from the companion table must still be there.
    w::WDialogPutOption(F_Combo, 3);
    int choice = 0;
    std::string name;
    w::WDialogGetMenu(F_Combo, choice, name);
    EXPECT_EQ(choice, 3);
    EXPECT_EQ(name, "Pseudo-Voigt");
    EXPECT_EQ(static_cast<QComboBox *>(field(F_Combo))->count(), 3);
}

TEST_F(Dialogs, RowsLayFieldsSideBySideAndLabelsShowTheirColour) {
    // These numbers hold within this dialog only. The patch is a label but has a number, because a
    // label with 0 could not be coloured or found.
    constexpr int Rows = 510, Name = 1, Pick = 2, Patch = 3, Below = 4, Close = 5;
    kit::register_dialog({Rows,
                          "Rows",
                          {{Name, Field_Kind::String, ""},
                           {Pick, Field_Kind::Push_Button, "Pick"},
                           {Patch, Field_Kind::Label, "    "},
                           {Below, Field_Kind::String, ""},
                           {Close, Field_Kind::Push_Button, "Close"}},
                          {}});
    // Works on a copy of the registered dialog, which takes effect only when it is registered
    // again. Both steps have to come before the load.
    auto d = *kit::find_dialog(Rows);
    d.companion.rows = {{{Name, Pick, Patch}}};
    kit::register_dialog(d);
    w::WDialogLoad(Rows);
    w::WDialogShow(-1, -1, 0, w::Modeless);
    flush();
    // Compares vertical centres, since an edit field, a button and a label in one line may differ
    // in height. Mapping to the window makes positions from different parents comparable.
    const auto y = [](int id) {
        QWidget *f = w::detail::field_widget(Rows, id);
        return f->mapTo(f->window(), QPoint(0, f->height() / 2)).y();
    };
    EXPECT_EQ(y(Name), y(Pick)); // the button stays in its line
    EXPECT_EQ(y(Name), y(Patch));
    EXPECT_LT(y(Pick), y(Below));
    EXPECT_GT(y(Close), y(Below)); // a button of no line goes to the button line
    // The colour is packed as red + 256 * green + 65536 * blue, so 255 + 256 * 128 is red 255,
    // green 128 and blue 0.
    w::WDialogColour(Patch, 0, 255 + 256 * 128);
    const QWidget *patch = w::detail::field_widget(Rows, Patch);
    // A label doesn't paint its window colour unless it fills its background, so the palette alone
    // would show nothing.
    EXPECT_TRUE(patch->autoFillBackground());
    EXPECT_EQ(patch->palette().color(QPalette::Window), QColor(255, 128, 0));
    w::WDialogUnload(Rows);
}

} // namespace
