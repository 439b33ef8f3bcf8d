// The Fourier program: the synthesis of a 128^3 map from 10^5 P 1 reflections and from the
// NaCl reflections in F m -3 m (192 operators each), a whole 128^3 run, and a whole 256^3 run
// of PbSO4 with all its files (bench/fourier_peers.py times cctbx on the same work).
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

// kstr's Fourier file of the PbSO4 neutron example (Fo and phases), a 256^3 map: the
// synthesis, the peak search, the listing, the binary map, the .vts, .pgrid and .pdb.
void BM_Fourier_Run_256_PbSO4(benchmark::State &state) {
    const fs::path dir = fs::temp_directory_path() / "latkern_fourier_bench_256";
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/fourier/pbso4n.fou", "pbso4n.fou",
                  fs::copy_options::overwrite_existing);
    std::ofstream("pbso4n.inp")
        << "titl PbSO4\ncell 8.4647 5.3880 6.9468 90 90 90\nspgr P n m a\n"
           "atom Pb 0.18751 0.25000 0.16714 1.0\natom S 0.06513 0.25000 0.68359 1.0\n"
           "atom O1 -0.09218 0.25000 0.59523 1.0\natom O2 0.19416 0.25000 0.54352 1.0\n"
           "atom O3 0.08109 0.02696 0.80899 1.0\nfour fobs\nfile fou pbso4n.fou\n"
           "form h k l fo fc phase\ngrid 256 256 256\nscan 5\nfile bin\nlist dist 0.6 2.6\n"
           "end\n";
    std::fflush(stdout);
    for (auto _ : state)
        fourier_main({"pbso4n"});
    fs::current_path(old);
    fs::remove_all(dir);
}
BENCHMARK(BM_Fourier_Run_256_PbSO4)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
