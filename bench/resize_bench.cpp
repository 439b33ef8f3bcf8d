// Changes of the model's shape at the capacities: 79 growths of the work
// arrays from one pattern at the default dimensions, a shrink at 80 patterns,
// the deletion and the copy of a phase with every table filled, the copy of a
// pattern into slot 80.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "engine/resize/resize.h"

namespace {

namespace wa = lkrn_work_arrays;
namespace rd = lkrn_run_dimensions;
namespace t = lkrn_engine_tables;
namespace tr = lkrn_table_registry;

// Gives the engine front-end roles with empty bodies, so messages, plots and prompts cost next to
// nothing in the timings. It is called before the resize routines run.
void quiet_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view, int) {};
    // Answers a prompt with an empty line and false, so nothing waits for the keyboard.
    r.Read_Console_Line = [](std::string &s) {
        s.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = [](int, int, int) {};
    lkrn_front_end::install_roles(r);
}

// On Linux ru_maxrss is in kilobytes, so 524288 gives 512. It is the high-water mark of the whole
// process and never falls: a benchmark reports at least the peak of those that ran before it.
double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Every point and reflection of the first column written, as a read pattern has it.
void fill_first_column() {
    // A single index below extent(0) stays in the first column, so the other patterns' columns are
    // not written here.
    auto &p = wa::Point_Arrays;
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        for (std::size_t i = 0; i < a->extent(0); ++i)
            (*a)(i) = 1.0f + static_cast<float>(i);
    auto &r = wa::Reflection_Arrays;
    for (auto *a : {&r.FF, &r.PHASEN, &r.HALFL, &r.HALFG, &r.ASFA, &r.BSFA, &r.FOBS, &r.SIGM})
        for (std::size_t i = 0; i < a->extent(0); ++i)
            (*a)(i) = 2.0f;
    // Runs through six columns' length with one flat index: with 1000 rows, positions 0 to 5999.
    for (std::size_t i = 0; i < r.REFS.extent(0) * 6; ++i)
        r.REFS(i) = 3.0f;
}

// Rebuilds the work arrays for npatt patterns. The old arrays go first, and the dimensions are set
// before the allocation that depends on them; the fill needs the new arrays.
void start(int npatt) {
    quiet_roles();
    wa::Deallocate_Work_Arrays();
    rd::Run_Dimensions = {};
    rd::Run_Dimensions.NPATT = npatt;
    wa::Allocate_Work_Arrays();
    fill_first_column();
}

void BM_Grow_From_1_To_80(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        start(1);
        state.ResumeTiming();
        // NPATT still holds the old count during each growth and is raised by the caller
        // afterwards: the first pass goes from 1 to 2, the last from 79 to 80.
        for (int n = 1; n < 80; ++n) {
            lkrn_resize::Increase_Number_Patterns();
            rd::Run_Dimensions.NPATT = n + 1;
        }
    }
    state.counters["peak_MB"] = peak_mb();
    wa::Deallocate_Work_Arrays();
}
// A fixed count, since each iteration repeats the whole series of growths.
BENCHMARK(BM_Grow_From_1_To_80)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Shrink_At_80(benchmark::State &state) {
    start(80);
    for (auto _ : state) {
        lkrn_resize::Decrease_Number_Patterns(1);
        state.PauseTiming();
        // The count is lowered by hand before the untimed growth and raised after it, so every
        // timed shrink starts from 80 patterns.
        rd::Run_Dimensions.NPATT = 79;
        lkrn_resize::Increase_Number_Patterns();
        rd::Run_Dimensions.NPATT = 80;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak_mb();
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Shrink_At_80)->Unit(benchmark::kMillisecond)->Iterations(3);

// Stamps every entry of the registered tables with 1000 k + e, so entry 5 of table 2 gets 2005.
// The atom counts and the phase count are set after the stamping, so they hold whatever the stamps
// wrote.
void fill_phase_tables(int nph, int nat) {
    const auto tables = tr::Phase_Tables();
    for (std::size_t k = 0; k < tables.size(); ++k)
        for (std::size_t e = 0; e < tables[k].entries; ++e)
            tables[k].stamp(e, static_cast<std::uint32_t>(1000 * k + e));
    for (int ph = 0; ph < t::Max_Phases; ++ph)
        t::Phase_Header[static_cast<std::size_t>(ph)].Nat = nat;
    t::Nph = nph;
}

// The tables are filled once, outside the timed loop.
void BM_Delete_Phase_1_Of_16(benchmark::State &state) {
    quiet_roles();
    fill_phase_tables(16, 50);
    for (auto _ : state)
        lkrn_resize::Delete_Phase(1);
}
BENCHMARK(BM_Delete_Phase_1_Of_16)->Unit(benchmark::kMillisecond);

void BM_Copy_Phase_Into_16(benchmark::State &state) {
    quiet_roles();
    fill_phase_tables(15, 50); // 750 atoms and 50 more: 800
    for (auto _ : state)
        lkrn_resize::Copy_Phase(1);
}
BENCHMARK(BM_Copy_Phase_Into_16)->Unit(benchmark::kMillisecond);

void BM_Copy_Pattern_Into_80(benchmark::State &state) {
    // With 79 patterns in place, the copy is the 80th.
    start(79);
    for (auto _ : state) {
        lkrn_resize::Copy_Pattern(1); // the growth reallocates the 80 columns each time
    }
    state.counters["peak_MB"] = peak_mb();
    wa::Deallocate_Work_Arrays();
}
BENCHMARK(BM_Copy_Pattern_Into_80)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
