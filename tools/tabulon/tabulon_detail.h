// Private to tools/tabulon/: the derived list of the Wyckoff comparison, for its tests, and
// the angle of two vectors that the atomistics and geometry options share.
#pragma once

#include <cmath>
#include <numbers>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_tabulon::detail {

// The special positions of the group found from its operators alone (at most 26, each with
// at most 48 orbit texts).
lkrn_crystallographic_symmetry::Wyckoff_Type
derived_wyckoff_positions(const lkrn_crystallographic_symmetry::Space_Group_Type &SpG);

// The angle in degrees of two nonzero vectors whose scalar product is dot (u.v unless the
// caller has it in another form). From the sine and the cosine together, in double
// precision: the arc-cosine of a single-precision cosine puts parallel and opposite vectors
// 0.02 degrees away from 0 and 180.
inline float vector_angle(const lkrn_vec3::Vec3 &u, const lkrn_vec3::Vec3 &v, double dot) {
    const lkrn_vec3::Vec3d n =
        lkrn_vec3::cross(lkrn_vec3::vec3_cast<double>(u), lkrn_vec3::vec3_cast<double>(v));
    return static_cast<float>(std::atan2(std::sqrt(lkrn_vec3::dot(n, n)), dot) * 180.0 /
                              std::numbers::pi);
}
inline float vector_angle(const lkrn_vec3::Vec3 &u, const lkrn_vec3::Vec3 &v) {
    return vector_angle(
        u, v, lkrn_vec3::dot(lkrn_vec3::vec3_cast<double>(u), lkrn_vec3::vec3_cast<double>(v)));
}

// Whether a cell built from the answers has a finite volume and reciprocal volume: a cell of
// 1e30 A builds, and makes every later number infinite or NaN.
inline bool finite_cell(const lkrn_crystal_metrics::Cell_Type &c) {
    return std::isfinite(c.CellVol) && c.CellVol > 0.0f && std::isfinite(c.RCellVol) &&
           c.RCellVol > 0.0f;
}

} // namespace lkrn_tabulon::detail
