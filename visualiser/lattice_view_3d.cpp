/*
 * Turns the spots and cells of Vis_Data, under the settings of Vis_View, into flat circles and
 * lines for drawing. Build_3D_Scene empties the scene and refills it: spots first, then the axes
 * of the first cell, then the nets of the cells switched on. Points are shifted, scaled and
 * flattened by dropping the third coordinate. Adding the axes also refreshes the stored cell
 * basis, so a build with at least one cell leaves it in step with the orientation.
 */
#include "visualiser/lattice_view_3d.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

constexpr int Levels = 20;

// Cell_Axes is flat, with three leading numbers and then three per axis: axis 0 is at 3 to 5, axis
// 2 at 9 to 11.
Vec3 axis(const Cell_Axes &axes, int k) {
    const auto o = static_cast<std::size_t>(3 + 3 * k);
    return {axes[o], axes[o + 1], axes[o + 2]};
}

Mat3 axes_matrix(const Cell_Axes &axes) {
    Mat3 a;
    for (int k = 0; k < 3; ++k)
        a.set_col(static_cast<std::size_t>(k), axis(axes, k));
    return a;
}

// The shift is added before scaling, so it is in the units of the points: with shift 1 and scale
// 100, 0.5 lands at 150.
void add_line(Scene_3D &scene, const Vec3 &p, const Vec3 &q, int colour) {
    const Visualiser_View &v = Vis_View;
    scene.lines.push_back({(v.shift_x + p[0]) * v.scale, (v.shift_y + p[1]) * v.scale,
                           (v.shift_x + q[0]) * v.scale, (v.shift_y + q[1]) * v.scale, colour});
}

} // namespace

void Build_3D_Scene(Scene_3D &scene, float min_radius) {
    const Visualiser_Data &d = Vis_Data;
    const Visualiser_View &v = Vis_View;
    scene.circles.clear();
    scene.lines.clear();
    if (v.show_intensities) {
        const int n =
            std::min(d.n_spots, static_cast<int>(std::min(d.spots.size(), d.spot_mask.size())));
        // n is the smallest of the spot count and the two array sizes, so one index serves both
        // arrays. The search for the extremes needs at least one value.
        if (n > 0) {
            const auto un = static_cast<std::size_t>(n);
            scene.values.resize(un);
            scene.order.resize(un);
            for (std::size_t p = 0; p < un; ++p)
                scene.values[p] = d.spots[p][3];
            // The range includes masked spots, so masking some does not shift the colours of the
            // rest.
            const auto [lo, hi] = std::minmax_element(scene.values.begin(), scene.values.end());
            const float v_min = *lo;
            // Width of one level: values from 0 to 100 give 5, so 52 comes to 10.4 and draws at
            // level 10, while 1 rounds to 0 and is raised to level 1.
            const float q = std::abs(*hi - *lo) / static_cast<float>(Levels);
            lkrn_math_general::sort_r(scene.values, n, scene.order);
            const float radius = std::max(0.004f * v.scale, min_radius);
            for (std::size_t i = 0; i < un; ++i) {
                // The positions in order count from 1.
                const auto p = static_cast<std::size_t>(scene.order[i] - 1);
                const Spot &s = d.spots[p];
                // The negated comparison also skips a spot whose s[4] is NaN.
                if (!(s[4] >= d.d_min) || !d.spot_mask[p])
                    continue;
                // Equal values (q = 0) all draw at level 1.
                const int level = q > 0.0f ? std::clamp(nint((s[3] - v_min) / q), 1, Levels) : 1;
                scene.circles.push_back({(v.shift_x + s[0]) * v.scale, (v.shift_y + s[1]) * v.scale,
                                         radius,
                                         v.level_colours[static_cast<std::size_t>(level - 1)]});
            }
        }
    }
    if (d.n_cells >= 1) {
        // Drawn even when the net of the first cell is switched off.
        Add_Cell_Axes(scene, 1);
        for (int i = 1; i <= std::min(d.n_cells, 3); ++i)
            if (v.cell_shown[static_cast<std::size_t>(i - 1)])
                Add_Cell_Net(scene, i);
    }
}

void Add_Cell_Axes(Scene_3D &scene, int cell) {
    const Visualiser_View &v = Vis_View;
    const auto c = static_cast<std::size_t>(cell - 1);
    const Cell_Axes &axes = v.cell_axes[c];
    for (int k = 0; k < 3; ++k)
        add_line(scene, {0, 0, 0}, axis(axes, k), v.cell_colours[c][static_cast<std::size_t>(k)]);
    Rotate_Cell_Basis();
}

// The range holds a first and a last index per axis, both included. With 0 to 1 on all three, each
// direction gets four lines, together the 12 edges of one cell.
void Add_Cell_Net(Scene_3D &scene, int cell) {
    const Visualiser_View &v = Vis_View;
    const auto c = static_cast<std::size_t>(cell - 1);
    const Cell_Axes &axes = v.cell_axes[c];
    const Vec3 a = axis(axes, 0), b = axis(axes, 1), cs = axis(axes, 2);
    const auto &r = v.cell_range[c];
    const auto &colour = v.cell_colours[c];
    auto P = [&](int i, int j, int k) {
        return static_cast<float>(i) * a + static_cast<float>(j) * b + static_cast<float>(k) * cs;
    };
    for (int k = r[4]; k <= r[5]; ++k)
        for (int j = r[2]; j <= r[3]; ++j)
            add_line(scene, P(r[0], j, k), P(r[1], j, k), colour[0]);
    for (int k = r[4]; k <= r[5]; ++k)
        for (int i = r[0]; i <= r[1]; ++i)
            add_line(scene, P(i, r[2], k), P(i, r[3], k), colour[1]);
    for (int i = r[0]; i <= r[1]; ++i)
        for (int j = r[2]; j <= r[3]; ++j)
            add_line(scene, P(i, j, r[4]), P(i, j, r[5]), colour[2]);
}

// The product is stored, so it must be formed again after cell_axes[0] or the orientation changes.
void Rotate_Cell_Basis() {
    Vis_View.view_cell_basis = axes_matrix(Vis_View.cell_axes[0]) * Vis_View.orientation;
}

// Building the scene does not refresh this one, so a change of orientation needs its own call
// here.
void Rotate_Reference_Basis() {
    Vis_View.view_reference = axes_matrix(Vis_View.reference_axes[0]) * Vis_View.orientation;
}

} // namespace lkrn_visualiser
