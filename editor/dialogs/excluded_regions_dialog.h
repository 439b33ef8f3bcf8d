// Dialog 119 "Pattern_Exclude Regions": the excluded regions of a pattern (Nex and the
// limits of each region).
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Excluded_Regions_Dialog = 119;
inline constexpr int Exc_Count = 1181, Exc_Grid = 1182;

void Pattern_Excluded_Regions_Dialog(int p);
void Open_Excluded_Regions_Dialog(int p);
bool Excluded_Regions_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
