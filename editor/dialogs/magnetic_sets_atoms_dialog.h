// Dialog 189 "Atoms Information" of a phase whose atoms carry further moment sets (atom model
// 15): the atoms with their rotation and vector numbers, thermal kinds and set counts, the
// moments, the betas or form-factor parameters, and the further sets with their Dep and Dvek.
#pragma once

#include "editor/model/sections/atoms.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Magnetic_Sets_Atoms_Info_Dialog = 189;
inline constexpr int Ms_Grid = 1365, Ms_Moment_Grid = 1366, Ms_Extra_Grid = 1367,
                     Ms_Sets_Grid = 1368;

void Magnetic_Sets_Atoms_Dialog(int phase);
void Open_Magnetic_Sets_Atoms_Dialog(int phase);
bool Magnetic_Sets_Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
