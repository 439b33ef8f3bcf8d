// The redraw of curvista's main window: the plot window from the data (extrema.cpp), the
// graduations, axis limits and mapping (graduations.cpp), the curves, markers and error bars
// (drawing.cpp) and the driver that paints them (plot.cpp). The extrema, graduations and
// mapping are plain functions on the store, which the exports and mouse modes share.
// Coordinates are fractions of the client area, x to the right, y downwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/realwin.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"

namespace curvista_render {

using Context = lkrn_realwin::Graphics_Context;

// ---- Frame and mapping ---------------------------------------------------------------------
// The frame height and left edge are the store's frame_size_y and frame_x_left.
inline float frame_x_width = 0.7f, frame_x_right = 0.85f;
inline float frame_y_top = 0.15f, frame_y_bottom = 0.85f;
inline float pick_dx = 0.0035f, pick_dy = 0.007f;
inline float x_min_plot = 0, x_max_plot = 1, y_min_plot = 0, y_max_plot = 1;
inline float x_scale = 1, y_scale = 1;

// ---- Graduations -----------------------------------------------------------------------------
inline float x_grad_min_user = 0, x_grad_max_user = 0, y_grad_min_user = 0, y_grad_max_user = 0;
inline float x_grad_start = 0, x_grad_end = 0, y_grad_start = 0, y_grad_end = 0;
inline float x_grad_step = 0, y_grad_step = 0;
inline bool x_extra_minor = false, y_extra_minor = false;
inline bool y_label_extent = false;

// ---- What is on screen ---------------------------------------------------------------------
inline bool seq_parameter_plot = false, seq_hkl_plot = false, seq_dist_plot = false,
            seq_mic_plot = false;
inline bool plot_f2calc_f2obs = false, plot_flipping_ratio = false;
inline bool show_excluded_points = false;
inline bool colour_ticks_by_phase = false;
inline bool style_set_by_user = false, marker_set_by_user = false;
inline int selected_curve = 0;
inline bool single_curve_display = false, background_picking = false, point_picking = false;
inline bool draw_zero_difference = false, draw_horizontal_line = false, draw_vertical_line = false;
inline bool show_centroid = false;
// Reflection labels: the indices (the store's reflexion_texts_from_file), the positions, the
// d of the peak search; the peak search's curve, a plot file's reflection curve.
inline bool write_positions = false, write_d_in_search = false;
inline bool auto_search_shown = false, cgf_reflections = false;
inline int cgf_reflection_curve = 0;
inline bool hkl_file_loaded = false, single_crystal_data = false;
// First and last point of the difference curve drawn, for its zero line.
inline int first_drawn_point = 0, last_drawn_point = 0;
// The current point of the pen.
inline float pen_x = 0, pen_y = 0;
// Mouse modes; with none set the window zooms (mode_peak_fit is the store's).
inline bool mode_background = false, mode_selected_points = false, mode_integration = false,
            mode_add_peaks = false, mode_remove_peaks = false;
// Curves of more points than twice the frame's pixel columns drawn by column, in every
// style: what a column's points draw is drawn once (the look is the same; off draws every
// point).
inline bool column_extent_lines = true;

// What the redraw calls of the window around it, installed at start-up.
struct Hooks {
    // The zoom-dependent tool-bar buttons shown (true) or hidden.
    std::function<void(bool shown)> zoom_buttons;
    // The "prf" and "hkl" pairs pressed, the single-crystal bar.
    std::function<void()> toolbar_state;
    // Menu entry 820 "(hkl) indices font" enabled (true) or greyed.
    std::function<void(bool enabled)> hkl_font_entry;
    // The mouse routine of the current mode on the window (the cursor is set already).
    std::function<void(lkrn_realwin::Window window, int mask)> install_mouse_mode;
    // The viewer of an exported file's kind ("HGL", "PS") started on it.
    std::function<void(std::string_view kind)> launch_appli;
};
Hooks &hooks();

// ---- Extrema ---------------------------------------------------------------------------------
// The drawing order: slots 1 to NPAT + nb_extra_patterns, upwards or downwards.
void set_drawing_order();
// Data extrema of the drawn patterns and, unless the window is frozen, the plot window.
void calcul_extrema();
void calcul_yextrema();
// The y window to the points whose x lies strictly inside the x window.
void calcul_yextrema_range();
// A pattern number read from a plot file: 0 is refused with a message.
void check_pat_number(int n);
// The excluded-region test is the pattern operations' test_zone_exclue.

// ---- Graduations -----------------------------------------------------------------------------
void graduations_automatiques(float &a, float &b, float &step, int &n, float &start, float &end);
void new_graduations_automatiques(float &a, float &b, float &step, int &n, float start, float &end);
void new_graduations();
void new_trace_cadre(Context &gc);
void draw_extra_minor_tics(Context &gc, char axis, float spacing);
// The text of a tick label of value v with d decimals, as the edit descriptor writes it
// (left-adjusted).
std::string graduation_label(float v, int d);

// ---- Mapping -------------------------------------------------------------------------------
inline float window_x(float x) {
    return curvista_params::frame_x_left + (x - x_min_plot) * x_scale;
}
inline float window_y(float y) {
    return frame_y_bottom - (y - y_min_plot) * y_scale;
}
// A pen of the kit for colour, width in pixels and style (0 solid, 1 dashed, 2 dotted), made
// once and kept.
lkrn_realwin::Window pen(int colour, int width, int style = 0);
lkrn_realwin::Window brush(int colour);

// ---- Curves ----------------------------------------------------------------------------------
void trace_des_points(Context &gc);
void trace_symbole(Context &gc, int kind, float size, int fill_colour);
void plot_error_bar(Context &gc, float e);
void gestion_parties_cachees(Context &gc, int k);
void plot_polygone(Context &gc, int n, int k);
void trace_3dlines(Context &gc);
// The integration area of pattern k between points i1 and i2 shaded on the main window, down
// to the two background points held in pattern NPAT + 1.
void filled_polygone(int k, int n, int i1, int i2);
void trace_zero_difference(Context &gc);
void trace_ligne_horizontale(Context &gc);
void trace_ligne_verticale(Context &gc);

// ---- Y scales ------------------------------------------------------------------------------
// The Y legend of the linear scale, which the other scales' legends are built from.
inline std::string y_legend_saved;
// Each switch rewrites Y of every curve in place (sigY stays linear), sets its flag and the
// legend, refreshes the extrema and, when mode begins with "plot", redraws. None undoes its
// own scale: callers switch only to another one.
void linear_y_scale(std::string_view mode);
void sqrt_y_scale(std::string_view mode);
// Refused, with a message, when a point is negative outside a refinement plot.
void log_y_scale(std::string_view mode);
void y_q2_scale(std::string_view mode);
// The y window inside the x window, and the data extrema over the whole store.
void get_ymin_ymax();

// ---- Texts on the plot ------------------------------------------------------------------------
// A multi-bank instrument file is on screen (its name heads the file list).
inline bool instrm14_file = false;
// The axis legends and the title.
void display_legendes(Context &gc);
// The numbered list of the drawn patterns' files, each with a sample of its curve.
void display_file_name(Context &gc);
// The (hkl), position or d label above each reflection of the reflection curve; sets that
// curve's Y to each label's height.
void display_reflexion_text(Context &gc);
// A stored font selected at an angle.
lkrn_realwin::Window use_font(Context &gc, int font, float angle);
// A Windows-1252 text in UTF-8.
std::string utf8_of(std::string_view text);

// ---- Zoom dialog -------------------------------------------------------------------------------
// Its twelve rows as the dialog shows them: the label, the edit text and the check box.
inline constexpr int Zoom_Rows = 12;
struct Zoom_Fields {
    std::string label[Zoom_Rows];
    std::string text[Zoom_Rows];
    int box[Zoom_Rows] = {};
};
// The rows filled from the plot state.
Zoom_Fields zoom_dialog_fields();
// The rows of an accepted dialog into the plot state: false (the message shown) at the first
// value that does not read or graduations that contradict each other.
bool accept_zoom_dialog(Zoom_Fields fields);
// The modal dialog: closing it clears the zoom; accepting it stores the window and the
// graduations, zooms and redraws.
void new_dialog_box_zoom();

// ---- Exports ---------------------------------------------------------------------------------
// 1/0.7 in single precision (1.42857146...), which the exports' frame arithmetic multiplies in
// wider precision: a frame can come out one unit left of what exact arithmetic gives.
inline constexpr float Inverse_Frame_Size = 1.0f / 0.7f;
// The save dialog's name of the HP-GL export, kept from one export to the next.
extern std::string hgl_file_name;
// The plot as an HP-GL file chosen in a save dialog (.HGL added to a name without a dot).
void create_hpgl_file();
// The save dialog's name of the PostScript export.
extern std::string ps_file_name;
// The plot as a one-page PostScript file: "" asks the name (.EPS added to a name without a
// dot), "CMD" writes the data file's name with .EPS, both in the orientation ps_orientation.
void create_postscript_file(std::string_view mode);
// R/255, G/255 and B/255 of a colour, each as F5.2, and a blank.
std::string postscript_colour(int colour);
// The show line of a text: blanks, parentheses and the five accented letters escaped.
std::string postscript_show(std::string_view text);
// The PostScript name of a kit font: the face and its styles, without blanks.
std::string postscript_font_name(const curvista_seam::Font_Description &font);
// The lines of one marker at (X, Y) in points.
std::vector<std::string> postscript_marker(int kind, float size, int style, double X, double Y);

// The patterns in drawing order that are drawn.
template <class F> void for_each_drawn_pattern(F &&f) {
    namespace cp = curvista_params;
    const int n = cp::trace_pattern.size();
    for (int k = cp::first_drawn_pattern;
         cp::plot_step > 0 ? k <= cp::last_drawn_pattern : k >= cp::last_drawn_pattern;
         k += cp::plot_step > 0 ? 1 : -1)
        if (k >= 1 && k <= n && cp::trace_pattern(k))
            f(k);
}
// A tick label of the exports: the value with nd decimals, an integer when nd is 0.
std::string export_tick_label(float value, int nd);
// The most decimals the graduations start + j step, j = 0 ... n, need (at most `most`).
int export_label_decimals(float start, float step, int n, int most);
// A reflection label of the exports, at its data position (above the observed curve).
struct Export_Label {
    float x = 0, y = 0;
    std::string text;
};
// The labels of the reflection curve whose x the page holds, a reflection at the position of
// an earlier one joined to its label.
std::vector<Export_Label> export_reflection_labels(const std::function<bool(float x)> &inside);

// ---- Plot files ------------------------------------------------------------------------------
// The plot-file reader and writer pointed at the graduations, extra minor ticks and
// reflection labels held here, and at check_pat_number and the store's growth.
void link_plot_files();
// The refinement-plot menu's templates: 708 saves the look as a .TPL template, 709 opens one
// and applies it to the profile on screen. False for any other id.
bool template_command(int id);

// ---- Driver ----------------------------------------------------------------------------------
// The full redraw of the main window.
void dessin();
// Paints the plot into a context (the window's paint, the bitmap export).
void plot_patterns(Context &gc);

} // namespace curvista_render
