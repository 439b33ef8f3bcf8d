// The closing steps of the cycle results: the general linear restraints with
// their sums, then the Bragg R-factors and the background filter.
#pragma once

namespace lkrn_cycle_totals {

// The restraints of the run (NLI of them) with observed and calculated
// values, the equation of each and the sums of the cycle.
void Write_Linear_Restraints(bool listing, bool full);

// The Fourier filtering of a pattern's background (pattern, work length);
// installed by the routine that provides it. A run whose background asks for
// it stops before its first cycle while there is none.
using Fourier_Filter_Routine = void (*)(int pattern, int work_length);
inline Fourier_Filter_Routine Background_Fourier_Filter = nullptr;

// Bragg R-factors of the cycle (unless Opt asks otherwise), then the Fourier
// filtering of the backgrounds that use it.
void Write_Cycle_Totals(int cycle, bool listing, bool full);

} // namespace lkrn_cycle_totals
