// What the atoms dialogs of the nuclear-and-magnetic phases and of the phases with further
// moment sets share: the six thermal kinds of their list column, and the moment and beta /
// form-factor grids that follow the kinds chosen.
#pragma once

#include <string>
#include <vector>

#include "editor/dialogs/atoms_dialog.h"

namespace lkrn_vosil::detail {

// "Isotropic" ... "Biso -> BAniso"; N_t is the list position - 1.
extern const std::vector<std::string> Magnetic_Thermal_Kinds;

// The dialog's atom grid (with its thermal-kind column and the column of its last integer)
// and its moment and beta / form-factor grids.
struct Kind_Grids {
    int atoms = 0, kind_column = 15, last_column = 16, moments = 0, extra = 0;
};

int Listed_Kind(const Kind_Grids &g, int row);
// Slots first .. first + count - 1 of atom i into the value / box pairs of a grid row.
void Put_Atom_Slots(const Edited_Phase &p, int grid, int row, int i, int first, int count);
// The same pairs read back into a; false when a value cell holds no number.
bool Read_Atom_Slots(const Edited_Phase &p, Atom_Row &a, int grid, int row, int i, int first,
                     int count);
// Moment and beta / form-factor grids laid out by the list cells of rows 1 .. shown; fill
// puts the model's values into them.
void Lay_Out_Kind_Grids(const Kind_Grids &g, const Edited_Phase &p, int shown, bool fill);
// Atom i into row i of the atom grid; the last column gets last.
void Put_Kind_Atom(const Kind_Grids &g, const Edited_Phase &p, int i, int last);
// Row i of the atom grid and, by its kind, the next rows m and e of the moment and beta /
// form-factor grids; last gets the last column. False when a cell holds no number.
bool Read_Kind_Atom(const Kind_Grids &g, const Edited_Phase &p, int i, Atom_Row &a, int &last,
                    int &m, int &e);

} // namespace lkrn_vosil::detail
