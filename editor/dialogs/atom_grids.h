// What the atoms dialogs share: the columns of their grids (value and box pairs, the atom
// list, the beta / form-factor grid and its titles by the mix of rows), row labels and rows
// sized to the count, the count a change asks for, the buttons' re-statusing of value cells,
// and the message for a count past the model's atoms.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "editor/model/sections/atoms.h"
#include "gui-kit/dialog_resources.h"

namespace lkrn_vosil::detail {

std::string Atom_Row_Label(int i);
// head, then a real column of each title ("(f10.5)", 10 wide) followed by its refine box.
std::vector<lkrn_gui_kit::Grid_Column>
Code_Pair_Columns(std::vector<lkrn_gui_kit::Grid_Column> head,
                  std::initializer_list<const char *> titles);
// The atom list: "Label", "Ntyp", with magnetic "Mag. Rot." and "Prog. Vec.", X ... Occ with
// their boxes; with a last title, the "Therm. Fact." list and a spin column of that title.
std::vector<lkrn_gui_kit::Grid_Column> Atom_List_Columns(bool magnetic, const char *last = nullptr);
// Grids of n rows labelled by their atoms; n 0 disables them.
void Size_Atom_Rows(std::initializer_list<int> grids, int n);
// The count field's new value (clamped to the dialog's rows), when it differs from shown and
// the model can hold it; a count past the model's atoms is refused and put back.
std::optional<int> New_Atom_Count(int dialog, int field, int phase, int shown);
// 28 columns: "B11/F1" ... "B23/F6", "F7" ... "F14", each value followed by its box.
std::vector<lkrn_gui_kit::Grid_Column> Extra_Grid_Columns();
// Betas only: 14 columns titled "B11" ... "B23"; form factors only: "F 1" ... "F14"; a mix:
// "B11/F1" ... "B23/F6" then "F 7" ... "F14".
void Title_Extra_Grid(int grid, int anisotropic, int form_factor);
// The value cells of row that hold numbers, put again with status.
void Restatus_Cells(int grid, int row, std::initializer_list<int> columns, const char *status);
// The same in rows 1 .. rows.
void Restatus_Rows(int grid, int rows, std::initializer_list<int> columns, const char *status);
// Every value column of every row of grid, when it is enabled.
void Restatus_Grid(int grid, const char *status);
// The message for a count that would pass the model's atoms; the dialog is selected again.
void Refuse_Atom_Count(int dialog, int n);
// The control file reads an atom's label and type as one word each: the message for the first
// row whose label or type is empty or holds a blank, none when every row reads back.
std::optional<std::string> Atom_Names_Fault(const std::vector<Atom_Row> &rows);
// That message shown, the dialog selected again; false when there was one.
bool Atom_Names_Read(int dialog, const std::vector<Atom_Row> &rows);

} // namespace lkrn_vosil::detail
