// The mouse tests' seam: text windows kept as titles and lines, message boxes recorded; and
// the plot window set up from given limits.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plotter-older/core/seam.h"
#include "plotter-older/render/mouse_modes.h"
#include "tests/plotter-older/render/render_test.h"

namespace curvista_mouse_test {

namespace cp = curvista_params;
namespace r = curvista_render;

struct Text_Window {
    std::string title;
    std::vector<std::string> lines;
    bool open = true;
};

struct Screen {
    std::map<int, Text_Window> windows;
    std::vector<std::string> boxes;
    int redraws = 0;
    int next = 100;

    // The open window of this title (nullptr when none).
    Text_Window *titled(const std::string &title) {
        for (auto &[h, w] : windows)
            if (w.open && w.title == title)
                return &w;
        return nullptr;
    }
    int open_count() const {
        int n = 0;
        for (const auto &[h, w] : windows)
            n += w.open;
        return n;
    }
};

inline Screen &screen() {
    static Screen s;
    return s;
}

// The seam on the recorder, the mouse state back to its start.
inline void install_screen() {
    screen() = {};
    cp::allocate_tmp_arrays();
    curvista_seam::Seam s;
    s.create_text_window = [](std::string_view title, float, float, float, float, std::string_view,
                              int) {
        const int h = screen().next++;
        screen().windows[h] = {std::string(title), {}, true};
        return h;
    };
    s.text_window_line = [](int w, std::string_view line) {
        if (screen().windows.count(w))
            screen().windows[w].lines.emplace_back(line);
    };
    s.window_exists = [](int w) { return screen().windows.count(w) && screen().windows[w].open; };
    s.destroy_window = [](int w) {
        if (screen().windows.count(w))
            screen().windows[w].open = false;
    };
    s.message_box = [](std::string_view text, std::string_view, int) {
        screen().boxes.emplace_back(text);
        return curvista_seam::IDOK;
    };
    s.redraw = [] { ++screen().redraws; };
    curvista_seam::install(s);
    curvista_render_test::window_stand_ins();
    r::nb_marked_points = r::nb_work_points = 0;
    r::nb_reflexion_items = 0;
    r::search_peak_list = r::list_on_pattern_2 = r::crystallinity_pending = false;
    r::background_points_window = r::selected_points_window = r::peak_list_window = 0;
    r::file_infos_window = r::hkl_list_window = r::positions_window = 0;
    r::reflexions_window = r::reflexions_zlt_window = 0;
    r::mode_background = r::mode_selected_points = r::mode_integration = false;
    r::mode_add_peaks = r::mode_remove_peaks = false;
    r::colour_ticks_by_phase = r::reflexion_label_only = r::prf_kind_5_reflexions = false;
    r::background_picking = r::point_picking = false;
    cp::background_points_count = cp::selected_points_count = cp::nb_peaks = 0;
    cp::peaks_present = cp::background_present = false;
    cp::zlt_file = cp::locked_cursor = false;
    cp::y_scale_linear = true;
    cp::y_scale_log = cp::y_scale_sqrt = cp::y_scale_q2 = false;
}

// The plot window fixed to these limits, the mapping of a redraw without a window.
inline void window(float x0, float x1, float y0, float y1) {
    cp::zoom_active = true;
    cp::x_min_user = x0, cp::x_max_user = x1, cp::y_min_user = y0, cp::y_max_user = y1;
    cp::x_min_data = x0, cp::x_max_data = x1, cp::y_min_data = y0, cp::y_max_data = y1;
    cp::x_grad_auto = cp::y_grad_auto = true;
    r::dessin();
}

// The window fractions of a data point.
inline float px_of(float x) {
    float p = 0;
    r::get_coord_pixel("X", x, p);
    return p;
}
inline float py_of(float y) {
    float p = 0;
    r::get_coord_pixel("Y", y, p);
    return p;
}

} // namespace curvista_mouse_test
