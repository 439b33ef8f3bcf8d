/*
 * Shows a dialog that sets up a simple calculation, either on a fresh one-phase model or on an
 * imported structure. Simple_Calculation_Template opens it and feeds it messages until
 * Template_Message reports it closed; OK goes through accept, which writes the radiation, profile
 * and resolution-file choices into the engine's global tables. The imported flag decides whether
 * accept starts the model anew, so it is cleared on opening and set when the pages are filled.
 * Field calls act on the dialog selected last, so helpers that turn to a page select the main
 * dialog again before returning.
 */
#include "editor/shell/simple_template.h"

#include <algorithm>
#include <vector>

#include "editor/control_file/editor_read.h"
#include "editor/shell/file_commands.h"
#include "editor/shell/irf_file.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/structure_import.h"
#include "editor/shell/vosil_main.h"
#include "engine/control_file/resolution_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using kit::Field_Kind;

// Bounds what is shown, not the model: a phase with 130 atoms shows 100 and keeps the rest.
constexpr int Grid_Rows = 100;
// The instrumental profile slots of a phase, zeroed when a resolution file gives them.
constexpr std::array<std::pair<int, int>, 5> Instrumental_Slots{
    {{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}}};

struct Template_State {
    bool imported = false;
    bool magnetic = false;
};
Template_State state;

// Runs at each opening, before the load that needs these descriptions. Labels share the field
// number 0, as no code addresses them.
void register_dialogs() {
    kit::Dialog_Resource cell;
    cell.number = Template_Cell_Page;
    cell.caption = "Cell Parameters/ SpaceGroup";
    cell.fields = {{Tpl_Cell_Grid, Field_Kind::Grid, ""},
                   {0, Field_Kind::Label, "Space Group:"},
                   {Tpl_Group, Field_Kind::String, ""},
                   {Tpl_Magnetic, Field_Kind::Check_Box, "Magnetic Phase"},
                   {0, Field_Kind::Label, "Number of total Operators:"},
                   {Tpl_Operators, Field_Kind::Spin, ""},
                   {Tpl_Operator_Grid, Field_Kind::Grid, ""}};
    kit::Grid_Resource cg{Tpl_Cell_Grid, 1, {}, 0, {}};
    for (const char *h : {"a", "b", "c", "alpha", "beta", "gamma"})
        cg.columns.push_back({Field_Kind::Real, 11, h, "(f11.6)"});
    kit::Grid_Resource og{Tpl_Operator_Grid,
                          Grid_Rows,
                          {{Field_Kind::Integer, 4, "Num", ""},
                           {Field_Kind::String, 30, "Symmetry", ""},
                           {Field_Kind::Real, 8, "Phase", "(f8.3)"}},
                          0,
                          {}};
    cell.companion.grids = {cg, og};
    cell.companion.ranges = {{Tpl_Operators, 0, 300}};
    kit::Dialog_Resource atoms;
    atoms.number = Template_Atoms_Page;
    atoms.caption = "Atoms Information";
    atoms.fields = {{Tpl_Atom_Grid, Field_Kind::Grid, ""}, {Tpl_Moment_Grid, Field_Kind::Grid, ""}};
    kit::Grid_Resource ag{
        Tpl_Atom_Grid,
        Grid_Rows,
        {{Field_Kind::String, 4, "Name", ""}, {Field_Kind::String, 4, "Type", ""}},
        0,
        {}};
    // These follow the two text columns, so parameter s stands in column 2 + s: X in 3, Occ in 7.
    for (const char *h : {"X", "Y", "Z", "B", "Occ"})
        ag.columns.push_back({Field_Kind::Real, 10, h, "(f10.5)"});
    kit::Grid_Resource mg{Tpl_Moment_Grid, Grid_Rows, {}, 0, {}};
    for (const char *h : {"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"})
        mg.columns.push_back({Field_Kind::Real, 10, h, "(f10.5)"});
    atoms.companion.grids = {ag, mg};
    kit::Dialog_Resource d;
    d.number = Template_Dialog;
    d.caption = "Simple Calculation Template";
    d.fields = {{0, Field_Kind::Label, "Type"},
                {Tpl_Xray, Field_Kind::Radio, "Xray"},
                {Tpl_Neutron, Field_Kind::Radio, "Neutron"},
                {Tpl_Tof, Field_Kind::Radio, "T.O.F."},
                {Tpl_Ascii, Field_Kind::Push_Button, "Ascii"},
                {Tpl_Cif, Field_Kind::Push_Button, "Cif"},
                {Tpl_Shelx, Field_Kind::Push_Button, "Shelx"},
                {0, Field_Kind::Label, "Instrumental Resolution File"},
                {Tpl_Default, Field_Kind::Radio, "Default values"},
                {Tpl_Irf, Field_Kind::Radio, "IRF File"},
                {Tpl_Irf_Name, Field_Kind::String, ""},
                {Tpl_Browse, Field_Kind::Push_Button, "Browse"},
                {Tpl_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.tabs = {{Tpl_Tabs,
                         {Template_Cell_Page, Template_Atoms_Page},
                         {"Cell Parameters/ SpaceGroup", "Atoms Information"}}};
    d.companion.lengths = {{Tpl_Irf_Name, 150}};
    kit::register_dialog(cell);
    kit::register_dialog(atoms);
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// The imported phase shown on the two pages.
void fill_from_model() {
    w::WDialogSelect(Template_Cell_Page);
    const auto &cell = t::Phase_Cell(1, 1);
    for (int k = 0; k < 6; ++k)
        w::WGridPutCellReal(Tpl_Cell_Grid, k + 1, 1, cell[static_cast<std::size_t>(k)],
                            k < 3 ? "(f11.6)" : "(f11.3)");
    w::WDialogPutString(Tpl_Group, t::Phase_Symmetry(1).Spg_Symbol);
    set_state(Tpl_Operators, false);
    set_state(Tpl_Operator_Grid, false);
    w::WDialogSelect(Template_Atoms_Page);
    // A negative count is taken as none and a large one is cut, so the loop cannot write past the
    // last row.
    const int nat = std::clamp(t::Phase_Header(1).Nat, 0, Grid_Rows);
    w::WGridRows(Tpl_Atom_Grid, nat);
    for (int i = 1; i <= nat; ++i) {
        w::WGridPutCellString(Tpl_Atom_Grid, 1, i, t::Atom(i));
        w::WGridPutCellString(Tpl_Atom_Grid, 2, i, t::Typ(i));
        for (int s = 1; s <= 5; ++s)
            w::WGridPutCellReal(Tpl_Atom_Grid, 2 + s, i, t::Atom_Param_Table.value(i, s),
                                "(f10.5)");
    }
    set_state(Tpl_Moment_Grid, false);
    w::WDialogSelect(Template_Dialog);
    // From here on accept keeps the model instead of resetting it.
    state.imported = true;
}

// A cancelled choice blanks the name field, even if it held a name before.
void browse() {
    std::string name;
    w::WSelectFile("Name of Intrumental Resolution File|*.irf|", w::LoadDialog | 8192, name,
                   "IRF Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
        name.clear();
    } else {
        name = std::string(lkrn_text::trim(name));
        const std::size_t sep = name.rfind('/');
        // The search starts at the last separator, so a dot in a folder name is not taken for an
        // extension: "/data/v1.2/hrpt" becomes "/data/v1.2/hrpt.irf".
        if (name.find('.', sep == std::string::npos ? 0 : sep) == std::string::npos)
            name += ".irf";
    }
    w::WDialogSelect(Template_Dialog);
    w::WDialogPutString(Tpl_Irf_Name, name);
}

// Brings the dependent fields in line with the magnetic box. The operator grid needs the box and a
// count above zero, and 150 operators still give it 100 rows; the moment grid follows the box
// alone.
void magnetic_changed() {
    w::WDialogSelect(Template_Cell_Page);
    int on = 0, n = 0;
    w::WDialogGetCheckBox(Tpl_Magnetic, on);
    w::WDialogGetInteger(Tpl_Operators, n);
    state.magnetic = on != 0;
    set_state(Tpl_Operators, state.magnetic);
    set_state(Tpl_Operator_Grid, state.magnetic && n > 0);
    if (state.magnetic && n > 0)
        w::WGridRows(Tpl_Operator_Grid, std::min(n, Grid_Rows));
    w::WDialogSelect(Template_Atoms_Page);
    set_state(Tpl_Moment_Grid, state.magnetic);
    w::WDialogSelect(Template_Dialog);
}

// Must come after accept, which still reads the dialog's fields and the imported flag given up
// here.
void close_dialog() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Template_Dialog);
    state = {};
}

// Leaves one phase contributing to one pattern. The reset comes before the assignments so that it
// cannot undo them.
void new_model() {
    Ensure_Work_Arrays();
    lkrn_editor_read::Reset_Unread_Model();
    g::Run_File_Names[1].clear();
    t::Nph = 1;
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    t::Phase_Pattern(1, 1).Contr = 1;
    t::Single_Pattern_Layout = true;
    t::Pcr = 1;
    if (lkrn_text::trim(t::Title).empty())
        t::Title = "COMM ";
}

// The resolution file read for pattern 1 and the instrumental profile of phase 1 left to
// it. A file the reader cannot take is reported; it never ends the editor.
void take_resolution_file() {
    // Cleared first, so that a failure left from an earlier read is not reported for this file.
    g::Open_Error_Flag = false;
    try {
        lkrn_resolution::Read_Resolution_File(1);
    } catch (const rt::Program_Stop &stop) {
        // The stop leaves the reader midway, so its unit may still be open.
        rt::close_unit(13);
        lkrn_gui_messages::Error_Message(stop.what());
    }
    if (g::Open_Error_Flag)
        lkrn_gui_messages::Error_Message(g::Open_Error_Message);
    // Both bounds belong to the range: {3, 5} clears slots 3, 4 and 5.
    for (const auto &[first, last] : Instrumental_Slots)
        for (int s = first; s <= last; ++s)
            t::Phase_Param_Table.value(1, s, 1) = 0.0f;
    // The phase's profile number follows the kind of file: 5 gives 9, 6 gives 10, and other kinds
    // leave it alone.
    if (t::Res(1) == 5)
        t::Phase_Pattern(1, 1).Npr = 9;
    else if (t::Res(1) == 6)
        t::Phase_Pattern(1, 1).Npr = 10;
}

// False while the dialog stays open.
bool accept() {
    // An imported structure is already in the model, and a reset would lose it.
    if (!state.imported)
        new_model();
    Shell_State.New_File = true;
    t::Ls2(1) = 4;
    w::WDialogSelect(Template_Dialog);
    int radiation = 0, source = 0;
    // A radio group is addressed by one of its buttons, and the value given back is the field
    // number of the button that is set.
    w::WDialogGetRadioButton(Tpl_Xray, radiation);
    w::WDialogGetRadioButton(Tpl_Default, source);
    if (radiation == Tpl_Xray) {
        t::Job(1) = 2;
    } else if (radiation == Tpl_Neutron) {
        t::Job(1) = 3;
    } else {
        t::Job(1) = -3;
        t::Uni(1) = 1;
    }
    if (source != Tpl_Irf) {
        t::Prf(1) = 3;
        return true;
    }
    std::string name;
    w::WDialogGetString(Tpl_Irf_Name, name);
    name = lkrn_text::adjust_left(name);
    name = std::string(lkrn_text::trim_right(name));
    // A name of blanks alone also ends here. False keeps the dialog open, and the next OK goes
    // through all the steps again.
    if (name.empty()) {
        lkrn_gui_messages::Error_Message("Instrumental Resolution File is neccesary...");
        return false;
    }
    g::Irf_File_Name(1) = name;
    // Set before take_resolution_file, which picks the profile number from it. Zero skips the
    // reading, but the name stays recorded.
    t::Res(1) = Read_Irf_Ireso(name);
    if (t::Res(1) != 0)
        take_resolution_file();
    t::Prf(1) = 3;
    return true;
}

} // namespace

// Judges the file by at most 150 characters of its first record. Gives 0 when no unit is free,
// when the file cannot be opened or when it has no record to read.
int Read_Irf_Ireso(const std::string &file) {
    const int unit = rt::free_unit();
    const rt::Open_Options old{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};
    if (unit < 0 || rt::open_unit(unit, file, old) != 0)
        return 0;
    std::string line;
    const bool read = rt::read_record(unit, line) == 0;
    rt::close_unit(unit);
    return read ? Irf_Ireso_Of(line.substr(0, std::min<std::size_t>(line.size(), 150))) : 0;
}

// Returns without waiting for messages, so the dialog can also be shown outside the loop below.
// The import mode expects the phase to be in the model already.
void Open_Template_Dialog(bool import_mode) {
    register_dialogs();
    // Comes before fill_from_model, which sets the imported flag; in the reverse order OK would
    // empty the imported model.
    state = {};
    w::WDialogLoad(Template_Dialog);
    w::WDialogPutRadioButton(Tpl_Xray);
    w::WDialogPutRadioButton(Tpl_Default);
    w::WDialogSelect(Template_Cell_Page);
    w::WGridRows(Tpl_Cell_Grid, 1);
    w::WDialogColour(Tpl_Operators, 0, 0xFFFF);
    set_state(Tpl_Operators, false);
    set_state(Tpl_Operator_Grid, false);
    w::WDialogSelect(Template_Atoms_Page);
    w::WGridRows(Tpl_Atom_Grid, Grid_Rows);
    w::WGridRows(Tpl_Moment_Grid, Grid_Rows);
    w::WDialogSelect(Template_Dialog);
    set_state(Tpl_Irf_Name, false);
    set_state(Tpl_Browse, false);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    if (import_mode)
        fill_from_model();
    // Turned on last, so that filling the fields is not reported as changes by the user.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns false once the dialog has been closed and true to go on, also for messages of other
// windows.
bool Template_Message(int itype, const w::Win_Message &m) {
    if (m.win != Template_Dialog)
        return true;
    if (itype == w::PushButton) {
        switch (m.value1) {
        case 9:
            Show_Help_Page("dialog_template.htm");
            break;
        case Tpl_Browse:
            browse();
            break;
        case Tpl_Cif:
            Choose_Cif_File();
            fill_from_model();
            break;
        case Tpl_Shelx:
            Choose_Shelx_File();
            fill_from_model();
            break;
        case Tpl_Ascii:
            Choose_Ascii_File();
            fill_from_model();
            break;
        case 1:
            if (!accept())
                break;
            close_dialog();
            return false;
        case 2:
            close_dialog();
            return false;
        default:
            break;
        }
    } else if (itype == w::FieldChanged) {
        // Which field changed is not examined; the dependent fields are all set again from the
        // current buttons.
        w::WDialogSelect(Template_Dialog);
        int source = 0;
        w::WDialogGetRadioButton(Tpl_Default, source);
        const bool irf = source == Tpl_Irf;
        set_state(Tpl_Irf_Name, irf);
        set_state(Tpl_Browse, irf);
        magnetic_changed();
    }
    w::WDialogSelect(Template_Dialog);
    return true;
}

void Simple_Calculation_Template(const std::string &kind) {
    // Only blank or not blank matters here: with any text the pages start filled from the model.
    Open_Template_Dialog(!kind.empty());
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // A close request is passed over, so the loop ends by OK or Cancel, which both go through
        // close_dialog.
        if (itype == w::CloseRequest && m.win == Template_Dialog)
            continue;
        if (!Template_Message(itype, m))
            return;
    }
}

} // namespace lkrn_vosil
