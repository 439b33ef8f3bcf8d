// One call of the per-cycle results: a PbSO4-sized state (one phase of five
// atoms, one pattern, 30 refined parameters) and the engine's largest state
// (16 phases of 51 atoms in 80 patterns, 1800 parameters), each with the full
// listing (Sho 0) and without it (Sho 1, a cycle before the last).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "engine/codes/codewords.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/results/cycle_results.h"
#include "library/runtime/units.h"

namespace {

namespace t = lkrn_engine_tables;

void install_silent_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view, int) {};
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

// A state of the given size; parameters are handed out in turn to atom
// kinds 1-5, 20 profile slots per phase and pattern and 4 global slots.
void build_state(int phases, int atoms_per_phase, int patterns, int params) {
    // The roles go in before any engine routine is called.
    install_silent_roles();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    lkrn_work_arrays::Deallocate_Work_Arrays();
    // The arrays are released before the dimensions are cleared, and the new sizes are set before
    // the allocation below.
    d = {};
    d.NPATT = patterns;
    d.MaxPARAM = params;
    d.MaxPOINT = 2000;
    d.MaxREFLX = 1000;
    for (int p = 0; p < patterns; ++p)
        d.NPTS[static_cast<std::size_t>(p)] = 1000;
    lkrn_work_arrays::Allocate_Work_Arrays();
    // The reset comes before the fields below are filled, so that it cannot undo them.
    lkrn_run_state::Reset_Run_State();
    t::Nph = phases;
    t::NCY = 10;
    t::R_at = t::R_an = t::R_pr = t::R_gl = 1.0f;
    lkrn_run_globals::Refined_Parameter_Count = params;
    int n = 0;
    // Hands out parameter numbers 1 to params and then starts again: with 30, the number after 30
    // is 30 % 30 + 1 = 1. The small state asks for 4 + 25 + 20 = 49 numbers, so 1 to 19 are used
    // twice; the largest asks for 320 + 4080 + 25600 = 30000 over 1800 parameters, so each serves
    // 16 or 17 slots.
    auto next = [&] { return n = n % params + 1; };
    auto &w = lkrn_work_arrays::Work_Arrays;
    for (int i = 0; i < params; ++i) {
        // These positions count from 0, while the parameter numbers count from 1. In the matrix
        // just the diagonal is written here.
        w.VX(static_cast<std::size_t>(i)) = 1e-6f;
        w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(i)) = 1e-8f;
    }
    for (int p = 1; p <= patterns; ++p) {
        t::Pattern_Flag[static_cast<std::size_t>(p - 1)] = 1;
        for (int s : {1, 2, 3, 14}) {
            t::Pattern_Globals.code(p, s) = 1.0f;
            // index turns the one-based pattern and slot into the flat position used by the table
            // of numbers.
            t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(p, s)] = next();
        }
    }
    int atom = 0;
    for (int ph = 1; ph <= phases; ++ph) {
        auto &h = t::Phase_Header[static_cast<std::size_t>(ph - 1)];
        h.Nat = atoms_per_phase;
        h.Name = "phase";
        // Clears the exclusion flag, so that no phase counts as excluded.
        lkrn_codewords::Phase_Excluded[static_cast<std::size_t>(ph - 1)] = false;
        for (int a = 0; a < atoms_per_phase; ++a) {
            // The atom number runs on across phases: with 51 atoms each, phase 2 starts at atom 52
            // and phase 16 ends at 816.
            ++atom;
            t::Atom[static_cast<std::size_t>(atom - 1)] = "O1";
            for (int k = 1; k <= 5; ++k) {
                // Slots 1 to 5 get 0.1 to 0.5, each with a code of 1 and a parameter number of its
                // own turn.
                t::Atom_Param_Table.value(atom, k) = 0.1f * static_cast<float>(k);
                t::Atom_Param_Table.code(atom, k) = 1.0f;
                t::Atom_Param_Table.param_number(atom, k) = next();
            }
        }
        for (int p = 1; p <= patterns; ++p) {
            // Every phase contributes to every pattern, 1280 pairs in the largest state.
            t::Phase_Pattern[static_cast<std::size_t>(ph - 1)][static_cast<std::size_t>(p - 1)]
                .Contr = 1;
            for (int s = 6; s <= 8; ++s)
                t::Phase_Param_Table.value(ph, s, p) = 0.01f;
            t::Phase_Param_Table.value(ph, 1, p) = 1.0f;
            // All 20 slots are coded and numbered, though values are set here for slots 1, 6, 7
            // and 8 alone.
            for (int s = 1; s <= 20; ++s) {
                const std::size_t i = t::Phase_Param_Table_Type::index(ph, s, p);
                t::Phase_Param_Table.codes[i] = 1.0f;
                t::Phase_Param_Numbers[i] = next();
            }
        }
    }
    // The listings are still formatted and written, which is part of the cost measured, but no
    // disk takes part. run closes the same three units.
    for (int u : {7, 8, 2})
        lkrn_runtime::open_unit(u, "/dev/null");
}

// Builds the state once and times repeated calls on it; units and arrays are released at the end,
// so the next size starts afresh.
void run(benchmark::State &state, int phases, int atoms, int patterns, int params) {
    build_state(phases, atoms, patterns, params);
    // The benchmark argument, 0 or 1, is stored after build_state, whose reset could otherwise
    // overwrite it.
    t::Sho = static_cast<int>(state.range(0));
    for (auto _ : state)
        lkrn_cycle_results::Write_Cycle_Results(3, 0);
    for (int u : {7, 8, 2})
        lkrn_runtime::close_unit(u);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

void BM_Cycle_Results_PbSO4(benchmark::State &state) {
    run(state, 1, 5, 1, 30);
}
void BM_Cycle_Results_Largest(benchmark::State &state) {
    run(state, 16, 51, 80, 1800);
}

} // namespace

// Each Arg is passed on as Sho, so both listing modes are timed for both sizes.
BENCHMARK(BM_Cycle_Results_PbSO4)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cycle_Results_Largest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
