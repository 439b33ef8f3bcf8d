// Time-of-flight peak shapes and the special functions they rest on: the
// complementary error function fit, its exact derivative and the exponentially
// scaled exponential integral. The shapes compute in double precision and take
// and return single-precision values.
#pragma once

#include <complex>

namespace tof_profiles {

// erfc from the ten-coefficient Chebyshev fit (relative error about 1.2e-7).
double derfcc(double x);
float erfcc(float x);
// Derivative of the exact erfc, -2/sqrt(pi) exp(-x^2).
double derfccp(double x);
float erfccp(float x);

// e^z E1(z) for a complex z; (1e300, 0) at z = 0.
std::complex<double> expi_e1(std::complex<double> z);

// When false the pseudo-Voigt shapes evaluate their Gaussian part only; the
// caller sets it before each call.
inline bool tof_lorentzian_on = false;

struct tof_shape_derivatives {
    float d_alpha = 0, d_beta = 0, d_dt = 0, d_sigma2 = 0, d_fwhm = 0, d_eta = 0, d_kappa = 0;
};

// Back-to-back exponentials convoluted with a Gaussian of variance sigma2.
float tof_jorgensen(float dt, float alpha, float beta, float sigma2,
                    tof_shape_derivatives *deriv = nullptr);
// The same exponentials convoluted with a pseudo-Voigt of FWHM H and mixing eta.
float tof_jorgensen_vondreele(float dt, float alpha, float beta, float H, float eta,
                              tof_shape_derivatives *deriv = nullptr);

// Ikeda-Carpenter moderator pulse convoluted with the pseudo-Voigt; d the
// d-spacing, kappa the moderator energy term, s = 2 sin(theta) of the bank.
float tof_Ikeda_Carpenter(float dt, float d, float alpha, float beta, float H, float eta,
                          float kappa, float s, tof_shape_derivatives *deriv = nullptr);

// Number of factors e^(u/n) that form e^u times a small erfc without overflow.
int tof_split_count(double u);

} // namespace tof_profiles
