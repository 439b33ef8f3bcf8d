// The atoms dialogs refuse at OK a label or a type that the control file would not read back
// as one word (emptied, blank, or with a blank inside, a new row left unnamed): the message
// names the atom, the dialog stays open and nothing is stored, so the file still saves as it
// was read. A label typed as one word is stored and read by kstr.
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <sstream>

#include "editor/control_file/editor_save.h"
#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/conical_atoms_dialog.h"
#include "editor/dialogs/magnetic_atoms_dialog.h"
#include "editor/dialogs/magnetic_sets_atoms_dialog.h"
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/rigid_body_atoms_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace atom_names {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

struct Atom_Dialog {
    int number;
    void (*open)(int phase);
    bool (*message)(int, const w::Win_Message &);
    int grid; // the grid of labels and types
};

const Atom_Dialog Atoms{v::Atoms_Info_Dialog, v::Open_Atoms_Dialog, v::Atoms_Message, v::At_Grid};
const Atom_Dialog Magnetic{v::Magnetic_Atoms_Info_Dialog, v::Open_Magnetic_Atoms_Dialog,
                           v::Magnetic_Atoms_Message, v::Mg_Grid};
const Atom_Dialog Nuclear_Magnetic{v::Nuclear_Magnetic_Atoms_Info_Dialog,
                                   v::Open_Nuclear_Magnetic_Atoms_Dialog,
                                   v::Nuclear_Magnetic_Atoms_Message, v::Nm_Grid};
const Atom_Dialog Conical{v::Conical_Atoms_Info_Dialog, v::Open_Conical_Atoms_Dialog,
                          v::Conical_Atoms_Message, v::Cn_Grid};
const Atom_Dialog Moment_Sets{v::Magnetic_Sets_Atoms_Info_Dialog,
                              v::Open_Magnetic_Sets_Atoms_Dialog, v::Magnetic_Sets_Atoms_Message,
                              v::Ms_Grid};
const Atom_Dialog Rigid{v::Rigid_Body_Atoms_Info_Dialog, v::Open_Rigid_Body_Atoms_Dialog,
                        v::Rigid_Body_Atoms_Message, v::Rb_Free_Grid};

struct Case {
    const char *label;
    const char *example, *code; // the example's files, then this control file of the tests
    int phase, jbt;             // jbt 0: as the file has it
    const Atom_Dialog *dialog;
    int row, column; // the cell typed; column 0: a row added and named by nothing
    const char *text;
};

const Case Cases[] = {
    {"label emptied", "pbso4n", "pbso4n", 1, 0, &Atoms, 2, 1, ""},
    {"type blank", "pbso4n", "pbso4n", 1, 0, &Atoms, 1, 2, "   "},
    {"label of two words", "pbso4n", "pbso4n", 1, 0, &Atoms, 5, 1, "O 3"},
    {"new atom left unnamed", "pbso4n", "pbso4n", 1, 0, &Atoms, 6, 0, ""},
    {"time of flight label emptied", "lab6tof", "lab6tof", 1, 0, &Atoms, 1, 1, ""},
    {"magnetic type emptied", "lamno3n", "lamno3n_two_phases", 2, 0, &Magnetic, 1, 2, ""},
    {"nuclear and magnetic label of two words", "lamno3n", "lamno3n", 1, 0, &Nuclear_Magnetic, 2, 1,
     "Mn 1"},
    {"conical label emptied", "lamno3n", "lamno3n_two_phases", 2, 5, &Conical, 1, 1, ""},
    {"moment sets type of two words", "lamno3n", "lamno3n_two_phases", 2, 15, &Moment_Sets, 1, 2,
     "MN 3"},
    {"rigid body free atom label emptied", "pbso4n", "rigid_bodies/pbso4n_rigid", 1, 0, &Rigid, 1,
     1, ""},
};

class Atom_Names_Test : public Dialog_Test, public ::testing::WithParamInterface<Case> {
protected:
    void open(const Case &c) {
        copy_example(c.example);
        const std::filesystem::path code(c.code);
        if (code.has_parent_path())
            std::filesystem::copy_file(std::filesystem::path(LATKERN_TEST_DATA) /
                                           (code.string() + ".pcr"),
                                       dir / (code.filename().string() + ".pcr"));
        start({code.filename().string()});
        ASSERT_EQ(v::Shell_State.Current_Code, code.filename().string());
        if (c.jbt != 0)
            t::Phase_Header(c.phase).Jbt = c.jbt;
    }
    static std::string saved() {
        std::string text;
        const auto out = lkrn_editor_save::Saved_Text("names.pcr", text);
        EXPECT_EQ(out.error_code, 0) << ::testing::PrintToString(out.messages);
        return text;
    }
    static bool press(const Atom_Dialog &d, int button) {
        return d.message(w::PushButton, message(d.number, button));
    }
};

TEST_P(Atom_Names_Test, IsRefusedAndNothingStored) {
    const Case &c = GetParam();
    open(c);
    ASSERT_FALSE(HasFailure());
    const std::string as_read = saved();
    c.dialog->open(c.phase);
    ASSERT_NE(w::detail::dialog_widget(c.dialog->number), nullptr);
    w::WDialogSelect(c.dialog->number);
    if (c.column == 0) {
        int n = 0;
        w::WDialogGetInteger(v::At_Count, n);
        ASSERT_EQ(n + 1, c.row);
        w::WDialogPutInteger(v::At_Count, c.row);
        c.dialog->message(w::FieldChanged, message(c.dialog->number, v::At_Count));
        // Its position, B and occupancy typed, its label and type not.
        for (int column : {3, 5, 7, 9, 11})
            w::WGridPutCellString(c.dialog->grid, column, c.row, "0.25");
    } else {
        w::WGridPutCellString(c.dialog->grid, c.column, c.row, c.text);
    }
    const auto before = boxes().size();
    EXPECT_TRUE(press(*c.dialog, 1)) << "OK closed the dialog";
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back(), "Error Message: Atom #" + std::string(c.row < 10 ? "  " : " ") +
                                  std::to_string(c.row) +
                                  ": the label and the type must be one word each (no blanks)");
    EXPECT_FALSE(press(*c.dialog, 2));
    EXPECT_EQ(saved(), as_read);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Atom_Names_Test, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             std::string name = i.param.label;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// Through the refinement dialog's Atoms button: the emptied label refused and cancelled leaves
// the saved file as it was read; a label of one word is what the saved file and kstr then hold.
class Atom_Labels_Test : public Dialog_Test {};

TEST_F(Atom_Labels_Test, ThroughTheRefinementDialog) {
    open_example("pbso4n", "pbso4n");
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string original = read_text(dir / "pbso4n.pcr");
    const int d = v::Atoms_Info_Dialog;
    auto refine_atoms = [&](std::function<void()> typed) {
        v::Open_Refinement_Dialog();
        press_later(d, 1, typed);
        EXPECT_TRUE(
            v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, v::Ref_Atoms)));
        EXPECT_FALSE(v::Refinement_Message(w::PushButton, message(v::Refinement_Info_Dialog, 1)));
    };
    bool still_open = false;
    refine_atoms([&] {
        w::WDialogSelect(d);
        w::WGridPutCellString(v::At_Grid, 1, 3, "");
        // The refused OK leaves the dialog for the Cancel pressed next.
        press_later(d, 2, [&] { still_open = w::detail::dialog_widget(d) != nullptr; });
    });
    EXPECT_TRUE(still_open);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "Error Message: Atom #  3: the label and the type must be one word "
                              "each (no blanks)");
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text(dir / "pbso4n.pcr"), original);

    refine_atoms([&] {
        w::WDialogSelect(d);
        w::WGridPutCellString(v::At_Grid, 1, 3, "O1b");
    });
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string changed = read_text(dir / "pbso4n.pcr");
    std::string expected = original;
    const auto at = expected.find("\nO1  ");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at + 1, 3, "O1b");
    EXPECT_EQ(changed, expected);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_text(dir / "pbso4n.out").find("O1b"), std::string::npos);
}

} // namespace atom_names
