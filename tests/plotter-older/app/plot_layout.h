// Whether a command redrew the plot: a redraw lays the frame out again over the patterns held,
// its X and Y ranges taken from the limits it has just set. Forget the layout before the
// command, then ask.
#pragma once

#include "plotter-older/core/curvista_params.h"

namespace lkrn_test_support {

// The plot as a fresh start has it: no window held by a zoom, a layout file or a command
// file's limits, and no failed read pending (no reset clears these).
inline void fresh_plot_state() {
    namespace cp = curvista_params;
    cp::zoom_active = cp::fixed_limits = cp::keep_plot_window = false;
    cp::success_flag = 1;
}

inline void forget_plot_layout() {
    curvista_params::x_range = curvista_params::y_range = -1.0f;
}

// The frame spans the limits the redraw set, and they hold every plotted point of pattern k
// (0: no pattern looked at).
inline bool plot_laid_out(int k = 0) {
    namespace cp = curvista_params;
    if (cp::x_range <= 0 || cp::y_range <= 0 || cp::x_range != cp::x_max_user - cp::x_min_user ||
        cp::y_range != cp::y_max_user - cp::y_min_user)
        return false;
    if (k > 0)
        for (int i = 1; i <= cp::nombre_de_points(k); ++i)
            if (cp::X(i, k) < cp::x_min_user || cp::X(i, k) > cp::x_max_user ||
                cp::Y(i, k) < cp::y_min_user || cp::Y(i, k) > cp::y_max_user)
                return false;
    return true;
}

} // namespace lkrn_test_support
