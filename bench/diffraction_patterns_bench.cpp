// Pattern readers in points per second: GSAS on a measured file, X-Y-sigma on 60,000 lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/format.h"

namespace {

namespace lp = lkrn_patterns;

void BM_Read_Pattern_GSAS(benchmark::State &state) {
    const std::string path = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4.XRA";
    lp::Diffraction_Pattern p;
    for (auto _ : state) {
        lp::Read_Pattern(path, p, "GSAS");
        benchmark::DoNotOptimize(p.y.data());
    }
    // Every iteration reads the same file, so the point count of the last read holds for all of
    // them.
    state.SetItemsProcessed(state.iterations() * p.npts);
}
BENCHMARK(BM_Read_Pattern_GSAS)->Unit(benchmark::kMillisecond);

void BM_Read_Pattern_XYSigma(benchmark::State &state) {
    const auto path = std::filesystem::temp_directory_path() / "latkern_bench_60000.xye";
    {
        // The stream lives in its own block: leaving the block flushes and closes the file before
        // the first read.
        std::ofstream out(path);
        out << "# generated x y sigma\n";
        // x runs from 5 to 124.998 in steps of 0.002. The intensity climbs from 1000 to 1096 and
        // starts again every 97 lines, so the lines differ while the file stays the same on every
        // run.
        for (int i = 0; i < 60000; ++i)
            out << lkrn_runtime::write_fmt(
                       "(f10.4,f12.3,f10.4)",
                       lkrn_runtime::OutList{5.0 + 0.002 * i, 1000.0 + i % 97, 31.6})
                << '\n';
    }
    lp::Diffraction_Pattern p;
    for (auto _ : state) {
        lp::Read_Pattern(path.string(), p, "XYSIGMA");
        benchmark::DoNotOptimize(p.y.data());
    }
    state.SetItemsProcessed(state.iterations() * p.npts);
    std::filesystem::remove(path);
}
BENCHMARK(BM_Read_Pattern_XYSigma)->Unit(benchmark::kMillisecond);

} // namespace
