/*
 * Shows the atoms of one phase in four grids and writes them back to the model on OK. Opening
 * fills the atom grid first; its kind and Ndvk cells then decide which rows the moment, extra and
 * further-set grids get, and a change in such a cell lays out the grids that depend on it anew. OK
 * reads the grids into rows held apart from the model and stores them only after a complete
 * reading. The phase edited and the number of rows shown are file-wide state, so the code serves
 * one open dialog at a time.
 */
#include "editor/dialogs/magnetic_sets_atoms_dialog.h"

#include <algorithm>
#include <array>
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
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int Dialog = Magnetic_Sets_Atoms_Info_Dialog;
// The two 16s belong to different grids: Sets_Column is in the atom grid, while Dep and Dvek
// follow the seven value / box pairs (columns 1 to 14) of the further-set grid.
constexpr int Sets_Column = 16, Dep_Column = 15, Dvek_Column = 16;
const detail::Kind_Grids Grids{Ms_Grid, 15, Sets_Column, Ms_Moment_Grid, Ms_Extra_Grid};

detail::Edited_Phase edited;
// Rows of the atom grid in use. The layouts and read_rows run up to it, so it has to be set before
// lay_out is called.
int shown_count = 0;

// Set j of an atom: slots 11 + 7j + 1 .. 11 + 7j + 7.
int set_slot(int j) {
    // Set 1 takes slots 19 to 25, set 2 slots 26 to 32.
    return 11 + 7 * j + 1;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Dialog;
    d.caption = "Atoms Information";
    d.fields = {{1015, Field_Kind::Label, "List of Atoms"},
                {1007, Field_Kind::Label, "Number of Atoms:"},
                {At_Count, Field_Kind::Spin, ""},
                {Ms_Grid, Field_Kind::Grid, ""},
                {1352, Field_Kind::Label, "Magnetic Moments"},
                {Ms_Moment_Grid, Field_Kind::Grid, ""},
                {1353, Field_Kind::Label, "Anisotropic Thermal Factors / Form Factors"},
                {Ms_Extra_Grid, Field_Kind::Grid, ""},
                {1354, Field_Kind::Label, "Further Moment Sets"},
                {Ms_Sets_Grid, Field_Kind::Grid, ""},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Refine_Baniso, Field_Kind::Push_Button, "Refine B_aniso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{At_Count, 0, Max_Phase_Atoms}};
    const std::vector<kit::Grid_Column> atoms = detail::Atom_List_Columns(true, "Ndvk");
    const std::vector<kit::Grid_Column> moments = detail::Code_Pair_Columns(
        {}, {"RX/RM", "RY/RPHI", "RZ/RTHET", "IX/IM", "IY/IPHI", "IZ/ITHET", "MPhase"});
    std::vector<kit::Grid_Column> sets =
        detail::Code_Pair_Columns({}, {"Dx", "Dy", "Dz", "Dxi", "Dyi", "Dzi", "DPhas"});
    sets.push_back({Field_Kind::Spin, 5, "Dep", ""});
    sets.push_back({Field_Kind::Spin, 5, "Dvek", ""});
    d.companion.grids = {{Ms_Grid, Max_Phase_Atoms, atoms, 10, {}},
                         {Ms_Moment_Grid, Max_Phase_Atoms, moments, 10, {}},
                         {Ms_Extra_Grid, Max_Phase_Atoms, detail::Extra_Grid_Columns(), 10, {}},
                         {Ms_Sets_Grid, Max_Phase_Atoms, sets, 10, {}}};
    d.companion.rows = {{{1015}}, {{1007, At_Count}}};
    kit::register_dialog(d);
}

// The clamp serves the layout only: a count typed too high gives Max_Moment_Sets rows here, while
// read_rows looks at the unclamped cell and refuses it.
int set_count(int row) {
    int n = 0;
    w::WGridGetCellInteger(Ms_Grid, Sets_Column, row, n);
    return std::clamp(n, 0, Max_Moment_Sets);
}

// One row per further set of every atom, labelled by its atom; fill puts the model's sets.
void lay_out_sets(bool fill) {
    int rows = 0;
    for (int i = 1; i <= shown_count; ++i)
        rows += set_count(i);
    w::WDialogFieldState(Ms_Sets_Grid, rows > 0 ? w::Enabled : w::Disabled);
    // The grid keeps its old rows when no atom has a set; its disabled state is what makes
    // restatus_sets pass it over.
    if (rows == 0)
        return;
    w::WGridRows(Ms_Sets_Grid, rows);
    int r = 0;
    for (int i = 1; i <= shown_count; ++i)
        for (int j = 1; j <= set_count(i); ++j) {
            w::WGridLabelRow(Ms_Sets_Grid, ++r, detail::Atom_Row_Label(i));
            // Without fill only the number of rows and their labels change; no cell is written
            // from the model.
            if (!fill)
                continue;
            detail::Put_Atom_Slots(edited, Ms_Sets_Grid, r, i, set_slot(j), 7);
            const Moment_Sets held = Load_Moment_Sets(edited, i);
            // A row beyond the sets the model holds gets 0 for Dep and Dvek instead of an array
            // entry past its count.
            const bool given = j <= held.count;
            const auto s = static_cast<std::size_t>(j - 1);
            w::WGridPutCellInteger(Ms_Sets_Grid, Dep_Column, r, given ? held.dep[s] : 0);
            w::WGridPutCellInteger(Ms_Sets_Grid, Dvek_Column, r, given ? held.dvek[s] : 0);
        }
}

void lay_out(bool fill) {
    detail::Lay_Out_Kind_Grids(Grids, edited, shown_count, fill);
    lay_out_sets(fill);
}

void title_moments() {
    static const char *cartesian[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
    static const char *spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]",
                                      "Im[m]", "Im[Phi]", "Im[Thet]"};
    // A positive Jbt gives the Cartesian titles, zero or less the spherical ones. They go over
    // value columns 1, 3 ... 11; the seventh pair keeps its MPhase title.
    const char *const *titles = t::Phase_Header(edited.phase).Jbt > 0 ? cartesian : spherical;
    for (int k = 0; k < 6; ++k)
        w::WGridLabelColumn(Ms_Moment_Grid, 2 * k + 1, titles[k]);
}

void disable_grids() {
    for (int g : {Ms_Grid, Ms_Moment_Grid, Ms_Extra_Grid, Ms_Sets_Grid})
        w::WDialogFieldState(g, w::Disabled);
}

void fill() {
    const int nat = std::clamp(t::Phase_Header(edited.phase).Nat, 0, Max_Phase_Atoms);
    w::WDialogPutInteger(At_Count, nat);
    shown_count = nat;
    if (nat == 0) {
        disable_grids();
        return;
    }
    Code_Count_Scope counted;
    w::WGridRows(Ms_Grid, nat);
    // This loop writes the kind and set-count cells that lay_out reads back, so it has to finish
    // first.
    for (int i = 1; i <= nat; ++i)
        detail::Put_Kind_Atom(Grids, edited, i, Load_Moment_Sets(edited, i).count);
    lay_out(true);
}

// Takes up a new number of atoms without touching the model. Going from 3 to 5 adds rows 4 and 5
// with zero rotation, vector and set numbers; going down cuts rows off and lays out the dependent
// grids for the atoms left.
void count_changed() {
    const std::optional<int> asked =
        detail::New_Atom_Count(Dialog, At_Count, edited.phase, shown_count);
    if (!asked)
        return;
    const int n = *asked;
    if (n == 0) {
        disable_grids();
        shown_count = 0;
        return;
    }
    w::WGridRows(Ms_Grid, n);
    w::WDialogFieldState(Ms_Grid, w::Enabled);
    for (int i = shown_count + 1; i <= n; ++i) {
        w::WGridLabelRow(Ms_Grid, i, detail::Atom_Row_Label(i));
        for (int c : {3, 4, Sets_Column})
            w::WGridPutCellInteger(Ms_Grid, c, i, 0);
    }
    shown_count = n;
    lay_out(false);
}

enum class Read { Ok, Undefined, Too_Many_Sets };

// Every cell read first; nothing reaches the model unless all of them hold numbers.
Read read_rows(std::vector<Atom_Row> &rows, std::vector<Moment_Sets> &sets) {
    // Running rows of the moment, extra and further-set grids, advancing in the order of the
    // layout: with set counts 2, 0, 1 the sets of atom 1 are rows 1 and 2, and that of atom 3 is
    // row 3.
    int m = 0, e = 0, r = 0;
    for (int i = 1; i <= shown_count; ++i) {
        Atom_Row a;
        // No cell read below supplies spc, so it is carried over from the model.
        a.spc = edited.spc(i);
        Moment_Sets s;
        if (!detail::Read_Kind_Atom(Grids, edited, i, a, s.count, m, e))
            return Read::Undefined;
        // Checked before the loop, because the count bounds the indexes into dep and dvek.
        if (s.count < 0 || s.count > Max_Moment_Sets)
            return Read::Too_Many_Sets;
        for (int j = 1; j <= s.count; ++j) {
            if (!detail::Read_Atom_Slots(edited, a, Ms_Sets_Grid, ++r, i, set_slot(j), 7))
                return Read::Undefined;
            const auto k = static_cast<std::size_t>(j - 1);
            w::WInfoError();
            w::WGridGetCellInteger(Ms_Sets_Grid, Dep_Column, r, s.dep[k]);
            w::WGridGetCellInteger(Ms_Sets_Grid, Dvek_Column, r, s.dvek[k]);
            if (w::WInfoError() != 0)
                return Read::Undefined;
        }
        rows.push_back(std::move(a));
        sets.push_back(s);
    }
    return Read::Ok;
}

// Returns true only when the atoms have been stored. Each refusal returns false, which leaves the
// dialog open with what was typed. The names are checked after the reading because the check works
// on the finished rows.
bool store() {
    std::vector<Atom_Row> rows;
    std::vector<Moment_Sets> sets;
    const Read read = read_rows(rows, sets);
    if (read != Read::Ok) {
        lkrn_gui_messages::Error_Message(read == Read::Undefined
                                             ? std::string("Some Cells are undefined")
                                             : "An atom holds at most " +
                                                   lkrn_runtime::int_text(Max_Moment_Sets) +
                                                   " further moment sets (Ndvk)");
        w::WDialogSelect(Dialog);
        return false;
    }
    if (!detail::Atom_Names_Read(Dialog, rows))
        return false;
    if (!Store_Moment_Set_Atoms(edited.phase, rows, sets)) {
        detail::Refuse_Atom_Count(Dialog, static_cast<int>(rows.size()));
        return false;
    }
    return true;
}

// The false returned here passes through Magnetic_Sets_Atoms_Message, which answers true in all
// other cases, and so marks the end of the dialog.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Dialog);
    return false;
}

void restatus_sets(const char *status) {
    int state = 0;
    w::WDialogGetFieldState(Ms_Sets_Grid, state);
    if (state != w::Enabled)
        return;
    // Value columns only; Dep and Dvek in columns 15 and 16 carry no code.
    for (int r = 1; r <= w::WGridInfoRows(Ms_Sets_Grid); ++r)
        detail::Restatus_Cells(Ms_Sets_Grid, r, {1, 3, 5, 7, 9, 11, 13}, status);
}

void restatus_all(const char *status) {
    detail::Restatus_Rows(Ms_Grid, shown_count, {5, 7, 9, 11, 13}, status);
    detail::Restatus_Grid(Ms_Moment_Grid, status);
    detail::Restatus_Grid(Ms_Extra_Grid, status);
    restatus_sets(status);
}

} // namespace

// The phase has to be set first, since title_moments and fill work from it, and the dialog loaded
// before its fields are addressed. FieldChanged messages are turned on last, after the cells have
// been filled.
void Open_Magnetic_Sets_Atoms_Dialog(int ph) {
    edited = detail::Edited_Phase::Of(ph);
    register_dialog();
    w::WDialogLoad(Dialog);
    w::WDialogColour(At_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(At_Count, 0, Max_Phase_Atoms);
    w::WDialogTitle("Atoms Information: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 760);
    w::WGridPutMenu(Ms_Grid, 15, detail::Magnetic_Thermal_Kinds, 6);
    title_moments();
    fill();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Magnetic_Sets_Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Dialog)
        return true;
    w::WDialogSelect(Dialog);
    if (itype == w::FieldChanged) {
        // The column comes in units of 262144: a value3 of 15 * 262144 + 7 gives 15.
        const int column = m.value3 / 262144;
        if (m.value1 == At_Count || m.value2 == At_Count) {
            count_changed();
        } else if (m.value1 == m.value2 && m.value1 == Ms_Grid) {
            // A new kind changes which atoms have moment and extra rows, a new Ndvk only the
            // further sets. The even columns 6 to 14 are the boxes beside the five values.
            if (column == 15)
                detail::Lay_Out_Kind_Grids(Grids, edited, shown_count, false);
            else if (column == Sets_Column)
                lay_out_sets(false);
            else if (column >= 6 && column < 15 && column % 2 == 0)
                Code_Check_Changed(m, 2, "(f10.5)");
        } else if (m.value1 == m.value2 && m.value1 == Ms_Sets_Grid) {
            if (column < Dep_Column)
                Code_Check_Changed(m, 2, "(f10.5)");
        } else if (m.value1 == m.value2 &&
                   (m.value1 == Ms_Moment_Grid || m.value1 == Ms_Extra_Grid)) {
            Code_Check_Changed(m, 2, "(f10.5)");
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    // Slot s sits in column 2s + 3, so 5, 7 and 9 are slots 1 to 3, and 11 below is slot 4.
    case At_Refine_Positions:
        detail::Restatus_Rows(Ms_Grid, shown_count, {5, 7, 9}, "refin");
        return true;
    case At_Refine_Biso:
        detail::Restatus_Rows(Ms_Grid, shown_count, {11}, "refin");
        return true;
    case At_Refine_Baniso:
        detail::Restatus_Grid(Ms_Extra_Grid, "refin");
        return true;
    case 1342:
        restatus_all("refin");
        return true;
    case At_Fix_All:
        restatus_all("fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphaatm6.htm");
        return true;
    case 1:
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Magnetic_Sets_Atoms_Dialog(int ph) {
    Open_Magnetic_Sets_Atoms_Dialog(ph);
    Run_Dialog_Messages(Magnetic_Sets_Atoms_Message);
}

} // namespace lkrn_vosil
