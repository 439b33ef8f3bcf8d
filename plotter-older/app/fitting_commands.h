// The menu commands of the single-peak fit (fitting_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool peak_fitting_command(int id);

// The fit of the jobs of a .pik file and the display of its result file.
void cwl_zolta_pik_procedure();

// What the fit calls of the program: the redraw, status bar, menus and result reader.
void install_fit_hooks();
// The fit's mouse on the main window at pixel (ix, iy); clicks outside the plot window are
// ignored.
int fit_mouse_proc(int event, int ix, int iy);
// The mouse routine of the redraw: the fit's while a fit of 2theta data is requested, else
// that of the current mode.
void install_mouse_mode(int window, int mask);

} // namespace curvista_app
