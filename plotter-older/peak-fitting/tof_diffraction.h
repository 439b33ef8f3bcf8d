// The time-of-flight peak model of the single-peak fit: a background line plus back-to-back
// exponentials convoluted with a pseudo-Voigt (or a Gaussian alone), the Gaussian variance
// following a law in d = TOF / dtt1 (tof_diffraction.cpp). Vectors are 1-based as the
// listings number the parameters.
#pragma once

#include <array>
#include <span>
#include <string>

#include "library/optimization/optimization_lsq.h"

namespace tof_diffraction {

inline constexpr int Max_Background = 60;
inline constexpr int Max_Peaks = 81;

inline lkrn_optimization_lsq::Lsq_Parameter_Vector tof_param_vector;
inline int nbac_tof = 2;
inline std::array<float, Max_Background> bac_pos_tof{};
inline int first_peak_tof = 9;
inline float dtt1 = 1.0f;

// The rest of the time-of-flight fit job.
inline lkrn_optimization_lsq::Lsq_Run_Conditions tof_fit_conditions = [] {
    lkrn_optimization_lsq::Lsq_Run_Conditions c;
    c.corr_limit_pct = 50;
    return c;
}();
inline float tof_init = 0.0f, tof_fin = 0.0f;
inline int npeak_tof = 0;
inline int inst_tof = 10;
inline int jobt_tof = 1;
inline int cont_tof = 0;
inline std::string tof_title, tof_base_name;
// The ALFBE (a0, b0, a1, b1) and GAMMA (g2, g1, g0) lines of the time-of-flight resolution
// file last read, from which the dialog proposes alpha, beta and eta; its SIGMA line goes to
// parameters 3 to 5 and its D2TOF value to dtt1.
inline std::array<float, 4> irf_alfbe{};
inline std::array<float, 3> irf_gamma{};

// Per peak (peak j at index j - 1), from the last pass.
inline std::array<float, Max_Peaks> int_tof{}, sig2_tof{}, sig2_d4{}, sig2_d2{}, sig2_d0{};

inline float &param(int i) {
    return tof_param_vector.value[static_cast<std::size_t>(i - 1)];
}
inline std::int16_t &code(int i) {
    return tof_param_vector.code[static_cast<std::size_t>(i - 1)];
}

void set_nampar(int nbac_tof, int npeak);

// The Jorgensen-Von Dreele model (six parameters a peak) with the contract of sum_pv_peaks.
void sum_jorgensen_vondreele_peaks(int iv, float x, float &ycalc, std::span<const float> values,
                                   std::span<float> *derivatives);
// The Gaussian-only model (five parameters a peak, no window).
void sum_jorgensen_peaks(int iv, float x, float &ycalc, std::span<const float> values,
                         std::span<float> *derivatives);
// Column j of profile (n x npeak_max, point fastest) receives the background plus peak j.
void tof_sub_profile_jorgensen_vondreele(int n, std::span<const float> x, int npeak_max,
                                         std::span<float> profile);
// The job's background at x.
float backa_tof(float x);

} // namespace tof_diffraction
