// The instrumental parameters of a pattern by data kind: PbSO4's 2-theta line and LaB6's
// time-of-flight constants, the bank angle never given a code, stored only when all read.
#include "editor/dialogs/instrumental_dialog.h"

#include <QTableWidget>

#include "editor/dialogs/refinement_dialog.h"
#include "engine/model/engine_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Checks one grid line whose columns come in pairs, a value in each odd column and its refinement
// box in the even one after it. What the pairs mean depends on the pattern's data kind, so the
// tests read headings as well as cells. Edits stay in the grid until button 1 stores them in the
// pattern's tables, and button 2 drops them.
class Instrumental_Dialog_Test : public Dialog_Test {
protected:
    static constexpr int D = v::Instrumental_Info_Dialog;
    static bool press(int button) {
        return v::Instrumental_Message(w::PushButton, message(D, button));
    }
    // Columns count from 1 as in the grid calls, while Qt's header items count from 0.
    static std::string heading(int grid, int column) {
        auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(D, grid));
        auto *h = g->horizontalHeaderItem(column - 1);
        return h ? h->text().toStdString() : "<none>";
    }
    static std::string cell(int column) {
        std::string s;
        w::WGridGetCellString(v::Ins_Grid, column, 1, s);
        return s;
    }
    static int box(int column) {
        int s = 0;
        w::WGridGetCellCheckBox(v::Ins_Grid, column, 1, s);
        return s;
    }
};

TEST_F(Instrumental_Dialog_Test, TwoThetaLineOfPbso4) {
    open_example("pbso4n", "pbso4n");
    v::Open_Instrumental_Dialog(1);
    EXPECT_EQ(title_of(D), "Instrumental Parameters Refinement: Pattern 1");
    EXPECT_EQ(text_of(D, v::Ins_Group), "2_Theta");
    const char *headings[] = {"Zero", "Displacement", "Transparency", "Wavelength"};
    const char *cells[] = {"  -0.001000", "   0.000000", "   0.000000", "   1.909000"};
    const int ticked[] = {1, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        // Quantity k sits in columns 2k + 1 and 2k + 2: the wavelength, k = 3, has its value in
        // column 7 and its box in column 8.
        EXPECT_EQ(heading(v::Ins_Grid, 2 * k + 1), headings[k]);
        EXPECT_EQ(cell(2 * k + 1), cells[k]);
        EXPECT_EQ(box(2 * k + 2), ticked[k]);
    }
    EXPECT_FALSE(enabled(D, v::Ins_Thermal_Grid));
    // Fix All then Cancel changes no code; ticking and clearing boxes does on OK.
    EXPECT_TRUE(press(v::Ins_Fix_All));
    EXPECT_EQ(box(2), 0);
    EXPECT_FALSE(press(2));
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 1), 11.0f);
    v::Open_Instrumental_Dialog(1);
    // Column 8 is the wavelength's box, whose code lands in slot 9; columns 3 and 5 are
    // displacement and transparency, stored in slots 2 and 3.
    w::WGridPutCellCheckBox(v::Ins_Grid, 8, 1, 1);
    w::WGridPutCellString(v::Ins_Grid, 3, 1, "0.01");
    w::WGridPutCellString(v::Ins_Grid, 5, 1, "");
    EXPECT_TRUE(press(1));
    EXPECT_EQ(boxes().back(), "Error Message: Some fields are undefined");
    // The displacement of 0.01 was valid, yet it is held back too because the transparency cell is
    // empty.
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 2), 0.0f);
    w::WGridPutCellString(v::Ins_Grid, 5, 1, "0.02");
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 1), 11.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 9), 1.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 2), 0.01f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 3), 0.02f);
    save_and_reopen();
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 3), 0.02f);
    // The code 1 given on OK comes back from the saved file as 11 or more, so just a lower bound
    // is tested.
    EXPECT_GE(t::Pattern_Globals.code(1, 9), 11.0f);
}

TEST_F(Instrumental_Dialog_Test, TimeOfFlightConstantsOfLab6) {
    open_example("lab6tof", "lab6tof");
    ASSERT_EQ(t::Uni(1), 1);
    v::Open_Instrumental_Dialog(1);
    EXPECT_EQ(text_of(D, v::Ins_Group), t::Npr(1) == 10 ? "T.O.F. (TOF vs D_Spacing -> Varnholt)"
                                                        : "T.O.F. (TOF vs D_Spacing -> quadratic)");
    // The first three headings are checked just for the quadratic function; the bank angle stands
    // in column 7 in either case.
    if (t::Npr(1) != 10) {
        EXPECT_EQ(heading(v::Ins_Grid, 1), "Zero");
        EXPECT_EQ(heading(v::Ins_Grid, 3), "Dtt1");
        EXPECT_EQ(heading(v::Ins_Grid, 5), "Dtt2");
    }
    EXPECT_EQ(heading(v::Ins_Grid, 7), "2Theta(º)");
    EXPECT_EQ(cell(3), "22591.8594");
    EXPECT_EQ(cell(7), "   90.0000");
    // The bank angle's box is locked, and "Refine All" gives it no code.
    EXPECT_TRUE(press(v::Ins_Refine_All));
    // Box 4 belongs to Dtt1 in column 3, whose code is slot 2.
    EXPECT_EQ(box(4), 1);
    w::WGridPutCellString(v::Ins_Grid, 7, 1, "91.5");
    EXPECT_FALSE(press(1));
    EXPECT_FLOAT_EQ(t::Bank_Two_Theta(1), 91.5f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 2), 1.0f);
    // Slot 9 takes the code of the fourth box for a 2-theta pattern; here that pair is the bank
    // angle, whose value goes to Bank_Two_Theta, and the slot stays 0.
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 9), 0.0f);
    save_and_reopen();
    EXPECT_FLOAT_EQ(t::Bank_Two_Theta(1), 91.5f);
    EXPECT_GE(t::Pattern_Globals.code(1, 2), 11.0f);
}

TEST_F(Instrumental_Dialog_Test, OpensFromTheRefinementDialog) {
    open_example("pbso4n", "pbso4n");
    v::Open_Refinement_Dialog();
    std::string title;
    // The press on button 2 must be waiting before the message is sent, since the dialog is opened
    // and closed inside that call.
    press_later(D, 2, [&] { title = title_of(D); });
    EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                      message(v::Refinement_Info_Dialog, v::Ref_Instrumental)));
    EXPECT_EQ(title, "Instrumental Parameters Refinement: Pattern 1");
}

} // namespace
