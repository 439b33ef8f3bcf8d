#include <algorithm>

#include "gui-kit/message_windows/message_windows.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/powdraw/powdraw.h"
#include "tools/powdraw/window/powdraw_window.h"

namespace lkrn_powdraw_window {

namespace w = lkrn_winteracter;
using lkrn_powdraw::State;

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    while (!s.empty() && s.front() == ' ')
        s.erase(s.begin());
    return s;
}

// The group's message when a read of the group failed; the error state is cleared first.
bool group_failed(const char *message) {
    if (w::WInfoError() == 0)
        return false;
    lkrn_gui_messages::Error_Message(message);
    State.state = 1;
    return true;
}

// The edit format of a real field ten columns wide: fixed with its decimals where the value
// fits, else with an exponent, so that the field never shows stars (a crystallite size of
// 10^7 A) and reads back what it shows.
std::string fitting(float value, const char *fixed) {
    const std::string shown = lkrn_runtime::write_fmt(fixed, {value});
    return shown.find('*') == std::string::npos ? fixed : "(e10.3)";
}

// A value as the field shows it: in its format's decimals when those give it back, else with
// the digits it needs, so that a job's numbers are the numbers computed and saved.
std::string kept(float value, std::string_view edit,
                 float (*file_reader)(const std::string &) = nullptr) {
    const std::string t = lkrn_runtime::write_values_kept({&value, 1}, edit, file_reader);
    return std::string(lkrn_text::trim(t));
}

// The cell and the atoms shown in the figures the file gave (5.3980, not the 5.3980002 the
// structure reader holds for it) and read back as that reader takes them, so that what is
// shown is what the saved file holds and gives back.
std::string structure_shown(float value, std::string_view edit) {
    return kept(value, edit, lkrn_powdraw::structure_read_back);
}
void get_structure_real(int field, int column, int row, float &value) {
    w::WGridGetCellReal(field, column, row, value);
    std::string text;
    w::WGridGetCellString(field, column, row, text);
    lkrn_powdraw::structure_number(text, value);
}

void enable_input() {
    for (int item : {Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Print, Cmd_Calculate})
        w::WMenuSetState(item, w::ItemEnabled, 1);
    for (int f : {F_Title, F_Spgr, F_Cell, F_Supercell, F_Natoms, F_Lambda, F_Xrays, F_Neutrons,
                  F_UVWX, F_Range, F_Bkg, F_Ls, F_Gs, F_Work_Dir, F_Browse, F_Output, F_Save_Atoms,
                  F_Save_Reflections})
        w::WDialogFieldState(f, w::Enabled);
    for (int f : {F_Distortion, F_Supercell_Grid, F_Atoms})
        w::WDialogFieldState(f, w::Disabled);
}

std::string save_name(const char *title, const char *filter, std::string name) {
    // The file is kept by its name alone: its folder becomes current.
    w::WSelectFile(filter, w::SaveDialog | w::DirChange, name, title);
    return w::WInfoDialog(w::ExitButtonCommon) == 1 ? name : std::string();
}

} // namespace

void Check_Powder_Fields() {
    auto &s = State;
    auto &c = s.cond;
    s.state = 0;
    w::WInfoError();
    w::WDialogGetString(F_Title, c.title);
    w::WDialogGetString(F_Spgr, s.spg_text);
    namespace cs = lkrn_crystallographic_symmetry;
    // The group the file gave stays while the field shows its symbol: a CIF's operators in
    // an origin or setting that no symbol names ("Unknown") are not rebuilt from that text.
    const bool file_group =
        !s.spg_bad && s.spg.Multiplicity >= 1 && trimmed(s.spg_text) == trimmed(s.spg.HM_Symbol);
    if (!file_group) {
        cs::init_err_symm();
        s.spg = cs::Space_Group_Type{};
        cs::Set_SpaceGroup(trimmed(s.spg_text), s.spg);
        s.spg_bad = cs::ERR_Symm;
    }
    w::WInfoError();
    lkrn_vec3::Vec3 cell{}, ang{};
    for (int i = 0; i < 3; ++i) {
        get_structure_real(F_Cell, i + 1, 1, cell[i]);
        get_structure_real(F_Cell, i + 4, 1, ang[i]);
    }
    if (group_failed("Problems reading cell parameters!"))
        return;
    lkrn_crystal_metrics::set_crystal_cell(cell, ang, s.cell);
    int on = 0;
    w::WDialogGetCheckBox(F_Supercell, on);
    s.supercell = on != 0;
    if (s.supercell) {
        w::WDialogGetReal(F_Distortion, s.distortion);
        if (group_failed("Problem reading Random distortion parameter!"))
            return;
        w::WGridGetCellInteger(F_Supercell_Grid, 1, 1, s.N1);
        w::WGridGetCellInteger(F_Supercell_Grid, 2, 1, s.N2);
        w::WGridGetCellInteger(F_Supercell_Grid, 3, 1, s.N3);
        if (group_failed("Problem reading the SuperCell dimensions!"))
            return;
    }
    int n = 0;
    w::WDialogGetInteger(F_Natoms, n);
    if (n <= 0) {
        lkrn_gui_messages::Error_Message("No atoms was defined!");
        s.state = 1;
        return;
    }
    lkrn_atoms::Allocate_Atom_List(n, s.atoms);
    for (int i = 0; i < n; ++i) {
        auto &a = s.atoms.Atom[i];
        w::WGridGetCellString(F_Atoms, 1, i + 1, a.Label);
        w::WGridGetCellString(F_Atoms, 2, i + 1, a.Chem_Symbol);
        a.Label = trimmed(a.Label);
        a.Chem_Symbol = trimmed(a.Chem_Symbol);
        a.Scatt_Symbol = a.Chem_Symbol;
        for (int j = 0; j < 3; ++j)
            get_structure_real(F_Atoms, 3 + j, i + 1, a.X[j]);
        get_structure_real(F_Atoms, 6, i + 1, a.Biso);
        get_structure_real(F_Atoms, 7, i + 1, a.Occ);
        if (group_failed("Problem reading atoms parameters!"))
            return;
    }
    w::WDialogGetReal(F_Lambda, c.lambda);
    if (group_failed("Problem reading wavelength value!"))
        return;
    // The kit names the button that is on by its field number.
    int which = F_Xrays;
    w::WDialogGetRadioButton(F_Xrays, which);
    c.job = which == F_Neutrons ? 1 : 0;
    w::WGridGetCellReal(F_UVWX, 1, 1, c.U);
    w::WGridGetCellReal(F_UVWX, 2, 1, c.V);
    w::WGridGetCellReal(F_UVWX, 3, 1, c.W);
    w::WGridGetCellReal(F_UVWX, 4, 1, c.X);
    if (group_failed("Problem reading UVW, X parameters!"))
        return;
    w::WGridGetCellReal(F_Range, 1, 1, c.Thmin);
    w::WGridGetCellReal(F_Range, 2, 1, c.step);
    w::WGridGetCellReal(F_Range, 3, 1, c.Thmax);
    if (group_failed("Problem reading Thmin, Step, Thmax parameters!"))
        return;
    c.Smax = lkrn_powdraw::max_sin_theta_over_lambda(c);
    w::WDialogGetReal(F_Bkg, c.bkg);
    if (group_failed("Problem reading Background level!"))
        return;
    w::WDialogGetReal(F_Ls, c.Ls);
    w::WDialogGetReal(F_Gs, c.Gs);
    if (group_failed("Problem reading Lorentzian/Gaussian size parameter!"))
        return;
    w::WDialogGetString(F_Work_Dir, s.work_dir);
    if (!trimmed(s.work_dir).empty())
        w::IOsDirChange(trimmed(s.work_dir));
    std::string out;
    w::WDialogGetString(F_Output, out);
    s.output_file = lkrn_powdraw::output_data_name(out, s.code);
    if (s.supercell) {
        w::WDialogGetCheckBox(F_Save_Atoms, on);
        s.save_atoms = on != 0;
    }
    w::WDialogGetCheckBox(F_Save_Reflections, on);
    s.save_reflections = on != 0;
}

void Put_Powder_Fields() {
    const auto &s = State;
    const auto &c = s.cond;
    enable_input();
    w::WDialogPutString(F_Title, c.title);
    w::WDialogPutString(F_Spgr, s.spg.HM_Symbol);
    for (int i = 0; i < 3; ++i) {
        w::WGridPutCellString(F_Cell, i + 1, 1, structure_shown(s.cell.cell[i], "f9.4"));
        w::WGridPutCellString(F_Cell, i + 4, 1, structure_shown(s.cell.ang[i], "f9.4"));
    }
    w::WDialogPutCheckBox(F_Supercell, s.supercell ? 1 : 0);
    if (s.supercell) {
        for (int f : {F_Distortion, F_Supercell_Grid, F_Save_Atoms})
            w::WDialogFieldState(f, w::Enabled);
        w::WDialogPutReal(F_Distortion, s.distortion);
        w::WGridPutCellInteger(F_Supercell_Grid, 1, 1, s.N1);
        w::WGridPutCellInteger(F_Supercell_Grid, 2, 1, s.N2);
        w::WGridPutCellInteger(F_Supercell_Grid, 3, 1, s.N3);
    } else {
        for (int f : {F_Distortion, F_Supercell_Grid, F_Save_Atoms})
            w::WDialogFieldState(f, w::Disabled);
        // The grid keeps its row and the distortion its value, to be typed into once
        // Supercell is ticked.
        w::WDialogPutReal(F_Distortion, s.distortion);
        w::WGridPutCellInteger(F_Supercell_Grid, 1, 1, std::max(s.N1, 1));
        w::WGridPutCellInteger(F_Supercell_Grid, 2, 1, std::max(s.N2, 1));
        w::WGridPutCellInteger(F_Supercell_Grid, 3, 1, std::max(s.N3, 1));
    }
    const int n = s.atoms.Natoms;
    w::WDialogPutInteger(F_Natoms, n);
    w::WGridRows(F_Atoms, std::max(n, 5));
    if (n > 0) {
        w::WDialogFieldState(F_Atoms, w::Enabled);
        for (int i = 0; i < std::max(n, 5); ++i)
            for (int col = 1; col <= 7; ++col)
                w::WGridStateCell(F_Atoms, col, i + 1, i < n ? w::Enabled : w::ReadOnly);
        // Rows past the job's atoms hold nothing of an earlier job.
        for (int i = n; i < std::max(n, 5); ++i)
            for (int col = 1; col <= 7; ++col)
                w::WGridPutCellString(F_Atoms, col, i + 1, "");
        for (int i = 0; i < n; ++i) {
            const auto &a = s.atoms.Atom[i];
            w::WGridPutCellString(F_Atoms, 1, i + 1, a.Label);
            w::WGridPutCellString(F_Atoms, 2, i + 1, a.Chem_Symbol);
            for (int j = 0; j < 3; ++j)
                w::WGridPutCellString(F_Atoms, 3 + j, i + 1, structure_shown(a.X[j], "f9.4"));
            w::WGridPutCellString(F_Atoms, 6, i + 1, structure_shown(a.Biso, "f9.4"));
            w::WGridPutCellString(F_Atoms, 7, i + 1, structure_shown(a.Occ, "f9.4"));
        }
    } else {
        w::WDialogFieldState(F_Atoms, w::Disabled);
    }
    w::WDialogPutString(F_Lambda, kept(c.lambda, "f10.5"));
    w::WDialogPutRadioButton(c.job == 1 ? F_Neutrons : F_Xrays);
    for (int i = 0; i < 4; ++i)
        w::WGridPutCellString(F_UVWX, i + 1, 1,
                              kept(std::array<float, 4>{c.U, c.V, c.W, c.X}[i], "f9.5"));
    w::WGridPutCellString(F_Range, 1, 1, kept(c.Thmin, "f9.3"));
    w::WGridPutCellString(F_Range, 2, 1, kept(c.step, "f9.3"));
    w::WGridPutCellString(F_Range, 3, 1, kept(c.Thmax, "f9.3"));
    w::WDialogPutReal(F_Bkg, c.bkg, fitting(c.bkg, "(f10.3)"));
    w::WDialogPutReal(F_Ls, c.Ls, fitting(c.Ls, "(f10.2)"));
    w::WDialogPutReal(F_Gs, c.Gs, fitting(c.Gs, "(f10.2)"));
    std::string folder;
    w::IOsDirName(folder);
    w::WDialogPutString(F_Work_Dir, folder);
    if (!trimmed(s.output_file).empty())
        w::WDialogPutString(F_Output, s.output_file);
    else if (!trimmed(s.code).empty())
        w::WDialogPutString(F_Output, trimmed(s.code) + "_powdraw.dat");
    w::WDialogPutCheckBox(F_Save_Atoms, s.save_atoms ? 1 : 0);
    w::WDialogPutCheckBox(F_Save_Reflections, s.save_reflections ? 1 : 0);
}

void New_Powder_Input() {
    lkrn_powdraw::Set_Powder_Defaults(State);
    enable_input();
    for (int f : {F_Title, F_Spgr, F_Distortion, F_Lambda, F_Bkg, F_Ls, F_Gs, F_Output})
        w::WDialogClearField(f);
    for (int f : {F_Cell, F_Atoms, F_UVWX, F_Range})
        w::WDialogClearField(f);
    w::WDialogPutCheckBox(F_Supercell, 0);
    for (int col = 1; col <= 3; ++col)
        w::WGridPutCellInteger(F_Supercell_Grid, col, 1, 1);
    w::WDialogPutInteger(F_Natoms, 0);
    w::WDialogFieldState(F_Atoms, w::Disabled);
    w::WDialogPutRadioButton(F_Xrays);
    std::string folder;
    w::IOsDirName(folder);
    w::WDialogPutString(F_Work_Dir, folder);
    w::WDialogPutCheckBox(F_Save_Atoms, 0);
    w::WDialogPutCheckBox(F_Save_Reflections, 0);
}

void Write_Powder_LKF() {
    std::string file;
    if (!trimmed(State.code).empty()) {
        file = trimmed(State.code) + ".lkf";
    } else {
        file = save_name("Powder Pattern Calculation",
                         "Powder Pattern Calculation File|*.lkf;*.cif|", "");
        if (file.empty())
            return;
    }
    // A blank code is taken from the chosen name there, so the listing is never ".powder".
    lkrn_powdraw::Write_Powder_LKF_File(file);
}

void Write_Template_LKF() {
    const std::string file = save_name("Saving Template for Powder Pattern Calculation",
                                       "LKF file|*.lkf;*.cif|", "SrTiO3_Template.lkf");
    if (!file.empty())
        lkrn_powdraw::Write_Template_LKF_File(file);
}

} // namespace lkrn_powdraw_window
