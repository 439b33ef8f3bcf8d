// The background kind and the excluded regions of a pattern, opened from the Patterns
// dialog, stored on OK only and saved.
#include "editor/control_file/editor_save.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/excluded_regions_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "engine/model/engine_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Covers two dialogs that edit a single pattern: its background kind, held as the signed number
// Nba, and its excluded regions, held as the count Nex with low and high limits. A test opens a
// dialog, sets fields, sends a button's message and reads the tables back; where the file matters
// it also saves, then compares the text or reloads. Writing a field is separate from sending its
// change message, which is added where the dialog must react before OK. Grid rows count from 1,
// the limit arrays from 0.
class Background_Dialogs_Test : public Dialog_Test {
protected:
    // False means the dialog has closed; true means it stays open, as after Browse.
    static bool press_background(int button) {
        return v::Background_Message(w::PushButton, message(v::Background_Info_Dialog, button));
    }
    static bool press_regions(int button) {
        return v::Excluded_Regions_Message(w::PushButton,
                                           message(v::Excluded_Regions_Dialog, button));
    }
    // Names the button group by Bkg_Poly6; the answer is compared directly with the Bkg_
    // constants.
    static int ticked() {
        int which = 0;
        w::WDialogSelect(v::Background_Info_Dialog);
        w::WDialogGetRadioButton(v::Bkg_Poly6, which);
        return which;
    }
    static std::string cell(int column, int row) {
        std::string s;
        w::WDialogSelect(v::Excluded_Regions_Dialog);
        w::WGridGetCellString(v::Exc_Grid, column, row, s);
        return s;
    }
};

TEST_F(Background_Dialogs_Test, KindStoredForEachButton) {
    // held is Nba before opening and stored is Nba after OK. Keeping the kind keeps its number, as
    // with 7 for linear or -6 for splines; changing to linear or splines from another kind stores
    // 10 or -10. Negative numbers are not all splines: -4 shows as Fourier cosine and -5 as
    // Chebyshev.
    const struct {
        int held, radio_shown, chosen, stored;
    } cases[] = {
        {7, v::Bkg_Linear, v::Bkg_Linear, 7},
        {0, v::Bkg_Poly6, v::Bkg_Linear, 10},
        {0, v::Bkg_Poly6, v::Bkg_Splines, -10},
        {-4, v::Bkg_Fourier_Cos, v::Bkg_Splines, -10},
        {-6, v::Bkg_Splines, v::Bkg_Splines, -6},
        {-3, v::Bkg_Poly12, v::Bkg_Debye, -1},
        {1, v::Bkg_File, v::Bkg_Filter, -2},
        {12, v::Bkg_Linear, v::Bkg_Poly6, 0},
        // Nba -5 is the Chebyshev series; splines begin at six points.
        {-5, v::Bkg_Chebyshev, v::Bkg_Chebyshev, -5},
        {-5, v::Bkg_Chebyshev, v::Bkg_Splines, -10},
        {0, v::Bkg_Poly6, v::Bkg_Chebyshev, -5},
        {-6, v::Bkg_Splines, v::Bkg_Chebyshev, -5},
    };
    // The model keeps magnitude and sign apart.
    open_example("pbso4n", "pbso4n");
    ASSERT_EQ(v::Signed_Nba(1), -5);
    for (const auto &c : cases) {
        v::Store_Signed_Nba(1, c.held);
        v::Open_Background_Dialog(1);
        EXPECT_EQ(ticked(), c.radio_shown) << c.held;
        // The button is set without a change message, so OK itself must read which one is ticked.
        w::WDialogPutRadioButton(c.chosen);
        EXPECT_FALSE(press_background(1));
        EXPECT_EQ(v::Signed_Nba(1), c.stored) << c.held;
        // Nba holds the magnitude alone: a stored -10 reads as 10 here.
        EXPECT_EQ(t::Nba(1), std::abs(c.stored));
    }
}

// The window is edited for Fourier filtering only; other kinds leave it stored.
TEST_F(Background_Dialogs_Test, FourierWindowOnlyForFiltering) {
    open_example("pbso4n", "pbso4n");
    v::Store_Signed_Nba(1, -2);
    t::Fourier_Window(1) = 12.5f;
    v::Open_Background_Dialog(1);
    EXPECT_TRUE(enabled(v::Background_Info_Dialog, v::Bkg_Window));
    EXPECT_FALSE(enabled(v::Background_Info_Dialog, v::Bkg_File_Name));
    EXPECT_EQ(text_of(v::Background_Info_Dialog, v::Bkg_Window), "     12.50");
    w::WDialogPutString(v::Bkg_Window, "40.5");
    EXPECT_FALSE(press_background(1));
    EXPECT_FLOAT_EQ(t::Fourier_Window(1), 40.5f);

    v::Open_Background_Dialog(1);
    w::WDialogPutRadioButton(v::Bkg_Poly12);
    // The message a click would send; on it the dialog disables the window field.
    v::Background_Message(w::FieldChanged, message(v::Background_Info_Dialog, v::Bkg_Poly12));
    EXPECT_FALSE(enabled(v::Background_Info_Dialog, v::Bkg_Window));
    // Text left in the disabled field must not reach the model: 99 stands there when OK is
    // accepted, yet the window stays 40.5.
    w::WDialogPutString(v::Bkg_Window, "99");
    EXPECT_FALSE(press_background(1));
    EXPECT_FLOAT_EQ(t::Fourier_Window(1), 40.5f);
    EXPECT_EQ(v::Signed_Nba(1), -3);
    // Cancel stores nothing.
    v::Open_Background_Dialog(1);
    w::WDialogPutRadioButton(v::Bkg_Filter);
    w::WDialogPutString(v::Bkg_Origin, "7");
    EXPECT_FALSE(press_background(2));
    EXPECT_EQ(v::Signed_Nba(1), -3);
}

// A background file chosen through Browse is shown only: the saved file differs from the
// original in Nba and Bkpos alone.
// A background file chosen through Browse is shown only: the saved file is the one saved
// with Nba and Bkpos set by hand.
TEST_F(Background_Dialogs_Test, ChosenBackgroundFileChangesOnlyNbaAndBkpos) {
    open_example("pbso4n", "pbso4n");
    v::Store_Signed_Nba(1, 0);
    // Saving with Nba 0 first gives both routes the same starting file. One route sets Nba 1 and
    // Bkpos 25.5 by hand and saves the expected text; after Nba 0 and Bkpos 80 are put back, the
    // other makes the same change through the dialog.
    save_and_reopen();
    v::Store_Signed_Nba(1, 1);
    t::Bkpos(1) = 25.5f;
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string expected = read_text(dir / "pbso4n.pcr");
    v::Store_Signed_Nba(1, 0);
    t::Bkpos(1) = 80.0f;
    save_and_reopen();

    v::Open_Background_Dialog(1);
    EXPECT_EQ(text_of(v::Background_Info_Dialog, v::Bkg_Origin), "    80.000");
    EXPECT_FALSE(enabled(v::Background_Info_Dialog, v::Bkg_Browse));
    w::WDialogPutRadioButton(v::Bkg_File);
    v::Background_Message(w::FieldChanged, message(v::Background_Info_Dialog, v::Bkg_File));
    EXPECT_TRUE(enabled(v::Background_Info_Dialog, v::Bkg_Browse));
    // Queues the answer to the file question. It has no extension, and the field must show the
    // name with .bac added.
    files.push_back((dir / "mine").string());
    EXPECT_TRUE(press_background(v::Bkg_Browse));
    EXPECT_EQ(text_of(v::Background_Info_Dialog, v::Bkg_File_Name), (dir / "mine.bac").string());
    const auto open = asked_of(kit::Ask_Kind::Open_File);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].filter, "Name of Background Data File|*.bac|");
    EXPECT_EQ(open[0].title, "Kestrand Input Files");
    w::WDialogPutString(v::Bkg_Origin, "25.5");
    EXPECT_FALSE(press_background(1));
    ASSERT_TRUE(command(v::Cmd_Save));
    // The whole text is compared, so a chosen file name that found its way into the saved file
    // would fail too.
    EXPECT_EQ(read_text(dir / "pbso4n.pcr"), expected);
}

TEST_F(Background_Dialogs_Test, RegionsShownAddedAndRefusedUntilFilled) {
    open_example("pbso4n", "pbso4n");
    v::Open_Excluded_Regions_Dialog(1);
    EXPECT_EQ(title_of(v::Excluded_Regions_Dialog), "Exclude Regions: Pattern 1");
    EXPECT_EQ(cell(1, 1), "      155.88");
    EXPECT_EQ(cell(2, 1), "      180.00");
    EXPECT_EQ(row_label(v::Excluded_Regions_Dialog, v::Exc_Grid, 1), "Region 1");
    // Raised to 3: the new rows must be filled before OK stores anything.
    w::WDialogPutInteger(v::Exc_Count, 3);
    v::Excluded_Regions_Message(w::FieldChanged, message(v::Excluded_Regions_Dialog, v::Exc_Count));
    EXPECT_EQ(row_label(v::Excluded_Regions_Dialog, v::Exc_Grid, 2), "Region 2");
    EXPECT_EQ(row_label(v::Excluded_Regions_Dialog, v::Exc_Grid, 3), "Region 3");
    EXPECT_EQ(cell(1, 1), "      155.88");
    // Row 2 gets both limits but row 3 lacks its high one, so OK must refuse the complete rows
    // along with it.
    w::WGridPutCellReal(v::Exc_Grid, 1, 2, 0.0f);
    w::WGridPutCellReal(v::Exc_Grid, 2, 2, 10.0f);
    w::WGridPutCellReal(v::Exc_Grid, 1, 3, 60.5f);
    EXPECT_TRUE(press_regions(1));
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Error Message: Cells are undefined. Please check it!"});
    // Nothing of the failed OK is stored, so Cancel would leave the model as it was.
    EXPECT_EQ(t::Nex(1), 1);
    EXPECT_FLOAT_EQ(t::Excluded_Low(1)[1], 0.0f);
    // Selects the dialog again after the error box, because grid calls act on the current dialog.
    w::WDialogSelect(v::Excluded_Regions_Dialog);
    w::WGridPutCellReal(v::Exc_Grid, 2, 3, 61.25f);
    EXPECT_FALSE(press_regions(1));
    EXPECT_EQ(t::Nex(1), 3);
    save_and_reopen();
    EXPECT_EQ(t::Nex(1), 3);
    EXPECT_FLOAT_EQ(t::Excluded_High(1)[1], 10.0f);
    EXPECT_FLOAT_EQ(t::Excluded_Low(1)[2], 60.5f);
    EXPECT_FLOAT_EQ(t::Excluded_High(1)[2], 61.25f);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
}

// A region whose low limit is not below its high one (typed the wrong way round, or both the
// same) is refused with its number on every kind of pattern; nothing is stored.
TEST_F(Background_Dialogs_Test, RegionsTheWrongWayRoundAreRefused) {
    // Covers reversed limits and, in the third case, equal ones. count is the number of regions
    // asked for and row the one typed into, so both added regions and ones already held are tried.
    const struct {
        const char *example, *code;
        int pattern, count, row;
        const char *low, *high;
    } cases[] = {{"pbso4n", "pbso4n", 1, 2, 2, "40", "30"},
                 {"pbso4nx", "pbso4nx", 2, 1, 1, "159.99", "150"},
                 {"lab6tof", "lab6tof", 1, 2, 2, "200000", "200000"},
                 {"lamno3n", "lamno3n", 1, 2, 1, "6", "0"}};
    for (const auto &c : cases) {
        open_example(c.example, c.code);
        std::string before;
        // The text a save would write stands for the whole model. Taken before and after, it also
        // catches a change that Nex would not show.
        ASSERT_EQ(lkrn_editor_save::Saved_Text("regions.pcr", before).error_code, 0);
        const int held = t::Nex(c.pattern);
        v::Open_Excluded_Regions_Dialog(c.pattern);
        w::WDialogPutInteger(v::Exc_Count, c.count);
        v::Excluded_Regions_Message(w::FieldChanged,
                                    message(v::Excluded_Regions_Dialog, v::Exc_Count));
        w::WGridPutCellString(v::Exc_Grid, 1, c.row, c.low);
        w::WGridPutCellString(v::Exc_Grid, 2, c.row, c.high);
        EXPECT_TRUE(press_regions(1)) << c.code;
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), "Error Message: Region " + std::to_string(c.row) +
                                      ": the low limit must be below the high limit");
        EXPECT_EQ(t::Nex(c.pattern), held) << c.code;
        EXPECT_FALSE(press_regions(2));
        std::string after;
        ASSERT_EQ(lkrn_editor_save::Saved_Text("regions.pcr", after).error_code, 0);
        EXPECT_EQ(after, before) << c.code;
    }
}

// A region of the user's file with more decimals than two is shown with them and, stored
// unedited, saved with them, on every kind of pattern.
TEST_F(Background_Dialogs_Test, RegionsKeepTheDecimalsOfTheirFile) {
    // held_line is the example's own line and line its replacement. Cells are 12 wide with at
    // least two decimals and more where the value needs them: 180.0 shows as 180.00, 155.875 with
    // three decimals and 159.9925 with four.
    const struct {
        const char *example, *held_line, *line;
        int pattern, row;
        float low, high;
        const char *low_cell, *high_cell;
    } cases[] = {
        {"pbso4n", "      155.88      180.00", "   155.875   179.875", 1, 1, 155.875f, 179.875f,
         "     155.875", "     179.875"},
        {"pbso4nx", "      159.99      180.00", "  159.9925   180.0", 2, 1, 159.9925f, 180.0f,
         "    159.9925", "      180.00"},
        {"lamno3n", "        0.00        6.00", "  0.0  5.5625", 1, 1, 0.0f, 5.5625f,
         "        0.00", "      5.5625"},
        {"lab6tof", "        0.00    12000.00", "  0.0  11999.75", 1, 1, 0.0f, 11999.75f,
         "        0.00", "    11999.75"},
    };
    for (const auto &c : cases) {
        // Copying and starting are separate steps here, because the file must be changed between
        // them.
        copy_example(c.example);
        const fs::path pcr = dir / (std::string(c.example) + ".pcr");
        std::string text = read_text(pcr);
        const auto at = text.find(c.held_line);
        // A line not found gives npos, on which replace would throw; the test stops here with the
        // example's name instead.
        ASSERT_NE(at, std::string::npos) << c.example;
        text.replace(at, std::string(c.held_line).size(), c.line);
        write_text(pcr, text);
        start({c.example});
        ASSERT_EQ(v::Shell_State.Current_Code, c.example);
        v::Open_Excluded_Regions_Dialog(c.pattern);
        EXPECT_EQ(cell(1, c.row), c.low_cell) << c.example;
        EXPECT_EQ(cell(2, c.row), c.high_cell) << c.example;
        EXPECT_FALSE(press_regions(1)) << c.example;
        save_and_reopen();
        const auto r = static_cast<std::size_t>(c.row - 1);
        // Compared exactly: a limit rounded to two decimals on the way would come back as 155.88
        // instead of 155.875.
        EXPECT_EQ(t::Excluded_Low(c.pattern)[r], c.low) << c.example;
        EXPECT_EQ(t::Excluded_High(c.pattern)[r], c.high) << c.example;
    }
}

// The model's 30 regions are all kept; a 31st is not offered.
TEST_F(Background_Dialogs_Test, AllThirtyRegionsOfTheModelAreKept) {
    open_example("pbso4n", "pbso4n");
    t::Nex(1) = 30;
    // Region r + 1 runs from 100 + 2r to 101 + 2r, so the thirtieth is 158 to 159 and no two
    // overlap.
    for (int r = 0; r < 30; ++r) {
        t::Excluded_Low(1)[static_cast<std::size_t>(r)] = 100.0f + 2 * r;
        t::Excluded_High(1)[static_cast<std::size_t>(r)] = 101.0f + 2 * r;
    }
    v::Open_Excluded_Regions_Dialog(1);
    EXPECT_EQ(w::WGridInfoRows(v::Exc_Grid), 30);
    EXPECT_EQ(cell(2, 30), "      159.00");
    EXPECT_FALSE(press_regions(1));
    EXPECT_EQ(t::Nex(1), 30);
    EXPECT_FLOAT_EQ(t::Excluded_High(1)[29], 159.0f);
    // Zero regions closes at once.
    v::Open_Excluded_Regions_Dialog(1);
    // No change message follows, so OK has to take the zero from the field itself.
    w::WDialogPutInteger(v::Exc_Count, 0);
    EXPECT_FALSE(press_regions(1));
    EXPECT_EQ(t::Nex(1), 0);
}

// Both open from their buttons of the Patterns dialog, which is current again afterwards.
TEST_F(Background_Dialogs_Test, OpenFromThePatternsDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Patterns_Dialog();
    int ticked_then = 0;
    // Read in the callback while the dialog is open; button 2 then cancels it. Patterns_Message
    // returns after that, with true because the Patterns dialog stays open.
    press_later(v::Background_Info_Dialog, 2, [&] { ticked_then = ticked(); });
    EXPECT_TRUE(
        v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, v::Pat_Background)));
    // The example's Nba -5 is its Chebyshev series.
    EXPECT_EQ(ticked_then, v::Bkg_Chebyshev);
    std::string title;
    press_later(v::Excluded_Regions_Dialog, 2,
                [&] { title = title_of(v::Excluded_Regions_Dialog); });
    EXPECT_TRUE(
        v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, v::Pat_Excluded)));
    EXPECT_EQ(title, "Exclude Regions: Pattern 1");
    EXPECT_EQ(w::WInfoDialogSelected(), v::Patterns_Info_Dialog);
}

} // namespace
