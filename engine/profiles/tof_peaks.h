// The time-of-flight family: per reflection its position, d-spacing, Gaussian
// variance, Lorentzian width, Thompson-Cox-Hastings width and mixing, the
// exponential coefficients and the intensity-weighted derivative entries of
// those quantities (Calc_Peaks_TOF); per point the calculated intensity, the
// derivatives of peaks and background and the normal-equation update
// (Calc_Yi_TOF). Reflection and point numbers are 1-based. Profile codes 7
// (pseudo-Voigt), 9 and 10 (back-to-back exponentials with a pseudo-Voigt, 10
// with the epithermal/thermal crossover) and 13 (Ikeda-Carpenter pulse) are
// evaluated; a phase with another code contributes nothing.
#pragma once

namespace lkrn_tof_peaks {

// A phase's width and exponential coefficients in pattern m (1-based), the resolution
// file's terms added to the refined ones; the exponentials' only for the codes that have
// them (8 and above). Reflection generation reaches the points the profile gives a peak
// only if it sums them the same way.
struct Tof_Coefficients {
    float sg2 = 0, sg1 = 0, sg0 = 0, g2 = 0, g1 = 0, g0 = 0;
    float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, a1t = 0, b0t = 0, b1t = 0;
};
Tof_Coefficients Width_Coefficients(int ph, int m, int code);

// ir the reflection, m the pattern; each flag becomes -1 when the Gaussian
// variance (or the Lorentzian width) came out negative and was fixed.
void Calc_Peaks_TOF(int ir, int m, int &gauss_flag, int &lorentz_flag);
// Point i of pattern m at time of flight x = TXV(i, m); the reflections of the
// point are lkrn_cw_profiles::Current_Range, set by the profile pass.
void Calc_Yi_TOF(int i, int m, float x);

// Thompson-Cox-Hastings derivatives for a Gaussian variance sigma2, a
// Lorentzian width gamma and the total width H: dH/dHG, dH/dHL and the
// derivatives of eta with respect to sigma2, gamma and H.
void Tch_Derivatives_TOF(float sigma2, float gamma, float H, float &dH_dHG, float &dH_dHL,
                         float &deta_dsigma2, float &deta_dgamma, float &deta_dH);

} // namespace lkrn_tof_peaks
