// Dialog 185 "Atoms Information" of a nuclear and magnetic phase (atom model 10): the atoms
// with their rotation and vector numbers and six thermal kinds, the moments of the magnetic
// atoms, and the betas or form-factor parameters of the others.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Nuclear_Magnetic_Atoms_Info_Dialog = 185;
inline constexpr int Nm_Grid = 1362, Nm_Moment_Grid = 1363, Nm_Extra_Grid = 1364;

void Nuclear_Magnetic_Atoms_Dialog(int phase);
void Open_Nuclear_Magnetic_Atoms_Dialog(int phase);
bool Nuclear_Magnetic_Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
