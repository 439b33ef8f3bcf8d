// The atom branches of the phase kinds other than the nuclear one, read and
// written; Read_Pcr_Atoms and Write_Pcr_Atoms choose among them by Jbt. Each
// reader returns false at the first failing line, with FindFMT_State set.
#pragma once

namespace lkrn_pcr_atoms {

// Every Jbt other than 0, +-2, +-4, +-6, +-10, +-15: four lines per atom.
bool Read_Magnetic_Atoms(int j, int offset, int nat);
void Write_Magnetic_Atoms(int unit, int j);

// Jbt +-10: moments, betas and form factors by N_type, multipolar records.
bool Read_Crystal_Magnetic_Atoms(int j, int offset, int nat);
void Write_Crystal_Magnetic_Atoms(int unit, int j);

// Jbt +-15: atoms with their modulation components.
bool Read_Modulated_Atoms(int j, int offset, int nat);
void Write_Modulated_Atoms(int unit, int j);

// Jbt +-4: ordinary, head and member atoms of rigid groups.
bool Read_Rigid_Atoms(int j, int offset, int nat);
void Write_Rigid_Atoms(int unit, int j);

// Jbt +-6: the polarisation vectors and amplitudes after the atoms.
bool Read_Mode_Block(int j);
void Write_Mode_Block(int unit, int j);

} // namespace lkrn_pcr_atoms
