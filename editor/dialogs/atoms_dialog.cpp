/*
 * Runs the atoms dialog of one phase: fills an atom list and two lower grids, one of betas or
 * form-factor parameters and one of SASH shapes, from the model, follows the user's changes, and
 * stores the cells on OK. The lower grids have rows just for the atoms that need them, matched to
 * the list by order, so the filling, relaying and reading loops must walk the atoms alike. Phase,
 * offset and applied count are shared statics, which Host_Atom_Grids must set before the other
 * grid routines are used. Another dialog can host the same grids through Host_Atom_Grids,
 * Atom_Grids_Message and Read_Atom_Grids.
 */
#include "editor/dialogs/atoms_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "editor/dialogs/atom_grids.h"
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

// Three rows a SASH atom, for every atom of a phase: kstr holds a shape for each.
constexpr int Sash_Grid_Rows = 3 * Max_Phase_Atoms;
// The position in this list, counted from 1, is the cell's option number. The Kind_ constants and
// the table in nt_of_kind follow the same order, so the three change together.
const std::vector<std::string> Thermal_Kinds = {"Isotropic", "Anisotropic", "SpecFormFactor",
                                                "BIso -> BAniso"};
constexpr int Kind_Iso = 1, Kind_Aniso = 2, Kind_Ff = 3, Kind_Biso_Aniso = 4;
const std::vector<std::string> Sash_Kinds = {"Spherical", "Cubic"};
// The dialog's state: the phase, its first atom's offset, the count applied last and the
// rows of the last layout of the two lower grids.
int phase = 0, offset = 0, shown_count = 0, laid_extra = 0, laid_sash = 0;
// The dialog the grids sit in, and whether it has the SASH grid.
int host = Atoms_Info_Dialog;
// When false, the SASH count stays 0 and Read_Atom_Grids returns no shapes.
bool with_sash = true;

} // namespace

// Fixes the column numbers used as literals below: label 1, type 2, then X 3, Y 5, Z 7, B 9 and
// Occ 11 with their boxes one to the right, the thermal list 13 and Species 14. A column inserted
// here shifts those after it.
std::vector<kit::Grid_Column> Atom_Grid_Columns() {
    return detail::Atom_List_Columns(false, "Species");
}

namespace {

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Atoms_Info_Dialog;
    d.caption = "Atoms Information";
    d.fields = {{1015, Field_Kind::Label, "List of Atoms"},
                {1007, Field_Kind::Label, "Number of Atoms:"},
                {At_Count, Field_Kind::Spin, ""},
                {At_Grid, Field_Kind::Grid, ""},
                {1352, Field_Kind::Label, "Anisotropic Thermal Factors / Form Factors"},
                {At_Extra_Grid, Field_Kind::Grid, ""},
                {1011, Field_Kind::Label, "Special Form Factor"},
                {At_Sash_Grid, Field_Kind::Grid, ""},
                {At_Refine_Positions, Field_Kind::Push_Button, "Refine Positions"},
                {At_Refine_Biso, Field_Kind::Push_Button, "Refine B_iso"},
                {At_Refine_Baniso, Field_Kind::Push_Button, "Refine B_aniso"},
                {At_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{At_Count, 0, Max_Phase_Atoms}};
    const std::vector<kit::Grid_Column> atoms = Atom_Grid_Columns();
    // The columns are addressed by number later: type 1, matrix label 2, matrix values 3 to 5,
    // coefficient count 6, index label 7, indices 8 to 19.
    std::vector<kit::Grid_Column> sash = {{Field_Kind::List, 9, "SASH-Type", ""},
                                          {Field_Kind::String, 6, "Matrix", ""}};
    for (const char *h : {"j=1", "j=2", "j=3"})
        sash.push_back({Field_Kind::Real, 8, h, "(f8.4)"});
    sash.push_back({Field_Kind::Spin, 4, "N. Coeff.", ""});
    sash.push_back({Field_Kind::String, 7, "Indices", ""});
    for (int k = 1; k <= 12; ++k)
        sash.push_back({Field_Kind::Integer, 3, "#" + lkrn_runtime::int_text(k), ""});
    d.companion.grids = {{At_Grid, Max_Phase_Atoms, atoms, 10, {}},
                         {At_Extra_Grid, Max_Phase_Atoms, detail::Extra_Grid_Columns(), 10, {}},
                         {At_Sash_Grid, Sash_Grid_Rows, sash, 9, {}}};
    d.companion.rows = {{{1015}}, {{1007, At_Count}}};
    kit::register_dialog(d);
}

// Decides whether the Species cells are open and read; in other phases the stored species number
// is carried over.
bool bond_valence_phase(int ph) {
    const auto &h = t::Phase_Header(ph);
    return (h.Jdi == 3 || h.Jdi == 4) && lkrn_text::trim(h.Bv_Calc) == "BVS";
}

int kind_of_nt(int nt) {
    switch (nt) {
    case 0:
        return Kind_Iso;
    case 2:
        return Kind_Aniso;
    case 4:
        return Kind_Ff;
    case -2:
        return Kind_Biso_Aniso;
    default:
        return 0;
    }
}
// held is the model's value, returned for a kind outside 1 to 4. Kind 3 gives 4; kind 0, which
// kind_of_nt gives for a value the list cannot show, leaves the atom's value unchanged.
int nt_of_kind(int kind, int held) {
    static constexpr int nts[] = {0, 2, 4, -2};
    return kind >= 1 && kind <= 4 ? nts[kind - 1] : held;
}

int list_kind(int row) {
    int k = 0;
    w::WGridGetCellMenu(At_Grid, 13, row, k);
    return k;
}
std::string cell_text(int grid, int column, int row) {
    std::string s;
    w::WGridGetCellString(grid, column, row, s);
    return std::string(lkrn_text::trim(s));
}

bool is_sash_typ(const std::string &typ) {
    return lkrn_text::trim(typ) == "SASH";
}

// Rows beyond the phase's stored atoms are new: they hold nothing of the next phase.
float model_slot(int i, int s) {
    return detail::Edited_Phase{phase, offset}.value(i, s);
}
float model_code(int i, int s) {
    return detail::Edited_Phase{phase, offset}.code(i, s);
}

// Betas or form-factor parameters of atom row i into row r of grid 1354.
void put_extra_row(int r, int i, bool form_factor) {
    w::WGridLabelRow(At_Extra_Grid, r, detail::Atom_Row_Label(i));
    // Betas sit in slots 13 to 18 and form-factor parameters in 19 to 32, one column pair each:
    // slot 14 goes to columns 3 and 4.
    const int first = form_factor ? 19 : 13, count = form_factor ? 14 : 6;
    for (int k = 0; k < count; ++k)
        Put_Code_Cell(At_Extra_Grid, 2 * k + 1, r, model_slot(i, first + k),
                      Code_Status(model_code(i, first + k)), "(f10.5)");
    // Locks columns 13 to 28 of a beta row in a 28-column grid. The bound is the grid's present
    // column count, so the columns must be set before rows are put.
    for (int c = 2 * count + 1; c <= w::WGridInfoColumns(At_Extra_Grid); ++c)
        w::WGridStateCell(At_Extra_Grid, c, r, form_factor ? w::Enabled : w::ReadOnly);
}

// Rows of grid 1355 for SASH atom j (1-based) of the phase, shape given or empty.
void put_sash_rows(int j, int atom_number, const t::Sash_Shape_Type *shape) {
    // Three rows an atom: j = 2 gives r0 = 3 and rows 4 to 6. j counts SASH atoms, while
    // atom_number is the place in the atom list.
    const int r0 = 3 * (j - 1);
    if (r0 + 3 > Sash_Grid_Rows)
        return;
    w::WGridLabelRow(At_Sash_Grid, r0 + 1, detail::Atom_Row_Label(atom_number));
    // Type and coefficient count are read from the first of the three rows, so their cells are
    // locked in the other two.
    for (int r = 2; r <= 3; ++r) {
        w::WGridStateCell(At_Sash_Grid, 1, r0 + r, w::ReadOnly);
        w::WGridStateCell(At_Sash_Grid, 2, r0 + r, w::ReadOnly);
        w::WGridStateCell(At_Sash_Grid, 6, r0 + r, w::ReadOnly);
    }
    if (!shape)
        return;
    const bool ylmp = lkrn_text::trim(shape->kind) == "ylmp";
    // The grid has 12 index columns, so a stored count outside 0 to 12 is brought into range
    // before it is used.
    const int n = std::clamp(shape->nterms, 0, 12);
    for (int r = 1; r <= 3; ++r) {
        const int row = r0 + r;
        w::WGridPutCellOption(At_Sash_Grid, 1, row, ylmp ? 1 : 2);
        // frame is stored column by column: row 2, column 3 of the matrix is element 3 * 2 + 2 - 1
        // = 7.
        for (int c = 1; c <= 3; ++c)
            w::WGridPutCellReal(At_Sash_Grid, 2 + c, row,
                                shape->frame[static_cast<std::size_t>(3 * (c - 1) + r - 1)],
                                "(f8.4)");
        // Kinds other than ylmp use two index rows, so the third is locked; Read_Atom_Grids skips
        // the same row.
        const bool indexed = r < 3 || ylmp;
        w::WGridPutCellString(At_Sash_Grid, 7, row, r == 1 ? "l" : (r == 2 && !ylmp ? "j" : "m"));
        for (int k = 1; k <= 12; ++k) {
            if (k <= n && indexed)
                w::WGridPutCellInteger(At_Sash_Grid, 7 + k, row,
                                       shape->indices[static_cast<std::size_t>(k - 1)]
                                                     [static_cast<std::size_t>(r - 1)]);
            else
                w::WGridStateCell(At_Sash_Grid, 7 + k, row, w::ReadOnly);
        }
        if (!indexed)
            w::WGridStateCell(At_Sash_Grid, 7, row, w::ReadOnly);
    }
    w::WGridPutCellInteger(At_Sash_Grid, 6, r0 + 1, n);
}

// Lays out a lower grid again when its row count differs from the last layout, so an unrelated
// edit in the atom list does not refill it. Beta and form-factor rows are filled from the model;
// SASH rows are put without a shape.
void relay_lower_grids(int aniso, int ff, int sash, bool force) {
    if (force || aniso + ff != laid_extra) {
        if (aniso + ff == 0) {
            w::WDialogFieldState(At_Extra_Grid, w::Disabled);
        } else {
            w::WDialogFieldState(At_Extra_Grid, w::Enabled);
            // The order matters: the titles set the column count that put_extra_row goes by, and
            // the rows must exist before they are filled.
            detail::Title_Extra_Grid(At_Extra_Grid, aniso, ff);
            w::WGridRows(At_Extra_Grid, aniso + ff);
            int r = 0;
            for (int i = 1; i <= shown_count; ++i) {
                const int k = list_kind(i);
                if (k == Kind_Aniso || k == Kind_Ff)
                    put_extra_row(++r, i, k == Kind_Ff);
            }
        }
    }
    if (force || sash != laid_sash) {
        if (sash == 0) {
            w::WDialogFieldState(At_Sash_Grid, w::Disabled);
        } else {
            w::WDialogFieldState(At_Sash_Grid, w::Enabled);
            w::WGridRows(At_Sash_Grid, std::min(3 * sash, Sash_Grid_Rows));
            int j = 0;
            for (int i = 1; i <= shown_count; ++i)
                if (list_kind(i) == Kind_Ff && is_sash_typ(cell_text(At_Grid, 2, i)))
                    put_sash_rows(++j, i, nullptr);
        }
    }
    laid_extra = aniso + ff;
    laid_sash = sash;
}

// The thermal kinds as the list cells show them: B locked for anisotropic rows.
void thermal_kinds_changed() {
    int aniso = 0, ff = 0, sash = 0;
    for (int i = 1; i <= shown_count; ++i) {
        // A row whose list gives none of the four kinds is not counted and its cells are left
        // alone.
        const int k = list_kind(i);
        if (k == Kind_Aniso) {
            ++aniso;
            // B of an anisotropic atom becomes a fixed 0 and is locked with its box, as
            // Fill_Atoms_Grids does on opening.
            Put_Code_Cell(At_Grid, 9, i, 0.0f, "fixed", "(f10.5)");
            w::WGridStateCell(At_Grid, 9, i, w::ReadOnly);
            w::WGridStateCell(At_Grid, 10, i, w::ReadOnly);
        } else if (k == Kind_Iso || k == Kind_Biso_Aniso) {
            w::WGridStateCell(At_Grid, 9, i, w::Enabled);
            w::WGridStateCell(At_Grid, 10, i, w::Enabled);
        } else if (k == Kind_Ff) {
            ++ff;
            // A SASH type needs shape rows just when its thermal kind is the form factor;
            // Read_Atom_Grids applies the same test.
            sash += with_sash && is_sash_typ(cell_text(At_Grid, 2, i)) ? 1 : 0;
        }
    }
    relay_lower_grids(aniso, ff, sash, false);
}

void count_changed() {
    // An empty result covers both an unchanged count and a refused one; the grids stay as they are
    // in either case.
    const std::optional<int> asked = detail::New_Atom_Count(host, At_Count, phase, shown_count);
    if (!asked)
        return;
    const int n = *asked;
    if (n == 0) {
        for (int g : {At_Grid, At_Extra_Grid, At_Sash_Grid})
            w::WDialogFieldState(g, w::Disabled);
        shown_count = 0;
        // No row count equals -1, so the next layout redoes both lower grids even when the totals
        // come out the same as before.
        laid_extra = laid_sash = -1;
        return;
    }
    const int before = shown_count;
    w::WGridRows(At_Grid, n);
    // Blanks just the added rows: going from 3 to 5 atoms clears rows 4 and 5, and for a smaller
    // count the loop does nothing.
    for (int i = before + 1; i <= n; ++i) {
        w::WGridLabelRow(At_Grid, i, detail::Atom_Row_Label(i));
        for (int c = 1; c <= 13; ++c)
            w::WGridPutCellString(At_Grid, c, i, "");
    }
    w::WDialogFieldState(At_Grid, w::Enabled);
    const bool bvs = bond_valence_phase(phase);
    for (int i = 1; i <= n; ++i)
        w::WGridStateCell(At_Grid, 14, i, bvs ? w::Enabled : w::ReadOnly);
    // Set before thermal_kinds_changed, which walks shown_count rows and would otherwise miss the
    // new ones.
    shown_count = n;
    laid_extra = laid_sash = -1;
    thermal_kinds_changed();
}

// Everything read first; nothing reaches the model unless every cell holds a number.
} // namespace

// Reads the shown rows without touching the model and returns a message at the first cell that
// fails. Both vectors are appended to, so the caller passes them empty, and after a message they
// may be partly filled.
std::optional<std::string> Read_Atom_Grids(std::vector<Atom_Row> &rows,
                                           std::vector<Sash_Rows> &shapes) {
    const bool bvs = bond_valence_phase(phase);
    int extra_row = 0, sash_row = 0;
    for (int i = 1; i <= shown_count; ++i) {
        Atom_Row a;
        const detail::Edited_Phase held{phase, offset};
        w::WGridGetCellString(At_Grid, 1, i, a.label);
        w::WGridGetCellString(At_Grid, 2, i, a.typ);
        // Trimmed before the cut, so leading blanks do not use up the six characters, or the four
        // of the type.
        a.label = std::string(lkrn_text::trim(a.label)).substr(0, 6);
        a.typ = std::string(lkrn_text::trim(a.typ)).substr(0, 4);
        a.n_t = nt_of_kind(list_kind(i), held.n_t(i));
        a.spc = held.spc(i);
        for (int s = 1; s <= 5; ++s) {
            // Slot s sits in columns 2 * s + 1 and 2 * s + 2: B, s = 4, is in 9 and 10. The code
            // starts from the model's before Get_Code_Check looks at the box.
            float value = 0, code = model_code(i, s);
            if (!Read_Grid_Real(At_Grid, 2 * s + 1, i, value))
                return "Some cells are undefined (II)";
            Get_Code_Check(At_Grid, 2 * s + 2, i, code);
            a.set(s, Unedited_Value(value, model_slot(i, s), "(f10.5)"), code);
        }
        if (bvs) {
            // This call clears an error left by an earlier operation, so the test after the read
            // speaks for this cell alone.
            w::WInfoError();
            w::WGridGetCellInteger(At_Grid, 14, i, a.spc);
            if (w::WInfoError() != 0)
                return "Some cells are undefined (II)";
        }
        if (a.n_t == 2 || a.n_t == 4) {
            // Rows go by order, not by atom number: with atom 1 isotropic, 2 anisotropic and 3
            // form factor, atom 3 is read from row 2 into slots 19 to 32.
            ++extra_row;
            const int first = a.n_t == 4 ? 19 : 13, count = a.n_t == 4 ? 14 : 6;
            for (int k = 0; k < count; ++k) {
                float value = 0, code = model_code(i, first + k);
                if (!Read_Grid_Real(At_Extra_Grid, 2 * k + 1, extra_row, value))
                    return "Some cells are undefined (II)";
                Get_Code_Check(At_Extra_Grid, 2 * k + 2, extra_row, code);
                a.set(first + k, Unedited_Value(value, model_slot(i, first + k), "(f10.5)"), code);
            }
        }
        rows.push_back(std::move(a));
    }
    // shapes gets one entry for each SASH form-factor atom, in atom order, so its n-th entry
    // belongs to the n-th such atom in rows.
    for (const auto &a : rows) {
        if (!with_sash || !(a.n_t == 4 && is_sash_typ(a.typ)))
            continue;
        Sash_Rows s;
        const int r0 = 3 * sash_row++;
        if (r0 + 3 > Sash_Grid_Rows)
            return "Some cells are undefined (III)";
        int kind = 0;
        w::WGridGetCellMenu(At_Sash_Grid, 1, r0 + 1, kind);
        if (kind != 1 && kind != 2)
            return "Some cells are undefined (III)";
        s.kind = kind == 1 ? "ylmp" : "klj";
        w::WInfoError();
        w::WGridGetCellInteger(At_Sash_Grid, 6, r0 + 1, s.nterms);
        if (w::WInfoError() != 0 || s.nterms < 0 || s.nterms > 12)
            return "Some cells are undefined (III)";
        for (int r = 1; r <= 3; ++r) {
            // matrix is indexed row first, unlike the frame in put_sash_rows, which runs down the
            // columns.
            for (int c = 1; c <= 3; ++c)
                if (!Read_Grid_Real(
                        At_Sash_Grid, 2 + c, r0 + r,
                        s.matrix[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]))
                    return "Some cells are undefined (III)";
            if (r == 3 && kind == 2)
                continue;
            for (int k = 1; k <= s.nterms; ++k) {
                w::WInfoError();
                w::WGridGetCellInteger(
                    At_Sash_Grid, 7 + k, r0 + r,
                    s.indices[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(r - 1)]);
                if (w::WInfoError() != 0)
                    return "Some cells are undefined (III)";
            }
        }
        shapes.push_back(s);
    }
    return std::nullopt;
}

namespace {

// Checks the cells, then the names, then the total over all phases, which Store_Phase_Atoms
// refuses by returning false. Each failure shows a message and returns false, and Atoms_Message
// then leaves the dialog open.
bool store() {
    std::vector<Atom_Row> rows;
    std::vector<Sash_Rows> shapes;
    if (auto error = Read_Atom_Grids(rows, shapes)) {
        lkrn_gui_messages::Error_Message(*error);
        w::WDialogSelect(Atoms_Info_Dialog);
        return false;
    }
    if (!detail::Atom_Names_Read(Atoms_Info_Dialog, rows))
        return false;
    if (!Store_Phase_Atoms(phase, rows, &shapes)) {
        lkrn_gui_messages::Error_Message("A control file holds at most " +
                                         lkrn_runtime::int_text(t::Max_Atoms) +
                                         " atoms in all phases");
        w::WDialogSelect(Atoms_Info_Dialog);
        return false;
    }
    return true;
}

// Turns off the FieldChanged messages that Open_Atoms_Dialog turned on, then unloads. Its false
// becomes the result of Atoms_Message, where true stands for staying open.
bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Atoms_Info_Dialog);
    return false;
}

} // namespace

// Fills the grids from atom o + 1 onwards and gives back the numbers of anisotropic, form-factor
// and SASH atoms. put_extra_row reads the model through the static phase and offset, not ph and o,
// so those must already name the same phase.
void Fill_Atoms_Grids(int ph, int o, int &anisotropic, int &form_factor, int &sash) {
    anisotropic = form_factor = sash = 0;
    w::WDialogFieldState(At_Extra_Grid, w::Disabled);
    w::WDialogFieldState(At_Sash_Grid, w::Disabled);
    const detail::Edited_Phase p{ph, o};
    const int nat = std::min(p.count(), Max_Phase_Atoms);
    w::WDialogPutInteger(At_Count, nat);
    shown_count = nat;
    if (nat == 0) {
        w::WDialogFieldState(At_Grid, w::Disabled);
        return;
    }
    Code_Count_Scope counted;
    w::WGridRows(At_Grid, nat);
    // Species starts locked as a whole column; the loop opens its cells for a bond-valence phase.
    w::WGridState(At_Grid, 14, w::ReadOnly);
    const bool bvs = bond_valence_phase(ph);
    for (int i = 1; i <= nat; ++i) {
        w::WGridLabelRow(At_Grid, i, detail::Atom_Row_Label(i));
        w::WGridPutCellString(At_Grid, 1, i, p.label(i));
        w::WGridPutCellString(At_Grid, 2, i, p.typ(i));
        for (int s = 1; s <= 5; ++s)
            Put_Code_Cell(At_Grid, 2 * s + 1, i, p.value(i, s), Code_Status(p.code(i, s)),
                          "(f10.5)");
        const int kind = kind_of_nt(p.n_t(i));
        if (kind != 0)
            w::WGridPutCellOption(At_Grid, 13, i, kind);
        if (kind == Kind_Aniso) {
            ++anisotropic;
            Put_Code_Cell(At_Grid, 9, i, 0.0f, "fixed", "(f10.5)");
            w::WGridStateCell(At_Grid, 9, i, w::ReadOnly);
            w::WGridStateCell(At_Grid, 10, i, w::ReadOnly);
        } else if (kind == Kind_Ff) {
            ++form_factor;
            sash += with_sash && is_sash_typ(p.typ(i)) ? 1 : 0;
        }
        if (bvs) {
            w::WGridStateCell(At_Grid, 14, i, w::Enabled);
            w::WGridPutCellInteger(At_Grid, 14, i, p.spc(i));
        }
    }
    if (anisotropic + form_factor > 0) {
        w::WDialogFieldState(At_Extra_Grid, w::Enabled);
        w::WGridRows(At_Extra_Grid, anisotropic + form_factor);
        // In a mix the columns stay as the dialog registered them, which for this one are the 28
        // of Extra_Grid_Columns.
        if (form_factor == 0 || anisotropic == 0)
            detail::Title_Extra_Grid(At_Extra_Grid, anisotropic, form_factor);
        int r = 0;
        for (int i = 1; i <= nat; ++i) {
            const int nt = p.n_t(i);
            // Comes down to nt == 2: the value -2 is the "BIso -> BAniso" kind, which has no row
            // here and was not counted above.
            if (std::abs(nt) == 2 && nt != -2)
                put_extra_row(++r, i, false);
            else if (nt == 4)
                put_extra_row(++r, i, true);
        }
    }
    if (sash > 0) {
        w::WDialogFieldState(At_Sash_Grid, w::Enabled);
        w::WGridRows(At_Sash_Grid, std::min(3 * sash, Sash_Grid_Rows));
        int j = 0, record = Sash_Shapes_Before(o + 1);
        for (int i = 1; i <= nat; ++i) {
            const int a = o + i;
            if (!Has_Sash_Shape(a))
                continue;
            const t::Sash_Shape_Type *shape =
                record < std::ssize(t::Sash_Shape_Table)
                    ? &t::Sash_Shape_Table[static_cast<std::size_t>(record)]
                    : nullptr;
            // Advanced for each atom with a shape, even one whose N_t is not 4 and so gets no
            // rows; otherwise the atoms after it would show the wrong record.
            ++record;
            if (t::N_t(a) == 4)
                put_sash_rows(++j, i, shape);
        }
    }
}

// Entry point for a dialog that contains these grids. Phase and offset are set before the fill,
// which relies on them, and the menu is in place before options are put into its cells. The counts
// are kept last, as the layout that thermal_kinds_changed compares with.
void Host_Atom_Grids(int dialog, int ph, bool sash_grid) {
    host = dialog;
    with_sash = sash_grid;
    phase = ph;
    offset = Phase_Atom_Offset(ph);
    w::WGridPutMenu(At_Grid, 13, Thermal_Kinds, 4);
    int aniso = 0, ff = 0, sash = 0;
    Fill_Atoms_Grids(ph, offset, aniso, ff, sash);
    laid_extra = aniso + ff;
    laid_sash = sash;
}

void Open_Atoms_Dialog(int ph) {
    register_dialog();
    w::WDialogLoad(Atoms_Info_Dialog);
    w::WDialogColour(At_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(At_Count, 0, Max_Phase_Atoms);
    w::WDialogTitle("Atoms Information: Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "  ");
    w::WDialogSize(1000, 700);
    w::WGridPutMenu(At_Sash_Grid, 1, Sash_Kinds, 2);
    Host_Atom_Grids(Atoms_Info_Dialog, ph, true);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Switched on after the fill, so that putting the cells does not set off count_changed or
    // thermal_kinds_changed.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns true when it has dealt with the message; false leaves it to the dialog around the grids.
bool Atom_Grids_Message(int itype, const w::Win_Message &m) {
    if (itype == w::FieldChanged) {
        if (m.value1 == At_Count || m.value2 == At_Count) {
            count_changed();
        } else if (m.value1 == m.value2 && m.value1 == At_Grid) {
            // The quotient is the column: 1048576 / 262144 = 4, the box of X.
            // thermal_kinds_changed follows whatever the column, since both the type in 2 and the
            // list in 13 can alter the lower grids.
            const int column = m.value3 / 262144;
            if (column >= 4 && column <= 12)
                Code_Check_Changed(m, 2, "(f10.5)");
            thermal_kinds_changed();
        } else if (m.value1 == m.value2 && m.value1 == At_Extra_Grid) {
            Code_Check_Changed(m, 2, "(f10.5)");
        } else {
            return false;
        }
        return true;
    }
    if (itype != w::PushButton)
        return false;
    switch (m.value1) {
    case At_Refine_Positions:
        detail::Restatus_Rows(At_Grid, shown_count, {3, 5, 7}, "refin");
        return true;
    case At_Refine_Biso:
        // Anisotropic rows have B locked at 0 and form-factor rows are passed over, so B is set to
        // refine in the two isotropic kinds alone.
        for (int i = 1; i <= shown_count; ++i)
            if (const int k = list_kind(i); k == Kind_Iso || k == Kind_Biso_Aniso)
                detail::Restatus_Cells(At_Grid, i, {9}, "refin");
        return true;
    case At_Refine_Baniso:
        detail::Restatus_Grid(At_Extra_Grid, "refin");
        return true;
    case At_Fix_All:
        detail::Restatus_Rows(At_Grid, shown_count, {3, 5, 7, 9, 11}, "fixed");
        // Does nothing while the lower grid is disabled, so a phase without such rows needs no
        // test here.
        detail::Restatus_Grid(At_Extra_Grid, "fixed");
        return true;
    default:
        return false;
    }
}

// Returns false when the dialog has been closed and true otherwise. Messages of other windows are
// ignored, and the shared grids are offered a message before the dialog's own buttons.
bool Atoms_Message(int itype, const w::Win_Message &m) {
    if (m.win != Atoms_Info_Dialog)
        return true;
    w::WDialogSelect(Atoms_Info_Dialog);
    if (Atom_Grids_Message(itype, m))
        return true;
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_refphaatm1.htm");
        return true;
    case 1:
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Atoms_Dialog(int ph) {
    Open_Atoms_Dialog(ph);
    Run_Dialog_Messages(Atoms_Message);
}

} // namespace lkrn_vosil
