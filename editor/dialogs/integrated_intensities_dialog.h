// Dialog 194 "Integrate Intensity": for a phase observed as integrated intensities in a
// pattern, its cell, its six scale factors and its seven extinction parameters.
#pragma once

#include "editor/model/sections/integrated_intensities.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Intensities_Info_Dialog = 194;
inline constexpr int Int_Cell = 1267, Int_Scales = 1359, Int_Extinction = 1369,
                     Int_Refine_All = 1342, Int_Fix_All = 1343;

void Integrated_Intensities_Dialog(int phase, int pattern);
void Open_Integrated_Intensities_Dialog(int phase, int pattern);
bool Integrated_Intensities_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
