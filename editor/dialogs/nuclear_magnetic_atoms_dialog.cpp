/*
 * Shows the atoms of one phase in three grids and writes them back to the phase when OK is
 * pressed. Opening fixes the phase and its atom offset, fills the grids from the engine tables and
 * only then enables field-change messages. From there the message handler drives everything: it
 * resizes and lays out the grids, changes refinement states, and returns false once the dialog is
 * unloaded. OK unloads only after the rows have been read and stored, while Cancel skips both
 * steps.
 */
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "editor/dialogs/atom_grids.h"
#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/dialogs/magnetic_kind_grids.h"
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

constexpr int Dialog = Nuclear_Magnetic_Atoms_Info_Dialog;
const detail::Kind_Grids Grids{Nm_Grid, 15, 16, Nm_Moment_Grid, Nm_Extra_Grid};

// The two names below are references into this object, so setting them on opening also sets what
// the grid helpers receive.
detail::Edited_Phase edited;
int &phase = edited.phase, &offset = edited.offset;
// Rows in use in the atom list. It follows the count field, so it can differ from the phase's own
// Nat until OK stores the rows.
int shown_count = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog;
    d.caption = "Atoms Information";
    d.fields = {{1015, Field_Kind::Label, "List of Atoms"},
                {1007, Field_Kind::Label, "Number of Atoms:"},
                {At_Count, Field_Kind::Spin, ""},
                {Nm_Grid, Field_Kind::Grid, ""},
                {1352, Field_Kind::Label, "Magnetic Moments"},
                {Nm_Moment_Grid, Field_Kind::Grid, ""},
                {1353, Field_Kind::Label, "Anisotropic Thermal Factors / Form Factors"},
                {Nm_Extra_Grid, Field_Kind::Grid, ""},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Refine_Baniso, Field_Kind::Push_Button, "Refine B_aniso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{At_Count, 0, Max_Phase_Atoms}};
    const std::vector<kit::Grid_Column> moments = detail::Code_Pair_Columns(
        {}, {"RX/RM", "RY/RPHI", "RZ/RTHET", "IX/IM", "IY/IPHI", "IZ/ITHE", "MPhase"});
    d.companion.grids = {
        {Nm_Grid, Max_Phase_Atoms, detail::Atom_List_Columns(true, "Species"), 10, {}},
        {Nm_Moment_Grid, Max_Phase_Atoms, moments, 10, {}},
        {Nm_Extra_Grid, Max_Phase_Atoms, detail::Extra_Grid_Columns(), 10, {}}};
    d.companion.rows = {{{1015}}, {{1007, At_Count}}};
    kit::register_dialog(d);
}

void title_moments() {
    const auto &h = t::Phase_Header(phase);
    static const char *cartesian[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
    static const char *coefficients[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
    static const char *spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]",
                                      "Im[m]", "Im[Phi]", "Im[Thet]"};
    // A positive Jbt wins whatever Isy is; Isy is looked at only otherwise. With Jbt 0 and Isy -2
    // the headings are C1 to C6.
    const char *const *titles = h.Jbt > 0 ? cartesian : h.Isy == -2 ? coefficients : spherical;
    // Only odd columns are retitled: k = 0 gives column 1 and k = 5 gives column 11. The MPhase
    // heading stays as registered.
    for (int k = 0; k < 6; ++k)
        w::WGridLabelColumn(Nm_Moment_Grid, 2 * k + 1, titles[k]);
}

void fill() {
    // The clamp keeps a negative or oversized Nat from reaching the row loop or the count field.
    const int nat = std::clamp(t::Phase_Header(phase).Nat, 0, Max_Phase_Atoms);
    w::WDialogPutInteger(At_Count, nat);
    shown_count = nat;
    if (nat == 0) {
        for (int g : {Nm_Grid, Nm_Moment_Grid, Nm_Extra_Grid})
            w::WDialogFieldState(g, w::Disabled);
        return;
    }
    Code_Count_Scope counted;
    w::WGridRows(Nm_Grid, nat);
    // Rows count from 1 within the phase, table entries across all phases: with offset 12, row 1
    // shows entry 13.
    for (int i = 1; i <= nat; ++i)
        detail::Put_Kind_Atom(Grids, edited, i, t::Spc(offset + i));
    detail::Lay_Out_Kind_Grids(Grids, edited, shown_count, true);
}

// Growing from 3 to 5 initialises rows 4 and 5 only, so existing rows keep their cells; shrinking
// runs no initialisation at all.
void count_changed() {
    const std::optional<int> asked = detail::New_Atom_Count(Dialog, At_Count, phase, shown_count);
    if (!asked)
        return;
    const int n = *asked;
    if (n == 0) {
        for (int g : {Nm_Grid, Nm_Moment_Grid, Nm_Extra_Grid})
            w::WDialogFieldState(g, w::Disabled);
        // With the count at 0, a later increase starts initialising again from row 1.
        shown_count = 0;
        return;
    }
    w::WGridRows(Nm_Grid, n);
    w::WDialogFieldState(Nm_Grid, w::Enabled);
    for (int i = shown_count + 1; i <= n; ++i) {
        w::WGridLabelRow(Nm_Grid, i, detail::Atom_Row_Label(i));
        for (int c : {3, 4, 16})
            w::WGridPutCellInteger(Nm_Grid, c, i, 0);
    }
    // Updated after the loop, which starts from the old count, and before the layout, which needs
    // the new one.
    shown_count = n;
    detail::Lay_Out_Kind_Grids(Grids, edited, shown_count, false);
}

// Every cell read first; nothing reaches the model unless all of them hold numbers.
bool read_rows(std::vector<Atom_Row> &rows) {
    // Set once for the whole pass, so what reading one atom leaves in them carries over to the
    // next.
    int m = 0, e = 0;
    for (int i = 1; i <= shown_count; ++i) {
        Atom_Row a;
        if (!detail::Read_Kind_Atom(Grids, edited, i, a, a.spc, m, e))
            return false;
        rows.push_back(std::move(a));
    }
    return true;
}

// Rows are gathered in a local vector and pass three checks in turn. A false result makes the
// handler keep the dialog open with its cells as they are, so the user can correct them.
bool store() {
    std::vector<Atom_Row> rows;
    if (!read_rows(rows)) {
        lkrn_gui_messages::Error_Message("Some Cells are undefined");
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

// The constant false is the handler's result for a finished dialog. Field-change messages go off
// first, so none are raised during unloading.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Dialog);
    return false;
}

} // namespace

void Open_Nuclear_Magnetic_Atoms_Dialog(int ph) {
    phase = ph;
    offset = 0;
    // Adds up the atoms of the earlier phases, counting a negative Nat as 0: counts 4, -1 and 7
    // put phase 4 at offset 11.
    for (int k = 1; k < ph; ++k)
        offset += std::max(0, t::Phase_Header(k).Nat);
    register_dialog();
    w::WDialogLoad(Dialog);
    w::WDialogColour(At_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(At_Count, 0, Max_Phase_Atoms);
    w::WDialogTitle("Atoms Information: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 700);
    w::WGridPutMenu(Nm_Grid, 15, detail::Magnetic_Thermal_Kinds, 6);
    title_moments();
    fill();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Enabled last, so that filling the cells is not handled as user edits.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Nuclear_Magnetic_Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Dialog)
        return true;
    w::WDialogSelect(Dialog);
    if (itype == w::FieldChanged) {
        // The column sits above the low 18 bits of the value: 3932163 is 15 * 262144 + 3, which
        // gives column 15.
        const int column = m.value3 / 262144;
        if (m.value1 == At_Count || m.value2 == At_Count) {
            count_changed();
        } else if (m.value1 == m.value2 && m.value1 == Nm_Grid) {
            if (column == 15)
                detail::Lay_Out_Kind_Grids(Grids, edited, shown_count, false);
            else if (column >= 6 && column < 15 && column % 2 == 0)
                Code_Check_Changed(m, 2, "(f10.5)");
        } else if (m.value1 == m.value2 &&
                   (m.value1 == Nm_Moment_Grid || m.value1 == Nm_Extra_Grid)) {
            Code_Check_Changed(m, 2, "(f10.5)");
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case At_Refine_Positions:
        detail::Restatus_Rows(Nm_Grid, shown_count, {5, 7, 9}, "refin");
        return true;
    case At_Refine_Biso:
        detail::Restatus_Rows(Nm_Grid, shown_count, {11}, "refin");
        return true;
    case At_Refine_Baniso:
        detail::Restatus_Grid(Nm_Extra_Grid, "refin");
        return true;
    case At_Fix_All:
        // Column 13 and the moment grid are fixed here too, although none of the refine buttons
        // sets them.
        detail::Restatus_Rows(Nm_Grid, shown_count, {5, 7, 9, 11, 13}, "fixed");
        detail::Restatus_Grid(Nm_Moment_Grid, "fixed");
        detail::Restatus_Grid(Nm_Extra_Grid, "fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphaatm5.htm");
        return true;
    case 1:
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Nuclear_Magnetic_Atoms_Dialog(int ph) {
    Open_Nuclear_Magnetic_Atoms_Dialog(ph);
    Run_Dialog_Messages(Nuclear_Magnetic_Atoms_Message);
}

} // namespace lkrn_vosil
