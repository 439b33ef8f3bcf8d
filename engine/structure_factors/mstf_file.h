// After a run: the magnetic structure-factor file (.mstf) of a magnetic phase
// that asks for it, and the phase's reflection list (.hkl) with its RF2.
#pragma once

namespace lkrn_mstf_file {

// Whether the end-of-run output writes the files of phase iph in pattern ipat.
bool Mstf_Call_Condition(int iph, int ipat);

// ipat: pattern; nref: reflections of the pattern; iph: phase (1-based).
void Write_Mstf_File(int ipat, int nref, int iph);

} // namespace lkrn_mstf_file
