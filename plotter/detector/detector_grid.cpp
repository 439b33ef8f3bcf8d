// The reciprocal-space grid of the current numor: every pixel of every frame rebinned by
// its (h, k, l) onto a regular grid of about as many cells as the numor has pixel values.
#include "plotter/detector/detector_mode.h"

#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/sxtal_geometry/sxtal_geometry.h"

namespace lkrn_plotter::detector {

using lkrn_math_general::nint;
using lkrn_vec3::Vec3;

// The library counts pixels (row, column) from 0; the mode counts (column, row) from 1.
Vec3 Pixel_HKL(int column, int row, int frame, const lkrn_raw_data::SXTAL_Numor_Type &numor) {
    // Both the order and the base of the pixel indices change here: column 3, row 2 becomes (1,
    // 2). The frame number passes through as it is. The result depends on the orientation held in
    // Current_Orient at the time of the call.
    const Vec3 z1 = lkrn_sxtal_geometry::Z1_From_Pixel(row - 1, column - 1, frame, numor);
    return lkrn_raw_data::Current_Orient.ub_inv * z1;
}

namespace {

void listing_line(const char *label, float a, float b, float c) {
    using lkrn_runtime::list_directed;
    lkrn_runtime::write_record(Grid_Listing_Unit, std::string(" ") + label + list_directed(a) +
                                                      list_directed(b) + list_directed(c));
}
void listing_line(const char *label, int a, int b, int c) {
    using lkrn_runtime::list_directed;
    lkrn_runtime::write_record(Grid_Listing_Unit, std::string(" ") + label + list_directed(a) +
                                                      list_directed(b) + list_directed(c));
}

} // namespace

// Returns true once the grid and its axes are filled. Each failure returns before the view is
// written to, so the former grid stays whole, though listing lines may already be out.
bool Set_Reciprocal_Grid() {
    auto &v = Detector_View;
    const lkrn_raw_data::SXTAL_Numor_Type *num = v.current_numor();
    const int nc = lkrn_sxtal_geometry::Current_Detector.n_horizontal;
    const int nr = lkrn_sxtal_geometry::Current_Detector.n_vertical;
    // A one-frame numor or a detector of one pixel has no step along some axis: no grid.
    if (!num || num->frame_count < 2 || nc < 2 || nr < 2)
        return false;
    const int nf = num->frame_count;
    // Each frame must hold a value for every pixel, as the rebinning loop reads nc * nr of them.
    // The wide type keeps the product from overflowing.
    if (static_cast<long long>(num->counts.rows()) < static_cast<long long>(nc) * nr)
        return false;
    Vec3 lo{}, hi{};
    for (int a = 0; a < 3; ++a) {
        lo[a] = num->hmin[a];
        hi[a] = num->hmax[a];
    }
    // The range starts from the limits stored with the numor and is widened by the eight corners:
    // first and last column, row and frame.
    const int corner_c[2] = {1, nc}, corner_r[2] = {1, nr}, corner_f[2] = {1, nf};
    for (int f : corner_f)
        for (int c : corner_c)
            for (int r : corner_r) {
                const Vec3 q = Pixel_HKL(c, r, f, *num);
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], q[a]);
                    hi[a] = std::max(hi[a], q[a]);
                }
            }
    // With at least two columns, rows and frames, each centre index is at least 1 and its
    // successor still exists; for nc = 2 these are 1 and 2.
    const int cc = nc / 2, rc = nr / 2, fc = nf / 2;
    const Vec3 q0 = Pixel_HKL(cc, rc, fc, *num);
    const Vec3 qn[3] = {Pixel_HKL(cc + 1, rc, fc, *num), Pixel_HKL(cc, rc + 1, fc, *num),
                        Pixel_HKL(cc, rc, fc + 1, *num)};
    Vec3 step{}, range{};
    std::array<int, 3> div{};
    for (int a = 0; a < 3; ++a) {
        // The step of an index is its largest change when moving by one column, one row or one
        // frame from the centre.
        for (const Vec3 &q : qn)
            step[a] = std::max(step[a], std::abs(q[a] - q0[a]));
        range[a] = hi[a] - lo[a];
        // A zero step would be a division by zero just below.
        if (!(step[a] > 0.0f))
            return false;
        div[a] = nint(range[a] / step[a]);
    }
    listing_line("       h-min(r.l.u.) : ", lo[0], lo[1], lo[2]);
    listing_line("       h-max(r.l.u.) : ", hi[0], hi[1], hi[2]);
    listing_line("     h-range(r.l.u.) : ", range[0], range[1], range[2]);
    listing_line("   Initial divisions : ", div[0], div[1], div[2]);
    listing_line("     h-steps(r.l.u.) : ", step[0], step[1], step[2]);
    // Steps in reciprocal angstroms: the lengths of the reciprocal axes from the UB matrix.
    Vec3 inv{};
    const auto &ub = lkrn_raw_data::Current_Orient.ub;
    for (int a = 0; a < 3; ++a)
        inv[a] = step[a] * std::sqrt(ub.e[0][a] * ub.e[0][a] + ub.e[1][a] * ub.e[1][a] +
                                     ub.e[2][a] * ub.e[2][a]);
    listing_line("   h-steps(1/angstr) : ", inv[0], inv[1], inv[2]);
    const double cells = static_cast<double>(div[0]) * div[1] * div[2];
    // Stretching all three steps by a factor divides the number of cells by its cube. With 8
    // million cells for 1 million values the factor is 2, each division halves and about 1 million
    // cells remain. The products are formed in double because they can exceed an int.
    const float factor = static_cast<float>(
        std::cbrt(cells / (static_cast<double>(nf) * static_cast<double>(nr) * nc)));
    for (int a = 0; a < 3; ++a) {
        step[a] *= factor;
        // If an index rounded to no divisions above, the cell count and thus the factor are zero,
        // and the numor is rejected here.
        if (!(step[a] > 0.0f))
            return false;
        div[a] = nint(range[a] / step[a]);
        if (div[a] < 1)
            return false;
    }
    v.NH = div[0];
    v.NK = div[1];
    v.NL = div[2];
    // Value i is start + (i - 1) * s, so the last one lies a step short of start + n * s: from 1
    // with step 0.5 and n = 4 the values are 1, 1.5, 2 and 2.5.
    auto axis = [](std::vector<float> &values, int n, float start, float s) {
        values.resize(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i)
            values[static_cast<std::size_t>(i - 1)] = start + static_cast<float>(i - 1) * s;
    };
    axis(v.H_Values, v.NH, lo[0], step[0]);
    axis(v.K_Values, v.NK, lo[1], step[1]);
    axis(v.L_Values, v.NL, lo[2], step[2]);
    const std::size_t n = static_cast<std::size_t>(v.NH) * v.NK * v.NL;
    v.Recip_Grid.assign(n, 0.0f);
    std::vector<int> count(n, 0);
    // Cell i is centred on min + (i - 1) step, as the axes say.
    auto index = [](float q, float start, float s) { return nint((q - start) / s) + 1; };
    for (int f = 1; f <= nf; ++f) {
        const auto frame = num->counts.col(static_cast<std::size_t>(f - 1));
        for (int r = 1; r <= nr; ++r)
            for (int c = 1; c <= nc; ++c) {
                // Pixels are stored row by row, so with 32 columns row 2, column 3 is element 34.
                // Any fraction of a count is dropped.
                const float value =
                    std::trunc(frame[static_cast<std::size_t>((r - 1) * nc + (c - 1))]);
                const Vec3 q = Pixel_HKL(c, r, f, *num);
                const int ih = index(q[0], lo[0], step[0]);
                const int ik = index(q[1], lo[1], step[1]);
                const int il = index(q[2], lo[2], step[2]);
                // Values at the upper end can round past the last cell: a range of 2 with step 0.5
                // has 4 cells, and its end gives index 5. Such pixels are left out.
                if (ih < 1 || ih > v.NH || ik < 1 || ik > v.NK || il < 1 || il > v.NL)
                    continue;
                // The h index runs fastest, then k, then l: with NH = 10 and NK = 5, cell (2, 3,
                // 1) is element 21.
                const std::size_t e =
                    static_cast<std::size_t>((ih - 1) + v.NH * ((ik - 1) + v.NK * (il - 1)));
                ++count[e];
                v.Recip_Grid[e] += value;
            }
    }
    // A cell holds the mean of its pixels, not their sum, so cells hit by many pixels do not stand
    // out. Cells without a pixel stay at zero.
    for (std::size_t e = 0; e < n; ++e)
        if (count[e] != 0)
            v.Recip_Grid[e] /= static_cast<float>(count[e]);
    if (v.NL < 3)
        return true;
    // Gaps are filled from a copy, so a cell just filled does not feed its neighbours and the
    // result does not depend on the loop order.
    const std::vector<float> copy = v.Recip_Grid;
    auto at = [&](int i, int j, int k) {
        return copy[static_cast<std::size_t>((i - 1) + v.NH * ((j - 1) + v.NK * (k - 1)))];
    };
    // Only inner cells have all six neighbours, so the outer faces stay as they are. The sum is
    // divided by six even when neighbours are empty: 12 and 6 beside four zeros give 3. Cells that
    // pixels did hit but whose mean is below 0.001 are replaced too.
    for (int k = 2; k <= v.NL - 1; ++k)
        for (int j = 2; j <= v.NK - 1; ++j)
            for (int i = 2; i <= v.NH - 1; ++i)
                if (at(i, j, k) < 0.001f)
                    v.grid(i, j, k) = (at(i - 1, j, k) + at(i + 1, j, k) + at(i, j - 1, k) +
                                       at(i, j + 1, k) + at(i, j, k - 1) + at(i, j, k + 1)) /
                                      6.0f;
    return true;
}

} // namespace lkrn_plotter::detector
