// Timings of the 3D power-of-two transform of density maps and of the
// mixed-radix 1D transform, with the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <vector>

#include "library/foundation/fft.h"

namespace {

using lkrn_fft::Complex;

// The value is a high-water mark for the whole process: it does not drop when a vector is freed,
// so later benchmarks start from the peak of earlier ones.
double peak_rss_mib() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The two periods, 9973 and 7919, are coprime, so the pairs repeat only after about 79 million
// elements, more than the 16.8 million of the 256^3 map. The remainder also keeps the float
// arguments small enough for cos and sin to stay accurate.
std::vector<Complex> test_data(std::size_t n) {
    std::vector<Complex> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = Complex(std::cos(1.3f * static_cast<float>(i % 9973)),
                       std::sin(0.71f * static_cast<float>(i % 7919)));
    return v;
}

// One iteration is a +1 transform and the -1 transform that undoes it, so the
// data stay bounded; the per-transform figures are half an iteration.
void BM_Fft_3D_Pow2(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // n is widened before multiplying, so the product is formed in size_t.
    const std::size_t ntot = static_cast<std::size_t>(n) * n * n;
    // Read before the array exists, so that its memory counts towards the later peak and not this
    // figure.
    const double rss_before = peak_rss_mib();
    auto a = test_data(ntot);
    int err = 0;
    for (auto _ : state) {
        lkrn_fft::Fft_3D_Pow2(a, n, n, n, 1, err);
        lkrn_fft::Fft_3D_Pow2(a, n, n, n, -1, err);
        benchmark::DoNotOptimize(a.data());
    }
    const double nlogn = static_cast<double>(ntot) * std::log2(static_cast<double>(ntot));
    state.SetItemsProcessed(2 * state.iterations());
    // The factor 2 counts both transforms. For n = 64, N log2 N = 262144 x 18 = 4.72 million, so a
    // 9.44 ms iteration shows as 1 ns.
    state.counters["ns_per_NlogN"] =
        benchmark::Counter(2 * nlogn * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
    state.counters["array_MiB"] = static_cast<double>(ntot * sizeof(Complex)) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peak_rss_mib();
    state.counters["rss_before_MiB"] = rss_before;
}
BENCHMARK(BM_Fft_3D_Pow2)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_Fft_1D(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // The input is const and the result is returned separately, so no inverse is needed between
    // iterations.
    const auto x = test_data(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(lkrn_fft::Fft_1D(x));
    const double nlogn = n * std::log2(static_cast<double>(n));
    state.counters["ns_per_NlogN"] = benchmark::Counter(
        nlogn * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 1024 and 8192 are powers of two, 1155 is 3 x 5 x 7 x 11, and 10007 is prime.
BENCHMARK(BM_Fft_1D)->Arg(1024)->Arg(1155)->Arg(8192)->Arg(10007)->Unit(benchmark::kMicrosecond);

void BM_Fft_Pow2(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    auto x = test_data(n);
    for (auto _ : state) {
        lkrn_fft::Fft_Pow2_Sub(x);
        lkrn_fft::Fft_Pow2_Sub(x, "INV");
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_Fft_Pow2)->Arg(1024)->Arg(65536)->Unit(benchmark::kMicrosecond);

} // namespace
