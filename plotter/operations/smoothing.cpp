/*
 * Smooths intensities in place, by a weighted moving window or by damping the high frequencies of
 * a zero-padded real transform.
 */
#include "plotter/operations/smoothing.h"

#include <algorithm>
#include <vector>

#include "library/foundation/fft.h"

namespace lkrn_plotter {

void Smooth_5_Points(std::span<float> y) {
    const std::size_t n = y.size();
    if (n < 5)
        return;
    // The window reads this copy, since y is overwritten on the way. The weights add up to 35, so
    // a constant stretch keeps its value.
    const std::vector<float> v(y.begin(), y.end());
    for (std::size_t i = 2; i + 2 < n; ++i)
        y[i] = (-3.0f * v[i - 2] + 12.0f * v[i - 1] + 17.0f * v[i] + 12.0f * v[i + 1] -
                3.0f * v[i + 2]) /
               35.0f;
}

void Fourier_Smooth(std::span<float> y, int n, float pts) {
    n = std::min(n, static_cast<int>(y.size()));
    if (n < 2)
        return;
    // For n = 100 and pts = 5 at least 210 values are needed, so m becomes 256.
    const int nmin = static_cast<int>(2.0f * static_cast<float>(n) + 2.0f * pts);
    int m = 2;
    while (m < nmin)
        m *= 2;
    std::vector<float> work(static_cast<std::size_t>(m), 0.0f);
    std::copy_n(y.begin(), n, work.begin());
    const float c = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
    const int L = m / 2;
    const float fL = static_cast<float>(L);
    lkrn_fft::Real_Fft(work, L, 1);
    // 1-based, as the packed layout is described.
    auto W = [&](int i) -> float & { return work[static_cast<std::size_t>(i - 1)]; };
    W(1) /= fL;
    float fac = 1.0f;
    for (int j = 1; j <= L - 1; ++j) {
        // The window falls as j grows: with pts = 5 and m = 256 it reaches zero at j = 52, and all
        // higher terms are then cleared directly.
        if (fac > 1.0e-8f) {
            const float fj = static_cast<float>(j);
            fac = std::max(0.0f, (1.0f - fj * fj * c) / fL);
            W(2 * j + 1) *= fac;
            W(2 * j + 2) *= fac;
        } else {
            W(2 * j + 1) = 0.0f;
            W(2 * j + 2) = 0.0f;
        }
    }
    // The window at j = L, where j * j * c equals 0.25 * pts * pts.
    W(2) *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / fL);
    lkrn_fft::Real_Fft(work, L, -1);
    for (int k = 2; k <= n - 1; ++k)
        y[static_cast<std::size_t>(k - 1)] = 2.0f * W(k);
    y[0] = y[1];
    y[static_cast<std::size_t>(n - 1)] = y[static_cast<std::size_t>(n - 2)];
}

} // namespace lkrn_plotter
