// The zoom mode of the main window: box zoom, right click out, the coordinate read-out, the
// locked cursor, the watched profile file; the conversions every mouse mode shares; and the
// kit's routines that hand the events, in window fractions, to the current mode.
#include <cmath>

#include "library/runtime/format.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;

// The static is built at the first call, so hooks can be installed from any start-up code whatever
// the order of initialisation. The callbacks are empty until then.
Mouse_Hooks &mouse_hooks() {
    static Mouse_Hooks h;
    return h;
}

// Turns a plot value into a window fraction. X is left unclamped, so a point off the plot stays
// away from the pointer in the picking tests; Y is held inside the frame.
void get_coord_pixel(std::string_view axis, float value, float &position) {
    if (axis.empty())
        return;
    if (axis[0] == 'X') {
        position = (value - x_min_plot) * x_scale + cp::frame_x_left;
    } else if (axis[0] == 'Y') {
        // Window y grows downwards. With the bottom at 0.9, y_min_plot = 0 and a scale of 0.008,
        // the value 50 lands at 0.5, and 200 would land at -0.7 and is brought back to
        // frame_y_top.
        position = frame_y_bottom - (value - y_min_plot) * y_scale;
        position = std::min(std::max(position, frame_y_top), frame_y_bottom);
    }
}

// Nothing is clamped here: a position beyond the frame gives a value beyond the axis limits, which
// is how the callers recognise it. A y that get_coord_pixel clamped does not come back as the
// original value.
void get_position_curseur(std::string_view axis, float position, float &value) {
    if (axis.empty())
        return;
    if (axis[0] == 'X')
        value = (position - cp::frame_x_left) / x_scale + x_min_plot;
    else if (axis[0] == 'Y')
        value = (frame_y_bottom - position) / y_scale + y_min_plot;
}

namespace {

std::string fmt(std::string_view f, const rt::OutList &items) {
    return rt::write_fmt(f, items);
}

// Outside the axis limits, a not-a-number included.
bool outside(float x, float y) {
    // A value exactly on a limit counts as outside, unlike in inside_axis_limits. The negated
    // tests matter: a comparison with a not-a-number is false, so turning them into <= and >=
    // would let it through.
    return !(x > x_min_plot && x < x_max_plot) || !(y > y_min_plot && y < y_max_plot);
}

// Removes blanks only, at both ends; a text of blanks alone becomes empty. For "  12.5 " the first
// and last kept positions are 2 and 5, so 4 characters are returned.
std::string trimmed(std::string s) {
    const auto a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The intensity behind a y of the log or square-root scale.
bool intensity_of(float y, float &i) {
    // Undoes the scale: a plotted y of 3 is an intensity of 9 on the square-root scale and about
    // 20.09 on the logarithmic one. On other scales the result is false and i is untouched.
    if (cp::y_scale_log)
        i = std::exp(y);
    else if (cp::y_scale_sqrt)
        i = y * y;
    else
        return false;
    return true;
}

void show_status(const std::string &x, const std::string &y) {
    curvista_hooks::call("coordinates", mouse_hooks().coordinates, x, y);
}

} // namespace

// Works only on the numbers and writes only the two strings, without needing a window. Outside the
// axis limits the labels stay but lose their values, so no old reading remains beside them.
void coordinate_texts(float px, float py, std::string &x_text, std::string &y_text) {
    float x = 0, y = 0;
    get_position_curseur("X", px, x);
    get_position_curseur("Y", py, y);
    if (outside(x, y)) {
        x_text = "X = ";
        y_text = "Y = ";
        return;
    }
    // A single-crystal plot has no d of its own: an earlier plot's is not shown.
    if (cp::x_space == 1 && cp::data_2theta && cp::wave_length_known && !cp::prf_on_screen) {
        // Bragg's law, d = wavelength / (2 sin theta). x is 2-theta in degrees, so x * pi / 360 is
        // theta in radians: at x = 60 the sine is 0.5 and d equals the wavelength. Up to 0.1
        // degree the fixed 99 avoids dividing by a sine near zero.
        const float d =
            x > 0.1f ? cp::wave_length / (2.0f * std::sin(x * 3.14159265f / 360.0f)) : 99.0f;
        // \xB0 is the degree sign in the single-byte Latin code pages. As a lone byte it is not
        // valid UTF-8.
        x_text = "2Th = " + fmt("(F12.5)", {x}) + " (\xB0)  [d=" + fmt("(F10.5)", {d}) +
                 " A (wl = " + fmt("(F10.5)", {cp::wave_length}) + " A)]";
    } else {
        x_text = "X = " + fmt("(F12.5)", {x});
    }
    float i = 0;
    if (cp::y_scale_linear)
        y_text = "Y = " + fmt("(G12.5)", {y});
    else if (intensity_of(y, i))
        y_text = "Y = " + fmt("(G12.5)", {y}) + " / I = " + fmt("(G12.5)", {i});
}

bool inside_axis_limits(float x, float y) {
    // The tolerance is a hundred-thousandth of the axis range: on an axis of length 100 a value
    // may pass either limit by 0.001. A not-a-number fails the comparisons and is refused.
    const float ex = 1e-5f * std::abs(x_max_plot - x_min_plot);
    const float ey = 1e-5f * std::abs(y_max_plot - y_min_plot);
    return x >= x_min_plot - ex && x <= x_max_plot + ex && y >= y_min_plot - ey &&
           y <= y_max_plot + ey;
}

void affichage_coordonnees(float px, float py) {
    coordinate_texts(px, py, x_status_text, y_status_text);
    show_status(x_status_text, y_status_text);
}

// Like affichage_coordonnees, but without the d value, and with the two texts also drawn in the
// plot's top left corner when there is a context. With a null gc only the status bar is updated.
void affichage_coordonnees_point(rw::Graphics_Context *gc, float px, float py) {
    static std::string xt, yt;
    float x = 0, y = 0;
    get_position_curseur("X", px, x);
    get_position_curseur("Y", py, y);
    float i = 0;
    if (outside(x, y)) {
        xt = "X = ";
        yt = "Y = ";
    } else {
        xt = "X = " + trimmed(fmt("(F12.5)", {x}));
        if (cp::y_scale_linear)
            yt = "Y = " + trimmed(fmt("(G12.5)", {y}));
        else if (intensity_of(y, i))
            yt = "Y = " + trimmed(fmt("(G12.5)", {y})) + " / I = " + trimmed(fmt("(G12.5)", {i}));
    }
    show_status(xt, yt);
    if (!gc)
        return;
    std::string y_shown = cp::y_scale_linear ? yt : trimmed(yt);
    // The padding makes the text at least as wide as a longer one drawn earlier at this place, so
    // that no end of it stays visible. resize also cuts a text beyond 48 characters.
    if (cp::y_scale_linear)
        y_shown.resize(48, ' ');
    rw::draw_text(*gc, trimmed(xt), cp::frame_x_left + 0.025f, frame_y_top + 0.025f,
                  cp::x_legend_color, cp::plot_background_colour);
    rw::draw_text(*gc, y_shown, cp::frame_x_left + 0.025f, frame_y_top + 0.045f, cp::x_legend_color,
                  cp::plot_background_colour);
}

namespace {

// Gives a marker colour that differs from the curve's: 255 for most curves, and 255 * 65536 for a
// curve that is itself 255.
int contrast_of(int colour) {
    return colour == 255 ? 255 * 65536 : 255;
}

// The marker pattern takes the wavelength or the time-of-flight constants of the data.
void marker_conversions(int m) {
    // For 2-theta data the value from pattern 1 is replaced at once by that of the last pattern.
    // Time-of-flight and energy data keep it and take p1 and p2 besides.
    cp::longueur_d_onde(m) = cp::longueur_d_onde(1);
    if (cp::data_2theta) {
        cp::longueur_d_onde(m) = cp::longueur_d_onde(cp::NPAT);
        cp::wavelength_ok = true;
    } else if (cp::data_tof || cp::data_energy) {
        cp::p1(m) = cp::p1(cp::NPAT);
        cp::p2(m) = cp::p2(cp::NPAT);
        cp::p1_ok = true;
    }
}

// trace_symbole receives no position, so the shared pen_x and pen_y have to be set before it is
// called.
void marker_at(rw::Graphics_Context &gc, float x, float y, int kind, float size, int colour) {
    get_coord_pixel("X", x, pen_x);
    get_coord_pixel("Y", y, pen_y);
    rw::select_pen(gc, pen(colour, 1));
    trace_symbole(gc, kind, size, colour);
}

} // namespace

// Moves the marker to the data point of the selected pattern nearest in reach of the pointer,
// judged by x alone. The points in tmp_X and tmp_Y remember where the last marker was drawn, so
// the next call can wipe it.
void locked_cursor_routine(rw::Graphics_Context *gc, float px, float py) {
    (void)py;
    const int k = cp::selected_pattern, m = cp::NPAT + 1;
    if (k < 1 || k > cp::NPAT)
        return;
    int found = 0;
    for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
        float wx = 0;
        get_coord_pixel("X", cp::X(i, k), wx);
        // The reach is a quarter of pick_dx: with a frame 0.8 wide, pick_dx is 0.004 and the reach
        // 0.001 of the window width. The loop does not stop at a hit, so the last point within
        // reach wins.
        if (std::abs(px - wx) > 0.25f * pick_dx)
            continue;
        found = i;
        if (cp::room_for_extra) {
            cp::X(1, m) = cp::X(i, k);
            cp::Y(1, m) = cp::Y(i, k);
            cp::pattern(m).marker_type = 5;
            cp::pattern(m).marker_size = cp::pattern(k).marker_size;
            cp::pattern(m).color = contrast_of(cp::pattern(k).color);
            marker_conversions(m);
        }
    }
    // With no point in reach the previous marker, its remembered position and the texts are left
    // as they are.
    if (found == 0)
        return;
    if (gc) {
        const cp::pattern_features &mk = cp::pattern(m);
        // The order matters. The old marker is painted over in the background colour, then the
        // data point's own symbol, damaged by that, is drawn again, and only then does the new
        // marker go on top.
        for (int j = 1; j <= nb_marked_points; ++j) {
            marker_at(*gc, cp::tmp_X(j), cp::tmp_Y(j), mk.marker_type, mk.marker_size,
                      cp::plot_background_colour);
            const cp::pattern_features &c = cp::pattern(cp::NPAT);
            marker_at(*gc, cp::tmp_X(j), cp::tmp_Y(j), c.marker_type, c.marker_size, c.color);
        }
        marker_at(*gc, cp::X(found, k), cp::Y(found, k), mk.marker_type, mk.marker_size, mk.color);
    }
    float fx = 0, fy = 0;
    get_coord_pixel("X", cp::X(found, k), fx);
    get_coord_pixel("Y", cp::Y(found, k), fy);
    // The read-out gets the position of the point found, not that of the pointer.
    affichage_coordonnees_point(gc, fx, fy);
    // Stored after the drawing, since the loop above still needs the old position to wipe the old
    // marker.
    cp::tmp_X(1) = cp::X(found, k);
    cp::tmp_Y(1) = cp::Y(found, k);
    nb_marked_points = 1;
}

namespace {

bool locked_cursor_in_use() {
    return cp::nb_data_files == 1 && cp::locked_cursor;
}

// The profile file on screen rewritten since it was read: read again, redrawn when it read.
void watch_profile_file() {
    if (!cp::kestrand_prf_read || cp::data_file.size() < 1)
        return;
    const std::string now = curvista_result_files::file_time(cp::data_file(1).full_name);
    if (now == curvista_result_files::prf_file_time)
        return;
    // The new time is noted before the read. If the read fails, the file is not tried again at
    // every mouse move but only once its time changes again.
    curvista_result_files::prf_file_time = now;
    cp::NPAT = 0;
    // data_file_name is lent to the read and put back afterwards, whether or not the read
    // succeeded.
    const std::string kept = cp::data_file_name;
    cp::data_file_name = cp::data_file(1).full_name;
    cp::current_format = 101;
    curvista_result_files::lecture_rietveld_file();
    cp::data_file_name = kept;
    if (cp::success_flag)
        dessin();
}

// Runs f on a direct-draw context that is closed again afterwards. Without a window f gets a null
// pointer, so f must accept one and still update its state.
template <class F> void on_main_window(F &&f) {
    const rw::Window w = rw::main_window();
    if (!rw::window_exists(w)) {
        f(nullptr);
        return;
    }
    rw::Graphics_Context gc = rw::start_direct_draw(w);
    f(&gc);
    rw::end_direct_draw(gc);
}

} // namespace

void zoom_event(int event, float px, float py, float x2, float y2) {
    if (event == rw::Mouse_Box_Done) {
        // The top of the box, py, gives the largest y and the bottom, y2, the smallest, because
        // window y grows downwards.
        get_position_curseur("X", px, cp::x_min_user);
        get_position_curseur("X", x2, cp::x_max_user);
        get_position_curseur("Y", y2, cp::y_min_user);
        get_position_curseur("Y", py, cp::y_max_user);
        if (cp::prf_on_screen && plot_f2calc_f2obs) {
            // This plot keeps the same limits on both axes, so the box is extended to cover both
            // ranges: x from 2 to 8 and y from 3 to 10 become 2 to 10 on each, a range of 8.
            const float lo = std::min(cp::x_min_user, cp::y_min_user);
            const float hi = std::max(cp::x_max_user, cp::y_max_user);
            cp::x_min_user = cp::y_min_user = lo;
            cp::x_max_user = cp::y_max_user = hi;
            cp::x_range = cp::y_range = hi - lo;
        }
        macros::test_min_max(cp::x_min_user, cp::x_max_user, cp::y_min_user, cp::y_max_user);
        // Must be set before dessin, which would otherwise call calcul_extrema instead of keeping
        // the limits of the box.
        cp::zoom_active = true;
        cp::x_grad_auto = cp::y_grad_auto = true;
        cp::x_grad_min_auto = cp::x_grad_max_auto = true;
        cp::y_grad_min_auto = cp::y_grad_max_auto = true;
        dessin();
    } else if (event == rw::Mouse_Right_Click) {
        single_curve_display = false;
        nb_reflexion_items = 0;
        curvista_defaults::init_grad();
        curvista_hooks::call("general_status_bar", mouse_hooks().general_status_bar);
        dessin();
    } else if (event == rw::Mouse_Left_Click) {
        zoom_left_click(px, py);
    } else if (event == rw::Mouse_Move) {
        // With the cursor locked, the read-out comes from locked_cursor_routine, which shows the
        // data point; writing the pointer's position too would compete with it.
        if (!locked_cursor_in_use())
            affichage_coordonnees(px, py);
        float x = 0;
        get_position_curseur("X", px, x);
        if (!(x >= x_min_plot && x <= x_max_plot))
            return;
        if (cp::kestrand_prf_read) {
            // The file check comes first because it may read the file again and redraw; the hover
            // search and the locked cursor then work on the new data.
            watch_profile_file();
            affichage_hkl("move", nb_reflexion_items, px, py);
        }
        if (locked_cursor_in_use())
            on_main_window([&](rw::Graphics_Context *gc) { locked_cursor_routine(gc, px, py); });
    }
}

int drag_proc(int, int, int, int, int, rw::Window window, const rw::Box &, int) {
    // The copy precedes the cancelling, which removes the mark that tells what to copy.
    rw::copy_to_clipboard(window);
    rw::cancel_drag_mark(window);
    return 0;
}

// The first flag set wins, in the order tested. The routine returned holds the mode by value, so
// after a flag changes it must be fetched and installed again to have an effect.
rw::Mouse_Proc mouse_routine() {
    using Event = void (*)(int, float, float);
    Event mode = nullptr;
    if (mode_background)
        mode = background_event;
    else if (mode_selected_points)
        mode = selected_points_event;
    else if (mode_integration)
        mode = integration_event;
    else if (mode_add_peaks)
        mode = add_peaks_event;
    else if (mode_remove_peaks)
        mode = remove_peaks_event;
    return [mode](int event, int x1, int y1, int, int, rw::Window window, const rw::Box &box, int) {
        float px = 0, py = 0;
        // A box carries its corners in box, not in x1 and y1. The editing and picking modes have
        // no use for it, so it is dropped there.
        if (event == rw::Mouse_Box_Done) {
            float qx = 0, qy = 0;
            rw::point_to_portion(window, box.x1, box.y1, px, py);
            rw::point_to_portion(window, box.x2, box.y2, qx, qy);
            if (!mode)
                zoom_event(event, px, py, qx, qy);
            return 0;
        }
        rw::point_to_portion(window, x1, y1, px, py);
        if (mode)
            mode(event, px, py);
        else
            zoom_event(event, px, py);
        return 0;
    };
}

} // namespace curvista_render
