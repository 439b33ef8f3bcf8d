// The eight-tab preferences dialog 115: outside programs, the look of the profile slots, of
// refinement curves, of the 2D frame and its texts, of contour, 3D and surface plots and of
// the quick view. Colours and most lists are edited in a working copy that "Apply" hands to
// the preferences; the environment check boxes and the chosen program paths act at once.
#pragma once

#include <array>

namespace lkrn_plotter {

// Loads dialog 115 (owned by the window given, 0 none), runs it until it is left and
// unloads it.
void Preferences_Dialog(int owner = 0);
// The dialog loaded, filled and shown on the tab of the plot mode, without its loop (for
// pictures of it), and unloaded again.
void Open_Preferences_Dialog();
void Close_Preferences_Dialog();

// The granularity shown: 4 to 20 in fours, lowered to a multiple of 4.
int Dialog_Granularity(int granularity);
// The number of levels: 3 to 50 (below 4: 3).
int Dialog_Levels(int levels);
// Palette A: the first n colours for a granularity n of 4 to 20.
std::array<int, 20> Palette_A(int granularity);

// The dialog and its eight pages registered with the kit.
void Register_Preferences_Resources();

} // namespace lkrn_plotter
