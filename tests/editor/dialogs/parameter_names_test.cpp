// The further parameters of a rigid-body phase and the symmetry modes of a mode phase are
// named by words that the control file reads as one word each: a name emptied or with a blank
// inside would be read back as another name with the values moved along the line. OK refuses
// such a name, naming the row, keeps the dialog open and stores nothing, so the file still
// saves as it was read; a name of one word is what kstr reads from the saved file.
#include <filesystem>
#include <functional>

#include "editor/control_file/editor_save.h"
#include "editor/dialogs/further_parameters_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace parameter_names {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace fs = std::filesystem;

struct Named_Dialog {
    int number;
    void (*open)(); // phase 1, pattern 1
    bool (*message)(int, const w::Win_Message &);
};

const Named_Dialog Further{v::Further_Info_Dialog, [] { v::Open_Further_Parameters_Dialog(1, 1); },
                           v::Further_Parameters_Message};
const Named_Dialog Modes{v::Symmetry_Modes_Atoms_Info_Dialog,
                         [] { v::Open_Symmetry_Modes_Atoms_Dialog(1); },
                         v::Symmetry_Modes_Atoms_Message};

struct Case {
    const char *label;
    const char *pcr; // under the test data, beside the pbso4n example
    const Named_Dialog *dialog;
    int grid, column, row;
    const char *text;
    const char *message;
};

const char *const Further_Message = "Parameter #2: the name must be one word (no blanks)";
const char *const Mode_Message = "Mode #  1: the label must be one word (no blanks)";
const char *const Vector_Message =
    "Vector #  2: the atom and irrep labels must be one word each (no blanks)";

const Case Cases[] = {
    {"further name of two words", "rigid_bodies/pbso4n_tls", &Further, v::Fur_Grid, 1, 2, "T 22",
     Further_Message},
    {"further name emptied", "rigid_bodies/pbso4n_tls", &Further, v::Fur_Grid, 1, 2, "",
     Further_Message},
    {"further name of blanks", "rigid_bodies/pbso4n_tls", &Further, v::Fur_Grid, 1, 2, "   ",
     Further_Message},
    {"further name with a tab", "rigid_bodies/pbso4n_tls", &Further, v::Fur_Grid, 1, 2, "T22\tRGB1",
     Further_Message},
    {"mode label of two words", "editor_dialogs/pbso4n_modes", &Modes, v::Sm_Mode_Grid, 1, 1, "A 1",
     Mode_Message},
    {"mode label emptied", "editor_dialogs/pbso4n_modes", &Modes, v::Sm_Mode_Grid, 1, 1, "",
     Mode_Message},
    {"vector atom of two words", "editor_dialogs/pbso4n_modes", &Modes, v::Sm_Vector_Grid, 2, 2,
     "S 1", Vector_Message},
    {"vector atom emptied", "editor_dialogs/pbso4n_modes", &Modes, v::Sm_Vector_Grid, 2, 2, "",
     Vector_Message},
    {"vector irrep of two words", "editor_dialogs/pbso4n_modes", &Modes, v::Sm_Vector_Grid, 3, 2,
     "GM1 +", Vector_Message},
    {"vector irrep emptied", "editor_dialogs/pbso4n_modes", &Modes, v::Sm_Vector_Grid, 3, 2, "",
     Vector_Message},
};

class Names_Test : public Dialog_Test {
protected:
    void open(const char *pcr) {
        copy_example("pbso4n");
        const fs::path file(pcr);
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / (file.string() + ".pcr"),
                      dir / (file.filename().string() + ".pcr"),
                      fs::copy_options::overwrite_existing);
        start({file.filename().string()});
        ASSERT_EQ(v::Shell_State.Current_Code, file.filename().string());
    }
    static std::string saved() {
        std::string text;
        const auto out = lkrn_editor_save::Saved_Text("names.pcr", text);
        EXPECT_EQ(out.error_code, 0) << ::testing::PrintToString(out.messages);
        return text;
    }
};

class Parameter_Names_Test : public Names_Test, public ::testing::WithParamInterface<Case> {};

TEST_P(Parameter_Names_Test, IsRefusedAndNothingStored) {
    const Case &c = GetParam();
    open(c.pcr);
    ASSERT_FALSE(HasFailure());
    const std::string as_read = saved();
    c.dialog->open();
    ASSERT_NE(w::detail::dialog_widget(c.dialog->number), nullptr);
    w::WDialogSelect(c.dialog->number);
    w::WGridPutCellString(c.grid, c.column, c.row, c.text);
    const auto before = boxes().size();
    EXPECT_TRUE(c.dialog->message(w::PushButton, message(c.dialog->number, 1)))
        << "OK closed the dialog";
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back(), std::string("Error Message: ") + c.message);
    EXPECT_FALSE(c.dialog->message(w::PushButton, message(c.dialog->number, 2)));
    EXPECT_EQ(saved(), as_read);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Parameter_Names_Test, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             std::string name = i.param.label;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// Through the refinement dialog's Further Parameters button: the name of two words refused and
// cancelled leaves the saved file as it was read; a name of one word, at the 14 characters the
// names are kept in, is what kstr reads from the saved file beside its value.
class Further_Names_Test : public Names_Test {};

TEST_F(Further_Names_Test, ThroughTheRefinementDialog) {
    open("rigid_bodies/pbso4n_tls");
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string original = read_text(dir / "pbso4n_tls.pcr");
    const int d = v::Further_Info_Dialog;
    auto further = [&](std::function<void()> typed) {
        v::Open_Refinement_Dialog();
        press_later(d, 1, typed);
        EXPECT_TRUE(v::Refinement_Message(w::PushButton,
                                          message(v::Refinement_Phase_Pages[0], v::Ref_Further)));
        EXPECT_FALSE(v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, 1)));
    };
    bool still_open = false;
    further([&] {
        w::WDialogSelect(d);
        w::WGridPutCellString(v::Fur_Grid, 1, 1, "T 11");
        press_later(d, 2, [&] { still_open = w::detail::dialog_widget(d) != nullptr; });
    });
    EXPECT_TRUE(still_open);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "Error Message: Parameter #1: the name must be one word (no blanks)");
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text(dir / "pbso4n_tls.pcr"), original);

    further([&] {
        w::WDialogSelect(d);
        w::WGridPutCellString(v::Fur_Grid, 1, 1, "T11_RIGID_SO4A");
    });
    ASSERT_TRUE(command(v::Cmd_Save));
    std::string expected = original;
    const auto at = expected.find("\nT11_RGB1      ");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at + 1, 14, "T11_RIGID_SO4A");
    EXPECT_EQ(read_text(dir / "pbso4n_tls.pcr"), expected);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n_tls"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_text(dir / "pbso4n_tls.out").find("T11_RIGID_SO4A"), std::string::npos);
}

} // namespace parameter_names
