/*
 * Draws iso-surfaces of a periodic map by visiting grid cells one at a time: the eight corners of
 * a cell are compared with the level, the resulting bit pattern picks an entry of the shared
 * Cube_Cases table, and the edges of that entry become vertices. The vertices sit at edge
 * midpoints, not at interpolated crossings. Calculate_Map_Contour fills the table itself, but
 * other readers of Cube_Cases need Init_Cube_Cases first. Corner and edge numbers follow
 * Corner_Offsets and Edge_Corners, so table, index and geometry must change together.
 */
#include "library/maps/maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/maps/maps_detail.h"

namespace lkrn_maps {

using detail::Corner_Offsets;
using detail::Edge_Corners;
using detail::Item_Slots;

void Init_Cube_Cases() {
    Cube_Cases = detail::Cube_Case_Table;
}

// The mean of the two corner offsets, in units of one cell: edge 2 joins (1, 0, 0) and (1, 1, 0)
// and gives (1, 0.5, 0).
Vec3 Edge_Midpoint(int edge) {
    if (edge < 1 || edge > 12)
        return {};
    const auto &a = Corner_Offsets[static_cast<std::size_t>(Edge_Corners[edge][0])];
    const auto &b = Corner_Offsets[static_cast<std::size_t>(Edge_Corners[edge][1])];
    Vec3 m;
    for (std::size_t d = 0; d < 3; ++d)
        m[d] = 0.5f * static_cast<float>(a[d] + b[d]);
    return m;
}

// Corner k sets bit k; the fold then swaps inside and outside, since a pattern and its complement
// share one boundary. With corner 0 alone set the sum is 1: the polygon half keeps 1, the triangle
// half (128..255) gets 255 - 1 = 254.
int Cube_Case_Index(const std::array<int, 8> &corners, bool triangles) {
    int a = 0;
    for (int k = 0; k < 8; ++k)
        a += corners[static_cast<std::size_t>(k)] << k;
    if (triangles ? a <= 127 : a >= 128)
        a = 255 - a;
    return a;
}

// Undoes the bit sum of Cube_Case_Index, highest corner first, but not its fold: 254 gives 0 for
// corner 0 and 1 for the other seven. The index must lie in 0..255.
std::array<int, 8> Cube_Corner_Flags(int index) {
    std::array<int, 8> f{};
    int r = index;
    f[7] = r / 128;
    for (int k = 6; k >= 0; --k) {
        r %= 1 << (k + 1);
        f[static_cast<std::size_t>(k)] = r / (1 << k);
    }
    return f;
}

Vec3 Edge_Crossing_Point(int edge, float level, const std::array<float, 8> &values) {
    if (edge < 1 || edge > 12)
        return {};
    const int c0 = Edge_Corners[edge][0], c1 = Edge_Corners[edge][1];
    const auto &a = Corner_Offsets[static_cast<std::size_t>(c0)];
    const auto &b = Corner_Offsets[static_cast<std::size_t>(c1)];
    const float f0 = values[static_cast<std::size_t>(c0)],
                f1 = values[static_cast<std::size_t>(c1)];
    // t runs from the corner at 0 to the corner at 1, so it is the coordinate itself: values 2 and
    // 6 with level 3 give 0.25. Nearly equal ends take the middle, which avoids dividing by almost
    // zero. t is not clamped, so the level has to lie between the two values for the point to stay
    // on the edge.
    const float t = std::fabs(f1 - f0) <= 1.0e-5f ? 0.5f : (level - f0) / (f1 - f0);
    Vec3 p;
    for (std::size_t d = 0; d < 3; ++d)
        p[d] = a[d] == b[d] ? static_cast<float>(a[d]) : t;
    return p;
}

namespace {

// Grid indices of one axis of the box, and the wrapped storage offsets of each cell's lower and
// upper corner along it.
struct Axis_Cells {
    std::vector<int> index;
    std::vector<std::size_t> lo, hi;
};

// Index i stands at (i - 1) / n and may lie outside 1..n; only the offsets are wrapped, so
// positions continue past the cell while the values repeat. For n = 10, s = 1 and limits 0 and 1,
// i runs from -1 to 11, and i = -1 is drawn at -0.2 but reads offset 8.
Axis_Cells axis_cells(float lo_lim, float hi_lim, int n, int s, std::size_t stride) {
    const float d = 1.0f / static_cast<float>(n);
    const float lo = std::min(lo_lim, hi_lim), hi = std::max(lo_lim, hi_lim);
    Axis_Cells a;
    for (int i = detail::nint(lo / d) - 1; i <= detail::nint(hi / d) + 1; i += s) {
        a.index.push_back(i);
        a.lo.push_back(static_cast<std::size_t>(detail::wrap_index(i, n) - 1) * stride);
        a.hi.push_back(static_cast<std::size_t>(detail::wrap_index(i + s, n) - 1) * stride);
    }
    return a;
}

} // namespace

void Calculate_Map_Contour(std::span<const float> Rho, const Grid_Counts &ngrid, int nlevels,
                           std::span<const float> levels, std::string_view mode,
                           std::span<int> npoints, Dense_Matrix<float> &points,
                           std::optional<std::array<float, 6>> limits,
                           std::optional<std::array<int, 3>> step) {
    Init_Cube_Cases();
    const int na = ngrid[0], nb = ngrid[1], nc = ngrid[2];
    const std::array<int, 3> st = step.value_or(std::array<int, 3>{1, 1, 1});
    const std::array<float, 6> lim =
        limits.value_or(std::array<float, 6>{0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f});
    const bool triangles = mode.size() >= 2 && ((mode[0] == 'T' && mode[1] == 'R') ||
                                                (mode[0] == 't' && mode[1] == 'r'));
    if (nlevels < 1)
        return;
    // npoints and levels need at least nlevels entries. The counts are cleared before the checks
    // below, so a refused grid or step reports no points.
    std::fill_n(npoints.begin(), nlevels, 0);
    // A step below 1 would never leave the box.
    if (st[0] < 1 || st[1] < 1 || st[2] < 1 || na <= 0 || nb <= 0 || nc <= 0)
        return;
    const float dx = 1.0f / static_cast<float>(na), dy = 1.0f / static_cast<float>(nb),
                dz = 1.0f / static_cast<float>(nc);
    const float cx = static_cast<float>(st[0]) * dx, cy = static_cast<float>(st[1]) * dy,
                cz = static_cast<float>(st[2]) * dz;
    const std::size_t sj = static_cast<std::size_t>(na), sk = sj * static_cast<std::size_t>(nb);
    const Axis_Cells ax = axis_cells(lim[0], lim[1], na, st[0], 1);
    const Axis_Cells ay = axis_cells(lim[2], lim[3], nb, st[1], sj);
    const Axis_Cells az = axis_cells(lim[4], lim[5], nc, st[2], sk);
    // A points matrix with fewer than four rows gets capacity 0: nothing is written and the counts
    // stay zero.
    const std::size_t capacity =
        std::min(static_cast<std::size_t>(Max_Map_Points), points.rows() >= 4 ? points.cols() : 0);
    std::array<Vec3, 13> mid{};
    for (int e = 1; e <= 12; ++e)
        mid[static_cast<std::size_t>(e)] = Edge_Midpoint(e);

    std::size_t n = 0;
    for (int l = 0; l < nlevels; ++l) {
        const float L = levels[static_cast<std::size_t>(l)];
        for (std::size_t a = 0; a < ax.index.size(); ++a) {
            const float x0 = static_cast<float>(ax.index[a] - 1) * dx;
            for (std::size_t b = 0; b < ay.index.size(); ++b) {
                const float y0 = static_cast<float>(ay.index[b] - 1) * dy;
                for (std::size_t c = 0; c < az.index.size(); ++c) {
                    const std::size_t xs[2] = {ax.lo[a], ax.hi[a]};
                    const std::size_t ys[2] = {ay.lo[b], ay.hi[b]};
                    const std::size_t zs[2] = {az.lo[c], az.hi[c]};
                    int idx = 0;
                    for (int k = 0; k < 8; ++k) {
                        const auto &o = Corner_Offsets[static_cast<std::size_t>(k)];
                        // A corner exactly at the level counts as inside.
                        if (Rho[xs[o[0]] + ys[o[1]] + zs[o[2]]] >= L)
                            idx |= 1 << k;
                    }
                    if (triangles ? idx <= 127 : idx >= 128)
                        idx = 255 - idx;
                    const Cube_Case &cc = Cube_Cases[static_cast<std::size_t>(idx)];
                    if (cc.Count == 0)
                        continue;
                    const float z0 = static_cast<float>(az.index[c] - 1) * dz;
                    const int slots = Item_Slots[static_cast<std::size_t>(cc.Kind)];
                    const float kind = static_cast<float>(cc.Kind);
                    for (int item = 0; item < cc.Count; ++item) {
                        // An item goes in whole or not at all, so the list never ends in a partial
                        // polygon. The break leaves only this cell; a later cell whose items take
                        // fewer slots may still fit.
                        if (n + static_cast<std::size_t>(slots) > capacity)
                            break;
                        for (int s = 0; s < slots; ++s) {
                            // Items lie one after another in Edges, so Count times slots must stay
                            // within its 12 entries.
                            const Vec3 &m = mid[static_cast<std::size_t>(
                                cc.Edges[static_cast<std::size_t>(item * slots + s)])];
                            // Midpoints are in units of a stepped cell, hence cx and not dx: a
                            // step of 2 on 10 points makes cx 0.2.
                            points(0, n) = x0 + cx * m[0];
                            points(1, n) = y0 + cy * m[1];
                            points(2, n) = z0 + cz * m[2];
                            points(3, n) = kind;
                            ++n;
                        }
                        // Columns are counted, not polygons: two triangles add 6.
                        npoints[static_cast<std::size_t>(l)] += slots;
                    }
                }
            }
        }
    }
}

} // namespace lkrn_maps
