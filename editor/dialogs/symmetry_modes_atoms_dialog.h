// Dialog 115 "Atoms information (Symmetry Modes)" of a phase described by symmetry modes
// (atom model 6): the atoms and their betas or form factors as in the atoms dialog, the
// polarisation vectors of the modes, and the mode amplitudes with their refine boxes.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Symmetry_Modes_Atoms_Info_Dialog = 115;
inline constexpr int Sm_Vector_Count = 1062, Sm_Vector_Grid = 1065, Sm_Mode_Count = 1061,
                     Sm_Mode_Grid = 1066, Sm_Refine_Modes = 1060, Sm_Fix_Modes = 1063;

void Symmetry_Modes_Atoms_Dialog(int phase);
void Open_Symmetry_Modes_Atoms_Dialog(int phase);
bool Symmetry_Modes_Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);
// Atoms, vectors and modes of phase ph into the dialog's grids.
void Fill_Symmetry_Modes_Grids(int phase);

} // namespace lkrn_vosil
