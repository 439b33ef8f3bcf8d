// The older plotter on the kit: the main routine in its fixed order, the main window with its
// start screen and status bar, the close handler and the full reset (curvista_app.cpp).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "gui-kit/realwin.h"
#include "plotter-older/core/seam.h"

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

// What a test puts in place of a routine of another folder to see the commands call it; an
// empty entry runs the routine itself (calls.h).
struct Stand_Ins {
    std::function<void(std::string_view base_name)> save_as_cgf;
    // Pattern files: the readers set success_flag.
    std::function<void()> lecture_fichier, lecture_fichier_tampon, lecture_rietveld_file,
        lecture_fichier_cvl;
    std::function<void(std::string_view kind)> lecture_fichier_cgf;
    std::function<void(std::string_view from, std::string_view to)> transf_x_space;
    std::function<void(int pattern)> save_as_sup_file;
    std::function<void(std::string_view origin, std::string_view label, float factor)>
        save_as_xy_file;
    std::function<void(std::string_view axis, float value)> shift_calc;
    std::function<void(std::string_view axis, float value, int pattern)> offset_calc;
    std::function<void(std::string_view mode)> log_y_scale, y_q2_scale;
    std::function<void()> dessin, orientation_box, calcul_yextrema_range;
    // The format dialogs set current_format (0 when cancelled) and the filter.
    std::function<void(curvista_seam::File_Filter &filter)> dialog_box_format,
        dialog_box_format_raw_data, select_rietveld_format;
    std::function<void(std::string_view origin)> soustraction, fit_single_peak_procedure;
    // The zoom command of the plot menu: true when handled.
    std::function<bool(int command_id)> other_command;
};
Stand_Ins &stand_ins();

// What the window is built from; the menus and tool bars fill these.
inline lkrn_realwin::Window main_window = 0;
inline lkrn_realwin::Window background_brush = 0;
inline std::span<lkrn_realwin::Menu_Item_Type> menu_bar;
inline std::span<lkrn_realwin::Tool_Bar_Item_Type> powder_toolbar;
inline lkrn_realwin::Status_Item_Type status_fields[6];
inline int status_field_count = 0;

// The window title: the program and its affiliation.
inline constexpr std::string_view Main_Title = "Curvista [Latkern diffraction suite]";

} // namespace curvista_app
