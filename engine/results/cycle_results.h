// The step after each least-squares cycle: applies the solved shifts to every
// refined value under its multiplier, relaxation factor, guards and box
// limits, records value, shift and standard deviation, and lists them.
#pragma once

namespace lkrn_cycle_results {

// cycle: the cycle just solved (1 ... NCY); convergence_flag: 0 on the
// regular call, 123 on the extra call made after convergence (shifts zero).
void Write_Cycle_Results(int cycle, int convergence_flag);

} // namespace lkrn_cycle_results
