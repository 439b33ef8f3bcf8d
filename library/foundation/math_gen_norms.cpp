// Euclidean norm, positions of the extreme elements and the table lookups (locate) of the general
// mathematics.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <limits>

namespace lkrn_math_general {

namespace {

// Returns a 1-based position. Strict comparison keeps the first of equal extremes, so the maximum
// of (3, 7, 7) is at 2. NaN elements never win, and an empty span gives 1, so callers must check
// for emptiness themselves.
template <class T> int extreme_location(std::span<const T> arr, bool largest) {
    T best;
    if constexpr (std::numeric_limits<T>::has_infinity)
        best = largest ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    else
        best = largest ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
    int loc = 1;
    for (std::size_t i = 0; i < arr.size(); ++i)
        if (largest ? arr[i] > best : arr[i] < best) {
            best = arr[i];
            loc = static_cast<int>(i) + 1;
        }
    return loc;
}

// Bisection, so xx must be ascending. Inside the table the result j is 1-based with xx(j) < x <=
// xx(j + 1): in (10, 20, 30), 25 gives 2 but 20 gives 1. Values outside are clamped to 1 or n, and
// 0 means an empty table.
template <class T> int locate(std::span<const T> xx, int n, T x) {
    n = std::min(n, static_cast<int>(xx.size()));
    if (n <= 0)
        return 0;
    if (x <= xx[0])
        return 1;
    if (x >= xx[n - 1])
        return n;
    // Both limits start just outside the table and are never read, as jm stays within 1..n.
    int jl = 0, ju = n + 1;
    while (ju - jl > 1) {
        const int jm = (jl + ju) / 2;
        if (xx[jm - 1] < x)
            jl = jm;
        else
            ju = jm;
    }
    return jl;
}

} // namespace

float euclidean_norm(int n, std::span<const float> x) {
    n = std::min(n, static_cast<int>(x.size()));
    if (n <= 0)
        return 0.0f;
    constexpr float rdwarf = 3.834E-20f;
    // Dividing by n keeps the sum of up to n mid-range squares from overflowing.
    const float agiant = 1.304E19f / static_cast<float>(n);
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float a = std::abs(x[i]);
        if (a > rdwarf && a < agiant) {
            s2 += a * a;
        } else if (a > rdwarf) {
            // Large values are summed relative to the largest so far, and a new maximum rescales
            // the old sum. For 1e20 then 2e20, s1 goes from 1 to 1.25 and the norm is 2e20 *
            // sqrt(1.25).
            if (a > x1max) {
                const float r = x1max / a;
                s1 = 1.0f + s1 * (r * r);
                x1max = a;
            } else {
                const float r = a / x1max;
                s1 += r * r;
            }
        } else if (a > x3max) {
            const float r = x3max / a;
            s3 = 1.0f + s3 * (r * r);
            x3max = a;
        } else if (a != 0.0f) {
            const float r = a / x3max;
            s3 += r * r;
        }
    }
    if (s1 != 0.0f)
        return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != 0.0f) {
        if (s2 >= x3max)
            return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
        return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    return x3max * std::sqrt(s3);
}

int imaxloc_i(std::span<const int> arr) {
    return extreme_location(arr, true);
}
int imaxloc_r(std::span<const float> arr) {
    return extreme_location(arr, true);
}
int iminloc_i(std::span<const int> arr) {
    return extreme_location(arr, false);
}
int iminloc_r(std::span<const float> arr) {
    return extreme_location(arr, false);
}

int locate_i(std::span<const int> xx, int n, int x) {
    return locate(xx, n, x);
}
int locate_ib(std::span<const int> xx, int x) {
    return locate(xx, static_cast<int>(xx.size()), x);
}
int locate_r(std::span<const float> xx, int n, float x) {
    return locate(xx, n, x);
}
int locate_rb(std::span<const float> xx, float x) {
    return locate(xx, static_cast<int>(xx.size()), x);
}

} // namespace lkrn_math_general
