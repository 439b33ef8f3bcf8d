// The hkl-dependent shifts of a phase: PbSO4 with shift models set in the model, the use box,
// rules counted, Laue classes placed by position, all-or-nothing storing, saved and read back.
#include "editor/dialogs/shift_parameters_dialog.h"

#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Checks the shift dialog against the model: tests fill the tables with with_shifts, open the
// dialog, edit cells page by page and press OK or Cancel. Ishif holds the kind of model and the
// parameters from 64 on hold its values, so most checks read those two together. The helpers
// select the page they work on first, since the grid calls act on the selected dialog. A press
// gives true while the dialog stays open.
class Shift_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Shift_Info_Dialog;
    void open_pbso4() { open_example("pbso4n", "pbso4n"); }
    // Parameter s of phase 1 in pattern 1, by reference, so tests can set it as well as read it.
    static float &value(int s) { return t::Phase_Param_Table.value(1, s, 1); }
    static float &code(int s) { return t::Phase_Param_Table.code(1, s, 1); }
    static bool press(int button) {
        return v::Shift_Parameters_Message(w::PushButton, message(D, button));
    }
    static void put(int page, int grid, int column, int row, const char *text) {
        w::WDialogSelect(page);
        w::WGridPutCellString(grid, column, row, text);
    }
    static std::string cell(int page, int grid, int column, int row = 1) {
        w::WDialogSelect(page);
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    static std::string heading(int grid, int column) {
        auto *g = qobject_cast<QTableWidget *>(
            lkrn_winteracter::detail::field_widget(v::Shf_General_Page, grid));
        auto *h = g ? g->horizontalHeaderItem(column - 1) : nullptr;
        return h ? h->text().toStdString() : "<none>";
    }
    // Sends the FieldChanged message itself after setting the box, so that the handler reacts to
    // the new state.
    static void use(int on) {
        w::WDialogSelect(D);
        w::WDialogPutCheckBox(v::Shf_In_Use, on);
        v::Shift_Parameters_Message(w::FieldChanged, message(D, v::Shf_In_Use));
    }
    static void front(int page) {
        w::WDialogSelect(D);
        w::WDialogSetTab(v::Shf_Tabs, page);
    }
    // Row r gets a 1 in column r and 0 in the other four, then the shift in column 6: row 2 reads
    // 0 1 0 0 0. This keeps the rules distinct for rows 1 to 5.
    static void put_rule(int row, const char *shift) {
        for (int c = 1; c <= 5; ++c)
            put(v::Shf_Rules_Page, v::Shf_Rules, c, row, c == row ? "1" : "0");
        put(v::Shf_Rules_Page, v::Shf_Rules, 6, row, shift);
    }
    // Parameters 64 to 84 become 0.01 to 0.21, a different value for each position, so a value
    // shown or stored in the wrong place is noticed.
    void with_shifts(int mods) {
        t::Phase_Header(1).Sol = 1;
        t::Ishif(1) = mods;
        for (int k = 1; k <= 21; ++k)
            value(63 + k) = 0.01f * static_cast<float>(k);
    }
};

TEST_F(Shift_Dialog_Test, Title) {
    EXPECT_EQ(v::Shift_Parameters_Title(1, 2), "HKL Shifts: Phase  1   Pattern  2");
}

TEST_F(Shift_Dialog_Test, UnusedShiftsStoreOnlyTheSwitch) {
    open_pbso4();
    with_shifts(-2);
    // Has to follow with_shifts, which sets Sol to 1.
    t::Phase_Header(1).Sol = 0;
    t::Shift_Conditions(1)[0] = {1, 0, 0, 2, 0};
    value(38) = 0.1f;
    v::Open_Shift_Parameters_Dialog(1, 1);
    EXPECT_FALSE(enabled(D, v::Shf_Coefficients));
    EXPECT_FALSE(enabled(D, v::Shf_Tabs));
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Sol, 0);
    EXPECT_EQ(t::Ishif(1), -2);
    // The condition and the parameter set above survive OK: with the box off, the model is neither
    // cleared nor rewritten.
    EXPECT_FLOAT_EQ(value(38), 0.1f);
    EXPECT_EQ(t::Shift_Conditions(1)[0][3], 2);
}

TEST_F(Shift_Dialog_Test, RulesCountedAndTheAxisStoredNegative) {
    open_pbso4();
    with_shifts(0);
    v::Open_Shift_Parameters_Dialog(1, 1);
    EXPECT_FALSE(enabled(D, v::Shf_Tabs));
    // Sol is on but Ishif is 0, so there is no model to show, and OK asks for an axis vector.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some cells are undefined in axis vector");
    // The box is already on; turning it off and on again is what enables the tabs here.
    use(0);
    use(1);
    EXPECT_TRUE(enabled(D, v::Shf_Tabs));
    front(v::Shf_Rules_Page);
    put_rule(1, "0.5");
    EXPECT_TRUE(press(1));
    // One rule is too few, while two are accepted below.
    EXPECT_EQ(boxes().back(), "Error Message: Insufficient number of relations");
    EXPECT_EQ(t::Ishif(1), 0);
    // Still the value from with_shifts, not the 0.5 typed in rule 1: the refused OK stored
    // nothing.
    EXPECT_FLOAT_EQ(value(64), 0.01f);
    put_rule(2, "-0.25");
    EXPECT_FALSE(press(1));
    // The number of rules is stored negated, so two rules give -2.
    EXPECT_EQ(t::Ishif(1), -2);
    // Indices count from 0 here: the second rule's second condition, the 1 that put_rule placed in
    // column 2.
    EXPECT_EQ(t::Shift_Conditions(1)[1][1], 1);
    EXPECT_FLOAT_EQ(value(65), -0.25f);
    EXPECT_EQ(t::Phase_Header(1).More, 1); // the line that carries Sol
    save_and_reopen();
    EXPECT_EQ(t::Phase_Header(1).Sol, 1);
    EXPECT_EQ(t::Ishif(1), -2);
    EXPECT_FLOAT_EQ(value(64), 0.5f);

    // The cosine axis shows as the sine one and is stored so.
    t::Ishif(1) = 1;
    t::Shift_Axis(1) = {0.0f, 0.0f, 1.0f, 0.0f};
    v::Open_Shift_Parameters_Dialog(1, 1);
    EXPECT_EQ(cell(v::Shf_Axis_Page, v::Shf_Axis, 3), "  1.0000");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Ishif(1), -1);
}

// A mistyped cell in a rule row is refused, where an empty one ends the rules: the rows
// after it are not dropped unseen.
TEST_F(Shift_Dialog_Test, AMistypedRuleIsRefusedNotTheEndOfTheRules) {
    const struct {
        int row, column;
        // The cases cover letters in a condition, a comma in a shift, a fraction where a condition
        // is a whole number, and a shift too large for a double.
        const char *text;
    } cases[] = {{2, 3, "abc"}, {2, 6, "1,5"}, {3, 1, "2.5"}, {1, 6, "1e400"}};
    open_pbso4();
    with_shifts(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Opened afresh for each case, so no bad cell is carried over from the one before.
        v::Open_Shift_Parameters_Dialog(1, 1);
        use(1);
        front(v::Shf_Rules_Page);
        for (int r = 1; r <= 3; ++r)
            put_rule(r, "0.5");
        put(v::Shf_Rules_Page, v::Shf_Rules, c.column, c.row, c.text);
        EXPECT_TRUE(press(1));
        EXPECT_EQ(boxes().back(), "Error Message: Some cells are undefined");
        // Row 3 matters most: ending the rules there would have stored -2 from the two good rows
        // above it.
        EXPECT_EQ(t::Ishif(1), 0);
        EXPECT_FALSE(press(2));
    }
    // An emptied cell in row 3 ends the rules at two.
    v::Open_Shift_Parameters_Dialog(1, 1);
    use(1);
    front(v::Shf_Rules_Page);
    for (int r = 1; r <= 3; ++r)
        put_rule(r, "0.5");
    put(v::Shf_Rules_Page, v::Shf_Rules, 6, 3, "");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Ishif(1), -2);
}

TEST_F(Shift_Dialog_Test, LaueClassesPlacedByPosition) {
    open_pbso4();
    with_shifts(102);
    v::Open_Shift_Parameters_Dialog(1, 1);
    w::WDialogSelect(v::Shf_General_Page);
    // Each value takes two columns, so 26 columns are 13 values, the nth in column 2n - 1.
    EXPECT_EQ(w::WGridInfoColumns(v::Shf_General), 26);
    EXPECT_EQ(heading(v::Shf_General, 7), "D2_101");
    EXPECT_EQ(heading(v::Shf_General, 21), "D4_121");
    EXPECT_EQ(cell(v::Shf_General_Page, v::Shf_General, 7), "     0.04000");
    // Column 9 is the fifth value but shows 0.07, position 7: this class skips positions 5 and 6.
    // Likewise column 25, the 13th value, comes from position 15.
    EXPECT_EQ(cell(v::Shf_General_Page, v::Shf_General, 9), "     0.07000");
    EXPECT_EQ(cell(v::Shf_General_Page, v::Shf_General, 25), "     0.15000");
    // "6/mmm": five values to positions 1, 2 and 7-9; an empty one stores nothing.
    w::WDialogSelect(v::Shf_General_Page);
    w::WDialogPutOption(v::Shf_Laue, 13);
    // The handler rebuilds the grid for the new class, so cells are filled only after this
    // message.
    v::Shift_Parameters_Message(w::FieldChanged, message(D, v::Shf_Laue));
    w::WDialogSelect(v::Shf_General_Page);
    EXPECT_EQ(w::WGridInfoColumns(v::Shf_General), 10);
    // Column 3 is the second value, at position 2, which is parameter 65.
    put(v::Shf_General_Page, v::Shf_General, 3, 1, "");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some Cells are undefined");
    // The new class is not stored either while a cell is missing.
    EXPECT_EQ(t::Ishif(1), 102);
    put(v::Shf_General_Page, v::Shf_General, 3, 1, "0.3");
    EXPECT_FALSE(press(1));
    // Option 13 is stored as 112; opening the dialog again must turn 112 back into option 13.
    EXPECT_EQ(t::Ishif(1), 112);
    EXPECT_FLOAT_EQ(value(65), 0.3f);
    EXPECT_FLOAT_EQ(value(68), 0.05f); // position 5, not in the class, untouched
    save_and_reopen();
    EXPECT_EQ(t::Ishif(1), 112);
    v::Open_Shift_Parameters_Dialog(1, 1);
    w::WDialogSelect(v::Shf_General_Page);
    int k = 0;
    w::WDialogGetMenu(v::Shf_Laue, k);
    EXPECT_EQ(k, 13);
    EXPECT_FALSE(press(2));
}

TEST_F(Shift_Dialog_Test, OpensFromItsButton) {
    open_pbso4();
    v::Open_Refinement_Dialog();
    std::string title;
    // Set up before the button message, since the shift dialog opens and closes inside that call.
    press_later(D, 2, [&] { title = title_of(D); });
    // The message names the phase's page, where the button sits, not the refinement dialog itself;
    // page index 0 belongs to phase 1.
    EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                      message(v::Refinement_Phase_Pages[0], v::Ref_Hkl_Shifts)));
    EXPECT_EQ(title, "HKL Shifts: Phase  1   Pattern  1");
}

} // namespace
