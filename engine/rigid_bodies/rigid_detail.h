// Small vector helpers of the rigid-body folder.
#pragma once

#include <cmath>

#include "library/foundation/vec3.h"

namespace lkrn_rigid_bodies::detail {

using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

inline float dot(const Vec3 &a, const Vec3 &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float norm(const Vec3 &a) {
    return std::sqrt(dot(a, a));
}
inline Vec3 cross(const Vec3 &a, const Vec3 &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Below this length a direction is taken as undefined.
inline constexpr float Degenerate_Length = 1.0E-5f;

} // namespace lkrn_rigid_bodies::detail
