// The symmetry of a phase block: the space-group line, the magnetic
// space-group block, and the operators taken from the group or read as lines
// (numeric matrices, "SYMM" texts with their magnetic, displacement and basis
// lines, Shubnikov operators), with the time-reversal signs.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_pcr_symmetry {

// The space-group line of phase j and everything after it up to the atoms.
void Read_Pcr_Space_Group(int j);

// Completes the symmetry of phase j after its symbol line.
void Read_Pcr_Mag_Symmetry(int j, std::string_view symbol, int max_matrices = 8);

// A matrix text "u,v,w[,phase]": returns "u,v,w" and puts the phase (0 when
// absent) into phase.
std::string Split_Matrix_Phase(std::string_view text, float &phase);

// Cleans a symbol field: cut at the first "<", left-adjusted, inner double
// blanks reduced to one.
std::string Clean_Symbol(std::string_view field);

// Writes the space-group line of phase j and its symmetry block.
void Write_Pcr_Space_Group(int unit, int j);

} // namespace lkrn_pcr_symmetry
