// The older plotter's single-peak fit: the constant-wavelength model with its derivatives at
// one point (15 asymmetric Kalpha doublets; the figure is time per point), the allocations a
// pass makes, and the LaB6 (100) fit of 61 points end to end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "support/counting_new.h"

namespace {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
using lkrn_bench::allocations;

// Loads the parameters that sum_pv_peaks works on, counted from 1: nine shared profile values, two
// background heights at 10 and 11, then four values for each peak from 12 on. Peak j starts at 12
// + 4j, so the last one (j = 14) fills 68 to 71. Its position is 22 + 3.7 * 14 = 73.8, which keeps
// every peak between the background positions 20 and 80.
void fifteen_peaks() {
    cwpv::nbac = 2;
    cwpv::bac_pos[0] = 20.0f;
    cwpv::bac_pos[1] = 80.0f;
    cwpv::jobt = 1;
    cwpv::ratio_lambda = 1.54439f / 1.540598f;
    cwpv::with_asym = true;
    cwpv::asym_sum_form = false;
    const float g[9] = {0.5f, 0.02f, 0.01f, 0.01f, -0.005f, 0.003f, 0.002f, 0.3f, 0.002f};
    for (int i = 1; i <= 9; ++i)
        cwpv::param(i) = g[i - 1];
    cwpv::param(10) = 100;
    cwpv::param(11) = 90;
    for (int j = 0; j < 15; ++j) {
        const int k = 12 + 4 * j;
        cwpv::param(k) = 22.0f + 3.7f * float(j);
        cwpv::param(k + 1) = 1000.0f;
        cwpv::param(k + 2) = 0.01f;
        cwpv::param(k + 3) = 0.0f;
    }
    // The count has to match the layout above: 11 leading parameters and 15 peaks of 4 make 71.
    cwpv::cwl_param_vector.n_par = 11 + 60;
    // The codes are shared state, so the whole table is cleared before the 71 in use are set.
    // Codes left by another fit in the same process would otherwise stay on.
    std::fill(cwpv::cwl_param_vector.code.begin(), cwpv::cwl_param_vector.code.end(), 0);
    for (int i = 1; i <= 71; ++i)
        cwpv::code(i) = 1;
    // Called here so that any table building falls outside the timed loop.
    cwpv::ensure_profile_tables();
}

void BM_SumPvPeaks15Asymmetric(benchmark::State &state) {
    fifteen_peaks();
    // A copy of the 71 values made after the setup, so the timed calls read a fixed set; der has
    // one slot for each of them.
    std::vector<float> values(cwpv::cwl_param_vector.value.begin(),
                              cwpv::cwl_param_vector.value.begin() + 71);
    std::vector<float> der(71);
    std::span<float> ds(der);
    constexpr int Points = 4000;
    float y = 0;
    long long passes = 0;
    // Read after the vectors above exist, so their own allocations do not count towards a pass.
    const long long before = allocations.load();
    for (auto _ : state) {
        // x runs from 20.015 to 80.0, which covers the whole background range and all fifteen
        // peaks.
        for (int i = 1; i <= Points; ++i)
            cwpv::sum_pv_peaks(i, 20.0f + 0.015f * float(i), y, values, &ds);
        benchmark::DoNotOptimize(y);
        ++passes;
    }
    // Points per second: the time per point is its inverse.
    state.SetItemsProcessed(passes * Points);
    state.counters["allocations_per_pass"] = double(allocations.load() - before) / double(passes);
}
BENCHMARK(BM_SumPvPeaks15Asymmetric)->Unit(benchmark::kMillisecond);

void BM_Lab6FitEndToEnd(benchmark::State &state) {
    // The limits are set before allocate_arrays, and the arrays exist before X and Y are filled.
    // The file may hold at most the 200 points given here.
    cp::Max_Patterns = 2;
    cp::Max_Points = 200;
    cp::allocate_arrays();
    curvista_defaults::init_param();
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    cp::command_line_mode = true;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/peak_fitting/lab6_100.xye");
    std::string line;
    // The first line of the file is passed over; the numbers start on the second.
    std::getline(in, line);
    int n = 0;
    // Reading stops at the first triple that does not parse or at the end of the file. The third
    // column is read only to step over it: s is not stored.
    for (float x, y, s; in >> x >> y >> s;) {
        ++n;
        cp::X(n, 1) = x;
        cp::Y(n, 1) = y;
    }
    cp::NPAT = cp::selected_pattern = 1;
    cp::nombre_de_points(1) = n;
    cp::data_file(1).full_name = "/tmp/curvista_bench_lab6.xye";
    cp::data_file(1).format_number = 1;
    for (auto _ : state) {
        // Codes, range and starting values are all set again in each iteration. The fit works on
        // these same shared parameters, so without this a later iteration would start from the
        // previous result and time an easier problem.
        std::fill(cwpv::cwl_param_vector.code.begin(), cwpv::cwl_param_vector.code.end(), 0);
        cwpv::nbac = 2;
        cwpv::ain = 20.9f;
        cwpv::afin = 21.7f;
        cwpv::jobt = 1;
        cwpv::with_asym = false;
        cwpv::ratio_lambda = 1.54439f / 1.540598f;
        for (int i = 1; i <= 9; ++i)
            cwpv::param(i) = 0.0f;
        cwpv::param(1) = 0.5f;
        cwpv::param(8) = 0.5f;
        cwpv::param(10) = 1879;
        cwpv::param(11) = 1567;
        cwpv::param(12) = 21.28f;
        cwpv::param(13) = 2500;
        cwpv::param(14) = 0.06f;
        cwpv::param(15) = 0.0f;
        // Six parameters are free: shared value 8, both background heights, and the first three
        // values of the peak. The peak's fourth value, 15, stays fixed at zero.
        for (int i : {8, 10, 11, 12, 13, 14})
            cwpv::code(i) = 1;
        cp::nb_peaks = 1;
        cwpv::cwl_fit_conditions.max_cycles = 30;
        int fail = 0;
        curvista_fit::cwl_profile_fitting(fail);
        benchmark::DoNotOptimize(cwpv::param(12));
    }
    cp::deallocate_arrays();
}
BENCHMARK(BM_Lab6FitEndToEnd)->Unit(benchmark::kMillisecond);

} // namespace
