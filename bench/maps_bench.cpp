// Density-map routines: the iso-surface mesh of a 100^3 map and the peak search of the cctbx
// map of PbSO4.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/maps/maps.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

using namespace lkrn_maps;

void BM_Calculate_Map_Contour_100(benchmark::State &state) {
    const int n = 100;
    std::vector<float> rho(std::size_t(n) * n * n);
    // A few smooth periodic waves: a surface through much of the cell.
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = 2 * M_PI * i / n, y = 2 * M_PI * j / n, z = 2 * M_PI * k / n;
                // The first index runs fastest: grid point (1, 2, 3) is stored at 1 + 100 * (2 +
                // 100 * 3) = 30201.
                rho[std::size_t(i + n * (j + n * k))] =
                    float(std::cos(2 * x) + std::cos(3 * y) + std::cos(2 * z + x));
            }
    // The sum of the three cosines is at most 3, reached at the origin, so the level 2.2 cuts
    // surfaces around the high regions.
    const std::vector<float> level = {2.2f};
    std::vector<int> np(1);
    // Allocated once at full capacity, so the loop does not time this allocation.
    Dense_Matrix<float> points(4, std::size_t(Max_Map_Points));
    for (auto _ : state) {
        Calculate_Map_Contour(rho, {n, n, n}, 1, level, "TT", np, points);
        benchmark::DoNotOptimize(np[0]);
    }
    state.counters["vertices"] = np[0];
}
BENCHMARK(BM_Calculate_Map_Contour_100)->Unit(benchmark::kMillisecond);

void BM_Search_Map_Peaks_PbSO4(benchmark::State &state) {
    const int na = 48, nb = 32, nc = 36;
    // The file holds raw 4-byte floats in the machine's byte order: 48 * 32 * 36 = 55296 values,
    // or 221184 bytes.
    std::vector<float> rho(std::size_t(na) * nb * nc);
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/maps/pbso4_xray_map.f32", std::ios::binary);
    in.read(reinterpret_cast<char *>(rho.data()), std::streamsize(rho.size() * 4));
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({8.48149f, 5.39928f, 6.96101f}, {90, 90, 90}, cell);
    lkrn_crystallographic_symmetry::Space_Group_Type group;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P n m a", group);
    // The 20 columns match the largest peak count asked for below, so a larger Arg needs a larger
    // matrix.
    Dense_Matrix<float> peaks(5, 20);
    int npeaks = 0;
    for (auto _ : state) {
        // Set again before each search, so that each one starts from the requested number whatever
        // the previous call left in the variable. The counter after the loop reads it back.
        npeaks = int(state.range(0));
        Search_Map_Peaks(rho, {na, nb, nc}, group, cell, npeaks, peaks, true);
        benchmark::DoNotOptimize(peaks.data());
    }
    state.counters["peaks"] = npeaks;
}
BENCHMARK(BM_Search_Map_Peaks_PbSO4)->Arg(8)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
