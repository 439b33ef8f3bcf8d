// The states of menu entries and tool-bar buttons that follow what the plot holds
// (menu_state.cpp).
#pragma once

#include <string_view>

namespace curvista_app {

// Brings the data-dependent entries and the profile-fit button in line with the plot.
void modification_menus();
// The data-dependent entries back to their start-up state.
void redefinition_menus();
// Toggles the navigation buttons (positions 10 to 22 of the powder bar).
int modif_powder_toolbar();
// Toggles the pair "hkl", "prf" or "dist" (trailing blanks ignored, case kept); other names
// do nothing.
int modif_toolbar(std::string_view pair);
// Hides every switchable button and blanks the window's drawing.
int effacer_ecran();

} // namespace curvista_app
