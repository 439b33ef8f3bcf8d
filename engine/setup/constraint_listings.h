// The distance, angle and moment constraints of a phase as the set-up report
// lists them.
#pragma once

namespace lkrn_setup_phases {

// Lists the soft constraints of phase iph read from the control file: the
// distances and angles with the operators that place their second (and third)
// atoms on the listing, their value lines also on the summary; the moments on
// both. A kind the phase does not have writes nothing.
void Constraint_Listings(int iph);

} // namespace lkrn_setup_phases
