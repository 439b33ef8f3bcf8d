// The structure factors' copy of the propagation vectors of a phase. The
// vectors themselves live in Kvec_Param_Table, where the cycles shift them:
// the copy is refreshed from there before every cycle, so refined vectors
// reach the structure factors.
// Written by setup/ (set-up) and driver/ (cycle).
#pragma once

namespace lkrn_propagation_vectors {

// Nvk, the mark and the vectors of phase iph (1..Max_Phases) from the phase
// header and Kvec_Param_Table; the integral marks are kept.
void Refresh_Propagation_Vectors(int iph);

// The same for every phase of the run (1..Nph).
void Refresh_All_Propagation_Vectors();

} // namespace lkrn_propagation_vectors
