// Least-squares fits of the pattern plotters' single-peak fitting: the Levenberg-Marquardt
// drivers over residual vectors (lm_der, lm_derv, lm_dif) with their MINPACK kernels, the
// Marquardt curve fits over a point-by-point model (marquardt_fit_v1, marquardt_fit_v2),
// and the listings that report a fit.
//
// Everything is single precision, as the peak fitting has always been: the kernels are
// MINPACK's lmder and lmdif in float (only the agreement sums of info_lsq_output are
// double). Where the code lives: the kernel and its linear algebra in
// optimization_lsq_kernel.cpp, the drivers in optimization_lsq_drivers.cpp, the Marquardt
// fits in optimization_lsq_marquardt.cpp, the listings in optimization_lsq_listings.cpp.
//
// Indices are 0-based; the numbers a caller or a listing sees keep their 1-based values:
// refinement codes, free-parameter numbers, observation numbers handed to a model and the
// pivot orders (ipvt) of the kernels.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "library/foundation/dense_matrix.h"

namespace lkrn_optimization_lsq {

using lkrn_dense_matrix::Dense_Matrix;

// Parameters of a parameter vector and free parameters of a fit.
inline constexpr int Max_Free_Par = 3000;

// The conditions of one fit, owned by the caller.
struct Lsq_Run_Conditions {
    bool box_constrained = false; // Marquardt fits: undo changes above max_change_pct
    bool converged = false;       // out: set false on entry, true on a convergence criterion
    int corr_limit_pct = 0;       // listings: correlations (%) above this are printed
    int n_fun_calls = 0;          // for the caller's model routine; the module leaves it
    int n_jac_calls = 0;          // likewise
    int max_cycles = 0;           // LM: model calls with iflag 1; Marquardt: cycles
    int n_free = 0;               // LM: input; Marquardt: set from the codes
    int weight_mode = 0;          // Marquardt: 1 recomputes the weights as 1/yc
    int print_every = 0;          // LM: model print requests (iflag 0) every so many iterations
    float tolerance = 0.0f;       // LM convergence tolerance, >= 0
    float max_change_pct = 0.0f;  // Marquardt box constraint, per cent
};

// The model parameters: values and codes in, values and standard deviations out. Every
// array holds Max_Free_Par elements; the first n_par count.
struct Lsq_Parameter_Vector {
    int n_par = 0;
    // False: code(i) != 0 frees parameter i, numbered in order of i. True: code(i) is the
    // number (1..n_free) of the free parameter that drives it, by mult(i) times its shift.
    bool codes_are_numbers = false;
    std::vector<float> mult = std::vector<float>(Max_Free_Par, 1.0f);
    std::vector<float> value = std::vector<float>(Max_Free_Par, 0.0f);
    std::vector<float> sigma = std::vector<float>(Max_Free_Par, 0.0f);
    std::vector<float> deriv = std::vector<float>(Max_Free_Par, 0.0f);
    std::vector<std::int16_t> code = std::vector<std::int16_t>(Max_Free_Par, 0);
    // 40-character names; longer ones are cut where the module copies or prints them.
    std::vector<std::string> name = std::vector<std::string>(Max_Free_Par);
};

// The observations of marquardt_fit_v2 (sw holds the weights there).
struct Lsq_Observations {
    int n_obs = 0;
    int data_mode = 0; // carried for the caller
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> sw;
    std::vector<float> yc;
};

// ---------------------------------------------------------------------------
// Module state, kept between fits: a listing describes the most recent fit.

// Set by a fit that met a singular matrix; nothing in the module clears it.
inline bool lsq_error = false;
inline std::string lsq_error_text; // at most 150 characters
// After a fit, n_free x n_free: the normal matrix (LM) or curvature matrix (Marquardt) of
// the free parameters, and the inverse of its correlation-scaled form (the listings turn
// it into correlations in per cent). The storage grows to the largest fit so far.
inline Dense_Matrix<float> lsq_curvature;
inline Dense_Matrix<float> lsq_correlation;
// Names of the free parameters in free-parameter order ("-*" marks a restored one).
inline std::vector<std::string> lsq_free_names = std::vector<std::string>(Max_Free_Par);
// By model parameter: the value after the current Marquardt cycle and its change.
inline std::vector<float> lsq_new_value = std::vector<float>(Max_Free_Par, 0.0f);
inline std::vector<float> lsq_shift = std::vector<float>(Max_Free_Par, 0.0f);

// ---------------------------------------------------------------------------
// Model routines.

// With derivatives: iflag 1 fills fvec (m residuals) at x, iflag 2 fills fjac (m x n,
// fjac(i, j) = d fvec(i) / d x(j)), iflag 0 is a print request; the others stay as they
// are. A negative iflag set by the model stops the fit.
using Lm_Der_Model =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec,
                       Dense_Matrix<float> &fjac, int &iflag)>;
// Without derivatives: iflag 1 and 2 fill fvec at x (2 at the displaced points of a
// forward-difference column), 0 is a print request.
using Lm_Dif_Model =
    std::function<void(int m, int n, std::span<const float> x, std::span<float> fvec, int &iflag)>;
// Marquardt, first form: the value at observation i (1-based), x = x(i), from the packed
// free-parameter values a; with der given, also d yc / d a(j) for every free parameter.
using Marquardt_Model_V1 =
    std::function<void(int i, float x, float &yc, std::span<const float> a, std::span<float> *der)>;
// Marquardt, second form: the values are read from the state vector; with derivatives
// true the model also writes d yc / d value(k) into state.deriv(k) of every refined k.
using Marquardt_Model_V2 =
    std::function<void(int i, float x, float &yc, Lsq_Parameter_Vector &state, bool derivatives)>;

// ---------------------------------------------------------------------------
// Levenberg-Marquardt kernels and their linear algebra: optimization_lsq_kernel.cpp
//
// fjac is made m x n when it has another shape. ipvt holds 1-based column numbers:
// J P = Q R, column j of P being the unit vector ipvt(j).

void lmder(const Lm_Der_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
           Dense_Matrix<float> &fjac, float ftol, float xtol, float gtol, int maxfev, int mode,
           float factor, int nprint, int &info, int &nfev, int &njev, std::span<int> ipvt);
void lmdif(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
           float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode, float factor,
           int nprint, int &info, int &nfev, Dense_Matrix<float> &fjac, std::span<int> ipvt);
void lmder1(const Lm_Der_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
            Dense_Matrix<float> &fjac, float tol, int nprint, int &info, std::span<int> ipvt);
void lmdif1(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
            float tol, int nprint, int &info, std::span<int> ipvt);
// The Levenberg-Marquardt parameter and step for the trust radius delta; r's strict lower
// triangle is overwritten.
void lmpar(int n, Dense_Matrix<float> &r, std::span<const int> ipvt, std::span<const float> diag,
           std::span<const float> qtb, float delta, float &par, std::span<float> x,
           std::span<float> sdiag);
// Least-squares solution of [A; D] x = [b; 0] from A P = Q R, D and the first n of Q^T b;
// sdiag and r's strict lower triangle receive S with P^T (A^T A + D D) P = S^T S.
void qrsolv(int n, Dense_Matrix<float> &r, std::span<const int> ipvt, std::span<const float> diag,
            std::span<const float> qtb, std::span<float> x, std::span<float> sdiag);
// Householder QR with optional column pivoting of the m x n matrix a, in place.
void qrfac(int m, int n, Dense_Matrix<float> &a, bool pivot, std::span<int> ipvt,
           std::span<float> rdiag, std::span<float> acnorm);
// Forward-difference Jacobian at x, fvec holding the residuals there.
void fdjac2(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<const float> fvec,
            Dense_Matrix<float> &fjac, int &iflag, float epsfcn);

// ---------------------------------------------------------------------------
// Levenberg-Marquardt drivers: optimization_lsq_drivers.cpp
//
// Each writes one line describing the outcome into text (replacing it), the final reduced
// chi-square into chi2, and the final residuals into *residuals (grown to m) when given.

// The free parameters of vs, with analytic derivatives. The logical has no effect.
void lm_der(const Lm_Der_Model &model, int m, Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs,
            float &chi2, bool infout, std::string &text, std::vector<float> *residuals = nullptr);
// The same for a plain vector x of the n_free free parameters (sx: their deviations).
void lm_derv(const Lm_Der_Model &model, int m, Lsq_Run_Conditions &c, std::span<float> x,
             std::span<float> sx, float &chi2, bool infout, std::string &text,
             std::vector<float> *residuals = nullptr);
// Forward-difference derivatives; with a listing unit, the matrices behind the deviations
// are listed there.
void lm_dif(const Lm_Dif_Model &model, int m, Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs,
            float &chi2, std::string &text, std::vector<float> *residuals = nullptr,
            std::optional<int> lun = std::nullopt);

// ---------------------------------------------------------------------------
// Listings: optimization_lsq_listings.cpp
//
// The correlation listings convert lsq_correlation into correlations in per cent in place:
// one listing per fit.

void info_lsq_lm_v(float chi2, int lun, const Lsq_Run_Conditions &c, std::span<const float> v,
                   std::span<const float> sv, std::span<const std::string> names);
void info_lsq_lm_vs(float chi2, int lun, const Lsq_Run_Conditions &c,
                    const Lsq_Parameter_Vector &vs);
void output_cyc(int ic, int lun, float chi2, const Lsq_Parameter_Vector &vs);
// With request given (its value is not read), the points also go to "LM_fit.xy".
void info_lsq_output(float chi2, float lambda, int nobs, std::span<const float> x,
                     std::span<const float> y, std::span<const float> yc, std::span<const float> w,
                     int lun, const Lsq_Run_Conditions &c, const Lsq_Parameter_Vector &vs,
                     std::optional<bool> request = std::nullopt);

// ---------------------------------------------------------------------------
// Marquardt fits: optimization_lsq_marquardt.cpp
//
// Summary lines go to standard output, or into *lines when given (one line an element,
// as many as it holds).

float fchisq(int nfr, int nobs, std::span<const float> y, std::span<const float> w,
             std::span<const float> yc);
void box_constraints(std::span<float> a, std::span<float> sa, bool &restored,
                     const Lsq_Run_Conditions &c, const Lsq_Parameter_Vector &vs);
void curfit_v1(const Marquardt_Model_V1 &model, std::span<const float> x, std::span<const float> y,
               std::span<float> w, int nobs, const Lsq_Run_Conditions &c, std::span<float> a,
               std::span<float> sa, float &flamda, std::span<float> yc, float &chi2, int &ifail,
               int &ntrials);
void marquardt_fit_v1(const Marquardt_Model_V1 &model, std::span<const float> x,
                      std::span<const float> y, std::span<float> w, std::span<float> yc, int nobs,
                      Lsq_Run_Conditions &c, Lsq_Parameter_Vector &vs, int lun, float &chi2,
                      std::vector<std::string> *lines = nullptr);
void curfit_v2(const Marquardt_Model_V2 &model, Lsq_Observations &d, const Lsq_Run_Conditions &c,
               Lsq_Parameter_Vector &vs, float &fl, float &chi2, int &ifail, int &ntrials);
void marquardt_fit_v2(const Marquardt_Model_V2 &model, Lsq_Observations &d, Lsq_Run_Conditions &c,
                      Lsq_Parameter_Vector &vs, int lun, float &chi2,
                      std::vector<std::string> *lines = nullptr);

// ---------------------------------------------------------------------------
// Test hook: the inversion behind the standard deviations (invert_matrix of the
// foundation). A test double that reports singular reaches the singular branches;
// nullptr restores invert_matrix.
using Lsq_Inversion = void (*)(const Dense_Matrix<float> &a, Dense_Matrix<float> &b, bool &singular,
                               std::vector<int> *perm);
void set_lsq_inversion(Lsq_Inversion f);

} // namespace lkrn_optimization_lsq
