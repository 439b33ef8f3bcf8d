// A section of the map: its frame, values and levels, which the window draws.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "library/foundation/dense_matrix.h"
#include "library/foundation/string_util.h"
#include "library/maps/maps.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace tx = lkrn_text;

namespace {

// Frame corners whose coordinates differ by no more than this count as aligned when the mask
// orientation is chosen.
constexpr float Zero = 1.0e-4f;

// Takes one-based indices, x fastest, with ngrid + 1 points along an axis. For ngrid 4 and 3 in x
// and y, point (2, 3, 1) is at 1 + 5 * (2 + 4 * 0) = 11. Nothing is range-checked, so callers must
// keep each index from 1 to ngrid + 1.
std::size_t box_index(const Density_Map_Type &m, int i, int j, int k) {
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(m.ngrid[0] + 1) *
               (static_cast<std::size_t>(j - 1) +
                static_cast<std::size_t>(m.ngrid[1] + 1) * static_cast<std::size_t>(k - 1));
}

} // namespace

// The indices (of x, y, z) of the first and second plot axes and of the depth axis.
std::array<int, 3> view_axes(int view) {
    // The axes follow in cyclic order: view 1 gives {0, 1, 2}, view 2 {1, 2, 0} and view 3 {2, 0,
    // 1}.
    const int h = view == 1 ? 0 : view == 2 ? 1 : 2;
    return {h, (h + 1) % 3, (h + 2) % 3};
}

bool oblique_view() {
    const Map_View_State &v = map_view();
    return !v.general_plane &&
           density_map().oblique[static_cast<std::size_t>(v.view_axis - 1)] == 1;
}

const char *axis_name(int axis) {
    return axis == 0 ? "x/a" : axis == 1 ? "y/b" : "z/c";
}

// Rounds each end to the nearest layer from sect_min[2] and sect_step[2], which Build_Section must
// have set. With minimum 0 and step 0.02, 0.1 gives layer 5 + 1 = 6. Ends off the grid are
// clamped; they are not sorted, and a reversed pair makes the summing loop run zero times.
std::array<int, 2> Range_Layers(float from, float to) {
    const Map_View_State &v = map_view();
    const int n = density_map().ngrid[static_cast<std::size_t>(view_axes(v.view_axis)[2])];
    const auto layer = [&](float f) {
        const float step = v.sect_step[2] > 0.0f ? v.sect_step[2] : 1.0f;
        return std::clamp(static_cast<int>(std::lround((f - v.sect_min[2]) / step)) + 1, 1, n + 1);
    };
    return {layer(from), layer(to)};
}

// The order matters: frame limits, corners, zeroed section, sums, then levels, which with added
// layers are taken from those sums. Results stay in map_view(), so call it again after changing
// the view, layer or level settings.
void Build_Section() {
    Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    const auto [h, a2, d] = view_axes(v.view_axis);
    const std::array<const std::array<float, 2> *, 3> lims{&m.xlim, &m.ylim, &m.zlim};
    int p1 = Plane_Points, p2 = Plane_Points;
    // The sect_ slots follow the two plot axes and the depth, not x, y, z: in view 2 slot 0 holds
    // the y limits. A general plane leaves them as they were.
    if (!v.general_plane) {
        const std::array<int, 3> axes{h, a2, d};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t ax = static_cast<std::size_t>(axes[k]);
            v.sect_min[k] = (*lims[ax])[0];
            v.sect_max[k] = (*lims[ax])[1];
            const int n = m.ngrid[ax];
            v.sect_step[k] =
                n > 0 ? std::fabs(v.sect_max[k] - v.sect_min[k]) / static_cast<float>(n) : 1.0f;
        }
        p1 = m.ngrid[static_cast<std::size_t>(h)] + 1;
        p2 = m.ngrid[static_cast<std::size_t>(a2)] + 1;
    }
    const bool oblique = oblique_view();
    const int depth_layer = v.layer[static_cast<std::size_t>(d)];
    if (v.general_plane) {
        const auto &l = v.plane_limits;
        v.frame_corners = {{{l[0], l[2]}, {l[0], l[3]}, {l[1], l[3]}, {l[1], l[2]}}};
    } else if (oblique) {
        const float depth = v.sect_min[2] + static_cast<float>(depth_layer - 1) * v.sect_step[2];
        const std::array<std::array<float, 2>, 4> fr{{{v.sect_min[0], v.sect_min[1]},
                                                      {v.sect_min[0], v.sect_max[1]},
                                                      {v.sect_max[0], v.sect_max[1]},
                                                      {v.sect_max[0], v.sect_min[1]}}};
        // Corners are converted with their depth, because in a skew cell the depth can shift the
        // in-plane Cartesian coordinates too.
        for (std::size_t c = 0; c < 4; ++c) {
            Vec3 f{};
            f[static_cast<std::size_t>(h)] = fr[c][0];
            f[static_cast<std::size_t>(a2)] = fr[c][1];
            f[static_cast<std::size_t>(d)] = depth;
            const Vec3 cart = Fract_To_Cart(f);
            v.frame_corners[c] = {cart[static_cast<std::size_t>(h)],
                                  cart[static_cast<std::size_t>(a2)]};
        }
        const auto &fc = v.frame_corners;
        // Corners 0 and 3 bound a side along the first axis, corners 0 and 1 one along the second.
        // A level first side gives 2, else an upright second side gives 1; if both hold, 2 wins.
        v.mask_orientation = std::fabs(fc[0][1] - fc[3][1]) <= Zero   ? 2
                             : std::fabs(fc[0][0] - fc[1][0]) <= Zero ? 1
                                                                      : 0;
        // The grid spans the box around the slanted frame, about twice as fine: 51 points become
        // 101, hence 2 * 51 - 2 = 100 steps.
        for (std::size_t k = 0; k < 2; ++k) {
            v.cart_min[k] = std::min({fc[0][k], fc[1][k], fc[2][k], fc[3][k]});
            v.cart_max[k] = std::max({fc[0][k], fc[1][k], fc[2][k], fc[3][k]});
            const int n = k == 0 ? p1 : p2;
            v.cart_step[k] =
                n > 1 ? std::fabs(v.cart_max[k] - v.cart_min[k]) / static_cast<float>(2 * n - 2)
                      : 1.0f;
        }
    }
    const int n1 = oblique ? 2 * p1 - 1 : p1, n2 = oblique ? 2 * p2 - 1 : p2;
    // Zeroed on each call because the code below adds into it.
    v.section.assign(static_cast<std::size_t>(std::max(n1, 0) * std::max(n2, 0)), 0.0f);
    v.section_n1 = n1;
    v.section_n2 = n2;
    if (v.general_plane) {
        Compute_Plane_Slab();
    } else if (!m.rho_box.empty()) {
        // add_count must not exceed 2, the size of add_from and add_to. Ranges are summed
        // separately, so a layer lying in both is added twice.
        const int count = v.add_layers ? v.add_count : 1;
        for (int r = 0; r < count; ++r) {
            const std::array<int, 2> range =
                v.add_layers ? Range_Layers(v.add_from[static_cast<std::size_t>(r)],
                                            v.add_to[static_cast<std::size_t>(r)])
                             : std::array<int, 2>{depth_layer, depth_layer};
            for (int k = range[0]; k <= range[1]; ++k) {
                if (oblique) {
                    Resample_Oblique_Section(k);
                    continue;
                }
                for (int j = 1; j <= p2; ++j)
                    for (int i = 1; i <= p1; ++i) {
                        std::array<int, 3> g{};
                        g[static_cast<std::size_t>(h)] = i;
                        g[static_cast<std::size_t>(a2)] = j;
                        g[static_cast<std::size_t>(d)] = k;
                        const float value = m.rho_box[box_index(m, g[0], g[1], g[2])];
                        // The sign filter also applies to a single layer: with the >= 0 mode
                        // alone, negative points stay 0.
                        if (v.sum_mode[0] || (v.sum_mode[1] && value >= 0.0f) ||
                            (v.sum_mode[2] && value < 0.0f))
                            v.section[static_cast<std::size_t>(i - 1) +
                                      static_cast<std::size_t>(p1) *
                                          static_cast<std::size_t>(j - 1)] += value;
                    }
            }
        }
    }
    // The automatic range stays in density units in both modes, as the section does.
    float lo, hi;
    if (v.levels_user_range) {
        lo = v.levels_in_sigma ? v.sigma_range[0] : v.level_range[0];
        hi = v.levels_in_sigma ? v.sigma_range[1] : v.level_range[1];
    } else if (!m.rho.empty()) {
        // The extremes are those of the whole map, so the levels do not change from one layer to
        // the next.
        const auto [mn, mx] = std::minmax_element(m.rho.begin(), m.rho.end());
        lo = *mn;
        hi = *mx;
    } else {
        lo = std::numeric_limits<float>::max();
        hi = -std::numeric_limits<float>::max();
    }
    // Sums can pass the map's own extremes, so the range is taken again from the section,
    // replacing a user range as well.
    if (v.add_layers) {
        lo = std::numeric_limits<float>::max();
        hi = -std::numeric_limits<float>::max();
        for (float s : v.section) {
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
    // The clamped count is stored back so that it matches level_values. Levels fall inside the
    // ends: lo 0, hi 10 and 4 levels give 2, 4, 6 and 8.
    const int nl = std::clamp(v.n_levels, 1, Levels);
    v.n_levels = nl;
    for (int i = 1; i <= nl; ++i)
        v.level_values[static_cast<std::size_t>(i - 1)] =
            lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(nl + 1);
}

std::array<float, 4> Section_Plot_Area(int width, int height) {
    const Map_View_State &v = map_view();
    const Density_Map_Type &m = density_map();
    const float W = static_cast<float>(std::max(width, 1)),
                H = static_cast<float>(std::max(height, 1));
    const float ext_y = 0.68f * H;
    const float ext_x = (v.show_legend ? 0.68f : 0.75f) * W;
    const float cx = v.show_legend ? 0.45f : 0.5f;
    float d1, d2;
    if (v.general_plane) {
        d1 = std::fabs(v.plane_limits[1] - v.plane_limits[0]);
        d2 = std::fabs(v.plane_limits[3] - v.plane_limits[2]);
    } else if (oblique_view()) {
        d1 = std::fabs(v.cart_max[0] - v.cart_min[0]);
        d2 = std::fabs(v.cart_max[1] - v.cart_min[1]);
    } else {
        // Fractional extents are multiplied by the cell edges so that both become lengths and can
        // share a scale.
        const auto axes = view_axes(v.view_axis);
        d1 = std::fabs(v.sect_max[0] - v.sect_min[0]) *
             m.cell.cell[static_cast<std::size_t>(axes[0])];
        d2 = std::fabs(v.sect_max[1] - v.sect_min[1]) *
             m.cell.cell[static_cast<std::size_t>(axes[1])];
    }
    if (d1 <= 0.0f)
        d1 = 1.0f;
    if (d2 <= 0.0f)
        d2 = 1.0f;
    const float s = std::min(ext_x / d1, ext_y / d2);
    const float hw = 0.5f * d1 * s / W, hh = 0.5f * d2 * s / H;
    return {cx - hw, 0.5f - hh, cx + hw, 0.5f + hh};
}

} // namespace lkrn_denscope
