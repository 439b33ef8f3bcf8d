// The constant-wavelength peak model of the single-peak fit: a background line through its
// points plus pseudo-Voigt peaks with axial-divergence asymmetry, each optionally a
// Kalpha1/Kalpha2 pair, and the fit job that the run, the .pik reader and the report share
// (cw_diffraction_pv.cpp). Vectors are 1-based as the listings number the parameters.
#pragma once

#include <array>
#include <span>
#include <string>

#include "library/optimization/optimization_lsq.h"

namespace cw_diffraction_pv {

inline constexpr int Max_Background = 100;
inline constexpr int Max_Peaks = 100;
inline constexpr int First_Background = 10; // index of background point 1

// ---- The fit job --------------------------------------------------------------------------

// Parameter i is value[i - 1]; see param()/code() below.
inline lkrn_optimization_lsq::Lsq_Parameter_Vector cwl_param_vector;
inline lkrn_optimization_lsq::Lsq_Run_Conditions cwl_fit_conditions = [] {
    lkrn_optimization_lsq::Lsq_Run_Conditions c;
    c.corr_limit_pct = 50;
    return c;
}();
inline int nbac = 2;
inline std::array<float, Max_Background> bac_pos{}; // bac_pos[0] is point 1
inline int jobt = 1;
inline float ratio_lambda = 1.0f;
inline bool with_asym = false;
inline bool asym_sum_form = false;

inline std::string fit_title;
inline float ain = 0.0f, afin = 0.0f;
inline int npeak = 0;
inline int inte = 0;
inline int inst = 10;
inline int cont = 0;
inline float lambda1 = 1.540598f, lambda2 = 1.54439f;
inline std::string file_code;

// ---- Per-peak tables of the last pass (peak j at index j - 1) -------------------------------

inline std::array<float, Max_Peaks> fwhm_peak{}, fwhm_peak2{}, eta_peak{}, eta_peak2{}, int_ka1{},
    int_ka2{}, pos_ka2{}, dpos2_dpos{};
inline std::array<float, Max_Peaks> dfwhm_du{}, dfwhm_dv{}, dfwhm_dw{}, dfwhm_dz{}, deta_dx{};
inline std::array<float, Max_Peaks> dfwhm2_du{}, dfwhm2_dv{}, dfwhm2_dw{}, dfwhm2_dz{}, deta2_dx{};

// Mixing of the peak being summed, and the widths the TCH root searches match.
inline float current_eta = 0.0f, tch_h = 0.0f, tch_hl = 0.0f;

inline float &param(int i) {
    return cwl_param_vector.value[static_cast<std::size_t>(i - 1)];
}
inline std::int16_t &code(int i) {
    return cwl_param_vector.code[static_cast<std::size_t>(i - 1)];
}
inline float &sigma(int i) {
    return cwl_param_vector.sigma[static_cast<std::size_t>(i - 1)];
}
// Index of the first peak parameter and the number of peaks the vector holds.
inline int first_peak_cw() {
    return nbac + First_Background;
}
inline int peak_count() {
    return (cwl_param_vector.n_par - first_peak_cw() + 4) / 4;
}

// All 3000 names blank, then those of nbac background points and npeak peaks.
void set_nampar(int nbac, int npeak);

// The model at the iv-th point x of a pass, from the packed refined values (read at iv 1);
// with derivatives, d ycalc / d p of each refined parameter, packed the same way.
void sum_pv_peaks(int iv, float x, float &ycalc, std::span<const float> values,
                  std::span<float> *derivatives);

// Column j of profile (n x npeak_max, point fastest) receives the background plus peak j.
void cwl_sub_profile(int n, std::span<const float> x, int npeak_max, std::span<float> profile);

// The job's background at x.
float backa_cwl(float x);

// Linear background through nbac points at pos with heights h: the segment holding x (the
// first when x is an inner point), the end segment's line beyond either end. seg is the
// 0-based index of the segment's first point, t the fraction along it.
float background_line(std::span<const float> pos, std::span<const float> h, int nbac, float x,
                      int &seg, float &t);

// The library's profile tables filled when still empty.
void ensure_profile_tables();

} // namespace cw_diffraction_pv
