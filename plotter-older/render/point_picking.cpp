// The point-picking modes: background points, selected points and integration limits, each
// picked pattern drawn as a pattern of its own and listed in its window.
#include <string>

#include "library/runtime/format.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/peak_measures.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

void data_point(float px, float py, float &x, float &y) {
    get_position_curseur("X", px, x);
    get_position_curseur("Y", py, y);
}

void menu(int id, int state) {
    curvista_hooks::call("menu_state", mouse_hooks().menu_state, id, state);
}

// The patterns painted again over the plot (only the last while a picking flag is set).
void paint_over(bool whole) {
    // With no main window there is nothing to paint on, and the picked data stay stored for the
    // next full drawing.
    const rw::Window w = rw::main_window();
    if (!rw::window_exists(w))
        return;
    // Each start_autopaint() is matched by the end_autopaint() below; a return added between them
    // would leave the context open.
    rw::Graphics_Context gc = rw::start_autopaint(w);
    if (whole)
        plot_patterns(gc);
    else
        trace_des_points(gc);
    rw::end_autopaint(gc);
}

// Holds references, so freeing and allocating through the pair acts on the real arrays.
struct Array_Pair {
    cp::Array1<float> &first, &second;
};

// What differs between the background and the selected-points modes. The struct is passed by
// value, but its flags, count, window and lists are references, so a handler that writes to m
// changes the shared state itself. background chooses the legend, marker, window title and closing
// steps.
struct List_Mode {
    bool &picking;
    bool &mode;
    int &count;
    int &window;
    Array_Pair lists;
    bool background;
};

// Adds one point to the list. The point goes into pattern NPAT, which is styled, drawn over the
// existing plot and written as a line in the list window. A click outside the axes raises the
// picking flag but adds nothing.
void list_left_click(List_Mode m, float px, float py) {
    m.picking = true;
    float x = 0, y = 0;
    data_point(px, py, x, y);
    if (!inside_axis_limits(x, y))
        return;
    // The first point opens a new pattern: with NPAT at 3 it becomes 4, and later clicks keep
    // filling column 4 while n goes 2, 3 and so on.
    const int n = m.count + 1;
    if (n == 1)
        ++cp::NPAT;
    m.count = n;
    if (!cp::room_for_extra)
        return;
    const int k = cp::NPAT;
    cp::nb_extra_patterns = 0;
    cp::X(n, k) = x;
    cp::Y(n, k) = y;
    cp::nombre_de_points(k) = n;
    cp::trace_pattern(k) = true;
    // f refers to the stored default features of pattern k; they are edited there and then copied
    // into pattern(k) below, so both hold the same style.
    cp::pattern_features &f = cp::set_pattern(k);
    if (m.background) {
        cp::data_file(k).legend = cp::data_file(k).name = "background_points";
        f.color = 32768;
        f.marker_type = 5;
        f.marker_size = 3.0f;
        f.style = 1;
    } else {
        cp::data_file(k).legend = cp::data_file(k).name = "selected_points";
        // A marker or colour the user has changed is kept. Otherwise size 0 with style 4 gives a
        // vertical line at each point and no symbol.
        if (!cp::marker_changed) {
            f.marker_type = 1;
            f.marker_size = 0.0f;
            f.style = 4;
        }
        if (!cp::color_changed)
            f.color = 32768;
    }
    cp::pattern(k) = f;
    cp::ascending_plot_order = true;
    set_drawing_order();
    paint_over(false);
    // A window left from an earlier series is closed at the first point, so the new list starts
    // empty; it is created again just below.
    if (n == 1 && seam::window_exists(m.window)) {
        seam::destroy_window(m.window);
        m.window = 0;
    }
    const std::string line = m.background ? rt::write_fmt("(1X,I6,2(2X,F12.5))", {n, x, y})
                                          : rt::write_fmt("(2(2X,F12.5))", {x, y});
    if (!seam::window_exists(m.window))
        m.window = seam::create_text_window(
            m.background ? "Selected background points" : "Selected points:", 0.75f,
            m.background ? 0.0f : 0.02f, 0.25f, 0.3f, "courier", 8);
    seam::text_window_line(m.window, line);
    if (cp::kestrand_prf_read)
        cp::longueur_d_onde(k) = cp::longueur_d_onde(1);
}

// Ends the picking: copies the points from the pattern into the mode's own arrays, resets the
// menus and redraws everything. The pattern itself stays in column NPAT.
void list_right_click(List_Mode m) {
    m.picking = false;
    m.mode = false;
    if (m.background)
        cp::fixed_limits = false;
    const int n = m.count, k = cp::NPAT;
    // Both arrays are freed first, then allocated to exactly n, so a shorter series keeps nothing
    // of a longer one before it.
    m.lists.first.free();
    m.lists.second.free();
    m.lists.first.allocate(n);
    m.lists.second.allocate(n);
    if (cp::room_for_extra && k >= 1)
        for (int i = 1; i <= n && i <= cp::nombre_de_points(k); ++i) {
            m.lists.first(i) = cp::X(i, k);
            m.lists.second(i) = cp::Y(i, k);
        }
    curvista_hooks::call("general_status_bar", mouse_hooks().general_status_bar);
    if (m.background)
        curvista_defaults::init_grad();
    for (int id : {113, 417, 418, 419})
        menu(id, 0);
    if (!m.background)
        menu(801, 0);
    // Runs once per request, since the flag is dropped afterwards. Points may be clicked in any
    // order, so they are first sorted by ascending X, with each Y following its X.
    if (m.background && crystallinity_pending) {
        math::classement_par_ordre_croissant<std::string, float, float>(m.lists.first.all(),
                                                                        m.lists.second.all(), n);
        curvista_operations::crystallinity_rate(background_points_window);
        crystallinity_pending = false;
    }
    dessin();
}

void list_event(List_Mode m, int event, float px, float py) {
    // Refreshed at every event, because the user limits may have changed since the last one.
    cp::x_range = cp::x_max_user - cp::x_min_user;
    cp::y_range = cp::y_max_user - cp::y_min_user;
    if (event == rw::Mouse_Move)
        affichage_coordonnees(px, py);
    else if (event == rw::Mouse_Left_Click)
        list_left_click(m, px, py);
    else if (event == rw::Mouse_Right_Click)
        list_right_click(m);
}

} // namespace

void background_event(int event, float px, float py) {
    // The initialiser follows the field order of List_Mode; the two flags are both bool and the
    // two integers both int, so a swapped pair would still compile.
    list_event({background_picking,
                mode_background,
                cp::background_points_count,
                background_points_window,
                {cp::background_X, cp::background_Y},
                true},
               event, px, py);
}

void selected_points_event(int event, float px, float py) {
    list_event({point_picking,
                mode_selected_points,
                cp::selected_points_count,
                selected_points_window,
                {cp::select_point_X, cp::select_point_Y},
                false},
               event, px, py);
}

// The first valid left click sets one limit, the second sets the other and starts the integration,
// and a right click leaves the mode. The count returns to 0 after a pair, so the next click begins
// a new pair.
void integration_event(int event, float px, float py) {
    if (event == rw::Mouse_Move) {
        affichage_coordonnees(px, py);
    } else if (event == rw::Mouse_Left_Click) {
        float x = 0, y = 0;
        data_point(px, py, x, y);
        if (!inside_axis_limits(x, y))
            return;
        const int c = ++cp::selected_points_count;
        if (!cp::room_for_extra)
            return;
        // The limits are drawn in the column after the last pattern, announced by
        // nb_extra_patterns, and NPAT does not change.
        const int m = cp::NPAT + 1, k = cp::selected_pattern;
        cp::nb_extra_patterns = 1;
        // A reference, so the index found, and its correction for the first limit, stay in
        // last_limit_index after the call.
        int &i = last_limit_index;
        macros::determine_indice(x, i);
        if (c == 1) {
            // Left of the first point the limit is the first point, not one before it.
            i = std::max(1, i - 1);
            first_limit_index = i;
        } else {
            second_limit_index = i;
        }
        // X is taken from the data point at the index found, so the mark sits on a real abscissa;
        // Y stays where the user clicked.
        cp::X(c, m) = cp::X(i, k);
        cp::Y(c, m) = y;
        cp::nombre_de_points(m) = c;
        cp::data_file(m).legend = cp::data_file(m).name = "integration_limits";
        cp::pattern_features &f = cp::pattern(m);
        if (!cp::marker_changed) {
            f.marker_type = 5;
            f.marker_size = 2.5f;
        }
        if (!cp::color_changed)
            f.color = 255;
        f.style = 1;
        cp::trace_pattern(m) = true;
        set_drawing_order();
        paint_over(true);
        if (c == 2) {
            // The operation puts its copies in order; the limits picked stay as they are.
            int i1 = first_limit_index, i2 = second_limit_index;
            curvista_operations::calcul_integration(i1, i2);
            mode_selected_points = false;
            cp::selected_points_count = 0;
        }
    } else if (event == rw::Mouse_Right_Click) {
        // Leaving the mode also cancels any zoom: the user limits go back to the full data range
        // before the redraw.
        cp::x_min_user = cp::x_min_data;
        cp::x_max_user = cp::x_max_data;
        cp::y_min_user = cp::y_min_data;
        cp::y_max_user = cp::y_max_data;
        cp::zoom_active = false;
        mode_selected_points = false;
        cp::nb_extra_patterns = 0;
        mode_integration = false;
        curvista_operations::close_integration();
        curvista_hooks::call("general_status_bar", mouse_hooks().general_status_bar);
        dessin();
    }
}

} // namespace curvista_render
