// Shared pieces of the least-squares module, private to library/optimization/.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/optimization/optimization_lsq.h"

namespace lkrn_optimization_lsq::detail {

inline constexpr float epsmch = 1.1920929E-7f;
inline constexpr float dwarf = 1.1754944E-38f;
inline constexpr std::size_t name_length = 40;

// The work vectors of one kernel run, sized once so that no iteration allocates.
struct Lm_Work {
    std::vector<float> diag, qtf, wa1, wa2, wa3, wa4, inner;
    void size(int m, int n);
};

// The kernels with the pieces the drivers need: whether a factorisation exists (it does
// not when the kernel stopped before its first Jacobian was factored).
bool run_lmder(const Lm_Der_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
               Dense_Matrix<float> &fjac, float ftol, float xtol, float gtol, int maxfev, int mode,
               float factor, int nprint, int &info, int &nfev, int &njev, std::span<int> ipvt,
               Lm_Work &w);
bool run_lmdif(const Lm_Dif_Model &fcn, int m, int n, std::span<float> x, std::span<float> fvec,
               float ftol, float xtol, float gtol, int maxfev, float epsfcn, int mode, float factor,
               int nprint, int &info, int &nfev, Dense_Matrix<float> &fjac, std::span<int> ipvt,
               Lm_Work &w);

// The line of a call refused for its inputs.
std::string improper_line(int n, int m, float tol);

// The inversion of the fits (the test hook's choice), in place on an n x n matrix.
void invert_in_place(Dense_Matrix<float> &a, bool &singular);

// Makes the module matrices at least n x n, keeping their leading blocks.
void grow_matrices(int n);
// Makes them n x n for a new fit, the curvature matrix zero (storage reused).
void size_matrices(int n);

// lsq_error_text, cut to its 150 characters.
void set_error_text(std::string_view text);
// A 40-character name as the module stores it (cut, trailing blanks dropped).
std::string stored_name(std::string_view name);
// Parameters of vs that its arrays hold.
int par_capacity(const Lsq_Parameter_Vector &vs);

// The correlation part and the final list of the listings (info_lsq_lm_v, info_lsq_lm_vs
// and info_lsq_output); vs is null for the free-parameter form, which lists v, sv, names.
void correlation_listing(float chi2, int lun, const Lsq_Run_Conditions &c,
                         const Lsq_Parameter_Vector *vs, std::span<const float> v,
                         std::span<const float> sv, std::span<const std::string> names);

} // namespace lkrn_optimization_lsq::detail
