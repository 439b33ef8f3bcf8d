/*
 * Fills, lays out and reads back an atom grid together with the moment and beta / form-factor
 * grids, which hold rows only for atoms whose listed kind needs them. The kind cells of the atom
 * grid drive the rest: Lay_Out_Kind_Grids counts and labels the dependent rows from them, and
 * Read_Kind_Atom walks the same rows again with running counters. Atoms therefore have to be put
 * before the layout is made and read in ascending order after it, or a dependent row is taken for
 * the wrong atom.
 */
#include "editor/dialogs/magnetic_kind_grids.h"

#include <algorithm>

#include "editor/dialogs/atom_grids.h"
#include "editor/dialogs/code_cells.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_vosil::detail {

namespace {
namespace w = lkrn_winteracter;
constexpr int Kind_Magnetic = 2, Kind_Aniso = 3, Kind_Mag_Aniso = 4, Kind_Ff = 5;

bool has_moment(int kind) {
    return kind == Kind_Magnetic || kind == Kind_Mag_Aniso;
}
bool has_extra(int kind) {
    return kind == Kind_Aniso || kind == Kind_Mag_Aniso || kind == Kind_Ff;
}
// Slots 13 to 18 are the six betas, 19 to 32 the fourteen form-factor values; both start at column
// 1 of the same grid.
int extra_first(int kind) {
    return kind == Kind_Ff ? 19 : 13;
}
int extra_count(int kind) {
    return kind == Kind_Ff ? 14 : 6;
}
} // namespace

const std::vector<std::string> Magnetic_Thermal_Kinds = {
    "Isotropic", "Magnetic", "Anisotropic", "Mag + Aniso", "Form Factor", "Biso -> BAniso"};

int Listed_Kind(const Kind_Grids &g, int row) {
    int k = 0;
    w::WGridGetCellMenu(g.atoms, g.kind_column, row, k);
    return k;
}

void Put_Atom_Slots(const Edited_Phase &p, int grid, int row, int i, int first, int count) {
    for (int k = 0; k < count; ++k)
        Put_Code_Cell(grid, 2 * k + 1, row, p.value(i, first + k),
                      Code_Status(p.code(i, first + k)), "(f10.5)");
}

bool Read_Atom_Slots(const Edited_Phase &p, Atom_Row &a, int grid, int row, int i, int first,
                     int count) {
    // Slot first + k sits in column 2k + 1 with its box to the right: k = 2 is read from columns 5
    // and 6. On a failure the earlier slots are already set in a, so the caller has to drop it.
    for (int k = 0; k < count; ++k) {
        float value = 0, code = p.code(i, first + k);
        if (!Read_Grid_Real(grid, 2 * k + 1, row, value))
            return false;
        Get_Code_Check(grid, 2 * k + 2, row, code);
        a.set(first + k, Unedited_Value(value, p.value(i, first + k), "(f10.5)"), code);
    }
    return true;
}

void Lay_Out_Kind_Grids(const Kind_Grids &g, const Edited_Phase &p, int shown, bool fill) {
    int moments = 0, aniso = 0, ff = 0;
    for (int i = 1; i <= shown; ++i) {
        const int k = Listed_Kind(g, i);
        moments += has_moment(k) ? 1 : 0;
        aniso += k == Kind_Aniso || k == Kind_Mag_Aniso ? 1 : 0;
        ff += k == Kind_Ff ? 1 : 0;
    }
    w::WDialogFieldState(g.moments, moments > 0 ? w::Enabled : w::Disabled);
    w::WDialogFieldState(g.extra, aniso + ff > 0 ? w::Enabled : w::Disabled);
    if (moments > 0)
        w::WGridRows(g.moments, moments);
    // The columns are retitled on a fill, or when their number no longer fits: 28 as soon as one
    // form-factor atom is listed, 14 otherwise.
    if (aniso + ff > 0) {
        if (fill || w::WGridInfoColumns(g.extra) != (ff > 0 ? 28 : 14))
            Title_Extra_Grid(g.extra, aniso, ff);
        w::WGridRows(g.extra, aniso + ff);
    }
    // m and e number the dependent rows without gaps: kinds 2, 1, 4 for atoms 1 to 3 give moment
    // rows 1 and 2 to atoms 1 and 3, and extra row 1 to atom 3.
    int m = 0, e = 0;
    for (int i = 1; i <= shown; ++i) {
        const int k = Listed_Kind(g, i);
        if (has_moment(k)) {
            w::WGridLabelRow(g.moments, ++m, Atom_Row_Label(i));
            if (fill)
                Put_Atom_Slots(p, g.moments, m, i, 6, 7);
        }
        if (has_extra(k)) {
            w::WGridLabelRow(g.extra, ++e, Atom_Row_Label(i));
            if (fill)
                Put_Atom_Slots(p, g.extra, e, i, extra_first(k), extra_count(k));
        }
    }
}

void Put_Kind_Atom(const Kind_Grids &g, const Edited_Phase &p, int i, int last) {
    w::WGridLabelRow(g.atoms, i, Atom_Row_Label(i));
    w::WGridPutCellString(g.atoms, 1, i, p.label(i));
    w::WGridPutCellString(g.atoms, 2, i, p.typ(i));
    w::WGridPutCellInteger(g.atoms, 3, i, p.mag(i));
    w::WGridPutCellInteger(g.atoms, 4, i, p.vek(i));
    for (int s = 1; s <= 5; ++s)
        Put_Code_Cell(g.atoms, 2 * s + 3, i, p.value(i, s), Code_Status(p.code(i, s)), "(f10.5)");
    // An N_t outside 0 to 4 leaves the list cell as it is.
    const int n_t = p.n_t(i);
    if (n_t >= 0 && n_t <= 4)
        w::WGridPutCellOption(g.atoms, g.kind_column, i, n_t + 1);
    w::WGridPutCellInteger(g.atoms, g.last_column, i, last);
}

bool Read_Kind_Atom(const Kind_Grids &g, const Edited_Phase &p, int i, Atom_Row &a, int &last,
                    int &m, int &e) {
    a.with_mag = true;
    w::WGridGetCellString(g.atoms, 1, i, a.label);
    w::WGridGetCellString(g.atoms, 2, i, a.typ);
    a.label = std::string(lkrn_text::trim(a.label)).substr(0, 6);
    a.typ = std::string(lkrn_text::trim(a.typ)).substr(0, 4);
    // Called to clear an earlier error, so that the check below answers for these three integer
    // reads alone.
    w::WInfoError();
    w::WGridGetCellInteger(g.atoms, 3, i, a.mag);
    w::WGridGetCellInteger(g.atoms, 4, i, a.vek);
    w::WGridGetCellInteger(g.atoms, g.last_column, i, last);
    if (w::WInfoError() != 0)
        return false;
    const int k = Listed_Kind(g, i);
    // With nothing chosen in the list the atom keeps the model's N_t.
    a.n_t = k >= 1 ? k - 1 : p.n_t(i);
    for (int s = 1; s <= 5; ++s) {
        float value = 0, code = p.code(i, s);
        if (!Read_Grid_Real(g.atoms, 2 * s + 3, i, value))
            return false;
        Get_Code_Check(g.atoms, 2 * s + 4, i, code);
        a.set(s, Unedited_Value(value, p.value(i, s), "(f10.5)"), code);
    }
    if (has_moment(k) && !Read_Atom_Slots(p, a, g.moments, ++m, i, 6, 7))
        return false;
    return !has_extra(k) || Read_Atom_Slots(p, a, g.extra, ++e, i, extra_first(k), extra_count(k));
}

} // namespace lkrn_vosil::detail
