// The Bragg R-factors of the powder phases after each cycle: intensities
// apportioned from the observed profile against the calculated ones, per
// phase of every refined pattern, kept in R_Bragg and reported; phases in
// profile matching with constant scale (Jbt +-2) take their apportioned
// intensities as their new squared structure factors.
#pragma once

namespace lkrn_bragg_r_factors {

// Sums of one phase in one pattern: observed and |obs - calc| of the
// intensities and of the structure-factor moduli, and the reflections that
// added to them.
struct Phase_Sums {
    double S_Io = 0, S_dI = 0, S_Fo = 0, S_dF = 0;
    int reflections = 0;
    // Of a phase whose intensities are extracted (|Jbt| 2): their sum after
    // the update and the sum of the moduli of their changes.
    double S_Iex = 0, S_dIex = 0;
    // In percent; the denominators are never below 1.
    float R_B() const;
    float R_F() const;
};

// Phases whose observations are integrated intensities are handed to this
// routine (pattern, phase, mode 0, cycle); the structure-factor subsystem
// installs it. Without one such phases are skipped.
using Phase_R_Factors_Routine = void (*)(int q, int ph, int mode, int cycle);
inline Phase_R_Factors_Routine Phase_R_Factors = nullptr;

// The sums of phase ph in pattern q (both 1-based); updates FF of the phase's
// reflections when |Jbt| is 2.
Phase_Sums Phase_Bragg_Sums(int q, int ph);

// The largest relative change S_dIex/S_Iex of the extracted intensities of
// a phase in a pattern at the last call of Bragg_R_Factors; 0 without such
// phases. The cycles go on while it exceeds Extraction_Precision.
inline float Extracted_Change = 0.0f;
inline constexpr float Extraction_Precision = 1.0e-4f;

// Every phase of every refined pattern: R_Bragg and the report (listing when
// bit 0 of listing is set, console always). cycle goes to Phase_R_Factors.
void Bragg_R_Factors(int listing, int cycle);

} // namespace lkrn_bragg_r_factors
