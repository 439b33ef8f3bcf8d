// OK in a dialog where nothing was typed leaves the control file as it was: every dialog of a
// pattern, a phase or the run on control files of every kind of the examples and tests (a
// field that shows fewer digits than the model holds, a setting the dialog has no choice for);
// and what is typed there is still stored, the old value typed again changing nothing.
#include <QLineEdit>
#include <QTableWidget>

#include <functional>
#include <stdexcept>

#include "editor/control_file/editor_save.h"
#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/background_definition_dialog.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/background_points_dialog.h"
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/excluded_regions_dialog.h"
#include "editor/dialogs/further_parameters_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/instrumental_dialog.h"
#include "editor/dialogs/microstructure_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phases_dialog.h"
#include "editor/dialogs/profile_data_dialog.h"
#include "editor/dialogs/profile_parameters_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/scattering_sets_dialog.h"
#include "editor/dialogs/shift_parameters_dialog.h"
#include "editor/dialogs/vector_dialogs.h"
#include "editor/shell/file_commands.h"
#include "editor/shell/general_dialog.h"
#include "editor/shell/output_dialog.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "tests/editor/dialogs/dialogs_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

// One row ties a dialog to what a test needs to drive it without a user: open fills and shows it,
// message is the handler that takes its button presses, and number finds its widget and goes into
// the message.
struct Dialog {
    const char *name;
    // Takes no arguments, so the pattern and phase are fixed inside each lambda; they are 1
    // throughout.
    std::function<void()> open;
    // Returns true while the dialog stays open and false once it has closed, which is how a test
    // tells a refused OK from an accepted one.
    bool (*message)(int, const w::Win_Message &);
    int number;
};

// The tests walk this table in order within one session, and Typed_Edit looks rows up by name, so
// a renamed row must be renamed in Edits too. Pattern 1 has to exist before a row is opened, which
// open_file asserts.
const std::vector<Dialog> Dialogs = {
    {"Atoms", [] { v::Open_Atoms_Dialog(1); }, v::Atoms_Message, v::Atoms_Info_Dialog},
    {"Background definition", [] { v::Open_Background_Definition_Dialog(1); },
     v::Background_Definition_Message, v::Background_Definition_Info_Dialog},
    {"Background", [] { v::Open_Background_Dialog(1); }, v::Background_Message,
     v::Background_Info_Dialog},
    {"Background points", [] { v::Open_Background_Points_Dialog(1); }, v::Background_Points_Message,
     v::Background_Points_Info_Dialog},
    {"Constraints", [] { v::Open_Constraints_Dialog(); }, v::Constraints_Message,
     v::Constraints_Info_Dialog},
    {"Contribution", [] { v::Open_Contribution_Dialog(1); }, v::Contribution_Message,
     v::Contribution_Info_Dialog},
    {"Excluded regions", [] { v::Open_Excluded_Regions_Dialog(1); }, v::Excluded_Regions_Message,
     v::Excluded_Regions_Dialog},
    {"Further parameters", [] { v::Open_Further_Parameters_Dialog(1, 1); },
     v::Further_Parameters_Message, v::Further_Info_Dialog},
    {"Geometry", [] { v::Open_Geometry_Dialog(1); }, v::Geometry_Message, v::Geometry_Info_Dialog},
    {"Instrumental", [] { v::Open_Instrumental_Dialog(1); }, v::Instrumental_Message,
     v::Instrumental_Info_Dialog},
    {"Microstructure", [] { v::Open_Microstructure_Dialog(1, 1); }, v::Microstructure_Message,
     v::Microstructure_Info_Dialog},
    {"Patterns", [] { v::Open_Patterns_Dialog(); }, v::Patterns_Message, v::Patterns_Info_Dialog},
    {"Phases", [] { v::Open_Phases_Dialog(); }, v::Phases_Message, v::Phases_Info_Dialog},
    {"Profile data", [] { v::Open_Profile_Data_Dialog(1); }, v::Profile_Data_Message,
     v::Profile_Data_Dialog_Number},
    {"Profile parameters", [] { v::Open_Profile_Parameters_Dialog(1, 1); },
     v::Profile_Parameters_Message, v::Profile_Info_Dialog},
    {"Refinement", [] { v::Open_Refinement_Dialog(); }, v::Refinement_Message,
     v::Refinement_Info_Dialog},
    {"Restraints", [] { v::Open_Restraints_Dialog(); }, v::Restraints_Message,
     v::Restraints_Info_Dialog},
    {"Scattering sets", [] { v::Open_Scattering_Sets_Dialog(1); }, v::Scattering_Sets_Message,
     v::Scattering_Sets_Dialog_Number},
    {"Shift parameters", [] { v::Open_Shift_Parameters_Dialog(1, 1); }, v::Shift_Parameters_Message,
     v::Shift_Info_Dialog},
    {"Propagation vectors", [] { v::Open_Propagation_Vectors_Dialog(1); },
     v::Propagation_Vectors_Message, v::Kvectors_Dialog},
    {"Micro-absorption", [] { v::Open_Microabsorption_Dialog(1); }, v::Microabsorption_Message,
     v::Microabsorption_Info_Dialog},
    {"General", [] { v::Open_General_Dialog(); }, v::General_Message, v::General_Info_Dialog},
    {"Output", [] { v::Open_Output_Dialog(); }, v::Output_Message, v::Output_Info_Dialog},
};

// Works on a scratch copy of a control file: open_file loads it, saved_text gives the model as
// control file text, and press sends a button to a dialog. Comparing two saved_text results is how
// the tests see whether a dialog changed the model.
class Untouched_Dialogs_Test : public Dialog_Test {
protected:
    // The control file of the checkout with its folder's files, opened through the File menu.
    void open_file(const std::string &pcr) {
        // The path is taken from two levels above the test data folder, so names starting with
        // "examples/" and with "tests/data/" both resolve.
        const fs::path from = fs::path(LATKERN_TEST_DATA) / ".." / ".." / pcr;
        // The neighbours are copied as well, since a control file can name data files lying beside
        // it. Subfolders are skipped. Saving later writes to the copy, so the checkout keeps its
        // files.
        for (const auto &e : fs::directory_iterator(from.parent_path()))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        start();
        // Queued before the command, because the file choice is answered from this list while
        // Cmd_Open runs.
        files.push_back((dir / from.filename()).string());
        command(v::Cmd_Open);
        // A failed ASSERT leaves this helper but not the test that called it, which is why each
        // caller checks HasFailure next. The boxes shown so far are printed as the likely reason.
        ASSERT_GE(v::Pattern_Count(), 1) << ::testing::PrintToString(boxes());
        code = from.stem().string();
    }
    // The same name is passed each time, so two results can differ through the model alone. The
    // error check is an EXPECT because ASSERT needs a function returning void.
    static std::string saved_text() {
        std::string text;
        const auto out = lkrn_editor_save::Saved_Text("untouched.pcr", text);
        EXPECT_EQ(out.error_code, 0) << ::testing::PrintToString(out.messages);
        return text;
    }
    // Presses a button of the open dialog; false when the dialog closed.
    static bool press(const Dialog &d, int button) {
        w::Win_Message m;
        m.win = d.number;
        // Both values carry the button, 1 for OK and 2 for Cancel in these tests.
        m.value1 = m.value2 = button;
        return d.message(w::PushButton, m);
    }
    // Stem of the opened file, "pbso4n" for examples/pbso4n/pbso4n.pcr; the tests add ".pcr" to
    // find the copy in dir again. Set last in open_file, so it stays empty if the opening failed.
    std::string code;
};

// The lines where two texts differ, numbered.
std::string differences(const std::string &a, const std::string &b) {
    // Lines are paired by number with no realignment: "x\ny" against "x\nz" gives "2< y" and "2>
    // z", while one inserted line makes the lines after it differ too.
    std::istringstream x(a), y(b);
    std::string out, p, q;
    // The length is tested before each pair of lines, so the report stops soon after 2000
    // characters but may run past that by one pair.
    for (int n = 1; out.size() < 2000; ++n) {
        // Both texts are read before either result is tested, which keeps the two streams on the
        // same line number when one ends early.
        const bool more_a = static_cast<bool>(std::getline(x, p));
        const bool more_b = static_cast<bool>(std::getline(y, q));
        if (!more_a && !more_b)
            break;
        // A line present in one text alone counts as a difference, and the missing side is printed
        // empty.
        if (!more_a || !more_b || p != q)
            out += std::to_string(n) + "< " + (more_a ? p : "") + "\n" + std::to_string(n) + "> " +
                   (more_b ? q : "") + "\n";
    }
    return out;
}

// The parameter is the path of a control file; both tests of this suite run once for each file in
// Control_Files.
class Every_Dialog : public Untouched_Dialogs_Test,
                     public ::testing::WithParamInterface<const char *> {};

// Opens each dialog in turn on the same loaded file, presses OK and compares the model's text with
// the text taken right after reading. The dialogs share one session, so a later one also runs on
// what the earlier ones left behind.
TEST_P(Every_Dialog, OkWithNothingTypedKeepsTheFile) {
    open_file(GetParam());
    ASSERT_FALSE(HasFailure());
    // The baseline is the model written out, not the bytes of the file, so a layout that reading
    // and writing normalise does not count as a change.
    const std::string as_read = saved_text();
    for (const Dialog &d : Dialogs) {
        d.open();
        // A file that refines nothing has no constraints to show: the dialog does not open.
        if (!w::detail::dialog_widget(d.number))
            continue;
        // A dialog that refuses its fields as they were filled (the points of a background
        // that has none) is cancelled, which must change nothing either.
        if (press(d, 1)) {
            // A dialog still open here would stay in the way of the next one, so Cancel has to
            // close it.
            EXPECT_FALSE(press(d, 2)) << d.name;
        }
        const std::string now = saved_text();
        EXPECT_EQ(now, as_read) << d.name << ":\n" << differences(as_read, now);
        // Without a fresh start, one dialog's change would be reported again for each dialog after
        // it.
        if (now != as_read) {
            // The file again, the changes dropped ("No" to saving them).
            buttons.push_back(2);
            // The copy on disk still holds the original text, because Cmd_Save runs after the
            // loop.
            files.push_back((dir / (code + ".pcr")).string());
            command(v::Cmd_Open);
            // If no question was asked the queued answer is still there, and a later box would
            // take it.
            buttons.clear();
        }
    }
    // Saving through the menu must write the same text as saved_text gave, which ties the
    // comparisons above to the real file.
    ASSERT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text(dir / (code + ".pcr")), as_read);
}

// The reference points into the static table and stays valid. An unknown name throws, so a
// misspelt dialog in Edits fails its test instead of quietly testing nothing.
const Dialog &dialog_named(const std::string &name) {
    for (const Dialog &d : Dialogs)
        if (name == d.name)
            return d;
    throw std::invalid_argument(name);
}

// The page is selected first because WDialogPutString writes to the current dialog. The text goes
// in unchanged, so titles and file names use this as well as numbers.
void put_real_text(int page, int field, const std::string &text) {
    w::WDialogSelect(page);
    w::WDialogPutString(field, text);
}

// Typed into a dialog, OK, saved and opened again: the edit is stored, the value typed again
// as the field showed it keeps the digits the field does not show.
struct Edit {
    // label becomes the test's name, pcr is a path as open_file takes it, and dialog must match a
    // name in Dialogs exactly.
    const char *label, *pcr, *dialog;
    // Runs while the dialog is open, before OK.
    std::function<void()> type;
    // Runs after the save and the reload, so the engine tables it reads hold what came back from
    // the file.
    std::function<void(const std::string &saved)> check;
};

const std::vector<Edit> Edits = {
    {"step typed again", "tests/data/kstr_edges/lab6_lab.pcr", "Profile data",
     [] { put_real_text(v::Pd_Shape_Page, v::Pd_Step, "     0.0131"); },
     [](const std::string &saved) {
         // The field shows 0.0131 for a step of 0.01313. Storing the typed text would write
         // 0.013100, so finding 0.013130 proves that the hidden digit survived.
         EXPECT_NE(saved.find("   0.013130   125.0000"), std::string::npos);
         EXPECT_FLOAT_EQ(t::Step(1), 0.01313f);
     }},
    {"step edited", "tests/data/kstr_edges/lab6_lab.pcr", "Profile data",
     [] { put_real_text(v::Pd_Shape_Page, v::Pd_Step, "0.0125"); },
     [](const std::string &saved) {
         // A value that differs from the one shown must replace the stored one, while its
         // neighbour 125.0000 stays as it was.
         EXPECT_NE(saved.find("   0.012500   125.0000"), std::string::npos);
         EXPECT_FLOAT_EQ(t::Step(1), 0.0125f);
     }},
    {"Laue data file renamed", "tests/data/single_crystal/nacl_laue.pcr", "Profile data",
     [] { put_real_text(v::Pd_File_Page, v::Pd_File, "NaCl_other.int"); },
     [](const std::string &saved) {
         EXPECT_NE(saved.find("NaCl_other.int"), std::string::npos);
         // Only the file name was typed, so the value 10 must come through OK, saving and
         // reloading unchanged.
         EXPECT_EQ(t::Uni(1), 10);
     }},
    {"weight typed again", "examples/lab6tof/lab6tof.pcr", "Phases",
     [] { put_real_text(v::Phases_Info_Dialog, v::Ph_Atz, "  203.76"); },
     [](const std::string &) { EXPECT_FLOAT_EQ(t::Phase_Header(1).ATZ, 203.765f); }},
    {"weight edited", "examples/lab6tof/lab6tof.pcr", "Phases",
     [] { put_real_text(v::Phases_Info_Dialog, v::Ph_Atz, "250.5"); },
     [](const std::string &) { EXPECT_FLOAT_EQ(t::Phase_Header(1).ATZ, 250.5f); }},
    {"long title typed again", "examples/pbso4n/pbso4n.pcr", "General",
     [] {
         // These are the first 80 characters of an 83-character title, as the field shows it; the
         // closing "off" exists in the model alone and must not be cut.
         put_real_text(v::General_Info_Dialog, v::Gen_Title,
                       "PbSO4, CPD Rietveld round robin: neutron data at 1.909 A, starting "
                       "model of Wyck");
     },
     [](const std::string &saved) {
         EXPECT_EQ(saved.substr(0, saved.find('\n')),
                   "PbSO4, CPD Rietveld round robin: neutron data at 1.909 A, starting model "
                   "of Wyckoff");
     }},
    {"title edited", "examples/pbso4n/pbso4n.pcr", "General",
     [] { put_real_text(v::General_Info_Dialog, v::Gen_Title, "PbSO4 at 1.909 A"); },
     [](const std::string &saved) { EXPECT_EQ(saved.substr(0, 17), "PbSO4 at 1.909 A\n"); }},
    // The search's options behind the general dialog: an acceptance the field shows as 0.000.
    {"acceptance left as shown", "tests/data/global_opt/pbso4_anneal.pcr", "General",
     [] {
         // Set after the general dialog has opened and before the annealing dialog fills its
         // fields. With three decimals 0.00025 shows as 0.000, so an OK that stored the shown text
         // would turn it into zero.
         t::Search_Conditions.Accept = 0.00025f;
         v::Open_Annealing_Dialog();
         w::WDialogSelect(v::Annealing_Dialog_Number);
         std::string shown;
         w::WDialogGetString(v::Sa_Accept, shown);
         EXPECT_EQ(shown, "   0.000");
         w::Win_Message m;
         m.win = v::Annealing_Dialog_Number;
         m.value1 = m.value2 = 1;
         // The annealing dialog has no row in Dialogs, so its handler is called directly with OK;
         // false means that it closed.
         EXPECT_FALSE(v::Annealing_Message(w::PushButton, m));
         // Makes the general dialog current again, since the test presses its OK next.
         w::WDialogSelect(v::General_Info_Dialog);
     },
     [](const std::string &saved) {
         EXPECT_NE(saved.find("  5.00000   0.8500  0.00025       80"), std::string::npos);
     }},
    {"least squares chosen", "tests/data/single_crystal/nacl_merged.pcr", "Refinement",
     [] {
         w::WDialogSelect(v::Refinement_Pattern_Pages[0]);
         w::WDialogPutRadioButton(v::Ref_Least_Squares);
     },
     [](const std::string &saved) {
         // The choice must reach the table as 0, and the saved text must no longer contain the
         // word WGHT.
         EXPECT_EQ(t::Iwg(1), 0);
         EXPECT_EQ(saved.find("WGHT"), std::string::npos);
     }},
    {"Fourier file chosen", "tests/data/single_crystal/nacl_laue_one_pattern.pcr", "Output",
     [] {
         w::WDialogSelect(v::Out_Page_Fou);
         // Ticking this cell must leave Fou at 2 for pattern 1 after the reload.
         w::WGridPutCellCheckBox(v::Grid_Fou, 1, 2, 1);
     },
     [](const std::string &) { EXPECT_EQ(t::Fou(1), 2); }},
};

class Typed_Edit : public Untouched_Dialogs_Test, public ::testing::WithParamInterface<Edit> {};

// Types one edit, then presses OK, saves and reloads before checking. The reload matters: a value
// that reached the tables but not the file would otherwise pass.
TEST_P(Typed_Edit, IsStoredAndReadsBack) {
    const Edit &e = GetParam();
    open_file(e.pcr);
    ASSERT_FALSE(HasFailure());
    const Dialog &d = dialog_named(e.dialog);
    d.open();
    e.type();
    // OK must be accepted; if the dialog refuses, the boxes it showed are printed.
    EXPECT_FALSE(press(d, 1)) << ::testing::PrintToString(boxes());
    ASSERT_TRUE(command(v::Cmd_Save));
    ASSERT_TRUE(command(v::Cmd_Reload));
    e.check(read_text(dir / (code + ".pcr")));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, Typed_Edit, ::testing::ValuesIn(Edits),
                         [](const ::testing::TestParamInfo<Edit> &i) {
                             // Test names may hold letters, digits and underscores, so "step typed
                             // again" becomes "step_typed_again". A label with other punctuation,
                             // or one used twice, would not be accepted.
                             std::string name = i.param.label;
                             for (char &c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// Every field and grid cell typed over, then Cancel: nothing of it is stored, nor anything
// the dialog did on opening.
TEST_P(Every_Dialog, CancelAfterTypingKeepsTheFile) {
    open_file(GetParam());
    ASSERT_FALSE(HasFailure());
    const std::string as_read = saved_text();
    for (const Dialog &d : Dialogs) {
        d.open();
        // A dialog that did not open has no widget, so there is nothing to type into or cancel.
        if (!w::detail::dialog_widget(d.number))
            continue;
        if (QWidget *shown = w::detail::dialog_widget(d.number)) {
            // The search goes down through all child widgets, so fields on pages not in front are
            // overwritten too. Setting the text on the widget works whether or not a user could
            // type there.
            for (auto *field : shown->findChildren<QLineEdit *>())
                field->setText("7.5");
            // A cell without an item gives null and is passed over. Checkable cells are left
            // alone, as their state is the tick and not the text.
            for (auto *grid : shown->findChildren<QTableWidget *>())
                for (int r = 0; r < grid->rowCount(); ++r)
                    for (int c = 0; c < grid->columnCount(); ++c)
                        if (auto *cell = grid->item(r, c);
                            cell && !(cell->flags() & Qt::ItemIsUserCheckable))
                            cell->setText("7.5");
        }
        // Cancel must close the dialog whatever its fields hold; 7.5 would be refused by some of
        // them on OK.
        EXPECT_FALSE(press(d, 2)) << d.name;
        const std::string now = saved_text();
        EXPECT_EQ(now, as_read) << d.name << ":\n" << differences(as_read, now);
        // Reloads the copy on disk, so that the next dialog is judged against an unchanged model.
        if (now != as_read) {
            buttons.push_back(2);
            files.push_back((dir / (code + ".pcr")).string());
            command(v::Cmd_Open);
            buttons.clear();
        }
    }
}

// A powder pattern of each kind (constant-wavelength neutrons and X-rays, time of flight, two
// patterns, a magnetic phase, an uneven step, a resolution file), a monochromatic Laue set,
// integrated intensities with SHELX weights, a one-pattern layout with its Fourier file, rigid
// bodies, limits on the parameters of a search.
INSTANTIATE_TEST_SUITE_P(
    Control_Files, Every_Dialog,
    ::testing::Values("examples/pbso4n/pbso4n.pcr", "examples/pbso4x/pbso4x.pcr",
                      "examples/lab6tof/lab6tof.pcr", "examples/pbso4nx/pbso4nx.pcr",
                      "examples/lamno3n/lamno3n.pcr", "tests/data/kstr_edges/lab6_lab.pcr",
                      "tests/data/curvista/mno_mic.pcr", "tests/data/single_crystal/nacl_laue.pcr",
                      "tests/data/single_crystal/nacl_merged.pcr",
                      "tests/data/single_crystal/nacl_laue_one_pattern.pcr",
                      "tests/data/rigid_bodies/pbso4n_rigid.pcr",
                      "tests/data/global_opt/pbso4_anneal.pcr"),
    [](const ::testing::TestParamInfo<const char *> &i) {
        // The stem names the test, for example "lab6_lab", so two files listed here must not share
        // one.
        return fs::path(i.param).stem().string();
    });

} // namespace
