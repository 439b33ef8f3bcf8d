// The older plotter's small dialogs (choice_dialogs.cpp, apply_to_all.cpp,
// shift_dialogs.cpp, colour_marker_dialogs.cpp, style_dialogs.cpp,
// range_dialogs.cpp, bitmap_export.cpp, reflexion_text_dialogs.cpp,
// legend_positions.cpp, frame_dialogs.cpp, applications_dialog.cpp, search_dialogs.cpp,
// resolution_dialogs.cpp, hklrama.cpp). Each builds its items, asks
// the core's seam and reads the items back; results go to the store's globals, dialog_ok first of
// all.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"

namespace curvista_dialogs {

// The redraw the dialogs ask for; start-up installs the plot's, otherwise the seam's.
inline std::function<void()> dessin;
void redraw();
// The viewer offered after an export ("BMP"); start-up installs the program starts'.
inline std::function<void(std::string_view kind)> launch_appli;
// The help file's section from one heading to the next, shown beside a dialog when the help
// option is on, and the closing of its window; start-up installs the plotter's help window.
inline std::function<void(std::string_view start, std::string_view end)> show_help_text;
inline std::function<void()> close_help_text;

// ---- Integer prompt and small choices ------------------------------------------------------

// One integer asked under the key's prompt ("iterations", "excluded regions", "points in
// window", "only_one_file"). The key's upper limit applies whatever the button, unless the
// typed text did not read.
void dialog_box_enter_integer(std::string_view key, int &value);
// Constant wavelength (1) or time of flight (2) for the GSAS reader; 0 when the kind mixes
// with the data held (the message is shown and success_flag cleared). A closed window keeps
// the kind in force.
int dialog_box_2theta_tof();
// Whether X and Y graduation values are written; the plot is redrawn on OK.
void dialog_box_write_grad();
// Landscape or half-page portrait for the PostScript export (ps_orientation).
void orientation_box();

// The states the first-call dialogs keep between calls, for a new run or a test.
void reset_kept_states();

// ---- Apply-to-all choices ------------------------------------------------------------------

// Same value for all patterns, one each, or one chosen pattern: same_for_all and
// particular_file.
void dialog_box_same_for_all(std::string_view what);
// Multiply every pattern or a chosen one: multiply_particular.
void dialog_box_select_every_or_single();

// ---- Shifts and offsets ----------------------------------------------------------------------

// The three 2theta zero terms (Zero, SyCos, SySin), applied to every point on 2theta data.
void dialog_box_zero_shifts();
// The X and Y staggering steps of the plotted patterns.
void dialog_box_shifts();
// X and Y offsets of one pattern (stored only) or, with same_for_all, one common pair moving
// every plotted pattern.
void dialog_box_offsets(int pattern);

// ---- Colours and markers ----------------------------------------------------------------------

// The record of curve i: the profile file's for curves 1-4, the fit result's for 1-5, else
// the ordinary or the microstructure one.
curvista_params::pattern_features &features(int i);
// The colours of the plotted curves, one each (the chosen pattern alone with
// particular_file) or one for all (same_for_all, common_colour); color_changed.
void change_pattern_color();
// Marker kind and size of curve pat, or of every plotted curve with same_for_all;
// marker_changed, and every pattern's marker logged.
void dialog_box_select_marker(int pat);

// ---- Styles, pen widths and the pseudo-3D view ---------------------------------------------

// Style code (0-5) of curve pat, or of every plotted curve with same_for_all; style_changed,
// and every pattern's style logged.
void dialog_box_select_style(int pat);
// Pen width (1-5) of curve pat, or of every plotted curve and common_pen_width;
// pen_width_changed.
void dialog_box_select_pen_width(int pat);
// One more pseudo-3D step ('+' or '-'): the staggering shifts, the 3D features of every curve
// and the drawing switches.
void plot_3d_options(char sign);

// ---- Plot range and reference lines --------------------------------------------------------

// The plotted X range, kept by the drawing; the Y range follows it.
void dialog_box_focus();
// The step between the points joined by the 3D lines; 0 switches them off.
void dialog_box_3dlines_step();
// The horizontal ('Y') or vertical (any other axis) reference line: its value, and whether it
// is drawn when the value lies in the plotted range.
void select_xy_line_value(char axis);
void reset_range_states();

// ---- Reflection texts --------------------------------------------------------------------------

// One box: the positions, or a reflections file's comments.
void reflexion_text_dialog_box1();
// The positions and the d-spacings.
void reflexion_text_dialog_box_2t_d();
// Indices, position and d for each of the phases.
void reflexion_text_dialog_box3(int phases);
void reset_reflexion_states();

// ---- Legend positions
// ----------------------------------------------------------------------------

// Positions and rotations of the X, Y and main legends and of the file names; on OK their
// fonts are made again with the new angles. Values read before a refused one stay stored.
void select_legends_positions();

// ---- Frame, grid, legends and tick rows ----------------------------------------------------

// The frame's width (0.2-0.8) and edges; the Y legend follows the left edge.
void dialog_box_frame_width();
// The nine thicknesses and lengths of the frame and its tics, and the four frame sides.
void dialog_box_frame_features();
// The numbers of major and minor X and Y intervals; a major count of 0 is automatic. The plot
// is redrawn on OK.
void dialog_box_graduations();
// The scroll bars' callback: the value text beside bar index shows its new position.
int horiz_scroll_proc(std::span<curvista_seam::Dialog_Item> items, int index);
// Grid lines at the X and Y graduations; the plot is redrawn on OK.
void dialog_box_grille();
// The axis legends and the main title.
void dialog_box_legende();
// The first tick row, the rows' spacing and the difference curve's place; recomputed and
// redrawn on OK.
void dialog_box_tics_positions();
void reset_frame_states();

// ---- Outside applications and the buffer-file extension ------------------------------------

// The editor, browser and five viewers; on OK the seven settings take the fields, trimmed, and
// dialog_ok is set.
void define_system_applications();
// A Browse button's callback: the chosen program replaces the field before the button.
int browse_exe(std::span<curvista_seam::Dialog_Item> items, int index);
// A file-extension pattern such as *.dat into ext; success_flag 1 when accepted, ext kept
// otherwise.
void get_extension_box(std::string &ext);

// ---- Bitmap export ------------------------------------------------------------------------------

// The plot as a .BMP file of the screen's height and the main window's proportions: named in
// the save dialog (mode blank) or after the current file ("CMD"). An older file of that name
// is replaced only by a complete picture.
void create_bmp_file(std::string_view mode);

// ---- Pattern, section and column selection ----------------------------------------------------

// Whether sequential-refinement results are shown (no title taken from the one pattern chosen);
// start-up installs the sequential plots' flag.
inline std::function<bool()> sequential_mode;
// The patterns drawn, after a file whose columns or patterns were read (columns_mode names them
// columns): files_chosen, trace_pattern, nb_data_files and selected_pattern.
void dialog_box_select_files();
// The same from the menu; one pattern chosen gives the plot its name as title.
void new_dialog_box_select_files();
// The seven sections of sectioned data and their ten patterns each; the title names them.
void dialog_box_select_sections();
// The ten counters of the one section selected.
void dialog_box_select_detecteurs();
// The X and Y columns of every pattern to save (one int a pattern, 1 written): dialog_ok and
// true when the choice was accepted and holds one column at least.
bool save_colonnes_dialog_box(std::vector<int> &select_x, std::vector<int> &select_y);
bool save_colonnes_yy_dialog_box(std::vector<int> &select_y);
void reset_selection_states();

// ---- Data formats, export ranges, counts and the reading box ---------------------------------

// The format of a pattern, raw-data or refinement-output file: current_format (0 when refused)
// and, on OK, the filter of the file dialog; the last choice is offered again.
void dialog_box_format(curvista_seam::File_Filter &filter_pair);
void dialog_box_format_raw_data(curvista_seam::File_Filter &filter_pair);
void select_rietveld_format(curvista_seam::File_Filter &filter_pair);
// INSTRM=11 data: 1 normalised, 2 raw counts, 0 cancelled.
int instrm11_data_type();
// The 2theta range and step of an INSTRM=0 export (format 1 Kestrand/Curvista, 0 Checkcell),
// and the X range of an X,Y export; true with dialog_ok when accepted.
bool dialog_box_2theta_limits(int &format_choice);
bool dialog_box_2theta_limits_xy(int &write_header, int &save_esd);
// Countings (0) or counts per second (1) into cps; dialog_ok set on OK.
void dialog_box_cps(int &cps, std::string_view title);
// The box on screen while a file is read ("read") or prepared for the plot ("process"); one at
// a time, owned by box_owner_window.
void create_reading_data_box(std::string_view word);
void close_reading_data_box();
inline int reading_data_box = 0;
// The owner window of the transient boxes, shared with the refinement stop boxes; start-up
// installs theirs.
inline std::function<int &()> box_owner_window;
// A Williamson-Hall (whp_plot) or average size-strain (ass_plot) plot of a microstructure file;
// the two never mix.
void ksmic_dialog_box();
void reset_format_states();

// ---- X spaces, wavelengths and the linear-fit points -----------------------------------------

// What the X values as read are: 2theta, time of flight or energy, and the legend to match.
void dialog_box_x_space();
// The wavelength of pattern pat (wavelength_ok and dialog_ok when above 0.1) and its p1
// coefficient (p1_ok when above 1e-6; a value read is stored even when refused).
void select_longueurdonde(int pat);
void coefficient_passage(int pat);
// "Fit all points ?": true after YES.
bool fit_all_points_dialog_box();
// The points of the first selected pattern kept in the linear fit.
void fit_points_dialog_box();
// The plotted X values from one space to another, then redrawn.
void change_x_space_from_x1_to_x2();
void reset_x_space_states();

// ---- Excluded regions and search thresholds (search_dialogs.cpp) --------------------------

// The limits of the nb_excluded_regions regions into ALOW and AHIGH (an upper limit below its
// lower one shrinks the region to it). True when every limit was read: the regions are then
// in force. dialog_ok is set by OK even when a later limit did not read.
bool dialog_box_excluded_regions();
// Peak, shoulder and background thresholds, the search mode (a doublet mode sets the first
// selected pattern's wavelength), the smoothing passes and the position labels.
void dialog_box_peak_thresholds();
// The background threshold and the smoothing passes of the background search.
void dialog_box_background_threshold();
void reset_search_dialog_states();

// ---- Instrumental resolution (resolution_dialogs.cpp) ---------------------------------------

// The diffractometer preset of the single-peak fits: diffractometer_preset (0 unless chosen)
// and the fit's U, V, W; "other" opens the free entry.
void dialog_box_diffractometer();
// U, V, W, Z typed: the fit's and the stored resolution's; dialog_ok.
void dialog_box_u_v_w();
// U, V, W, Z and the 2theta range of the FWHM curve; true (and dialog_ok) when accepted.
bool dialog_box_caglioti_params(float &two_theta_min, float &two_theta_max);
// The six resolution parameters of form 1 (HG, HL) or -1 (FWHM, eta) and the range.
bool dialog_box_irf_hg_hl(float &two_theta_min, float &two_theta_max, int form);
// The range of a tabulated resolution.
bool dialog_box_irf_ireso_4(float &two_theta_min, float &two_theta_max);
void reset_resolution_states();

// ---- Scan stepping and the HKL panorama (hklrama.cpp) ---------------------------------------

// The panorama's state, kept for the run: -1 backwards, +1 forwards, 0 paused; the last
// stepping's end flag; the Stop button's flag; the wait between two scans.
inline int hklrama_direction = 0;
inline int hklrama_at_end = 0;
inline bool stop_hklrama = false;
inline int hklrama_wait_ms = 1000;
// The handles of the Stop box's owner window and of the box, which the refinement stop boxes
// share; without them the panorama keeps its own.
struct Hklrama_Handles {
    std::function<int &()> window, box;
};
inline Hklrama_Handles hklrama_handles;

// The scan step places away: in a multi-scan file (held to its first and last scan), else the
// numbered file of the current name's three-digit extension; at_end 1 when that file is
// missing (the name is kept), 0 when it was read.
void plot_another_hkl(int step, int &at_end);
// The selected pattern made the one on screen.
void get_num_file_on_screen_features();
// The list of the scans; choice is the number after the first character of the chosen
// entry's first word (#12 ...). True, with dialog_ok, when it read.
bool select_hkl_dialog_box(int &choice);
void select_hkl_reflexion();
// "rewind", "forward" or "stop"; while a run goes on a new command only sets the direction.
void hklrama(std::string_view command);
void proc_stop_hklrama();

// The patterns drawn, and the first of them (0 when none).
int nb_selected();
int first_selected();

} // namespace curvista_dialogs
