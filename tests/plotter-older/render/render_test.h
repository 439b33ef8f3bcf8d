// The store of a render test: small dimensions, defaults, and patterns from points.
#pragma once

#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/render/curvista_render.h"

namespace curvista_render_test {

namespace cp = curvista_params;

// Fresh arrays of 6 patterns of `points` points and the start-up defaults.
inline void fresh_store(int points = 2000) {
    cp::Max_Patterns = 6;
    cp::Max_Points = points;
    cp::Max_Refl = 100;
    cp::allocate_arrays();
    curvista_defaults::init_param();
    cp::NPAT = 0;
    cp::nb_extra_patterns = 0;
    cp::zoom_active = cp::fixed_limits = cp::keep_plot_window = false;
    cp::error_bars_on = false;
    cp::microstructure_plot = cp::prf_on_screen = false;
    cp::nb_excluded_regions = 0;
    cp::ascending_plot_order = true;
    cp::success_flag = 1;
    cp::write_file_names = false;
    namespace r = curvista_render;
    r::seq_parameter_plot = r::seq_hkl_plot = r::seq_dist_plot = r::seq_mic_plot = false;
    r::plot_f2calc_f2obs = false;
    r::show_excluded_points = false;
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
