// The refinement dialog on the PbSO4 model: its cycle settings stored on OK only, the page
// buttons by pattern and phase, and the propagation-vector and micro-absorption grids, saved
// and read back.
#include "editor/dialogs/refinement_dialog.h"

#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/vector_dialogs.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Drives the refinement dialog and its propagation-vector and micro-absorption grids by writing
// fields, passing messages to their handlers and then reading the engine tables. Each press helper
// returns what the handler returns: true while the dialog stays open, false once OK (1) or Cancel
// (2) has ended it. Field and grid calls name no dialog, so they act on the selected one, and a
// test selects a page before writing to it. A put is followed by a FieldChanged message where the
// dialog has to react, such as by enabling a grid. The tables are compared before and after OK,
// and some tests save and reopen the model to check the file as well.
class Refinement_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, button));
    }
    static bool press_vectors(int button) {
        return v::Propagation_Vectors_Message(w::PushButton, message(v::Kvectors_Dialog, button));
    }
    static bool press_mabs(int button) {
        return v::Microabsorption_Message(w::PushButton,
                                          message(v::Microabsorption_Info_Dialog, button));
    }
    static std::string field_text(int field) { return text_of(v::Refinement_Info_Dialog, field); }
    static void put_cell(int grid, int column, int row, const std::string &text) {
        w::WGridPutCellString(grid, column, row, text);
    }
    // Starts from -1, which no tested count equals, so a read that writes nothing cannot pass as a
    // real value.
    static int spin(int field) {
        int n = -1;
        w::WDialogGetInteger(field, n);
        return n;
    }
    static int check(int field) {
        int n = -1;
        w::WDialogGetCheckBox(field, n);
        return n;
    }
};

TEST_F(Refinement_Dialog_Test, CycleSettingsStoredOnOkOnly) {
    open_example("pbso4n", "pbso4n");
    // Cleared first so that the 1 found after opening must come from the dialog. It is stored on
    // opening, before any button is pressed.
    t::Phase_Pattern(1, 1).Contr = 0;
    v::Open_Refinement_Dialog();
    // One pattern and one phase: the phase contributes at once, whatever follows.
    EXPECT_EQ(t::Phase_Pattern(1, 1).Contr, 1);
    EXPECT_EQ(spin(v::Ref_Cycles), 30);
    for (int f : {v::Ref_R_at, v::Ref_R_an, v::Ref_R_pr, v::Ref_R_gl})
        EXPECT_EQ(field_text(f), " 1.00") << f;
    EXPECT_EQ(field_text(v::Ref_Eps), " 0.10");
    w::WDialogPutInteger(v::Ref_Cycles, 12);
    w::WDialogPutString(v::Ref_Eps, "0.2");
    w::WDialogPutString(v::Ref_R_gl, "0.5");
    // A text that is no number does no harm here: Cancel ends the dialog without refusing it,
    // while the same text stops OK further down.
    w::WDialogPutString(v::Ref_R_pr, "x");
    w::WDialogPutRadioButton(v::Ref_Order_First);
    // The weighting and reduction fields belong to the pattern's page, so that page must be
    // selected before they are written.
    w::WDialogSelect(v::Refinement_Pattern_Pages[0]);
    w::WDialogPutRadioButton(v::Ref_Unit_Weights);
    w::WDialogPutInteger(v::Ref_Reduction, 3);
    // Cancel drops all of the edits, those on the main dialog and those on the pattern page: NCY
    // stays 30 and Iwg stays 0.
    EXPECT_FALSE(press(2));
    EXPECT_EQ(t::NCY, 30);
    EXPECT_EQ(t::Iwg(1), 0);

    v::Open_Refinement_Dialog();
    w::WDialogPutInteger(v::Ref_Cycles, 12);
    w::WDialogPutString(v::Ref_Eps, "0.2");
    w::WDialogPutString(v::Ref_R_gl, "0.5");
    w::WDialogPutString(v::Ref_R_pr, "x");
    w::WDialogPutRadioButton(v::Ref_Order_First);
    w::WDialogPutCheckBox(v::Ref_Bragg_Excl, 1);
    w::WDialogSelect(v::Refinement_Pattern_Pages[0]);
    w::WDialogPutRadioButton(v::Ref_Unit_Weights);
    w::WDialogPutInteger(v::Ref_Reduction, 3);
    // A factor that is not a number: refused with its name, nothing stored.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(),
              "Error Message: Relaxation Factors for Shifts, Profile: a number is needed");
    // The 12 typed for the cycles was valid, yet NCY is still 30: one bad factor holds back every
    // setting, so the checks must come before the first store.
    EXPECT_EQ(t::NCY, 30);
    EXPECT_FLOAT_EQ(t::Eps, 0.1f);
    // The refused dialog still holds the other edits, so correcting this one field is enough for
    // OK to store them all.
    w::WDialogPutString(v::Ref_R_pr, "0.75");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::NCY, 12);
    EXPECT_FLOAT_EQ(t::Eps, 0.2f);
    EXPECT_FLOAT_EQ(t::R_gl, 0.5f);
    EXPECT_FLOAT_EQ(t::R_pr, 0.75f);
    // These four come from the radio buttons, the tick box and the reduction spin: first order
    // gives Ias 0, the ticked Ref_Bragg_Excl gives Dum 3, unit weights give Iwg 2, and the
    // reduction of 3 goes to Ste.
    EXPECT_EQ(t::Ias, 0);
    EXPECT_EQ(t::Dum, 3);
    EXPECT_EQ(t::Iwg(1), 2);
    EXPECT_EQ(t::Ste(1), 3);
    save_and_reopen();
    EXPECT_EQ(t::NCY, 12);
    EXPECT_EQ(t::Dum, 3);
    EXPECT_EQ(t::Iwg(1), 2);
    // Dum 3 disables the combo; unticking 1059 stores the option less one.
    v::Open_Refinement_Dialog();
    EXPECT_FALSE(enabled(v::Refinement_Info_Dialog, v::Ref_Stop));
    EXPECT_EQ(check(v::Ref_Bragg_Excl), 1);
    w::WDialogPutCheckBox(v::Ref_Bragg_Excl, 0);
    // The put is followed by the message a user's click would send; the handler then enables
    // Ref_Stop, which the next lines rely on to choose option 3 and get Dum 2.
    v::Refinement_Message(w::FieldChanged, message(v::Refinement_Info_Dialog, v::Ref_Bragg_Excl));
    EXPECT_TRUE(enabled(v::Refinement_Info_Dialog, v::Ref_Stop));
    w::WDialogPutOption(v::Ref_Stop, 3);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Dum, 2);
}

TEST_F(Refinement_Dialog_Test, PageButtonsFollowThePatternAndPhase) {
    // The choice does not follow the sign alone. The borders are tested from both sides: 1 gives
    // 128 but 2 gives 127, and -5 gives 128 but -6 gives 127. Only -2 gives 0, which means no
    // dialog.
    const struct {
        int nba, dialog;
    } kinds[] = {{2, 127},  {7, 127},  {-6, 127}, {-7, 127}, {-2, 0}, {-3, 128},
                 {-4, 128}, {-5, 128}, {-1, 128}, {0, 128},  {1, 128}};
    for (const auto &k : kinds)
        EXPECT_EQ(v::Background_Dialog_For(k.nba), k.dialog) << k.nba;

    open_example("pbso4n", "pbso4n");
    // Each row is a model state followed by the button states it must produce. With nba -2 the
    // background button is off, in line with the 0 above; Irf 0 shows "Profile" with
    // microstructure on, while 4 and -4 show "Intensities" with it off.
    const struct {
        int nba, job, ilo, jbt, irf;
        bool background, microabsorption, atoms;
        const char *profile;
        bool microstructure;
    } cases[] = {
        {-5, 1, 0, 0, 0, true, false, true, "Profile", true},
        {-2, 0, 0, 2, 0, false, true, false, "Profile", true},
        {2, 0, 1, 3, 4, true, false, false, "Intensities", false},
        {-3, 2, 0, 7, -4, true, true, true, "Intensities", false},
    };
    for (const auto &c : cases) {
        // The model is set before the dialog opens because the button states are read straight
        // after opening, with no message in between. Every row writes all five inputs, so nothing
        // is left over from the row before.
        v::Store_Signed_Nba(1, c.nba);
        t::Job(1) = c.job;
        t::Ilo(1) = c.ilo;
        t::Phase_Header(1).Jbt = c.jbt;
        t::Phase_Pattern(1, 1).Irf = c.irf;
        v::Open_Refinement_Dialog();
        const int pattern_page = v::Refinement_Pattern_Pages[0];
        const int phase_page = v::Refinement_Phase_Pages[0];
        EXPECT_EQ(enabled(pattern_page, v::Ref_Background), c.background) << c.nba;
        EXPECT_EQ(enabled(pattern_page, v::Ref_Microabsorption), c.microabsorption) << c.job;
        EXPECT_EQ(enabled(phase_page, v::Ref_Atoms), c.atoms) << c.jbt;
        EXPECT_EQ(text_of(phase_page, v::Ref_Profile), c.profile) << c.irf;
        EXPECT_EQ(enabled(phase_page, v::Ref_Microstructure), c.microstructure) << c.irf;
        EXPECT_TRUE(enabled(phase_page, v::Ref_Pattern_Radio));
        // Radio buttons of successive patterns have successive ids. The model has one pattern, so
        // the second button must be disabled.
        EXPECT_FALSE(enabled(phase_page, v::Ref_Pattern_Radio + 1));
        // Atom model 7 has no atoms dialog: the button opens nothing.
        if (c.jbt == 7) {
            EXPECT_TRUE(press(v::Ref_Atoms));
        }
        // Ends the dialog so that the next row opens it afresh on its own values.
        EXPECT_FALSE(press(2));
    }
}

TEST_F(Refinement_Dialog_Test, PropagationVectorsWithMinusK) {
    open_example("pbso4n", "pbso4n");
    ASSERT_EQ(t::Phase_Header(1).Nvk, 0);
    v::Open_Propagation_Vectors_Dialog(1);
    EXPECT_EQ(title_of(v::Kvectors_Dialog), "Propagation vectors: Phase  1");
    EXPECT_FALSE(enabled(v::Kvectors_Dialog, v::Kv_Grid));
    EXPECT_FALSE(enabled(v::Kvectors_Dialog, v::Kv_Minus_K));
    // With no vectors the grid and the -k box are locked; the new count takes effect on them once
    // its message is handled.
    w::WDialogPutInteger(v::Kv_Count, 2);
    v::Propagation_Vectors_Message(w::FieldChanged, message(v::Kvectors_Dialog, v::Kv_Count));
    EXPECT_TRUE(enabled(v::Kvectors_Dialog, v::Kv_Grid));
    EXPECT_EQ(row_label(v::Kvectors_Dialog, v::Kv_Grid, 2), "Vec #  2");
    // An empty cell keeps the dialog open and stores nothing.
    put_cell(v::Kv_Grid, 1, 1, "0.5");
    // The components stand in columns 1, 3 and 5, and column 2 holds the refinement tick of the
    // first one. Only row 1 is filled here, so row 2 makes OK fail.
    put_cell(v::Kv_Grid, 3, 1, "0");
    put_cell(v::Kv_Grid, 5, 1, "0.5");
    w::WDialogPutCheckBox(v::Kv_Minus_K, 1);
    EXPECT_TRUE(press_vectors(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    EXPECT_EQ(t::Phase_Header(1).Nvk, 0);
    put_cell(v::Kv_Grid, 1, 2, "0.25");
    put_cell(v::Kv_Grid, 3, 2, "0.25");
    put_cell(v::Kv_Grid, 5, 2, "0");
    w::WGridPutCellCheckBox(v::Kv_Grid, 2, 2, 1);
    EXPECT_FALSE(press_vectors(1));
    // The count is stored with the -k vectors included: 2 typed vectors become 4, and the mark 'Y'
    // records that they were added.
    EXPECT_EQ(t::Phase_Header(1).Nvk, 4);
    EXPECT_EQ(t::Phase_Header(1).Nvk_Mark, 'Y');
    // The indices are phase, vector and component. The tick in row 2 became code 1, and the
    // unticked row 1 has code 0.
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.value(1, 2, 1), 0.25f);
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.code(1, 2, 1), 1.0f);
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.code(1, 1, 1), 0.0f);

    v::Open_Propagation_Vectors_Dialog(1);
    // The dialog undoes the doubling when it opens: 4 stored with mark 'Y' shows as 2 with the box
    // ticked. Without that, each OK would double the count again.
    EXPECT_EQ(spin(v::Kv_Count), 2);
    EXPECT_EQ(check(v::Kv_Minus_K), 1);
    // "Refine All" acts on the rows the spin counts; the spin stops at what kstr holds.
    EXPECT_TRUE(press_vectors(v::Kv_Refine_All));
    // The limit is applied by the put itself, as the value is read back before any message is
    // sent.
    w::WDialogPutInteger(v::Kv_Count, t::Max_Kvectors + 1);
    EXPECT_EQ(spin(v::Kv_Count), t::Max_Kvectors);
    w::WDialogPutInteger(v::Kv_Count, 1);
    v::Propagation_Vectors_Message(w::FieldChanged, message(v::Kvectors_Dialog, v::Kv_Count));
    w::WDialogPutCheckBox(v::Kv_Minus_K, 0);
    EXPECT_FALSE(press_vectors(1));
    EXPECT_EQ(t::Phase_Header(1).Nvk, 1);
    EXPECT_EQ(t::Phase_Header(1).Nvk_Mark, 'N');
    // This code was 0 after the first OK; the 1 comes from "Refine All", whose ticks reach the
    // table only when OK stores them.
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.code(1, 1, 1), 1.0f);
}

TEST_F(Refinement_Dialog_Test, MicroabsorptionSwitchKeepsTheBackgroundProfiles) {
    open_example("pbso4n", "pbso4n");
    // The switch is kept in MORE: 3 opens with the box ticked, and unticking it stores 2.
    t::MORE(1) = 3;
    t::Pattern_Globals.value(1, 10) = 0.25f;
    t::Pattern_Globals.code(1, 10) = 0.0f;
    t::Pattern_Globals.value(1, 11) = 1.5f;
    t::Pattern_Globals.code(1, 11) = 331.0f;
    v::Open_Microabsorption_Dialog(1);
    EXPECT_EQ(title_of(v::Microabsorption_Info_Dialog), "Micro-absorption parameters: Pattern 1");
    EXPECT_EQ(check(v::Mabs_Active), 1);
    std::string s;
    w::WGridGetCellString(v::Mabs_Grid, 3, 1, s);
    EXPECT_EQ(s, "   1.50000");
    w::WDialogPutCheckBox(v::Mabs_Active, 0);
    EXPECT_FALSE(press_mabs(1));
    // Switching off changes MORE alone. Entries 10 and 11 keep both value and code, 1.5 and 331
    // for the latter, so OK must not write an unused grid back.
    EXPECT_EQ(t::MORE(1), 2);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 11), 1.5f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 11), 331.0f);

    // Off: the grid is empty; ticked, OK asks for all three values.
    v::Open_Microabsorption_Dialog(1);
    EXPECT_FALSE(enabled(v::Microabsorption_Info_Dialog, v::Mabs_Grid));
    w::WDialogPutCheckBox(v::Mabs_Active, 1);
    v::Microabsorption_Message(w::FieldChanged,
                               message(v::Microabsorption_Info_Dialog, v::Mabs_Active));
    EXPECT_TRUE(enabled(v::Microabsorption_Info_Dialog, v::Mabs_Grid));
    // Opened while off, the grid does not show the 0.25 still in the table. One typed value of
    // three is therefore not enough, and the refusal leaves both MORE and entry 10 as they were.
    put_cell(v::Mabs_Grid, 1, 1, "0.3");
    EXPECT_TRUE(press_mabs(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    EXPECT_EQ(t::MORE(1), 2);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 10), 0.25f);
    put_cell(v::Mabs_Grid, 3, 1, "1.2");
    put_cell(v::Mabs_Grid, 5, 1, "0.01");
    // Column 2 is the tick for entry 10, whose code becomes 1. Entry 11 is left unticked, so its
    // old code 331 is replaced by 0.
    w::WGridPutCellCheckBox(v::Mabs_Grid, 2, 1, 1);
    EXPECT_FALSE(press_mabs(1));
    EXPECT_EQ(t::MORE(1), 3);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 10), 0.3f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 10), 1.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 11), 0.0f);
}

// As many vectors as kstr reads: 384, or 192 with -k added, which doubles them; one more
// with -k is refused and stores nothing.
TEST_F(Refinement_Dialog_Test, PropagationVectorsUpToWhatKstrReads) {
    open_example("pbso4n", "pbso4n");
    // The refinement dialog stays open beneath the vectors dialog and is ended by its own OK near
    // the end of the test.
    v::Open_Refinement_Dialog();
    v::Open_Propagation_Vectors_Dialog(1);
    const int half = t::Max_Kvectors / 2;
    // The spin accepts 193 because it is below 384; only OK, which knows about -k, sees that 2 x
    // 193 = 386 is too many.
    w::WDialogPutInteger(v::Kv_Count, half + 1);
    v::Propagation_Vectors_Message(w::FieldChanged, message(v::Kvectors_Dialog, v::Kv_Count));
    for (int k = 1; k <= half + 1; ++k)
        for (int c = 1; c <= 5; c += 2)
            put_cell(v::Kv_Grid, c, k, c == 3 ? "0.25" : "0.5");
    w::WDialogPutCheckBox(v::Kv_Minus_K, 1);
    EXPECT_TRUE(press_vectors(1));
    EXPECT_EQ(boxes().back(),
              "Error Message: With -k added a phase holds at most 192 propagation vectors");
    EXPECT_EQ(t::Phase_Header(1).Nvk, 0);
    // Lowering the count keeps the first 192 rows, so OK succeeds without typing them again and
    // stores 2 x 192 = 384.
    w::WDialogPutInteger(v::Kv_Count, half);
    v::Propagation_Vectors_Message(w::FieldChanged, message(v::Kvectors_Dialog, v::Kv_Count));
    EXPECT_FALSE(press_vectors(1));
    EXPECT_EQ(t::Phase_Header(1).Nvk, t::Max_Kvectors);
    EXPECT_FALSE(press(1));
    save_and_reopen();
    EXPECT_EQ(t::Phase_Header(1).Nvk, t::Max_Kvectors);
    EXPECT_EQ(t::Phase_Header(1).Nvk_Mark, 'Y');
    // Column 3 is component 2. Vector 192 is still a typed one with 0.25, while vector 384 is an
    // added one with the sign turned.
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.value(1, half, 2), 0.25f);
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.value(1, t::Max_Kvectors, 2), -0.25f);
}

TEST_F(Refinement_Dialog_Test, OpensFromItsButtonAndItsPagesOpenTheGrids) {
    open_example("pbso4n", "pbso4n");
    std::string title;
    // Queued before the button is pressed, because the dialog runs inside Main_Button: the title
    // is already filled in when that call returns.
    press_later(v::Refinement_Info_Dialog, 2, [&] { title = title_of(v::Refinement_Info_Dialog); });
    v::Main_Button(v::Btn_Refinement);
    EXPECT_EQ(title, "Refinement Information");

    v::Open_Refinement_Dialog();
    press_later(v::Kvectors_Dialog, 2, [&] { title = title_of(v::Kvectors_Dialog); });
    EXPECT_TRUE(press(v::Ref_Kvectors));
    EXPECT_EQ(title, "Propagation vectors: Phase  1");
    // The inner dialog must hand the selection back, or later field calls would go to the wrong
    // dialog.
    EXPECT_EQ(w::WInfoDialogSelected(), v::Refinement_Info_Dialog);
    EXPECT_FALSE(press(2));
}

} // namespace
