// The text windows beside the plot: what each file held, the background points, and the
// peak and point lists, which share one window and stack their blocks.
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

// Fills the text windows with fixed-width lines built from the loaded data. The file information
// and background windows are destroyed and made anew at each call, whereas the peak and point
// lists add a block to whatever their common window already shows. Window handles are kept in
// variables that outlive the calls, and each is tested for existence before reuse. File names and
// format labels are cut or padded to a set width so that the columns line up.
std::string cut(std::string_view s, std::size_t n) {
    std::string t(s.substr(0, std::min(n, s.size())));
    t.resize(n, ' ');
    return t;
}

// Accepts both kinds of separator and cuts after the last one, so data\run.dat gives run.dat; a
// name without a separator is returned whole.
std::string without_folder(const std::string &name) {
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Picks the table by what is loaded and shifts the format number to that table's entries, which
// start at 1. The order counts: a loaded Rietveld file wins over the microstructure plot, and both
// win over the raw range. Format 101 is entry 2 in the first case, and 203 is entry 3 in the
// second.
std::string format_label(int f) {
    const cp::Array1<cp::format_entry> *table = &cp::curvista_data_file;
    int entry = f;
    if (cp::rietveld_file_loaded) {
        table = &cp::prof_fit_file;
        entry = f - 99;
    } else if (cp::microstructure_plot) {
        table = &cp::MIC_file;
        entry = f - 200;
    } else if (f >= cp::first_raw_format && f <= cp::last_raw_format) {
        table = &cp::curvista_raw_data_file;
        entry = f - 50;
    }
    // A number outside the table gives 22 blanks, which keeps the columns in place.
    const std::string label = entry >= 1 && entry <= table->size() ? (*table)(entry).label : "";
    return cut(label, 22);
}

// The new handle replaces the old one through the reference, so the caller's variable always names
// the latest window.
void recreate(int &window, std::string_view title, float x, float y, float w, float h) {
    if (seam::window_exists(window))
        seam::destroy_window(window);
    window = seam::create_text_window(title, x, y, w, h);
}

// The title is used only when the window has to be created; a block added to an open window leaves
// the title it has. The blank line sets blocks apart.
void list_block(std::string_view title, std::string_view heading) {
    if (!seam::window_exists(peak_list_window))
        peak_list_window = seam::create_text_window(title, 0.6f, 0.05f, 0.4f, 0.3f);
    seam::text_window_line(peak_list_window, " ");
    seam::text_window_line(peak_list_window, heading);
}

} // namespace

// Rows follow x_space and columns the kind of data, so x_space 2 with time of flight data picks
// the second title of the second row. The result is also stored in file_infos_title.
std::string file_infos_title_of() {
    static const char *const titles[5][4] = {
        {"Constant wavelength data: plot in 2theta (deg.) space:",
         "Time of flight data: plot in t.o.f. (microsec.) space:",
         "Energy dispersive data: plot in energy (KeV) space:", "Data file infos:"},
        {"Constant wavelength data: plot in Q(A-1) space",
         "Time of flight data: plot in Q(A-1) space",
         "Energy dispersive data: plot in Q(A-1) space", "Data file infos:"},
        {"Constant wavelength data: plot in d(A) space", "Time of flight data: plot in d(A) space",
         "Energy dispersive data: plot in d(A) space", "Data file infos:"},
        {"Constant wavelength data: plot in sinTheta/lambda (A-1) space",
         "Time of flight data: plot in sinTheta/lambda (A-1) space",
         "Energy dispersive data: plot in sinTheta/lambda (A-1) space", "Data file infos:"},
        {"Constant wavelength data: plot in 1/d (A-1) space",
         "Time of flight data: plot in 1/d (A-1) space",
         "Energy dispersive data: plot in 1/d (A-1) space", "Data file infos:"}};
    // For any other x_space the title stored earlier is returned unchanged.
    if (cp::x_space >= 1 && cp::x_space <= 5) {
        // The first flag that is set decides, and with none set the general title is used.
        const int kind = cp::data_2theta ? 0 : cp::data_tof ? 1 : cp::data_energy ? 2 : 3;
        file_infos_title = titles[cp::x_space - 1][kind];
    }
    return file_infos_title;
}

std::vector<std::string> file_infos_lines() {
    std::vector<std::string> lines;
    // The leading six blanks match the number field of the rows below: 1 + 3 + 2 columns before
    // the file name.
    lines.push_back(
        rt::write_fmt("(6x,a,5x,a,13x,a,11x,a,3(13x,a))",
                      {"File_name", "data_format", "points", "Ymin", "Ymax", "Xmin", "Xmax"}));
    lines.emplace_back("   ");
    for (int i = 1; i <= cp::NPAT; ++i) {
        const int f = cp::data_file(i).format_number;
        // This is the same case in which format_label falls back to the general table, so the two
        // conditions have to change together.
        const bool plain = !cp::rietveld_file_loaded && !cp::microstructure_plot &&
                           !(f >= cp::first_raw_format && f <= cp::last_raw_format);
        const std::string name = cut(without_folder(cp::data_file(i).name), 12);
        const std::string label = format_label(f);
        const int n = cp::nombre_de_points(i);
        if (!plain) {
            lines.push_back(rt::write_fmt(
                "(1x,i3,2x,a,2x,a,2x,i6,4(2x,f15.5))",
                {i, name, label, n, cp::Ymin(i), cp::Ymax(i), cp::Xmin(i), cp::Xmax(i)}));
            continue;
        }
        // Adds up Y over the pattern's points; without points it stays 0. Only plain files get
        // this fifth number.
        float sum = 0.0f;
        for (int j = 1; j <= n; ++j)
            sum += cp::Y(j, i);
        lines.push_back(rt::write_fmt(
            "(1x,i3,2x,a,2x,a,2x,i6,5(2x,f15.5))",
            {i, name, label, n, cp::Ymin(i), cp::Ymax(i), cp::Xmin(i), cp::Xmax(i), sum}));
    }
    return lines;
}

// Lines can only be added once recreate has made the window, which is brought to the front when it
// is full.
void display_file_infos() {
    const std::string title = file_infos_title_of();
    recreate(file_infos_window, title, 0.1f, 0.0f, 0.8f, 0.15f);
    for (const std::string &l : file_infos_lines())
        seam::text_window_line(file_infos_window, l);
    seam::set_foreground(file_infos_window);
}

// While auto_search_shown is set, neither the window nor the stored count changes.
void write_background_window(int n) {
    if (auto_search_shown)
        return;
    recreate(background_points_window, "Background points:", 0.6f, 0.05f, 0.4f, 0.3f);
    seam::text_window_line(background_points_window, " ");
    seam::text_window_line(background_points_window,
                           "!         background_position   background_value");
    // The second condition stops at the end of the array when n is larger.
    for (int i = 1; i <= n && i <= cp::background_X.size(); ++i)
        seam::text_window_line(
            background_points_window,
            rt::write_fmt("(2x,i3,2(2x,f12.5))", {i, cp::background_X(i), cp::background_Y(i)}));
    cp::background_points_count = n;
}

// Each call appends a complete block, so results of earlier searches stay readable above the new
// ones.
void write_peaks_window(int n) {
    list_block("Automatic peaks search results:",
               "! peak    peak_position   peak_intensity   background");
    for (int i = 1; i <= n && i <= cp::position_pic.size(); ++i)
        seam::text_window_line(
            peak_list_window,
            rt::write_fmt("(2x,i3,3(2x,f12.5))",
                          {i, cp::position_pic(i), cp::intensite_pic(i), cp::background_pic(i)}));
}

// Uses the same window as write_peaks_window, so both lists appear in the order of the calls.
void write_selected_points_window(int n) {
    list_block("Points selection:", "! peak    peak_position   peak_intensity");
    for (int i = 1; i <= n && i <= cp::select_point_X.size(); ++i)
        seam::text_window_line(peak_list_window,
                               rt::write_fmt("(2x,i3,2(2x,f12.5))",
                                             {i, cp::select_point_X(i), cp::select_point_Y(i)}));
}

} // namespace curvista_render
