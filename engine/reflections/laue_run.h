// How a run meets its Laue patterns: the checks and the unique-reflection
// assignment of the set-up, and the per-cycle step of every Laue pattern.
#pragma once

namespace lkrn_laue_run {

// After the reflections of every phase are read: refuses what the Laue path
// cannot compute (one line naming it), reports what it leaves out, then
// builds the unique reflections and assigns the observations.
void Laue_Setup();

// One cycle of every refined Laue pattern: intensities and normal equations
// (twinned form when any phase has domains; none in a simulation), then the
// agreement sums of each contributing phase.
void Laue_Cycle(int npar);

// The Laue part of the cycle's global Chi2: W_PAT times the Chi2 of every
// contributing phase of the refined Laue patterns, as the last Laue_Cycle
// left them.
float Laue_Chi2();

} // namespace lkrn_laue_run
