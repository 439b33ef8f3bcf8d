/*
 * Loads a maximum entropy density from a formatted text file into the same map that a Fourier
 * transform would fill. The header gives the points, limits and direction of each file axis, from
 * which the file's axes are matched to x, y and z. When the file covers part of the cell, the grid
 * is enlarged to the full cell and the other points are filled through the space group, which must
 * therefore be set beforehand. Sizes are checked before the large arrays are allocated, and the
 * map statistics are computed last.
 */
#include "tools/fourier/fourier.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "library/maps/maps.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;

namespace {

// Points of the map along one axis: 3i4 counts of the file, repeated to fill the cell.
constexpr long long Max_Mem_Points = 1 << 20;

} // namespace

// The order of reads follows the file: title, counts, one record per axis, a record that is
// skipped, then the values. Rho is replaced only after the values have been read and found finite.
void Read_Mem_Density(Fourier_Settings &F) {
    // For failures after the unit is open: it reports and closes in one step. A failed open has
    // its own message and nothing to close.
    auto failed_read = [&] {
        detail::fail(F, "Reading the Maximum Entropy Density File: " + F.Mem_File);
        rt::close_unit(Unit_Mem);
    };
    F.Reading_File = F.Mem_File;
    F.Reading_Line = 0;
    if (rt::open_unit(Unit_Mem, F.Mem_File, {rt::Status::Old, rt::Action::Read}) != 0) {
        detail::fail(F, "Opening the Maximum Entropy Density File: " + F.Mem_File);
        return;
    }
    std::string title, unused;
    std::array<int, 3> nf{};
    std::array<std::array<float, 2>, 3> lim{};
    std::array<std::array<float, 3>, 3> dir{};
    if (rt::read_fmt_unit(Unit_Mem, "(a)", {title}) != 0 ||
        rt::read_fmt_unit(Unit_Mem, "(3i4)", {nf[0], nf[1], nf[2]}) != 0)
        return failed_read();
    for (std::size_t a = 0; a < 3; ++a)
        if (rt::read_fmt_unit(Unit_Mem, "(2f6.3,2x,3f6.3)",
                              {lim[a][0], lim[a][1], dir[a][0], dir[a][1], dir[a][2]}) != 0)
            return failed_read();
    if (nf[0] <= 0 || nf[1] <= 0 || nf[2] <= 0)
        return failed_read();
    // Each value takes a field of 10 characters: the file must be long enough for the counts.
    std::error_code ec;
    // Catches counts that do not fit the file before memory is taken for them: 64 x 64 x 64 points
    // need at least 2621440 bytes. An unreadable size, or no result from array_bytes, is a failure
    // too.
    const auto size = std::filesystem::file_size(F.Mem_File, ec);
    const auto needed = rt::array_bytes({nf[0], nf[1], nf[2]}, 10);
    if (ec || !needed || *needed > size)
        return failed_read();
    // Map axis of each file axis: the largest component of its direction, unless the
    // directions are all near zero.
    std::array<std::size_t, 3> axis = {0, 1, 2};
    float sum = 0.0f;
    for (const auto &d : dir)
        for (float v : d)
            sum += std::fabs(v);
    // Three unit directions add up to 3, blank ones to 0. Below the threshold the file axes are
    // taken as x, y, z in order.
    if (sum > 1.5f)
        for (std::size_t a = 0; a < 3; ++a) {
            // A direction of (0, 0, 1) gives 2, so that file axis runs along z. On a tie the lower
            // axis stays, since the comparison is strict.
            std::size_t best = 0;
            for (std::size_t c = 1; c < 3; ++c)
                if (std::fabs(dir[a][c]) > std::fabs(dir[a][best]))
                    best = c;
            axis[a] = best;
        }
    std::array<int, 3> nmap{}; // file points along map x, y, z
    std::array<float, 2> blim[3];
    for (std::size_t a = 0; a < 3; ++a) {
        nmap[axis[a]] = nf[a];
        blim[axis[a]] = lim[a];
    }
    bool fill = false;
    std::array<int, 3> mult = {1, 1, 1};
    for (std::size_t m = 0; m < 3; ++m)
        fill = fill || blim[m][1] < 1.0f;
    if (fill)
        for (std::size_t m = 0; m < 3; ++m) {
            // An upper limit of 0.5 with 32 points gives a factor of 2 and thus 64 points over the
            // cell. An axis that already ends at 1 keeps its count.
            mult[m] = blim[m][1] > 0.0f ? static_cast<int>(std::lround(1.0f / blim[m][1])) : 1;
            blim[m][1] = 1.0f;
        }
    // The product is formed in long long, so it is tested before the int products below could
    // overflow.
    for (std::size_t m = 0; m < 3; ++m)
        if (mult[m] < 1 || static_cast<long long>(mult[m]) * nmap[m] > Max_Mem_Points)
            return failed_read();
    const int nx = mult[0] * nmap[0], ny = mult[1] * nmap[1], nz = mult[2] * nmap[2];
    // A map axis that no file axis was matched to still has 0 points and is refused here.
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return failed_read();
    // The map, its marks, and the positions of the file's points.
    if (!rt::memory_allows(
            rt::array_bytes({nx, ny, nz}, sizeof(float) + 1 + sizeof(std::size_t)))) {
        detail::fail(F, "Allocating RHO: a grid of " + rt::int_text(nx) + " x " + rt::int_text(ny) +
                            " x " + rt::int_text(nz) +
                            " points needs more memory than this machine has");
        rt::close_unit(Unit_Mem);
        return;
    }
    F.nx = nx;
    F.ny = ny;
    F.nz = nz;
    F.Box = {blim[0][0], blim[0][1], blim[1][0], blim[1][1], blim[2][0], blim[2][1]};
    F.Steps = {1.0f / static_cast<float>(nx), 1.0f / static_cast<float>(ny),
               1.0f / static_cast<float>(nz)};
    const std::size_t nfile = static_cast<std::size_t>(nf[0]) * static_cast<std::size_t>(nf[1]) *
                              static_cast<std::size_t>(nf[2]);
    std::vector<float> file(nfile);
    if (rt::read_fmt_unit(Unit_Mem, "(a)", {unused}) != 0 ||
        rt::read_fmt_unit(Unit_Mem, "(8e10.3)", {file}) != 0)
        return failed_read();
    for (float v : file)
        if (!std::isfinite(v))
            return failed_read();
    rt::close_unit(Unit_Mem);
    const std::size_t N =
        static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    F.Rho.assign(N, 0.0f);
    std::vector<char> filled(N, 0);
    auto at = [&](int i, int j, int k) { // 0-based map indices
        return static_cast<std::size_t>(i) +
               static_cast<std::size_t>(nx) *
                   (static_cast<std::size_t>(j) +
                    static_cast<std::size_t>(ny) * static_cast<std::size_t>(k));
    };
    // Remembers which points came from the file, so that images are made from these alone and not
    // from points filled on the way.
    std::vector<std::size_t> copied;
    copied.reserve(nfile);
    std::array<int, 3> f{}; // file indices
    for (f[2] = 0; f[2] < nf[2]; ++f[2])
        for (f[1] = 0; f[1] < nf[1]; ++f[1])
            for (f[0] = 0; f[0] < nf[0]; ++f[0]) {
                std::array<int, 3> m{};
                // With axis = {2, 0, 1}, the file point (5, 1, 2) goes to the map point (1, 2, 5).
                for (std::size_t a = 0; a < 3; ++a)
                    m[axis[a]] = f[a];
                const std::size_t p = at(m[0], m[1], m[2]);
                F.Rho[p] =
                    file[static_cast<std::size_t>(f[0]) +
                         static_cast<std::size_t>(nf[0]) *
                             (static_cast<std::size_t>(f[1]) +
                              static_cast<std::size_t>(nf[1]) * static_cast<std::size_t>(f[2]))];
                filled[p] = 1;
                copied.push_back(p);
            }
    if (fill) {
        std::vector<lkrn_vec3::Vec3> orbit;
        const std::array<int, 3> n = {nx, ny, nz};
        for (std::size_t p : copied) {
            // Undoes the index formula of at: on a 64 x 64 x 64 grid, 12417 gives i = 1, j = 2, k
            // = 3.
            const int i = static_cast<int>(p % static_cast<std::size_t>(nx));
            const int j =
                static_cast<int>((p / static_cast<std::size_t>(nx)) % static_cast<std::size_t>(ny));
            const int k =
                static_cast<int>(p / (static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny)));
            const lkrn_vec3::Vec3 x{static_cast<float>(i) / static_cast<float>(nx),
                                    static_cast<float>(j) / static_cast<float>(ny),
                                    static_cast<float>(k) / static_cast<float>(nz)};
            int mult_orbit = 0;
            lkrn_crystallographic_symmetry::get_orbit(x, F.SpG, mult_orbit, orbit);
            // Starts at 1, so the first entry of the orbit writes nothing.
            for (int o = 1; o < mult_orbit; ++o) {
                // Each image at the grid point that stands at its own position.
                std::array<int, 3> t{};
                for (std::size_t a = 0; a < 3; ++a) {
                    // Rounding, not truncation, keeps 0.4999999 on 64 points at 32 instead of 31.
                    // The next step wraps 64 to 0 and -16 to 48.
                    const int v = static_cast<int>(std::lround(
                        orbit[static_cast<std::size_t>(o)][a] * static_cast<float>(n[a])));
                    t[a] = ((v % n[a]) + n[a]) % n[a];
                }
                const std::size_t q = at(t[0], t[1], t[2]);
                // Values from the file are never overwritten, and among images the first to arrive
                // stays. A point that no image reaches keeps 0, which then enters the statistics.
                if (!filled[q]) {
                    F.Rho[q] = F.Rho[p];
                    filled[q] = 1;
                }
            }
        }
    }
    lkrn_maps::Map_Statistics(F.Rho, {nx, ny, nz}, F.Rho_Max, F.Rho_Min, F.Rho_Average,
                              F.Rho_Sigma);
}

} // namespace lkrn_fourier
