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

} // namespace tof_profiles
