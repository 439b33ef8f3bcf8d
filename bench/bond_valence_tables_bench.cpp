// Fill and removal of the bond-valence tables, which the species builds repeat on every call.
#include "library/bond_valence_tables/bond_valence_tables.h"

#include <benchmark/benchmark.h>

using namespace lkrn_bond_valence_tables;

// Times one fill and one removal of a table per iteration, with the two functions fixed as
// template arguments so the calls need no run-time pointer. DoNotOptimize sits between them to
// keep the filled data observable.
template <void (*Set)(), void (*Remove)(), typename T> void cycle(benchmark::State &state, T &t) {
    for (auto _ : state) {
        Set();
        benchmark::DoNotOptimize(t.data());
        Remove();
    }
}
static void BM_BVS(benchmark::State &s) {
    cycle<Set_BVS_Table, Remove_BVS_Table>(s, BVS_Table);
}
static void BM_Soft(benchmark::State &s) {
    cycle<Set_Soft_BVS_Table, Remove_Soft_BVS_Table>(s, Soft_BVS_Table);
}
static void BM_Ion(benchmark::State &s) {
    cycle<Set_Ion_Properties_Table, Remove_Ion_Properties_Table>(s, Ion_Properties_Table);
}
static void BM_BVEL(benchmark::State &s) {
    cycle<Set_BVEL_Table, Remove_BVEL_Table>(s, BVEL_Table);
}
// Here the table is filled once before timing and never removed inside the loop, so this measures
// Set_BVS_Table on a table that was already set, unlike the cycles above.
static void BM_BVS_refill(benchmark::State &s) {
    Set_BVS_Table();
    for (auto _ : s) {
        Set_BVS_Table();
        benchmark::DoNotOptimize(BVS_Table.data());
    }
    Remove_BVS_Table();
}
BENCHMARK(BM_BVS)->Iterations(100000);
BENCHMARK(BM_Soft)->Iterations(100000);
BENCHMARK(BM_Ion)->Iterations(100000);
BENCHMARK(BM_BVEL)->Iterations(100000);
BENCHMARK(BM_BVS_refill)->Iterations(100000);
