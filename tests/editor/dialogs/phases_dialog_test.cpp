// The Phases dialog and its pattern-contribution pages on the shipped examples, saved and
// read back by the editor and by kstr.
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/phases_dialog.h"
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

// Drives the phase list dialog and its contribution pages by handing push-button and field
// messages straight to their handlers, so a test can compare the engine tables with the screen
// right after each call. In these tests a handler answers true while its dialog stays open and
// false when button 1 (OK) or 2 (Cancel) ends it. Both dialogs work on the same phase and pattern
// tables, which tests often alter before opening, since the fields are filled at that point. Save
// and reopen, or a kstr run, then checks that the edited tables survive in the file.
class Phases_Dialog_Test : public Dialog_Test {
protected:
    static bool press(int button) {
        return v::Phases_Message(w::PushButton, message(v::Phases_Info_Dialog, button));
    }
    static bool press_contribution(int button) {
        return v::Contribution_Message(w::PushButton, message(v::Contribution_Info_Dialog, button));
    }
    // The menu read acts on the selected dialog, hence the select first. Entry 0 means no kind is
    // shown. The entry is not the stored number: Jbt 2, for instance, shows as entry 4.
    static int kind_entry() {
        int e = 0;
        w::WDialogSelect(v::Phases_Info_Dialog);
        w::WDialogGetMenu(v::Ph_Kind, e);
        return e;
    }
    // The two LaMnO3 phases and a copy of the first, named apart.
    void open_three_phases() {
        open_example("lamno3n", "lamno3n_two_phases");
        // The count is raised by hand after the copy, and the third header is renamed so that a
        // later delete can tell the copy from phase 1. Saving and reopening makes all three phases
        // come from the file.
        lkrn_resize::Copy_Phase(1);
        t::Nph = 3;
        t::Phase_Header(3).Name = "LaMnO3 copy";
        save_and_reopen();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(t::Nph, 3);
    }
};

TEST_F(Phases_Dialog_Test, ASymmetryModesPhaseKeepsItsKind) {
    // A kind-6 phase shows no entry and keeps its kind through navigation and OK.
    open_example("pbso4n", "pbso4n");
    // A second phase gives Next somewhere to go. Kind 6 is set after the copy, so only phase 1 has
    // it.
    lkrn_resize::Copy_Phase(1);
    t::Nph = 2;
    t::Phase_Header(1).Jbt = 6;
    v::Open_Phases_Dialog();
    EXPECT_EQ(kind_entry(), 0);
    // Next and OK both leave phase 1 while its kind menu has no entry, so each could overwrite Jbt
    // with a wrong kind.
    EXPECT_TRUE(press(v::Ph_Next));
    EXPECT_TRUE(press(v::Ph_First));
    EXPECT_FALSE(press(1));
    EXPECT_EQ(t::Phase_Header(1).Jbt, 6);
}

TEST_F(Phases_Dialog_Test, NavigationAddAndDelete) {
    open_three_phases();
    // Taken before the dialog opens, as the tables are edited and shifted from here on.
    const std::string second = t::Phase_Header(2).Name;
    const int second_atoms = t::Phase_Header(2).Nat;
    v::Open_Phases_Dialog();
    EXPECT_EQ(title_of(v::Phases_Info_Dialog), "Phase Information: Phase 1");
    EXPECT_FALSE(enabled(v::Phases_Info_Dialog, v::Ph_First));
    // A name edited before Next is stored.
    w::WDialogPutString(v::Ph_Name, "LaMnO3 renamed");
    EXPECT_TRUE(press(v::Ph_Next));
    EXPECT_EQ(t::Phase_Header(1).Name, "LaMnO3 renamed");
    EXPECT_EQ(title_of(v::Phases_Info_Dialog), "Phase Information: Phase 2");
    EXPECT_EQ(text_of(v::Phases_Info_Dialog, v::Ph_Name), second);
    EXPECT_TRUE(press(v::Ph_First));
    // Add works from phase 1 but appends at the end: the count goes from 3 to 4 and the new phase
    // 4 is shown, with the first kind entry.
    EXPECT_TRUE(press(v::Ph_Add));
    EXPECT_EQ(t::Nph, 4);
    EXPECT_EQ(title_of(v::Phases_Info_Dialog), "Phase Information: Phase 4");
    EXPECT_EQ(kind_entry(), 1);
    // Deleting the last phase leaves phase 3 on show, so one Previous reaches phase 2.
    EXPECT_TRUE(press(v::Ph_Delete));
    EXPECT_EQ(t::Nph, 3);
    // Delete of phase 2 of 3: the copy moves into place 2 with its atoms.
    EXPECT_TRUE(press(v::Ph_Previous));
    EXPECT_TRUE(press(v::Ph_Delete));
    EXPECT_EQ(t::Nph, 2);
    // The place shown stays 2 although its content changed. It is now the last phase, which is why
    // Next is off below.
    EXPECT_EQ(title_of(v::Phases_Info_Dialog), "Phase Information: Phase 2");
    EXPECT_EQ(text_of(v::Phases_Info_Dialog, v::Ph_Name), "LaMnO3 copy");
    // The copy was made from phase 1, so equal atom counts show that the atoms moved along with
    // the header.
    EXPECT_EQ(t::Phase_Header(2).Nat, t::Phase_Header(1).Nat);
    EXPECT_NE(second_atoms, 0);
    EXPECT_FALSE(enabled(v::Phases_Info_Dialog, v::Ph_Next));
    EXPECT_FALSE(press(1));
    save_and_reopen();
    EXPECT_EQ(t::Nph, 2);
    EXPECT_EQ(t::Phase_Header(1).Name, "LaMnO3 renamed");
    EXPECT_EQ(t::Phase_Header(2).Name, "LaMnO3 copy");
    // kstr must accept the file after the add and the two deletes, which would expose counts that
    // no longer match their phases.
    const auto r = lkrn_test::run_process(KSTR_PATH, {"lamno3n_two_phases"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(Phases_Dialog_Test, AddOnNoPhaseAndTheLimit) {
    open_example("pbso4n", "pbso4n");
    // Only the count is cleared, with the example's other tables still loaded. The fields that
    // need a phase must be off until Add makes one.
    t::Nph = 0;
    v::Open_Phases_Dialog();
    EXPECT_EQ(title_of(v::Phases_Info_Dialog), "Phases Information");
    for (int id : {v::Ph_Name, v::Ph_Kind, v::Ph_Symmetry, v::Ph_Contribution, v::Ph_Delete})
        EXPECT_FALSE(enabled(v::Phases_Info_Dialog, id)) << id;
    EXPECT_TRUE(press(v::Ph_Add));
    EXPECT_EQ(t::Nph, 1);
    for (int id : {v::Ph_Name, v::Ph_Kind, v::Ph_Symmetry, v::Ph_Contribution, v::Ph_Delete})
        EXPECT_TRUE(enabled(v::Phases_Info_Dialog, id)) << id;
    EXPECT_FALSE(press(2));
    // At 16 phases Add does nothing: the last keeps its kind.
    t::Nph = 16;
    // Kind 2 marks the last phase. A phase made by Add shows entry 1, so entry 4 at the end proves
    // that nothing was appended or reset.
    t::Phase_Header(16).Jbt = 2;
    v::Open_Phases_Dialog();
    EXPECT_TRUE(press(v::Ph_Last));
    EXPECT_TRUE(press(v::Ph_Add));
    EXPECT_EQ(t::Nph, 16);
    EXPECT_EQ(kind_entry(), 4);
}

// One phase and one pattern: the phase contributes once the dialog opens.
TEST_F(Phases_Dialog_Test, SinglePhaseAndPatternContribute) {
    open_example("pbso4n", "pbso4n");
    t::Phase_Pattern(1, 1).Contr = 0;
    v::Open_Phases_Dialog();
    EXPECT_EQ(t::Phase_Pattern(1, 1).Contr, 1);
    EXPECT_FALSE(press(2));
}

TEST_F(Phases_Dialog_Test, ContributionPageFillsAndReadsBack) {
    open_example("pbso4n", "pbso4n");
    // A reference into the table, so the checks below see what the dialogs store.
    auto &pp = t::Phase_Pattern(1, 1);
    pp.Irf = -4;
    pp.Brind = 0.75f;
    t::Phase_Header(1).More = 0;
    v::Open_Phases_Dialog();
    std::string title;
    int list = 0;
    bool brindley_on = true;
    // Queued before the press, because that press returns only once the inner dialog has closed.
    // The values are collected inside and checked afterwards.
    press_later(v::Contribution_Info_Dialog, 1, [&] {
        title = title_of(v::Contribution_Info_Dialog);
        w::WDialogSelect(v::First_Contribution_Page);
        w::WDialogGetMenu(v::Co_List, list);
        brindley_on = enabled(v::First_Contribution_Page, v::Co_Brindley);
        w::WDialogPutString(v::Co_Brindley, "0.5");
    });
    EXPECT_TRUE(press(v::Ph_Contribution));
    EXPECT_EQ(title, "Pattern Contribution Information for Phase   1");
    // The list entry differs from the stored value: Irf -4 shows as entry 6, and entry 6 is stored
    // as 4.
    EXPECT_EQ(list, 6);
    EXPECT_FALSE(brindley_on);
    // -4 reads back as 4; with More 0 the Brindley field is not read.
    EXPECT_EQ(pp.Irf, 4);
    EXPECT_FLOAT_EQ(pp.Brind, 0.75f);
    EXPECT_EQ(pp.Contr, 1);

    // With More 1 the fields are read, and unticking the contribution stores only the flag.
    t::Phase_Header(1).More = 1;
    // With Irf 0 the Rmua field starts disabled. Entry 6 enables it once the FieldChanged message
    // is sent, which the test does by hand after setting the option.
    pp.Irf = 0;
    v::Open_Contribution_Dialog(1);
    w::WDialogSelect(v::First_Contribution_Page);
    EXPECT_TRUE(enabled(v::First_Contribution_Page, v::Co_Brindley));
    EXPECT_FALSE(enabled(v::First_Contribution_Page, v::Co_Rmua));
    w::WDialogPutString(v::Co_Brindley, "0.5");
    w::WDialogPutOption(v::Co_List, 6);
    v::Contribution_Message(w::FieldChanged, message(v::First_Contribution_Page, v::Co_List));
    EXPECT_TRUE(enabled(v::First_Contribution_Page, v::Co_Rmua));
    // The put calls act on the selected dialog, so the page is selected again after the handler
    // has run.
    w::WDialogSelect(v::First_Contribution_Page);
    w::WDialogPutString(v::Co_Rmua, "0.25");
    w::WDialogPutRadioButton(v::Co_Calc_Tof);
    EXPECT_FALSE(press_contribution(1));
    EXPECT_EQ(pp.Jtyp, -3);
    EXPECT_FLOAT_EQ(pp.Brind, 0.5f);
    EXPECT_FLOAT_EQ(pp.Rmua, 0.25f);
    EXPECT_EQ(pp.Irf, 4);
    const int npr = pp.Npr;
    v::Open_Contribution_Dialog(1);
    w::WDialogSelect(v::First_Contribution_Page);
    // The list is changed together with the untick. Irf staying 4 and Npr staying as before show
    // that the page's other fields were ignored.
    w::WDialogPutCheckBox(v::Co_Contributes, 0);
    w::WDialogPutOption(v::Co_List, 1);
    EXPECT_FALSE(press_contribution(1));
    EXPECT_EQ(pp.Contr, 0);
    EXPECT_EQ(pp.Irf, 4);
    EXPECT_EQ(pp.Npr, npr);
    // Closes the Phases dialog, which has been open beneath both contribution dialogs.
    EXPECT_FALSE(press(2));
}

// A tab change reads the page left; OK reads every page filled, the others keep their values.
TEST_F(Phases_Dialog_Test, TabChangeReadsThePageLeft) {
    open_example("pbso4n", "pbso4n");
    lkrn_resize::Copy_Pattern(1);
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    // Only pattern 2 contributes, so the dialog opens on the second tab rather than the first.
    t::Phase_Pattern(1, 1).Contr = 0;
    t::Phase_Pattern(1, 2).Contr = 1;
    t::Phase_Pattern(1, 2).Npr = 7;
    v::Open_Contribution_Dialog(1);
    int tab = 0;
    w::WDialogSelect(v::Contribution_Info_Dialog);
    w::WDialogGetTab(v::Contribution_Tabs, tab);
    EXPECT_EQ(tab, v::First_Contribution_Page + 1);
    w::WDialogSelect(v::First_Contribution_Page + 1);
    w::WDialogPutOption(v::Co_Shape, 7);
    w::Win_Message m = message(v::Contribution_Info_Dialog, v::Contribution_Tabs);
    // The message names the first page while the edit was made on the second. Shape entry 7 must
    // therefore reach pattern 2 as Npr 5, and pattern 1 must stay untouched.
    m.value2 = v::First_Contribution_Page;
    v::Contribution_Message(w::TabChanged, m);
    EXPECT_EQ(t::Phase_Pattern(1, 2).Npr, 5);
    w::WDialogSelect(v::First_Contribution_Page);
    // Pattern 1 does not contribute, so its shape menu is off, and OK must not turn its flag on.
    EXPECT_FALSE(enabled(v::First_Contribution_Page, v::Co_Shape));
    EXPECT_FALSE(press_contribution(1));
    EXPECT_EQ(t::Phase_Pattern(1, 1).Contr, 0);
    EXPECT_EQ(t::Phase_Pattern(1, 2).Contr, 1);
}

TEST_F(Phases_Dialog_Test, OpensFromThePhasesButton) {
    open_example("lamno3n", "lamno3n_two_phases");
    std::string title;
    // Set up before the button, since the dialog runs inside that call; button 2 then closes it.
    press_later(v::Phases_Info_Dialog, 2, [&] { title = title_of(v::Phases_Info_Dialog); });
    v::Main_Button(v::Btn_Phases);
    EXPECT_EQ(title, "Phase Information: Phase 1");
}

} // namespace
