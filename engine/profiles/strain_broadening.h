// The microstrain term of the squared Gaussian width of one reflection and its
// derivatives by strain parameter (slots 18 to 38 of the phase): quartic and
// spherical-harmonic forms by Laue class, the numbered models and the
// distribution of lattice parameters.
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_strain_broadening {

inline constexpr float Cw_Prefactor = 1.8203743E-4f; // (180/pi)^2 8 ln2 1e-8

// Q: the reciprocal quadratic form by its upper triangle (diagonal G*_ii,
// off-diagonal 2 G*_ij). deriv, when given, receives 21 elements.
void STRAIN(int pattern, int reflection, float h, float k, float l, int phase, float &strain,
            float SQ, const lkrn_vec3::Mat3 &Q, std::array<float, 21> *deriv = nullptr);

} // namespace lkrn_strain_broadening
