// The older plotter on the kit: the main routine in its fixed order, the main window with its
// start screen and status bar, the close handler and the full reset (curvista_app.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "gui-kit/realwin.h"

namespace curvista_app {

// The main routine: kit, dimensions, arrays, defaults, settings, curve features, command
// line, then the window and its message loop unless the command line ran without one. The
// program's exit status.
int curvista_main(int argc, char **argv);

// Pictures of the program's views for review by eye, as FOLDER/curvista-<view>-<n>.png;
// the exit status (0 when some were written).
int screenshots(int argc, char **argv, const std::string &folder);

// The main window; returns at once with command_line_mode on, else after the message loop.
void rw_main();
// Paint routine of the start screen.
int introduction_proc(lkrn_realwin::Window window);
// The status-bar layouts: the normal six fields, the mouse-selection help, three blanks.
void general_status_bar();
void new_status();
void clear_status();
// Close routine of the main window (and the quit command): 0 when the user stays, 1 once the
// quitting is done and the window may go.
int shutdown_check(lkrn_realwin::Window window);
// The full reset: windows, mouse modes, arrays, defaults and settings back to the start;
// the log, the working folder and the settings file stay.
void reinitialisation();

// The plot on a page of the printer the print dialog chooses; nothing when it is cancelled.
void print_on_printer();
// Fills the core's seam from the kit.
void install_kit_seam();
// The calls the program starts make up into the window: the Redo button, the menus, the tool
// bar and the plot of sequential results (part of install_kit_seam).
void install_program_hooks();
// What the redraw and the mouse modes call of the window: the tool bars, the menus, the status
// bar, the mouse routine and the viewers (part of install_kit_seam).
void install_render_hooks();
// The dialogs' viewer offer and sequential flag and the readers' and writers' questions that
// have no plain form (part of install_kit_seam).
void install_dialog_hooks();

// What the window is built from; the menus and tool bars fill these.
inline lkrn_realwin::Window main_window = 0;
inline lkrn_realwin::Window background_brush = 0;
inline std::span<lkrn_realwin::Menu_Item_Type> menu_bar;
inline std::span<lkrn_realwin::Tool_Bar_Item_Type> powder_toolbar;
inline lkrn_realwin::Status_Item_Type status_fields[6];
inline int status_field_count = 0;

// A command file run where there is no screen (no display named): the windows are drawn off
// any screen and the plot of its PLOT lines is not waited on, as nobody can close it.
inline bool no_screen = false;

// The window title: the program and its affiliation.
inline constexpr std::string_view Main_Title = "Curvista [Latkern diffraction suite]";

} // namespace curvista_app
