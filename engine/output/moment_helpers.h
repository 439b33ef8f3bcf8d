// Small vector helpers of the report and export writers: a closed range test,
// a moment given by modulus and spherical angles (degrees) turned into
// components along the cell axes, a matrix-vector product plus a multiple of a
// translation, and a change to a local frame. Single precision, no checks of
// the input.
#pragma once

#include "library/foundation/vec3.h"

namespace lkrn_moment_helpers {

// lo <= x <= hi, both bounds included; false when any of them is NaN.
bool Value_In_Range(float x, float lo, float hi);

// The Cartesian moment of the last Spherical_Moment_To_Cryst call.
inline lkrn_vec3::Vec3 Cartesian_Moment{};

// out = M sin(theta) (cos(phi) - cot(gamma) sin(phi)), M sin(theta) sin(phi) / sin(gamma),
// M cos(theta): the components along a, b and c of a cell with c normal to a and b.
void Spherical_Moment_To_Cell(float M, float phi, float theta, float gamma, lkrn_vec3::Vec3 &out);

// C = (M sin(theta) cos(phi), M sin(theta) sin(phi), M cos(theta)) is kept in
// Cartesian_Moment; out_i = s_i (R C)_i with R the Cartesian-to-crystal matrix
// and s its per-axis scale (the cell lengths give components along the axes).
void Spherical_Moment_To_Cryst(float M, float phi, float theta, const lkrn_vec3::Mat3 &R,
                               const lkrn_vec3::Vec3 &s, lkrn_vec3::Vec3 &out);

// out = R v + n t, each row summed as (R_i1 v_1 + n t_i) + R_i2 v_2 + R_i3 v_3.
void Matrix_Vector_Translate(const lkrn_vec3::Mat3 &R, const lkrn_vec3::Vec3 &v,
                             lkrn_vec3::Vec3 &out, const lkrn_vec3::Vec3 &t, int n);

// v = R^T (v - o): the coordinates of v in the frame whose axes are the
// columns of R, with origin o.
void Transform_To_Local_Frame(const lkrn_vec3::Mat3 &R, const lkrn_vec3::Vec3 &o,
                              lkrn_vec3::Vec3 &v);

} // namespace lkrn_moment_helpers
