// The general constant-wavelength family: per reflection its position,
// widths, mixing, intensity and the intensity-weighted derivative entries of
// the peak quantities (Calc_Peaks_CW); per point the calculated intensity, the
// derivatives of peaks and background and the normal-equation update
// (Calc_Yi_CW). Reflection and point numbers are 1-based.
#pragma once

#include <vector>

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
// The residual of point i, its weight by Iwg and the update of VX and of the
// upper triangle of RJAC with the point's derivatives D; shared by every
// powder family's point routine.
void Add_Point_To_Normal_Equations(int i, int q, float y, const float *D, int npar);

// F^2 of a nuclear phase (type 0) with the derivatives of its own parameters
// added to DERIV. The structure-factor routine sits above this folder, so the
// run set-up installs it here: pattern, reflection, phase, the real indices,
// (sin theta / lambda)^2 and the result. Without one, Sf_Nuclear reads Stub_F2
// at (k - 1) + MaxREFLX * (q - 1), which the caller fills.
using Nuclear_F2_Routine = void (*)(int q, int k, int ph, const float h[3], float s2, float &F2);
// The phase types whose F^2 comes through that routine: nuclear, rigid
// bodies, magnetic (1, 10), P1 (5), symmetry modes (6), modulated (15).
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
inline Nuclear_F2_Routine Nuclear_F2 = nullptr;
inline std::vector<float> Stub_F2;
float Sf_Nuclear(int k, int q);

} // namespace lkrn_cw_profiles
