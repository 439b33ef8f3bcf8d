// The pseudo-Voigt family of constant-wavelength patterns (calculation modes
// 1 and 5): phases without strain, size, shift, layer or special-reflection
// terms. Per reflection its position, widths, intensity and the
// intensity-weighted derivative entries of the peak quantities
// (Calc_Peaks_PV); per point the calculated intensity, its derivatives and the
// normal-equation update (Calc_Yi_PV). Reflection, point, pattern and phase
// numbers are 1-based.
#pragma once

namespace lkrn_pv_profiles {

// Reflection i of pattern m; the flags are set to -1 when a width had to be
// fixed to 1.0e-10.
void Calc_Peaks_PV(int i, int m, int &negative_gaussian, int &negative_lorentzian);

// Point i of pattern m at x over the reflections of lkrn_cw_profiles::Current_Range.
void Calc_Yi_PV(int i, int m, float x);

// |F|^2 times the phase factor Nfact of reflection i of nuclear phase p in
// pattern m, summed over the atoms iat0 + 1 .. iat0 + nat and the first nsym
// listed operators (icent 1: acentric). Adds m * d(intensity)/d(value) of the
// refined atom parameters to DERIV; writes ASFA/BSFA (or adds the stored parts
// for Irf 3 and -4) and PHASEN when Fou is set.
void Sf_Nuclear_Pv(int m, int i, int p, int nsym, int nat, int iat0, int icent, const float h[3],
                   float s2, float &intensity);

// The same sum with tabulated form factors, per-atom operator ranges and no
// phase factor; |F|^2 in the last argument. Atoms with a form-factor option
// stop the run with a line naming the atom.
void Sf_Nuclear_Options(int m, int i, int p, int nsym, int nat, int iat0, int icent,
                        const float h[3], float s2, float &F2);

// The normalised profile of the reflection in lkrn_peak_shape::Current_Peak
// at X = (DELTA/FWHM)^2 by phase profile code: 5 the pseudo-Voigt (its slope
// -d ln pv/dX into DPRDT), 7 and 12 prof_val; any other code stops the run
// with " Illegal profile function request".
float Pv_Family_Shape(int m, int code, float X);

// Code 12's derivative step: DERIV(n) += DERSTO(s, n) w mu(n) for the refined
// parameters of the phase in Current_Peak, from prof_val's derivatives in
// Current_Peak, the profile value P, the asymmetry functions Fa, Fb, their sum
// S_A and the factor A (A = 1 when the asymmetry is off). special_slot is the
// first of the reflection's five special-reflection slots, 0 for none.
void Pv_Axial_Derivatives(int m, int s, int special_slot, float w, float P, float Fa, float Fb,
                          float S_A, float A);

} // namespace lkrn_pv_profiles
