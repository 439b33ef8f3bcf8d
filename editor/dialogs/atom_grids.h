// What the atoms dialogs share: row labels, the columns of the beta / form-factor grid and
// its titles by the mix of rows, the buttons' re-statusing of value cells, and the message
// for a count past the model's atoms.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"

namespace lkrn_vosil::detail {

std::string Atom_Row_Label(int i);
// 28 columns: "B11/F1" ... "B23/F6", "F7" ... "F14", each value followed by its box.
std::vector<lkrn_gui_kit::Grid_Column> Extra_Grid_Columns();
// Betas only: 14 columns titled "B11" ... "B23"; form factors only: "F 1" ... "F14"; a mix:
// "B11/F1" ... "B23/F6" then "F 7" ... "F14".
void Title_Extra_Grid(int grid, int anisotropic, int form_factor);
// The value cells of row that hold numbers, put again with status.
void Restatus_Cells(int grid, int row, std::initializer_list<int> columns, const char *status);
// Every value column of every row of grid, when it is enabled.
void Restatus_Grid(int grid, const char *status);
// The message for a count that would pass the model's atoms; the dialog is selected again.
void Refuse_Atom_Count(int dialog, int n);

} // namespace lkrn_vosil::detail
