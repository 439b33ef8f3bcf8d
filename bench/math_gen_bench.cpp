// Index sort on a million keys in three orders, and the degree cosine and
// sine against the plain library cosine of the same argument.
#include "library/foundation/math_gen.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace mg = lkrn_math_general;

namespace {

std::vector<float> keys(int order) {
    std::vector<float> v(1000000);
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> d(0.0f, 1.0f);
    for (auto &x : v)
        x = d(gen);
    if (order > 0)
        std::sort(v.begin(), v.end());
    if (order < 0)
        std::sort(v.rbegin(), v.rend());
    if (order == 2) // descending in pairs of equal keys
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = static_cast<float>((v.size() - k) / 2);
    if (order == 3) // strictly descending, distinct keys
        for (std::size_t k = 0; k < v.size(); ++k)
            v[k] = static_cast<float>(v.size() - k);
    return v;
}

void sort_r(benchmark::State &state) {
    const auto v = keys(static_cast<int>(state.range(0)));
    std::vector<int> ix(v.size());
    for (auto _ : state) {
        mg::sort_r(v, static_cast<int>(v.size()), ix);
        benchmark::DoNotOptimize(ix.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(v.size()));
}
// 0 random, 1 ascending, 3 strictly descending; -1 descending random keys
// (with the ties of 10^6 draws) and 2 descending in pairs take the quadratic
// path of the partition: one pass each, about a minute.
BENCHMARK(sort_r)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(sort_r)->Arg(-1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<float> angles() {
    std::vector<float> a(4096);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(-360.0f, 360.0f);
    for (auto &x : a)
        x = d(gen);
    return a;
}

template <class F> void per_call(benchmark::State &state, F f) {
    const auto a = angles();
    for (auto _ : state)
        for (float x : a)
            benchmark::DoNotOptimize(f(x));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(a.size()));
}

void cosd_sp(benchmark::State &s) {
    per_call(s, [](float x) { return mg::cosd_sp(x); });
}
void sind_sp(benchmark::State &s) {
    per_call(s, [](float x) { return mg::sind_sp(x); });
}
// The same double cosine of a radian argument, with no conversion around it.
void std_cos_double(benchmark::State &s) {
    per_call(s, [](float x) { return std::cos(static_cast<double>(x)); });
}
void std_cos_float(benchmark::State &s) {
    per_call(s, [](float x) { return std::cos(x); });
}
BENCHMARK(cosd_sp);
BENCHMARK(sind_sp);
BENCHMARK(std_cos_double);
BENCHMARK(std_cos_float);

} // namespace
