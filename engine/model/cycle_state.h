// The state the least-squares cycles share with the profile routines and the
// cycle report: the background flags of each pattern, the point counts of the
// profile pass, the residual sums the Chi2 is formed from and the width
// warning of the run. Per-pattern entries are at index p - 1.
// Written by driver/ and profiles/ (cycle); results/ reads them (results).
#pragma once

#include <array>
#include <vector>

#include "engine/model/numbered.h"

namespace lkrn_cycle_state {

using lkrn_numbered::Numbered;

inline constexpr int Max_Patterns = 80;
using Pattern_Flags = Numbered<bool, Max_Patterns>;
using Pattern_Counts = Numbered<int, Max_Patterns>;

// Set once per call of the cycles: the background of the pattern can change
// in the cycles and is recomputed (and differentiated) in each; the pattern
// has Debye-like terms.
inline Pattern_Flags Bkg_Recalc{}, Debye_Bkg{};

// Points visited by the profile pass (not excluded) and points with reflections,
// reset for each pattern at the start of every cycle.
inline Pattern_Counts Points_Used{}, Points_Bragg{};
// Sum over the included points of (y - yc)^2 / variance, per pattern, and its
// user-weighted total over the patterns of the last cycle.
inline Numbered<float, Max_Patterns> Weighted_Residual_Sum{};
inline float Weighted_Residual_Total = 0.0f;

// A peak routine had to replace a negative width in some pattern and cycle.
inline bool Negative_Fwhm_Seen = false;

// The last shift of each refined parameter accepted undamped, sized once per
// call of the cycles.
inline std::vector<double> Previous_Shift;

// Back to the values of an empty control file.
inline void Reset_Cycle_State() {
    Bkg_Recalc = {};
    Debye_Bkg = {};
    Points_Used = {};
    Points_Bragg = {};
    Weighted_Residual_Sum = {};
    Weighted_Residual_Total = 0.0f;
    Negative_Fwhm_Seen = false;
}

} // namespace lkrn_cycle_state
