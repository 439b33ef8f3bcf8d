// The "Phases" section: dialog 101 (the list of phases, their names, kinds and weight
// coefficients), from which the contribution dialog 168 opens. Add, Delete and navigation
// act on the model at once.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Phases_Info_Dialog = 101;
inline constexpr int Ph_Name = 1239, Ph_Kind = 1270, Ph_Atz = 1268, Ph_Atz_Auto = 1205,
                     Ph_Atz_User = 1206, Ph_Contribution = 1283, Ph_Symmetry = 1232,
                     Ph_First = 1136, Ph_Previous = 1137, Ph_Add = 1138, Ph_Delete = 1139,
                     Ph_Next = 1140, Ph_Last = 1141;

void Phases_Dialog_Loop();
void Open_Phases_Dialog();
bool Phases_Message(int itype, const lkrn_winteracter::Win_Message &message);
int Phases_Current();

} // namespace lkrn_vosil
