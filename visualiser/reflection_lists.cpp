/*
 * Fills the shared lists of Vis_Data with the lattice points that a resolution limit admits. Each
 * builder estimates an index range per axis, sizes its arrays for the whole box of indices, then
 * walks the box and keeps the points inside the sphere of radius 1/d_min. The estimate is
 * therefore an upper bound, and NRef or n_spots tells how many rows are in use. The plane and
 * lattice lists share fill_list, which reports failure through data_error; the
 * electron-diffraction planes use the same range estimate but write only the spots.
 */
#include "visualiser/reflection_lists.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "visualiser/section_frames.h"

namespace lkrn_visualiser {

namespace {

namespace mg = lkrn_math_general;
namespace ru = lkrn_reflections_utilities;

constexpr const char *Zero_Estimate = "Number of estimated reflections was zero!";

// Points per axis, NINT(s_max / length); -1 when the length or the limit leaves none.
int half_range(float s_max, float length) {
    // The tests are written as negations so that a NaN is refused as well.
    if (!(length > 0.0f) || !(s_max > 0.0f))
        return -1;
    const float m = s_max / length;
    // Beyond this no list fits in memory; the estimate is then refused.
    if (!(m < 1.0e4f))
        return -1;
    // Rounding never gives less than the whole steps that fit: 3.3 gives 3 and 3.7 gives 4. Those
    // who walk the range add one more step on each side.
    return nint(m);
}

// Points per axis that reach every lattice point within s_max: a coefficient of a point of
// length L along a basis reaches L times the length of its dual vector (its reciprocal in the
// basis's own lattice), which passes 1/length wherever the basis is oblique.
int cover_range(float s_max, float length, double dual) {
    // For two vectors of length 1 at 60 degrees the dual length is 1.155, so with s_max 10 the
    // range grows from 10 to 12. A dual of zero or infinity, from a flat basis, leaves the range
    // from the length alone.
    const int m = half_range(s_max, length);
    if (m < 0 || !(dual > 0.0) || !std::isfinite(dual))
        return m;
    return std::max(m, half_range(s_max, static_cast<float>(1.0 / dual)));
}

// The lengths of the dual vectors of n basis vectors of metric G: the square roots of the
// diagonal of their inverted Gram matrix; zero where the basis is flat.
std::array<double, 3> dual_lengths(int n, const std::array<Vec3, 3> &u, const Mat3 &G) {
    // g[a][b] is the scalar product of vectors a and b in the metric G, summed in double because
    // the determinants below subtract nearly equal products when the basis is almost flat.
    double g[3][3] = {};
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const Vec3 Gu = G * u[static_cast<std::size_t>(b)];
            for (std::size_t c = 0; c < 3; ++c)
                g[a][b] += static_cast<double>(u[static_cast<std::size_t>(a)][c]) * Gu[c];
        }
    std::array<double, 3> r{0, 0, 0};
    if (n == 2) {
        // For perpendicular vectors of length 0.1 the determinant is 0.0001 and both dual lengths
        // come out as sqrt(0.01 / 0.0001) = 10.
        const double det = g[0][0] * g[1][1] - g[0][1] * g[1][0];
        if (det > 0) {
            r[0] = std::sqrt(g[1][1] / det);
            r[1] = std::sqrt(g[0][0] / det);
        }
    } else if (n == 3) {
        // A diagonal element of the inverse is its cofactor over the determinant, so only three
        // cofactors are needed. Rounding can make one slightly negative, hence the floor at zero
        // before the root.
        const double c00 = g[1][1] * g[2][2] - g[1][2] * g[2][1];
        const double c11 = g[0][0] * g[2][2] - g[0][2] * g[2][0];
        const double c22 = g[0][0] * g[1][1] - g[0][1] * g[1][0];
        const double det = g[0][0] * c00 - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                           g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
        if (det > 0) {
            r[0] = std::sqrt(std::max(0.0, c00 / det));
            r[1] = std::sqrt(std::max(0.0, c11 / det));
            r[2] = std::sqrt(std::max(0.0, c22 / det));
        }
    }
    return r;
}

// The records and frame rows of every index vector h = sum of n_i u_i within d_min. A plane
// keeps its origin: in a layer above or below it stands for the layer's axis reflection
// (0 0 l in layer l along c*), drawn as the other points are with the layer's index.
template <class Visit> void lattice_points(int n, const std::array<int, 3> &m, Visit &&visit) {
    // Each axis runs over 2m + 3 values, the same count that fill_list multiplies into its array
    // size; the two must change together or the rows overflow. For m = {2, 1} in a plane that is 7
    // times 5, or 35 visits. With two axes l stays 0; with three the origin is left out.
    const int m3 = n == 3 ? m[2] + 1 : 0;
    for (int i = -(m[0] + 1); i <= m[0] + 1; ++i)
        for (int j = -(m[1] + 1); j <= m[1] + 1; ++j)
            for (int l = -m3; l <= m3; ++l)
                if (n == 2 || i != 0 || j != 0 || l != 0)
                    visit(i, j, l);
}

// Fills plane_reflections and plane_points row for row, in the metric of the first cell, with T
// giving the positions. On false, data_error is set and neither list has been touched.
bool fill_list(int n_axes, const std::array<Vec3, 3> &u, float d_min, const Mat3 &T) {
    Visualiser_Data &d = Vis_Data;
    const Mat3 &G = d.cells[0].GR;
    // A limit of zero or less gives s_max 0, which half_range refuses, so it ends in the error
    // message below.
    const float s_max = d_min > 0.0f ? 1.0f / d_min : 0.0f;
    std::array<int, 3> m{0, 0, 0};
    long long N = 1;
    const std::array<double, 3> dual = dual_lengths(n_axes, u, G);
    for (int a = 0; a < n_axes; ++a) {
        m[static_cast<std::size_t>(a)] =
            cover_range(s_max, mg::norm_r(u[static_cast<std::size_t>(a)].e, G),
                        dual[static_cast<std::size_t>(a)]);
        // Ranges go up to 10000, so three axes can give about 8e12 points, far beyond an int. The
        // product stays in 64 bits until Room_For_Reflections has checked it.
        N *= 2LL * m[static_cast<std::size_t>(a)] + 3;
    }
    // A refused axis has range -1 and contributes a factor of 1, so N alone would not show it; the
    // ranges have to be tested too.
    if (N <= 0 || std::any_of(m.begin(), m.begin() + n_axes, [](int x) { return x < 0; })) {
        report_error(Zero_Estimate);
        d.data_error = true;
        return false;
    }
    // This must come before the allocation and before N is narrowed to int.
    if (!Room_For_Reflections(static_cast<double>(N), sizeof(ru::Reflection_Type) + sizeof(Vec3))) {
        d.data_error = true;
        return false;
    }
    ru::init_reflist(d.plane_reflections, static_cast<int>(N));
    d.plane_points.assign(static_cast<std::size_t>(N), Vec3{});
    int k = 0;
    lattice_points(n_axes, m, [&](int i, int j, int l) {
        const Vec3 h = static_cast<float>(i) * u[0] + static_cast<float>(j) * u[1] +
                       static_cast<float>(l) * u[2];
        const float len = mg::norm_r(h.e, G);
        const bool origin = i == 0 && j == 0 && l == 0;
        // The corners of the index box lie outside the sphere and are dropped here. The origin has
        // length zero and is let through before any division.
        if (!origin && (!(len > 0.0f) || 1.0f / len < d_min))
            return;
        ru::Reflection_Type &r = d.plane_reflections.Ref[static_cast<std::size_t>(k)];
        r.H = {nint(h[0]), nint(h[1]), nint(h[2])};
        // The origin's spacing in the plane is unbounded: it never limits a layer's spot.
        r.S = origin ? std::numeric_limits<float>::infinity() : 1.0f / len;
        d.plane_points[static_cast<std::size_t>(k)] = T * h;
        ++k;
    });
    // Both arrays keep their estimated length, so readers must stop at NRef.
    d.plane_reflections.NRef = k;
    return true;
}

} // namespace

bool Room_For_Reflections(double n, std::size_t record_bytes) {
    namespace rt = lkrn_runtime;
    // The int limit is tested first, which keeps the conversion to a 64-bit integer in range. An
    // infinite or NaN estimate fails the comparison and is refused.
    if (n < static_cast<double>(std::numeric_limits<int>::max()) &&
        rt::memory_allows(rt::array_bytes({static_cast<std::int64_t>(n)}, record_bytes)))
        return true;
    report_error("The resolution limit d_min asks for more reflections than this machine can "
                 "hold");
    return false;
}

// The sphere's volume times the cell volume, with 5 percent to spare: d_min 1 and a volume of 100
// give about 3519. The result is a double so that a tiny d_min gives a huge number for
// Room_For_Reflections to refuse instead of an integer overflow.
double Reflections_To(float d_min, float cell_volume) {
    const double s = 1.0 / d_min;
    return 8.0 * s * s * s * 1.05 * 4.0 * std::numbers::pi / 3.0 * cell_volume;
}

int nint(float x) {
    return static_cast<int>(std::lround(x));
}

// The unused third vector is zero. Success is not returned; callers learn of a failure from
// data_error.
void Build_Plane_List(const Vec3 &u1, const Vec3 &u2, float d_min) {
    Mat3 T;
    Section_Frame(u1, u2, Vis_Data.cells[0], T);
    fill_list(2, {u1, u2, Vec3{}}, d_min, T);
}

// Lists every lattice point to d_min in plane_reflections, then places the reflections already
// read as spots in the same frame. The optional matrix acts after T, on Cartesian coordinates.
// Both early returns leave the spots as they were.
void Build_Lattice_List(std::optional<Mat3> matrix) {
    Visualiser_Data &d = Vis_Data;
    const Vec3 u1{1, 0, 0}, u2{0, 1, 0}, u3{0, 0, 1};
    Mat3 T;
    Section_Frame(u1, u2, d.cells[0], T);
    if (!fill_list(3, {u1, u2, u3}, d.d_min, T))
        return;
    const int n = d.reflections.NRef;
    if (n <= 0)
        return;
    const auto un = static_cast<std::size_t>(n);
    d.spots.assign(un, Spot{});
    d.spot_mask.assign(un, false);
    d.spot_hkl.assign(un, Vec3i{});
    const int kind = Vis_View.intensity_kind;
    for (std::size_t i = 0; i < un; ++i) {
        const ru::Reflection_Type &r = d.reflections.Ref[i];
        const Vec3 h{static_cast<float>(r.H[0]), static_cast<float>(r.H[1]),
                     static_cast<float>(r.H[2])};
        Vec3 p = T * h;
        if (matrix)
            p = *matrix * p;
        // A spot is x, y, z, the value chosen by intensity_kind, and the d-spacing. S of these
        // reflections is inverted to get the spacing, whereas fill_list stores a spacing in S
        // directly. A zero S gives 0 instead of a division by zero.
        d.spots[i] = {p[0], p[1], p[2],
                      kind == 0   ? r.Fo
                      : kind == 1 ? r.Fc
                                  : r.Spare2,
                      r.S != 0.0f ? 1.0f / r.S : 0.0f};
        d.spot_mask[i] = true;
        d.spot_hkl[i] = r.H;
    }
    d.n_spots = n;
}

// Works in two passes over the selected planes: the first adds up the box sizes for the
// allocation, the second writes the spots. spot_hkl stays zero for these spots.
void Build_ED_Points(std::span<ED_Plane> planes, int n_planes, float d_min,
                     std::optional<Mat3> matrix) {
    Visualiser_Data &d = Vis_Data;
    const float s_max = 1.0f / d_min;
    const auto np =
        static_cast<std::size_t>(std::clamp(n_planes, 0, static_cast<int>(planes.size())));
    // Every plane is reset, also those beyond n_planes. Spot numbers start at 1, so 0 means that
    // the plane has no such spot.
    for (ED_Plane &p : planes) {
        p.basis1_spot = 0;
        p.basis2_spot = 0;
    }
    // A pair of -1 marks a plane that the second pass has to skip.
    std::vector<std::array<int, 2>> m(np, {-1, -1});
    long long N = 0;
    for (std::size_t p = 0; p < np; ++p) {
        if (!planes[p].selected)
            continue;
        // The dual lengths of a plane's basis: 1/(module sin(angle)).
        const double sine = std::fabs(std::sin(planes[p].angle * std::numbers::pi / 180.0));
        const int m1 = cover_range(s_max, planes[p].u1_module, 1.0 / (planes[p].u1_module * sine));
        const int m2 = cover_range(s_max, planes[p].u2_module, 1.0 / (planes[p].u2_module * sine));
        if (m1 < 0 || m2 < 0)
            continue; // a plane of no length has no spots
        m[p] = {m1 + 1, m2 + 1};
        N += (2LL * m1 + 3) * (2LL * m2 + 3);
    }
    const auto un = static_cast<std::size_t>(N);
    d.spots.assign(un, Spot{});
    d.spot_mask.assign(un, false);
    d.spot_hkl.assign(un, Vec3i{});
    int k = 0;
    for (std::size_t p = 0; p < np; ++p) {
        if (!planes[p].selected || m[p][0] < 0)
            continue;
        ED_Plane &pl = planes[p];
        // The plane is first laid out in xy with its first vector along x, then tilted about x by
        // ref_angle, which leaves that first vector in place.
        const Vec3 e1{pl.u1_module, 0.0f, 0.0f};
        const Vec3 e2{pl.u2_module * mg::cosd(pl.angle), pl.u2_module * mg::sind(pl.angle), 0.0f};
        const Mat3 R = lkrn_geometry::Rot_Matrix_X(pl.ref_angle, "D");
        for (int i = -m[p][0]; i <= m[p][0]; ++i)
            for (int j = -m[p][1]; j <= m[p][1]; ++j) {
                // The origin is common to the planes, and its spacing below would divide by zero.
                if (i == 0 && j == 0)
                    continue;
                const Vec3 v = static_cast<float>(i) * e1 + static_cast<float>(j) * e2;
                const float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
                if (v2 > s_max * s_max)
                    continue;
                const auto row = static_cast<std::size_t>(k);
                // Counted up before the basis spots are noted, so they get numbers from 1 while
                // row counts from 0. A basis vector longer than s_max never gets here and its
                // number stays 0.
                ++k;
                if (i == 1 && j == 0)
                    pl.basis1_spot = k;
                if (i == 0 && j == 1)
                    pl.basis2_spot = k;
                const Vec3 x = R * v;
                // The fourth number marks the plane instead of an intensity: 10 for the first, 30
                // for the third.
                d.spots[row] = {x[0], x[1], x[2], 10.0f * static_cast<float>(p + 1),
                                1.0f / std::sqrt(v2)};
                bool inside = true;
                for (std::size_t c = 0; c < 3; ++c)
                    inside = inside && x[c] >= d.xyz_min[c] && x[c] <= d.xyz_max[c];
                d.spot_mask[row] = inside;
            }
    }
    // Applied after the mask is set, so the box limits hold in the unturned frame and the choice
    // of visible spots does not depend on the matrix.
    if (matrix)
        for (int i = 0; i < k; ++i) {
            Spot &s = d.spots[static_cast<std::size_t>(i)];
            const Vec3 x = *matrix * Vec3{s[0], s[1], s[2]};
            s[0] = x[0];
            s[1] = x[1];
            s[2] = x[2];
        }
    // The rows beyond n_spots are the estimate's spare; the reflection list is not ours.
    d.n_spots = k;
    console_line(
        lkrn_runtime::write_fmt("(a,f8.3,a,i6)", {" => D_min=", d_min, "   N_refobs=", k}));
}

void Set_Layer_Ranges() {
    Visualiser_Data &d = Vis_Data;
    Visualiser_View &v = Vis_View;
    v.layer.fill(0);
    v.layer_min[3] = v.layer_max[3] = 0;
    // Without this exit the extreme start values of the search below would end up as the ranges.
    if (d.reflections.NRef <= 0 || d.reflections.Ref.empty()) {
        for (std::size_t k = 0; k < 3; ++k)
            v.layer_min[k] = v.layer_max[k] = 0;
        return;
    }
    const auto n = std::min(static_cast<std::size_t>(d.reflections.NRef), d.reflections.Ref.size());
    // Each index gets its own range, and the view starts at layer 0 or at the lowest one above it:
    // -3 to 4 starts at 0, 2 to 5 starts at 2.
    for (std::size_t k = 0; k < 3; ++k) {
        int lo = std::numeric_limits<int>::max(), hi = std::numeric_limits<int>::min();
        for (std::size_t i = 0; i < n; ++i) {
            lo = std::min(lo, d.reflections.Ref[i].H[k]);
            hi = std::max(hi, d.reflections.Ref[i].H[k]);
        }
        v.layer_min[k] = lo;
        v.layer_max[k] = hi;
        v.layer[k] = std::max(0, lo);
    }
}

} // namespace lkrn_visualiser
