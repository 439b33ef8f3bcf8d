// Timings of the two profile-file layouts for one pattern of 50 000 points and
// 5 000 reflections in two phases, written to a file.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/output/prf_fixed.h"
#include "engine/output/prf_tabbed.h"
#include "library/runtime/units.h"

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

constexpr int Points = 50000, Reflections = 5000;

void set_up_pattern() {
    static bool done = false;
    if (done)
        return;
    done = true;
    auto &pa = wa::Point_Arrays;
    auto &ra = wa::Reflection_Arrays;
    for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.BK})
        a->allocate({Points, 1, 1});
    ra.REFS.allocate({Reflections, 6, 1});
    ra.IREFS.allocate({Reflections, 1, 1});
    ra.IHKL.allocate({Reflections, 1, 1});
    for (std::size_t i = 0; i < Points; ++i) {
        const float x = 5.0f + 0.003f * static_cast<float>(i);
        pa.TXV(i, 0) = x;
        pa.BK(i, 0) = 200.0f + 10.0f * std::sin(x);
        pa.YC(i, 0) = pa.BK(i, 0) + 8000.0f * std::exp(-std::fmod(x, 1.3f) * 20.0f);
        pa.Y(i, 0) = pa.YC(i, 0) + 15.0f * std::cos(3.0f * x);
    }
    for (std::size_t j = 0; j < Reflections; ++j) {
        const int ph = j < Reflections / 2 ? 1 : 2;
        const int h = static_cast<int>(j % 20), k = static_cast<int>((j / 20) % 20) - 10;
        ra.IREFS(j, 0) = lkrn_packed_hkl::Pack_Hkl(h, k, 3, 1, ph);
        ra.REFS(j, 1, 0) = 5.0f + 0.03f * static_cast<float>(j);
        ra.REFS(j, 3, 0) = 1.5f;
        ra.IHKL(j, 0) = 0;
    }
    lkrn_run_dimensions::Run_Dimensions.NPTS[0] = Points;
    et::Nph = 2;
    lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = Reflections / 2;
    lkrn_reflection_tables::phase_in_pattern(2, 1).NREF_PH = Reflections / 2;
    et::Title = "Benchmark pattern";
    et::Phase_Cell[0][0] = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    et::Lambda[0] = {1.5406f, 1.5444f};
    et::Thmin[0] = 5.0f;
    et::Step[0] = 0.003f;
    et::Thmax[0] = 155.0f;
    et::Pattern_Globals.value(1, 1) = 0.01f;
    et::Pattern_Globals.value(1, 2) = 0.02f;
    et::Nex[0] = 1;
    et::Excluded_Low[0][0] = 0.0f;
    et::Excluded_High[0][0] = 5.1f;
}

std::string bench_file() {
    return (std::filesystem::temp_directory_path() / "latkern_profile_files_bench.prf").string();
}

// Writes the file once per iteration. Replacing the same file at once on a
// disk file system waits for the write-back of the last iteration's pages when
// the file is truncated: with fresh, the old file is removed outside the timed
// part, so that the figure is that of a run, which writes the file once.
template <class Write> void write_each_iteration(benchmark::State &state, bool fresh, Write write) {
    set_up_pattern();
    const std::string name = bench_file();
    for (auto _ : state) {
        lkrn_runtime::open_unit(17, name,
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
        write();
        lkrn_runtime::close_unit(17);
        if (fresh) {
            state.PauseTiming();
            std::filesystem::remove(name);
            state.ResumeTiming();
        }
    }
    std::filesystem::remove(name);
}

// fresh: 0 or 1.
void BM_Fixed_Column_Prf(benchmark::State &state) {
    write_each_iteration(state, state.range(0) != 0,
                         [] { lkrn_prf_fixed::Write_Prf_File(1, 0, Reflections, 0.01f, 8300.0f); });
}
BENCHMARK(BM_Fixed_Column_Prf)->Arg(0)->Arg(1)->ArgName("fresh")->Unit(benchmark::kMillisecond);

// code: 3 or -3; fresh: 0 or 1.
void BM_Tabbed_Prf(benchmark::State &state) {
    const int code = static_cast<int>(state.range(0));
    write_each_iteration(state, state.range(1) != 0, [code] {
        et::Prf[0] = code;
        lkrn_prf_tabbed::Write_Pattern_Columns(1, Reflections, 0, 190.0f, 8300.0f);
    });
}
BENCHMARK(BM_Tabbed_Prf)
    ->ArgsProduct({{3, -3}, {0, 1}})
    ->ArgNames({"code", "fresh"})
    ->Unit(benchmark::kMillisecond);

} // namespace
