/*
 * Smooths data in place by a real transform, a parabolic cut-off that lowers the high frequencies,
 * and the inverse transform. A size check comes before the first write, so a refused call changes
 * nothing, and the caller recognises it by a returned size above mmax.
 */
#include "plotter-older/operations/fourier_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "library/foundation/fft.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/seam.h"

namespace curvista_operations {

int smooft(std::span<float> y, int n, float pts, int mmax) {
    int m = 2;
    // The 2 pts of extra length keep the two ends of the data from smoothing into each other: n =
    // 200 and pts = 10 give 220, so m = 256.
    const int nmin = static_cast<int>(static_cast<float>(n) + 2.0f * pts);
    while (m < nmin)
        m *= 2;
    if (m > mmax || static_cast<std::size_t>(m) > y.size()) {
        const std::string text = " M is too big! ....m = " + lkrn_runtime::write_fmt("(I6)", {m}) +
                                 "  Maximun: " + lkrn_runtime::write_fmt("(I6)", {mmax});
        curvista_seam::message_box(lkrn_text::trim_right(text), "Curvista message:");
        return m;
    }
    const float ratio = pts / static_cast<float>(m);
    const float cnst = ratio * ratio;
    std::fill(y.begin() + std::max(n, 0), y.begin() + m, 0.0f);
    const int mo2 = m / 2;
    const float scale = static_cast<float>(mo2);
    // Only the first half is transformed: the callers pass twice their data count.
    lkrn_fft::Real_Fft(y, mo2, 1);
    y[0] /= scale;
    float fac = 1.0f;
    for (int j = 1; j <= mo2 - 1; ++j) {
        const std::size_t k = static_cast<std::size_t>(2 * j); // y(2j + 1), from 0
        // The factor only falls with j, so once it reaches zero all higher frequencies are
        // cleared.
        if (std::fabs(fac) > 1.0e-8f) {
            const float jf = static_cast<float>(j);
            // The parabola reaches zero at j = m / pts, for example j = 16 with m = 256 and pts =
            // 16.
            fac = std::max(0.0f, (1.0f - cnst * jf * jf) / scale);
            y[k] *= fac;
            y[k + 1] *= fac;
        } else {
            y[k] = y[k + 1] = 0.0f;
        }
    }
    // The packed spectrum keeps its highest frequency in y[1]; this is the same parabola at j = m
    // / 2, where cnst * j * j is 0.25 * pts * pts.
    fac = std::max(0.0f, (1.0f - 0.25f * pts * pts) / scale);
    y[1] *= fac;
    lkrn_fft::Real_Fft(y, mo2, -1);
    return m;
}

} // namespace curvista_operations
