// What the pages of the output dialog share (output_dialog.cpp, output_phase_page.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"

namespace lkrn_vosil::output_detail {

inline constexpr int Max_Grid_Patterns = 7;
inline constexpr int Max_Grid_Phases = 16;

int patterns();
lkrn_gui_kit::Grid_Resource check_grid(int field, int columns, std::vector<std::string> rows);
bool cell_ticked(int grid, int column, int row);
void tick(int grid, int column, int row, bool on);
// Columns used + 1 to columns headed "-" and locked.
void lock_columns_after(int grid, int used, int columns);
// The one ticked row of a column; 0 when none or more than one.
int ticked_row(int grid, int column, int rows);
// The page selected and the grid given its rows (and their labels).
void show_rows(int page, int grid, int rows);
// A ticked cell unticks the other rows of its column.
void only_this_row(int grid, int column, int row, int rows);

void Register_Phase_Output_Pages();
// The first cell of a phase ticked for geometric or bond-valence calculations that its
// calculation uses and that reads as no number, as the refusal; none when all read.
std::optional<std::string> Unread_Distance_Cell();

} // namespace lkrn_vosil::output_detail
