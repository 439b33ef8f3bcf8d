// The structure of a phase as a library structure file, <code>_<n>.lkf, read
// back by the library and handed to its distance, angle and bond-valence
// calculation, with the listing <code>_<n>.dis and, for Jdi 3, the restraints
// file LKRN_Restraints_<n>.tpcr.
#pragma once

#include <string>

namespace lkrn_bond_input {

// <code>_<n>: the run code without trailing blanks and the phase number.
std::string Bond_File_Base(int n);

// The atom line of atom a (1-based, all phases) in the structure file.
std::string Lkf_Atom_Line(int n, int a);

// Writes the files of phase n and runs the calculation (Jdi 3 or 4).
void Write_Bond_Input_And_Run(int n);

} // namespace lkrn_bond_input
