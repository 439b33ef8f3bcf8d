// What a dialog edits comes back from the saved file: a control file is opened in the editor,
// a dialog is opened from its button as a user would and accepted (with a value typed or none),
// the file is saved, and kstr's reader of the saved file gives the value typed and every other
// value of the model as it was. The files span the data kinds and hold phases at the limits
// of the model (one phase of 816 atoms; phases of every atom model made larger than any
// dialog grid smaller than the model would hold).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/rigid_body_atoms_dialog.h"
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"
#include "editor/shell/vosil_main.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/wint_detail.h"
#include "library/runtime/format.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/engine/control_file/write_pcr_support.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

const fs::path Checkout = fs::path(LATKERN_TEST_DATA) / ".." / "..";

// The values a dialog was given, by their names in the snapshot of the model.
using Typed = std::map<std::string, float>;

// How a user reaches the dialog: a button of the main window, and where that button opens a
// dialog of its own (the parent), the button of the parent's page that opens this one.
struct Route {
    int main_button;
    int parent; // 0: the main window's button opens the dialog
    int holder; // the parent's page holding the button
    int button;
    int dialog;
};

struct Case {
    const char *name;
    const char *pcr;                  // under the checkout
    std::vector<const char *> beside; // folders of the checkout whose files it needs
    int extra_atoms;                  // copies of phase 1's first atom added to the file
    Route route;
    // What the user types before OK, in the dialog made current; the values typed.
    Typed (*type)() = nullptr;
    // A change of the file's text before it is opened, or null.
    std::string (*edit)(const std::string &) = nullptr;
};

std::string zeroed_codes(std::string line) {
    for (char &c : line)
        if (c >= '1' && c <= '9')
            c = '0';
    return line;
}

// Phase 1 with n more atoms: copies of its first atom (a line of values and one of codes),
// labelled X1, X2 ... and refining nothing, right after it.
std::string with_more_atoms(const std::string &text, int n) {
    auto lines = lkrn_test::lines_of(text);
    std::size_t header = 0;
    while (header < lines.size() && lines[header].rfind("!Nat Dis Ang", 0) != 0)
        ++header;
    std::size_t first = header;
    while (first < lines.size() && lines[first].rfind("!Atom", 0) != 0)
        ++first;
    while (first < lines.size() && lines[first].rfind("!", 0) == 0)
        ++first;
    if (header + 1 >= lines.size() || first + 1 >= lines.size()) {
        ADD_FAILURE() << "no atom block";
        return text;
    }
    std::string &counts = lines[header + 1];
    const int nat = std::stoi(counts.substr(0, 4));
    counts.replace(0, 4, lkrn_runtime::write_fmt("(i4)", {nat + n}));
    std::vector<std::string> added;
    for (int k = 1; k <= n; ++k) {
        std::string values = lines[first];
        const std::string label = "X" + lkrn_runtime::int_text(k);
        values.replace(0, 6, label + std::string(6 - label.size(), ' '));
        added.push_back(values);
        added.push_back(zeroed_codes(lines[first + 1]));
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first + 2), added.begin(),
                 added.end());
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "no " << from;
    else
        text.replace(at, from.size(), to);
    return text;
}

// The PbSO4 group as a Z-matrix (option 4 of its first atom): its atoms name the atoms they
// are bound to in the columns that hold the orientation of the first.
std::string as_z_matrix(const std::string &text) {
    std::string out = replaced(text, "0.50000  1.00000  3.00000", "0.50000  4.00000  3.00000");
    for (const auto &[label, connected] :
         {std::pair{"S2     O        0.00000  0.00000  0.00000  0.78957  0.50000   0   0   0",
                    "   1   0   0"},
          std::pair{"S3     O        0.00000  0.00000  0.00000  0.78957  0.50000   0   0   0",
                    "   1   2   0"},
          std::pair{"S4     O        0.00000  0.00000  0.00000  0.78957  1.00000   0   0   0",
                    "   1   2   3"}}) {
        const std::string line = label;
        out = replaced(out, line, line.substr(0, line.size() - 12) + connected);
    }
    return out;
}

// The last atom's X of the atoms dialog, typed.
Typed last_atom_x() {
    const int row = w::WGridInfoRows(v::At_Grid);
    w::WGridPutCellString(v::At_Grid, 3, row, "0.12345");
    return {{"Atom_Param_Table(" + lkrn_runtime::int_text(row) + ",1,0)", 0.12345f}};
}

// The atoms dialog of phase 1's atom model, from its button on the phase's page.
// The orientation angle theta of the first rigid group, typed.
Typed group_theta() {
    w::WGridPutCellString(v::Rb_Block_Grid, 9, 1, "5.00000");
    return {{"Atom_Param_Table(2,7,0)", 5.0f}};
}

constexpr Route Atoms_Of(int dialog) {
    return {v::Btn_Refinement, v::Refinement_Info_Dialog, v::Refinement_Phase_Pages[0],
            v::Ref_Atoms, dialog};
}

const std::vector<Case> Cases = {
    // The atoms dialogs at their limits: more atoms in one phase than a grid of 500 rows shows.
    {"atoms_816",
     "tests/data/pbso4_supercells/pbso4x_p1_17x2x1.pcr",
     {"examples/pbso4x"},
     0,
     Atoms_Of(v::Atoms_Info_Dialog)},
    {"atoms_816_last_x",
     "tests/data/pbso4_supercells/pbso4x_p1_17x2x1.pcr",
     {"examples/pbso4x"},
     0,
     Atoms_Of(v::Atoms_Info_Dialog),
     last_atom_x},
    {"atoms_neutron_600", "examples/pbso4n/pbso4n.pcr", {}, 595, Atoms_Of(v::Atoms_Info_Dialog)},
    {"atoms_tof_600", "examples/lab6tof/lab6tof.pcr", {}, 598, Atoms_Of(v::Atoms_Info_Dialog)},
    {"atoms_single_crystal_600",
     "tests/data/single_crystal/nacl.pcr",
     {},
     598,
     Atoms_Of(v::Atoms_Info_Dialog)},
    {"nuclear_magnetic_atoms_600",
     "examples/lamno3n/lamno3n.pcr",
     {},
     596,
     Atoms_Of(v::Nuclear_Magnetic_Atoms_Info_Dialog)},
    // The rigid groups' position and orientation belong to their first atom; the other
    // atoms keep their own columns (a Z-matrix's bonds among them).
    {"rigid_body_atoms",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog)},
    {"rigid_body_tls",
     "tests/data/rigid_bodies/pbso4n_tls.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog)},
    {"rigid_body_z_matrix",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog),
     nullptr,
     as_z_matrix},
    {"rigid_body_theta",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     0,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog),
     group_theta},
    {"rigid_body_atoms_600",
     "tests/data/rigid_bodies/pbso4n_rigid.pcr",
     {"examples/pbso4n"},
     595,
     Atoms_Of(v::Rigid_Body_Atoms_Info_Dialog)},
    {"symmetry_modes_atoms_600",
     "tests/data/editor_dialogs/pbso4n_modes.pcr",
     {"examples/pbso4n"},
     595,
     Atoms_Of(v::Symmetry_Modes_Atoms_Info_Dialog)},
};

class Dialog_Round_Trip : public lkrn_test_support::Dialog_Test,
                          public testing::WithParamInterface<Case> {
protected:
    void open_case() {
        const Case &c = GetParam();
        for (const char *b : c.beside)
            copy_folder(Checkout / b);
        copy_folder((Checkout / c.pcr).parent_path());
        const std::string code = fs::path(c.pcr).stem().string();
        std::string text = lkrn_test_support::read_text(dir / (code + ".pcr"));
        if (c.edit)
            text = c.edit(text);
        if (c.extra_atoms > 0)
            text = with_more_atoms(text, c.extra_atoms);
        lkrn_test_support::write_text(dir / (code + ".pcr"), text);
        start({code});
        ASSERT_EQ(v::Shell_State.Current_Code, code);
    }
    void copy_folder(const fs::path &from) {
        for (const auto &e : fs::directory_iterator(from))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir / e.path().filename(),
                              fs::copy_options::overwrite_existing);
    }
    // Presses OK of the dialog once it shows, after typing; a dialog that stays open (it
    // refused what it read) is cancelled and fails the test.
    void accept_later(int dialog, std::function<void()> then) {
        press_later(dialog, 1, [this, dialog, then] {
            w::WDialogSelect(dialog);
            if (GetParam().route.dialog == dialog && GetParam().type)
                typed = GetParam().type();
            QTimer::singleShot(30, [dialog, then] {
                if (w::detail::dialog_widget(dialog)) {
                    ADD_FAILURE() << "dialog " << dialog << " stayed open";
                    if (auto *b = qobject_cast<QPushButton *>(w::detail::field_widget(dialog, 2)))
                        b->click();
                }
                if (then)
                    then();
            });
        });
    }
    Typed typed;
};

TEST_P(Dialog_Round_Trip, SavedFileGivesWhatTheDialogWasGivenAndNothingElseChanged) {
    const Route &c = GetParam().route;
    open_case();
    ASSERT_FALSE(HasFailure());
    const lkrn_test::Pcr_Snapshot before = lkrn_test::take_snapshot();
    if (c.parent == 0) {
        accept_later(c.dialog, {});
    } else {
        press_later(c.holder, c.button, [this, &c] {
            accept_later(c.dialog, [this, &c] { accept_later(c.parent, {}); });
        });
    }
    v::Main_Button(c.main_button);
    EXPECT_FALSE(w::detail::dialog_widget(c.dialog));
    save_and_reopen();
    const lkrn_test::Pcr_Snapshot after = lkrn_test::take_snapshot();
    lkrn_test::Pcr_Snapshot expected = before;
    for (const auto &[name, value] : typed) {
        bool found = false;
        for (std::size_t k = 0; k < expected.where.size(); ++k)
            if (expected.where[k] == name) {
                expected.values[k] = value;
                found = true;
            }
        EXPECT_TRUE(found) << name;
    }
    lkrn_test::expect_same_tables(expected, after);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Dialog_Round_Trip, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case> &i) { return i.param.name; });

} // namespace
