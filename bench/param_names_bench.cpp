// Naming the refined parameters at the release limits (16 phases, 80
// patterns, 830 atoms, 1800 refined parameters: coordinates and B of the
// first 100 atoms, a scale per phase and pattern, a zero per pattern, the
// cell of each phase shared by all its patterns), and the list of the names
// of every parameter of such a run.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/codes/param_names.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"

namespace {

namespace t = lkrn_engine_tables;
constexpr int N = 1800;

void build_model() {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d = {};
    d.NPATT = 80;
    d.MaxPARAM = N;
    lkrn_run_state::Reset_Run_State();
    lkrn_work_arrays::Work_Arrays.NAMPAR.allocate(static_cast<std::size_t>(N), 1);
    lkrn_codewords::Codes_Decoded = true;
    t::Nph = 16;
    int n = 0;
    for (int p = 1; p <= 16; ++p) {
        t::Phase_Header[static_cast<std::size_t>(p - 1)].Nat = p < 15 ? 52 : 50;
        for (int k = 1; k <= 80; ++k)
            t::Phase_Pattern[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(k - 1)]
                .Contr = 1;
    }
    for (int a = 1; a <= t::Max_Atoms; ++a) {
        t::Atom[static_cast<std::size_t>(a - 1)] = "Ab" + std::string(1, char('0' + a % 10));
        if (a <= 100)
            for (int s = 1; s <= 4; ++s)
                t::Atom_Param_Table.param_number(a, s) = ++n;
    }
    for (int k = 1; k <= 80; ++k) {
        for (int p = 1; p <= 16; ++p)
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(p, 1, k)] = ++n;
        t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(k, 1)] = ++n;
    }
    for (int p = 1; p <= 16; ++p)
        for (int s = 6; s <= 8; ++s) {
            ++n;
            for (int k = 1; k <= 80; ++k)
                t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(p, s, k)] = n <= N ? n : 0;
        }
}

void BM_Get_Param_Name_80_Patterns(benchmark::State &state) {
    build_model();
    for (auto _ : state) {
        int n = N;
        lkrn_param_names::Get_Param_Name(n);
        benchmark::DoNotOptimize(lkrn_work_arrays::Work_Arrays.NAMPAR(0));
    }
}
BENCHMARK(BM_Get_Param_Name_80_Patterns)->Unit(benchmark::kMillisecond);

void BM_All_Param_Names_80_Patterns(benchmark::State &state) {
    build_model();
    std::size_t count = 0;
    for (auto _ : state) {
        const std::vector<std::string> names = lkrn_param_names::All_Param_Names();
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["names"] = static_cast<double>(count);
}
BENCHMARK(BM_All_Param_Names_80_Patterns)->Unit(benchmark::kMillisecond);

} // namespace
