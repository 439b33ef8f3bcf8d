// The atoms dialog of LaMnO3's nuclear and magnetic phase: moment titles by the signs, the
// moments saved unchanged, thermal kinds that add moment and beta rows, all-or-nothing OK.
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"

#include <QTableWidget>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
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

// Checks the atoms dialog of a phase that is nuclear and magnetic at once, where not every atom
// has a moment. The main grid has a row for each atom, while the moment and extra grids have rows
// only for atoms whose thermal kind calls for them. Choosing a kind therefore adds rows, and OK
// stores kinds, values and codes together or not at all. The tests work through the dialog's
// message function and compare the engine tables before and after.
class Nuclear_Magnetic_Atoms_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Nuclear_Magnetic_Atoms_Info_Dialog;
    static bool press(int button) {
        return v::Nuclear_Magnetic_Atoms_Message(w::PushButton, message(D, button));
    }
    static QTableWidget *table(int grid) {
        return qobject_cast<QTableWidget *>(w::detail::field_widget(D, grid));
    }
    static std::string heading(int grid, int column) {
        auto *h = table(grid)->horizontalHeaderItem(column - 1);
        return h ? h->text().toStdString() : "<none>";
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    // Packs the text colour with red in the lowest byte, the form of Refin_Colour and
    // Fixed_Colour: pure blue gives 255 * 65536 = 16711680.
    static int colour(int grid, int column, int row) {
        const QColor c = table(grid)->item(row - 1, column - 1)->foreground().color();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }
    // Puts the thermal kind in column 15 and reports the change with the cell's position, which
    // tells the dialog the row.
    static void choose(int row, int entry) {
        w::WGridPutCellOption(v::Nm_Grid, 15, row, entry);
        w::Win_Message m = message(D, v::Nm_Grid);
        m.value3 = m.value4 = w::Grid_Cell(15, row);
        v::Nuclear_Magnetic_Atoms_Message(w::FieldChanged, m);
    }
};

TEST_F(Nuclear_Magnetic_Atoms_Test, MomentTitlesFollowTheSigns) {
    open_example("lamno3n", "lamno3n");
    ASSERT_EQ(t::Phase_Header(1).Jbt, 10);
    // Isy counts only when Jbt is negative: -2 gives the coefficients C1 to C6 there, but leaves
    // the titles of Jbt 10 as they are.
    const struct {
        int jbt, isy;
        const char *first, *last;
    } cases[] = {{10, 0, "Re[x]", "Im[z]"},
                 {10, -2, "Re[x]", "Im[z]"},
                 {-10, -2, "C1", "C6"},
                 {-10, 0, "Re[m]", "Im[Thet]"}};
    for (const auto &c : cases) {
        t::Phase_Header(1).Jbt = c.jbt;
        t::Phase_Header(1).Isy = c.isy;
        v::Open_Nuclear_Magnetic_Atoms_Dialog(1);
        EXPECT_EQ(heading(v::Nm_Moment_Grid, 1), c.first) << c.jbt << " " << c.isy;
        EXPECT_EQ(heading(v::Nm_Moment_Grid, 11), c.last) << c.jbt << " " << c.isy;
        EXPECT_EQ(heading(v::Nm_Moment_Grid, 13), "MPhase");
        EXPECT_FALSE(press(2));
    }
}

TEST_F(Nuclear_Magnetic_Atoms_Test, MomentsAndCodesSavedUnchanged) {
    open_example("lamno3n", "lamno3n");
    const auto values = t::Atom_Param_Table.values;
    const auto codes = t::Atom_Param_Table.codes;
    v::Open_Nuclear_Magnetic_Atoms_Dialog(1);
    EXPECT_EQ(title_of(D), "Atoms Information: Phase  1");
    // Only atom 2 has a moment, so it takes the first row; the label gives the atom's number, not
    // the row's.
    ASSERT_EQ(w::WGridInfoRows(v::Nm_Moment_Grid), 1);
    EXPECT_EQ(row_label(D, v::Nm_Moment_Grid, 1), "Atom #  2");
    EXPECT_EQ(cell(v::Nm_Moment_Grid, 1, 1), "   3.00000");
    // The colour shows the state of the code: column 1 is refined, column 3 fixed.
    EXPECT_EQ(colour(v::Nm_Moment_Grid, 1, 1), v::Refin_Colour);
    EXPECT_EQ(colour(v::Nm_Moment_Grid, 3, 1), v::Fixed_Colour);
    int mag = 0;
    w::WGridGetCellInteger(v::Nm_Grid, 3, 2, mag);
    EXPECT_EQ(mag, 1);
    EXPECT_FALSE(enabled(D, v::Nm_Extra_Grid));
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Atom_Param_Table.values, values);
    EXPECT_EQ(t::Atom_Param_Table.codes, codes);
    EXPECT_EQ(t::N_t(2), 1);
    EXPECT_EQ(t::Mag(2), 1);
    save_and_reopen();
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(2, 6), 3.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(2, 6), 121.0f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Nuclear_Magnetic_Atoms_Test, ThermalKindsAddRowsAndAreStored) {
    open_example("lamno3n", "lamno3n");
    v::Open_Nuclear_Magnetic_Atoms_Dialog(1);
    // The last atom becomes magnetic and anisotropic: a row at the end of both grids.
    choose(4, 4);
    ASSERT_EQ(w::WGridInfoRows(v::Nm_Moment_Grid), 2);
    EXPECT_EQ(row_label(D, v::Nm_Moment_Grid, 2), "Atom #  4");
    ASSERT_EQ(w::WGridInfoRows(v::Nm_Extra_Grid), 1);
    EXPECT_EQ(heading(v::Nm_Extra_Grid, 1), "B11");
    EXPECT_EQ(w::WGridInfoColumns(v::Nm_Extra_Grid), 14);
    // Entries are one above the stored kind: entry 6 is stored as 5, and entry 4 of atom 4 as 3.
    choose(3, 6);
    w::WGridPutCellInteger(v::Nm_Grid, 3, 4, 1);
    // The new rows are empty: nothing is stored until they are filled.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some Cells are undefined");
    // The refused OK must not store the new kind either, as the atom would then be magnetic
    // without any moment values.
    EXPECT_EQ(t::N_t(4), 0);
    // Fills the seven value columns of the new row, since a single empty one would make OK refuse
    // again.
    for (int c = 1; c <= 13; c += 2)
        w::WGridPutCellString(v::Nm_Moment_Grid, c, 2, c == 1 ? "1.5" : "0");
    w::WGridPutCellCheckBox(v::Nm_Moment_Grid, 2, 2, 1);
    for (int c = 1; c <= 11; c += 2)
        w::WGridPutCellString(v::Nm_Extra_Grid, c, 1, "0.001");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::N_t(4), 3);
    EXPECT_EQ(t::N_t(3), 5);
    EXPECT_EQ(t::Mag(4), 1);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(4, 6), 1.5f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(4, 6), 1.0f);
    // The extra grid's first column, B11, goes to slot 18.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(4, 18), 0.001f);
    // The row added for atom 4 leaves the moment of atom 2 where it was.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(2, 6), 3.0f);
}

TEST_F(Nuclear_Magnetic_Atoms_Test, OpensFromTheRefinementDialog) {
    open_example("lamno3n", "lamno3n");
    v::Open_Refinement_Dialog();
    std::string title;
    // No tab message is needed first: the refinement dialog opens on phase 1.
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    EXPECT_EQ(title, "Atoms Information: Phase  1");
}

} // namespace
