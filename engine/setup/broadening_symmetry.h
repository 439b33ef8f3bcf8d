// The anisotropic size, strain and peak-shift terms of a phase against its Laue class. Only
// one reflection of each set of equivalents is computed, so a term that is not the same for
// all of them gives widths or shifts that depend on which one was generated.
#pragma once

namespace lkrn_setup_phases {

// Stops the run, naming the parameter and the Laue class, when a harmonic size term, an
// S_HKL or harmonic strain term or a D2/D4 peak-shift term of the phase in the pattern
// differs between equivalent reflections and is refined or not 0.
void Check_Broadening_Symmetry(int iph, int ipat);

} // namespace lkrn_setup_phases
