// Dialog 178 "Atoms Information" of a magnetic phase (atom model 1): the atoms with their
// rotation and vector numbers, their moments, and their betas or basis-function
// coefficients (Isy -2).
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Magnetic_Atoms_Info_Dialog = 178;
inline constexpr int Mg_Grid = 1357, Mg_Moment_Grid = 1358, Mg_Other_Grid = 1272,
                     Mg_Moment_Label = 1406, Mg_Other_Label = 1397;

void Magnetic_Atoms_Dialog(int phase);
void Open_Magnetic_Atoms_Dialog(int phase);
bool Magnetic_Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
