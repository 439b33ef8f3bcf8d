// The atoms dialog on the PbSO4 model: its rows and colours, boxes read back into codes that
// the writer numbers and kstr refines, thermal kinds, SASH shapes, all-or-nothing storing,
// and the atoms of later phases kept in place when a phase's count changes.
#include "editor/dialogs/atoms_dialog.h"

#include <QTableWidget>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/resize/resize.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Drives the atoms dialog by writing cells and sending the messages a click or change would
// produce, then checks the engine tables and often the saved file. Atoms, parameters, rows and
// columns count from 1 in these calls. The helpers that write cells and read boxes act on the
// current dialog, so a test opens the atoms dialog before calling them. Edits reach the tables
// when button 1 (OK) is accepted, and button 2 (Cancel) drops them. Where the file matters, a test
// goes on through save_and_reopen(), and some then run kstr on the result.
class Atoms_Dialog_Test : public Dialog_Test {
protected:
    // True while the dialog stays open, false once it has closed. So false from press(1) means the
    // edits were stored, and true means OK refused them.
    static bool press(int button) {
        return v::Atoms_Message(w::PushButton, message(v::Atoms_Info_Dialog, button));
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WDialogSelect(v::Atoms_Info_Dialog);
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    static void put(int grid, int column, int row, const std::string &text) {
        w::WGridPutCellString(grid, column, row, text);
    }
    static int box(int grid, int column, int row) {
        int s = 0;
        w::WGridGetCellCheckBox(grid, column, row, s);
        return s;
    }
    // Goes past the kit's calls to the Qt item, where colour and flags can be read. The kit counts
    // cells from 1 and Qt from 0, so column 9 of row 1 is Qt's item(0, 8). Null when the field is
    // no table or the cell has no item.
    static QTableWidgetItem *item(int grid, int column, int row) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(v::Atoms_Info_Dialog, grid));
        return g ? g->item(row - 1, column - 1) : nullptr;
    }
    // Packs the text colour as red + 256 * green + 65536 * blue, to compare with the v:: colour
    // constants; pure green gives 65280.
    static int colour(int grid, int column, int row) {
        const QColor c = item(grid, column, row)->foreground().color();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }
    // Accepts either flag, so it serves both typed cells and tick boxes.
    static bool editable(int grid, int column, int row) {
        auto *it = item(grid, column, row);
        return it && (it->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }
    // A list cell chosen by hand: the kit's message of a change inside the grid.
    static void choose(int grid, int column, int row, int entry) {
        w::WGridPutCellOption(grid, column, row, entry);
        w::Win_Message m = message(v::Atoms_Info_Dialog, grid);
        m.value3 = m.value4 = w::Grid_Cell(column, row);
        v::Atoms_Message(w::FieldChanged, m);
    }
    static bool press_refinement(int button) {
        return v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, button));
    }
    // The message of a changed field makes the dialog add or drop rows at once, or put the old
    // count back when it refuses the new one.
    static void set_count(int n) {
        w::WDialogPutInteger(v::At_Count, n);
        v::Atoms_Message(w::FieldChanged, message(v::Atoms_Info_Dialog, v::At_Count));
    }
    // Phase 1 and a copy of it as phase 2.
    void open_two_phases() {
        open_example("pbso4n", "pbso4n");
        lkrn_resize::Copy_Phase(1);
        t::Nph = 2;
        // Phase 1 has five atoms, so the copy's are 6 to 10. The new name tells the copy's first
        // atom from the original.
        t::Atom(6) = "Pb2";
    }
};

TEST_F(Atoms_Dialog_Test, RowsAndColoursOfThePbso4Atoms) {
    open_example("pbso4n", "pbso4n");
    t::Atom_Param_Table.code(3, 3) = -91.0f; // O1's Z shares Pb's Z
    v::Open_Atoms_Dialog(1);
    EXPECT_EQ(title_of(v::Atoms_Info_Dialog), "Atoms Information: Phase  1");
    ASSERT_EQ(w::WGridInfoRows(v::At_Grid), 5);
    EXPECT_EQ(row_label(v::Atoms_Info_Dialog, v::At_Grid, 5), "Atom #  5");
    // Parameter p has its value in column 2p + 1 and its box one column to the right: code (3, 3)
    // is row 3, column 7, with its box in column 8. Sharing a code gives both partners
    // Refco_Colour, here rows 1 and 3, while their boxes stay ticked.
    const struct {
        int row, column;
        const char *text;
        int colour, ticked;
    } cells[] = {
        {1, 3, "   0.18820", v::Refin_Colour, 1},  {1, 5, "   0.25000", v::Fixed_Colour, 0},
        {1, 7, "   0.16700", v::Refco_Colour, 1},  {1, 9, "   0.78957", v::Refin_Colour, 1},
        {1, 11, "   0.50000", v::Fixed_Colour, 0}, {5, 5, "   0.02600", v::Refin_Colour, 1},
        {3, 7, "   0.60000", v::Refco_Colour, 1},  {5, 11, "   1.00000", v::Fixed_Colour, 0}};
    for (const auto &c : cells) {
        EXPECT_EQ(cell(v::At_Grid, c.column, c.row), c.text) << c.row << " " << c.column;
        EXPECT_EQ(colour(v::At_Grid, c.column, c.row), c.colour) << c.row << " " << c.column;
        EXPECT_EQ(box(v::At_Grid, c.column + 1, c.row), c.ticked) << c.row << " " << c.column;
    }
    EXPECT_EQ(cell(v::At_Grid, 1, 1), "Pb");
    EXPECT_EQ(cell(v::At_Grid, 2, 5), "O");
    EXPECT_FALSE(enabled(v::Atoms_Info_Dialog, v::At_Extra_Grid));
    EXPECT_FALSE(enabled(v::Atoms_Info_Dialog, v::At_Sash_Grid));
    // "Refine B_iso" on isotropic rows; Cancel after edits leaves the model as it was.
    const auto values = t::Atom_Param_Table.values;
    const auto codes = t::Atom_Param_Table.codes;
    EXPECT_TRUE(press(v::At_Refine_Biso));
    put(v::At_Grid, 3, 2, "0.5");
    set_count(3);
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Phase_Header(1).Nat, 5);
    EXPECT_EQ(t::Atom_Param_Table.values, values);
    EXPECT_EQ(t::Atom_Param_Table.codes, codes);
}

TEST_F(Atoms_Dialog_Test, TickedBIsNumberedOnSaveAndRefinedByKstr) {
    open_example("pbso4n", "pbso4n");
    t::Atom_Param_Table.code(1, 4) = 0.0f;
    // The cleared code goes through the file first, so the tick below starts from a B that is
    // fixed on disk as well as in memory.
    save_and_reopen();
    ASSERT_FLOAT_EQ(t::Atom_Param_Table.code(1, 4), 0.0f);
    v::Open_Atoms_Dialog(1);
    EXPECT_EQ(box(v::At_Grid, 10, 1), 0);
    w::WGridPutCellCheckBox(v::At_Grid, 10, 1, 1);
    EXPECT_FALSE(press(1));
    // OK stores a new tick as the bare code 1.0 and leaves the numbering to the writer. A box that
    // was ticked already keeps its code, here 81.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(1, 4), 1.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(1, 1), 81.0f);
    save_and_reopen();
    // The writer gave it a number of its own, shared with nothing.
    const float code = t::Atom_Param_Table.code(1, 4);
    EXPECT_GE(code, 11.0f);
    EXPECT_EQ(v::Count_Code_Sharers(code), 0);
    // kstr runs as a separate process on the files in dir, so a reload is needed before the tables
    // show its result. A shift of more than 0.0001 from 0.78957 shows that B was really refined.
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_TRUE(command(lkrn_vosil::Cmd_Reload));
    EXPECT_GT(std::abs(t::Atom_Param_Table.value(1, 4) - 0.78957f), 1e-4f);
}

TEST_F(Atoms_Dialog_Test, AnisotropicRowsLockBAndFixAllClearsBothGrids) {
    open_example("pbso4n", "pbso4n");
    v::Open_Atoms_Dialog(1);
    // Entry 2 of column 13 is the anisotropic kind. B then becomes zero, its box is cleared and
    // both cells are locked.
    choose(v::At_Grid, 13, 1, 2);
    EXPECT_EQ(cell(v::At_Grid, 9, 1), "   0.00000");
    EXPECT_FALSE(editable(v::At_Grid, 9, 1));
    EXPECT_FALSE(editable(v::At_Grid, 10, 1));
    EXPECT_EQ(box(v::At_Grid, 10, 1), 0);
    ASSERT_TRUE(enabled(v::Atoms_Info_Dialog, v::At_Extra_Grid));
    EXPECT_EQ(w::WGridInfoRows(v::At_Extra_Grid), 1);
    EXPECT_EQ(w::WGridInfoColumns(v::At_Extra_Grid), 14);
    EXPECT_EQ(row_label(v::Atoms_Info_Dialog, v::At_Extra_Grid, 1), "Atom #  1");
    EXPECT_TRUE(press(v::At_Refine_Baniso));
    EXPECT_EQ(box(v::At_Extra_Grid, 2, 1), 1);
    // Back to isotropic unlocks B and keeps 0.00000.
    choose(v::At_Grid, 13, 1, 1);
    EXPECT_TRUE(editable(v::At_Grid, 9, 1));
    EXPECT_EQ(cell(v::At_Grid, 9, 1), "   0.00000");
    choose(v::At_Grid, 13, 1, 2);
    EXPECT_TRUE(press(v::At_Refine_Baniso));
    EXPECT_TRUE(press(v::At_Fix_All));
    for (int c = 4; c <= 12; c += 2)
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(box(v::At_Grid, c, r), 0) << c << " " << r;
    for (int c = 2; c <= 12; c += 2)
        EXPECT_EQ(box(v::At_Extra_Grid, c, 1), 0) << c;
    put(v::At_Extra_Grid, 1, 1, "0.0021");
    w::WGridPutCellCheckBox(v::At_Extra_Grid, 2, 1, 1);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::N_t(1), 2);
    // Column 1 of the extra grid is the atom's parameter 13. Fix All came before the new tick, so
    // parameter 13 has the bare code 1.0 while parameter 1 has lost its code.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 13), 0.0021f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(1, 13), 1.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(1, 1), 0.0f);
    save_and_reopen();
    EXPECT_EQ(t::N_t(1), 2);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 13), 0.0021f);
}

TEST_F(Atoms_Dialog_Test, SashAtomsGetTheirShapeRows) {
    // Both kinds get the same typed indices 2, 1 and 5, but klj stores 0 in place of the third.
    const struct {
        int kind;
        const char *stored;
        int third_index;
    } cases[] = {{1, "ylmp", 5}, {2, "klj", 0}};
    for (const auto &c : cases) {
        open_example("pbso4n", "pbso4n");
        v::Open_Atoms_Dialog(1);
        // SASH with an isotropic kind has no shape.
        put(v::At_Grid, 2, 2, "SASH");
        choose(v::At_Grid, 13, 2, 1);
        EXPECT_FALSE(enabled(v::Atoms_Info_Dialog, v::At_Sash_Grid));
        // The type SASH was there with entry 1 and the shape grid stayed disabled; entry 3 brings
        // it up. Entry 3 is stored as N_t 4, so entry and stored kind are different numbers.
        choose(v::At_Grid, 13, 2, 3);
        ASSERT_TRUE(enabled(v::Atoms_Info_Dialog, v::At_Sash_Grid));
        EXPECT_EQ(w::WGridInfoRows(v::At_Sash_Grid), 3);
        EXPECT_EQ(w::WGridInfoRows(v::At_Extra_Grid), 1);
        EXPECT_EQ(row_label(v::Atoms_Info_Dialog, v::At_Sash_Grid, 1), "Atom #  2");
        w::WGridPutCellOption(v::At_Sash_Grid, 1, 1, c.kind);
        // Columns 3 to 5 of the three rows are the shape's frame, filled as a unit matrix: 1.0
        // goes where col - 2 equals r, such as column 4 of row 2, read back as frame[4].
        for (int r = 1; r <= 3; ++r)
            for (int col = 3; col <= 5; ++col)
                put(v::At_Sash_Grid, col, r, col - 2 == r ? "1.0" : "0.0");
        // Column 6 of the atom's first row is the number of terms; column 8 holds the first term's
        // three indices, one below the other.
        w::WGridPutCellInteger(v::At_Sash_Grid, 6, 1, 1);
        put(v::At_Sash_Grid, 8, 1, "2");
        put(v::At_Sash_Grid, 8, 2, "1");
        put(v::At_Sash_Grid, 8, 3, "5");
        EXPECT_FALSE(press(1));
        EXPECT_EQ(t::N_t(2), 4);
        EXPECT_EQ(t::Typ(2), "SASH");
        ASSERT_EQ(t::Sash_Shape_Table.size(), 1u);
        // Spc counts shapes from 1 and the table from 0, so atom 2 with shape 1 uses entry 0.
        EXPECT_EQ(t::Spc(2), 1);
        const auto &s = t::Sash_Shape_Table[0];
        EXPECT_EQ(s.kind, c.stored);
        EXPECT_EQ(s.nterms, 1);
        EXPECT_EQ(s.indices[0][0], 2);
        EXPECT_EQ(s.indices[0][1], 1);
        EXPECT_EQ(s.indices[0][2], c.third_index);
        EXPECT_FLOAT_EQ(s.frame[4], 1.0f);
        save_and_reopen();
        ASSERT_EQ(t::Sash_Shape_Table.size(), 1u);
        EXPECT_EQ(t::Sash_Shape_Table[0].kind, c.stored);
        EXPECT_EQ(t::Sash_Shape_Table[0].indices[0][0], 2);
        // Reopened, the dialog shows the shape again.
        v::Open_Atoms_Dialog(1);
        EXPECT_EQ(cell(v::At_Sash_Grid, 8, 1), "2");
        EXPECT_EQ(cell(v::At_Sash_Grid, 7, 2), c.kind == 1 ? "m" : "j");
        EXPECT_FALSE(press(2));
    }
}

TEST_F(Atoms_Dialog_Test, UnreadableCellStoresNothingAndKeepsTheDialogOpen) {
    open_example("pbso4n", "pbso4n");
    v::Open_Atoms_Dialog(1);
    // A readable edit next to an unreadable one: the value must still be 0.1882 after OK, so
    // nothing is stored ahead of the failure.
    put(v::At_Grid, 3, 1, "0.2");
    put(v::At_Grid, 5, 4, "abc");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some cells are undefined (II)");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.1882f);
    // A new row left empty is unreadable too.
    put(v::At_Grid, 5, 4, "0.25");
    set_count(6);
    EXPECT_EQ(row_label(v::Atoms_Info_Dialog, v::At_Grid, 6), "Atom #  6");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Nat, 5);
    // Dropping the empty row makes the grid readable again. The 0.2 must have stayed in its cell
    // through both refusals for this OK to store it.
    set_count(5);
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.2f);
}

TEST_F(Atoms_Dialog_Test, ACountChangeMovesTheLaterPhasesAtoms) {
    open_two_phases();
    ASSERT_EQ(t::Atom(6), "Pb2");
    // The atoms of all phases lie one after another. Phase 2's last atom is 10 now, 11 once phase
    // 1 has six atoms and 9 once it has four.
    const float o3_x = t::Atom_Param_Table.value(10, 1);
    // Growing phase 1: the new atom goes in between.
    v::Open_Atoms_Dialog(1);
    set_count(6);
    put(v::At_Grid, 1, 6, "O4");
    put(v::At_Grid, 2, 6, "O");
    for (int c = 3; c <= 11; c += 2)
        put(v::At_Grid, c, 6, "0.5");
    choose(v::At_Grid, 13, 6, 1);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Nat, 6);
    EXPECT_EQ(t::Atom(6), "O4");
    EXPECT_EQ(t::Atom(7), "Pb2");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(11, 1), o3_x);
    save_and_reopen();
    EXPECT_EQ(t::Atom(7), "Pb2");
    EXPECT_EQ(t::Phase_Header(2).Nat, 5);
    // Shrinking it hands the next phase nothing of its own.
    v::Open_Atoms_Dialog(1);
    set_count(4);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Atom(5), "Pb2");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(9, 1), o3_x);
    save_and_reopen();
    EXPECT_EQ(t::Phase_Header(1).Nat, 4);
    EXPECT_EQ(t::Atom(5), "Pb2");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Atoms_Dialog_Test, CountsPastTheModelsAtomsAreRefused) {
    open_two_phases();
    // 825 atoms here and five in phase 1 fill the limit of 830 exactly, so a sixth would make 831.
    // The refusal comes on the count change, before OK.
    t::Phase_Header(2).Nat = 825;
    v::Open_Atoms_Dialog(1);
    set_count(6);
    EXPECT_EQ(boxes().back(), "Error Message: A control file holds at most 830 atoms in all "
                              "phases: 6 atoms are too many here");
    int n = 0;
    w::WDialogSelect(v::Atoms_Info_Dialog);
    w::WDialogGetInteger(v::At_Count, n);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(w::WGridInfoRows(v::At_Grid), 5);
    EXPECT_FALSE(press(2));
}

// A phase's SASH atoms each take three rows of the shape grid: more of them than twenty (its
// old sixty rows) are stored, saved and read back, from the dialog the refinement dialog opens.
TEST_F(Atoms_Dialog_Test, EverySashAtomOfAPhaseKeepsItsShape) {
    open_example("pbso4n", "pbso4n");
    constexpr int n = 25;
    v::Open_Refinement_Dialog();
    bool closed = false;
    // A std::function, so that the lambda can name itself when it sets the next timer. It captures
    // by reference, so watch and closed must outlive the timers.
    std::function<void()> watch;
    // OK shows an error and keeps the dialog open when it refuses: cancelled then.
    watch = [&] {
        // Looks every 50 ms. No dialog means OK was accepted and the polling ends; an error box
        // means it refused, and Cancel is clicked so that the Refinement_Message call below can
        // return.
        closed = !w::detail::dialog_widget(v::Atoms_Info_Dialog);
        if (closed)
            return;
        if (boxes().empty()) {
            QTimer::singleShot(50, watch);
            return;
        }
        if (auto *b = qobject_cast<QPushButton *>(w::detail::field_widget(v::Atoms_Info_Dialog, 2)))
            b->click();
    };
    // The atoms dialog opens and closes within the Refinement_Message call below, so its filling
    // has to be queued before that call.
    press_later(v::Atoms_Info_Dialog, 1, [&] {
        w::WDialogSelect(v::Atoms_Info_Dialog);
        set_count(n);
        for (int i = 1; i <= n; ++i) {
            put(v::At_Grid, 1, i, "Sh" + std::to_string(i));
            put(v::At_Grid, 2, i, "SASH");
            for (int c = 3; c <= 11; c += 2)
                put(v::At_Grid, c, i, c == 11 ? "1.0" : "0.1");
            choose(v::At_Grid, 13, i, 3);
        }
        for (int i = 1; i <= n; ++i)
            for (int c = 1; c <= 27; c += 2)
                put(v::At_Extra_Grid, c, i, "0.0");
        for (int j = 1; j <= n; ++j) {
            // Atom j starts at row 3 * (j - 1) + 1: atom 1 has rows 1 to 3 and atom 25 rows 73 to
            // 75.
            const int r0 = 3 * (j - 1);
            w::WGridPutCellOption(v::At_Sash_Grid, 1, r0 + 1, 1);
            for (int r = 1; r <= 3; ++r) {
                for (int c = 3; c <= 5; ++c)
                    put(v::At_Sash_Grid, c, r0 + r, c - 2 == r ? "1.0" : "0.0");
                // The third index runs 1, 2, 0, 1 over the first four atoms, so a shape stored
                // under a neighbouring atom shows up in the last loop.
                put(v::At_Sash_Grid, 8, r0 + r, std::to_string(r == 1 ? 2 : r == 2 ? 1 : j % 3));
            }
            w::WGridPutCellInteger(v::At_Sash_Grid, 6, r0 + 1, 1);
        }
        QTimer::singleShot(50, watch);
    });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    // A box here means that OK refused and the watch cancelled; its text is printed and the test
    // stops before comparing tables.
    ASSERT_TRUE(boxes().empty()) << ::testing::PrintToString(boxes());
    EXPECT_FALSE(press_refinement(1));
    save_and_reopen();
    EXPECT_EQ(t::Phase_Header(1).Nat, n);
    ASSERT_EQ(t::Sash_Shape_Table.size(), std::size_t(n));
    for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(t::Spc(j), j);
        EXPECT_EQ(t::Sash_Shape_Table[static_cast<std::size_t>(j - 1)].kind, "ylmp");
        EXPECT_EQ(t::Sash_Shape_Table[static_cast<std::size_t>(j - 1)].indices[0][2], j % 3) << j;
    }
}

TEST_F(Atoms_Dialog_Test, OpensFromTheRefinementDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Refinement_Dialog();
    std::string title;
    int rows = 0;
    // Title and rows are read while the dialog is up, since it has closed by the time
    // Refinement_Message returns.
    press_later(v::Atoms_Info_Dialog, 2, [&] {
        title = title_of(v::Atoms_Info_Dialog);
        rows = w::WGridInfoRows(v::At_Grid);
    });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    EXPECT_EQ(title, "Atoms Information: Phase  1");
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(w::WInfoDialogSelected(), v::Refinement_Info_Dialog);
}

} // namespace
