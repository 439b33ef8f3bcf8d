// The two small grids of the refinement dialog: dialog 170, the propagation vectors of a
// phase, and dialog 132, the micro-absorption coefficients of a pattern.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Kvectors_Dialog = 170;
inline constexpr int Kv_Count = 1347, Kv_Minus_K = 1348, Kv_Grid = 1349, Kv_Refine_All = 1342,
                     Kv_Fix_All = 1343;

inline constexpr int Microabsorption_Info_Dialog = 132;
inline constexpr int Mabs_Active = 1344, Mabs_Grid = 1103, Mabs_Refine_All = 1342,
                     Mabs_Fix_All = 1343;

void Propagation_Vectors_Dialog(int ph);
void Open_Propagation_Vectors_Dialog(int ph);
bool Propagation_Vectors_Message(int itype, const lkrn_winteracter::Win_Message &message);

void Microabsorption_Dialog(int p);
void Open_Microabsorption_Dialog(int p);
bool Microabsorption_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
