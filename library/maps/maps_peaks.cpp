/*
 * Finds the strongest maxima of a map, computes its statistics and derives the Patterson group of
 * a space group. Search_Map_Peaks scales the map to integers, scans the asymmetric unit in falling
 * height bands, refines each local maximum, moves it into the asymmetric unit and lists it unless
 * a symmetry image is already there. Add_Unique_Peak applies the last two steps to a caller's
 * point, so both fill a list under the same rule. Grid_Index wraps by one period only, which
 * limits how far outside the cell the scan may run.
 */
#include "library/maps/maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "library/geometry/geometry.h"
#include "library/maps/maps_detail.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_maps {

// Every translation and the origin shift dropped, the centre of symmetry added as the
// symbol's leading sign.
std::string Patterson_Hall(std::string_view hall) {
    std::string text(lkrn_text::trim(hall));
    // The origin shift goes first, because its blanks would otherwise split it into further
    // tokens: "P 61 2 (0 0 -1)" is cut to "P 61 2 ".
    if (const std::size_t p = text.find('('); p != std::string::npos)
        text.erase(p);
    std::string out;
    std::size_t at = 0;
    bool lattice = true;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        std::string_view t = std::string_view(text).substr(at, end - at);
        at = end + 1;
        // Repeated or trailing blanks give empty tokens. Skipping them also keeps t.front() and
        // t[c] below valid.
        if (t.empty())
            continue;
        if (lattice) {
            // A sign already present is removed so that it is not doubled: "P" and "-P" both give
            // "-P".
            if (t.front() == '-')
                t.remove_prefix(1);
            out = "-" + std::string(t);
            lattice = false;
            continue;
        }
        std::string r;
        std::size_t c = 0;
        // A sign, the order and the axis marks are kept; screw digits and glide letters fall away,
        // so "61" gives "6" and "-2ac" gives "-2". A token that shrinks to "-1" is left out
        // altogether: "F 4d 2 3 -1d" gives "-F 4 2 3".
        if (t[c] == '-')
            r += t[c++];
        if (c < t.size())
            r += t[c++]; // the order
        for (; c < t.size(); ++c)
            if (std::string_view("xyz'\"*").find(t[c]) != std::string_view::npos)
                r += t[c];
        // The centre of symmetry is the symbol's leading sign.
        if (r != "-1")
            out += " " + r;
    }
    return out;
}

void Patterson_Group(const Space_Group_Type &G, Space_Group_Type &Patterson) {
    namespace cs = lkrn_crystallographic_symmetry;
    if (!lkrn_text::trim(G.Hall_Symbol).empty()) {
        cs::Set_SpaceGroup(Patterson_Hall(G.Hall_Symbol), Patterson, nullptr, std::nullopt,
                           std::nullopt, "y");
        return;
    }
    // A group without a Hall symbol ("P 21/n 21/m 21/a" in full): its rotations, the centre
    // and its lattice centrings as generators.
    std::vector<std::string> gens;
    // The smaller of the stated count and the vector's length, with a negative count taken as
    // zero, so the loop stays inside SymOp.
    const std::size_t nops =
        std::min(G.SymOp.size(), static_cast<std::size_t>(std::max(G.Multiplicity, 0)));
    // The zero translation turns screw axes into rotations and glide planes into mirrors. Repeated
    // rotations are not filtered out here.
    for (std::size_t s = 0; s < nops; ++s)
        gens.push_back(cs::get_symsymbi(G.SymOp[s].Rot, {0.0f, 0.0f, 0.0f}));
    gens.push_back("-x,-y,-z");
    const std::size_t ncen =
        std::min(G.Latt_trans.size(), static_cast<std::size_t>(std::max(G.Num_Centring, 0)));
    // The identity with a centring vector is a pure lattice translation, the one kind of
    // translation a Patterson group keeps.
    for (std::size_t c = 0; c < ncen; ++c)
        gens.push_back(cs::get_symsymbi(cs::Rot3::identity(), G.Latt_trans[c]));
    cs::Set_SpaceGroup(" ", Patterson, &gens, static_cast<int>(gens.size()), "GEN");
}

using detail::reduce_to_cell;
using lkrn_crystallographic_symmetry::applyso;

namespace {

// Equivalent peaks closer than this (angstrom) are one peak.
constexpr float Same_Peak = 0.25f;

// Storage offset of grid point (i, j, k), each wrapped by one period.
struct Grid_Index {
    int na, nb, nc;
    // Valid for indices from 1 - n to 2n: with na = 10, 0 gives 10 and 11 gives 1. Anything
    // further out would leave the grid.
    std::size_t at(int i, int j, int k) const {
        i = i < 1 ? i + na : (i > na ? i - na : i);
        j = j < 1 ? j + nb : (j > nb ? j - nb : j);
        k = k < 1 ? k + nc : (k > nc ? k - nc : k);
        return static_cast<std::size_t>(i - 1) +
               static_cast<std::size_t>(na) *
                   (static_cast<std::size_t>(j - 1) +
                    static_cast<std::size_t>(nb) * static_cast<std::size_t>(k - 1));
    }
};

// An index of the scanned range into 1..n.
int wrap1(int i, int n) {
    return i < 1 ? i + n : (i > n ? i - n : i);
}

Vec3 reduce_point(const Vec3 &p) {
    return {reduce_to_cell(p[0]), reduce_to_cell(p[1]), reduce_to_cell(p[2])};
}

// The first operator's image inside the asymmetric unit, else the last operator's.
Vec3 asym_unit_image(const Vec3 &p, const Space_Group_Type &SpG) {
    Vec3 q = p;
    const auto &au = SpG.Asym_Unit;
    for (int s = 0; s < SpG.Multiplicity; ++s) {
        // Operators are tried in list order, so a point on a boundary with several images inside
        // takes the first. The image is reduced into [0, 1) before the test, and only the upper
        // bound has a tolerance.
        q = reduce_point(applyso(SpG.SymOp[static_cast<std::size_t>(s)], p));
        bool inside = true;
        for (std::size_t d = 0; d < 3; ++d)
            inside = inside && au[d][0] <= q[d] && q[d] <= au[d][1] + 1.0e-5f;
        if (inside)
            return q;
    }
    return q;
}

// True when a symmetry image of one of the first n listed peaks lies within Same_Peak of q.
// Differences go the short way through the cell edge, so 0.997 and 0.003 are one peak.
bool is_duplicate(const Vec3 &q, const Space_Group_Type &SpG, const Cell_Type &Cell, int n,
                  const Dense_Matrix<float> &peaks) {
    const Vec3 origin{};
    for (int r = 0; r < n; ++r) {
        const std::size_t col = static_cast<std::size_t>(r);
        const Vec3 pr{peaks(0, col), peaks(1, col), peaks(2, col)};
        // Every image of the listed peak is compared, because two points near the border of the
        // asymmetric unit can be equivalent without being close.
        for (int s = 0; s < SpG.Multiplicity; ++s) {
            const Vec3 e = reduce_point(applyso(SpG.SymOp[static_cast<std::size_t>(s)], pr));
            Vec3 d;
            for (std::size_t a = 0; a < 3; ++a) {
                float v = e[a] - q[a];
                // Brings the difference into [-0.5, 0.5): 0.997 - 0.003 = 0.994 becomes -0.006.
                v -= std::floor(v + 0.5f);
                d[a] = v;
            }
            if (lkrn_geometry::Distance_Fract(origin, d, Cell) <= Same_Peak)
                return true;
        }
    }
    return false;
}

// There is no bounds check here: the caller has to make sure that column n exists and that the
// matrix has four rows.
void append_peak(const Vec3 &q, float value, int &n, Dense_Matrix<float> &peaks) {
    const std::size_t col = static_cast<std::size_t>(n);
    peaks(0, col) = q[0];
    peaks(1, col) = q[1];
    peaks(2, col) = q[2];
    peaks(3, col) = value;
    ++n;
}

// Grid index ranges of the asymmetric unit along one axis.
void asym_range(float lower, float upper, int n, int &i1, int &i2) {
    // A coordinate x belongs to index x * n + 1: with n = 20, bounds 0 and 0.5 give 1..11. The top
    // is capped at n, as plane n + 1 repeats plane 1. A negative lower bound starts one plane
    // earlier and stays unwrapped, -0.25 giving -5, which Grid_Index wraps later.
    const int l = detail::nint(lower * static_cast<float>(n));
    i1 = lower >= 0.0f ? l + 1 : l;
    i2 = std::min(detail::nint(upper * static_cast<float>(n)) + 1, n);
}

bool is_local_maximum(std::span<const int> irho, const Grid_Index &g, int i, int j, int k) {
    // The point is compared with its 18 face and edge neighbours; the 8 corner neighbours play no
    // part. In a map of one constant value no point passes.
    const int c = irho[g.at(i, j, k)];
    // The neighbours met before the point in storage order must be lower, those after it not
    // higher, so of two equal maxima only the first passes.
    const int before[9][3] = {{-1, 0, 0},  {-1, -1, 0}, {0, -1, 0},  {1, -1, 0}, {0, 0, -1},
                              {-1, 0, -1}, {1, 0, -1},  {0, -1, -1}, {0, 1, -1}};
    const int after[9][3] = {{1, 0, 0},  {-1, 1, 0}, {0, 1, 0},  {1, 1, 0}, {0, 0, 1},
                             {-1, 0, 1}, {1, 0, 1},  {0, -1, 1}, {0, 1, 1}};
    for (const auto &o : before)
        if (c <= irho[g.at(i + o[0], j + o[1], k + o[2])])
            return false;
    for (const auto &o : after)
        if (c < irho[g.at(i + o[0], j + o[1], k + o[2])])
            return false;
    return true;
}

} // namespace

// Takes one Newton step on the logarithms of 19 points, the grid point and its face and edge
// neighbours, to where the fitted gradient vanishes. When the step cannot be used, the grid point
// itself is the result.
Vec3 Refine_Peak_Position(std::span<const int> irho, const Grid_Counts &ngrid, int i, int j,
                          int k) {
    const Grid_Index g{ngrid[0], ngrid[1], ngrid[2]};
    // The logarithm of a Gaussian peak is exactly quadratic, which suits the single step below.
    // Values under 1 count as 1, so zero and negative points give 0 and not an undefined
    // logarithm.
    auto L = [&](int a, int b, int c) {
        return std::log(static_cast<float>(std::max(1, irho[g.at(i + a, j + b, k + c)])));
    };
    // Axis permutations: the derivatives along x, then y and z with the roles exchanged.
    auto at = [&](int axis, int a, int b, int c) {
        if (axis == 0)
            return L(a, b, c);
        if (axis == 1)
            return L(b, a, c);
        return L(b, c, a);
    };
    std::array<float, 3> grad{}, diag{};
    for (int axis = 0; axis < 3; ++axis) {
        float plus = 0.0f, minus = 0.0f;
        for (const auto &o : {std::array<int, 2>{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            plus += at(axis, 1, o[0], o[1]);
            minus += at(axis, -1, o[0], o[1]);
        }
        // Five differences, each across two grid intervals, are averaged, hence the 10: for f = x
        // they add up to 10 and give slope 1.
        grad[static_cast<std::size_t>(axis)] = (plus - minus) / 10.0f;
        const float faces0 =
            at(axis, 0, 1, 0) + at(axis, 0, -1, 0) + at(axis, 0, 0, 1) + at(axis, 0, 0, -1);
        float edges1 = 0.0f;
        for (int a : {1, -1})
            edges1 +=
                at(axis, a, 1, 0) + at(axis, a, -1, 0) + at(axis, a, 0, 1) + at(axis, a, 0, -1);
        const float edges0 =
            at(axis, 0, 1, 1) + at(axis, 0, 1, -1) + at(axis, 0, -1, 1) + at(axis, 0, -1, -1);
        // The weights cancel for a constant (-10 + 2 - 24 + 40 - 8 = 0) and for curvature across
        // the axis, while f = x * x gives (2 + 40) / 21 = 2, its second derivative.
        diag[static_cast<std::size_t>(axis)] =
            (-10.0f * L(0, 0, 0) + (at(axis, -1, 0, 0) + at(axis, 1, 0, 0)) - 6.0f * faces0 +
             5.0f * edges1 - 2.0f * edges0) /
            21.0f;
    }
    // Mixed derivatives from the four edge neighbours of each plane: f = x * y gives 4 / 4 = 1.
    const float hxy = (L(1, 1, 0) - L(1, -1, 0) - L(-1, 1, 0) + L(-1, -1, 0)) / 4.0f;
    const float hxz = (L(1, 0, 1) - L(1, 0, -1) - L(-1, 0, 1) + L(-1, 0, -1)) / 4.0f;
    const float hyz = (L(0, 1, 1) - L(0, 1, -1) - L(0, -1, 1) + L(0, -1, -1)) / 4.0f;
    const float hxx = diag[0], hyy = diag[1], hzz = diag[2];
    const float det = hxx * hyy * hzz + 2.0f * hxy * hxz * hyz - hxx * hyz * hyz - hyy * hxz * hxz -
                      hzz * hxy * hxy;
    std::array<float, 3> off{};
    // With a zero determinant the system has no unique solution, and the offset stays zero.
    if (det != 0.0f) {
        // Cramer's rule on H d = -g.
        const float gx = -grad[0], gy = -grad[1], gz = -grad[2];
        const float dxv = (gx * (hyy * hzz - hyz * hyz) - hxy * (gy * hzz - hyz * gz) +
                           hxz * (gy * hyz - hyy * gz)) /
                          det;
        const float dyv = (hxx * (gy * hzz - hyz * gz) - gx * (hxy * hzz - hyz * hxz) +
                           hxz * (hxy * gz - gy * hxz)) /
                          det;
        const float dzv = (hxx * (hyy * gz - gy * hyz) - hxy * (hxy * gz - gy * hxz) +
                           gx * (hxy * hyz - hyy * hxz)) /
                          det;
        // The quadratic is trusted only within one grid interval; a longer shift on one axis drops
        // all three. Accepted shifts are converted from grid intervals to cell fractions.
        if (std::fabs(dxv) <= 1.0f && std::fabs(dyv) <= 1.0f && std::fabs(dzv) <= 1.0f)
            off = {dxv / static_cast<float>(ngrid[0]), dyv / static_cast<float>(ngrid[1]),
                   dzv / static_cast<float>(ngrid[2])};
    }
    const std::array<int, 3> idx = {i, j, k};
    Vec3 x;
    for (std::size_t d = 0; d < 3; ++d) {
        float v =
            reduce_to_cell(static_cast<float>(idx[d] - 1) / static_cast<float>(ngrid[d]) + off[d]);
        // Positions within 0.001 of either end of the cell become 0, so 0.9995 and 0.0005 come out
        // alike.
        if (std::fabs(v) <= 0.001f || std::fabs(1.0f - v) <= 0.001f)
            v = 0.0f;
        x[d] = v;
    }
    return x;
}

void Add_Unique_Peak(const std::array<float, 4> &point, const Space_Group_Type &SpG,
                     const Cell_Type &Cell, int &npeaks, Dense_Matrix<float> &peaks) {
    // In these cases peaks and npeaks stay as they are, and the caller can tell only from the
    // unchanged count.
    if (peaks.rows() < 4 || npeaks < 0 || static_cast<std::size_t>(npeaks) >= peaks.cols())
        return;
    const Vec3 p{point[0], point[1], point[2]};
    // A group without operators (never built) keeps the point as given.
    const Vec3 q = SpG.Multiplicity >= 1 ? asym_unit_image(p, SpG) : p;
    // Only the position is replaced by its image; the value is stored as given.
    if (npeaks == 0 || !is_duplicate(q, SpG, Cell, npeaks, peaks))
        append_peak(q, point[3], npeaks, peaks);
}

void Search_Map_Peaks(std::span<const float> Rho, const Grid_Counts &ngrid,
                      const Space_Group_Type &SpG, const Cell_Type &Cell, int &npeaks,
                      Dense_Matrix<float> &peaks, std::optional<bool> absolute) {
    init_err_density_map();
    peaks.fill(0.0f);
    // npeaks is read as the request before it is reset to carry the result. A list with fewer than
    // four rows can take no peaks.
    const int wanted = std::min(npeaks, peaks.rows() >= 4 ? static_cast<int>(peaks.cols()) : 0);
    npeaks = 0;
    const int na = ngrid[0], nb = ngrid[1], nc = ngrid[2];
    if (na <= 0 || nb <= 0 || nc <= 0 || wanted < 1)
        return;
    const std::size_t total =
        static_cast<std::size_t>(na) * static_cast<std::size_t>(nb) * static_cast<std::size_t>(nc);
    float big = 0.0f, small = 0.0f;
    for (std::size_t p = 0; p < total; ++p) {
        big = p == 0 ? Rho[p] : std::max(big, Rho[p]);
        small = p == 0 ? Rho[p] : std::min(small, Rho[p]);
    }
    // The larger of the top value and the depth of the deepest hole, so scaled values stay within
    // -1000..1000. A map of zeros has no peaks and would divide by zero below.
    const float M = std::max(big, std::fabs(small));
    if (M == 0.0f)
        return;
    std::vector<int> irho(total);
    const bool abs_value = absolute.value_or(false);
    for (std::size_t p = 0; p < total; ++p) {
        // With M = 2.5 a value of 1.0 becomes 400 and -2.5 becomes -1000, or 1000 with absolute
        // set. Small differences can vanish in the rounding, so neighbours may tie and
        // is_local_maximum has to settle such ties.
        const int v = detail::nint(Rho[p] * 1000.0f / M);
        irho[p] = abs_value ? std::abs(v) : v;
    }
    const auto &au = SpG.Asym_Unit;
    int i1, i2, j1, j2, k1, k2;
    asym_range(au[0][0], au[0][1], na, i1, i2);
    asym_range(au[1][0], au[1][1], nb, j1, j2);
    asym_range(au[2][0], au[2][1], nc, k1, k2);
    const Grid_Index g{na, nb, nc};
    int found = 0;
    // Each pass takes points above its level: 990 takes 991..1000, and the last, at 0, takes every
    // positive point. Within a pass the order is that of storage, so a peak of 992 may precede one
    // of 998. A point above an earlier level qualifies again in later passes, where the group's
    // operators let is_duplicate recognise the peak it already gave.
    for (int level = 1000; level >= 0; level -= 10) {
        for (int k = k1; k <= k2; ++k)
            for (int j = j1; j <= j2; ++j)
                for (int i = i1; i <= i2; ++i) {
                    // The level is tested first, so the neighbour comparisons run only for points
                    // that are high enough.
                    if (irho[g.at(i, j, k)] <= level || !is_local_maximum(irho, g, i, j, k))
                        continue;
                    const std::size_t at = g.at(i, j, k);
                    // Scanned indices can be zero or negative where the asymmetric unit starts
                    // below 0; the refinement gets them wrapped into 1..n.
                    const Vec3 x =
                        Refine_Peak_Position(irho, ngrid, wrap1(i, na), wrap1(j, nb), wrap1(k, nc));
                    const Vec3 q = SpG.Multiplicity >= 1 ? asym_unit_image(x, SpG) : x;
                    // The listed value is the unscaled one from Rho, so it keeps its sign even
                    // with absolute set.
                    if (found == 0 || !is_duplicate(q, SpG, Cell, found, peaks))
                        append_peak(q, Rho[at], found, peaks);
                    // A full list ends the search at once, in the middle of a pass, which also
                    // keeps append_peak within the columns.
                    if (found == wanted) {
                        npeaks = found;
                        return;
                    }
                }
    }
    npeaks = found;
}

void Map_Statistics(std::span<const float> Rho, const Grid_Counts &ngrid, float &max, float &min,
                    float &average, float &sigma) {
    init_err_density_map();
    const int na = ngrid[0], nb = ngrid[1], nc = ngrid[2];
    if (na <= 0 || nb <= 0 || nc <= 0) {
        // The four outputs keep their former contents here, so a caller has to look at
        // ERR_Density_Map before using them.
        lkrn_error::set_error_pair(ERR_Density_Map, ERR_Density_Map_Mess,
                                   "Some dimension on Rho is zero");
        return;
    }
    const Grid_Index g{na, nb, nc};
    // Starting from the first value and not from zero gives the right extremes for maps of one
    // sign.
    float big = Rho[0], small = Rho[0], s = 0.0f, q = 0.0f;
    for (int i = 1; i <= na; ++i)
        for (int j = 1; j <= nb; ++j)
            for (int k = 1; k <= nc; ++k) {
                const float v = Rho[g.at(i, j, k)];
                big = std::max(big, v);
                small = std::min(small, v);
                s += v;
                q += v * v;
            }
    const float n = static_cast<float>(na) * static_cast<float>(nb) * static_cast<float>(nc);
    max = big;
    min = small;
    average = s / n;
    // The mean square less the square of the mean: values 1 and 3 give 10 / 2 - 4 = 1, hence sigma
    // 1. Variances up to 0.0001, including slightly negative ones from rounding, give sigma 0, so
    // a spread under 0.01 is reported as none.
    const float variance = q / n - average * average;
    sigma = variance > 1.0e-4f ? std::sqrt(variance) : 0.0f;
}

} // namespace lkrn_maps
