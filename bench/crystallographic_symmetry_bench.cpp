// Space-group construction over the whole settings table, by HM and by Hall symbol, and over
// the table's distinct Hall symbols (the set bench/symmetry_peers.py times gemmi and cctbx on).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry_tables/sym_table.h"

namespace sym = lkrn_crystallographic_symmetry;
namespace tab = lkrn_symmetry_tables;

namespace {

// Times Set_SpaceGroup on symbols taken from the settings table. The symbols are copied to strings
// before timing starts, after set_spgr_info has been called for the table. Each pass then goes
// through the whole list and sets the same group object again, so the cost of replacing earlier
// contents is included.
std::vector<std::string> symbols(bool hall) {
    tab::set_spgr_info();
    std::vector<std::string> v;
    for (const auto &e : tab::Spgr_Info)
        v.emplace_back(hall ? e.Hall_Symbol : e.HM_Symbol);
    return v;
}

void sweep(benchmark::State &state, bool hall) {
    const auto syms = symbols(hall);
    sym::Space_Group_Type g;
    for (auto _ : state) {
        for (const auto &s : syms) {
            // The branch on the symbol kind is inside the timed loop, but it is tiny beside a
            // group construction. Hall symbols need the extra HAL argument.
            if (hall)
                sym::Set_SpaceGroup(s, g, nullptr, std::nullopt, "HAL");
            else
                sym::Set_SpaceGroup(s, g);
            benchmark::DoNotOptimize(g.Multiplicity);
        }
    }
    // Counts symbols, not passes, so the reported rate is groups per second.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(syms.size()));
}

void BM_SetSpaceGroup_DistinctHall(benchmark::State &state) {
    std::vector<std::string> syms;
    // Keeps the first occurrence of each symbol in table order. The linear search makes this
    // quadratic in the list length, which does not matter because it runs before timing.
    for (const std::string &h : symbols(true))
        if (std::find(syms.begin(), syms.end(), h) == syms.end())
            syms.push_back(h);
    sym::Space_Group_Type g;
    for (auto _ : state)
        for (const auto &s : syms) {
            sym::Set_SpaceGroup(s, g, nullptr, std::nullopt, "HAL");
            benchmark::DoNotOptimize(g.Multiplicity);
        }
    state.counters["symbols"] = static_cast<double>(syms.size());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(syms.size()));
}

void BM_SetSpaceGroup_AllSettings_HM(benchmark::State &state) {
    sweep(state, false);
}
void BM_SetSpaceGroup_AllSettings_Hall(benchmark::State &state) {
    sweep(state, true);
}

} // namespace

BENCHMARK(BM_SetSpaceGroup_AllSettings_HM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetSpaceGroup_AllSettings_Hall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetSpaceGroup_DistinctHall)->Unit(benchmark::kMillisecond);
