// The size and strain models of a phase: PbSO4 with its models switched in the model, rules
// counted, Laue classes stored by code, shared slots, models the lists cannot show kept,
// all-or-nothing storing, saved, read back and refined by kstr.
#include "editor/dialogs/microstructure_dialog.h"

#include <QTableWidget>
#include <string>
#include <utility>
#include <vector>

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

// Drives the size and strain dialog on PbSO4's phase 1 and pattern 1. A test writes the phase
// header and parameter slots, opens the dialog, edits its pages, sends OK (1) or Cancel (2) and
// reads the same tables again. The fields are spread over several pages, so the helpers select a
// page before they touch a field, and it stays selected afterwards. A refused OK returns true,
// stores nothing and leaves the dialog open with its edits, which several tests then complete and
// send again.
class Microstructure_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Microstructure_Info_Dialog;
    void open_pbso4() { open_example("pbso4n", "pbso4n"); }
    // Returns a reference, as value() and code() do, so the tests both set up the model and check
    // it through these helpers.
    static t::Phase_Header_Type &head() { return t::Phase_Header(1); }
    static float &value(int s) { return t::Phase_Param_Table.value(1, s, 1); }
    static float &code(int s) { return t::Phase_Param_Table.code(1, s, 1); }
    static bool press(int button) {
        return v::Microstructure_Message(w::PushButton, message(D, button));
    }
    // Puts the entry and then reports the change, so the dialog can adapt its grids. The message
    // names the dialog, not the page. Entries count from 1 and are not the numbers stored in the
    // model.
    static void choose(int page, int list, int entry) {
        w::WDialogSelect(page);
        w::WDialogPutOption(list, entry);
        v::Microstructure_Message(w::FieldChanged, message(D, list));
    }
    static int chosen(int page, int list) {
        w::WDialogSelect(page);
        int k = 0;
        w::WDialogGetMenu(list, k);
        return k;
    }
    // Writes the text without sending a message, unlike choose(), so a bad cell is noticed only
    // when OK is pressed.
    static void put(int page, int grid, int column, int row, const char *text) {
        w::WDialogSelect(page);
        w::WGridPutCellString(grid, column, row, text);
    }
    static std::string cell(int page, int grid, int column, int row = 1) {
        w::WDialogSelect(page);
        std::string s;
        w::WGridGetCellString(grid, column, row, s);
        return s;
    }
    static int ticked(int page, int grid, int column, int row = 1) {
        w::WDialogSelect(page);
        int on = 0;
        w::WGridGetCellCheckBox(grid, column, row, on);
        return on;
    }
    // Fills columns 1 to 6 of a row. The zeros in columns 2 to 5 matter, because a row with an
    // empty cell ends the list of rules. Column 7, the tick of the size, is left alone.
    static void put_rule(int row, const char *n1, const char *sz) {
        put(v::Mic_Rules_Page, v::Mic_Rules, 1, row, n1);
        for (int c = 2; c <= 5; ++c)
            put(v::Mic_Rules_Page, v::Mic_Rules, c, row, "0");
        put(v::Mic_Rules_Page, v::Mic_Rules, 6, row, sz);
    }
};

TEST_F(Microstructure_Dialog_Test, GeneralSizeDisablesTheStrainPages) {
    open_pbso4();
    head().Str = 2;
    // A strain model that does not go with Str 2: the dialog shows none of it, and OK is expected
    // to clear it to 0.
    head().Strain_Model = 7;
    v::Open_Microstructure_Dialog(1, 1);
    EXPECT_EQ(chosen(D, v::Mic_Model), 3);
    EXPECT_EQ(chosen(v::Mic_Strain_Page, v::Mic_Strain_Model), 1);
    // Only the first pair names its type; the braces after it take the type deduced from it.
    for (const auto &[page, grid] : {std::pair{v::Mic_Axial_Page, v::Mic_Axial},
                                     {v::Mic_Additional_Page, v::Mic_Additional},
                                     {v::Mic_Quartic_Page, v::Mic_Quartic}})
        EXPECT_FALSE(enabled(page, grid)) << page;
    EXPECT_EQ(cell(v::Mic_Strain_Page, v::Mic_Str, 1), "   0.00000");
    EXPECT_EQ(ticked(v::Mic_Strain_Page, v::Mic_Str, 2), 0);
    EXPECT_FALSE(press(1));
    EXPECT_EQ(head().Strain_Model, 0);
    EXPECT_EQ(head().Str, 2);
}

TEST_F(Microstructure_Dialog_Test, RulesCountedSavedAndRefined) {
    open_pbso4();
    v::Open_Microstructure_Dialog(1, 1);
    choose(v::Mic_Size_Page, v::Mic_Size_Model, 3);
    EXPECT_TRUE(enabled(v::Mic_Rules_Page, v::Mic_Rules));
    put_rule(1, "1", "0.01");
    // One rule is no model: refused, and nothing is stored, not even the first row.
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Incorrect number of rules");
    EXPECT_EQ(head().Size_Model, 0);
    EXPECT_FLOAT_EQ(t::Size_Conditions(1)[0].n[0], 0.0f);
    // The refused dialog still holds row 1, so one more row makes the two rules that OK accepts.
    put_rule(2, "2", "0.02");
    // Works on the page that put_rule() left selected. The tick belongs to the size in row 1,
    // hence code 1.0 in slot 51 and 0.0 in slot 52.
    w::WGridPutCellCheckBox(v::Mic_Rules, 7, 1, 1);
    put(v::Mic_Rules_Page, v::Mic_Rules, 1, 3, "3"); // an incomplete row ends the rules
    EXPECT_FALSE(press(1));
    // The model is minus the number of complete rules: rows 1 and 2 count, row 3 has only its
    // first cell, so -2.
    EXPECT_EQ(head().Size_Model, -2);
    EXPECT_FLOAT_EQ(t::Size_Conditions(1)[1].n[0], 2.0f);
    // The size of rule r goes to slot 50 + r, so rule 2 is slot 52.
    EXPECT_FLOAT_EQ(value(52), 0.02f);
    EXPECT_FLOAT_EQ(code(51), 1.0f);
    EXPECT_FLOAT_EQ(code(52), 0.0f);
    save_and_reopen();
    EXPECT_EQ(head().Size_Model, -2);
    EXPECT_FLOAT_EQ(t::Size_Conditions(1)[0].n[0], 1.0f);
    EXPECT_FLOAT_EQ(value(51), 0.01f);
    // The tick stored 1.0, but after saving and reading back the code is at least 11, so only a
    // lower bound is checked.
    EXPECT_GE(code(51), 11.0f);
    v::Open_Microstructure_Dialog(1, 1);
    EXPECT_EQ(chosen(v::Mic_Size_Page, v::Mic_Size_Model), 3);
    EXPECT_EQ(cell(v::Mic_Rules_Page, v::Mic_Rules, 1, 2), "2");
    EXPECT_FALSE(press(2));
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // Brings the file as kstr left it into the model; the checks below would otherwise see the
    // values from before the run.
    ASSERT_TRUE(command(lkrn_vosil::Cmd_Reload));
    EXPECT_EQ(head().Size_Model, -2);
    // Slot 51 was the ticked one, so a refinement that used its code must have moved it from 0.01.
    EXPECT_NE(value(51), 0.01f);
}

// A mistyped cell in a rule row is refused, where an empty one ends the rules (as above): the
// rows after it are not dropped unseen.
TEST_F(Microstructure_Dialog_Test, AMistypedRuleIsRefusedNotTheEndOfTheRules) {
    // A word, a decimal comma, a fraction in an index column, and "nan", which the C library's
    // number parsing accepts as a number.
    const struct {
        int row, column;
        const char *text;
    } cases[] = {{3, 2, "abc"}, {3, 6, "0,03"}, {2, 1, "2.5"}, {3, 6, "nan"}};
    open_pbso4();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        v::Open_Microstructure_Dialog(1, 1);
        choose(v::Mic_Size_Page, v::Mic_Size_Model, 3);
        put_rule(1, "1", "0.01");
        put_rule(2, "2", "0.02");
        put_rule(3, "3", "0.03");
        // Overwrites one cell of three complete rows. With the bad cell in row 3, rows 1 and 2
        // would still make a valid model, so ending the list there would lose the third rule
        // without a word.
        put(v::Mic_Rules_Page, v::Mic_Rules, c.column, c.row, c.text);
        EXPECT_TRUE(press(1));
        // The text is compared exactly: this dialog writes "cells" in lower case, the atoms
        // dialogs "Cells".
        EXPECT_EQ(boxes().back(), "Error Message: Some cells are undefined");
        EXPECT_EQ(head().Size_Model, 0);
        EXPECT_FALSE(press(2));
    }
}

TEST_F(Microstructure_Dialog_Test, HarmonicClassStoredByCodeAndShared) {
    open_pbso4();
    // Str 2 opens the general size grid, and the harmonic model chosen below fills the same slots
    // from 51 on, so both grids write to one place.
    head().Str = 2;
    v::Open_Microstructure_Dialog(1, 1);
    EXPECT_TRUE(enabled(v::Mic_General_Size_Page, v::Mic_General_Size));
    choose(v::Mic_Size_Page, v::Mic_Size_Model, 4);
    choose(v::Mic_Harmonic_Page, v::Mic_Laue_Size, 8); // "6/mmm"
    w::WDialogSelect(v::Mic_Harmonic_Page);
    // Six coefficients, each with a value and a tick column; the loops below therefore fill the
    // odd columns 1 to 11.
    EXPECT_EQ(w::WGridInfoColumns(v::Mic_Harmonic), 12);
    for (int c = 1; c <= 11; c += 2)
        put(v::Mic_Harmonic_Page, v::Mic_Harmonic, c, 1, "0.5");
    for (int c = 1; c <= 11; c += 2)
        put(v::Mic_General_Size_Page, v::Mic_General_Size, c, 1, "0.25");
    // One empty cell in the general grid must hold back the harmonic grid too, although that one
    // is complete: the model stays 0 and slot 51 stays 0.
    put(v::Mic_General_Size_Page, v::Mic_General_Size, 3, 1, "");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Generalized Size Parameters undefined");
    EXPECT_EQ(head().Size_Model, 0);
    EXPECT_FLOAT_EQ(value(51), 0.0f);
    put(v::Mic_General_Size_Page, v::Mic_General_Size, 3, 1, "0.75");
    EXPECT_FALSE(press(1));
    EXPECT_EQ(head().Size_Model, 19);
    // Grid 1391 is written first, grid 1394 over it.
    EXPECT_FLOAT_EQ(value(51), 0.25f);
    EXPECT_FLOAT_EQ(value(52), 0.75f);
    v::Open_Microstructure_Dialog(1, 1);
    // Entries 7 and 8 share the stored code 19, so a class saved as "6/mmm" comes back as the
    // first of the two.
    EXPECT_EQ(chosen(v::Mic_Harmonic_Page, v::Mic_Laue_Size), 7); // "6/m"
    EXPECT_EQ(cell(v::Mic_Harmonic_Page, v::Mic_Harmonic, 3), "       0.75000");
    EXPECT_FALSE(press(2));
}

TEST_F(Microstructure_Dialog_Test, LorentzianMixingOnlyFromPseudoVoigtSeven) {
    open_pbso4();
    head().Strain_Model = 7;
    value(33) = 0.3f;
    // The profile number decides whether the Lorentzian grid can be edited: 6 disables it, 7
    // enables it, as seen at the next opening.
    t::Phase_Pattern(1, 1).Npr = 6;
    v::Open_Microstructure_Dialog(1, 1);
    EXPECT_FALSE(enabled(v::Mic_Strain_Page, v::Mic_Lorentz));
    EXPECT_EQ(chosen(v::Mic_Strain_Page, v::Mic_Strain_Model), 2);
    put(v::Mic_Axial_Page, v::Mic_Axial, 1, 1, "0");
    put(v::Mic_Axial_Page, v::Mic_Axial, 2, 1, "0");
    put(v::Mic_Axial_Page, v::Mic_Axial, 3, 1, "1");
    EXPECT_FALSE(press(1));
    // OK leaves the slot of a disabled grid as it was.
    EXPECT_FLOAT_EQ(value(33), 0.3f);
    EXPECT_FLOAT_EQ(t::Microstrain_Axis(1)[2], 1.0f);
    t::Phase_Pattern(1, 1).Npr = 7;
    v::Open_Microstructure_Dialog(1, 1);
    EXPECT_TRUE(enabled(v::Mic_Strain_Page, v::Mic_Lorentz));
    put(v::Mic_Strain_Page, v::Mic_Lorentz, 1, 1, "0.4");
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(value(33), 0.4f);
}

TEST_F(Microstructure_Dialog_Test, QuarticFormLeavesStrOneToThreeAlone) {
    open_pbso4();
    head().Str = 1;
    head().Strain_Model = 1;
    // Each slot gets its own value, 0.18 to 0.32, so a cell tells which slot it shows: column 29
    // is the fifteenth value, slot 32.
    for (int s = 18; s <= 32; ++s)
        value(s) = 0.01f * static_cast<float>(s);
    v::Open_Microstructure_Dialog(1, 1);
    // Slot 18 holds 0.18, yet the Str grid shows zero, because in this form the slot belongs to
    // the quartic grid.
    EXPECT_EQ(cell(v::Mic_Strain_Page, v::Mic_Str, 1), "   0.00000");
    w::WDialogSelect(v::Mic_Quartic_Page);
    EXPECT_EQ(w::WGridInfoColumns(v::Mic_Quartic), 30);
    EXPECT_EQ(cell(v::Mic_Quartic_Page, v::Mic_Quartic, 29), "       0.32000");
    // "mmm" takes six values from slot 18.
    choose(v::Mic_Quartic_Page, v::Mic_Laue_Strain, 4);
    w::WDialogSelect(v::Mic_Quartic_Page);
    EXPECT_EQ(w::WGridInfoColumns(v::Mic_Quartic), 12);
    put(v::Mic_Quartic_Page, v::Mic_Quartic, 1, 1, "0.5");
    EXPECT_FALSE(press(1));
    // List entry 4 is stored as strain model 3.
    EXPECT_EQ(head().Strain_Model, 3);
    EXPECT_FLOAT_EQ(value(18), 0.5f);
    // Slot 19 still has its first value, so the zeros shown in the Str grid were not written over
    // the quartic ones.
    EXPECT_FLOAT_EQ(value(19), 0.19f);
}

TEST_F(Microstructure_Dialog_Test, ModelsTheListsCannotShowAreKept) {
    open_pbso4();
    head().Str = 4;
    head().Strain_Model = 3;
    head().Size_Model = 30;
    // A value of 0.5 in the whole range makes a zero written by either page show up in the slots
    // sampled at the end.
    for (int s = 18; s <= 56; ++s) {
        value(s) = 0.5f;
        code(s) = 0.0f;
    }
    v::Open_Microstructure_Dialog(1, 1);
    EXPECT_EQ(chosen(D, v::Mic_Model), 1);
    EXPECT_EQ(chosen(v::Mic_Size_Page, v::Mic_Size_Model), 1);
    // OK and not Cancel: the first entries on show stand for nothing chosen, and storing them
    // would lose the three models.
    EXPECT_FALSE(press(1));
    EXPECT_EQ(head().Str, 4);
    EXPECT_EQ(head().Strain_Model, 3);
    EXPECT_EQ(head().Size_Model, 30);
    for (int s : {18, 20, 51, 56})
        EXPECT_FLOAT_EQ(value(s), 0.5f) << s;
}

// The harmonic size grid heads each coefficient with the function kstr computes from its
// slot (those that its micro-structural file follows, against scipy's real harmonics) and
// that the control file names above the values; the 2/m grid had Y22+ over the Y20 slot.
TEST_F(Microstructure_Dialog_Test, HarmonicSizeHeadingsAreTheSlotsFunctions) {
    // Names stand in slot order from slot 51: for model 15, Y20 is second, so it heads column 3
    // and belongs to slot 52.
    const std::pair<int, std::vector<std::string>> classes[] = {
        {15, {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"}},
        {16, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}},
        {17, {"K00", "K41", "K61", "K62", "K81"}},
        {18, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
        {19, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
        {20, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
        {21, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
        {22, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}}};
    open_pbso4();
    for (const auto &[sm, names] : classes) {
        head().Size_Model = sm;
        v::Open_Microstructure_Dialog(1, 1);
        std::vector<std::string> heads;
        w::WDialogSelect(v::Mic_Harmonic_Page);
        auto *g = qobject_cast<QTableWidget *>(
            w::detail::field_widget(v::Mic_Harmonic_Page, v::Mic_Harmonic));
        ASSERT_NE(g, nullptr);
        // Qt's even indices are the value columns, the odd ones their ticks. Model 17 with five
        // names reads 0, 2, 4, 6 and 8.
        for (int c = 0; c < 2 * static_cast<int>(names.size()); c += 2)
            heads.push_back(g->horizontalHeaderItem(c)
                                ? g->horizontalHeaderItem(c)->text().toStdString()
                                : "<none>");
        EXPECT_EQ(heads, names) << sm;
        // One class is also stored, to tie a heading to its slot; the others only have their
        // headings read and are cancelled.
        if (sm == 15) {
            put(v::Mic_Harmonic_Page, v::Mic_Harmonic, 3, 1, "0.5"); // under Y20
            EXPECT_FALSE(press(1));
            EXPECT_FLOAT_EQ(value(52), 0.5f);
        } else {
            EXPECT_FALSE(press(2));
        }
    }
}

TEST_F(Microstructure_Dialog_Test, CancelKeepsTheModelAndTheButtonOpensIt) {
    open_pbso4();
    v::Open_Refinement_Dialog();
    std::string title;
    // Runs while the dialog is open inside the button call below. The 0.9 is typed before Cancel,
    // so slot 18 staying at 0 shows that the edit was dropped.
    press_later(D, 2, [&] {
        title = title_of(D);
        put(v::Mic_Strain_Page, v::Mic_Str, 1, 1, "0.9");
    });
    // This button sits on the phase's page, so the message names that page and not the refinement
    // dialog itself.
    EXPECT_TRUE(v::Refinement_Message(
        w::PushButton, message(v::Refinement_Phase_Pages[0], v::Ref_Microstructure)));
    EXPECT_EQ(title, "Size / Strain Information: Phase  1   Pattern  1");
    EXPECT_FLOAT_EQ(value(18), 0.0f);
}

} // namespace
