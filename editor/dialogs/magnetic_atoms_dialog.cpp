/*
 * Edits the atoms of one magnetic phase in an upper grid and one or two lower grids, whose layout
 * depends on the phase header. The lower_places list ties grid columns to atom value slots, and
 * filling, reading and fixing all go through it, so a change of layout is made there. Opening sets
 * phase and offset before anything looks at the model, then lays out and fills the grids. Edits,
 * including a new number of atoms, stay in the grids until OK reads the rows, checks the names and
 * stores the whole list.
 */
#include "editor/dialogs/magnetic_atoms_dialog.h"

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

constexpr int Dialog = Magnetic_Atoms_Info_Dialog;

// shown_count is the number of rows now in the grids, which can differ from the model's atom count
// while the dialog is open; reading and the bulk buttons go by it.
int phase = 0, offset = 0, shown_count = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog;
    d.caption = "Atoms Information";
    d.fields = {{1015, Field_Kind::Label, "List of Atoms"},
                {1007, Field_Kind::Label, "Number of Atoms:"},
                {At_Count, Field_Kind::Spin, ""},
                {Mg_Grid, Field_Kind::Grid, ""},
                {Mg_Moment_Label, Field_Kind::Label, "Magnetic Parameters"},
                {Mg_Moment_Grid, Field_Kind::Grid, ""},
                {Mg_Other_Label, Field_Kind::Label, "Other Parameters"},
                {Mg_Other_Grid, Field_Kind::Grid, ""},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{At_Count, 0, Max_Phase_Atoms}};
    d.companion.grids = {
        {Mg_Grid, Max_Phase_Atoms, detail::Atom_List_Columns(true), 10, {}},
        {Mg_Moment_Grid,
         Max_Phase_Atoms,
         detail::Code_Pair_Columns({}, {"Rx", "Ry", "Rz", "Ix", "Iy", "Iz", "MPhase"}),
         10,
         {}},
        {Mg_Other_Grid,
         Max_Phase_Atoms,
         detail::Code_Pair_Columns(
             {}, {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "MPhase"}),
         10,
         {}}};
    d.companion.rows = {{{1015}}, {{1007, At_Count}}};
    kit::register_dialog(d);
}

// Chooses between the two layouts: basis function coefficients when Isy is -2, moment components
// and betas otherwise.
bool coefficients() {
    return t::Phase_Header(phase).Isy == -2;
}
// Built from the current phase and offset at each call, so nothing has to be refreshed when
// another phase is opened.
detail::Edited_Phase edited() {
    return {phase, offset};
}
float model_value(int i, int s) {
    return edited().value(i, s);
}
float model_code(int i, int s) {
    return edited().code(i, s);
}

// (grid, value column, slot) of every value the lower grids show for one atom.
struct Place {
    int grid, column, slot;
};
// Either layout yields ten places covering slots 6 to 15; with slots 1 to 5 in the upper grid,
// that makes fifteen values for an atom. A refine box stands one column to the right of its value.
std::vector<Place> lower_places() {
    std::vector<Place> p;
    if (coefficients()) {
        for (int k = 0; k < 6; ++k)
            p.push_back({Mg_Other_Grid, 2 * k + 1, 6 + k});
        // C7 to C9 are slots 13 to 15 and not 12 to 14: slot 12 is MPhase, which this grid shows
        // last, in column 19.
        for (int k = 0; k < 3; ++k)
            p.push_back({Mg_Other_Grid, 13 + 2 * k, 13 + k});
        p.push_back({Mg_Other_Grid, 19, 12});
    } else {
        // Here slot 12 falls in sequence: k = 6 puts MPhase in column 13 of the moment grid. The
        // betas, slots 13 to 15, open the other grid.
        for (int k = 0; k < 7; ++k)
            p.push_back({Mg_Moment_Grid, 2 * k + 1, 6 + k});
        for (int k = 0; k < 3; ++k)
            p.push_back({Mg_Other_Grid, 2 * k + 1, 13 + k});
    }
    return p;
}

void set_rows(int n) {
    // The moment grid stays disabled for coefficients.
    if (coefficients())
        detail::Size_Atom_Rows({Mg_Grid, Mg_Other_Grid}, n);
    else
        detail::Size_Atom_Rows({Mg_Grid, Mg_Moment_Grid, Mg_Other_Grid}, n);
}

void lay_out() {
    const auto &h = t::Phase_Header(phase);
    // Returns early so that the columns blanked further down stay usable: the coefficients need
    // all twenty of them.
    if (coefficients()) {
        w::WDialogFieldState(Mg_Moment_Grid, w::Disabled);
        w::WDialogPutString(Mg_Other_Label, "Basis Functions Coefficients");
        w::WDialogPutString(Mg_Moment_Label, " ");
        return;
    }
    // A negative Jbt changes the labels to spherical components; the slots and columns stay the
    // same.
    if (h.Jbt < 0) {
        static const char *spherical[] = {"Re[M]", "Re[Phi]", "Re[Thet]",
                                          "Im[M]", "Im[Phi]", "Im[The]"};
        for (int k = 0; k < 6; ++k)
            w::WGridLabelColumn(Mg_Moment_Grid, 2 * k + 1, spherical[k]);
    }
    static const char *betas[] = {"B11", "B22", "B33"};
    for (int k = 0; k < 3; ++k)
        w::WGridLabelColumn(Mg_Other_Grid, 2 * k + 1, betas[k]);
    // Three betas with their boxes fill columns 1 to 6. The rest of the grid was registered for
    // coefficients, so here it is blanked and locked.
    for (int c = 7; c <= 20; ++c) {
        w::WGridLabelColumn(Mg_Other_Grid, c, " ");
        w::WGridState(Mg_Other_Grid, c, w::ReadOnly);
    }
}

void fill() {
    // Capped because the grids are registered with Max_Phase_Atoms rows.
    const int nat = std::min(edited().count(), Max_Phase_Atoms);
    w::WDialogPutInteger(At_Count, nat);
    shown_count = nat;
    set_rows(nat);
    if (nat == 0)
        return;
    Code_Count_Scope counted;
    const detail::Edited_Phase p = edited();
    for (int i = 1; i <= nat; ++i) {
        w::WGridPutCellString(Mg_Grid, 1, i, p.label(i));
        w::WGridPutCellString(Mg_Grid, 2, i, p.typ(i));
        w::WGridPutCellInteger(Mg_Grid, 3, i, p.mag(i));
        w::WGridPutCellInteger(Mg_Grid, 4, i, p.vek(i));
        // Columns 1 to 4 hold label, typ, mag and vek, so slot s starts at column 2s+3: slot 1 in
        // column 5, slot 4 in 11, slot 5 in 13.
        for (int s = 1; s <= 5; ++s)
            Put_Code_Cell(Mg_Grid, 2 * s + 3, i, model_value(i, s), Code_Status(model_code(i, s)),
                          "(f10.5)");
        for (const auto &p : lower_places())
            Put_Code_Cell(p.grid, p.column, i, model_value(i, p.slot),
                          Code_Status(model_code(i, p.slot)), "(f10.5)");
    }
}

// Every cell read first; nothing reaches the model unless all of them hold numbers.
bool read_rows(std::vector<Atom_Row> &rows) {
    auto take = [](Atom_Row &a, int grid, int column, int i, int slot) {
        // The code starts as the model's and is handed to Get_Code_Check with the box column
        // beside the value; what that call leaves in it is stored.
        float value = 0, code = model_code(i, slot);
        if (!Read_Grid_Real(grid, column, i, value))
            return false;
        Get_Code_Check(grid, column + 1, i, code);
        // A held 0.123456 shows as 0.12346; if the cell was not edited, the held number goes into
        // the row, not the rounded one.
        a.set(slot, Unedited_Value(value, model_value(i, slot), "(f10.5)"), code);
        return true;
    };
    for (int i = 1; i <= shown_count; ++i) {
        Atom_Row a;
        a.with_mag = true;
        w::WGridGetCellString(Mg_Grid, 1, i, a.label);
        w::WGridGetCellString(Mg_Grid, 2, i, a.typ);
        // Trimmed before cutting, so leading blanks do not use up the six characters of a label or
        // the four of a typ.
        a.label = std::string(lkrn_text::trim(a.label)).substr(0, 6);
        a.typ = std::string(lkrn_text::trim(a.typ)).substr(0, 4);
        // Discards an error left by earlier calls, so that the test below answers for the two
        // integer reads alone.
        w::WInfoError();
        w::WGridGetCellInteger(Mg_Grid, 3, i, a.mag);
        w::WGridGetCellInteger(Mg_Grid, 4, i, a.vek);
        if (w::WInfoError() != 0)
            return false;
        // These two have no cell in the dialog; they are carried over from the model so that
        // storing the row does not lose them.
        a.n_t = edited().n_t(i);
        a.spc = edited().spc(i);
        for (int s = 1; s <= 5; ++s)
            if (!take(a, Mg_Grid, 2 * s + 3, i, s))
                return false;
        for (const auto &p : lower_places())
            if (!take(a, p.grid, p.column, i, p.slot))
                return false;
        rows.push_back(std::move(a));
    }
    return true;
}

bool store() {
    std::vector<Atom_Row> rows;
    // On failure rows may be partly filled, but it is local and is dropped here.
    if (!read_rows(rows)) {
        lkrn_gui_messages::Error_Message("Some Cells are undefined");
        w::WDialogSelect(Dialog);
        return false;
    }
    // Names are checked before the store, so a rejected name leaves the model as it was. Each
    // refusal returns false, and the dialog stays open.
    if (!detail::Atom_Names_Read(Dialog, rows))
        return false;
    if (!Store_Phase_Atoms(phase, rows, nullptr)) {
        detail::Refuse_Atom_Count(Dialog, static_cast<int>(rows.size()));
        return false;
    }
    return true;
}

void count_changed() {
    // An empty result means there is no new count to apply, and the rows stay as they are.
    const std::optional<int> asked = detail::New_Atom_Count(Dialog, At_Count, phase, shown_count);
    if (!asked)
        return;
    const int n = *asked;
    set_rows(n);
    // Added rows get 0 for mag and vek: going from 3 to 5 atoms fills rows 4 and 5. With fewer
    // atoms the loop does not run. It starts from the old shown_count, which is therefore updated
    // last.
    for (int i = shown_count + 1; i <= n; ++i)
        for (int c : {3, 4})
            w::WGridPutCellInteger(Mg_Grid, c, i, 0);
    shown_count = n;
}

bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Dialog);
    return false;
}

} // namespace

void Open_Magnetic_Atoms_Dialog(int ph) {
    phase = ph;
    offset = Phase_Atom_Offset(ph);
    register_dialog();
    w::WDialogLoad(Dialog);
    w::WDialogColour(At_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(At_Count, 0, Max_Phase_Atoms);
    w::WDialogTitle("Atoms Information: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 700);
    // Needs phase to be set, since the header decides the layout; labels and locked columns are in
    // place before the values arrive.
    lay_out();
    fill();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Magnetic_Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Dialog)
        return true;
    w::WDialogSelect(Dialog);
    if (itype == w::FieldChanged) {
        // The column is the part of value3 above its low 18 bits: 6 * 262144 + 3 = 1572867 gives
        // 6.
        const int column = m.value3 / 262144;
        // Either value is enough, so moving into or out of the count field also leads to the count
        // being looked at.
        if (m.value1 == At_Count || m.value2 == At_Count)
            count_changed();
        else if (m.value1 == m.value2 && m.value1 == Mg_Grid && column >= 6)
            Code_Check_Changed(m, 2, "(f10.5)");
        else if (m.value1 == m.value2 && (m.value1 == Mg_Moment_Grid || m.value1 == Mg_Other_Grid))
            Code_Check_Changed(m, 2, "(f10.5)");
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case At_Refine_Positions:
        // Columns 5, 7 and 9 are slots 1 to 3; B_iso, slot 4, has its own button with column 11.
        detail::Restatus_Rows(Mg_Grid, shown_count, {5, 7, 9}, "refin");
        return true;
    case At_Refine_Biso:
        detail::Restatus_Rows(Mg_Grid, shown_count, {11}, "refin");
        return true;
    case At_Fix_All:
        // Goes further than the two refine buttons: it also covers column 13 and the places of the
        // lower grids in the present layout.
        for (int i = 1; i <= shown_count; ++i) {
            detail::Restatus_Cells(Mg_Grid, i, {5, 7, 9, 11, 13}, "fixed");
            for (const auto &p : lower_places())
                detail::Restatus_Cells(p.grid, i, {p.column}, "fixed");
        }
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphaatm2.htm");
        return true;
    case 1:
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Magnetic_Atoms_Dialog(int ph) {
    Open_Magnetic_Atoms_Dialog(ph);
    Run_Dialog_Messages(Magnetic_Atoms_Message);
}

} // namespace lkrn_vosil
