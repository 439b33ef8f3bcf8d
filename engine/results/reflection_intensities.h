// The observed integrated intensities of the end of a run: the observed counts
// under each peak shared among the overlapping reflections in proportion to
// their calculated contributions, the standard deviations and structure-factor
// moduli that follow, and the sums that give each phase its Bragg R-factor,
// RF-factor and intensity chi-square. Pattern, phase and reflection numbers
// are 1-based.
#pragma once

namespace lkrn_reflection_intensities {

// What one reflection gives, read by the reflection listings.
struct Reflection_Values {
    // From the reflection arrays: FWHM, position as generated (2theta, TOF or
    // energy), intensity factor, d, F^2, correction, and the right-hand width
    // of the split profile.
    float H = 0, x = 0, L = 0, d = 0, F2 = 0, C = 0, H_right = 0;
    float position = 0; // x_k: x with the zero and displacement terms
    // How far below and above x_k the peak reaches: its points and its margin from the
    // excluded regions.
    float reach_left = 0, reach_right = 0;
    float Sp = 0, Iraw = 0, S2 = 0, q = 1, K = 0;
    float Icalc = 0, Iobs = 0, Fcalc = 0, Fobs = 0;
    float sigma_I = 0, sigma_F = 0, sigma_rel = 0, Imag = 0;
    float I2 = 0, sigma2 = 0; // the pair of a profile-matching phase
};

// Per-phase sums, zeroed when the phase's pass begins.
struct Phase_Sums {
    float Sum_Iobs = 0, Sum_Abs_dI = 0, Sum_Fobs = 0, Sum_Abs_dF = 0, Chi2 = 0;
    float sigma_I = 0; // the last standard deviation of the pass
};

// Reads reflection k of the pattern and places it: false when it lies beyond
// Thmax or inside an excluded region widened by its extent (it is then dropped
// everywhere).
bool Reflection_In_Range(int pattern, int k, Reflection_Values &v);

// The partition over the reflection's points (or, for a calculation job, the
// calculated values), the derived values and the phase sums.
void Reflection_Intensity(int pattern, int phase, int k, Reflection_Values &v, Phase_Sums &sums);

// Iobs/(L S C) into BSFA for phases with Isy != 0 whose Irf is below 1 and not
// -4; F^2/q into FOBS for a listed reflection of a phase that is not a
// profile-matching one.
void Store_Bsfa(int pattern, int phase, int k, const Reflection_Values &v);
void Store_Fobs(int pattern, int phase, int k, const Reflection_Values &v);

// The phase's R-factors into the end-of-run tables and the engine's R_Bragg;
// an empty phase gets a message and a divisor of 1.
void Close_Phase(int pattern, int phase, Phase_Sums &sums);

} // namespace lkrn_reflection_intensities
