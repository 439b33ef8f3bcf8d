// The atoms dialog of a phase with further moment sets: LaMnO3's magnetic phase with two
// sets on Mn, opened from the refinement dialog, saved unchanged and refined by kstr; the sets
// grid following the atoms' set counts, and OK refusing unread cells and too many sets.
#include "editor/dialogs/magnetic_sets_atoms_dialog.h"

#include <QTableWidget>
#include <filesystem>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;

// Phase 2 holds Mn, atom 5 of the file.
constexpr int Mn = 5;

class Magnetic_Sets_Atoms_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Magnetic_Sets_Atoms_Info_Dialog;
    void open_sets() {
        copy_example("lamno3n");
        std::filesystem::copy_file(std::filesystem::path(LATKERN_TEST_DATA) / "editor_dialogs" /
                                       "lamno3n_sets.pcr",
                                   dir / "lamno3n_sets.pcr");
        start({"lamno3n_sets"});
        ASSERT_EQ(t::Phase_Header(2).Jbt, 15);
        ASSERT_EQ(rs::Displacement_Waves(Mn), 2);
    }
    static bool press(int button) {
        return v::Magnetic_Sets_Atoms_Message(w::PushButton, message(D, button));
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
    static int colour(int grid, int column, int row) {
        const QColor c = table(grid)->item(row - 1, column - 1)->foreground().color();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }
    // A cell edited by hand, as the kit reports it.
    static void changed(int grid, int column, int row) {
        w::Win_Message m = message(D, grid);
        m.value3 = m.value4 = w::Grid_Cell(column, row);
        v::Magnetic_Sets_Atoms_Message(w::FieldChanged, m);
    }
};

TEST_F(Magnetic_Sets_Atoms_Test, OpensFromTheRefinementDialogForItsPhase) {
    open_sets();
    v::Open_Refinement_Dialog();
    w::Win_Message tab = message(v::Refinement_Info_Dialog, v::Ref_Phase_Tabs);
    tab.value2 = v::Refinement_Phase_Pages[1];
    v::Refinement_Message(w::TabChanged, tab);
    std::string title;
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    EXPECT_EQ(title, "Atoms Information: Phase  2");
}

TEST_F(Magnetic_Sets_Atoms_Test, SetsShownSavedUnchangedAndRefined) {
    open_sets();
    // The fixture's propagation vector, k = (0, 0, 0), before the plot range as the layout has it.
    const auto k_is_zero = [] {
        for (int c = 1; c <= 3; ++c)
            EXPECT_FLOAT_EQ(t::Kvec_Param_Table.value(2, 1, c), 0.0f) << c;
    };
    k_is_zero();
    const auto values = t::Atom_Param_Table.values;
    const auto codes = t::Atom_Param_Table.codes;
    v::Open_Magnetic_Sets_Atoms_Dialog(2);
    EXPECT_EQ(heading(v::Ms_Grid, 16), "Ndvk");
    EXPECT_EQ(heading(v::Ms_Moment_Grid, 1), "Re[x]");
    EXPECT_EQ(heading(v::Ms_Sets_Grid, 1), "Dx");
    EXPECT_EQ(heading(v::Ms_Sets_Grid, 16), "Dvek");
    EXPECT_EQ(cell(v::Ms_Moment_Grid, 1, 1), "   3.00000");
    ASSERT_EQ(w::WGridInfoRows(v::Ms_Sets_Grid), 2);
    EXPECT_EQ(row_label(D, v::Ms_Sets_Grid, 2), "Atom #  1");
    // Set 1: Dx 0.01 refined (its code 121), Dep 1, Dvek 1; set 2: Dy 0.02, DPhas 0.25, Dep 0.
    EXPECT_EQ(cell(v::Ms_Sets_Grid, 1, 1), "   0.01000");
    EXPECT_EQ(colour(v::Ms_Sets_Grid, 1, 1), v::Refin_Colour);
    EXPECT_EQ(cell(v::Ms_Sets_Grid, 3, 2), "   0.02000");
    EXPECT_EQ(cell(v::Ms_Sets_Grid, 13, 2), "   0.25000");
    EXPECT_EQ(colour(v::Ms_Sets_Grid, 3, 2), v::Fixed_Colour);
    int dep = -1, dvek = -1;
    w::WGridGetCellInteger(v::Ms_Sets_Grid, 15, 1, dep);
    w::WGridGetCellInteger(v::Ms_Sets_Grid, 16, 2, dvek);
    EXPECT_EQ(dep, 1);
    EXPECT_EQ(dvek, 1);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Atom_Param_Table.values, values);
    EXPECT_EQ(t::Atom_Param_Table.codes, codes);
    save_and_reopen();
    EXPECT_EQ(rs::Displacement_Waves(Mn), 2);
    EXPECT_EQ(t::Dep(Mn)[0], 1);
    EXPECT_EQ(t::Dvek(Mn)[1], 1);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(Mn, 19), 0.01f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(Mn, 19), 121.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(Mn, 32), 0.25f);
    k_is_zero();
    const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n_sets"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "lamno3n_sets.sum"));
}

TEST_F(Magnetic_Sets_Atoms_Test, SetCountsRelayTheSetsGridAndAreStored) {
    open_sets();
    v::Open_Magnetic_Sets_Atoms_Dialog(2);
    // One set fewer: the second row goes; a third set adds an empty row that OK refuses.
    w::WGridPutCellInteger(v::Ms_Grid, 16, 1, 1);
    changed(v::Ms_Grid, 16, 1);
    EXPECT_EQ(w::WGridInfoRows(v::Ms_Sets_Grid), 1);
    w::WGridPutCellInteger(v::Ms_Grid, 16, 1, 3);
    changed(v::Ms_Grid, 16, 1);
    ASSERT_EQ(w::WGridInfoRows(v::Ms_Sets_Grid), 3);
    w::WGridPutCellString(v::Ms_Sets_Grid, 1, 3, "");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some Cells are undefined");
    EXPECT_EQ(rs::Displacement_Waves(Mn), 2);
    // Seven sets are more than a control file holds.
    w::WGridPutCellInteger(v::Ms_Grid, 16, 1, 7);
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: An atom holds at most 6 further moment sets (Ndvk)");
    // Back to one set with a ticked Dz: the model gets one set, Dz code 1.0, the rest kept.
    w::WGridPutCellInteger(v::Ms_Grid, 16, 1, 1);
    changed(v::Ms_Grid, 16, 1);
    w::WGridPutCellCheckBox(v::Ms_Sets_Grid, 6, 1, 1);
    changed(v::Ms_Sets_Grid, 6, 1);
    EXPECT_EQ(colour(v::Ms_Sets_Grid, 5, 1), v::Refin_Colour);
    w::WGridPutCellInteger(v::Ms_Sets_Grid, 16, 1, 2);
    w::WGridPutCellInteger(v::Ms_Grid, 3, 1, 2);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(rs::Displacement_Waves(Mn), 1);
    EXPECT_EQ(t::Dvek(Mn)[0], 2);
    EXPECT_EQ(t::Dep(Mn)[1], 0);
    EXPECT_EQ(t::Mag(Mn), 2);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(Mn, 21), 1.0f);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(Mn, 19), 121.0f);
}

TEST_F(Magnetic_Sets_Atoms_Test, FixAllClearsEveryGridAndCancelKeepsTheModel) {
    open_sets();
    const auto codes = t::Atom_Param_Table.codes;
    t::Phase_Header(2).Jbt = -15;
    v::Open_Magnetic_Sets_Atoms_Dialog(2);
    EXPECT_EQ(heading(v::Ms_Moment_Grid, 1), "Re[m]");
    EXPECT_EQ(heading(v::Ms_Moment_Grid, 11), "Im[Thet]");
    EXPECT_TRUE(press(v::At_Fix_All));
    EXPECT_EQ(colour(v::Ms_Grid, 11, 1), v::Fixed_Colour);
    EXPECT_EQ(colour(v::Ms_Sets_Grid, 1, 1), v::Fixed_Colour);
    int box = 1;
    w::WGridGetCellCheckBox(v::Ms_Sets_Grid, 2, 1, box);
    EXPECT_EQ(box, 0);
    // The Dep and Dvek spins are no value cells: Fix All leaves them.
    int dep = 0;
    w::WGridGetCellInteger(v::Ms_Sets_Grid, 15, 1, dep);
    EXPECT_EQ(dep, 1);
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Atom_Param_Table.codes, codes);
}

} // namespace
