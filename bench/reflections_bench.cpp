// Timings of reflection generation with multiplicities in a high-symmetry and
// a triclinic group, up to about 20,000 unique reflections, and of the index
// sort that orders such a list by sin(theta)/lambda.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"

namespace {

namespace ru = lkrn_reflections_utilities;

struct Case {
    const char *group;
    float smax; // about 20,000 unique reflections in a 10 A cubic cell
};

const Case cases[] = {{"F m -3 m", 4.88f}, {"P 1", 1.062f}};

ru::Cell_Type cubic_cell() {
    ru::Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell({10, 10, 10}, {90, 90, 90}, c);
    return c;
}

ru::Space_Group_Type make_group(const char *s) {
    ru::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(s, g);
    return g;
}

// Powder list in generation order (the refinement's set-up).
void BM_hkl_gen(benchmark::State &state) {
    const Case &k = cases[state.range(0)];
    const auto cell = cubic_cell();
    const auto g = make_group(k.group);
    std::vector<ru::Hkl_Reflection_Type> out(25000);
    int n = 0;
    for (auto _ : state) {
        ru::hkl_gen(cell, g, true, 0.0f, k.smax, n, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::string(k.group) + ", " + std::to_string(n) + " reflections");
    state.counters["refl/s"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

// Unique list sorted by sin(theta)/lambda.
void BM_hkl_uni_reflect(benchmark::State &state) {
    const Case &k = cases[state.range(0)];
    const auto cell = cubic_cell();
    const auto g = make_group(k.group);
    std::vector<ru::Hkl_Reflection_Type> out(25000);
    int n = 0;
    for (auto _ : state) {
        ru::hkl_uni_reflect(cell, g, true, 0.0f, k.smax, "s", n, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::string(k.group) + ", " + std::to_string(n) + " reflections");
    state.counters["refl/s"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

// The sort_r ordering alone, on the s values of the generated list.
void BM_sort_r_of_list(benchmark::State &state) {
    const Case &k = cases[state.range(0)];
    const auto cell = cubic_cell();
    const auto g = make_group(k.group);
    std::vector<ru::Hkl_Reflection_Type> out(25000);
    int n = 0;
    ru::hkl_gen(cell, g, true, 0.0f, k.smax, n, out);
    std::vector<float> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<std::size_t>(i)] = out[static_cast<std::size_t>(i)].S;
    std::vector<int> ind(s.size());
    for (auto _ : state) {
        lkrn_math_general::sort_r(s, n, ind);
        benchmark::DoNotOptimize(ind.data());
    }
    state.SetLabel(std::string(k.group) + ", " + std::to_string(n) + " values");
}

BENCHMARK(BM_hkl_gen)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hkl_uni_reflect)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_r_of_list)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

} // namespace
