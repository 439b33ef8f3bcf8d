// The "General" section: title, kind of calculation and the simulated-annealing options.
#include "editor/shell/general_dialog.h"
#include "engine/model/restraint_tables.h"
#include "tests/editor/shell/vosil_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// Drives the General dialog and its simulated-annealing dialog through their message handlers and
// checks what passes between the widgets and the engine's global tables. A test fills the tables,
// opens a dialog, edits its fields and presses a button, then reads the tables back. The tables
// are shared by the tests, so the fixture resets the search conditions, Cry and Opt before each
// one. Field calls act on the selected dialog, which is why WDialogSelect precedes them.
class General_Dialog_Test : public Vosil_Test {
protected:
    void SetUp() override {
        Vosil_Test::SetUp();
        start();
        t::Search_Conditions = {};
        t::Cry = 0;
        t::Opt = false;
    }
    // Calls the handler directly, without an event loop, and returns its result. Button 1 is OK
    // and 2 is Cancel; a dialog other than the general one goes to the annealing handler.
    static bool press(int dialog, int button) {
        w::Win_Message m;
        m.win = dialog;
        m.value1 = button;
        return dialog == v::General_Info_Dialog ? v::General_Message(w::PushButton, m)
                                                : v::Annealing_Message(w::PushButton, m);
    }
    // Reads the widget's own text, so a test sees what is displayed and not what the tables hold.
    static std::string text_of(int dialog, int field) {
        return w::detail::field_widget(dialog, field)->property("text").toString().toStdString();
    }
};

TEST_F(General_Dialog_Test, TitleAndCalculation) {
    const struct {
        const char *title;
        bool single;
        int cry, radio;
        const char *shown, *stored;
        int stored_cry;
    } cases[] = {
        {"COMM  PbSO4 test", true, 0, v::Gen_Powder, "PbSO4 test", "COMM PbSO4 test", 0},
        {"COMM  PbSO4 test", false, 1, v::Gen_Single, "PbSO4 test", "PbSO4 test", 1},
        {"Multi-pattern title", false, 3, v::Gen_Annealing, "Multi-pattern title",
         "Multi-pattern title", 3},
        // A title of the model's UTF-8, shown and stored as it stands, however often the
        // dialog is opened and left with OK.
        {"PbSO4 at 295 \u00b0C, \u03bb = 1.909 \u00c5", false, 0, v::Gen_Powder,
         "PbSO4 at 295 \u00b0C, \u03bb = 1.909 \u00c5",
         "PbSO4 at 295 \u00b0C, \u03bb = 1.909 \u00c5", 0},
    };
    // The COMM prefix is never shown. On OK it comes back, with one blank, only for the
    // single-pattern layout: "COMM  PbSO4 test" is stored as "COMM PbSO4 test" there and as "PbSO4
    // test" otherwise.
    for (const auto &c : cases) {
        t::Title = c.title;
        t::Single_Pattern_Layout = c.single;
        t::Cry = c.cry;
        v::Open_General_Dialog();
        EXPECT_EQ(text_of(v::General_Info_Dialog, v::Gen_Title), c.shown);
        int which = 0;
        w::WDialogSelect(v::General_Info_Dialog);
        w::WDialogGetRadioButton(v::Gen_Powder, which);
        EXPECT_EQ(which, c.radio);
        EXPECT_EQ(w::detail::field_widget(v::General_Info_Dialog, v::Gen_Options)->isEnabled(),
                  c.cry == 3);
        EXPECT_FALSE(press(v::General_Info_Dialog, 1));
        EXPECT_EQ(t::Title, c.stored);
        EXPECT_EQ(t::Cry, c.stored_cry);
    }
    // Cry 2 cannot be shown; OK stores what is selected.
    t::Cry = 2;
    v::Open_General_Dialog();
    // Comparing the whole list also proves that the cases above raised no message.
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Information Message: Option not available in Vosil"});
    w::WDialogSelect(v::General_Info_Dialog);
    w::WDialogPutCheckBox(v::Gen_Optimize, 1);
    EXPECT_FALSE(press(v::General_Info_Dialog, 1));
    EXPECT_EQ(t::Cry, 0);
    EXPECT_TRUE(t::Opt);
}

TEST_F(General_Dialog_Test, AnnealingValuesStayAfterCancelOfTheGeneralDialog) {
    auto &c = t::Search_Conditions;
    c.NAlgor = 2;
    c.InitConf = 0;
    c.Var_Real_Imag = 3;
    c.RealImag_Switch_List = {1, 0, 1};
    c.Seed_Random = 0;
    t::Cry = 1;
    v::Open_General_Dialog();
    v::Open_Annealing_Dialog();
    w::WDialogSelect(v::Annealing_Dialog_Number);
    int algorithm = 0, initial = 0;
    w::WDialogGetMenu(v::Sa_Algorithm, algorithm);
    w::WDialogGetMenu(v::Sa_Initial, initial);
    // Menu places are not the engine's codes: NAlgor 2 is place 1 and InitConf 0 is place 2, while
    // place 3, chosen below, is stored as NAlgor 1.
    EXPECT_EQ(algorithm, 1);
    EXPECT_EQ(initial, 2);
    EXPECT_EQ(text_of(v::Annealing_Dialog_Number, v::Sa_Accept_Label),
              "Percentage of accepted configurations for convergence:");
    EXPECT_EQ(text_of(v::Annealing_Dialog_Number, v::Sa_Seed), "0");
    EXPECT_EQ(w::WGridInfoRows(v::Sa_Switch_Grid), 3);
    // Corana with the user's interval, a swap every 20 cycles, new values.
    w::WDialogPutOption(v::Sa_Algorithm, 3);
    w::WDialogPutCheckBox(v::Sa_Swap, 1);
    w::WDialogPutInteger(v::Sa_Swap_Cycles, 20);
    w::WDialogPutReal(v::Sa_T_Ini, 12.5f);
    w::WDialogPutInteger(v::Sa_Seed, 4321);
    w::WDialogPutInteger(v::Sa_Switch_Count, 0);
    EXPECT_FALSE(press(v::Annealing_Dialog_Number, 1));
    EXPECT_EQ(c.NAlgor, 1);
    EXPECT_EQ(c.ISwap, 20);
    EXPECT_FLOAT_EQ(c.T_ini, 12.5f);
    EXPECT_EQ(c.Seed_Random, 4321);
    // A count of 0 keeps the flags held.
    EXPECT_EQ(c.Var_Real_Imag, 3);
    // The third flag was set to 1, so a cleared list would fail here; the second, already 0, would
    // not show it.
    EXPECT_EQ(c.RealImag_Switch_List[2], 1);
    // OK in the annealing dialog has already written to the tables, and cancelling the general
    // dialog does not roll that back.
    EXPECT_FALSE(press(v::General_Info_Dialog, 2));
    EXPECT_EQ(t::Cry, 1);
    EXPECT_EQ(c.NAlgor, 1);
}

TEST_F(General_Dialog_Test, OpensFromTheGeneralButton) {
    t::Title = "COMM Opened";
    std::string shown;
    // Queued before the message is sent, because Handle_Message returns only after the dialog has
    // closed; the text is taken while it is still open.
    press_later(v::General_Info_Dialog, 2,
                [&] { shown = text_of(v::General_Info_Dialog, v::Gen_Title); });
    w::Win_Message m;
    m.win = v::Main_Dialog;
    m.value1 = v::Btn_General;
    v::Handle_Message(w::PushButton, m);
    EXPECT_EQ(shown, "Opened");
    EXPECT_EQ(w::WInfoDialogSelected(), v::Main_Dialog);
}

} // namespace
