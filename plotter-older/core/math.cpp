/*
 * Puts guards in front of the library's spline and smoothing routines and evaluates the spline
 * itself. Second derivatives come first: derivee_seconde fills y2, and splint and derivee_premiere
 * must then get that array with the same x, y and n.
 */
#include "plotter-older/core/math.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/foundation/math_gen.h"

namespace math {

namespace mg = lkrn_math_general;

namespace {
// Compares neighbours only, which finds every duplicate when x is sorted.
bool distinct_abscissae(std::span<const float> x, int n) {
    for (int i = 1; i < n; ++i)
        if (x[i] == x[i - 1])
            return false;
    return true;
}
} // namespace

void derivee_seconde(std::span<const float> x, std::span<const float> y, int n,
                     std::span<float> y2) {
    n = std::min<int>(n, static_cast<int>(std::min({x.size(), y.size(), y2.size()})));
    if (n < 2 || !distinct_abscissae(x, n)) {
        std::fill_n(y2.begin(), std::max(n, 0), 0.0f);
        return;
    }
    mg::second_derivative(x, y, n, y2);
}

void splint(std::span<const float> xa, std::span<const float> ya, int n, std::span<const float> y2a,
            float x, float &y) {
    if (n < 1)
        return;
    // Bisection on 1-based positions. An x outside the table ends in the first or last interval,
    // whose cubic is then extended; n = 1 leaves klo = khi, so h is 0 and y stays as it was.
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (xa[k - 1] > x)
            khi = k;
        else
            klo = k;
    }
    const float h = xa[khi - 1] - xa[klo - 1];
    if (std::fabs(h) <= 1.0E-6f)
        return;
    const float a = (xa[khi - 1] - x) / h;
    const float b = (x - xa[klo - 1]) / h;
    // a + b = 1. At a table point one of them is 1 and the other 0, so both cubic terms vanish and
    // y is the tabulated value.
    y = a * ya[klo - 1] + b * ya[khi - 1] +
        ((a * a * a - a) * y2a[klo - 1] + (b * b * b - b) * y2a[khi - 1]) * (h * h) * 0.16666667f;
}

void derivee_premiere(std::span<const float> x, std::span<const float> y, int n,
                      std::span<float> dy, std::span<const float> y2) {
    if (n < 2 || !distinct_abscissae(x, n)) {
        std::fill_n(dy.begin(), std::max(n, 0), 0.0f);
        return;
    }
    mg::first_derivative(x, y, y2, n, dy);
}

void smoothing_proc(std::span<float> y, int n, int nb_passes) {
    if (n < 6 || nb_passes <= 0)
        return;
    mg::smoothingvec(y, n, nb_passes);
}

void interpolation_cubic_spline(std::span<const float> x, std::span<const float> y, int n,
                                float xval, float &yval) {
    std::vector<float> y2(static_cast<std::size_t>(std::max(n, 0)));
    derivee_seconde(x, y, n, y2);
    splint(x, y, n, y2, xval, yval);
}

} // namespace math
