// The atoms dialog of a symmetry-modes phase: PbSO4 with two polarisation vectors and one
// amplitude, opened from the refinement dialog, the amplitude's box ticked, saved and refined
// by kstr; no modes stored as Furth 0; vector rows that cannot be read or read back refused.
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"

#include <QTableWidget>
#include <filesystem>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Helpers shared by the tests of this dialog. Apart from colour, which names D itself, those that
// read or write fields and grids act on the selected dialog, so they need it open and current.
// Grid columns and rows count from 1.
class Symmetry_Modes_Atoms_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Symmetry_Modes_Atoms_Info_Dialog;
    // With automatic, the file asks for the automatic constraints (Aut 1), which fix the
    // positions of a mode phase: its amplitudes are then what it refines.
    void open_modes(bool automatic = false) {
        // The order matters: the example's files are copied into dir, the modes file is written
        // beside them, and only then does start read it. The function has to stay void because the
        // ASSERT macros return from it without a value.
        copy_example("pbso4n");
        std::string text = read_text(std::filesystem::path(LATKERN_TEST_DATA) / "editor_dialogs" /
                                     "pbso4n_modes.pcr");
        // The "!Job" of the following line anchors the match, so that another row with the same
        // seven numbers is not taken for it. Only the seventh number differs in the replacement.
        const std::string flags = "   1   0   1   0   0   0   0\n!Job";
        ASSERT_NE(text.find(flags), std::string::npos);
        if (automatic)
            text.replace(text.find(flags), flags.size(), "   1   0   1   0   0   0   1\n!Job");
        write_text(dir / "pbso4n_modes.pcr", text);
        start({"pbso4n_modes"});
        // The tests below rely on this starting state: phase 1 has Jbt 6 and exactly one
        // amplitude.
        ASSERT_EQ(t::Phase_Header(1).Jbt, 6);
        ASSERT_EQ(t::N_Amplitudes(1), 1);
    }
    // True means the dialog stays open, as after a refused OK or the Fix All button; false means
    // it closed. Button 1 is OK and 2 is Cancel.
    static bool press(int button) {
        return v::Symmetry_Modes_Atoms_Message(w::PushButton, message(D, button));
    }
    static std::string cell(int grid, int column, int row) {
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    // Reads the text colour from the Qt widget, whose rows and columns start at 0, hence the two
    // subtractions. Red is the lowest byte, matching the colour constants it is compared with:
    // pure red gives 255, pure blue 65536 * 255 = 16711680. The cell must already hold an item.
    static int colour(int grid, int column, int row) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(D, grid));
        const QColor c = g->item(row - 1, column - 1)->foreground().color();
        return c.red() + 256 * c.green() + 65536 * c.blue();
    }
    // Puts the state in the box, then sends the FieldChanged message by hand, with the same cell
    // as both value3 and value4. Column 3 holds the box and column 2 the amplitude whose colour
    // follows.
    static void toggle_amplitude(int row, int state) {
        w::WGridPutCellCheckBox(v::Sm_Mode_Grid, 3, row, state);
        w::Win_Message m = message(D, v::Sm_Mode_Grid);
        m.value3 = m.value4 = w::Grid_Cell(3, row);
        v::Symmetry_Modes_Atoms_Message(w::FieldChanged, m);
    }
    // Starts from -1, a value that no expected count equals.
    static int spin(int field) {
        int n = -1;
        w::WDialogGetInteger(field, n);
        return n;
    }
    // Amplitudes come after the fixed slots of a phase, so the first one sits at Fixed_Phase_Slots
    // + 1.
    static float amplitude_code() {
        return t::Phase_Param_Table.code(1, t::Fixed_Phase_Slots + 1, 1);
    }
};

TEST_F(Symmetry_Modes_Atoms_Test, AmplitudeTickedSavedAndRefinedByKstr) {
    open_modes(true);
    v::Open_Refinement_Dialog();
    // Queued before the Atoms button is pressed below, because the checks have to run while the
    // dialog is open; button 1 then closes it with OK.
    press_later(D, 1, [&] {
        EXPECT_EQ(title_of(D), "Atoms Information (Symmetry Modes): Phase  1");
        EXPECT_EQ(w::WGridInfoRows(v::At_Grid), 5);
        EXPECT_EQ(spin(v::Sm_Vector_Count), 2);
        EXPECT_EQ(cell(v::Sm_Vector_Grid, 2, 1), "Pb");
        EXPECT_EQ(cell(v::Sm_Vector_Grid, 3, 2), "GM1+");
        EXPECT_EQ(cell(v::Sm_Vector_Grid, 4, 1), "   0.010000");
        EXPECT_EQ(cell(v::Sm_Vector_Grid, 6, 2), "   0.010000");
        EXPECT_EQ(spin(v::Sm_Mode_Count), 1);
        EXPECT_EQ(row_label(D, v::Sm_Mode_Grid, 1), "Mode #  1");
        EXPECT_EQ(cell(v::Sm_Mode_Grid, 1, 1), "A1");
        EXPECT_EQ(colour(v::Sm_Mode_Grid, 2, 1), v::Fixed_Colour);
        // The colour follows the box at once; the model waits for OK.
        toggle_amplitude(1, 1);
        EXPECT_EQ(colour(v::Sm_Mode_Grid, 2, 1), v::Refin_Colour);
        EXPECT_EQ(amplitude_code(), 0.0f);
        // Unticking restores the fixed colour; the box is ticked again afterwards so that OK has a
        // refined amplitude to store.
        toggle_amplitude(1, 0);
        EXPECT_EQ(colour(v::Sm_Mode_Grid, 2, 1), v::Fixed_Colour);
        toggle_amplitude(1, 1);
    });
    EXPECT_TRUE(
        v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
    // OK stores a plain 1 for the ticked box. Once saved and reopened the code is above 10, so the
    // 1 does not survive as it stands.
    EXPECT_EQ(amplitude_code(), 1.0f);
    save_and_reopen();
    const float code = amplitude_code();
    EXPECT_GT(code, 10.0f);
    EXPECT_EQ(t::N_vector_modes(1), 2);
    EXPECT_EQ(t::Mode_Vector_Table.at(2, 1).Atm, "S");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n_modes"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    // Reloaded after the run, so the amplitude checked is the one read from the file and not the
    // one left in the table.
    ASSERT_TRUE(command(lkrn_vosil::Cmd_Reload));
    EXPECT_NE(t::Phase_Param_Table.value(1, t::Fixed_Phase_Slots + 1, 1), 0.0f);
}

TEST_F(Symmetry_Modes_Atoms_Test, NoModesStoreFurthZeroAndReadBack) {
    open_modes();
    v::Open_Symmetry_Modes_Atoms_Dialog(1);
    // Only the count is set, with no FieldChanged message: OK takes the number from the field
    // itself.
    w::WDialogPutInteger(v::Sm_Mode_Count, 0);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::N_Amplitudes(1), 0);
    EXPECT_EQ(t::Phase_Header(1).Furth, 0);
    // The slot count of a phase without amplitudes. The two vectors are independent of the modes
    // and remain.
    EXPECT_EQ(t::Phase_Slot_Count(1), 97);
    save_and_reopen();
    EXPECT_EQ(t::N_Amplitudes(1), 0);
    EXPECT_EQ(t::N_vector_modes(1), 2);
}

TEST_F(Symmetry_Modes_Atoms_Test, UnreadableRowsAndCountsAreRefused) {
    open_modes();
    // Kept to show at the end that neither the added vector nor Fix All changes an atom's values.
    const auto values = t::Atom_Param_Table.values;
    v::Open_Symmetry_Modes_Atoms_Dialog(1);
    const struct {
        int vectors, modes;
        const char *message;
    } cases[] = {
        {3, 1, "Some cells are undefined (III)"},
        {2, 2, "Some cells are undefined (IV)"},
        {0, 1, "A symmetry-modes phase needs at least one polarisation vector"},
    };
    // The file fills two vector rows and one mode row. Asking for 3 vectors leaves row 3 blank
    // (III), asking for 2 modes leaves mode row 2 blank (IV), and 0 vectors is refused even though
    // 0 modes is allowed. Each case sets both counts, so nothing carries over from the one before,
    // and the dialog stays open throughout.
    for (const auto &c : cases) {
        w::WDialogPutInteger(v::Sm_Vector_Count, c.vectors);
        w::WDialogPutInteger(v::Sm_Mode_Count, c.modes);
        EXPECT_TRUE(press(1)) << c.message;
        EXPECT_EQ(boxes().back(), std::string("Error Message: ") + c.message);
    }
    // A third vector filled: the table grows and the amplitude stays.
    w::WDialogPutInteger(v::Sm_Vector_Count, 3);
    w::WDialogPutInteger(v::Sm_Mode_Count, 1);
    // Rows 1 and 2 are not filled again, although the vector count has been down to 0: the OK
    // below also needs them to have kept their contents.
    w::WGridPutCellInteger(v::Sm_Vector_Grid, 1, 3, 1);
    w::WGridPutCellString(v::Sm_Vector_Grid, 2, 3, "O1");
    w::WGridPutCellString(v::Sm_Vector_Grid, 3, 3, "GM1+");
    // Columns 4 to 6 get 0.005 and column 7 gets 1; column 6 is the one read back as Vz.
    for (int c = 4; c <= 7; ++c)
        w::WGridPutCellString(v::Sm_Vector_Grid, c, 3, c == 7 ? "1" : "0.005");
    // The atom grids are those of the atoms dialog: Fix All clears Pb's boxes.
    EXPECT_TRUE(press(v::At_Fix_All));
    EXPECT_EQ(colour(v::At_Grid, 3, 1), v::Fixed_Colour);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::N_vector_modes(1), 3);
    EXPECT_EQ(t::Mode_Vector_Table.at(3, 1).Atm, "O1");
    EXPECT_FLOAT_EQ(t::Mode_Vector_Table.at(3, 1).Vz, 0.005f);
    EXPECT_EQ(t::Atom_Param_Table.values, values);
    save_and_reopen();
    EXPECT_EQ(t::N_vector_modes(1), 3);
    // Cancel after edits leaves everything.
    const auto saved = t::Mode_Vector_Table.records.size();
    // Both counts are lowered before Cancel, so a value stored too early would show up as 1 vector
    // or 0 amplitudes.
    v::Open_Symmetry_Modes_Atoms_Dialog(1);
    w::WDialogPutInteger(v::Sm_Vector_Count, 1);
    w::WDialogPutInteger(v::Sm_Mode_Count, 0);
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::N_vector_modes(1), 3);
    EXPECT_EQ(t::N_Amplitudes(1), 1);
    EXPECT_EQ(t::Mode_Vector_Table.records.size(), saved);
}

} // namespace
