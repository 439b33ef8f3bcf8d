#include "tools/fourier/fourier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/geometry/geometry.h"
#include "library/maps/maps.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;

namespace {

namespace cs = lkrn_crystallographic_symmetry;
using lkrn_vec3::Vec3;

// Images of a peak closer than this (angstrom) are one peak: the peak stands on the special
// position between them, and one closer to its own image than this is moved onto it.
constexpr float Same_Site = 0.25f;

// The projection of x onto the special position of the operators that move it by less than
// Same_Site: the mean of those images, each taken the short way through the cell edges.
Vec3 onto_site(Vec3 x, const cs::Space_Group_Type &G, const lkrn_crystal_metrics::Cell_Type &Cell) {
    for (int pass = 0; pass < 3; ++pass) {
        Vec3 sum{};
        int n = 0;
        for (int s = 0; s < G.Multiplicity; ++s) {
            const Vec3 y = cs::applyso(G.SymOp[static_cast<std::size_t>(s)], x);
            Vec3 d;
            for (std::size_t a = 0; a < 3; ++a)
                d[a] = y[a] - x[a] - std::round(y[a] - x[a]);
            if (lkrn_geometry::Distance_Fract(Vec3{}, d, Cell) <= Same_Site) {
                sum += x + d;
                ++n;
            }
        }
        if (n <= 1)
            break;
        for (std::size_t a = 0; a < 3; ++a) {
            x[a] = sum[a] / static_cast<float>(n);
            x[a] -= std::floor(x[a]);
            if (x[a] >= 1.0f || std::fabs(x[a]) < 1.0e-6f)
                x[a] = 0.0f;
        }
    }
    return x;
}

// The map at a fractional position by cubic convolution (Catmull-Rom) over the 4 x 4 x 4 grid
// points around it, periodic; at a grid point, the point's value.
float tricubic(const Fourier_Settings &F, const Vec3 &x) {
    const std::array<int, 3> n{F.nx, F.ny, F.nz};
    std::array<std::array<float, 4>, 3> w{};
    std::array<std::array<int, 4>, 3> at{};
    for (std::size_t d = 0; d < 3; ++d) {
        const float g = x[d] * static_cast<float>(n[d]);
        const float base = std::floor(g), t = g - base;
        const int i = static_cast<int>(base);
        w[d] = {(-t * t * t + 2 * t * t - t) / 2, (3 * t * t * t - 5 * t * t + 2) / 2,
                (-3 * t * t * t + 4 * t * t + t) / 2, (t * t * t - t * t) / 2};
        for (int k = 0; k < 4; ++k)
            at[d][static_cast<std::size_t>(k)] = ((i - 1 + k) % n[d] + n[d]) % n[d];
    }
    float v = 0.0f;
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t b = 0; b < 4; ++b)
            for (std::size_t a = 0; a < 4; ++a)
                v += w[0][a] * w[1][b] * w[2][c] *
                     F.Rho[static_cast<std::size_t>(at[0][a]) +
                           static_cast<std::size_t>(F.nx) *
                               (static_cast<std::size_t>(at[1][b]) +
                                static_cast<std::size_t>(F.ny) *
                                    static_cast<std::size_t>(at[2][c]))];
    return v;
}

// The highest local maxima of positive density, highest first: a grid point above each of its
// 26 neighbours (the earlier ones in storage order strictly, so that of two equal points one
// passes), its position refined from its neighbourhood and put on its special position, one
// peak of every set of images that lie within Same_Site of each other (their image in the
// group's asymmetric unit). The density listed is the map's at the grid point, never above the
// map where the peak is listed. With both signs the minima of negative density (below all 26
// neighbours) are peaks too, in order of |rho|: the holes of a difference map are what the
// model has too much of (with neutrons also the atoms of negative length, H, Ti, Mn, that the
// model lacks), and listing maxima alone left them out.
int search_peaks(const Fourier_Settings &F, const cs::Space_Group_Type &G, int wanted,
                 Dense_Matrix<float> &peaks, bool both_signs) {
    const int na = F.nx, nb = F.ny, nc = F.nz;
    const std::size_t total = F.Rho.size();
    float M = 0.0f;
    for (float v : F.Rho)
        M = std::max(M, std::fabs(v));
    if (M == 0.0f || total == 0)
        return 0;
    auto at = [&](int i, int j, int k) {
        i = (i + na) % na, j = (j + nb) % nb, k = (k + nc) % nc;
        return static_cast<std::size_t>(i) +
               static_cast<std::size_t>(na) *
                   (static_cast<std::size_t>(j) +
                    static_cast<std::size_t>(nb) * static_cast<std::size_t>(k));
    };
    struct Candidate {
        float v;
        int i, j, k;
    };
    // The grid points of the asymmetric unit and one step beyond its faces: a map from
    // coefficients that break the group's symmetry a little (anomalous terms of a
    // centrosymmetric group) is searched where its peaks are listed, so that each density is
    // the map's there; a peak on a face that falls between grid points (2/3 on a grid of 16)
    // may have its highest point outside, and its image inside is then not a maximum.
    std::array<std::array<int, 2>, 3> range{};
    const std::array<int, 3> ngrid{na, nb, nc};
    for (std::size_t d = 0; d < 3; ++d) {
        const float lower = G.Asym_Unit[d][0], upper = G.Asym_Unit[d][1];
        const float n = static_cast<float>(ngrid[d]);
        const int first = static_cast<int>(std::lround(lower * n)) - 1;
        const int last = static_cast<int>(std::lround(upper * n)) + 1;
        range[d] = upper > lower && last - first + 1 < ngrid[d]
                       ? std::array<int, 2>{first, last}
                       : std::array<int, 2>{0, ngrid[d] - 1};
    }
    std::vector<Candidate> found;
    for (int k = range[2][0]; k <= range[2][1]; ++k)
        for (int j = range[1][0]; j <= range[1][1]; ++j)
            for (int i = range[0][0]; i <= range[0][1]; ++i) {
                const float c = F.Rho[at(i, j, k)];
                const float sign = c > 0.0f ? 1.0f : -1.0f;
                if (!(c > 0.0f) && !(both_signs && c < 0.0f))
                    continue;
                bool top = true;
                for (int dk = -1; dk <= 1 && top; ++dk)
                    for (int dj = -1; dj <= 1 && top; ++dj)
                        for (int di = -1; di <= 1 && top; ++di) {
                            const int order = di + 3 * dj + 9 * dk; // storage order from centre
                            if (order == 0)
                                continue;
                            const float v = sign * F.Rho[at(i + di, j + dj, k + dk)];
                            top = order < 0 ? sign * c > v : sign * c >= v;
                        }
                if (top)
                    found.push_back({c, (i + na) % na, (j + nb) % nb, (k + nc) % nc});
            }
    std::stable_sort(found.begin(), found.end(), [](const Candidate &a, const Candidate &b) {
        return std::fabs(a.v) > std::fabs(b.v);
    });
    // The position fit works on the map scaled to integers, as the library's search does; a
    // minimum is fitted on the map's absolute values, as the library's absolute-value option.
    std::vector<int> irho(total), irho_abs;
    for (std::size_t p = 0; p < total; ++p) {
        const float v = F.Rho[p] * 1000.0f / M;
        irho[p] = static_cast<int>(v < 0.0f ? v - 0.5f : v + 0.5f);
    }
    if (both_signs) {
        irho_abs.resize(total);
        for (std::size_t p = 0; p < total; ++p)
            irho_abs[p] = std::abs(irho[p]);
    }
    int n = 0;
    for (const Candidate &c : found) {
        // The refined position, else the grid point, each on its site, else the grid point as
        // it is: the first where the map is no lower than the density listed.
        const Vec3 node{static_cast<float>(c.i) / static_cast<float>(na),
                        static_cast<float>(c.j) / static_cast<float>(nb),
                        static_cast<float>(c.k) / static_cast<float>(nc)};
        const float sign = c.v > 0.0f ? 1.0f : -1.0f;
        Vec3 x = onto_site(lkrn_maps::Refine_Peak_Position(sign > 0.0f ? irho : irho_abs,
                                                           {na, nb, nc}, c.i + 1, c.j + 1, c.k + 1),
                           G, F.Cell);
        const float floor_value = std::fabs(c.v) * (1.0f - 1.0e-5f);
        if (sign * tricubic(F, x) < floor_value)
            x = onto_site(node, G, F.Cell);
        if (sign * tricubic(F, x) < floor_value)
            x = node;
        lkrn_maps::Add_Unique_Peak({x[0], x[1], x[2], c.v}, G, F.Cell, n, peaks);
        if (n == wanted)
            break;
    }
    return n;
}

// The density in its 10 columns, kept apart from the occupancy by a blank: a Patterson map
// of squared amplitudes passes 10000 (F10.4 fills the field) and 100000 (asterisks), so the
// decimals give way to the digits, and past that an exponent.
std::string density_field(float density) {
    return rt::kept_f(density, 10, 4, true);
}

} // namespace

void Write_Peaks_List(const Fourier_Settings &F, int unit) {
    rt::write_unit(unit, "(7x,a,i5)", {"Number of Peaks = ", F.Peaks_Found});
    rt::write_record(unit, " ");
    rt::write_record(unit, "       Peak    x/a       y/b       z/c      Occ      Density");
    rt::write_record(unit, " ");
    for (int j = 0; j < F.Peaks_Found; ++j) {
        const std::size_t c = static_cast<std::size_t>(j);
        std::string record = rt::write_fmt(
            "(a11,4f10.4)", {lkrn_text::fit_right("Pk_" + rt::int_text(j + 1), 11), F.Peaks(0, c),
                             F.Peaks(1, c), F.Peaks(2, c), F.Peaks(3, c)});
        rt::write_record(unit, record + density_field(F.Peaks(4, c)));
    }
}

void Write_Peaks_File(Fourier_Settings &F) {
    F.Peaks.assign(0, 0);
    F.Peaks_Found = 0;
    F.Reading_File = F.Input_File;
    F.Reading_Line = F.Scan_Line;
    if (F.Peaks_Requested <= 0) {
        detail::fail(F, "Number of peaks to found is zero");
        return;
    }
    // A map has no more peaks than points.
    const auto points = rt::array_bytes({F.nx, F.ny, F.nz}, 1);
    if (!points || static_cast<std::uint64_t>(F.Peaks_Requested) > *points) {
        detail::fail(F, "Number of peaks to found is larger than the points of the map");
        return;
    }
    F.Peaks.assign(5, static_cast<std::size_t>(F.Peaks_Requested));
    F.Peaks.fill(0.0f);
    // A Patterson map has the symmetry of the Patterson group, not the crystal's: its peaks at
    // y = 1/2 of P n m a are no images of those at y = 0.
    cs::Space_Group_Type patterson;
    const bool is_patterson = F.Map_Kind == 4 || F.Map_Kind == 5;
    if (is_patterson) {
        lkrn_maps::Patterson_Group(F.SpG, patterson);
        if (cs::ERR_Symm) {
            detail::fail(F, "Patterson group of " + std::string(lkrn_text::trim(F.SpG.HM_Symbol)) +
                                ": " + cs::ERR_Symm_Mess);
            return;
        }
    }
    const cs::Space_Group_Type &G = is_patterson ? patterson : F.SpG;
    const int n = search_peaks(F, G, F.Peaks_Requested, F.Peaks, F.Map_Kind == 3);
    F.Peaks_Found = n;
    for (std::size_t c = 0; c < static_cast<std::size_t>(n); ++c) {
        F.Peaks(4, c) = F.Peaks(3, c);
        F.Peaks(3, c) = cs::get_occ_site({F.Peaks(0, c), F.Peaks(1, c), F.Peaks(2, c)}, G);
    }
    F.Reading_File = F.Peaks_File;
    F.Reading_Line = 0;
    // The file takes the place of an earlier one only when the run ends well: it is closed
    // with the run's other files.
    if (rt::open_unit_replacing(Unit_Peaks, F.Peaks_File) != 0) {
        detail::fail(F, "Opening the Peaks Information File: " + F.Peaks_File);
        return;
    }
    Write_Peaks_List(F, Unit_Peaks);
}

} // namespace lkrn_fourier
