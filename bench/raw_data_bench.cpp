// Numor readers and the R5K merge, per call: a 1600-cell R92 numor, a T8 numor of nine banks,
// and an R5K numor of 25 cells and 100 frames merged onto its grid.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/raw_data/raw_data.h"

namespace {

namespace raw = lkrn_raw_data;

std::string fixture(const char *name) {
    return std::string(LATKERN_TEST_DATA) + "/raw_data/" + name;
}

void read_numor(benchmark::State &state, const char *name, const char *instrument) {
    const std::string path = fixture(name);
    raw::Powder_Numor_Type n;
    for (auto _ : state) {
        raw::Read_Powder_Numor(path, instrument, n);
        benchmark::DoNotOptimize(n.counts.data());
    }
    if (raw::ERR_Numor)
        state.SkipWithError(raw::ERR_Numor_Mess.c_str());
}

void BM_Read_Numor_R92_1600(benchmark::State &state) {
    read_numor(state, "r92.num", "R92");
}
BENCHMARK(BM_Read_Numor_R92_1600)->Unit(benchmark::kMicrosecond);

void BM_Read_Numor_T8(benchmark::State &state) {
    read_numor(state, "t8.num", "T8");
}
BENCHMARK(BM_Read_Numor_T8)->Unit(benchmark::kMicrosecond);

void BM_R5K_Merge_25x100(benchmark::State &state) {
    std::vector<raw::Powder_Numor_Type> list(1);
    raw::Read_Powder_Numor(fixture("r5k_merge.num"), "R5K", list[0]);
    const bool active[] = {true};
    lkrn_patterns::Diffraction_Pattern p;
    for (auto _ : state) {
        raw::Powder_Numors_To_Pattern(list, 1, active, p);
        benchmark::DoNotOptimize(p.y.data());
    }
    if (raw::ERR_Numor)
        state.SkipWithError(raw::ERR_Numor_Mess.c_str());
}
BENCHMARK(BM_R5K_Merge_25x100)->Unit(benchmark::kMicrosecond);

} // namespace
