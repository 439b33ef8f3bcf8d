// The models of the single-peak fit: a background line through the background points plus
// pseudo-Voigt peaks (constant wavelength) or back-to-back exponentials on a pseudo-Voigt
// (time of flight), with their analytic derivatives, and the model routines that hand
// residuals and Jacobians to lm_der.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "library/foundation/dense_matrix.h"
#include "library/optimization/optimization_lsq.h"

namespace lkrn_plotter {

// The observations of the fit inside its range; sw holds standard deviations.
inline lkrn_optimization_lsq::Lsq_Observations Fit_Observations;
// The constant-wavelength background at each observation.
inline std::vector<float> bg_at_points;
// Where the model routines report each better chi2 (" => Iteration number: ..."); nowhere
// when empty. The fitting runs point it at their info window.
inline void (*Fit_Progress_Line)(std::string_view line) = nullptr;

// The Ka1 width and mixing of included peak k (1-based) as the last evaluation of point 1
// left them.
float Cwl_Peak_Fwhm(int k);
float Cwl_Peak_Eta(int k);
// Its two lines as that evaluation left them: intensity, position, mixing and FWHM of Ka1
// and Ka2 (Ka2 intensity 0 for a single line).
struct Cwl_Peak_Line {
    float intensity = 0, pos = 0, eta = 0, fwhm = 0;
};
void Cwl_Peak_Lines(int k, Cwl_Peak_Line &ka1, Cwl_Peak_Line &ka2);

// The value at x of observation i (1-based); i = 1 rebuilds the per-peak tables from vs, so
// every pass starts with it. With derivatives, vs.deriv gets all n_par slopes.
void Cwl_Profile_Value(int i, float x, float &yc, lkrn_optimization_lsq::Lsq_Parameter_Vector &vs,
                       bool derivatives, float *peak_sum = nullptr);
void Tof_Profile_Value(int i, float x, float &yc, lkrn_optimization_lsq::Lsq_Parameter_Vector &vs,
                       bool derivatives);

// Model routines of lm_der over Fit_Observations, Fit_Vector and Fit_Conditions.
void Cwl_Model_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec,
                         lkrn_dense_matrix::Dense_Matrix<float> &fjac, int &iflag);
void Tof_Model_Residuals(int m, int n, std::span<const float> x, std::span<float> fvec,
                         lkrn_dense_matrix::Dense_Matrix<float> &fjac, int &iflag);

namespace detail {
// The Gaussian and Lorentzian widths of a pseudo-Voigt of the given FWHM and mixing; false
// when the FWHM or the mixing is out of range.
bool Pv_Voigt_Widths(float fwhm, float eta, float &hg, float &hl);
} // namespace detail

} // namespace lkrn_plotter
