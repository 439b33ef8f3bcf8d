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
