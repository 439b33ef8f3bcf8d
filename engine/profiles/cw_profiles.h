// The general constant-wavelength family: per reflection its position,
// widths, mixing, intensity and the intensity-weighted derivative entries of
// the peak quantities (Calc_Peaks_CW); per point the calculated intensity, the
// derivatives of peaks and background and the normal-equation update
// (Calc_Yi_CW). Reflection and point numbers are 1-based.
#pragma once

namespace lkrn_cw_profiles {

// The reflections of the pattern's current point, set by the profile pass.
struct Point_Range {
    int first = 0, last = 0;
};
inline Point_Range Current_Range;

void Calc_Peaks_CW(int k, int q, int &negative_gaussian, int &negative_lorentzian);
void Calc_Yi_CW(int i, int q, float x);

// The end of point i shared by the constant-wavelength families, after the
// peaks summed to y and their derivatives are in DERIV: the background
// derivatives, YC = y, the residual, the weight and the normal-equation update.
void End_Of_Point_CW(int i, int q, float x, float y);
// The same end for the time-of-flight family, whose background takes eleven
// powers, no inverse ones and the Debye-like terms at 2 pi Dtt1/x.
void End_Of_Point_TOF(int i, int q, float x, float y);
// The residual of point i, its weight by Iwg and the update of VX and of the
// upper triangle of RJAC with the point's derivatives D; shared by every
// powder family's point routine.
void Add_Point_To_Normal_Equations(int i, int q, float y, const float *D, int npar);

// The smallest offset |x - x_k| that the window test (x - x_k)^2 / H^2 > wdt2
// puts outside, or 0 where none is found in a few steps (the test is then
// made as it stands). The test rises with the offset in floating point too, so
// at or beyond the offset it holds, short of it it does not.
float Window_Limit(float H, float wdt2);
// The largest x whose offset x - xk is at most -limit (outside a window of that
// limit on the side of smaller x), for a point x known to lie there; x itself
// where a few steps from the estimate do not find it.
float Last_Before(float x, float xk, float limit);

// The phase types whose F^2 comes through the installed structure-factor
// routine (engine/profiles/powder_f2.h): nuclear, rigid bodies, magnetic (1,
// 10), P1 (5), symmetry modes (6), modulated (15).
inline bool Computed_Phase_Type(int jbt) {
    switch (jbt < 0 ? -jbt : jbt) {
    case 1:
    case 5:
    case 6:
    case 10:
    case 15:
        return true;
    default:
        return jbt == 0 || jbt == 4;
    }
}

} // namespace lkrn_cw_profiles
