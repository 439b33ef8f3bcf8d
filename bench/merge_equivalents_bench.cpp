// Merging of equivalent reflections: 10^5 reflections of a Fourier file in
// P 1 and in F m -3 m (the merge itself, the file written once beforehand).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "engine/data_files/merge_equivalents.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

// n reflections with |h|, |k|, |l| up to 12 in a cubic cell of 5.64 A.
void write_file(const std::string &file, int n) {
    rt::open_unit(9, file, {rt::Status::Replace, rt::Action::Write});
    // The fixed seed gives the same reflections in every iteration and for both groups. There are
    // 25 * 25 * 25 = 15625 possible index triples, so 100000 draws repeat each about 6.4 times and
    // even P 1 has equivalents to merge.
    std::mt19937 g(7);
    std::uniform_int_distribution<int> d(-12, 12);
    for (int i = 0; i < n; ++i) {
        const int h = d(g), k = d(g), l = d(g);
        // This is sin(theta)/lambda, 1/(2d) for a cubic cell: the reflection 2 0 0 gives 2 / 11.28
        // = 0.177, and 0 0 0 gives 0.
        const float s = std::sqrt(static_cast<float>(h * h + k * k + l * l)) / (2.0f * 5.64f);
        // The value of 100 varies by up to 12 either way, so repeated reflections differ and their
        // averaging has work to do.
        rt::write_unit(9, "(3I4,5F14.6)", {h, k, l, 1.0f, 0.0f, 100.0f + d(g), 5.0f, s});
    }
    rt::close_unit(9);
}

void merge(benchmark::State &state, const char *group) {
    // Every role set here does nothing, so that no messages or prompts enter the timing; the
    // console reader returns false.
    lkrn_front_end::Front_End_Roles roles;
    roles.Write_Message = [](std::string_view) {};
    roles.Write_Message_Value = [](std::string_view, int, float, int) {};
    roles.Stop_Warning = [](std::string_view, int) {};
    roles.Read_Console_Line = [](std::string &) { return false; };
    roles.Write_Screen_Record = [](std::string_view, bool) {};
    roles.Cpu_Time = [](int) {};
    roles.Set_Random_Seed = [](std::span<const int>) {};
    roles.Plot_Cycle = [](int) {};
    roles.Check_Stop_Request = [](int &) {};
    roles.Open_Run_Files = [](int, int, int) {};
    lkrn_front_end::install_roles(roles);
    lkrn_crystallographic_symmetry::Set_SpaceGroup(group, t::Phase_Symmetry[0].Space_Group);
    lkrn_crystal_metrics::set_crystal_cell({5.64f, 5.64f, 5.64f}, {90, 90, 90},
                                           t::Phase_Cell_Type[0], 'A');
    lkrn_run_globals::Run_File_Names[0] = "merge_bench";
    const int n = 100000;
    for (auto _ : state) {
        // The file is written afresh and opened for reading and writing outside the measured time,
        // so each merge starts from the same contents.
        state.PauseTiming();
        write_file("merge_bench.fou", n);
        rt::open_unit(9, "merge_bench.fou", {rt::Status::Old, rt::Action::ReadWrite});
        state.ResumeTiming();
        lkrn_merge_equivalents::Merge_Equivalents(9, 1);
        state.PauseTiming();
        rt::close_unit(9);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // Both files lie in the current directory and are removed once the loop is over.
    std::filesystem::remove("merge_bench.fou");
    std::filesystem::remove("merge_bench.mrg");
}

void BM_Merge_P1(benchmark::State &s) {
    merge(s, "P 1");
}
void BM_Merge_Fm3m(benchmark::State &s) {
    merge(s, "F m -3 m");
}
// Three iterations are fixed because every one also writes the whole file of 100000 lines, which
// the clock does not show.
BENCHMARK(BM_Merge_P1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Merge_Fm3m)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
