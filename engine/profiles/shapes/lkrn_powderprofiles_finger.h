// Pseudo-Voigt peaks of constant-wavelength patterns, optionally convoluted
// with the axial-divergence asymmetry of Finger, Cox and Jephcoat: the integral
// over the angle 2phi from the lowest angle that still reaches the detector up
// to the peak is a Gauss-Legendre sum whose rule grows with its width.
// Angles are 2theta in degrees. Not reentrant: the set-up of the last peak is
// kept for the next call.
#pragma once

#include <array>
#include <span>

namespace lkrn_powderprofiles_finger {

inline constexpr int Rule_Count = 14;
inline constexpr std::array<int, Rule_Count> Rule_Points{6,   10,  20,  40,  60,  80,  100,
                                                         150, 200, 300, 400, 600, 800, 1000};
inline constexpr std::array<int, Rule_Count> Rule_Offset{0,   3,   8,   18,  38,  68,  108,
                                                         158, 233, 333, 483, 683, 983, 1383};
inline constexpr int Table_Size = 1883;

// The positive abscissae of each rule in ascending order and their weights,
// rule k (0-based) at Rule_Offset[k]; filled by init_prof_val.
inline std::array<float, Table_Size> Abscissae{};
inline std::array<float, Table_Size> Weights{};
inline bool Tables_Ready = false;

void init_prof_val();

// Whether prof_val works out the slopes with respect to the two asymmetry
// parameters (they cost four more quadratures per point); when false they are
// returned as 0. The profile pass clears it for peaks whose asymmetry is fixed.
inline bool Asymmetry_Slopes = true;

// Profile value P (unit area over x) of a peak at x0 for the point x and its
// derivatives with respect to x0, the FWHM gamma, eta and the two asymmetry
// parameters (source and detector width over the detector distance).
void prof_val(float eta, float gamma, float asym1, float asym2, float x, float x0, float &dP_dx0,
              float &dP_dgamma, float &dP_deta, float &dP_dasym1, float &dP_dasym2, float &P,
              bool with_asymmetry, bool paired_mode);

// Values of one peak over the abscissae x into y (same size); no derivatives.
void calc_pseudo_voigt(std::span<const float> x, std::span<float> y, float x0, float eta,
                       float gamma, float asym1, float asym2);

void gaussian(float x, float x0, float gamma, float &dG_dx0, float &dG_dgamma, float &G);
void lorentzian(float x, float x0, float gamma, float &dL_dx0, float &dL_dgamma, float &L);
void psvoigtian(float x, float x0, float eta, float gamma, float &dP_dx0, float &dP_dgamma,
                float &dP_deta, float &P);
// Arc term of the angle y for a peak at t, both in radians.
float dfunc_int(float y, float t);
// Log term of the angle y (radians).
float extra_int(float y);

// Index (0-based) of the rule taken for an integration width in degrees.
int Rule_For_Width(float width);

} // namespace lkrn_powderprofiles_finger
