/*
 * Applies one mouse move to the shared picture, or finds the plane reflection under the pointer. A
 * drag first maps its button state to the things it turns, then applies one mode: rotate, shift or
 * zoom. Rotation and zoom overwrite the coordinates in Vis_Data and Vis_View, so every move builds
 * on the result of the one before. The pick changes no shared state and compares the pointer with
 * the scaled plane points.
 */
#include "visualiser/mouse_3d.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_3D.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace m3 = lkrn_math_3d;

// All turns the spots and both axis sets, Cells only cell_axes, and Points_And_Reference the spots
// with reference_axes, so that the last two move the cells and the points against each other.
enum class Turned { Nothing, All, Cells, Points_And_Reference };

Turned selection(int state) {
    switch (state) {
    case 4:
        return Turned::All;
    case 5:
        return Turned::Cells;
    case 6:
        return Turned::Points_And_Reference;
    default:
        return Turned::Nothing;
    }
}

// A set holds four points of three numbers, the cell's origin and then its three axis ends, as
// Set_Cell_Axes lays them out.
template <class Rotate> void turn_axes(std::array<Cell_Axes, 3> &sets, Rotate rotate) {
    const Visualiser_Data &d = Vis_Data;
    for (int c = 0; c < std::min(d.n_cells, 3); ++c) {
        // A cell whose flag is off keeps its axes while the spots still turn.
        if (!Vis_View.cell_moving[static_cast<std::size_t>(c)])
            continue;
        Cell_Axes &a = sets[static_cast<std::size_t>(c)];
        for (std::size_t p = 0; p < 4; ++p) {
            const Vec3 r = rotate(Vec3{a[3 * p], a[3 * p + 1], a[3 * p + 2]});
            for (std::size_t i = 0; i < 3; ++i)
                a[3 * p + i] = r[i];
        }
    }
}

template <class Rotate> void turn(Turned what, Rotate rotate) {
    Visualiser_Data &d = Vis_Data;
    Visualiser_View &v = Vis_View;
    if (what == Turned::Nothing)
        return;
    if (what != Turned::Cells) {
        // The smaller of the count and the list length bounds the loop, so a count larger than the
        // list cannot index past its end.
        const int n = std::min(d.n_spots, static_cast<int>(d.spots.size()));
        for (int p = 0; p < n; ++p) {
            Spot &s = d.spots[static_cast<std::size_t>(p)];
            const Vec3 r = rotate(Vec3{s[0], s[1], s[2]});
            s[0] = r[0];
            s[1] = r[1];
            s[2] = r[2];
        }
    }
    if (what != Turned::Points_And_Reference)
        turn_axes(v.cell_axes, rotate);
    if (what == Turned::All || what == Turned::Points_And_Reference)
        turn_axes(v.reference_axes, rotate);
}

} // namespace

void Drag_3D_View(int state, int dx, int dy, int width, int height, float x, float y) {
    Visualiser_Data &d = Vis_Data;
    Visualiser_View &v = Vis_View;
    // A move across the whole window gives 180: 40 pixels in a width of 800 give 9. The lower
    // bound of 1 avoids dividing by a zero window size.
    const float ax = 180.0f / static_cast<float>(std::max(width, 1)) * static_cast<float>(dx);
    const float ay = 180.0f / static_cast<float>(std::max(height, 1)) * static_cast<float>(dy);
    const Turned what = selection(state);
    // The first mode that applies wins. With the intensities hidden only the shift can act, even
    // when a rotation flag is set. In the xy mode the horizontal turn comes before the vertical
    // one, and swapping them would change the result, since rotations about different axes do not
    // commute.
    if (v.mouse_rotate_xy && v.show_intensities) {
        if (dx != 0)
            turn(what, [ax](const Vec3 &p) { return m3::rotate_oy(p, ax); });
        if (dy != 0)
            turn(what, [ay](const Vec3 &p) { return m3::rotate_ox(p, ay); });
    } else if (v.mouse_rotate_z && v.show_intensities) {
        if (dx != 0)
            turn(what, [ax](const Vec3 &p) { return m3::rotate_oz(p, ax); });
    } else if (v.mouse_translate) {
        // press_x and press_y are only read here. They must be moved on between calls, or the way
        // already covered is added again.
        v.shift_x += (x - v.press_x) / v.scale;
        v.shift_y += (y - v.press_y) / v.scale;
    } else if (v.mouse_zoom && v.show_intensities) {
        // A step per move, however far the pointer went; down the screen shrinks.
        const float f = dy > 0 ? 0.9f : dy < 0 ? 1.1f : 1.0f;
        const int n = std::min(d.n_spots, static_cast<int>(d.spots.size()));
        for (int p = 0; p < n; ++p)
            for (std::size_t i = 0; i < 4; ++i)
                d.spots[static_cast<std::size_t>(p)][i] *= f;
        for (Cell_Axes &a : v.cell_axes)
            for (float &c : a)
                c *= f;
        // The factors multiply up: two shrinking steps leave 0.81 of the former zoom.
        v.zoom *= f;
    }
}

bool Pick_Plane_Reflection(float x, float y, Vec3i &hkl) {
    const Visualiser_Data &d = Vis_Data;
    const Visualiser_View &v = Vis_View;
    const auto n = std::min({static_cast<std::size_t>(std::max(d.plane_reflections.NRef, 0)),
                             d.plane_reflections.Ref.size(), d.plane_points.size()});
    for (std::size_t k = 0; k < n; ++k) {
        const Vec3 &p = d.plane_points[k];
        if (std::abs(x - p[0] * v.scale) <= 5.0f && std::abs(y - p[1] * v.scale) <= 5.0f) {
            Vec3i h = d.plane_reflections.Ref[k].H;
            // The list holds the plane through the origin, so the fixed index is put in here: for
            // kind 3 in layer 2, the listed (1 0 0) is returned as (1 0 2). The listed origin
            // becomes (0 0 2) and can be picked; only in layer 0 is it passed over.
            if (v.section_kind >= 1 && v.section_kind <= 3)
                h[static_cast<std::size_t>(v.section_kind - 1)] =
                    v.layer[static_cast<std::size_t>(v.section_kind - 1)];
            if (h == Vec3i{}) // the origin of the layer through it
                continue;
            hkl = h;
            return true;
        }
    }
    return false;
}

} // namespace lkrn_visualiser
