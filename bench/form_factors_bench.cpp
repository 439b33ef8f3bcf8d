// Form-factor options and spherical-harmonic scatterers per reflection: one
// atom of each keyword over 10^6 reflections of a monoclinic cell, with the
// derivative arrays. Counters: "calls/s" per keyword; "allocs/call" counts
// the heap allocations made inside the calls (the object set-up runs once, at
// the first call of the cycle).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/text_units.h"

#include "support/counting_new.h"

using lkrn_bench::allocations;

namespace {

namespace t = lkrn_engine_tables;
namespace ff = lkrn_form_factors;
using lkrn_vec3::Vec3;

constexpr int Reflections = 1000000;
std::vector<Vec3> g_h;
std::vector<float> g_s2;

void setup_once() {
    if (!g_h.empty())
        return;
    lkrn_runtime::open_text_unit(7);
    lkrn_crystal_metrics::set_crystal_cell(Vec3{7.1f, 9.3f, 5.4f}, Vec3{90.0f, 104.0f, 90.0f},
                                           t::Phase_Cell_Type[0], 'A');
    const auto &O = t::Phase_Cell_Type[0].Orth_Cr_cel;
    std::mt19937 rng(4321);
    std::uniform_int_distribution<int> u(-12, 12);
    g_h.reserve(Reflections);
    g_s2.reserve(Reflections);
    while (static_cast<int>(g_h.size()) < Reflections) {
        const Vec3 h{static_cast<float>(u(rng)), static_cast<float>(u(rng)),
                     static_cast<float>(u(rng))};
        const Vec3 w = h * O;
        const float s2 = 0.25f * (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        if (s2 <= 0.0f || s2 > 0.5f)
            continue;
        g_h.push_back(h);
        g_s2.push_back(s2);
    }
    auto &f = t::Form_Factor_Tables[0][0].f;
    f = {3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f,
         0.867f,  32.9089f, 0.2508f, 8.0f,    8.0f};
    t::Dfp[0][0] = 0.05f;
    t::Dfpp[0][0] = 0.03f;
    lkrn_run_globals::Refined_Parameter_Count = 10;
    t::Cry = 0;
    auto &at = t::Atom_Param_Table;
    const std::array<float, 13> p{1.3f, 0.9f, 0.7f, 1.2f, 0.4f, 0.3f, 0,
                                  0.4f, 0.9f, 0.3f, 1.0f, 0.6f, 0.3f}; // positions 19..31
    for (int n = 1; n <= 8; ++n) {
        for (int k = 0; k < 13; ++k) {
            at.value(n, 19 + k) = p[static_cast<std::size_t>(k)];
            at.param_number(n, 19 + k) = k + 1;
        }
        at.value(n, 21) = n == 3 ? 1.0f : p[2];
    }
    const std::array<const char *, 7> keys{"SPHS", "ANOM", "SPHE", "ELLI", "CYLI", "PARA", "SASH"};
    for (int n = 1; n <= 7; ++n)
        t::Typ[static_cast<std::size_t>(n - 1)] = keys[static_cast<std::size_t>(n - 1)];
    // Atom 7: five harmonic terms up to l = 6.
    t::Sash_Shape_Table.assign(1, {});
    auto &rec = t::Sash_Shape_Table[0];
    rec.kind = "ylmp";
    rec.nterms = 5;
    rec.indices[0] = {0, 0, 1};
    rec.indices[1] = {2, 0, 1};
    rec.indices[2] = {3, 1, 0};
    rec.indices[3] = {4, 2, 1};
    rec.indices[4] = {6, 3, 1};
    rec.frame = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    t::Spc[6] = 1;
}

void run(benchmark::State &state, int n, bool sash) {
    setup_once();
    std::array<float, 64> dre{}, dim{};
    float re = 0, im = 0;
    long allocs = 0, calls = 0;
    for (auto _ : state) {
        ++lkrn_run_globals::Cycle_Number;
        const long before = allocations.load();
        for (int r = 0; r < Reflections; ++r) {
            const auto i = static_cast<std::size_t>(r);
            if (sash)
                ff::Scatterer_Form_Factor(1, 1, -1, n, g_s2[i], g_h[i], re, im, dre, dim);
            else
                ff::Form_Factor_Option(1, 1, -1, n, g_s2[i], g_h[i], re, im, dre, dim);
            benchmark::DoNotOptimize(re);
            benchmark::DoNotOptimize(im);
        }
        allocs += allocations.load() - before;
        calls += Reflections;
    }
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsRate);
    state.counters["allocs/call"] = static_cast<double>(allocs) / static_cast<double>(calls);
}

void BM_SPHS(benchmark::State &s) {
    run(s, 1, false);
}
void BM_ANOM(benchmark::State &s) {
    run(s, 2, false);
}
void BM_SPHE(benchmark::State &s) {
    run(s, 3, false);
}
void BM_ELLI(benchmark::State &s) {
    run(s, 4, false);
}
void BM_CYLI(benchmark::State &s) {
    run(s, 5, false);
}
void BM_PARA(benchmark::State &s) {
    run(s, 6, false);
}
void BM_SASH(benchmark::State &s) {
    run(s, 7, true);
}

BENCHMARK(BM_SPHS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ANOM)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SPHE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ELLI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CYLI)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PARA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SASH)->Unit(benchmark::kMillisecond);

} // namespace
