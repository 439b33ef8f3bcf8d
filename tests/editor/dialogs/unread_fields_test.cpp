// A number field of the patterns, phases, background, refinement and output dialogs typed over with
// no number in it (a letter, emptied) is refused where it is left: OK or a
// move to another pattern or phase shows a message that names the field, the dialog stays
// where it was, and nothing of it is stored. The fields as the dialogs fill them still close
// on OK without a word, on every example.
#include <functional>

#include "editor/control_file/editor_save.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phases_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/shell/output_dialog.h"
#include "tests/editor/dialogs/dialogs_test_support.h"

namespace unread_fields {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;

struct Dialog {
    int number;
    std::function<void()> open;
    bool (*message)(int, const w::Win_Message &);
};

const Dialog Patterns{v::Patterns_Info_Dialog, [] { v::Open_Patterns_Dialog(); },
                      v::Patterns_Message};
const Dialog Phases{v::Phases_Info_Dialog, [] { v::Open_Phases_Dialog(); }, v::Phases_Message};
const Dialog Background{v::Background_Info_Dialog, [] { v::Open_Background_Dialog(1); },
                        v::Background_Message};
const Dialog Refinement{v::Refinement_Info_Dialog, [] { v::Open_Refinement_Dialog(); },
                        v::Refinement_Message};

const char *const Weight = "Error Message: Weight: a number from 0 to 1 is needed";
const char *const Coefficient = "Error Message: Coefficient to calculate the weight percentage "
                                "of the Phase: a number of 0 or more is needed";

struct Case {
    const char *label, *example, *code;
    const Dialog *dialog;
    int field;
    const char *text;
    int button; // OK, or the move to another pattern or phase
    const char *box;
};

const Case Cases[] = {
    {"weight of letters", "pbso4nx", "pbso4nx", &Patterns, v::Pat_Weight, "abc", 1, Weight},
    {"weight emptied, next pattern", "pbso4nx", "pbso4nx", &Patterns, v::Pat_Weight, "",
     v::Pat_Next, Weight},
    {"weight of letters, pattern added", "pbso4nx", "pbso4nx", &Patterns, v::Pat_Weight, "x",
     v::Pat_Add, Weight},
    {"coefficient of letters", "pbso4n", "pbso4n", &Phases, v::Ph_Atz, "12x", 1, Coefficient},
    {"coefficient of letters, next phase", "lamno3n", "lamno3n_two_phases", &Phases, v::Ph_Atz,
     "n/a", v::Ph_Next, Coefficient},
    {"coefficient emptied, phase added", "lab6tof", "lab6tof", &Phases, v::Ph_Atz, "", v::Ph_Add,
     Coefficient},
    {"origin of letters", "pbso4n", "pbso4n", &Background, v::Bkg_Origin, "eighty", 1,
     "Error Message: Origin of the polynomial: a number is needed"},
    {"origin emptied", "pbso4x", "pbso4x", &Background, v::Bkg_Origin, "", 1,
     "Error Message: Origin of the polynomial: a number is needed"},
    {"convergence of letters", "pbso4n", "pbso4n", &Refinement, v::Ref_Eps, "0.l", 1,
     "Error Message: Forced Termination when  shifts <: a number is needed"},
    {"profile relaxation emptied", "lab6tof", "lab6tof", &Refinement, v::Ref_R_pr, "", 1,
     "Error Message: Relaxation Factors for Shifts, Profile: a number is needed"},
    {"global relaxation of letters", "lamno3n", "lamno3n", &Refinement, v::Ref_R_gl, "one", 1,
     "Error Message: Relaxation Factors for Shifts, Global: a number is needed"},
};

std::string saved() {
    std::string text;
    const auto out = lkrn_editor_save::Saved_Text("unread.pcr", text);
    EXPECT_EQ(out.error_code, 0) << ::testing::PrintToString(out.messages);
    return text;
}

bool press(const Dialog &d, int button) {
    w::Win_Message m;
    m.win = d.number;
    m.value1 = m.value2 = button;
    return d.message(w::PushButton, m);
}

class Unread_Field_Test : public Dialog_Test, public ::testing::WithParamInterface<Case> {};

TEST_P(Unread_Field_Test, IsRefusedWhereItIsLeft) {
    const Case &c = GetParam();
    open_example(c.example, c.code);
    ASSERT_FALSE(HasFailure());
    const std::string as_read = saved();
    c.dialog->open();
    w::WDialogSelect(c.dialog->number);
    // What shows the pattern or the phase: its position, its name.
    auto shown = [&] {
        return text_of(c.dialog->number, v::Pat_Position) + "|" +
               text_of(c.dialog->number, v::Ph_Name);
    };
    const std::string position = shown();
    const int phases = lkrn_engine_tables::Nph, patterns = npatt();
    w::WDialogPutString(c.field, c.text);
    const auto before = boxes().size();
    EXPECT_TRUE(press(*c.dialog, c.button)) << "the dialog closed";
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back(), c.box);
    // Still on the pattern or phase it was, with the text as typed.
    EXPECT_EQ(w::WInfoDialogSelected(), c.dialog->number);
    EXPECT_EQ(shown(), position);
    EXPECT_EQ(lkrn_engine_tables::Nph, phases);
    EXPECT_EQ(npatt(), patterns);
    EXPECT_EQ(text_of(c.dialog->number, c.field), c.text);
    EXPECT_FALSE(press(*c.dialog, 2));
    EXPECT_EQ(saved(), as_read);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Unread_Field_Test, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             std::string name = i.param.label;
                             for (char &ch : name)
                                 if (ch == ' ' || ch == ',')
                                     ch = '_';
                             return name;
                         });

// The plot range of a pattern ticked for the screen plot: a cell that is not a number keeps the
// dialog open on OK, with the page and the pattern named.
class Plot_Range_Test : public Dialog_Test {};

TEST_F(Plot_Range_Test, OfLettersIsRefused) {
    const struct {
        const char *example;
        int pattern, column;
        const char *text;
    } cases[] = {{"pbso4n", 1, 2, "ten"}, {"lab6tof", 1, 3, ""}, {"pbso4nx", 1, 3, "15O"}};
    for (const auto &c : cases) {
        open_example(c.example, c.example);
        const std::string as_read = saved();
        v::Open_Output_Dialog();
        w::WDialogSelect(v::Out_Page_Plot);
        w::WGridPutCellString(v::Grid_Plot, c.column, c.pattern, c.text);
        const auto before = boxes().size();
        EXPECT_TRUE(v::Output_Message(w::PushButton, message(v::Output_Info_Dialog, 1)))
            << c.example;
        ASSERT_EQ(boxes().size(), before + 1);
        EXPECT_EQ(boxes().back(), "Error Message: Refinement Plot on Screen, pattern " +
                                      std::to_string(c.pattern) +
                                      ": a range of two numbers is needed");
        EXPECT_FALSE(v::Output_Message(w::PushButton, message(v::Output_Info_Dialog, 2)));
        EXPECT_EQ(saved(), as_read) << c.example;
    }
}

class Filled_Fields_Test : public Dialog_Test,
                           public ::testing::WithParamInterface<const char *> {};

TEST_P(Filled_Fields_Test, CloseOnOkWithoutAWord) {
    const std::string example = GetParam();
    open_example(example.substr(0, example.find('/')), example.substr(example.find('/') + 1));
    ASSERT_FALSE(HasFailure());
    const std::string as_read = saved();
    const Dialog output{v::Output_Info_Dialog, [] { v::Open_Output_Dialog(); }, v::Output_Message};
    for (const Dialog *d : {&Patterns, &Phases, &Background, &Refinement, &output}) {
        d->open();
        EXPECT_FALSE(press(*d, 1)) << d->number;
    }
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(saved(), as_read);
}

INSTANTIATE_TEST_SUITE_P(Examples, Filled_Fields_Test,
                         ::testing::Values("pbso4n/pbso4n", "pbso4x/pbso4x", "pbso4nx/pbso4nx",
                                           "lab6tof/lab6tof", "lamno3n/lamno3n",
                                           "lamno3n/lamno3n_two_phases"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             std::string name = i.param;
                             return name.substr(name.find('/') + 1);
                         });

// From the main window's Patterns button: the weight typed as letters is refused and cancelled,
// and the saved file is the one read; a weight typed as a number is what the file then holds.
class Weight_Test : public Dialog_Test {};

TEST_F(Weight_Test, ThroughTheMainWindow) {
    open_example("pbso4nx", "pbso4nx");
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string original = read_text(dir / "pbso4nx.pcr");
    const int d = v::Patterns_Info_Dialog;
    auto patterns = [&](const char *typed, bool refused) {
        press_later(d, 1, [=] {
            w::WDialogSelect(d);
            w::WDialogPutString(v::Pat_Weight, typed);
            if (refused)
                press_later(d, 2);
        });
        w::Win_Message m;
        m.win = v::Main_Dialog;
        m.value1 = v::Btn_Patterns;
        v::Handle_Message(w::PushButton, m);
    };
    patterns("a half", true);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), Weight);
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text(dir / "pbso4nx.pcr"), original);
    patterns("0.25", false);
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string changed = read_text(dir / "pbso4nx.pcr");
    ASSERT_NE(changed.find("\nW_PAT "), std::string::npos);
    const auto line = [](const std::string &s) {
        const auto at = s.find("\nW_PAT ") + 1;
        return s.substr(at, s.find('\n', at) - at);
    };
    // The first weight is the one typed, the second as it was.
    EXPECT_EQ(line(changed), "W_PAT   0.250" + line(original).substr(13));
    std::string rest = changed;
    rest.replace(rest.find(line(changed)), line(changed).size(), line(original));
    EXPECT_EQ(rest, original);
}

} // namespace unread_fields
