// The atoms dialogs of LaMnO3's magnetic phase: moment titles by the signs, the coefficient
// form of Isy -2, and the moments and codes saved unchanged.
#include "editor/dialogs/magnetic_atoms_dialog.h"

#include <QStyle>
#include <QTableWidget>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/conical_atoms_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Drives the atoms dialogs of the magnetic phase without a user: a test opens the two-phase
// example, changes header fields or grid cells, sends a button or field message, then reads the
// engine tables back. Those tables are shared state, so what one opening stores is what the next
// one shows. Button 1 is OK, which stores, and button 2 is Cancel. Further down the same phase is
// switched to a conical moment, which brings up another dialog with its own grid and the same
// rules for OK.
class Magnetic_Atoms_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Magnetic_Atoms_Info_Dialog;
    // Returns the dialog's own answer: false once it is done, true while it stays open. An
    // accepted OK is therefore checked with EXPECT_FALSE.
    static bool press(int button) {
        return v::Magnetic_Atoms_Message(w::PushButton, message(D, button));
    }
    static std::string heading(int grid, int column) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(D, grid));
        auto *h = g->horizontalHeaderItem(column - 1);
        return h ? h->text().toStdString() : "<none>";
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
};

TEST_F(Magnetic_Atoms_Test, TitlesAndTheCoefficientForm) {
    open_example("lamno3n", "lamno3n_two_phases");
    ASSERT_EQ(t::Phase_Header(2).Jbt, 1);
    // The sign of Jbt picks the moment title, Rx or Re[M]. Isy -2 with Jbt 1 moves the input to
    // the other grid, whose first title turns from B11 to C1.
    const struct {
        int jbt, isy;
        bool moments;
        const char *moment_title, *other_title, *other_label;
    } cases[] = {{1, -1, true, "Rx", "B11", "Other Parameters"},
                 {-1, 0, true, "Re[M]", "B11", "Other Parameters"},
                 {1, -2, false, "Rx", "C1", "Basis Functions Coefficients"}};
    for (const auto &c : cases) {
        // Both fields are written in every pass, before the dialog opens, because the changes of
        // the previous case are still in the header.
        t::Phase_Header(2).Jbt = c.jbt;
        t::Phase_Header(2).Isy = c.isy;
        v::Open_Magnetic_Atoms_Dialog(2);
        EXPECT_EQ(enabled(D, v::Mg_Moment_Grid), c.moments) << c.jbt << " " << c.isy;
        EXPECT_EQ(heading(v::Mg_Moment_Grid, 1), c.moment_title) << c.jbt << " " << c.isy;
        EXPECT_EQ(heading(v::Mg_Other_Grid, 1), c.other_title) << c.jbt << " " << c.isy;
        EXPECT_EQ(text_of(D, v::Mg_Other_Label), c.other_label);
        // The coefficient C1 is slot 6, the moment Rx otherwise.
        EXPECT_EQ(cell(c.moments ? v::Mg_Moment_Grid : v::Mg_Other_Grid, 1, 1), "   3.00000");
        // The moment grid stays disabled in the coefficient form whatever the count.
        w::WDialogPutInteger(v::At_Count, 2);
        // The count is put first and the change then reported by hand, so the handler runs with
        // the new count of 2 in place.
        v::Magnetic_Atoms_Message(w::FieldChanged, message(D, v::At_Count));
        EXPECT_EQ(enabled(D, v::Mg_Moment_Grid), c.moments);
        EXPECT_FALSE(press(2));
    }
}

TEST_F(Magnetic_Atoms_Test, MomentsAndCodesSavedUnchanged) {
    open_example("lamno3n", "lamno3n_two_phases");
    // Both tables are taken before the dialog opens, so the comparison after OK covers slots that
    // the dialog does not show as well.
    const auto values = t::Atom_Param_Table.values;
    const auto codes = t::Atom_Param_Table.codes;
    v::Open_Magnetic_Atoms_Dialog(2);
    // Rows are numbered within the phase, while the tables count atoms over the whole file: row 1
    // here is atom 5 below.
    EXPECT_EQ(row_label(D, v::Mg_Moment_Grid, 1), "Atom #  1");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Atom_Param_Table.values, values);
    EXPECT_EQ(t::Atom_Param_Table.codes, codes);
    // An edited rotation number is stored.
    v::Open_Magnetic_Atoms_Dialog(2);
    w::WGridPutCellInteger(v::Mg_Grid, 3, 1, 2);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Mag(5), 2);
    v::Open_Magnetic_Atoms_Dialog(2);
    // The 2 is replaced by 1 before the file is saved, so the kstr run below works with 1.
    w::WGridPutCellInteger(v::Mg_Grid, 3, 1, 1);
    EXPECT_FALSE(press(1));
    save_and_reopen();
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(5, 6), 3.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(5, 6), 121.0f);
    // kstr runs on the file just saved; its output is printed only if the status is not 0.
    const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n_two_phases"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

// The species of LaMnO3's Mn, "MMN3", fills its four characters with wide capitals: its
// column shows it whole.
TEST_F(Magnetic_Atoms_Test, ASpeciesOfWideCapitalsShowsWhole) {
    open_example("lamno3n", "lamno3n_two_phases");
    v::Open_Magnetic_Atoms_Dialog(2);
    auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(D, v::Mg_Grid));
    // This has to be an ASSERT, since the lines below dereference the table.
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(cell(v::Mg_Grid, 2, 1), "MMN3");
    // Qt's item views keep this margin on each side of a cell's text, so it counts twice below. A
    // style margin of 2 gives 3 a side and 6 in all.
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    for (int c : {1, 2})
        EXPECT_GE(g->columnWidth(c - 1),
                  g->fontMetrics().horizontalAdvance(g->item(0, c - 1)->text()) + 2 * margin)
            << cell(v::Mg_Grid, c, 1);
    EXPECT_FALSE(press(2));
}

TEST_F(Magnetic_Atoms_Test, OpensFromThePhasePage) {
    open_example("lamno3n", "lamno3n_two_phases");
    v::Open_Refinement_Dialog();
    w::Win_Message tab = message(v::Refinement_Info_Dialog, v::Ref_Phase_Tabs);
    // The message carries the page that was picked; index 1 is the second phase's page, so the
    // atoms button then acts on phase 2.
    tab.value2 = v::Refinement_Phase_Pages[1];
    v::Refinement_Message(w::TabChanged, tab);
    std::string title;
    // Set up before the button message, because the atoms dialog opens and closes within that
    // call. The title must be read while the dialog is still up.
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    EXPECT_EQ(title, "Atoms Information: Phase  2");
}

} // namespace

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Adds nothing to its base; it only gives the conical tests their own suite name.
class Conical_Atoms_Test : public Dialog_Test {};

// The Mn of LaMnO3's magnetic phase taken as a conical moment: its moment and cone values,
// stored on OK only when every cell reads.
TEST_F(Conical_Atoms_Test, ConeValuesStoredWhenAllRead) {
    open_example("lamno3n", "lamno3n_two_phases");
    // Changed before the refinement dialog opens: with Jbt 5 the same atoms button leads to the
    // conical dialog instead.
    t::Phase_Header(2).Jbt = 5;
    // Cone grid columns come in pairs of value and tick, with values from slot 6 on: column 1 is
    // slot 6, column 3 slot 7 and column 9 slot 10.
    t::Atom_Param_Table.value(5, 10) = 45.0f;
    v::Open_Refinement_Dialog();
    w::Win_Message tab = message(v::Refinement_Info_Dialog, v::Ref_Phase_Tabs);
    tab.value2 = v::Refinement_Phase_Pages[1];
    v::Refinement_Message(w::TabChanged, tab);
    std::string moment, cone, title;
    press_later(v::Conical_Atoms_Info_Dialog, 2, [&] {
        title = title_of(v::Conical_Atoms_Info_Dialog);
        w::WGridGetCellString(v::Cn_Cone_Grid, 1, 1, moment);
        w::WGridGetCellString(v::Cn_Cone_Grid, 9, 1, cone);
    });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    EXPECT_EQ(title, "Atoms Information: Phase  2");
    EXPECT_EQ(moment, "   3.00000");
    EXPECT_EQ(cone, "  45.00000");
    EXPECT_FALSE(v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, 2)));

    v::Open_Conical_Atoms_Dialog(2);
    w::WGridPutCellString(v::Cn_Cone_Grid, 3, 1, "");
    // A good edit beside the empty cell: if OK stored cell by cell, slot 10 would turn to 30
    // although the message refuses the grid.
    w::WGridPutCellString(v::Cn_Cone_Grid, 9, 1, "30");
    EXPECT_TRUE(v::Conical_Atoms_Message(w::PushButton, message(v::Conical_Atoms_Info_Dialog, 1)));
    EXPECT_EQ(boxes().back(), "Error Message: Some Cells are undefined");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(5, 10), 45.0f);
    // The refused dialog is still open with its edits, so the 30 in column 9 need not be typed
    // again.
    w::WGridPutCellString(v::Cn_Cone_Grid, 3, 1, "0.1");
    w::WGridPutCellCheckBox(v::Cn_Cone_Grid, 10, 1, 1);
    EXPECT_FALSE(v::Conical_Atoms_Message(w::PushButton, message(v::Conical_Atoms_Info_Dialog, 1)));
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(5, 10), 30.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(5, 10), 1.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(5, 7), 0.1f);
    // A newly ticked cell gets code 1.0, but a code that was already set keeps its number.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(5, 6), 121.0f);
}

} // namespace
