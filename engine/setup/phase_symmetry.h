// The symmetry echo of a phase: its space group or user operators, the
// multiplicity of the general position and the reduced set of operators.
#pragma once

namespace lkrn_setup_phases {

// Writes the echo of phase iph on the unit. For a phase given by its symbol it
// also sets the phase's Laue number and centrosymmetry code and the lattice
// centring of its symbol; an invalid symbol stops the run.
void Write_Phase_Symmetry(int iph, int unit);

} // namespace lkrn_setup_phases
