// Private to the strain and size broadening and the peak shifts: the zonal harmonics and the
// associated factors their spherical-harmonic sets share, and the axes of their trigonal forms.
#pragma once

#include <array>
#include <cmath>

#include "library/foundation/vec3.h"

namespace lkrn_broadening_detail {

inline float y20(float t) {
    return (3 * t * t - 1) / 2;
}
inline float y40(float t) {
    return (3 - 30 * t * t + 35 * t * t * t * t) / 8;
}
inline float y60(float t) {
    float t2 = t * t;
    return (231 * t2 * t2 * t2 - 315 * t2 * t2 + 105 * t2 - 5) / 16;
}
inline float fa(float t) {
    return 0.77778f * (7 * t * t - 1);
}
inline float fb(float t) {
    return 0.81675f * (11 * t * t - 1);
}

// A cell (a b c alpha beta gamma) of the -3 R or -3m R class given in rhombohedral axes: its
// forms are those of its obverse hexagonal axes, which have alpha 90.
inline bool rhombohedral_axes(const std::array<float, 6> &cell, int laue) {
    return (laue == 6 || laue == 7) && std::fabs(cell[3] - 90.0f) > 1.0e-3f;
}
// Obverse axes a_h = a1 - a2, b_h = a2 - a3, c_h = a1 + a2 + a3; indices go as the axes.
inline lkrn_vec3::Vec3 obverse_indices(float h, float k, float l) {
    return {h - k, k - l, h + k + l};
}

// The spherical-harmonic functions of strain model sm of the unit vector
// (x, y, z) into Y (at most nine); their count is returned. The odd terms of the -3m sets are
// taken about a two-fold axis of the class: the frame's x (a*) unless odd_about_a.
int harmonic_terms(int sm, float x, float y, float z, float *Y, bool odd_about_a = false);

// Laue classes -3m R and -3m1 have their two-fold axes along a, 30 degrees from the frame's x.
inline bool two_fold_along_a(int laue) {
    return laue == 7 || laue == 9;
}

// The unit vector of the reflection (h, k, l), of 1/d^2 SQ, of a cell (a b c alpha beta gamma) of
// Laue class laue in the frame the harmonics are referred to: the cell's reciprocal Cartesian
// frame, z along c; a cell in rhombohedral axes is taken in its obverse hexagonal axes, so that z
// lies along the three-fold axis there too.
lkrn_vec3::Vec3 harmonic_direction(const std::array<float, 6> &cell, int laue, float h, float k,
                                   float l, float SQ);

} // namespace lkrn_broadening_detail
