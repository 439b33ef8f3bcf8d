// The points the PostScript and HP-GL exports draw: the screen's rule, kept in one place.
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

} // namespace curvista_render::detail
