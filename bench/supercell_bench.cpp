// The supercell program's two searches: supercells up to 4a x 4b x 4c of ten basic cells
// against 20 peaks, and propagation vectors on a 1728-point grid with about 5000 parents.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tools/supercell/supercell_var.h"

namespace {

namespace fs = std::filesystem;

std::string write_sat(const std::string &name, const std::string &text) {
    const fs::path p = fs::temp_directory_path() / (name + "." + std::to_string(::getpid()));
    std::ofstream(p.string() + ".sat") << text;
    return p.string();
}

int run_quiet(const std::string &base) {
    supercell_var::Supercell_Io io;
    io.mess = [](std::string_view) {};
    io.wait = [] {};
    io.read_console = []() -> std::optional<std::string> { return "n"; };
    return supercell_var::supercell_main({base}, io);
}

void BM_SupercellSearch(benchmark::State &state) {
    // 20 peaks of the 8 x 5 x 6 cell, 2theta for lambda 1.5406.
    std::string text = "bench\n20 0.01 5 1 3 0\n4 5 6 90 90 90 1.5406\n";
    int n = 0;
    for (int h = 1; h <= 5 && n < 20; ++h)
        for (int k = 0; k <= 2 && n < 20; ++k)
            for (int l = 0; l <= 1 && n < 20; ++l, ++n) {
                const double s = std::sqrt(h * h / 64.0 + k * k / 25.0 + l * l / 36.0);
                text += std::to_string(2 * std::asin(1.5406 * s / 2) * 180 / M_PI) + "\n";
            }
    text += "4 4 4\n10 3\n0.01 0.01 0.01 0 0 0\n";
    const std::string base = write_sat("supercell_bench_sl", text);
    for (auto _ : state)
        benchmark::DoNotOptimize(run_quiet(base));
    fs::remove(base + ".sat");
    fs::remove(base + ".sup");
}
BENCHMARK(BM_SupercellSearch)->Unit(benchmark::kMillisecond);

void BM_PropagationVectorGrid(benchmark::State &state) {
    // Cubic P a = 5, t = 0.01: 12 x 12 x 12 points; the last d* gives bounds 8: 17^3 parents.
    std::string text = "bench\n4 0.01 5 2 1 1\n5 5 5 90 90 90 1.0\n0.1\n0.2236068\n0.3605551\n"
                       "1.6340135\n1 0\n0 0 0 0 0 0 0 0\n30\n";
    const std::string base = write_sat("supercell_bench_vx", text);
    for (auto _ : state)
        benchmark::DoNotOptimize(run_quiet(base));
    fs::remove(base + ".sat");
    fs::remove(base + ".sup");
}
BENCHMARK(BM_PropagationVectorGrid)->Unit(benchmark::kMillisecond);

} // namespace
