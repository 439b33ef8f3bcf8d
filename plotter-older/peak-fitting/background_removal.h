// Background points and their removal from the first selected pattern (background_removal.cpp):
// the points come from the automatic search or from mouse clicks; the background curve,
// interpolated linearly or by a spline through them, replaces the last pattern and the
// difference "data - background" goes into the slot after it.
#pragma once

#include <functional>

namespace curvista_fit {

// What the removal needs of the program around it, installed at start-up (an empty threshold
// dialog validates the thresholds held; without dessin and modification_menus the seam's
// redraw and menu update are used).
struct Background_Hooks {
    std::function<bool()> threshold_dialog;
    // The automatic background search on the plotted part of the pattern: the points found
    // become the last pattern and the store's background lists.
    std::function<void()> automatic_search;
    // The background-point picker installed as the mouse mode, and removed.
    std::function<void()> start_mouse_selection, stop_mouse_selection;
    std::function<void()> dessin, modification_menus, general_status_bar;
    // "&Add peaks/background points" enabled.
    std::function<void()> enable_add_points;
};
Background_Hooks &background_hooks();

// 1 while the points held were found by the automatic search, 0 when they were clicked.
inline bool automatic_background = false;

// 1 automatic, 2 mouse selection; 1 linear, 2 spline. The choice is written on OK only;
// dialog_ok.
void background_type_box(int &choice);
void interpolation_type_box(int &kind);
// Nothing while points are held; otherwise the way of finding them is asked.
void background_points_selection();
// The points held (searched for when there are none) interpolated and removed.
void remove_background_contribution();
// The background at every x of the first selected pattern into the last pattern, from the
// points sorted by x; the points are consumed.
void interpolate_background_points(int kind);
// The first selected pattern minus the background into the slot after it.
void data_moins_background();

} // namespace curvista_fit
