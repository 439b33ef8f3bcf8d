// Dialog 131 "Instrumental Parameters Refinement": what places a pattern's peaks on its
// scale, by data kind (2-theta, time of flight, energy), each value with its refine box.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Instrumental_Info_Dialog = 131;
inline constexpr int Ins_Group = 1345, Ins_Grid = 1415, Ins_Thermal_Group = 1050,
                     Ins_Thermal_Grid = 1416, Ins_Refine_All = 1342, Ins_Fix_All = 1343;

void Instrumental_Dialog(int p);
void Open_Instrumental_Dialog(int p);
bool Instrumental_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
