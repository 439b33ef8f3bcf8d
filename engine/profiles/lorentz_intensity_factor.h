// The geometric intensity factor of one reflection of a phase in a pattern:
// Lorentz factor with absorption, footprint, polarisation and layer attenuation
// for constant wavelength; d^4 sin(theta) for time of flight; d^2 for energy
// dispersive; times the pattern's intensity correction where it has one.
#pragma once

namespace lkrn_lorentz_intensity_factor {

// v: sin^2(theta) for constant wavelength, d otherwise; x: the position (2theta
// in degrees, or the time of flight); G: wavelength component 1 or 2.
void Lorentz_Intensity_Factor(int phase, int pattern, float v, float sin_theta, float cos_theta,
                              float x, float &L, int G);

// The pattern's intensity correction at x (table or polynomial), 1 without one.
float Intensity_Correction_At(int pattern, float x);

} // namespace lkrn_lorentz_intensity_factor
