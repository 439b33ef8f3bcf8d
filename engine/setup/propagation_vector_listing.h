// The propagation vectors of a phase at set-up: which of them are equivalent
// to their opposites, their listing, and the structure factors' copy.
#pragma once

namespace lkrn_setup_phases {

// For a phase with Nvk not 0: Minus_K_Equivalent by the lattice of the phase's
// space group, the integral marks of the vectors named by magnetic atoms, the
// structure factors' copy of the vectors, and the listing on unit 7. Does
// nothing but clear the tables when the phase has no vector.
void Propagation_Vector_Listing(int iph);

// Whether vector j (1-based) of phase iph, at its current value, is equivalent to its
// opposite by the lattice of the phase's space group.
bool Minus_K_Equivalent_Now(int iph, int j);

} // namespace lkrn_setup_phases
