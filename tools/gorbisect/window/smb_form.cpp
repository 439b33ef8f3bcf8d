// Dialog 101: the record of the .smb file shown in the form and taken back from it.
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "tools/gorbisect/smb_file.h"
#include "tools/gorbisect/window/gorbisect.h"

namespace lkrn_gorbisect {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using kit::Field_Kind;
using lkrn_text::trim;

namespace {

constexpr int Empty_Atom_Rows = 3;

// A cell's value in five decimals where those hold it, else with the digits it needs.
std::string kept(float v) {
    // The f9.5 layout pads to nine characters, so 0.25 comes as two blanks and 0.25000; the cell
    // gets it without them.
    return std::string(trim(lkrn_runtime::write_values_kept({&v, 1}, "f9.5")));
}

std::string row_label(int i) {
    return "Atom #" + lkrn_text::fit_right(lkrn_runtime::int_text(i), 12);
}

// Labels are written at each resize because the dialog registers them for the first three rows
// only. With no atoms the grid keeps three rows but takes no input.
void size_atom_grid(int n) {
    if (n <= 0) {
        w::WGridRows(F_Atoms_Grid, Empty_Atom_Rows);
        w::WDialogFieldState(F_Atoms_Grid, w::Disabled);
        return;
    }
    w::WDialogFieldState(F_Atoms_Grid, w::Enabled);
    w::WGridRows(F_Atoms_Grid, n);
    for (int i = 1; i <= n; ++i)
        w::WGridLabelRow(F_Atoms_Grid, i, row_label(i));
}

// The cut comes before the trim, so leading blanks use up part of the length: a blank followed by
// GM, cut to 2, leaves G.
std::string get_text(int field, std::size_t length) {
    std::string s;
    w::WDialogGetString(field, s);
    return std::string(trim(std::string_view(s).substr(0, std::min(length, s.size()))));
}

// Marks the record but does not stop the check: Check_Smb_Fields goes on to the next field, so one
// pass can show several boxes, and its callers look at status afterwards.
void error(const std::string &text) {
    lkrn_gui_messages::Error_Message(text);
    Smb_Data.status = -1;
}

} // namespace

void Register_Smb_Dialog() {
    kit::Dialog_Resource d;
    d.number = Form_Dialog;
    auto add = [&d](int id, Field_Kind k, std::string text = {}) {
        d.fields.push_back({id, k, std::move(text)});
    };
    add(1024, Field_Kind::Picture,
        "Orbisect: irreducible representations of space groups and basis functions of polar "
        "and axial vector properties");
    add(1001, Field_Kind::Label, "Code of files:");
    add(F_Code, Field_Kind::String);
    add(1021, Field_Kind::Label, "Working Directory:");
    add(F_Work_Dir, Field_Kind::String);
    add(F_Browse, Field_Kind::Push_Button, "Browse...");
    add(1003, Field_Kind::Label, "Title:");
    add(F_Title, Field_Kind::String);
    add(1005, Field_Kind::Label, "SpaceGroup (HM/Hall symbols) or generators separated by \";\"");
    add(F_Space_Group, Field_Kind::String);
    add(F_Kvec_Grid, Field_Kind::Grid);
    add(1011, Field_Kind::Label, "Brillouin Zone Label:");
    add(F_Zone_Label, Field_Kind::String);
    add(F_Polar, Field_Kind::Radio, "Polar Vector");
    add(F_Axial, Field_Kind::Radio, "Axial Vector");
    add(F_Full_Pir, Field_Kind::Check_Box, "Use Full Physically Irreps (PIR_data.txt)");
    add(1019, Field_Kind::Label, "Number of Atoms:");
    add(F_Atom_Count, Field_Kind::Spin, "0");
    add(F_Sublattices, Field_Kind::Check_Box, "Explicit Sublattices");
    add(F_Cell, Field_Kind::Check_Box, "Atoms in unit cell");
    add(F_Atoms_Grid, Field_Kind::Grid);
    auto &c = d.companion;
    // Max_Smb_Atoms is also the size of the record's atom array, so the largest count offered is
    // the largest the record can hold.
    c.ranges = {{F_Atom_Count, 0, Max_Smb_Atoms}};
    // Check_Smb_Fields cuts the same five texts to the same lengths; change the two together, or
    // the form takes text that the check then drops.
    c.lengths = {
        {F_Code, 150}, {F_Work_Dir, 150}, {F_Title, 80}, {F_Space_Group, 80}, {F_Zone_Label, 2}};
    c.grids = {{F_Kvec_Grid,
                1,
                {{Field_Kind::Real, 10, "kx", "(f9.5)"},
                 {Field_Kind::Real, 10, "ky", "(f9.5)"},
                 {Field_Kind::Real, 10, "kz", "(f9.5)"}},
                10,
                {"K-Vector"}},
               {F_Atoms_Grid,
                24,
                {{Field_Kind::String, 6, "Symbol", ""},
                 {Field_Kind::Real, 10, "x/a", "(f9.5)"},
                 {Field_Kind::Real, 10, "y/a", "(f9.5)"},
                 {Field_Kind::Real, 10, "z/a", "(f9.5)"}},
                18,
                {row_label(1), row_label(2), row_label(3)}}};
    c.rows = {{{1001, F_Code}},
              {{1021, F_Work_Dir, F_Browse}},
              {{1003, F_Title}},
              {{1005}},
              {{F_Space_Group}},
              {{F_Kvec_Grid, 1011, F_Zone_Label}},
              {{F_Polar, F_Axial, F_Full_Pir}},
              {{1019, F_Atom_Count, F_Sublattices, F_Cell}},
              {{F_Atoms_Grid}}};
    kit::register_dialog(std::move(d));
}

// Changes the record alone; the form shows it after Put_Smb_Data, which also fills working_dir
// again from the current directory. The suite folder, separator, system tag and pir_loaded stay,
// as they belong to the run of the program and not to one job.
void New_Smb_Data() {
    Smb_Input &in = Smb_Data;
    in.status = 0;
    in.title.clear();
    in.space_group.clear();
    in.zone_label = "  ";
    in.polar = 1;
    in.cell = 0;
    in.kvec = {};
    in.file_name.clear();
    in.code.clear();
    in.working_dir.clear();
    in.natoms = 0;
    in.atoms = {};
    // The full-PIR and sublattice flags keep the last check's or file's values.
}

void Put_Smb_Data() {
    const Smb_Input &in = Smb_Data;
    w::WDialogSelect(Form_Dialog);
    w::WDialogPutString(F_Code, in.code);
    std::string cwd;
    w::IOsDirName(cwd);
    // The directory comes from the process and not from the job, since choosing or naming a file
    // has already changed into its folder.
    Smb_Data.working_dir = cwd;
    w::WDialogPutString(F_Work_Dir, cwd);
    w::WDialogPutString(F_Title, in.title);
    w::WDialogPutString(F_Space_Group, in.space_group);
    // The cells are put as text because kept can give more than five decimals: a third shown as
    // 0.33333 would be read back by Check_Smb_Fields as a different value and saved so.
    for (int i = 0; i < 3; ++i)
        w::WGridPutCellString(F_Kvec_Grid, i + 1, 1, kept(in.kvec[static_cast<std::size_t>(i)]));
    w::WDialogPutString(F_Zone_Label, in.zone_label);
    w::WDialogPutRadioButton(in.polar == 1 ? F_Polar : F_Axial);
    w::WDialogPutCheckBox(F_Full_Pir, in.full_pir);
    w::WDialogPutInteger(F_Atom_Count, in.natoms);
    w::WDialogPutCheckBox(F_Cell, in.cell);
    w::WDialogPutCheckBox(F_Sublattices, in.sublattice);
    // Sizing comes first so that the rows are there and enabled when their cells are put. natoms
    // must not exceed Max_Smb_Atoms, since the loop below indexes the array without a test.
    size_atom_grid(in.natoms);
    for (int i = 1; i <= in.natoms; ++i) {
        const Smb_Atom &a = in.atoms[static_cast<std::size_t>(i - 1)];
        w::WGridPutCellString(F_Atoms_Grid, 1, i, a.label);
        for (int j = 0; j < 3; ++j)
            w::WGridPutCellString(F_Atoms_Grid, j + 2, i, kept(a.x[static_cast<std::size_t>(j)]));
    }
}

void Check_Smb_Fields() {
    Smb_Input &in = Smb_Data;
    w::WDialogSelect(Form_Dialog);
    in.status = 0;
    // The result is dropped on purpose: the call takes away an error left by earlier window calls,
    // so that the test after the read speaks of this field. The later bare calls serve the same
    // end.
    w::WInfoError();
    in.code = get_text(F_Code, 150);
    if (w::WInfoError() != 0 || in.code.empty())
        error("Codefil isn't defined, please enter a code for files!");
    in.working_dir = get_text(F_Work_Dir, 150);
    // Done at once, so that a save and run that follow work in this directory; the change stands
    // even when a later field fails the check. An empty field keeps the current directory.
    if (!in.working_dir.empty())
        w::IOsDirChange(in.working_dir);
    in.title = get_text(F_Title, 80);
    w::WInfoError();
    in.space_group = get_text(F_Space_Group, 80);
    if (w::WInfoError() != 0 || in.space_group.empty())
        error("Space Group isn't defined");
    w::WInfoError();
    bool k_ok = true;
    for (int i = 0; i < 3; ++i) {
        w::WGridGetCellReal(F_Kvec_Grid, i + 1, 1, in.kvec[static_cast<std::size_t>(i)]);
        // WInfoError stands on the left so that it is called for each cell; with k_ok first, a
        // failure would skip the later calls and leave their errors pending.
        k_ok = w::WInfoError() == 0 && k_ok;
    }
    if (!k_ok)
        error("K-Vector isn't defined");
    w::WInfoError();
    in.zone_label = get_text(F_Zone_Label, 2);
    if (w::WInfoError() != 0 || in.zone_label.empty())
        error("Brillouin zone isn't defined");
    int on = 0;
    w::WDialogGetRadioButton(F_Polar, on);
    in.polar = on == F_Polar ? 1 : 0;
    w::WDialogGetCheckBox(F_Full_Pir, in.full_pir);
    w::WInfoError();
    bool atoms_ok = true;
    auto read_ok = [&] { atoms_ok = w::WInfoError() == 0 && atoms_ok; };
    w::WDialogGetCheckBox(F_Cell, in.cell);
    read_ok();
    w::WDialogGetCheckBox(F_Sublattices, in.sublattice);
    read_ok();
    w::WDialogGetInteger(F_Atom_Count, in.natoms);
    read_ok();
    // Keeps the index below inside the atom array, whatever number the field returned.
    in.natoms = std::clamp(in.natoms, 0, Max_Smb_Atoms);
    for (int i = 1; i <= in.natoms; ++i) {
        Smb_Atom &a = in.atoms[static_cast<std::size_t>(i - 1)];
        std::string label;
        w::WGridGetCellString(F_Atoms_Grid, 1, i, label);
        read_ok();
        a.label = std::string(
            trim(std::string_view(label).substr(0, std::min(Smb_Label_Length, label.size()))));
        for (int j = 0; j < 3; ++j) {
            w::WGridGetCellReal(F_Atoms_Grid, j + 2, i, a.x[static_cast<std::size_t>(j)]);
            read_ok();
        }
    }
    // Read errors count only when there is an atom: with a count of 0, a failed read of the check
    // boxes raises no message.
    if (in.natoms >= 1 && !atoms_ok)
        error("Maybe some cells on Atoms informations aren't defined");
}

// Resizes the grid and leaves the record alone: natoms keeps its old value until Check_Smb_Fields
// reads the count. Changes of other fields are ignored.
void Atom_Count_Changed(int field) {
    if (field != F_Atom_Count)
        return;
    w::WDialogSelect(Form_Dialog);
    int n = 0;
    w::WDialogGetInteger(F_Atom_Count, n);
    size_atom_grid(n);
}

} // namespace lkrn_gorbisect
