// The main window's menu 30001 and tool bars 30101-30104 as resources; the routines that
// switch the window into a plot mode and set the menu items' state are in menu_states.h.
#pragma once

#include <string_view>

#include "plotter/menus/menu_states.h"

namespace lkrn_plotter {

inline constexpr int Main_Menu = 30001;

// Registers the menu and the tool bars with the kit (once).
void Register_Plotter_Resources();
// The tooltip of a command in the string table; blank when it has none.
std::string_view Command_Tooltip(int command);

} // namespace lkrn_plotter
