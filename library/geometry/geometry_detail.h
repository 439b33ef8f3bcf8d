// Private to library/geometry/: the module's error setter and the small pieces
// its neighbour searches and listings share.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_geometry::detail {

void set_error(std::string_view text);

using lkrn_math_general::nint;

// The first n characters of a label, blank-padded.
inline std::string cut_label(std::string_view label, std::size_t n) {
    return lkrn_text::fit(label, n);
}

inline float sum_abs_diff(const Vec3 &a, const Vec3 &b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

inline float cart_length(const Mat3 &M, const Vec3 &d) {
    const Vec3 v = M * d;
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Line writers on a unit through the run-time layer.
void put(int lun, std::string_view line);
void blank_lines(int lun, int n);
void write_inversion_operators(int lun, const Space_Group_Type &SpG, bool blank_first);

} // namespace lkrn_geometry::detail
