// Dialog 101 and its three grids: the record shown in the form and taken back from it.
#include <filesystem>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/gquevalt/quevalt_input.h"
#include "tools/gquevalt/window/gquevalt.h"

namespace lkrn_gquevalt {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using kit::Field_Kind;
using lkrn_text::trim;

namespace {

// What size_grid and row_label need to treat the three grids alike: the rows shown, disabled, at a
// count of 0, the text before a row's number, and whether that number is fitted into two places so
// that 3 and 12 line up.
struct Grid_Face {
    int field;
    int empty_rows;
    std::string label;
    bool two_digits;
};
const Grid_Face Atoms_Face{F_Atoms_Grid, 3, "Atom #", false};
const Grid_Face Bvs_Face{F_Bvs_Grid, 2, "BVSpar #", false};
const Grid_Face Kst_Face{F_Kst_Grid, 2, "Kst #", true};

std::string row_label(const Grid_Face &g, int i) {
    const std::string n = lkrn_runtime::int_text(i);
    return g.label + (g.two_digits ? lkrn_text::fit_right(n, 2) : n);
}

// A grid sized for n rows (n = 0: its empty rows, disabled), labelled from 1.
void size_grid(const Grid_Face &g, int n) {
    // A disabled grid takes no typing, so no text can be entered in rows that the count does not
    // cover. The count field has to be raised first.
    if (n <= 0) {
        w::WGridRows(g.field, g.empty_rows);
        w::WDialogFieldState(g.field, w::Disabled);
        return;
    }
    w::WDialogFieldState(g.field, w::Enabled);
    w::WGridRows(g.field, n);
    for (int i = 1; i <= n; ++i)
        w::WGridLabelRow(g.field, i, row_label(g, i));
}

void fill_grid(const Grid_Face &g, int n, const std::vector<std::string> &texts) {
    size_grid(g, n);
    // Rows beyond the end of the list are written as blanks, so text of an earlier job does not
    // stay in them when the count is larger than the list.
    for (int i = 1; i <= n; ++i)
        w::WGridPutCellString(g.field, 1, i,
                              i <= static_cast<int>(texts.size()) ? texts[i - 1] : std::string());
}

std::string get_text(int field, std::size_t length) {
    std::string s;
    w::WDialogGetString(field, s);
    // The cut comes before the trim: with a length of 80, a title of 90 characters keeps its first
    // 80, less the blanks at either end. The min keeps the cut within a shorter text.
    return std::string(trim(std::string_view(s).substr(0, std::min(length, s.size()))));
}

// Rows 1 to n of a grid; false when one is blank.
bool take_grid(int field, int n, std::size_t length, std::vector<std::string> &texts) {
    // The old texts are dropped and the list gets exactly n entries. n must not be negative, since
    // it becomes an unsigned size; the spin fields it comes from have a lower bound of 0.
    texts.assign(static_cast<std::size_t>(n), std::string());
    bool ok = true;
    for (int i = 1; i <= n; ++i) {
        std::string s;
        w::WGridGetCellString(field, 1, i, s);
        texts[i - 1] = std::string(trim(std::string_view(s).substr(0, std::min(length, s.size()))));
        // A blank row is stored and the loop goes on, so every entry keeps the index of its grid
        // row, less one.
        if (texts[i - 1].empty())
            ok = false;
    }
    return ok;
}

// The order is that of Quevalt_Input's map_kind and output_kind: position in the array plus one is
// the value kept in the record. Moving an entry would change what the form saves.
constexpr int Map_Group[] = {F_Map_Bvs, F_Map_Bvel, F_Map_None};
constexpr int Output_Group[] = {F_Out_None, F_Out_Xyz, F_Out_Dnsc};

void radio_group(int first, int kind) {
    const int *group = first == F_Map_Bvs ? Map_Group : Output_Group;
    // Kind 0, not set, presses no button, so the group keeps the choice it already shows.
    if (kind >= 1 && kind <= 3)
        w::WDialogPutRadioButton(group[kind - 1]);
}

// The position (1, 2, 3) of the group's button that is on.
int radio_position(int first) {
    const int *group = first == F_Map_Bvs ? Map_Group : Output_Group;
    int on = 0;
    // The call gives the field number of the button that is on, which the loop turns into its
    // position: F_Map_Bvel is the second of Map_Group, so the answer is 2, the energy landscape.
    // With no match the answer is 0, not set.
    w::WDialogGetRadioButton(first, on);
    for (int k = 0; k < 3; ++k)
        if (group[k] == on)
            return k + 1;
    return 0;
}

} // namespace

void Register_Quevalt_Dialogs() {
    kit::Dialog_Resource d;
    d.number = Form_Dialog;
    auto add = [&d](int id, Field_Kind k, std::string text = {}) {
        d.fields.push_back({id, k, std::move(text)});
    };
    add(1024, Field_Kind::Picture);
    add(1001, Field_Kind::Label, "Code of files:");
    add(F_Code, Field_Kind::String);
    add(1042, Field_Kind::Label, "Restraints File:");
    add(F_Restraints_File, Field_Kind::String);
    add(1021, Field_Kind::Label, "Working Directory:");
    add(F_Work_Dir, Field_Kind::String);
    add(F_Browse, Field_Kind::Push_Button, "Browse...");
    add(1003, Field_Kind::Label, "Title:");
    add(F_Title, Field_Kind::String);
    add(1005, Field_Kind::Label, "SpaceGroup (HM or Hall symbol):");
    add(F_Space_Group, Field_Kind::String);
    add(1008, Field_Kind::Label, "Cell parameters: (Sigmas are optional)");
    add(F_Cell, Field_Kind::String);
    add(F_Distances, Field_Kind::Check_Box, "Distances Output");
    add(F_Restraints, Field_Kind::Check_Box, "Restraints output    D_max, Angl_min:");
    add(F_Restraint_Limits, Field_Kind::String);
    add(1019, Field_Kind::Label, "Number of Atoms:");
    add(F_Atom_Count, Field_Kind::Spin, "0");
    add(1010, Field_Kind::Label, "Dmax (Dist, Angl)");
    add(F_Distance_Limits, Field_Kind::String);
    add(1017, Field_Kind::Label, "Tolerance(%)");
    add(F_Tolerance, Field_Kind::String);
    add(1026, Field_Kind::Label,
        "Example of atom string:    Fe-a      Fe+3     0.2311(2)     0.00     0.1234(2)     "
        "0.45(1)      0.5");
    add(F_Atoms_Grid, Field_Kind::Grid);
    add(1030, Field_Kind::Label,
        "Example for BVS/BVEL Map:   50      50      70      Li+1     8.0    0.2");
    add(F_Soft_Bvs, Field_Kind::Check_Box, "softBVS");
    add(F_Map_Bvs, Field_Kind::Radio, "Bond-Valence Map");
    add(F_Map_Bvel, Field_Kind::Radio, "BV-Energy-Landscape Map");
    add(F_Map_None, Field_Kind::Radio, "No Map");
    add(1007, Field_Kind::Label, "Number of Divisions along x,y,z, Atom Species, Drmax & delta");
    add(F_Map_Text, Field_Kind::String);
    add(F_Out_None, Field_Kind::Radio, "No ASCII Map output");
    add(F_Out_Xyz, Field_Kind::Radio, "x,y,z,Energy Format");
    add(F_Out_Dnsc, Field_Kind::Radio, "Denscope Format");
    add(1027, Field_Kind::Label, "Number of user-given Bond-Valence parameters");
    add(F_Bvs_Count, Field_Kind::Spin, "0");
    add(1034, Field_Kind::Label, "Number of KST/VESTA commands");
    add(F_Kst_Count, Field_Kind::Spin, "0");
    add(F_Bvs_Grid, Field_Kind::Grid);
    add(F_Kst_Grid, Field_Kind::Grid);
    auto &c = d.companion;
    // The lower bound of 0 matters to take_grid, which makes a list of as many rows as the count
    // says.
    c.ranges = {{F_Atom_Count, 0, 450000}, {F_Bvs_Count, 0, 15}, {F_Kst_Count, 0, 15}};
    // These are the same lengths that read_form and Check_Quevalt_Grids cut the fields to. Change
    // both places together, or text that the field accepts is lost when it is read back.
    c.lengths = {{F_Code, 150},
                 {F_Restraints_File, 130},
                 {F_Work_Dir, 256},
                 {F_Title, 80},
                 {F_Space_Group, 80},
                 {F_Cell, 130},
                 {F_Restraint_Limits, 130},
                 {F_Distance_Limits, 130},
                 {F_Tolerance, 130},
                 {F_Map_Text, 130}};
    // The first labels come from row_label as well, so they look the same as those size_grid sets
    // once a count is given.
    auto labels = [](const Grid_Face &g, int n) {
        std::vector<std::string> v;
        for (int i = 1; i <= n; ++i)
            v.push_back(row_label(g, i));
        return v;
    };
    c.grids = {{F_Atoms_Grid,
                10000,
                {{Field_Kind::String, 68,
                  "Write as follows: Label  Spec.   x/a    y/b   z/c   Biso   Occ", ""}},
                10,
                labels(Atoms_Face, 5)},
               {F_Bvs_Grid,
                15,
                {{Field_Kind::String, 40, "\"C-A, d0, B0\" as: FE+3 O-2 1.760 0.37", ""}},
                10,
                labels(Bvs_Face, 7)},
               {F_Kst_Grid,
                15,
                {{Field_Kind::String, 24, "Ex: conn Fe O 0.0 2.4", ""}},
                8,
                labels(Kst_Face, 7)}};
    c.rows = {{{1001, F_Code, 1042, F_Restraints_File}},
              {{1021, F_Work_Dir, F_Browse}},
              {{1003, F_Title}},
              {{1005, F_Space_Group}},
              {{1008, F_Cell}},
              {{F_Distances, F_Restraints, F_Restraint_Limits}},
              {{1019, F_Atom_Count, 1010, F_Distance_Limits, 1017, F_Tolerance}},
              {{1030, F_Soft_Bvs}},
              {{F_Map_Bvs, F_Map_Bvel, F_Map_None}},
              {{1007, F_Map_Text}},
              {{F_Out_None, F_Out_Xyz, F_Out_Dnsc}},
              {{1027, F_Bvs_Count, 1034, F_Kst_Count}},
              {{F_Bvs_Grid, F_Kst_Grid}}};
    kit::register_dialog(std::move(d));

    kit::Dialog_Resource notice;
    notice.number = Run_Notice_Dialog;
    notice.caption = "Running program Quevalt";
    notice.fields.push_back({1001, Field_Kind::Label, "The program   QueVALT   is running"});
    kit::register_dialog(std::move(notice));
}

// Clears the record and the job's names but draws nothing; Fill_Quevalt_Dialog shows the result.
// file_code and file_lines are left alone, yet the blank code is enough for Quevalt_Job_Unchanged
// to answer false.
void Reset_Quevalt_Data() {
    Shell.check_flag = 0;
    Reset_Quevalt_Record(Quevalt_Data);
    Shell.code.clear();
    Shell.code_path.clear();
    Shell.work_dir.clear();
}

namespace {
// Declared ahead because Load_Quevalt_Input reads the form back; the body is in the unnamed
// namespace further down.
void read_form(Quevalt_Input &in);
} // namespace

bool Load_Quevalt_Input() {
    // No job named is no error: the start without an argument comes through here, so no message is
    // shown.
    if (trim(Shell.code_path).empty())
        return false;
    std::error_code ec;
    // The test uses the path as the job was named, the read below the bare code in the working
    // folder. Callers therefore have to make the file's folder the working one first.
    if (!std::filesystem::exists(std::string(trim(Shell.code_path)) + ".lkf", ec)) {
        lkrn_gui_messages::Error_Message("Operation Cancelled: File does not exist");
        return false;
    }
    std::string message;
    Read_Quevalt_LKF(std::string(trim(Shell.code)) + ".lkf", Quevalt_Data, Quevalt_Read, message);
    // The message, not the returned atom count, tells whether the read failed. The fields on
    // screen are refilled only after it is known to be empty.
    if (!message.empty()) {
        lkrn_gui_messages::Error_Message(message);
        return false;
    }
    Fill_Quevalt_Dialog();
    // The form may shorten or trim what the file held: a title of 90 characters comes back as 80.
    // Keeping the lines of the record as read back from the form stops such a cut from looking
    // like an edit by the user. The copy starts from the full record so that parts no field shows
    // are in the lines too.
    Quevalt_Input shown = Quevalt_Data;
    read_form(shown);
    Shell.file_code = Shell.code;
    Shell.file_lines = Quevalt_LKF_Lines(shown);
    return true;
}

void Fill_Quevalt_Dialog() {
    const Quevalt_Input &in = Quevalt_Data;
    w::WDialogSelect(Form_Dialog);
    w::WDialogPutString(F_Code, Shell.code);
    w::WDialogPutString(F_Restraints_File, in.restraints_file);
    // The field shows the folder the process is really in, whatever Shell.work_dir held before,
    // and the two agree from here on.
    std::string cwd;
    w::IOsDirName(cwd);
    Shell.work_dir = cwd;
    w::WDialogPutString(F_Work_Dir, cwd);
    w::WDialogPutString(F_Title, in.title);
    w::WDialogPutString(F_Space_Group, in.space_group);
    w::WDialogPutString(F_Cell, in.cell);
    w::WDialogPutString(F_Tolerance, in.tolerance);
    w::WDialogPutString(F_Distance_Limits, in.distance_limits);
    w::WDialogPutString(F_Restraint_Limits, in.restraint_limits);
    w::WDialogPutCheckBox(F_Distances, in.distances);
    w::WDialogPutCheckBox(F_Restraints, in.restraints);
    w::WDialogPutCheckBox(F_Soft_Bvs, in.soft_bvs);
    radio_group(F_Map_Bvs, in.map_kind);
    radio_group(F_Out_None, in.output_kind);
    w::WDialogPutInteger(F_Atom_Count, in.atom_count);
    // The record's count, not the length of its list, sets the number of rows; fill_grid blanks
    // those the list does not reach.
    fill_grid(Atoms_Face, in.atom_count, in.atoms);
    w::WDialogPutString(F_Map_Text, in.map_text);
    w::WDialogPutInteger(F_Bvs_Count, in.parameter_count);
    fill_grid(Bvs_Face, in.parameter_count, in.parameters);
    w::WDialogPutInteger(F_Kst_Count, in.command_count);
    fill_grid(Kst_Face, in.command_count, in.commands);
}

namespace {

// The job's fields as the form shows them.
void read_form(Quevalt_Input &in) {
    w::WDialogSelect(Form_Dialog);
    in.restraints_file = get_text(F_Restraints_File, 130);
    in.title = get_text(F_Title, 80);
    in.space_group = get_text(F_Space_Group, 80);
    in.cell = get_text(F_Cell, 130);
    // The fixed layouts keep their leading blanks.
    auto raw = [](int field) {
        std::string s;
        w::WDialogGetString(field, s);
        // Only the right end is trimmed, after the cut to 130 characters, unlike get_text, which
        // trims both ends.
        return std::string(
            lkrn_text::trim_right(s.substr(0, std::min<std::size_t>(130, s.size()))));
    };
    in.tolerance = raw(F_Tolerance);
    in.distance_limits = raw(F_Distance_Limits);
    in.restraint_limits = raw(F_Restraint_Limits);
    w::WDialogGetCheckBox(F_Distances, in.distances);
    w::WDialogGetCheckBox(F_Restraints, in.restraints);
    w::WDialogGetCheckBox(F_Soft_Bvs, in.soft_bvs);
    in.map_kind = radio_position(F_Map_Bvs);
    in.output_kind = radio_position(F_Out_None);
    w::WDialogGetInteger(F_Atom_Count, in.atom_count);
    // The count has to be read first, as it says how many rows are taken. A count of 0 leaves the
    // atom list empty.
    take_grid(F_Atoms_Grid, in.atom_count, 130, in.atoms);
    in.map_text = get_text(F_Map_Text, 130);
    w::WDialogGetInteger(F_Bvs_Count, in.parameter_count);
    // At a count of 0 the list and the present flag keep their former values and only the count
    // changes; the KST commands below follow the same rule.
    if (in.parameter_count > 0) {
        in.parameters_present = -1;
        take_grid(F_Bvs_Grid, in.parameter_count, 80, in.parameters);
    }
    w::WDialogGetInteger(F_Kst_Count, in.command_count);
    if (in.command_count > 0) {
        in.commands_present = -1;
        take_grid(F_Kst_Grid, in.command_count, 80, in.commands);
    }
}

} // namespace

// Takes the whole form into Quevalt_Data before checking, so the record holds the user's entries
// even when a check fails. Callers must look at Shell.check_flag before they write or run
// anything.
void Check_Quevalt_Grids() {
    Quevalt_Input &in = Quevalt_Data;
    w::WDialogSelect(Form_Dialog);
    Shell.check_flag = 0;
    Shell.code = get_text(F_Code, 150);
    Shell.work_dir = get_text(F_Work_Dir, 256);
    // From here on names without a folder, the .lkf about to be written among them, refer to this
    // folder. A blank field leaves the current one in place.
    if (!Shell.work_dir.empty())
        w::IOsDirChange(Shell.work_dir);
    read_form(in);
    // Every failed check is shown in turn, not just the first, and a single one is enough to set
    // the flag.
    for (const std::string &m : Check_Quevalt_Record(Shell.code, in)) {
        lkrn_gui_messages::Error_Message(m);
        Shell.check_flag = -1;
    }
}

void Quevalt_Field_Changed(int field) {
    w::WDialogSelect(Form_Dialog);
    Quevalt_Input &in = Quevalt_Data;
    // Gives the grid as many rows as its new count and the record as many blank texts. What the
    // user typed is not lost to the job by that, because read_form takes the rows from the grid
    // again before a save or a run.
    auto recount = [](const Grid_Face &g, int count_field, std::vector<std::string> *list,
                      int *count) {
        int n = 0;
        w::WDialogGetInteger(count_field, n);
        n = std::max(n, 0);
        // The atoms pass no count, so in.atom_count stays as it was until read_form takes it from
        // the form.
        if (count)
            *count = n;
        if (n > 0)
            list->assign(static_cast<std::size_t>(n), std::string());
        size_grid(g, n);
    };
    if (field == F_Atom_Count)
        recount(Atoms_Face, F_Atom_Count, &in.atoms, nullptr);
    else if (field == F_Bvs_Count)
        recount(Bvs_Face, F_Bvs_Count, &in.parameters, &in.parameter_count);
    else if (field == F_Kst_Count)
        recount(Kst_Face, F_Kst_Count, &in.commands, &in.command_count);
}

void Write_Quevalt_LKF() {
    const std::string file = std::string(trim(Shell.code)) + ".lkf";
    std::string message;
    // The three arguments select the writer of quevalt_input.h, not this function. If it fails,
    // file_code and file_lines keep their old values, so an edited job still differs from them and
    // the next Run tries to write it again.
    if (!Write_Quevalt_LKF(file, Quevalt_Data, message)) {
        lkrn_gui_messages::Error_Message(message);
        return;
    }
    Shell.file_code = Shell.code;
    Shell.file_lines = Quevalt_LKF_Lines(Quevalt_Data);
}

namespace {

// The job's lines word by word: the form gives back a field without the blanks it was
// given with.
std::vector<std::string> words_of(const std::vector<std::string> &lines) {
    std::vector<std::string> out;
    for (const std::string &l : lines) {
        // This string hides the namespace alias w inside the loop. A blank is added only after a
        // word and only if another word follows, so "  P  63/m " becomes "P 63/m".
        std::string w;
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i] != ' ')
                w += l[i];
            else if (!w.empty() && w.back() != ' ' && l.find_first_not_of(' ', i) != l.npos)
                w += ' ';
        // A line of blanks gives an empty entry instead of being dropped, so an added or removed
        // line still makes the two lists differ.
        out.push_back(w);
    }
    return out;
}

} // namespace

// Compares the record, not the fields on screen, so Check_Quevalt_Grids has to run first. A code
// typed anew or a file since deleted also counts as a change, because quevalt would then find no
// file of that name to read.
bool Quevalt_Job_Unchanged() {
    std::error_code ec;
    return !trim(Shell.code).empty() && Shell.code == Shell.file_code &&
           words_of(Quevalt_LKF_Lines(Quevalt_Data)) == words_of(Shell.file_lines) &&
           std::filesystem::exists(std::string(trim(Shell.code)) + ".lkf", ec);
}

void Import_CIF_To_LKF() {
    std::string name = Shell.cif_name;
    w::WSelectFile("Quevalt Input File|*.cif|", w::LoadDialog, name, "Quevalt GU-Interface");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        // The blank code tells Quevalt_Command that there is nothing to load.
        Shell.code.clear();
        return;
    }
    Shell.cif_name = name;
    Split_Quevalt_Name(name, false, Shell.code_path, Shell.code);
    std::string message;
    if (!Import_CIF_File(Shell.code, message)) {
        lkrn_gui_messages::Error_Message(message);
        return;
    }
    // For lno.cif the import writes lno_lkf.lkf, so the code becomes lno_lkf. The path is set to
    // the bare code as well, since that file is in the working folder and not necessarily where
    // the path pointed.
    Shell.code += "_lkf";
    Shell.code_path = Shell.code;
}

} // namespace lkrn_gquevalt
