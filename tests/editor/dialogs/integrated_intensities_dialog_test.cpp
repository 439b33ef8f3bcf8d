// The scale factors, extinction and cell of an integrated-intensity phase: the sixth scale
// factor in slot 12, boxes into codewords, all-or-nothing storing, saved and read back.
#include "editor/dialogs/integrated_intensities_dialog.h"

#include <filesystem>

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
namespace fs = std::filesystem;

// Works on phase 1 of a single-crystal example through three one-line grids: scale factors,
// extinction and cell. Values and boxes alternate by column in the first two, and the routine
// moves them into parameter slots and codes when button 1 is pressed. One unreadable cell holds
// back the edits of all the grids. Comparing the grids with value and code shows what was merely
// typed and what reached the model.
class Intensities_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Intensities_Info_Dialog;
    // The folder is made first because copying a file does not create it, and subfolders are
    // passed over. The last check makes sure the phase is of the integrated-intensity kind this
    // dialog serves.
    void open_nacl(const std::string &code = "nacl") {
        fs::create_directories(dir);
        for (const auto &e : fs::directory_iterator(fs::path(LATKERN_TEST_DATA) / "single_crystal"))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        start({code});
        ASSERT_EQ(v::Shell_State.Current_Code, code);
        ASSERT_EQ(std::abs(t::Phase_Pattern(1, 1).Irf), 4);
    }
    static bool press(int button) {
        return v::Integrated_Intensities_Message(w::PushButton, message(D, button));
    }
    static std::string cell(int grid, int column) {
        std::string s;
        w::WGridGetCellString(grid, column, 1, s);
        return s;
    }
    static int box(int grid, int column) {
        int s = 0;
        w::WGridGetCellCheckBox(grid, column, 1, s);
        return s;
    }
    // Here s is the slot number itself, counted from 1 with the fixed slots included.
    static float value(int s) { return t::Phase_Param_Table.value(1, s, 1); }
    static float code(int s) { return t::Phase_Param_Table.code(1, s, 1); }
};

TEST_F(Intensities_Dialog_Test, NaclScalesExtinctionAndCell) {
    open_nacl();
    // Set before opening, so that the dialog has a sixth scale factor to load; it appears in
    // column 11, the sixth value column.
    t::Phase_Param_Table.value(1, 12, 1) = 0.75f; // Sc6
    v::Open_Integrated_Intensities_Dialog(1, 1);
    EXPECT_EQ(title_of(D), "Integrate Intensities: Phase  1    Pattern  1");
    EXPECT_EQ(cell(v::Int_Cell, 1), "   5.64109");
    EXPECT_EQ(cell(v::Int_Cell, 4), "     90.00");
    EXPECT_EQ(box(v::Int_Scales, 2), 1); // Sc1, code 11
    EXPECT_EQ(box(v::Int_Scales, 4), 0);
    // Compared as a number, so the check does not depend on how many digits the cell shows.
    EXPECT_EQ(std::stof(cell(v::Int_Scales, 11)), 0.75f);
    EXPECT_EQ(box(v::Int_Scales, 12), 0);
    EXPECT_EQ(box(v::Int_Extinction, 2), 1); // Ext1, code 41
    // An empty extinction cell: nothing is stored, not even the edited scale factor.
    w::WGridPutCellString(v::Int_Scales, 1, 1, "250");
    w::WGridPutCellCheckBox(v::Int_Extinction, 2, 1, 0);
    // Extinction values fill slots from 13 on: column 1 is slot 13 and column 13, the seventh
    // value, is slot 19.
    w::WGridPutCellString(v::Int_Extinction, 13, 1, "");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    EXPECT_FLOAT_EQ(value(1), 200.0f);
    // The cleared extinction box is held back as well, so its code is still 41.
    EXPECT_FLOAT_EQ(code(13), 41.0f);
    w::WGridPutCellString(v::Int_Extinction, 13, 1, "0.01");
    w::WGridPutCellString(v::Int_Cell, 1, 1, "5.65");
    w::WGridPutCellString(v::Int_Scales, 11, 1, "0.5");
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(value(1), 250.0f);
    // The box stayed ticked, so the existing code 11 is kept and not replaced by a new 1; the
    // cleared box below gives code 0.
    EXPECT_FLOAT_EQ(code(1), 11.0f);
    EXPECT_FLOAT_EQ(code(13), 0.0f);
    EXPECT_FLOAT_EQ(value(12), 0.5f);
    EXPECT_FLOAT_EQ(value(6), t::Phase_Param_Table.value(1, 6, 1)); // no scale in slot 6
    EXPECT_FLOAT_EQ(value(19), 0.01f);
    EXPECT_FLOAT_EQ(t::Phase_Cell(1, 1)[0], 5.65f);
    // The cell displays 5.64109, so storing the displayed text would shift this edge by 0.000003,
    // enough for the comparison to fail.
    EXPECT_FLOAT_EQ(t::Phase_Cell(1, 1)[1], 5.641087f); // unedited: every digit kept
    save_and_reopen();
    EXPECT_FLOAT_EQ(value(1), 250.0f);
    EXPECT_FLOAT_EQ(value(12), 0.5f);
    EXPECT_FLOAT_EQ(code(13), 0.0f);
    EXPECT_FLOAT_EQ(value(19), 0.01f);
    EXPECT_FLOAT_EQ(t::Phase_Cell(1, 1)[0], 5.65f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Intensities_Dialog_Test, RefineAllSkipsAnEmptyCellAndCancelStoresNothing) {
    open_nacl();
    // Taken before the dialog opens, so that the comparison at the end covers the whole tables and
    // would also show a change made by opening.
    const auto values = t::Phase_Param_Table.values;
    const auto codes = t::Phase_Param_Table.codes;
    v::Open_Integrated_Intensities_Dialog(1, 1);
    w::WGridPutCellString(v::Int_Scales, 3, 1, "");
    EXPECT_TRUE(press(v::Int_Refine_All));
    // Column 4 is the box beside the emptied column 3: with no value it is not ticked, while its
    // neighbour in column 6 is.
    EXPECT_EQ(box(v::Int_Scales, 4), 0);
    EXPECT_EQ(cell(v::Int_Scales, 3), "");
    EXPECT_EQ(box(v::Int_Scales, 6), 1);
    EXPECT_EQ(box(v::Int_Extinction, 14), 1);
    EXPECT_TRUE(press(v::Int_Fix_All));
    EXPECT_EQ(box(v::Int_Scales, 2), 0);
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Phase_Param_Table.values, values);
    EXPECT_EQ(t::Phase_Param_Table.codes, codes);
}

TEST_F(Intensities_Dialog_Test, OpensFromTheProfileButton) {
    open_nacl();
    v::Open_Refinement_Dialog();
    std::string title;
    // Button 2 is queued first, as the message below returns only after the dialog has come and
    // gone.
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                      message(v::Refinement_Phase_Pages[0], v::Ref_Profile)));
    EXPECT_EQ(title, "Integrate Intensities: Phase  1    Pattern  1");
}

} // namespace
