/*
 * Evaluates a periodic map between its grid points. Build_Extended_Map and Map_Section turn each
 * target coordinate into a Cell_Hit through find_cell, then blend the surrounding grid values,
 * eight for the box and four for the plane. The upper neighbour of the last cell is grid point 1,
 * which is how the period closes. The module's error state is cleared here but not set, so
 * unusable grid counts just end the calls early.
 */
#include "library/maps/maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "library/maps/maps_detail.h"
#include "library/runtime/error_pair.h"

namespace lkrn_maps {

using detail::reduce_to_cell;

void init_err_density_map() {
    lkrn_error::clear_error_pair(ERR_Density_Map, ERR_Density_Map_Mess);
}

float Linear_Value(float t, float a, float b) {
    return (1.0f - t) * a + t * b;
}

float Bilinear_Value(float t, float u, float c00, float c01, float c10, float c11) {
    // Equals (1 - t)(1 - u) c00 + (1 - t) u c01 + t (1 - u) c10 + t u c11, with the terms
    // collected so that t = u = 0 returns c00 unchanged.
    return c00 + t * (c10 - c00) + u * ((c01 - c00) + t * (c00 - c01 - c10 + c11));
}

float Trilinear_Value(float t, float u, float w, float c000, float c001, float c010, float c011,
                      float c100, float c101, float c110, float c111) {
    // The face at w = 0 is interpolated first; the difference between the two faces is then
    // interpolated the same way and added in proportion to w.
    const float face = Bilinear_Value(t, u, c000, c010, c100, c110);
    const float diff = Bilinear_Value(t, u, c001 - c000, c011 - c010, c101 - c100, c111 - c110);
    return face + w * diff;
}

namespace {

constexpr float Snap = 1.0e-5f;

// Into [0, 1] by one step, snapping values near the ends onto them.
float one_step_into_cell(float x) {
    // The ends are tested before any shift, so -0.000001 becomes 0 and not 0.999999, and 1 stays
    // 1. Further in, -0.25 becomes 0.75, while 2.4 only reaches 1.4 and is left for find_cell to
    // reduce.
    if (std::fabs(x) <= Snap)
        return 0.0f;
    if (std::fabs(x - 1.0f) <= Snap)
        return 1.0f;
    if (x < 0.0f)
        x += 1.0f;
    if (x > 1.0f)
        x -= 1.0f;
    return x;
}

// The cell l (1..n) that holds x, its lower corner l and upper corner l + 1 (n + 1 standing
// for 1), and the local fraction within it.
struct Cell_Hit {
    int lo = 1;
    int hi = 1;
    float frac = 0.0f;
};

Cell_Hit find_cell(float x, int n, float tol) {
    auto search = [&](float v) {
        for (int l = 1; l <= n; ++l) {
            const float lower = static_cast<float>(l - 1) / static_cast<float>(n);
            const float upper = static_cast<float>(l) / static_cast<float>(n);
            // The first match wins, so a value on a grid line belongs to the cell below it: n = 4
            // and v = 0.5 give l = 2 with fraction 1, and the upper corner carries the whole
            // weight. The tolerance is what admits v = 0, which the strict lower bound refuses.
            if (std::fabs(v - lower) <= tol || (lower < v && v <= upper))
                return l;
        }
        return 0;
    };
    int l = search(x);
    if (l == 0) {
        // Outside [0, 1]: a box more than one cell away; read the periodic image.
        x = reduce_to_cell(x);
        // x was replaced and not just looked up, because the fraction below is measured from it.
        // If no cell matches even now, cell 1 keeps the indices valid.
        l = std::max(search(x), 1);
    }
    Cell_Hit h;
    h.lo = l;
    h.hi = l == n ? 1 : l + 1;
    h.frac = (x - static_cast<float>(l - 1) / static_cast<float>(n)) * static_cast<float>(n);
    return h;
}

} // namespace

void Build_Extended_Map(std::span<const float> Rho, const Grid_Counts &ngrid,
                        const std::array<float, 6> &limits, std::span<float> Ext) {
    const int na = ngrid[0], nb = ngrid[1], nc = ngrid[2];
    if (na <= 0 || nb <= 0 || nc <= 0)
        return;
    const std::size_t ea = static_cast<std::size_t>(na) + 1, eb = static_cast<std::size_t>(nb) + 1;
    auto rho = [&](int i, int j, int k) {
        return Rho[static_cast<std::size_t>(i - 1) +
                   static_cast<std::size_t>(na) *
                       (static_cast<std::size_t>(j - 1) +
                        static_cast<std::size_t>(nb) * static_cast<std::size_t>(k - 1))];
    };
    auto ext = [&](int i, int j, int k) -> float & {
        return Ext[static_cast<std::size_t>(i - 1) +
                   ea * (static_cast<std::size_t>(j - 1) + eb * static_cast<std::size_t>(k - 1))];
    };
    const bool whole_cell = std::fabs(limits[0]) <= Snap && std::fabs(limits[1] - 1.0f) <= Snap &&
                            std::fabs(limits[2]) <= Snap && std::fabs(limits[3] - 1.0f) <= Snap &&
                            std::fabs(limits[4]) <= Snap && std::fabs(limits[5] - 1.0f) <= Snap;
    if (whole_cell) {
        // The last plane on each axis repeats the first: i = na + 1 reads Rho at 1. Values are
        // copied without interpolation.
        for (int k = 1; k <= nc + 1; ++k)
            for (int j = 1; j <= nb + 1; ++j)
                for (int i = 1; i <= na + 1; ++i)
                    ext(i, j, k) = rho(i <= na ? i : 1, j <= nb ? j : 1, k <= nc ? k : 1);
        return;
    }
    const std::array<int, 3> n = {na, nb, nc};
    auto sample = [&](int axis, int idx) {
        const float lo = limits[2 * axis], hi = limits[2 * axis + 1];
        // The n intervals span the width of the limits, whatever their order: 0.25 to 0.75 with n
        // = 4 puts idx = 2 at 0.375, halfway through cell 2. Swapped limits 0.75 and 0.25
        // therefore cover 0.75 to 1.25.
        const float x =
            lo + std::fabs(hi - lo) * static_cast<float>(idx - 1) / static_cast<float>(n[axis]);
        Cell_Hit h = find_cell(one_step_into_cell(x), n[axis], Snap);
        if (std::fabs(h.frac) <= Snap)
            h.frac = 0.0f;
        return h;
    };
    for (int i = 1; i <= na + 1; ++i) {
        const Cell_Hit a = sample(0, i);
        for (int j = 1; j <= nb + 1; ++j) {
            const Cell_Hit b = sample(1, j);
            for (int k = 1; k <= nc + 1; ++k) {
                const Cell_Hit c = sample(2, k);
                ext(i, j, k) = Trilinear_Value(
                    a.frac, b.frac, c.frac, rho(a.lo, b.lo, c.lo), rho(a.lo, b.lo, c.hi),
                    rho(a.lo, b.hi, c.lo), rho(a.lo, b.hi, c.hi), rho(a.hi, b.lo, c.lo),
                    rho(a.hi, b.lo, c.hi), rho(a.hi, b.hi, c.lo), rho(a.hi, b.hi, c.hi));
            }
        }
    }
}

void Map_Section(std::span<const float> Rho, const Grid_Counts &ngrid, int axis, int section,
                 const std::array<float, 4> &limits, const std::array<int, 2> &npts,
                 Dense_Matrix<float> &Section) {
    Section.fill(0.0f);
    const int na = ngrid[0], nb = ngrid[1], nc = ngrid[2];
    if (axis < 1 || axis > 3 || na <= 0 || nb <= 0 || nc <= 0)
        return;
    // Cells along u and v, and the extent of the perpendicular axis.
    const std::array<int, 3> mu = {na, nb, nc}, mv = {nb, nc, na}, mp = {nc, na, nb};
    const int m1 = mu[axis - 1], m2 = mv[axis - 1], np = mp[axis - 1];
    // c ends in 1..np whatever the section number, so value reads inside the grid; np + 1, one
    // period after plane 1, gives plane 1.
    int c = section % (np + 1);
    if (c < 0)
        c += np + 1;
    if (c == 0)
        c = 1;
    // Undoes the cyclic choice of mu, mv and mp and must stay in step with it: for axis 2, p runs
    // along the second index, q along the third, and c fixes the first.
    auto value = [&](int p, int q) {
        int i = p, j = q, k = c;
        if (axis == 2) {
            i = c;
            j = p;
            k = q;
        } else if (axis == 3) {
            i = q;
            j = c;
            k = p;
        }
        return Rho[static_cast<std::size_t>(i - 1) +
                   static_cast<std::size_t>(na) *
                       (static_cast<std::size_t>(j - 1) +
                        static_cast<std::size_t>(nb) * static_cast<std::size_t>(k - 1))];
    };
    constexpr float Tol = 1.0e-4f;
    // Samples that do not fit in Section are cut off. The spacing still comes from npts, so the
    // part kept is not rescaled.
    const int n1 = std::min(npts[0], static_cast<int>(Section.rows()));
    const int n2 = std::min(npts[1], static_cast<int>(Section.cols()));
    for (int i = 1; i <= n1; ++i) {
        // Dividing by npts - 1 puts samples on both limits, so each axis needs at least two
        // points. A coordinate of 1 reduces to 0, which reads the same periodic value.
        const float u =
            reduce_to_cell(limits[0] + (limits[2] - limits[0]) * static_cast<float>(i - 1) /
                                           static_cast<float>(npts[0] - 1));
        const Cell_Hit pu = find_cell(u, m1, Tol);
        // The distance from the lower corner in grid intervals: u = 0.3 with m1 = 4 lies in cell 2
        // and gives (0.3 - 0.25) / 0.25 = 0.2.
        const float s = (u - static_cast<float>(pu.lo - 1) / static_cast<float>(m1)) /
                        (1.0f / static_cast<float>(m1));
        for (int j = 1; j <= n2; ++j) {
            const float v =
                reduce_to_cell(limits[1] + (limits[3] - limits[1]) * static_cast<float>(j - 1) /
                                               static_cast<float>(npts[1] - 1));
            const Cell_Hit qv = find_cell(v, m2, Tol);
            const float t = (v - static_cast<float>(qv.lo - 1) / static_cast<float>(m2)) /
                            (1.0f / static_cast<float>(m2));
            // Corners by their (u, v) offsets: C (0, 0), G (1, 0), H (0, 1), I (1, 1).
            const float C = value(pu.lo, qv.lo), G = value(pu.hi, qv.lo);
            const float H = value(pu.lo, qv.hi), I = value(pu.hi, qv.hi);
            Section(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1)) =
                C + s * (G - C) + t * (H - C) + s * t * (I - H - G + C);
        }
    }
}

} // namespace lkrn_maps
