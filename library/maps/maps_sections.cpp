/*
 * Traces contour segments of a section held on a rectangular grid. Each cell is cut into four
 * triangles meeting at its centre, and the signs of value minus level at a triangle's vertices
 * pick a case from a table. The case names the two end points of the segment, which are vertices
 * or interpolated edge crossings. Segments are stored unchained, as consecutive pairs of columns,
 * in the order cells, levels and triangles are scanned.
 */
#include "library/maps/maps.h"

#include <algorithm>
#include <cstddef>

namespace lkrn_maps {

// Interpolates coordinate c linearly to where h is zero between vertices p and q: h = -1 and 3
// with c = 0 and 4 gives (3*0 + 1*4) / 4 = 1. The two h values must differ; the case table asks
// for a crossing only where the signs are opposite.
float Level_Crossing(int p, int q, const std::array<float, 5> &h, const std::array<float, 5> &c) {
    const std::size_t P = static_cast<std::size_t>(p), Q = static_cast<std::size_t>(q);
    return (h[Q] * c[P] - h[P] * c[Q]) / (h[Q] - h[P]);
}

namespace {

// Case of a triangle by the signs (s(m1), s(0), s(m3)), each shifted to 0..2.
constexpr int Case_Table[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                     {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                     {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};

// The comparison is exact, without tolerance. A NaN falls through to 0, so sign + 1 remains a
// valid table index.
int sign_of(float v) {
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

} // namespace

// Points are appended after the npts already counted, so the caller must set npts beforehand.
// Element 0 of d, x and y belongs to ilb and jlb.
void Contour_Section(const Dense_Matrix<float> &d, int ilb, int iub, int jlb, int jub,
                     std::span<const float> x, std::span<const float> y, std::span<const float> z,
                     int nlevels, int &npts, Dense_Matrix<float> &points) {
    if (jlb >= jub || nlevels < 1)
        return;
    const int capacity =
        std::min(Max_Map_Points, points.rows() >= 3 ? static_cast<int>(points.cols()) : 0);
    auto val = [&](int i, int j) {
        return d(static_cast<std::size_t>(i - ilb), static_cast<std::size_t>(j - jlb));
    };
    auto xc = [&](int i) { return x[static_cast<std::size_t>(i - ilb)]; };
    auto yc = [&](int j) { return y[static_cast<std::size_t>(j - jlb)]; };
    const float zlo = z[0], zhi = z[static_cast<std::size_t>(nlevels - 1)];
    std::array<float, 5> h{}, xh{}, yh{};
    std::array<int, 5> sh{};
    for (int j = jub - 1; j >= jlb; --j) {
        for (int i = ilb; i <= iub - 1; ++i) {
            const float c1 = val(i, j), c2 = val(i + 1, j), c3 = val(i + 1, j + 1),
                        c4 = val(i, j + 1);
            const float dmin = std::min({c1, c2, c3, c4}), dmax = std::max({c1, c2, c3, c4});
            // Quick rejection against the first and last level only, which relies on z being in
            // ascending order.
            if (!(dmax >= zlo && dmin <= zhi))
                continue;
            for (int k = 1; k <= nlevels; ++k) {
                const float level = z[static_cast<std::size_t>(k - 1)];
                if (!(dmin <= level && level <= dmax))
                    continue;
                h = {0.0f, c1 - level, c2 - level, c3 - level, c4 - level};
                // The centre takes the mean of the corners, which settles how the lines run
                // through a saddle cell.
                h[0] = (h[1] + h[2] + h[3] + h[4]) / 4.0f;
                xh = {(xc(i) + xc(i + 1)) / 2.0f, xc(i), xc(i + 1), xc(i + 1), xc(i)};
                yh = {(yc(j) + yc(j + 1)) / 2.0f, yc(j), yc(j), yc(j + 1), yc(j + 1)};
                for (std::size_t m = 0; m < 5; ++m)
                    sh[m] = sign_of(h[m]);
                for (int m = 1; m <= 4; ++m) {
                    const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
                    // On a unit cell with corners 1, 3, 5, 3 and level 2, h is -1, 1, 3, 1 and the
                    // centre 1. Triangle 1 has signs (-, +, +), case 9, and runs from (0.5, 0) to
                    // (0.25, 0.25); triangle 4 has (+, +, -), case 8, and goes on to (0, 0.5). The
                    // other two give case 0.
                    const int kase = Case_Table[sh[static_cast<std::size_t>(m1)] + 1][sh[0] + 1]
                                               [sh[static_cast<std::size_t>(m3)] + 1];
                    if (kase == 0)
                        continue;
                    auto P = [&](int v) {
                        return std::array<float, 2>{xh[static_cast<std::size_t>(v)],
                                                    yh[static_cast<std::size_t>(v)]};
                    };
                    auto C = [&](int p, int q) {
                        return std::array<float, 2>{Level_Crossing(p, q, h, xh),
                                                    Level_Crossing(p, q, h, yh)};
                    };
                    std::array<float, 2> a{}, b{};
                    switch (kase) {
                    case 1:
                        a = P(m1), b = P(m2);
                        break;
                    case 2:
                        a = P(m2), b = P(m3);
                        break;
                    case 3:
                        a = P(m3), b = P(m1);
                        break;
                    case 4:
                        a = P(m1), b = C(m2, m3);
                        break;
                    case 5:
                        a = P(m2), b = C(m3, m1);
                        break;
                    case 6:
                        a = P(m3), b = C(m1, m2);
                        break;
                    case 7:
                        a = C(m1, m2), b = C(m2, m3);
                        break;
                    case 8:
                        a = C(m2, m3), b = C(m3, m1);
                        break;
                    default:
                        a = C(m3, m1), b = C(m1, m2);
                        break;
                    }
                    // A segment is stored whole or not at all; once the array is full the scan
                    // goes on but adds nothing.
                    if (npts > 149998 || npts + 2 > capacity)
                        continue;
                    const std::size_t col = static_cast<std::size_t>(npts);
                    points(0, col) = a[0];
                    points(1, col) = a[1];
                    points(2, col) = static_cast<float>(k);
                    points(0, col + 1) = b[0];
                    points(1, col + 1) = b[1];
                    points(2, col + 1) = static_cast<float>(k);
                    npts += 2;
                }
            }
        }
    }
}

} // namespace lkrn_maps
