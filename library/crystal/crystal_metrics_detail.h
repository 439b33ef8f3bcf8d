// Private helpers of the cell module: the foundation's routines under short
// names, and the module's error setter.
#pragma once

#include <cmath>
#include <string_view>

#include "library/foundation/math_gen.h"
#include "library/foundation/vec3.h"

namespace lkrn_crystal_metrics::detail {

using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

void set_error(std::string_view message);

inline float cosd(float x) {
    return lkrn_math_general::cosd_sp(x);
}
inline float sind(float x) {
    return lkrn_math_general::sind_sp(x);
}
inline float acosd(float x) {
    return lkrn_math_general::acosd_sp(x);
}
inline float atand(float x) {
    return lkrn_math_general::atand_sp(x);
}

inline int determ_i(const Mat3i &m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}
inline int determ_v(const Vec3i &a, const Vec3i &b, const Vec3i &c) {
    return determ_i(Mat3i::from_cols(a, b, c));
}

// false when singular; b then holds what the foundation leaves there.
inline bool invert(const Mat3 &a, Mat3 &b) {
    Mat3 c;
    c(0, 0) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    c(0, 1) = a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2);
    c(0, 2) = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    c(1, 0) = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    c(1, 1) = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    c(1, 2) = a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2);
    c(2, 0) = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    c(2, 1) = a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1);
    c(2, 2) = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    const float d = a(0, 0) * c(0, 0) + a(0, 1) * c(1, 0) + a(0, 2) * c(2, 0);
    if (std::abs(d) < 1.0E-20f) {
        b = c;
        return false;
    }
    b = c * (1.0f / d);
    return true;
}

inline bool co_prime(const Vec3i &v, int p) {
    return lkrn_math_general::co_prime(v, p);
}
inline bool co_linear(const Vec3i &a, const Vec3i &b) {
    return lkrn_math_general::co_linear_i(a, b, 3);
}

// Ascending permutation (0-based) of x[0..n).
void sort_index(const float *x, int n, int *idx);

} // namespace lkrn_crystal_metrics::detail
