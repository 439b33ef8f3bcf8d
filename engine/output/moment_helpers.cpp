/*
 * Converts moments given as modulus and angles, and shifts or rotates 3-vectors, with each result
 * written into a vector the caller supplies. The functions do not call one another; the state they
 * leave behind is Cartesian_Moment, overwritten by each Spherical_Moment_To_Cryst call.
 */
#include "engine/output/moment_helpers.h"

#include "library/foundation/math_gen.h"

namespace lkrn_moment_helpers {

namespace mg = lkrn_math_general;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

bool Value_In_Range(float x, float lo, float hi) {
    return lo <= x && x <= hi;
}

void Spherical_Moment_To_Cell(float M, float phi, float theta, float gamma, Vec3 &out) {
    const float st = mg::sind_sp(theta);
    const float sp = mg::sind_sp(phi);
    const float cp = mg::cosd_sp(phi);
    const float sg = mg::sind_sp(gamma);
    const float cg = mg::cosd_sp(gamma);
    // sg is a divisor here and in out[1], so gamma must not be 0 or 180. At gamma = 90 the
    // cotangent term vanishes and the result is the Cartesian triple.
    out[0] = M * st * cp - (cg / sg) * M * st * sp;
    out[1] = M * st * sp / sg;
    out[2] = M * mg::cosd_sp(theta);
}

void Spherical_Moment_To_Cryst(float M, float phi, float theta, const Mat3 &R, const Vec3 &s,
                               Vec3 &out) {
    const float st = mg::sind_sp(theta);
    const Vec3 c{M * st * mg::cosd_sp(phi), M * st * mg::sind_sp(phi), M * mg::cosd_sp(theta)};
    Cartesian_Moment = c;
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = s[i] * (R(i, 0) * c[0] + R(i, 1) * c[1] + R(i, 2) * c[2]);
}

void Matrix_Vector_Translate(const Mat3 &R, const Vec3 &v, Vec3 &out, const Vec3 &t, int n) {
    const float fn = static_cast<float>(n);
    // The rows are collected in a local, so out may be the same object as v or t.
    Vec3 r;
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = (R(i, 0) * v[0] + fn * t[i]) + R(i, 1) * v[1] + R(i, 2) * v[2];
    out = r;
}

void Transform_To_Local_Frame(const Mat3 &R, const Vec3 &o, Vec3 &v) {
    // The difference is taken before v is overwritten, because each new component needs all three
    // old ones.
    const Vec3 d{v[0] - o[0], v[1] - o[1], v[2] - o[2]};
    for (std::size_t i = 0; i < 3; ++i)
        v[i] = R(0, i) * d[0] + R(1, i) * d[1] + R(2, i) * d[2];
}

} // namespace lkrn_moment_helpers
