// Dialog 122 "User given Scattering Sets": the additional scattering-factor sets of a
// pattern (Nsc), analytical ones in one grid and tabulated ones in another. Stored on OK.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Scattering_Sets_Dialog_Number = 122;
inline constexpr int Sc_Total = 1188, Sc_Analytical = 1189, Sc_Analytical_Count = 1186,
                     Sc_Analytical_Grid = 1193, Sc_Tabulated = 1192, Sc_Tabulated_Count = 1297,
                     Sc_Tabulated_Grid = 1194;

void Scattering_Sets_Dialog(int p);
void Open_Scattering_Sets_Dialog(int p);
bool Scattering_Sets_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
