// The rigid-body atoms dialog on the PbSO4 sulphate group: labels split into free atoms and
// blocks, the blocks stored back under their labels, and labels that fit no block refused.
#include "editor/dialogs/rigid_body_atoms_dialog.h"

#include <filesystem>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Drives the rigid-body atoms dialog through its open call and its message handler, then checks
// the grids and the engine tables behind them. The tests start from open_rigid, which puts a phase
// of type Jbt 4 in place, and may change labels before the dialog opens. The handler's result
// tells whether the dialog goes on: true after a refused OK, false once OK has stored or Cancel
// has closed it.
class Rigid_Body_Atoms_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Rigid_Body_Atoms_Info_Dialog;
    static bool press(int button) {
        return v::Rigid_Body_Atoms_Message(w::PushButton, message(D, button));
    }
    void open_rigid() {
        copy_example("pbso4n");
        std::filesystem::copy_file(std::filesystem::path(LATKERN_TEST_DATA) / "rigid_bodies" /
                                       "pbso4n_rigid.pcr",
                                   dir / "pbso4n_rigid.pcr");
        start({"pbso4n_rigid"});
        ASSERT_EQ(t::Phase_Header(1).Jbt, 4);
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    // Labels go to atoms 1, 2, ... in list order; atoms past the end of the list keep theirs.
    static void set_labels(std::initializer_list<const char *> labels) {
        int a = 0;
        for (const char *l : labels)
            t::Atom(++a) = l;
    }
};

// A next atom before any block: the dialog says so.
TEST_F(Rigid_Body_Atoms_Test, ALabelOutsideAnyBlockIsABadFormat) {
    open_rigid();
    // S2 follows the free atom Pb before S1 has begun a block, so it has nothing to continue.
    set_labels({"Pb", "S2", "S3", "S1", "O"});
    v::Open_Rigid_Body_Atoms_Dialog(1);
    EXPECT_EQ(boxes().back(), "Error Message: Bad Format for Rigid Body");
    EXPECT_FALSE(press(2));
}

TEST_F(Rigid_Body_Atoms_Test, BlocksStoredBackUnderTheirLabels) {
    open_rigid();
    v::Open_Rigid_Body_Atoms_Dialog(1);
    EXPECT_EQ(title_of(D), "Atoms Information: Phase  1");
    EXPECT_EQ(cell(v::Rb_Free_Grid, 1, 1), "Pb");
    EXPECT_EQ(cell(v::Rb_Block_Grid, 1, 1), "S");
    int n = 0;
    w::WGridGetCellInteger(v::Rb_Block_Grid, 2, 1, n);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(cell(v::Rb_Block_Grid, 3, 1), "   0.06300");
    EXPECT_EQ(cell(v::Rb_Block_Grid, 9, 1), "   3.00000");
    ASSERT_EQ(w::WGridInfoRows(v::Rb_Internal_Grid), 4);
    EXPECT_EQ(cell(v::Rb_Internal_Grid, 1, 2), "O");
    EXPECT_EQ(cell(v::Rb_Internal_Grid, 2, 2), "  -1.33818");
    EXPECT_FALSE(press(1));
    // One free atom plus a block of four gives five.
    EXPECT_EQ(t::Phase_Header(1).Nat, 5);
    for (int a = 2; a <= 5; ++a)
        EXPECT_EQ(t::Atom(a), "S" + std::to_string(a - 1));
    // Atom 3 is S2, row 2 of the internal grid. The cell shows only -1.33818, so an untouched OK
    // must not write the rounded text over the sixth decimal.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(3, 9), -1.338181f);
    save_and_reopen();
    EXPECT_EQ(t::Atom(5), "S4");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n_rigid"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Rigid_Body_Atoms_Test, ABlockOfNoAtomsDropsOutAndEmptyCellsStoreNothing) {
    open_rigid();
    v::Open_Rigid_Body_Atoms_Dialog(1);
    w::WGridPutCellString(v::Rb_Free_Grid, 3, 1, "x");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some Cells are undefined in free atoms area");
    // The refused OK left the labels alone too, not just the bad cell.
    EXPECT_EQ(t::Atom(2), "S1");
    w::WGridPutCellString(v::Rb_Free_Grid, 3, 1, "0.2");
    // A count of 0 removes the block's four atoms, taking Nat from 5 to 1.
    w::WGridPutCellInteger(v::Rb_Block_Grid, 2, 1, 0);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Nat, 1);
    EXPECT_EQ(t::Atom(1), "Pb");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.2f);
}

TEST_F(Rigid_Body_Atoms_Test, OpensFromTheRefinementDialog) {
    open_rigid();
    v::Open_Refinement_Dialog();
    std::string title;
    // Queued before the button message, because the dialog opens and is closed again within that
    // call.
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    EXPECT_EQ(title, "Atoms Information: Phase  1");
}

} // namespace
