/*
 * Shows a phase's atoms in two grids with the same row numbers, one for names, positions, B and
 * occupancy, the other for the moment and cone values. Opening sets the phase and its offset, on
 * which the later model reads depend, and then fills both grids. Events recolour cells or resize
 * the grids, while OK collects the rows in memory and stores them in one step. The message handler
 * returns false only once the dialog is unloaded, which ends the message loop.
 */
#include "editor/dialogs/conical_atoms_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialogs/atom_grids.h"
#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int Dialog = Conical_Atoms_Info_Dialog;

// shown_count is the number of rows the grids hold now; reading and restatusing run up to it, so
// it must change together with set_rows.
int phase = 0, offset = 0, shown_count = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog;
    d.caption = "Atoms Information";
    d.fields = {{1015, Field_Kind::Label, "List of Atoms"},
                {1007, Field_Kind::Label, "Number of Atoms:"},
                {At_Count, Field_Kind::Spin, ""},
                {Cn_Grid, Field_Kind::Grid, ""},
                {Cn_Cone_Grid, Field_Kind::Grid, ""},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{At_Count, 0, Max_Phase_Atoms}};
    // Each value column is followed by its box. The two text columns put the first grid's values
    // in columns 3, 5, 7, 9 and 11; without them the cone grid's values start at column 1.
    d.companion.grids = {
        {Cn_Grid,
         Max_Phase_Atoms,
         detail::Code_Pair_Columns(
             {{Field_Kind::String, 6, "Label", ""}, {Field_Kind::String, 4, "NTyp", ""}},
             {"X", "Y", "Z", "B", "Occ"}),
         10,
         {}},
        {Cn_Cone_Grid,
         Max_Phase_Atoms,
         detail::Code_Pair_Columns({}, {"Moment", "Beta", "Phase", "Cone (Phi)", "Cone (Theta)"}),
         10,
         {}}};
    d.companion.rows = {{{1015}}, {{1007, At_Count}}};
    kit::register_dialog(d);
}

// Built anew from phase and offset on each call, so it follows whichever phase was opened last.
detail::Edited_Phase edited() {
    return {phase, offset};
}
float model_value(int i, int s) {
    return edited().value(i, s);
}
float model_code(int i, int s) {
    return edited().code(i, s);
}

void set_rows(int n) {
    detail::Size_Atom_Rows({Cn_Grid, Cn_Cone_Grid}, n);
}

void fill() {
    // The count is capped at the number of rows the grids are registered with.
    const int nat = std::min(edited().count(), Max_Phase_Atoms);
    w::WDialogPutInteger(At_Count, nat);
    shown_count = nat;
    set_rows(nat);
    Code_Count_Scope counted;
    for (int i = 1; i <= nat; ++i) {
        w::WGridPutCellString(Cn_Grid, 1, i, edited().label(i));
        w::WGridPutCellString(Cn_Grid, 2, i, edited().typ(i));
        // Slots 1 to 5 go to the first grid and 6 to 10 to the cone grid: slot 4 lands in column 2
        // * 4 + 1 = 9, slot 7 in column 2 * 7 - 11 = 3. read_rows must use the same arithmetic.
        for (int s = 1; s <= 10; ++s)
            Put_Code_Cell(s <= 5 ? Cn_Grid : Cn_Cone_Grid, s <= 5 ? 2 * s + 1 : 2 * s - 11, i,
                          model_value(i, s), Code_Status(model_code(i, s)), "(f10.5)");
    }
}

// Every cell read first; nothing reaches the model unless all of them hold numbers.
bool read_rows(std::vector<Atom_Row> &rows) {
    for (int i = 1; i <= shown_count; ++i) {
        Atom_Row a;
        w::WGridGetCellString(Cn_Grid, 1, i, a.label);
        w::WGridGetCellString(Cn_Grid, 2, i, a.typ);
        // Trimmed before cutting, so leading blanks do not use up the 6 and 4 characters the
        // columns allow.
        a.label = std::string(lkrn_text::trim(a.label)).substr(0, 6);
        a.typ = std::string(lkrn_text::trim(a.typ)).substr(0, 4);
        // These two have no cell in either grid and are taken from the model's atom with the same
        // row number.
        a.n_t = edited().n_t(i);
        a.spc = edited().spc(i);
        for (int s = 1; s <= 10; ++s) {
            const int grid = s <= 5 ? Cn_Grid : Cn_Cone_Grid;
            const int column = s <= 5 ? 2 * s + 1 : 2 * s - 11;
            // The code starts from the model's codeword, so a box that is still ticked keeps the
            // number it holds instead of becoming a plain 1.0.
            float value = 0, code = model_code(i, s);
            if (!Read_Grid_Real(grid, column, i, value))
                return false;
            Get_Code_Check(grid, column + 1, i, code);
            // The format must be the one fill used, or an untouched value would no longer be
            // recognised and would lose its further digits.
            a.set(s, Unedited_Value(value, model_value(i, s), "(f10.5)"), code);
        }
        rows.push_back(std::move(a));
    }
    return true;
}

// True only when the atoms were stored. On false the caller keeps the dialog open with the typed
// cells in place, so the user can correct them.
bool store() {
    std::vector<Atom_Row> rows;
    if (!read_rows(rows)) {
        lkrn_gui_messages::Error_Message("Some Cells are undefined");
        // The message window may have changed the current dialog, so this one is selected again.
        w::WDialogSelect(Dialog);
        return false;
    }
    if (!detail::Atom_Names_Read(Dialog, rows))
        return false;
    if (!Store_Phase_Atoms(phase, rows, nullptr)) {
        detail::Refuse_Atom_Count(Dialog, static_cast<int>(rows.size()));
        return false;
    }
    return true;
}

void count_changed() {
    // No value means there is no new count to apply, and the grids stay as they are.
    const std::optional<int> asked = detail::New_Atom_Count(Dialog, At_Count, phase, shown_count);
    if (!asked)
        return;
    set_rows(*asked);
    shown_count = *asked;
}

bool close() {
    // Switched off before unloading, pairing with the switch at the end of opening.
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Dialog);
    return false;
}

} // namespace

void Open_Conical_Atoms_Dialog(int ph) {
    phase = ph;
    offset = Phase_Atom_Offset(ph);
    register_dialog();
    w::WDialogLoad(Dialog);
    w::WDialogColour(At_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(At_Count, 0, Max_Phase_Atoms);
    w::WDialogTitle("Atoms Information: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 600);
    fill();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Enabled last, after the grids are filled, so that only later changes are handled as the
    // user's.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Conical_Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Dialog)
        return true;
    w::WDialogSelect(Dialog);
    if (itype == w::FieldChanged) {
        // A field change carries the field left and the field entered, which are equal for an edit
        // in place. The count is therefore checked on edits and also when the focus enters or
        // leaves it.
        if (m.value1 == At_Count || m.value2 == At_Count)
            count_changed();
        else if (m.value1 == m.value2 && (m.value1 == Cn_Grid || m.value1 == Cn_Cone_Grid))
            Code_Check_Changed(m, 2, "(f10.5)");
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case At_Refine_Positions:
        // Columns 3, 5 and 7 hold X, Y and Z; the B button below takes column 9.
        detail::Restatus_Rows(Cn_Grid, shown_count, {3, 5, 7}, "refin");
        return true;
    case At_Refine_Biso:
        detail::Restatus_Rows(Cn_Grid, shown_count, {9}, "refin");
        return true;
    case At_Fix_All:
        for (int i = 1; i <= shown_count; ++i) {
            detail::Restatus_Cells(Cn_Grid, i, {3, 5, 7, 9, 11}, "fixed");
            detail::Restatus_Cells(Cn_Cone_Grid, i, {1, 3, 5, 7, 9}, "fixed");
        }
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphaatm4.htm");
        return true;
    case 1:
        // A refused store returns true, so the message loop goes on.
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Conical_Atoms_Dialog(int ph) {
    Open_Conical_Atoms_Dialog(ph);
    Run_Dialog_Messages(Conical_Atoms_Message);
}

} // namespace lkrn_vosil
