// Dialog 183 "Atoms Information" of a phase with conical moments (atom model 5): the atoms,
// and per atom the moment, beta, phase and the two cone angles.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Conical_Atoms_Info_Dialog = 183;
inline constexpr int Cn_Grid = 1360, Cn_Cone_Grid = 1440;

void Conical_Atoms_Dialog(int phase);
void Open_Conical_Atoms_Dialog(int phase);
bool Conical_Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
