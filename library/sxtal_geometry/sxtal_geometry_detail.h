// Helpers shared by the sources of the single-crystal geometry module.
#pragma once

#include <cmath>

#include "library/foundation/vec3.h"

namespace lkrn_sxtal_geometry::detail {

// Whole-turn reduction: x - trunc((x + 180 s) / 360) 360 with s the sign of x, so that
// 180 becomes -180 and -180 becomes 180 (unlike Angle_In_180).
inline float whole_turns(float x) {
    const float s = x >= 0.0f ? 1.0f : -1.0f;
    return x - std::trunc((x + 180.0f * s) / 360.0f) * 360.0f;
}

// +1 for x >= 0, -1 otherwise.
inline float sign_of(float x) {
    return x >= 0.0f ? 1.0f : -1.0f;
}

inline float norm(const lkrn_vec3::Vec3 &v) {
    return std::sqrt(lkrn_vec3::dot(v, v));
}

} // namespace lkrn_sxtal_geometry::detail
