// The normalised pseudo-Voigt family and the small routines around it: the
// Thompson-Cox-Hastings combination of Gaussian and Lorentzian widths, the
// Pearson VII normalisation table, the Berar-Baldinozzi asymmetry functions and
// the de Keijser conversion to Voigt widths. Pure functions of their arguments,
// single precision; the pattern plotters link them as well as the engine.
#pragma once

#include <array>

namespace lkrn_peak_functions {

// Unit-width pseudo-Voigt at X = (DELTA/H)^2 (divide by H for unit area).
float Pv_Value(float eta, float X);
// -dPv_Value/dX.
float Pv_Slope(float eta, float X);
// dPv_Value/deta.
float Pv_Eta_Derivative(float X);
float Pv_Value_Unnormalized(float eta, float X);
float Pv_Eta_Derivative_Unnormalized(float X);

// Thompson-Cox-Hastings FWHM H and mixing eta of a Gaussian width HG and a
// Lorentzian width HL; HG = HL = 0 gives H = 0 and eta = 1e-6.
void Tch_Fwhm_Eta(float HG, float HL, float &H, float &eta);
// The same formulas by mode: 0 H, q (and eta); 1 dH/dHG and dH/dHL with H
// given; 2 deta/dq with q given. A null pointer is not computed.
void Tch_Pv_Parameters(int mode, float HG, float HL, float &H, float &q, float *eta = nullptr,
                       float *dH_dHG = nullptr, float *dH_dHL = nullptr, float *deta_dq = nullptr);
void Tch_Derivatives(float HG, float HL, float H, float &dH_dHG, float &dH_dHL, float &deta_dHG,
                     float &deta_dHL);

// Berar-Baldinozzi asymmetry: Fa = 2z exp(-z^2), Fb = Fa (4z^2 - 3).
void Asym_Fa_Fb(float z, float &Fa, float &Fb);

// de Keijser: Gaussian and Lorentzian widths of the Voigt that a pseudo-Voigt
// of width H and mixing eta approximates.
void Pv_To_Voigt_Widths(float H, float eta, float &HG, float &HL);

// Pearson VII normalisation R(m) = Gamma(m)/Gamma(m - 1/2) and dR/dm, row i
// (1..52) for m = 0.58 + 0.02 i. Source: scipy gamma and digamma, printed by
// scripts/fixtures/make_pearson_vii_table.py.
struct Pearson_VII_Row {
    float R, dR;
};
inline constexpr int Pearson_VII_Rows = 52;
extern const std::array<Pearson_VII_Row, Pearson_VII_Rows> Pearson_VII_Table;

// R(m) and R'(m) for m >= 0.6: table interpolation on [0.6, 1.6), then the
// recurrence R(m + 1) = R(m) m/(m - 1/2). The caller rejects m < 0.6.
void Pearson_VII_Ratio(float m, float &R, float &dR);

} // namespace lkrn_peak_functions
