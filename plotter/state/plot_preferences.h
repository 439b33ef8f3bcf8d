// The plotter's preferences: main window, outside programs, the look of every plot kind;
// their built-in values (Reset_Plot_Styles and the main-window and program values of
// init_configure), and the preferences file cvplt050.set that keeps them between runs.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_plotter {

struct Text_Style {
    int colour = 0;
    int position = 0; // option value; the number format for the scales
    int font = 1;     // Courier, Helvetica/Arial, Times Roman, Symbol
    int style = 1;    // Normal Bold Italic Underline Opaque B+I B+I+U I+U B+U
    int size = 0;     // thousandths of the page
};

// One of the twelve profile slots of the 2D plot.
struct Curve_Style {
    int line_colour = 0;
    int line_style = 0; // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash
    int line_width = 1;
    int marker_colour = 0;
    int marker_type = 2; // 1 none, 2 circle, 3 to 8 custom 1 to 6
    int marker_size = 5;
    bool match_colour = true;
};

// The calculated and the difference curve of a refinement profile.
struct Prf_Curve_Style {
    int colour = 0;
    int line_style = 0;
    int line_width = 1;
    int marker_type = 2;
    int marker_size = 5;
};

inline constexpr int Profile_Slots = 12;
inline constexpr int Contour_Colours = 20;

struct Plot_Preferences_Type {
    // Main window.
    int window_width = 800, window_height = 500;
    int startup_background = 0, startup_text = 0;
    bool main_window_flag = true;
    // Environment.
    bool always_save_context = false;
    bool use_internal_editor = true;
    std::string suite_folder;                                     // 512
    std::string text_editor, web_browser, pdf_reader, cif_viewer; // 200 each
    std::string ps_viewer, compression;                           // 200 each
    std::string refinement_exe;                                   // 30
    std::string console_prefix;                                   // 30
    // Outside and suite programs the file does not keep.
    std::string file_manager, console_program;                     // 200 each
    std::string editor_exe, studio_exe, quevalt_exe, orbisect_exe; // 30 each
    std::string denscope_exe, trinac_exe, vexpro_exe, treor_exe, ito_exe, pdf_exe, extract_exe;
    std::string web_site, download_site; // 100 each
    // Profiles: slot ((n - 1) mod 12) + 1 draws profile n.
    std::array<Curve_Style, Profile_Slots> curves{};
    // Graph 2D.
    std::string single_title, multi_title; // 50 each
    int frame_background = 0, frame_foreground = 0;
    Text_Style title_style, xlabel_style, ylabel_style, legend_style, xscale_style, yscale_style;
    // Refinement profiles and excluded regions.
    Prf_Curve_Style ycalc, ydiff;
    int reflection_colour = 0, reflection_width = 1;
    bool live_reflections = false;
    int excluded_colour = 0;
    bool show_excluded = true, ignore_excluded_sides = false, match_excluded_colour = true;
    bool hide_negative = true;
    // Graph 2D contour: "# Levels" kept 4 to 20 in fours, "Granularity" 3 to 50.
    std::string contour_title; // 120
    int contour_background = 0, contour_foreground = 0, contour_zmin = 0, contour_zmax = 0;
    int contour_type = 1, contour_levels = 20, contour_granularity = 30;
    std::array<int, Contour_Colours> contour_colours{};
    // Graph 3D and 3D surface.
    std::string graph3d_title; // 50
    int graph3d_background = 0;
    std::string surface_title; // 50
    int surface_background = 0, surface_lattice = 0, surface_zmin = 0, surface_zmax = 0;
    int surface_type = 1;
    // Quick view; its excluded regions take its foreground colour while shown.
    int qv_background = 0, qv_foreground = 0;
    bool qv_show_excluded = true;
    int qv_excluded_colour = 0;
};
inline Plot_Preferences_Type Plot_Preferences;

// Built-in values of every style field.
void Reset_Plot_Styles();

// The preferences file of either scope: both are cvplt050.set in the settings folder.
std::string Preferences_File_Path(std::string_view scope);
// Reads the file into the preferences; failed stays true with the message on failure,
// the fields read before it keeping their new values.
void Read_Preferences_File(std::string_view path, bool &failed, std::string &message);
// Writes the preferences to the file of the scope ("local" or anything else, global),
// replacing it only when every line was written.
void Write_Preferences_File(bool &failed, std::string &message, std::string_view scope);

} // namespace lkrn_plotter
