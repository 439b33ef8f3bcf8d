// The two tool bars of the main window, filled once from their tables (toolbars.cpp).
#pragma once

#include <span>
#include <string_view>

#include "gui-kit/realwin.h"

namespace curvista_app {

inline constexpr int Powder_Toolbar_Size = 62;
inline constexpr int Single_Crystal_Toolbar_Size = 26;
// Positions (1-based) of the Redo button on each bar.
inline constexpr int Powder_Redo_Position = 52;
inline constexpr int Single_Crystal_Redo_Position = 17;

// Both read the settings (links, refinement program, the .prf format).
void powder_toolbar_definition();
void single_crystal_toolbar_definition();
void set_powder_toolbar();
void set_single_crystal_toolbar();
// Hides Redo for a blank command, else shows it with the command as its tooltip.
void update_toolbar_redo(std::string_view command);

// The record at 1-based position pos of each bar.
lkrn_realwin::Tool_Bar_Item_Type &powder_button(int pos);
lkrn_realwin::Tool_Bar_Item_Type &single_crystal_button(int pos);

inline std::span<lkrn_realwin::Tool_Bar_Item_Type> single_crystal_toolbar;

} // namespace curvista_app
