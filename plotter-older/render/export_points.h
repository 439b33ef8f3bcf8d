// What the PostScript and HP-GL exports draw: the screen's points and the page's curve
// features, each rule kept in one place.
#pragma once

#include <algorithm>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/operations/refinement_plot.h"

namespace curvista_render::detail {

// Point i of pattern k is left out: inside an excluded region (when regions are tested), or,
// with no regions, a point where both curves of a JANA profile are zero.
inline bool export_point_hidden(int i, int k, bool test_regions = true) {
    namespace cp = curvista_params;
    constexpr float Epsilon = 1.0E-6f;
    if (test_regions && cp::nb_excluded_regions > 0) {
        int flag = 0;
        curvista_operations::test_zone_exclue(i, k, flag);
        return flag != 0;
    }
    return cp::jana_prf_read && cp::Y(i, 1) < Epsilon && cp::Y.extent2() >= 2 &&
           cp::Y(i, 2) < Epsilon;
}

// The points of pattern k the arrays hold.
inline int export_points_of(int k) {
    namespace cp = curvista_params;
    return std::clamp(cp::nombre_de_points(k), 0, cp::X.extent1());
}

// A refinement output of four curves (observed, calculated, difference, reflections).
inline bool export_four_curve_plot() {
    namespace cp = curvista_params;
    return cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read;
}

// The five features of curve k on the page or the plotter sheet. Unlike the screen's rule it
// never touches the working folder, which the export has just set to its file's, and its
// style follows the marker's user flag.
inline void export_curve_features(int k) {
    namespace cp = curvista_params;
    auto take = [](const cp::pattern_features &f) {
        cp::current_color = f.color;
        cp::current_marker = f.marker_type;
        cp::current_size = f.marker_size;
        cp::current_style = f.style;
        cp::current_pen_width = f.pen_width;
    };
    if (cp::plot_step > 0) {
        const bool four = export_four_curve_plot() || cp::powder_cif_read ||
                          (cp::xnd_prf_read && cp::xnd_hkl_file);
        const bool three = cp::debvin_gra_read || (cp::xnd_prf_read && !cp::xnd_hkl_file);
        if ((four && k <= 4) || (three && k <= 3))
            return take(cp::PRF_pattern(k));
        if (cp::zlt_file && k <= 5)
            return take(cp::ZLT_pattern(k));
        if (cp::microstructure_plot && !cp::linear_fit_curve)
            return take(cp::MIC_pattern(k));
    }
    const bool own = cp::nb_extra_patterns == 0;
    const cp::pattern_features &s = cp::set_pattern(k), &u = cp::pattern(k);
    cp::pattern_features f = own && !cp::marker_changed ? s : u;
    f.color = own && !cp::color_changed ? s.color : u.color;
    f.pen_width = !cp::pen_width_changed ? s.pen_width : u.pen_width;
    take(f);
}

} // namespace curvista_render::detail
