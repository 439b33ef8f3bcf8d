// Reading the NaCl integrated-intensity file (8578 observations) and one
// million extinction corrections, with a count of heap allocations.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <span>
#include <string>

#include "engine/data_files/extinction_correction.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

#include "support/counting_new.h"

using lkrn_bench::allocations;

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
constexpr int MaxR = 9000;

void allocate() {
    auto &ra = wa::Reflection_Arrays;
    if (ra.FF.allocated())
        return;
    for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
        a->allocate({MaxR, 1, 1});
    for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA, &ra.FF, &ra.CORR})
        a->allocate({MaxR, 1, 1});
    ra.REFS.allocate({MaxR, 6, 1});
    ra.extraSXinfo.allocate(MaxR, 1);
    wa::Point_Arrays.IWW.allocate({MaxR, 1, 1});
    wa::Work_Arrays.DERIV.allocate({16, 1, 1});
    lkrn_run_dimensions::Run_Dimensions.MaxREFLX = MaxR;
}

void BM_ReadNaClIntFile(benchmark::State &state) {
    allocate();
    lkrn_front_end::Front_End_Roles roles;
    roles.Write_Message = [](std::string_view) {};
    roles.Write_Message_Value = [](std::string_view, int, float, int) {};
    roles.Stop_Warning = [](std::string_view text, int stop) {
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(text), 1);
    };
    roles.Read_Console_Line = [](std::string &s) {
        s.clear();
        return false;
    };
    roles.Write_Screen_Record = [](std::string_view, bool) {};
    roles.Cpu_Time = [](int) {};
    roles.Set_Random_Seed = [](std::span<const int>) {};
    roles.Plot_Cycle = [](int) {};
    roles.Check_Stop_Request = [](int &) {};
    roles.Open_Run_Files = [](int, int, int) {
        lkrn_runtime::open_unit(15, std::string(LATKERN_TEST_DATA) + "/single_crystal/NaCl.int",
                                {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read});
    };
    lkrn_front_end::install_roles(roles);
    auto &s = lkrn_reflection_tables::phase_symmetry(1);
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", s.SpG);
    lkrn_crystal_metrics::set_crystal_cell({5.641087f, 5.641087f, 5.641087f}, {90, 90, 90}, s.Cell);
    const auto listing = std::filesystem::temp_directory_path() / "lkrn_int_bench.out";
    lkrn_runtime::open_unit(7, listing.string(),
                            {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    for (auto _ : state) {
        t::Nref_Int = {};
        lkrn_integrated_intensity_file::Read_Integrated_Intensities(1, 1);
        benchmark::DoNotOptimize(t::Nref_Int[0][0]);
    }
    lkrn_runtime::close_unit(7);
    std::filesystem::remove(listing);
    state.counters["observations"] = t::Nref_Int[0][0];
    state.counters["s_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 8578,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadNaClIntFile)->Unit(benchmark::kMillisecond);

// Model 1 with a refined coefficient, then model 3 (Becker-Coppens Lorentzian).
void BM_ExtinctionMillion(benchmark::State &state) {
    allocate();
    auto &ra = wa::Reflection_Arrays;
    t::Phase_Header[0].Ext_Model = static_cast<int>(state.range(0));
    t::Phase_Param_Table.value(1, 13, 1) = 0.1f;
    t::Phase_Param_Table.value(1, 14, 1) = 0.05f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 13, 1)] = 1;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 14, 1)] = 2;
    for (int n = 0; n < 1000; ++n) {
        ra.FF(static_cast<std::size_t>(n), 0) = 100.0f + n;
        ra.REFS(static_cast<std::size_t>(n), 0, 0) = 0.05f;
        ra.REFS(static_cast<std::size_t>(n), 1, 0) = 0.6f;
        ra.REFS(static_cast<std::size_t>(n), 2, 0) = 0.02f;
    }
    long allocs = 0;
    for (auto _ : state) {
        const long before = allocations.load();
        for (int i = 0; i < 1000000; ++i) {
            const int n = i % 1000 + 1;
            const float h = static_cast<float>(n % 7 + 1);
            lkrn_extinction::Extinction_Correction(1, n, 1, {h, 2.0f, 3.0f},
                                                   0.01f * static_cast<float>(n % 50 + 1), 0.71f);
        }
        allocs += allocations.load() - before;
        benchmark::DoNotOptimize(ra.CORR(0, 0));
    }
    state.counters["allocations"] = static_cast<double>(allocs);
    state.counters["s_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ExtinctionMillion)->Arg(1)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
