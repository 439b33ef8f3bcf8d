// Dialog 167 "Atoms Information" of a rigid-body phase (atom model 4): the free atoms, the
// rigid blocks that the atom labels encode ("C1", "C2", ... form block "C") with their
// position and orientation, and the internal coordinates of the block atoms.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Rigid_Body_Atoms_Info_Dialog = 167;
inline constexpr int Rb_Free_Count = 1411, Rb_Free_Grid = 1361, Rb_Block_Count = 1409,
                     Rb_Block_Grid = 1407, Rb_Internal_Grid = 1408, Rb_Z_Matrix = 1311;

void Rigid_Body_Atoms_Dialog(int phase);
void Open_Rigid_Body_Atoms_Dialog(int phase);
bool Rigid_Body_Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
