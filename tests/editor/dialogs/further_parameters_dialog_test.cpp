// The further parameters of a phase: PbSO4's 21 TLS terms of a rigid group, the count raised
// and lowered, names shared by the patterns, all-or-nothing storing, saved and read back.
#include "editor/dialogs/further_parameters_dialog.h"

#include <filesystem>

#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "library/runtime/fixed_text.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;

// Drives the dialog for phase 1 and pattern 1: a test opens it, edits the grid or the count, hands
// messages straight to the dialog's routine and compares the outcome. Button 1 stores and button 2
// cancels; the routine returns true while the dialog stays open and false once it is done. The
// grid helpers see what is on screen, whereas value, code and name read the model, so a test can
// tell a mere edit from a stored one.
class Further_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Further_Info_Dialog;
    // The TLS control file is laid beside the copied pbso4n example and opened under its own name.
    // The check for 21 terms secures the row numbers the tests rely on.
    void open_tls() {
        copy_example("pbso4n");
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "rigid_bodies" / "pbso4n_tls.pcr",
                      dir / "pbso4n_tls.pcr", fs::copy_options::overwrite_existing);
        start({"pbso4n_tls"});
        ASSERT_EQ(v::Shell_State.Current_Code, "pbso4n_tls");
        ASSERT_EQ(t::Phase_Header(1).Furth, 21);
    }
    static bool press(int button) {
        return v::Further_Parameters_Message(w::PushButton, message(D, button));
    }
    static std::string cell(int column, int row) {
        std::string s;
        w::WGridGetCellString(v::Fur_Grid, column, row, s);
        return s;
    }
    static void put(int column, int row, const char *text) {
        w::WGridPutCellString(v::Fur_Grid, column, row, text);
    }
    // The field is written before the FieldChanged message goes out, so the routine finds the new
    // count when it reacts.
    static void set_count(int n) {
        w::WDialogPutInteger(v::Fur_Count, n);
        v::Further_Parameters_Message(w::FieldChanged, message(D, v::Fur_Count));
    }
    // k counts from 1 behind the fixed slots, so k = 22 reads slot Fixed_Phase_Slots + 22 of phase
    // 1 in pattern 1.
    static float value(int k) { return t::Phase_Param_Table.value(1, t::Fixed_Phase_Slots + k, 1); }
    static float code(int k) { return t::Phase_Param_Table.code(1, t::Fixed_Phase_Slots + k, 1); }
    // Names are held per phase from index 0, so k = 22 reads entry 21.
    static std::string name(int k) {
        return std::string(lkrn_text::trim(t::Amplitude_Names(1)[static_cast<std::size_t>(k - 1)]));
    }
};

TEST_F(Further_Dialog_Test, TlsTermsShownAndTheCountRaised) {
    open_tls();
    v::Open_Further_Parameters_Dialog(1, 1);
    EXPECT_EQ(title_of(D), "Futher Parameters: Phase  1   Pattern 1");
    EXPECT_EQ(row_label(D, v::Fur_Grid, 1), "Parameter #1");
    EXPECT_EQ(cell(1, 1), "T11_RGB1");
    EXPECT_EQ(cell(2, 1), "    0.0100");
    EXPECT_EQ(cell(1, 21), "S32_RGB1");
    int ticked = 0;
    w::WGridGetCellCheckBox(v::Fur_Grid, 3, 1, ticked);
    EXPECT_EQ(ticked, 1);
    // Two more rows, empty: refused until filled, then stored with the names kept whole.
    set_count(23);
    EXPECT_EQ(row_label(D, v::Fur_Grid, 23), "Parameter #23");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    EXPECT_EQ(t::Phase_Header(1).Furth, 21);
    put(1, 22, "Extra_One");
    put(2, 22, "0.5");
    put(1, 23, "Extra_Two");
    put(2, 23, "-0.25");
    w::WGridPutCellCheckBox(v::Fur_Grid, 3, 23, 1);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Furth, 23);
    EXPECT_EQ(name(1), "T11_RGB1");
    EXPECT_EQ(name(22), "Extra_One");
    EXPECT_FLOAT_EQ(value(22), 0.5f);
    // A newly ticked box stores the plain code 1, while a parameter that already had a code, such
    // as the first with 221, keeps it.
    EXPECT_FLOAT_EQ(code(23), 1.0f);
    EXPECT_FLOAT_EQ(code(1), 221.0f);
    save_and_reopen();
    EXPECT_EQ(t::Phase_Header(1).Furth, 23);
    EXPECT_EQ(name(23), "Extra_Two");
    EXPECT_FLOAT_EQ(value(23), -0.25f);
    EXPECT_FLOAT_EQ(value(1), 0.01f);
}

TEST_F(Further_Dialog_Test, CountZeroKeepsTheSlotsAndCancelStoresNothing) {
    open_tls();
    v::Open_Further_Parameters_Dialog(1, 1);
    put(2, 1, "0.02");
    set_count(0);
    EXPECT_FALSE(enabled(D, v::Fur_Grid));
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::Phase_Header(1).Furth, 21);
    EXPECT_FLOAT_EQ(value(1), 0.01f);
    v::Open_Further_Parameters_Dialog(1, 1);
    set_count(0);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Furth, 0);
    // Only the count went to 0; value and code stay in their slots behind it.
    EXPECT_FLOAT_EQ(value(1), 0.01f);
    EXPECT_FLOAT_EQ(code(1), 221.0f);
    // Raised again, the former parameters come back with their names.
    v::Open_Further_Parameters_Dialog(1, 1);
    set_count(2);
    EXPECT_EQ(cell(1, 1), "");
    // Raising the count in the open dialog gave blank rows. With the count set in the model
    // instead, the next opening fills the rows from the stored names.
    t::Phase_Header(1).Furth = 2;
    v::Open_Further_Parameters_Dialog(1, 1);
    EXPECT_EQ(cell(1, 2), "T22_RGB1");
    EXPECT_FALSE(press(2));
}

// Every name the dialog takes is read back whole by kstr from the saved file, and by the
// editor from the file kstr writes back.
TEST_F(Further_Dialog_Test, NamesUpToTheModelsWidthReadByKstrAndBack) {
    open_tls();
    v::Open_Further_Parameters_Dialog(1, 1);
    // The names are 9, 12, 14 and 14 characters long, against 8 for the ones they replace.
    const std::vector<std::string> names{"T11_RGB_A", "T22_RIGID_SO", "T33_RIGID_SO4A",
                                         "L22_RIGID_SO4A"};
    for (int k : {1, 2, 3})
        put(1, k, names[static_cast<std::size_t>(k - 1)].c_str());
    put(1, 8, names[3].c_str());
    EXPECT_FALSE(press(1));
    save_and_reopen();
    auto expect_names = [&](const char *after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(name(1), names[0]);
        EXPECT_EQ(name(2), names[1]);
        EXPECT_EQ(name(3), names[2]);
        EXPECT_EQ(name(8), names[3]);
        // Row 9 was not edited; it shows that the 14 characters of row 8 do not run into the next
        // name.
        EXPECT_EQ(name(9), "L33_RGB1");
    };
    expect_names("saved by the editor");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n_tls"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // Without this reload the model would still hold the editor's own names, and the second check
    // would say nothing about the file kstr wrote.
    ASSERT_TRUE(command(v::Cmd_Reload));
    ASSERT_EQ(t::Phase_Header(1).Furth, 21);
    expect_names("written back by kstr");
}

TEST_F(Further_Dialog_Test, OpensFromItsButton) {
    open_tls();
    v::Open_Refinement_Dialog();
    std::string title;
    // Arranged before the button message, because the dialog opens and closes within that call;
    // the title has to be caught while it is still up.
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                      message(v::Refinement_Phase_Pages[0], v::Ref_Further)));
    EXPECT_EQ(title, "Futher Parameters: Phase  1   Pattern 1");
}

} // namespace
