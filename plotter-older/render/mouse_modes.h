// The mouse on curvista's plot: the zoom mode with its coordinate read-out, locked cursor
// and watched profile file (mouse_zoom.cpp); the background, selected-point and integration
// picking (point_picking.cpp); the peak and background list editing (list_editing.cpp); the
// reflection picking (reflection_picking.cpp); and the text windows they fill: file, point
// and peak lists (info_windows.cpp), reflection lists and stepping (reflection_lists.cpp).
// Every routine has a form in window fractions that tests call without a display; the kit's
// mouse routines convert the pixels and call it.
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/realwin.h"

namespace curvista_render {

// ---- State the mouse modes keep -------------------------------------------------------------
// Points highlighted on screen (their positions in the store's tmp_X/tmp_Y).
inline int nb_marked_points = 0;
// Points collected or kept by the list editing.
inline int nb_work_points = 0;
// Which list the editing works on, and a background selection for the crystallinity.
inline bool search_peak_list = false, list_on_pattern_2 = false, crystallinity_pending = false;
// The integration limits of the current pair.
inline int first_limit_index = 0, second_limit_index = 0, last_limit_index = 1;
// The picking windows, and the one window the peak and point lists share.
inline int background_points_window = 0, selected_points_window = 0, peak_list_window = 0;
inline int file_infos_window = 0, hkl_list_window = 0, positions_window = 0;
inline int reflexions_window = 0, reflexions_zlt_window = 0;
// The refinement output gives labels only; an XND output's reflections are present; the
// labelled points of a plot file are this pattern.
inline bool reflexion_label_only = false, prf_kind_5_reflexions = false;
inline int text_points_pattern = 0;
// The colour of the last tick highlight.
inline int highlight_colour = 0;
// The selection marker of the stepping is on screen.
inline bool selection_marker_shown = false;
// The status read-out texts.
inline std::string x_status_text, y_status_text;
inline std::string file_infos_title;
// The reflection pop-up menu.
inline constexpr int Reflexion_Menu_Room = 24;
inline std::array<lkrn_realwin::Menu_Item_Type, Reflexion_Menu_Room> reflexion_menu;
inline int nb_reflexion_items = 0;

// What the mouse modes call of the window around them, installed at start-up.
struct Mouse_Hooks {
    // The two read-out texts into the status bar's coordinate fields.
    std::function<void(std::string_view x, std::string_view y)> coordinates;
    std::function<void()> general_status_bar;
    // A menu entry by id: 0 enabled, 1 grey.
    std::function<void(int id, int state)> menu_state;
    // The "hkl" tool-bar button shown pressed.
    std::function<void()> hkl_button_pressed;
    // The reflection menu shown with its left top corner at the screen pixel (x, y).
    std::function<void(std::span<lkrn_realwin::Menu_Item_Type> items, int x, int y)> pop_up_menu;
};
Mouse_Hooks &mouse_hooks();

// ---- Conversions and read-out --------------------------------------------------------------
// axis "X..." or "Y..."; any other letter leaves position (value) as it was.
void get_coord_pixel(std::string_view axis, float value, float &position);
void get_position_curseur(std::string_view axis, float position, float &value);
// The two read-out texts of the window point (px, py), as affichage_coordonnees writes them.
void coordinate_texts(float px, float py, std::string &x_text, std::string &y_text);
void affichage_coordonnees(float px, float py);
// x_min_plot <= x <= x_max_plot and the same for y, an edge that the conversion from the
// pointer missed by its rounding counted in.
bool inside_axis_limits(float x, float y);
void affichage_coordonnees_point(lkrn_realwin::Graphics_Context *gc, float px, float py);
void locked_cursor_routine(lkrn_realwin::Graphics_Context *gc, float px, float py);

// ---- The mouse routines, in window fractions ------------------------------------------------
// The rectangle's corners (x1, y1) top left and (x2, y2) bottom right for 0x8000.
void zoom_event(int event, float px, float py, float x2 = 0, float y2 = 0);
// The reflection picking of a left click (and "move" hover).
void zoom_left_click(float px, float py);
void background_event(int event, float px, float py);
void selected_points_event(int event, float px, float py);
void integration_event(int event, float px, float py);
void add_peaks_event(int event, float px, float py);
void remove_peaks_event(int event, float px, float py);
// count receives the ticks under (px, py); mode "click" or "move".
void affichage_hkl(std::string_view mode, int &count, float px, float py);
// The mouse routine of the current mode (zoom when none is set), for the kit.
lkrn_realwin::Mouse_Proc mouse_routine();
// The kit's drag routine of the scrolling text windows: the marked text to the clipboard.
int drag_proc(int event, int x1, int y1, int x2, int y2, lkrn_realwin::Window window,
              const lkrn_realwin::Box &box, int keys);

// ---- Windows ---------------------------------------------------------------------------------
// The title of the file-information window for the x space and data kind.
std::string file_infos_title_of();
// The lines of the file-information window: heading, blank, one per pattern.
std::vector<std::string> file_infos_lines();
void display_file_infos();
void write_background_window(int n);
void write_peaks_window(int n);
void write_selected_points_window(int n);

// ---- Reflection lists and stepping -------------------------------------------------------------
// The heading of bragg.hkl's window; the lines it writes.
std::string hkl_list_heading();
void liste_hkl();
void display_liste_reflexions();
void affichage_info_reflexions(std::string_view text, int length);
void affichage_info_reflexions_zlt(std::string_view text, int length);
void affichage_reflexion_precedente();
void affichage_reflexion_suivante();

} // namespace curvista_render
