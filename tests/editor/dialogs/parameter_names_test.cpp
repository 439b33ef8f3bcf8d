// Names and labels that the control file reads as one word each: the further parameters of a
// rigid-body phase, the labels of symmetry modes and their polarisation vectors, the atoms of
// soft restraints, the moment labels and linear-restraint identifiers, the bond-valence ions.
// One emptied or with a blank inside would be read back as another, the values after it moved
// along the line. OK refuses it, naming the row, keeps the dialog open and stores nothing, so
// the file still saves as it was read; a name of one word is what kstr reads from the file.
#include <QComboBox>
#include <QTableWidget>

#include <filesystem>
#include <functional>

#include "editor/control_file/editor_save.h"
#include "editor/dialogs/further_parameters_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"
#include "editor/shell/output_dialog.h"
#include "editor/shell/vosil_main.h"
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

// Lets one test body drive dialogs of different kinds by the same steps: open by number, type,
// press OK, press Cancel. The openers take no argument, so a dialog whose opener needs a phase or
// pattern gets a capture-free lambda with the number 1 bound in, which converts to the plain
// function pointer held here.
struct Named_Dialog {
    int number;
    void (*open)(); // phase 1, pattern 1
    // Returns true while the dialog stays open and false once it has closed; the tests tell a
    // refused OK from an accepted one by this value.
    bool (*message)(int, const w::Win_Message &);
};

const Named_Dialog Further{v::Further_Info_Dialog, [] { v::Open_Further_Parameters_Dialog(1, 1); },
                           v::Further_Parameters_Message};
const Named_Dialog Modes{v::Symmetry_Modes_Atoms_Info_Dialog,
                         [] { v::Open_Symmetry_Modes_Atoms_Dialog(1); },
                         v::Symmetry_Modes_Atoms_Message};
const Named_Dialog Output{v::Output_Info_Dialog, v::Open_Output_Dialog, v::Output_Message};
const Named_Dialog Restraints{v::Restraints_Info_Dialog, v::Open_Restraints_Dialog,
                              v::Restraints_Message};

// Selects the page before writing, because the grid call names only the grid. Column comes before
// row, and both count from 1. Writing a cell here sends no message to the dialog's handler.
void put(int page, int grid, int column, int row, const char *text) {
    w::WDialogSelect(page);
    w::WGridPutCellString(grid, column, row, text);
}

// For cells that hold a menu instead of text. The failed assertions return from this helper only,
// so a test that calls it has to look at HasFailure() afterwards.
void choose(int page, int grid, int column, int row, const char *entry) {
    auto *g = qobject_cast<QTableWidget *>(w::detail::field_widget(page, grid));
    // Grid positions count from 1 with the column first, Qt's from 0 with the row first: column 3,
    // row 1 is cellWidget(0, 2). A field that is no table and a cell without a menu both end as
    // null and are caught by the one assertion below.
    auto *c = g ? qobject_cast<QComboBox *>(g->cellWidget(row - 1, column - 1)) : nullptr;
    ASSERT_NE(c, nullptr);
    // findText gives -1 for an entry that is not there, and setCurrentIndex(-1) would quietly
    // clear the menu, leaving a row that fails for another reason than the name under test.
    ASSERT_GE(c->findText(entry), 0) << entry;
    c->setCurrentIndex(c->findText(entry));
}

// A page's count raised to one row, as the user does.
void one_row(int page, int spin) {
    w::WDialogSelect(page);
    w::WDialogPutInteger(spin, 1);
    w::Win_Message m;
    m.win = v::Restraints_Info_Dialog;
    // Both values name the count field itself, and the handler is called directly with the change.
    // It is the restraints dialog's handler, so this helper serves that dialog's pages only.
    m.value1 = m.value2 = spin;
    v::Restraints_Message(w::FieldChanged, m);
}

// Restraints that read: the S-O1 distance, the O1-S-O1 angle, a moment of Mn, a linear
// restraint of one coefficient.
void a_distance() {
    // The count goes up first, since everything typed below lands in row 1 and choose() fails
    // without a menu in that row.
    one_row(v::Rst_Distance_Page, v::Rst_Distance_Count);
    put(v::Rst_Distance_Page, v::Rst_Distances, 1, 1, "S");
    put(v::Rst_Distance_Page, v::Rst_Distances, 2, 1, "O1");
    choose(v::Rst_Distance_Page, v::Rst_Distances, 3, 1, "( x, y, z)");
    put(v::Rst_Distance_Page, v::Rst_Distances, 6, 1, "1.47");
    put(v::Rst_Distance_Page, v::Rst_Distances, 7, 1, "0.01");
}
void an_angle() {
    one_row(v::Rst_Angle_Page, v::Rst_Angle_Count);
    // Columns 1 to 3 become O1, S, O1, with the apex atom in the middle.
    for (int c = 1; c <= 3; ++c)
        put(v::Rst_Angle_Page, v::Rst_Angles, c, 1, c == 2 ? "S" : "O1");
    // Of the columns filled here, only 4 and 6 are menus; the angle and its deviation follow as
    // text in 10 and 11.
    for (int c : {4, 6})
        choose(v::Rst_Angle_Page, v::Rst_Angles, c, 1, "( x, y, z)");
    put(v::Rst_Angle_Page, v::Rst_Angles, 10, 1, "109.5");
    put(v::Rst_Angle_Page, v::Rst_Angles, 11, 1, "0.5");
}
void a_moment() {
    one_row(v::Rst_Moment_Page, v::Rst_Moment_Count);
    put(v::Rst_Moment_Page, v::Rst_Moments, 1, 1, "Mn");
    put(v::Rst_Moment_Page, v::Rst_Moments, 2, 1, "3.5");
    put(v::Rst_Moment_Page, v::Rst_Moments, 3, 1, "0.1");
}
void a_linear_restraint() {
    one_row(v::Rst_Linear_Page, v::Rst_Linear_Count);
    put(v::Rst_Linear_Page, v::Rst_Linear, 1, 1, "SumX");
    put(v::Rst_Linear_Page, v::Rst_Linear, 2, 1, "1");
    put(v::Rst_Linear_Page, v::Rst_Linear, 3, 1, "0.0");
    put(v::Rst_Linear_Page, v::Rst_Linear, 4, 1, "0.01");
    put(v::Rst_Linear_Page, v::Rst_Linear, 5, 1, "1.0");
    // The entry must be in the menu of the open model, so this filler suits an example that offers
    // X_Pb_ph1, as the pbso4n cases do.
    choose(v::Rst_Linear_Page, v::Rst_Linear, 6, 1, "X_Pb_ph1");
}

// One bad cell and the message it must bring. The rest of the row has to read correctly, either
// from the control file or through fill, so that the name is the only thing OK can object to.
struct Case {
    const char *label;
    const char *example, *pcr; // the example's files, then this control file (the example's
                               // own when it has no folder)
    const Named_Dialog *dialog;
    // With 0 the test selects the dialog's own number in place of a page.
    int page; // the page of the grid, 0: the dialog's own
    int grid, column, row;
    // Typed after fill has run, so it replaces the good value that fill put in the same cell.
    const char *text;
    const char *message;
    void (*fill)() = nullptr; // what the user typed before, in rows that read
};

// The message constants are compared whole, with the box title in front and the row number spaced
// as shown: "#2" here, but "#  1" for a mode and "#  2" for a vector.
const char *const Further_Message =
    "Error Message: Parameter #2: the name must be one word (no blanks)";
const char *const Mode_Message = "Error Message: Mode #  1: the label must be one word (no blanks)";
// One text serves two columns: the cases for the atom in column 2 and for the irrep in column 3
// both expect it.
const char *const Vector_Message =
    "Error Message: Vector #  2: the atom and irrep labels must be one word each (no blanks)";
const char *const Distance_Message =
    "Information Message: Distance restraint 1: the atom labels must be one word each (no blanks)";
const char *const Angle_Message =
    "Information Message: Angle restraint 1: the atom labels must be one word each (no blanks)";
const char *const Moment_Message =
    "Information Message: Moment restraint 1: the label must be one word (no blanks)";
// The two literals join into "Cation 1:", so the blank at the end of the first one is part of the
// expected text.
const char *const Cation_Message = "Error Message: Geometric Calculations (DIS), phase 1, Cation "
                                   "1: a name of one word (no blanks) is needed";
const char *const Anion_Message = "Error Message: Geometric Calculations (DIS), phase 1, Anion 1: "
                                  "a name of one word (no blanks) is needed";
const char *const Linear_Message =
    "Information Message: Linear restraint 1: the identifier must be one word (no blanks)";

// The restraint cases bring a filler because their rows are typed by the test; the other cases
// alter rows that their control file already holds. Besides a blank inside and an emptied cell,
// the further names also try blanks alone and a tab, which separates words just as a blank does.
const Case Cases[] = {
    {"further name of two words", "pbso4n", "rigid_bodies/pbso4n_tls", &Further, 0, v::Fur_Grid, 1,
     2, "T 22", Further_Message},
    {"further name emptied", "pbso4n", "rigid_bodies/pbso4n_tls", &Further, 0, v::Fur_Grid, 1, 2,
     "", Further_Message},
    {"further name of blanks", "pbso4n", "rigid_bodies/pbso4n_tls", &Further, 0, v::Fur_Grid, 1, 2,
     "   ", Further_Message},
    {"further name with a tab", "pbso4n", "rigid_bodies/pbso4n_tls", &Further, 0, v::Fur_Grid, 1, 2,
     "T22\tRGB1", Further_Message},
    {"mode label of two words", "pbso4n", "editor_dialogs/pbso4n_modes", &Modes, 0, v::Sm_Mode_Grid,
     1, 1, "A 1", Mode_Message},
    {"mode label emptied", "pbso4n", "editor_dialogs/pbso4n_modes", &Modes, 0, v::Sm_Mode_Grid, 1,
     1, "", Mode_Message},
    {"vector atom of two words", "pbso4n", "editor_dialogs/pbso4n_modes", &Modes, 0,
     v::Sm_Vector_Grid, 2, 2, "S 1", Vector_Message},
    {"vector atom emptied", "pbso4n", "editor_dialogs/pbso4n_modes", &Modes, 0, v::Sm_Vector_Grid,
     2, 2, "", Vector_Message},
    {"vector irrep of two words", "pbso4n", "editor_dialogs/pbso4n_modes", &Modes, 0,
     v::Sm_Vector_Grid, 3, 2, "GM1 +", Vector_Message},
    {"vector irrep emptied", "pbso4n", "editor_dialogs/pbso4n_modes", &Modes, 0, v::Sm_Vector_Grid,
     3, 2, "", Vector_Message},
    {"distance atom of two words", "pbso4n", "pbso4n", &Restraints, v::Rst_Distance_Page,
     v::Rst_Distances, 1, 1, "S 1", Distance_Message, a_distance},
    {"distance atom emptied", "pbso4n", "pbso4n", &Restraints, v::Rst_Distance_Page,
     v::Rst_Distances, 2, 1, "", Distance_Message, a_distance},
    {"angle atom of two words", "pbso4n", "pbso4n", &Restraints, v::Rst_Angle_Page, v::Rst_Angles,
     3, 1, "O 1", Angle_Message, an_angle},
    {"angle atom emptied", "pbso4n", "pbso4n", &Restraints, v::Rst_Angle_Page, v::Rst_Angles, 2, 1,
     "", Angle_Message, an_angle},
    {"moment label emptied", "lamno3n", "editor_dialogs/lamno3n_magnetic_first", &Restraints,
     v::Rst_Moment_Page, v::Rst_Moments, 1, 1, "", Moment_Message, a_moment},
    {"moment label of two words", "lamno3n", "editor_dialogs/lamno3n_magnetic_first", &Restraints,
     v::Rst_Moment_Page, v::Rst_Moments, 1, 1, "M n", Moment_Message, a_moment},
    {"bond valence cation of two words", "pbso4n", "editor_dialogs/pbso4n_vectors", &Output,
     v::Out_Page_Dis, v::Grid_Dis, 8, 1, "PB 2", Cation_Message},
    {"bond valence cation emptied", "pbso4n", "editor_dialogs/pbso4n_vectors", &Output,
     v::Out_Page_Dis, v::Grid_Dis, 8, 1, "", Cation_Message},
    {"bond valence anion of two words", "pbso4n", "editor_dialogs/pbso4n_vectors", &Output,
     v::Out_Page_Dis, v::Grid_Dis, 10, 1, "O -2", Anion_Message},
    {"linear identifier of two words", "pbso4n", "pbso4n", &Restraints, v::Rst_Linear_Page,
     v::Rst_Linear, 1, 1, "Sum X", Linear_Message, a_linear_restraint},
    {"linear identifier emptied", "pbso4n", "pbso4n", &Restraints, v::Rst_Linear_Page,
     v::Rst_Linear, 1, 1, "", Linear_Message, a_linear_restraint},
};

class Names_Test : public Dialog_Test {
protected:
    // Puts the example's files in the test folder, adds the control file if it comes from
    // elsewhere, and starts the editor on it. A failed assertion ends only this helper, not the
    // test.
    void open(const char *example, const char *pcr) {
        copy_example(example);
        const fs::path file(pcr);
        // "rigid_bodies/pbso4n_tls" has a folder, so pbso4n_tls.pcr is copied beside the example's
        // data and the editor starts on the code "pbso4n_tls". Plain "pbso4n" has none, and the
        // example's own file is used.
        if (file.has_parent_path())
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / (file.string() + ".pcr"),
                          dir / (file.filename().string() + ".pcr"),
                          fs::copy_options::overwrite_existing);
        start({file.filename().string()});
        ASSERT_EQ(v::Shell_State.Current_Code, file.filename().string());
    }
    // Gives the text a save would produce for the model as it stands. The name is fixed, so two
    // calls can be compared whichever example is open.
    static std::string saved() {
        std::string text;
        const auto out = lkrn_editor_save::Saved_Text("names.pcr", text);
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a string.
        EXPECT_EQ(out.error_code, 0) << ::testing::PrintToString(out.messages);
        return text;
    }
};

class Parameter_Names_Test : public Names_Test, public ::testing::WithParamInterface<Case> {};

TEST_P(Parameter_Names_Test, IsRefusedAndNothingStored) {
    const Case &c = GetParam();
    open(c.example, c.pcr);
    ASSERT_FALSE(HasFailure());
    // Taken before the dialog opens, from the editor's own writer rather than from the file on
    // disk, so differences of layout cannot hide or imitate a stored change.
    const std::string as_read = saved();
    c.dialog->open();
    ASSERT_NE(w::detail::dialog_widget(c.dialog->number), nullptr);
    if (c.fill)
        c.fill();
    // Catches a filler that stopped halfway; without it the OK below could be refused for an
    // incomplete row.
    ASSERT_FALSE(HasFailure());
    put(c.page != 0 ? c.page : c.dialog->number, c.grid, c.column, c.row, c.text);
    // put() may have left a page selected, so the dialog itself is made current again before OK.
    w::WDialogSelect(c.dialog->number);
    // Counted first so that exactly one new box is required; boxes shown earlier do not matter.
    const auto before = boxes().size();
    EXPECT_TRUE(c.dialog->message(w::PushButton, message(c.dialog->number, 1)))
        << "OK closed the dialog";
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_EQ(boxes().back(), c.message);
    // Button 2 is Cancel, and false means that the dialog closed. The comparison after it then
    // shows that neither the refused OK nor the Cancel left anything in the model.
    EXPECT_FALSE(c.dialog->message(w::PushButton, message(c.dialog->number, 2)));
    EXPECT_EQ(saved(), as_read);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Parameter_Names_Test, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them distinct, so "mode label emptied" becomes
                             // "mode_label_emptied". A label with other punctuation would need
                             // more replaced here.
                             std::string name = i.param.label;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

// Through the refinement dialog's Further Parameters button: the name of two words refused and
// cancelled leaves the saved file as it was read; a name of one word, at the 14 characters the
// names are kept in, is what kstr reads from the saved file beside its value.
class Window_Names_Test : public Names_Test {};

TEST_F(Window_Names_Test, FurtherNameThroughTheRefinementDialog) {
    open("pbso4n", "rigid_bodies/pbso4n_tls");
    // Saved once before any edit, so that the original is already in the editor's own layout and
    // later comparisons show only what the dialogs changed.
    ASSERT_TRUE(command(v::Cmd_Save));
    const std::string original = read_text(dir / "pbso4n_tls.pcr");
    const int d = v::Further_Info_Dialog;
    // One round through both dialogs. The typing and the OK for the inner dialog are arranged
    // before the button is pressed, because the press returns only when that dialog is done. OK
    // then closes the refinement dialog, so a second round can start afresh.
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
        // Arranged from within the first callback, this Cancel comes after the OK has been
        // handled. If OK had closed the dialog, its widget would be gone and still_open would stay
        // false.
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
    // The leading newline ties the match to the start of a line. T11_RGB1 is 8 characters and 6
    // blanks pad it to 14, the length of T11_RIGID_SO4A, so the replacement from at + 1 leaves the
    // rest of the line in its columns.
    const auto at = expected.find("\nT11_RGB1      ");
    ASSERT_NE(at, std::string::npos);
    expected.replace(at + 1, 14, "T11_RIGID_SO4A");
    EXPECT_EQ(read_text(dir / "pbso4n_tls.pcr"), expected);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n_tls"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_text(dir / "pbso4n_tls.out").find("T11_RIGID_SO4A"), std::string::npos);
}

// From the main window's buttons: a distance restraint between "S 1" and O1, and a bond-valence
// cation emptied before the next, are refused and the dialog stays open for the correction;
// cancelled, the file saves as it was read.
TEST_F(Window_Names_Test, RefusedFromTheMainWindow) {
    const struct {
        const char *pcr;
        int button, dialog;
        void (*type)();
        const char *message;
    } cases[] = {{"pbso4n", v::Btn_Restraints, v::Restraints_Info_Dialog,
                  [] {
                      // A complete restraint is typed first and its first atom then overwritten,
                      // so that the blank in "S 1" is all that is wrong with the row.
                      a_distance();
                      put(v::Rst_Distance_Page, v::Rst_Distances, 1, 1, "S 1");
                  },
                  Distance_Message},
                 {"editor_dialogs/pbso4n_vectors", v::Btn_Output, v::Output_Info_Dialog,
                  [] { put(v::Out_Page_Dis, v::Grid_Dis, 8, 1, ""); }, Cation_Message}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        open("pbso4n", c.pcr);
        const std::string code = fs::path(c.pcr).filename().string();
        ASSERT_TRUE(command(v::Cmd_Save));
        const std::string original = read_text(dir / (code + ".pcr"));
        // Starts as false in each pass, so a callback that never ran counts as a failure and no
        // result carries over from the case before.
        bool still_open = false;
        // Set up ahead of Main_Button, which comes back only after the dialog has closed. Inside,
        // the typing may leave a page selected, so the dialog is selected again before OK is
        // pressed.
        press_later(c.dialog, 1, [&] {
            c.type();
            w::WDialogSelect(c.dialog);
            // The widget pointer converts to bool: null, for a dialog already closed, gives false.
            press_later(c.dialog, 2, [&] { still_open = w::detail::dialog_widget(c.dialog); });
        });
        v::Main_Button(c.button);
        EXPECT_TRUE(still_open);
        // back() on an empty list is undefined, so a missing message has to stop the test here.
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), c.message);
        ASSERT_TRUE(command(v::Cmd_Save));
        EXPECT_EQ(read_text(dir / (code + ".pcr")), original);
    }
}

} // namespace parameter_names
