// Corrections of one Laue observation (Lorentz-type factor, extinction,
// incident flux, detector efficiency) with the logarithmic derivatives of
// their product, and the Chebyshev wavelength curve of a Laue pattern.
#pragma once

#include <span>

#include "library/foundation/vec3.h"

namespace lkrn_laue_corrections {

// Chebyshev differences t(i) = T_i(x) - T_i(x0), i = 1..n, by the three-term
// recurrence, so that x outside [-1, 1] (a wavelength outside the band) gives
// the polynomial's value instead of NaN.
void Chebyshev_Differences(float x, float x0, int n, std::span<float> t);

// exp(-S) with S = sum c(i) t(i) over the pattern's band and normalisation
// wavelength; derivatives(i) = -value t(i). n <= 0: 1, derivatives untouched.
void Laue_Norm_Curve(int pattern, float lambda, int n, std::span<const float> c, float &value,
                     float *derivatives = nullptr);
// S itself; derivatives(i) = t(i). n <= 0: 0, derivatives untouched.
void Laue_Norm_Poly(int pattern, float lambda, int n, std::span<const float> c, float &value,
                    float *derivatives = nullptr);

// CORR(e) and, in DERIV, d ln CORR / dp of the models' refined parameters (set,
// not added); the factors go to correction row r (1-based). v: the scattering
// vector, stl: sin(theta)/lambda of the unique reflection. dlnF2, when given,
// receives d ln CORR / d ln F2 (extinction follows |F|^2).
void Laue_Corrections(int pattern, int e, int phase, const lkrn_vec3::Vec3 &v, float stl,
                      float lambda, float F2, int r, float *dlnF2 = nullptr);

} // namespace lkrn_laue_corrections
