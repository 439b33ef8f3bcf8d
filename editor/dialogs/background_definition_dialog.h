// Dialog 128 "Background Definition Parameters": the coefficients of a pattern's background
// function, the ones its kind (Nba -5, -4, -3, -1, 0, 1) uses, each with its refine box; the
// Chebyshev series (-5) shows its 24 in four grids, the fourth its own.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Background_Definition_Info_Dialog = 128;
inline constexpr int Bgd_Polynomial = 1042, Bgd_Debye_Low = 1106, Bgd_Debye_High = 1197,
                     Bgd_Polynomial_Group = 1203, Bgd_Debye_Group = 1202, Bgd_Refine_All = 1342,
                     Bgd_Fix_All = 1343, Bgd_Chebyshev_Last = 1195;

void Background_Definition_Dialog(int p);
void Open_Background_Definition_Dialog(int p);
bool Background_Definition_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
