// The data extrema and the plot window fitted to them.
#include "plotter-older/render/curvista_render.h"

#include <algorithm>

#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/refinement_plot.h"

namespace curvista_render {

namespace cp = curvista_params;

namespace {

// The drawn slots in drawing order, bounded by what the store holds.
template <class F> void each_plotted(F &&f) {
    // Callers run set_drawing_order first. A positive plot_step counts up to last_drawn_pattern,
    // any other counts down to it; slots outside 1..n are skipped without ending the loop.
    const int n = cp::trace_pattern.size();
    for (int k = cp::first_drawn_pattern;
         cp::plot_step > 0 ? k <= cp::last_drawn_pattern : k >= cp::last_drawn_pattern;
         k += cp::plot_step)
        if (k >= 1 && k <= n)
            f(k);
}

// With show_excluded_points set, excluded points count in the extrema like the rest.
bool hidden_excluded(int i, int k) {
    if (cp::nb_excluded_regions <= 0 || show_excluded_points)
        return false;
    int flag = 0;
    curvista_operations::test_zone_exclue(i, k, flag);
    return flag != 0;
}

int point_count(int k) {
    return std::clamp(cp::nombre_de_points(k), 0, cp::X.extent1());
}

// The sigma column of pattern k: its own with one column per pattern, else the single one.
int sigma_column(int k) {
    return cp::sigma_arrays ? k : 1;
}

// Checked before sigY is read, since the array may be unallocated or have fewer columns than there
// are patterns.
bool has_sigma_column(int k) {
    return cp::sigY.allocated() && sigma_column(k) <= cp::sigY.extent2();
}

} // namespace

// Works in passes: extrema of each drawn pattern, their union, then the user and reference
// windows, and last the largest sigma. The later passes rely on the values left by the earlier
// ones.
void calcul_extrema() {
    set_drawing_order();
    cp::x_min_data = cp::y_min_data = 1.0E9f;
    cp::x_max_data = cp::y_max_data = -1.0E9f;
    each_plotted([](int k) {
        // Set before the trace test, so a pattern that is switched off, or has no visible point,
        // ends with its minimum above its maximum.
        cp::Xmin(k) = cp::Ymin(k) = 1.0E9f;
        cp::Xmax(k) = cp::Ymax(k) = -1.0E9f;
        if (!cp::trace_pattern(k))
            return;
        for (int i = 1, n = point_count(k); i <= n; ++i) {
            if (hidden_excluded(i, k))
                continue;
            const float x = cp::X(i, k), y = cp::Y(i, k);
            // Four separate tests, because the first visible point has to replace both the minimum
            // and the maximum.
            if (x < cp::Xmin(k))
                cp::Xmin(k) = x;
            if (x > cp::Xmax(k))
                cp::Xmax(k) = x;
            if (y < cp::Ymin(k))
                cp::Ymin(k) = y;
            if (y > cp::Ymax(k))
                cp::Ymax(k) = y;
        }
    });
    each_plotted([](int k) {
        if (!cp::trace_pattern(k))
            return;
        // A traced pattern without visible points still holds 1.0E9 and -1.0E9, which leave the
        // union unchanged.
        cp::x_min_data = std::min(cp::x_min_data, cp::Xmin(k));
        cp::y_min_data = std::min(cp::y_min_data, cp::Ymin(k));
        cp::x_max_data = std::max(cp::x_max_data, cp::Xmax(k));
        cp::y_max_data = std::max(cp::y_max_data, cp::Ymax(k));
    });
    // Still inverted means that no point was visible; x then gets a default range of -10 to 130,
    // while y goes on to test_min_max as it is.
    if (cp::x_min_data > cp::x_max_data) {
        cp::x_min_data = -10.0f;
        cp::x_max_data = 130.0f;
    }
    if (!cp::keep_plot_window) {
        cp::x_min_user = cp::x_min_data;
        cp::x_max_user = cp::x_max_data;
        cp::y_min_user = cp::y_min_data;
        cp::y_max_user = cp::y_max_data;
        // This plot gets the same range on both axes: x 0 to 120 with y 5 to 100 gives 0 to 120
        // for each.
        if (cp::prf_on_screen && plot_f2calc_f2obs) {
            const float lo = std::min(cp::x_min_user, cp::y_min_user);
            const float hi = std::max(cp::x_max_user, cp::y_max_user);
            cp::x_min_user = cp::y_min_user = lo;
            cp::x_max_user = cp::y_max_user = hi;
        }
    }
    macros::test_min_max(cp::x_min_user, cp::x_max_user, cp::y_min_user, cp::y_max_user);
    macros::test_min_max(cp::x_min_data, cp::x_max_data, cp::y_min_data, cp::y_max_data);
    // The reference window is filled only while its x limits are inverted, so later calls keep the
    // first one. It copies the user window after test_min_max has run on it.
    if (cp::x_min_ref > cp::x_max_ref) {
        cp::x_min_ref = cp::x_min_user;
        cp::x_max_ref = cp::x_max_user;
        cp::y_min_ref = cp::y_min_user;
        cp::y_max_ref = cp::y_max_user;
        if (cp::y_min_ref > cp::y_max_ref) {
            cp::y_min_ref = cp::y_min_user;
            cp::y_max_ref = cp::y_max_user;
        }
    }
    if (cp::error_bars_on) {
        // Excluded points count here too. If no drawn pattern has a sigma column, sigma_max stays
        // at -1.0E9.
        cp::sigma_max = -1.0E9f;
        each_plotted([](int k) {
            if (!cp::trace_pattern(k) || !has_sigma_column(k))
                return;
            const int c = sigma_column(k);
            for (int i = 1, n = point_count(k); i <= n; ++i)
                cp::sigma_max = std::max(cp::sigma_max, cp::sigY(i, c));
        });
    }
}

// Refreshes y only: the x extrema, the limits per pattern and the reference window are left as
// calcul_extrema set them.
void calcul_yextrema() {
    set_drawing_order();
    cp::y_min_data = 1.0E9f;
    cp::y_max_data = -1.0E9f;
    each_plotted([](int k) {
        if (!cp::trace_pattern(k))
            return;
        for (int i = 1, n = point_count(k); i <= n; ++i) {
            if (hidden_excluded(i, k))
                continue;
            cp::y_min_data = std::min(cp::y_min_data, cp::Y(i, k));
            cp::y_max_data = std::max(cp::y_max_data, cp::Y(i, k));
        }
    });
    macros::test_min_max(cp::x_min_data, cp::x_max_data, cp::y_min_data, cp::y_max_data);
    if (!cp::keep_plot_window) {
        cp::y_min_user = cp::y_min_data;
        cp::y_max_user = cp::y_max_data;
    }
}

// Fits y to the points lying strictly between the user x limits; a point exactly on a limit is not
// counted. It writes the user window whatever keep_plot_window says, and does not test the
// excluded regions. With no point inside, y_min_user stays at 1.0E9 and y_max_user at -1.0E9.
void calcul_yextrema_range() {
    set_drawing_order();
    cp::y_min_user = 1.0E9f;
    cp::y_max_user = -1.0E9f;
    each_plotted([](int k) {
        if (!cp::trace_pattern(k))
            return;
        for (int i = 1, n = point_count(k); i <= n; ++i) {
            const float x = cp::X(i, k);
            if (x > cp::x_min_user && x < cp::x_max_user) {
                cp::y_min_user = std::min(cp::y_min_user, cp::Y(i, k));
                cp::y_max_user = std::max(cp::y_max_user, cp::Y(i, k));
            }
        }
    });
}

void check_pat_number(int n) {
    // Only 0 is refused. The result goes out through success_flag, and the box's reply through
    // message_answer.
    if (n == 0) {
        cp::message_answer = curvista_seam::message_box(
            "PATTERN NUMBER NOT DEFINED !", "Curvista message: " + cp::data_file_name,
            curvista_seam::MB_OK | curvista_seam::MB_ICONEXCLAMATION);
        cp::success_flag = 0;
        return;
    }
    cp::success_flag = 1;
}

} // namespace curvista_render
