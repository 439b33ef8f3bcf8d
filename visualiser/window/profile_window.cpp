// The profile window: the measured points around a reflection gridded onto 50 x 50 nodes and
// drawn as contour lines (a right click in the plane view) or as a surface seen from the
// window's elevation and azimuth (a drag in the window).
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "visualiser/profile_points.h"
#include "visualiser/visualiser_records.h"
#include "visualiser/window/kalvue_window.h"

namespace lkrn_kalvue {

namespace {

namespace w = lkrn_winteracter;
namespace kv = lkrn_visualiser;

// Marks a grid node without a value. Grid_Profile_Points receives it as an argument and known()
// compares it exactly, so both must use this one constant.
constexpr float Missing = -100000.0f;
constexpr int Contour_Levels = 10;
constexpr int Blue = 16711680, Green = 65280;
constexpr std::array<int, 7> Surface_Colours{255,      65535,    65280,   16711680,
                                             16776960, 16711935, 16777215};
constexpr float Lo = 0.05f, Hi = 0.95f;

kv::Profile_Points points;
// Rewritten by each plot that gathers any points. contour and draw_surface read it directly, so
// Grid_Profile_Points must run before either.
kv::Profile_Grid grid;

// Maps a node number to the 0 to 1 drawing units with a margin of 0.05 at each end: node 0 lies at
// 0.05, the last node at 0.95. The grid is square, so the same function serves for rows.
float node_x(int i) {
    return Lo + (Hi - Lo) * static_cast<float>(i) / (kv::Profile_Nodes - 1);
}

bool known(float z) {
    return z != Missing;
}

// One contour level through the cells of the grid (marching squares; the saddle cells take
// both segments of one diagonal).
void contour(float level, int colour) {
    w::IGrColourN(colour);
    for (int j = 0; j + 1 < kv::Profile_Nodes; ++j)
        for (int i = 0; i + 1 < kv::Profile_Nodes; ++i) {
            const auto J = static_cast<std::size_t>(j), I = static_cast<std::size_t>(i);
            // Corners run round the cell, so that corner e and corner (e + 1) % 4 always share an
            // edge. The x and y arrays below must keep the same order.
            const std::array<float, 4> z{grid[J][I], grid[J][I + 1], grid[J + 1][I + 1],
                                         grid[J + 1][I]};
            // One corner without a value drops the whole cell, because interpolating towards the
            // marker would give a false crossing.
            if (!std::all_of(z.begin(), z.end(), known))
                continue;
            const std::array<float, 4> x{node_x(i), node_x(i + 1), node_x(i + 1), node_x(i)};
            const std::array<float, 4> y{node_x(j), node_x(j), node_x(j + 1), node_x(j + 1)};
            std::array<float, 8> cut{};
            int n = 0;
            for (std::size_t e = 0; e < 4; ++e) {
                const std::size_t f = (e + 1) % 4;
                // An edge is cut only when its ends lie on different sides of the level. The ends
                // then differ, so the division below cannot be by zero. With corners 2 and 10 and
                // level 5, t is 3 / 8 = 0.375 of the way along the edge.
                if ((z[e] < level) == (z[f] < level))
                    continue;
                const float t = (level - z[e]) / (z[f] - z[e]);
                cut[static_cast<std::size_t>(2 * n)] = x[e] + t * (x[f] - x[e]);
                cut[static_cast<std::size_t>(2 * n + 1)] = y[e] + t * (y[f] - y[e]);
                ++n;
            }
            // Going round four corners the side changes 0, 2 or 4 times, so the cuts pair up: one
            // segment for two cuts, and for a saddle the cuts 0-1 and 2-3.
            for (int s = 0; s + 1 < n; s += 2) {
                const auto k = static_cast<std::size_t>(2 * s);
                w::IGrJoin(cut[k], cut[k + 1], cut[k + 2], cut[k + 3]);
            }
        }
}

void draw_contours(const kv::Profile_Extent &e) {
    // A flat profile has no level between its lowest and highest value.
    if (e.z_hi <= e.z_lo)
        return;
    for (int k = 1; k <= Contour_Levels; ++k) {
        // The levels divide the range into eleven parts and leave out both ends: values from 0 to
        // 110 give 10, 20 and so on to 100.
        const float level = e.z_lo + (e.z_hi - e.z_lo) * static_cast<float>(k) /
                                         static_cast<float>(Contour_Levels + 1);
        contour(level, k % 2 == 1 ? Blue : Green);
    }
}

// The grid's nodes projected: turned by the azimuth about z, tipped by the elevation.
void draw_surface(const kv::Profile_Extent &e) {
    const kv::Visualiser_View &v = kv::Vis_View;
    const float az = std::fmod(v.profile_azimuth, 360.0f) * std::numbers::pi_v<float> / 180.0f;
    const float el =
        std::clamp(v.profile_elevation, 0.0f, 45.0f) * std::numbers::pi_v<float> / 180.0f;
    // Equal values would make the span zero; 1 keeps the divisions in project and band defined,
    // and the surface is then drawn flat.
    const float span = e.z_hi > e.z_lo ? e.z_hi - e.z_lo : 1.0f;
    // Centres the grid on zero in x and y and sets the heights from -0.5 to 0.5, so that the turn
    // is about the middle of the grid. The factor 0.6 shrinks the result around the window's
    // centre.
    const auto project = [&](int i, int j, float &px, float &py) {
        const float x = static_cast<float>(i) / (kv::Profile_Nodes - 1) - 0.5f;
        const float y = static_cast<float>(j) / (kv::Profile_Nodes - 1) - 0.5f;
        const float z =
            (grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] - e.z_lo) / span - 0.5f;
        const float xr = x * std::cos(az) - y * std::sin(az);
        const float yr = x * std::sin(az) + y * std::cos(az);
        px = 0.5f + 0.6f * xr;
        py = 0.5f + 0.6f * (yr * std::sin(el) + z * std::cos(el));
    };
    const auto band = [&](float z) {
        // Seven equal bands of height. The highest value gives 7 and is clamped to the last entry,
        // 6; with z_lo 0 and span 70, a value of 25 gives 2.5 and takes entry 2.
        const int b = static_cast<int>((z - e.z_lo) / span * 7.0f);
        return Surface_Colours[static_cast<std::size_t>(std::clamp(b, 0, 6))];
    };
    for (int j = 0; j < kv::Profile_Nodes; ++j)
        for (int i = 0; i < kv::Profile_Nodes; ++i) {
            const float z = grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
            if (!known(z))
                continue;
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            project(i, j, x0, y0);
            w::IGrColourN(band(z));
            // Each node joins only to its next neighbour in the row and in the column, so an edge
            // is drawn once, in the colour of its starting node.
            if (i + 1 < kv::Profile_Nodes &&
                known(grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(i + 1)])) {
                project(i + 1, j, x1, y1);
                w::IGrJoin(x0, y0, x1, y1);
            }
            if (j + 1 < kv::Profile_Nodes &&
                known(grid[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)])) {
                project(i, j + 1, x1, y1);
                w::IGrJoin(x0, y0, x1, y1);
            }
        }
}

} // namespace

std::string Profile_Title(const lkrn_vec3::Vec3i &hkl) {
    return "HKL " + Hkl_Status_Text(hkl[0], hkl[1], hkl[2]);
}

// The reference stays valid, but its contents change with the next plot that reaches the
// gathering.
const lkrn_visualiser::Profile_Points &Profile_Gathered() {
    return points;
}

void Plot_Reflection_Profile(const lkrn_vec3::Vec3i &hkl, int mode) {
    kv::Visualiser_View &v = kv::Vis_View;
    // The handle is kept in Vis_View, so later plots reuse the window. While the stored handle is
    // negative, a call tries to open one.
    if (v.profile_window < 0) {
        int handle = -1;
        w::WindowOpenChild(handle, -1, -1, 400, 400, "");
        v.profile_window = handle;
    } else {
        w::WindowSelect(v.profile_window);
    }
    if (v.profile_window <= 0)
        return;
    w::IGrSelect(w::DrawWin, v.profile_window);
    // Both kinds of plot compute their coordinates for these 0 to 1 units. The old picture is
    // painted over before the gathering, so it does not remain when no points are found.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrColourN(0);
    w::IGrFillPattern(w::FillSolid);
    w::IGrRectangle(0, 0, 1, 1);
    w::IGrFillPattern(w::FillOutline);
    w::WindowTitle(v.profile_window, Profile_Title(hkl));
    kv::Gather_Profile_Points(hkl, v.section_kind, points);
    // Nothing gathered: the cleared window, no plot of empty ranges.
    if (points.n == 0)
        return;
    const kv::Profile_Extent e = kv::Profile_Extent_Of(points);
    kv::Grid_Profile_Points(points, e, Missing, grid);
    if (mode == 1)
        draw_surface(e);
    else
        draw_contours(e);
}

} // namespace lkrn_kalvue
