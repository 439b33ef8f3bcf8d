// The store of a render test: small dimensions, defaults, and patterns from points.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render_test {

namespace cp = curvista_params;

// A folder of curvista's own for a test of its window: `file` copied into it from `from`, the
// working folder while the test runs, with the plotter's settings folder inside it; leave()
// puts the working folder and the settings back.
struct Curvista_Folder {
    std::filesystem::path root, here;
    void enter(const std::filesystem::path &folder, const std::string &file,
               const std::filesystem::path &from) {
        namespace fs = std::filesystem;
        root = folder;
        fs::create_directories(root / "plotter");
        fs::copy_file(from, root / file);
        here = fs::current_path();
        fs::current_path(root);
        setenv("CURVISTA", (root / "plotter").c_str(), 1);
        setenv("KESTRAND", (root / "plotter").c_str(), 1);
    }
    void leave() const {
        unsetenv("CURVISTA");
        unsetenv("KESTRAND");
        std::filesystem::current_path(here);
    }
};

// The window's side of the redraw and of the mouse modes (tool bars, menus, status bar,
// viewers), which the plot tests do not look at.
inline void window_stand_ins() {
    namespace r = curvista_render;
    r::Hooks &h = r::hooks();
    h.zoom_buttons = h.hkl_font_entry = [](bool) {};
    h.toolbar_state = [] {};
    h.install_mouse_mode = [](lkrn_realwin::Window, int) {};
    h.launch_appli = [](std::string_view) {};
    r::Mouse_Hooks &m = r::mouse_hooks();
    m.coordinates = [](std::string_view, std::string_view) {};
    m.general_status_bar = m.hkl_button_pressed = [] {};
    m.menu_state = [](int, int) {};
    m.pop_up_menu = [](std::span<lkrn_realwin::Menu_Item_Type>, int, int) {};
}

// The flags of the plot that tests change, as a fresh start has them.
inline void reset_plot_flags() {
    namespace r = curvista_render;
    cp::NPAT = 0;
    cp::nb_extra_patterns = 0;
    cp::zoom_active = cp::fixed_limits = cp::keep_plot_window = false;
    cp::error_bars_on = false;
    cp::microstructure_plot = cp::prf_on_screen = false;
    cp::nb_excluded_regions = 0;
    cp::ascending_plot_order = true;
    cp::success_flag = 1;
    cp::write_file_names = false;
    // What the settings file and earlier tests set.
    cp::sigma_arrays = cp::lines_3d = false;
    cp::hidden_parts_shown = true;
    cp::kestrand_prf_read = cp::rietveld_file_loaded = cp::rietan_pat_read = cp::jana_prf_read =
        cp::powder_cif_read = cp::reflexions_file_loaded = cp::reflexion_texts_from_file = false;
    cp::marker_changed = cp::color_changed = cp::style_changed = cp::pen_width_changed = false;
    cp::frame_line_thickness = 3;
    cp::major_x_tics_thickness = cp::major_y_tics_thickness = 3;
    cp::minor_x_tics_thickness = cp::minor_y_tics_thickness = 1;
    cp::major_x_tics_length = cp::major_y_tics_length = 4;
    cp::minor_x_tics_length = cp::minor_y_tics_length = 3;
    cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 5;
    cp::grid_x = cp::grid_y = false;
    cp::write_x_grad = cp::write_y_grad = true;
    cp::x_grad_auto = cp::y_grad_auto = true;
    cp::x_grad_min_auto = cp::x_grad_max_auto = cp::y_grad_min_auto = cp::y_grad_max_auto = true;
    for (int &f : cp::zoom_dialog_flags)
        f = 1;
    cp::frame_width_setting = cp::frame_size_y = 0.7f;
    cp::plot_background_colour = 0xFFFFFF;
    cp::x_space = 1;
    r::x_extra_minor = r::y_extra_minor = false;
    r::x_grad_min_user = r::x_grad_max_user = r::y_grad_min_user = r::y_grad_max_user = 0;
    r::style_set_by_user = r::marker_set_by_user = false;
    r::write_positions = r::write_d_in_search = r::auto_search_shown = false;
    r::draw_zero_difference = r::draw_horizontal_line = r::draw_vertical_line = false;
    r::column_extent_lines = true;
    r::seq_parameter_plot = r::seq_hkl_plot = r::seq_dist_plot = r::seq_mic_plot = false;
    r::plot_f2calc_f2obs = false;
    r::show_excluded_points = false;
}

// Fresh arrays of 6 patterns of `points` points, the start-up defaults and fresh flags.
inline void fresh_store(int points = 2000) {
    cp::Max_Patterns = 6;
    cp::Max_Points = points;
    cp::Max_Refl = 100;
    cp::allocate_arrays();
    curvista_defaults::init_param();
    reset_plot_flags();
    window_stand_ins();
}

// Pattern NPAT + 1 from its points, drawn.
inline int add_pattern(const std::vector<float> &x, const std::vector<float> &y) {
    const int k = ++cp::NPAT;
    cp::nombre_de_points(k) = static_cast<int>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        cp::X(static_cast<int>(i) + 1, k) = x[i];
        cp::Y(static_cast<int>(i) + 1, k) = y[i];
    }
    cp::trace_pattern(k) = true;
    return k;
}

} // namespace curvista_render_test
