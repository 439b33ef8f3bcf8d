/*
 * Smooths a series in place by damping its higher frequencies: it pads with zeros to a power of
 * two, transforms, weights the coefficients and transforms back. The weights fall as a parabola
 * whose width is set by pts, so a larger window smooths more.
 */
#include "engine/output/fourier_filter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "library/foundation/fft.h"
#include "library/runtime/program_stop.h"

namespace lkrn_fourier_filter {

namespace {

// 1-based view of the caller's array, as the filter is written.
struct One_Based {
    float *p;
    float &operator()(int i) const { return p[i - 1]; }
};

} // namespace

void Fourier_Filter_Background(std::span<float> y, int n, float pts, int extra, int L) {
    (void)extra;
    int m = 2;
    // The extra 2 pts of zeros separate the two ends of the series, which the transform treats as
    // joined.
    const int target = static_cast<int>(static_cast<float>(n) + 2.0f * pts);
    while (m < target)
        m *= 2;
    // The padded length must fit both the stated work length and the span itself. The throw makes
    // sure the transform is not reached even if the warning returns.
    if (m > L || static_cast<std::size_t>(m) > y.size()) {
        const std::string text = "=> Too many points for Fourier filtering!";
        lkrn_front_end::Stop_Warning(text, 1);
        throw lkrn_runtime::Program_Stop(text, 1);
    }
    // The weight 1 - K j² reaches zero at j = m / pts. With m = 2048 and pts = 8 that is j = 256,
    // and at j = 128 the weight is 0.75.
    const float K = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
    for (int i = std::max(n, 0); i < m; ++i)
        y[static_cast<std::size_t>(i)] = 0.0f;
    const int N = m / 2;
    if (N < 2)
        return; // a single value has no transform
    const One_Based d{y.data()};
    lkrn_fft::Real_Fft(y, N, 1);
    const float fN = static_cast<float>(N);
    d(1) /= fN;
    float fac = 1.0f;
    for (int j = 1; j <= N - 1; ++j) {
        // Once the weight has reached zero it stays there, so all higher frequencies are cleared
        // without computing it again; the parabola must not rise after that.
        if (std::fabs(fac) <= 1.0e-8f) {
            d(2 * j + 1) = 0.0f;
            d(2 * j + 2) = 0.0f;
        } else {
            const float fj = static_cast<float>(j);
            fac = std::max(0.0f, (1.0f - K * fj * fj) / fN);
            d(2 * j + 1) *= fac;
            d(2 * j + 2) *= fac;
        }
    }
    // The second slot holds the real coefficient of the highest frequency, j = N, packed beside
    // the constant term. There K j² equals pts² / 4, hence the 0.25.
    d(2) *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / fN);
    lkrn_fft::Real_Fft(y, N, -1);
}

} // namespace lkrn_fourier_filter
