// Private to the strain and size broadening: the zonal harmonics and the
// associated factors their spherical-harmonic sets share.
#pragma once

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

// The spherical-harmonic functions of strain model sm of the unit vector
// (x, y, z) into Y (at most nine); their count is returned.
int harmonic_terms(int sm, float x, float y, float z, float *Y);

} // namespace lkrn_broadening_detail
