// The Fourier program: the synthesis of a 128^3 map from 10^5 P 1 reflections and from the
// NaCl reflections in F m -3 m (192 operators each), and a whole 128^3 run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "library/crystal/reflections_utilities.h"
#include "library/runtime/units.h"
#include "tools/fourier/fourier.h"

namespace {

using namespace lkrn_fourier;
namespace fs = std::filesystem;

std::string nacl_file() {
    return std::string(LATKERN_TEST_DATA) + "/fourier/nacl.fou";
}

Fourier_Settings settings(const std::string &group) {
    Fourier_Settings F;
    Init_Fourier(F);
    lkrn_crystal_metrics::set_crystal_cell({12.0f, 13.0f, 14.0f}, {90, 90, 90}, F.Cell);
    lkrn_crystallographic_symmetry::Set_SpaceGroup(group, F.SpG);
    F.nx = F.ny = F.nz = 128;
    F.smin = 0.0f;
    F.smax = 100.0f;
    return F;
}

void BM_Calc_Density_FFT_P1(benchmark::State &state) {
    Fourier_Settings F = settings("P 1");
    std::mt19937 rng(143);
    std::uniform_int_distribution<int> h(-40, 40), l(0, 40);
    std::uniform_real_distribution<float> f(1, 100), p(0, 360);
    for (int n = 0; n < 100000; ++n) {
        Reflection_Type r;
        r.H = {h(rng), h(rng), l(rng)};
        r.Fo = f(rng);
        r.Phase = p(rng);
        r.Spare1 = 1;
        F.Reflections.push_back(r);
    }
    F.NRef = int(F.Reflections.size());
    for (auto _ : state) {
        Calc_Density_FFT(F);
        benchmark::DoNotOptimize(F.Rho.data());
    }
    state.counters["placed"] = F.Coefficients_Placed;
}
BENCHMARK(BM_Calc_Density_FFT_P1)->Unit(benchmark::kMillisecond);

void BM_Calc_Density_FFT_NaCl(benchmark::State &state) {
    Fourier_Settings F = settings("F m -3 m");
    lkrn_crystal_metrics::set_crystal_cell({5.641087f, 5.641087f, 5.641087f}, {90, 90, 90}, F.Cell);
    std::ifstream in(nacl_file());
    Reflection_Type r;
    float fc = 0, ph = 0;
    while (in >> r.H[0] >> r.H[1] >> r.H[2] >> r.Fo >> fc >> ph) {
        r.Spare1 = 1;
        r.S = lkrn_reflections_utilities::hs_i(r.H, F.Cell);
        F.Reflections.push_back(r);
    }
    F.NRef = int(F.Reflections.size());
    for (auto _ : state) {
        Calc_Density_FFT(F);
        benchmark::DoNotOptimize(F.Rho.data());
    }
    state.counters["placed"] = F.Coefficients_Placed;
}
BENCHMARK(BM_Calc_Density_FFT_NaCl)->Unit(benchmark::kMillisecond);

void BM_Fourier_Run_128(benchmark::State &state) {
    const fs::path dir = fs::temp_directory_path() / "latkern_fourier_bench";
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    fs::copy_file(nacl_file(), "nacl.fou", fs::copy_options::overwrite_existing);
    std::ofstream("nacl.inp") << "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n"
                                 "four fobs\nfile fou nacl.fou\ngrid 128 128 128\nscan 5\n"
                                 "file bin\nlist dist\n";
    std::fflush(stdout);
    for (auto _ : state)
        fourier_main({"nacl"});
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_Fourier_Run_128)->Unit(benchmark::kMillisecond);

} // namespace
