// The closing steps of the cycle results: the general linear restraints with
// their sums, then the Bragg R-factors and the background filter.
#pragma once

#include "engine/output/background_fourier_filter.h"

namespace lkrn_cycle_totals {

// The restraints of the run (NLI of them) with observed and calculated
// values, the equation of each and the sums of the cycle.
void Write_Linear_Restraints(bool listing, bool full);

// The Fourier filtering of a pattern's background (pattern, work length):
// the filter of the engine's output folder; a test may install another.
using Fourier_Filter_Routine = void (*)(int pattern, int work_length);
inline Fourier_Filter_Routine Background_Fourier_Filter =
    &lkrn_background_fourier_filter::Background_Fourier_Filter;

// Bragg R-factors of the cycle (unless Opt asks otherwise), then the Fourier
// filtering of the backgrounds that use it.
void Write_Cycle_Totals(int cycle, bool listing, bool full);

} // namespace lkrn_cycle_totals
