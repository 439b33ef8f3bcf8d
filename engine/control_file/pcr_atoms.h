// The atom block of a phase: the atom lines of its kind (nuclear ones here,
// with the extra lines an atom's N_t asks for: betas, form-factor parameters,
// spherical-harmonic shapes; the other kinds in their own files), then the
// cell transformation and the bonding words of the comments; read and written.
#pragma once

#include <string>

namespace lkrn_pcr_atoms {

// Reads the atoms of phase j (nat of them) into the atom tables.
void Read_Pcr_Atoms(int j, int nat);

// Writes the atom block of phase j in the lines of its kind (Jbt).
void Write_Pcr_Atoms(int unit, int j);

// The cell-transformation lines of phase j (|Jdi| 2), after its atoms.
void Write_Pcr_Cell_Transformation(int unit, int j);

// First atom entry of phase j, less one.
int Atom_Offset(int j);

// Normalises the two chemical symbols after "CONN" in a comment, in place.
void Normalise_Conn_Symbols(std::string &comment);

} // namespace lkrn_pcr_atoms
