// One file per phase with the phase's share of a pattern's calculated profile,
// bare or on top of the background, so that a plotter can draw the phases
// apart.
#pragma once

namespace lkrn_phase_contributions {

// Writes <code><ph>[_p].sub (opened through the run files, option 19) for
// phase ph of pattern p. alt takes the intensities of a combined magnetic
// phase from the tail of the background array. Stores the contributions in
// VAR(., p), which nothing reads after the final output.
void Write_Phase_Contributions(int p, int ph, bool alt);

} // namespace lkrn_phase_contributions
