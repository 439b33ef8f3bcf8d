// Private helpers of the cell module: the foundation's routines under short
// names, and the module's error setter.
#pragma once

#include <cmath>
#include <cstddef>
#include <string_view>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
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
    return lkrn_math_3d::determ_a_i(m);
}
inline int determ_v(const Vec3i &a, const Vec3i &b, const Vec3i &c) {
    return lkrn_math_3d::determ_v_i(a, b, c);
}

// false when singular; b then holds the adjugate.
inline bool invert(const Mat3 &a, Mat3 &b) {
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(a, b, ifail);
    return ifail == 0;
}

inline bool co_prime(const Vec3i &v, int p) {
    return lkrn_math_general::co_prime(v, p);
}
inline bool co_linear(const Vec3i &a, const Vec3i &b) {
    return lkrn_math_general::co_linear_i(a, b, 3);
}

// Items of the binary cell record, in order: six triples, six matrices, the
// two volumes and the frame letter.
inline constexpr int cell_item_count = 15;
inline constexpr std::size_t cell_record_size = 297;
std::size_t cell_item_size(int k);
void encode_cell_item(const Cell_Type &c, int k, unsigned char *b);
void decode_cell_item(Cell_Type &c, int k, const unsigned char *b);

// Ascending permutation (0-based) of x[0..n).
void sort_index(const float *x, int n, int *idx);

} // namespace lkrn_crystal_metrics::detail
