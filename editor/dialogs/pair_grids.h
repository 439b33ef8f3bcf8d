// One-row grids of value/box pairs shared by the microstructure and shift dialogs.
#pragma once

#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"

namespace lkrn_vosil {

// A real column headed by each name, each followed by its refine box.
std::vector<lkrn_gui_kit::Grid_Column> Pair_Columns(const std::vector<std::string> &headings,
                                                    int width = 12);
// The value columns 1, 3, ... of a grid of columns titled by names (the grid re-laid when it
// has another count); pairs beyond the names get a blank title and are locked.
void Label_Pair_Columns(int grid, const std::vector<std::string> &names, int columns);
// The value at (column, row) and its box (next column) over what the dialog opened with,
// through the format shown; false, both kept, when the cell holds no number.
bool Read_Pair_Cell(int grid, int column, int row, float &value, float &code, const char *format);

} // namespace lkrn_vosil
