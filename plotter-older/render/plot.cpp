// The redraw of the main window and the paint of the whole plot.
#include "plotter-older/core/hooks.h"
#include "plotter-older/render/curvista_render.h"

#include <map>
#include <tuple>

#include "plotter-older/core/seam.h"
#include "plotter-older/operations/peak_measures.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;

Hooks &hooks() {
    static Hooks h;
    return h;
}

rw::Window pen(int colour, int width, int style) {
    // The kit keeps every pen it makes: one per look, for the life of the program.
    static std::map<std::tuple<int, int, int>, rw::Window> pens;
    // try_emplace adds the placeholder 0 only for a look not yet in the map, so the pen is created
    // once. Callers share the handle and must not delete it.
    auto [it, added] = pens.try_emplace({colour, width, style}, 0);
    if (added)
        it->second = rw::create_pen(colour, width, style);
    return it->second;
}

rw::Window brush(int colour) {
    static std::map<int, rw::Window> brushes;
    auto [it, added] = brushes.try_emplace(colour, 0);
    if (added)
        it->second = rw::create_brush(colour);
    return it->second;
}

namespace {} // namespace

// With 3 patterns and 1 extra one the range is 1 to 4 by 1, or 4 to 1 by -1. Loops over it must
// use plot_step, and nb_extra_patterns has to be up to date before the call.
void set_drawing_order() {
    const int n = cp::NPAT + cp::nb_extra_patterns;
    if (cp::ascending_plot_order) {
        cp::first_drawn_pattern = 1;
        cp::last_drawn_pattern = n;
        cp::plot_step = 1;
    } else {
        cp::first_drawn_pattern = n;
        cp::last_drawn_pattern = 1;
        cp::plot_step = -1;
    }
}

namespace {

// The two-step 10 % margin: the second is taken on the range the first widened.
void widen(float &lo, float &hi) {
    // From 0 to 100, lo becomes -10 first, and hi then grows by a tenth of 110, to 111.
    lo -= 0.1f * (hi - lo);
    hi += 0.1f * (hi - lo);
}

bool window_fixed() {
    return cp::zoom_active || cp::fixed_limits;
}

int paint_main_window(rw::Window window) {
    Context gc = rw::start_autopaint(window);
    plot_patterns(gc);
    rw::end_autopaint(gc);
    return 0;
}

void draw_centroid(Context &gc) {
    static std::vector<curvista_operations::Plot_Line> lines;
    if (!curvista_operations::calcul_centroide(x_min_plot, x_max_plot, lines))
        return;
    for (const curvista_operations::Plot_Line &l : lines) {
        rw::select_pen(gc, pen(l.colour, 1));
        rw::draw_line(gc, window_x(l.x1), window_y(l.y1), window_x(l.x2), window_y(l.y2));
    }
}

} // namespace

// Prepares limits, frame, picking distances and graduations, then registers paint_main_window,
// which does the painting from this state. Anything that changes the patterns, the limits or a
// mouse mode has to be finished before the call.
void dessin() {
    set_drawing_order();
    if (window_fixed()) {
        curvista_hooks::call("zoom_buttons", hooks().zoom_buttons, true);
    } else {
        // If the extrema cannot be found, the frame and the installed paint routine stay as they
        // were.
        calcul_extrema();
        if (cp::success_flag == 0)
            return;
        curvista_hooks::call("zoom_buttons", hooks().zoom_buttons, false);
        if (cp::microstructure_plot) {
            cp::x_min_data = cp::y_min_data = cp::x_min_user = cp::y_min_user = cp::x_min_ref =
                cp::y_min_ref = 0;
        } else if (seq_parameter_plot || seq_hkl_plot || seq_dist_plot || seq_mic_plot) {
            widen(cp::x_min_data, cp::x_max_data);
            cp::x_min_user = cp::x_min_ref = cp::x_min_data;
            cp::x_max_user = cp::x_max_ref = cp::x_max_data;
        }
        // The largest sigma is added before the margin, so the bars fit inside it. With y from 100
        // to 200 and sigma_max = 10, the limits go to 90 and 210, then to 78 and 223.2.
        if (cp::error_bars_on) {
            cp::y_min_data -= cp::sigma_max;
            cp::y_max_data += cp::sigma_max;
            widen(cp::y_min_data, cp::y_max_data);
            cp::y_min_user = cp::y_min_ref = cp::y_min_data;
            cp::y_max_user = cp::y_max_ref = cp::y_max_data;
        }
    }
    curvista_hooks::call("toolbar_state", hooks().toolbar_state);
    frame_x_width = cp::prf_on_screen && plot_f2calc_f2obs ? 0.5f : cp::frame_width_setting;
    // The frame is centred: a width of 0.5 runs from 0.25 to 0.75 of the window.
    cp::frame_x_left = 0.5f - 0.5f * frame_x_width;
    frame_x_right = 0.5f + 0.5f * frame_x_width;
    frame_y_bottom = frame_y_top + cp::frame_size_y;
    // The picking distances are window fractions that scale with the frame, so they must be
    // renewed whenever its size changes.
    pick_dx = 0.005f * frame_x_width;
    pick_dy = 0.01f * cp::frame_size_y;
    new_graduations();
    cp::x_range = cp::x_max_user - cp::x_min_user;
    cp::y_range = cp::y_max_user - cp::y_min_user;
    // A negative offset stands for one not chosen yet and takes the whole range; a value of zero
    // or more is kept across redraws.
    if (cp::offset_3d_x < 0)
        cp::offset_3d_x = cp::x_range;
    if (cp::offset_3d_y < 0)
        cp::offset_3d_y = cp::y_range;
    // An open reflection list follows the new plot.
    if (curvista_seam::window_exists(hkl_list_window))
        liste_hkl();
    single_curve_display = false;
    background_picking = false;
    const rw::Window window = rw::main_window();
    // Without a window the work stops here, with limits and frame already computed, so the mouse
    // conversions can still be used.
    if (!rw::window_exists(window))
        return;
    static rw::Window background = 0;
    if (!background)
        background = rw::create_brush(cp::background_colour);
    rw::redefine_window(window, background, paint_main_window);
    const bool picking = mode_background || mode_selected_points || mode_integration ||
                         cp::mode_peak_fit || mode_add_peaks || mode_remove_peaks;
    static const rw::Window cross = rw::load_cursor("cross"), arrow = rw::load_cursor("arrow");
    cp::main_cursor = picking ? cross : arrow;
    rw::set_cursor(window, cp::main_cursor);
    // The two masks differ by 0x8000, the event of a finished zoom box, which is thus asked for
    // only when no picking mode is on.
    curvista_hooks::call("install_mouse_mode", hooks().install_mouse_mode, window,
                         picking ? 0x1A00 : 0x9A00);
}

// Later items cover earlier ones: the background fill must come first, and the frame is drawn
// after the points.
void plot_patterns(Context &gc) {
    rw::select_pen(gc, pen(cp::plot_background_colour, 1));
    rw::select_brush(gc, brush(cp::plot_background_colour));
    rw::fill_rectangle(gc, cp::frame_x_left, frame_y_top, frame_x_right, frame_y_bottom);
    trace_des_points(gc);
    new_trace_cadre(gc);
    if (cp::prf_on_screen && plot_f2calc_f2obs && cp::draw_diagonal) {
        int w = 0, h = 0;
        rw::context_size(gc, w, h);
        // In screen pixels: the kit widens the pen by the page's resolution.
        const double screen_w = w * 96.0 / rw::context_resolution(gc);
        // The width is a thousandth of the page width in 96-per-inch pixels, rounded, and at least
        // 1: 9600 pixels at 300 per inch count as 3072 and give a pen of 3.
        rw::select_pen(gc, pen(255, std::max(1, static_cast<int>(0.001 * screen_w + 0.5))));
        rw::draw_line(gc, frame_x_right, frame_y_top, cp::frame_x_left, frame_y_bottom);
    }
    if (draw_zero_difference)
        trace_zero_difference(gc);
    if (draw_horizontal_line)
        trace_ligne_horizontale(gc);
    if (draw_vertical_line)
        trace_ligne_verticale(gc);
    display_legendes(gc);
    if (cp::nb_data_files > cp::max_write_filenames)
        cp::write_file_names = false;
    // Tested after the file count, so for a loaded Rietveld file its own setting decides, even
    // with many files.
    if (cp::rietveld_file_loaded)
        cp::write_file_names = cp::write_prf_filename;
    if (cp::write_file_names)
        display_file_name(gc);
    const bool texts = cp::reflexion_texts_from_file || write_positions || write_d_in_search;
    if (texts)
        display_reflexion_text(gc);
    curvista_hooks::call("hkl_font_entry", hooks().hkl_font_entry, texts);
    if (show_centroid)
        draw_centroid(gc);
}

} // namespace curvista_render
