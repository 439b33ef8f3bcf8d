// Refinable values in the editor's grids: a value cell coloured by the status of its codeword
// and a "refine" box in the next column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/model/sections/code_cells.h"
#include "editor/model/sections/coded_slots.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Refco_Colour = 255;      // red
inline constexpr int Refin_Colour = 16711680; // blue
inline constexpr int Fixed_Colour = 0;        // black

void Put_Code_Cell(int grid, int column, int row, float value, std::string_view status,
                   std::string_view format);
// The box at (column, row) into code: unticked 0.0, ticked 1.0 unless code holds a number.
void Get_Code_Check(int grid, int column, int row, float &code);
// A field-changed event of the open dialog: a toggled box recolours its value cell.
void Code_Check_Changed(const lkrn_winteracter::Win_Message &message, int period,
                        std::string_view format);
// A value cell of a grid as a number; false when it holds none (the kit's error cleared).
bool Read_Grid_Real(int grid, int column, int row, float &value);
// Whether a cell holds a text that is not blank and reads as no number (an integer when
// whole): a mistyped cell, which is refused where an empty one ends a table of rows.
bool Grid_Cell_Mistyped(int grid, int column, int row, bool whole);
// The value cell at (column, row) and its box in the next column as the value and codeword of
// slot, the box read over held_code; the value empty when the cell holds no number.
Coded_Slot Read_Coded_Cell(int grid, int column, int row, int slot, float held_code);
// The value a cell read gives, or held when the cell still shows held in format: a value
// given with more digits than the cell shows keeps them unless it was edited.
float Unedited_Value(float read, float held, std::string_view format);

} // namespace lkrn_vosil
