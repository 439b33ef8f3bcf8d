// The asymmetric pseudo-Voigt family of constant-wavelength patterns
// (calculation modes 10 to 18): every phase a Thompson-Cox-Hastings
// pseudo-Voigt convoluted with the axial divergence, with anisotropic strain,
// size and shifts, satellites and individual reflection parameters.
// Reflection, point, pattern and phase numbers are 1-based.
#pragma once

namespace lkrn_asym_profiles {

// Reflection i of pattern m, as lkrn_pv_profiles::Calc_Peaks_PV.
void Calc_Peaks_Asym(int i, int m, int &negative_gaussian, int &negative_lorentzian);

// Point i of pattern m at x over the reflections of lkrn_cw_profiles::Current_Range.
void Calc_Yi_Asym(int i, int m, float x);

// DERIV(n) += DERSTO(s, n) w mu(n) for the refined parameters of reflection i
// of pattern m (overlap slot s, first special-reflection slot k, 0 for none),
// from prof_val's derivatives in lkrn_peak_shape::Current_Peak, the profile
// value P, the asymmetry functions Fa, Fb and the factor A. metric_factor
// multiplies the position sensitivity of the metric and propagation-vector
// entries: 1/2 where they hold twice the position derivative (this family),
// 1 where they hold it exact (energy-dispersive).
void Tch_Axial_Derivatives(int m, int i, int s, int k, float w, float P, float Fa, float Fb,
                           float A, bool no_size_model, float metric_factor,
                           float lorentz_slope = 0.0f);

} // namespace lkrn_asym_profiles
