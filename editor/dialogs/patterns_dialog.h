// The "Patterns" section: dialog 107 (the list of patterns, their weights and the buttons of
// the per-pattern sub-dialogs). Add, Delete and navigation act on the model at once; the
// model steps are in editor/model/sections/patterns.h.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Patterns_Info_Dialog = 107;
inline constexpr int Pat_Position = 1035, Pat_Weight = 1132, Pat_Profile = 1022,
                     Pat_Background = 1133, Pat_Excluded = 1134, Pat_Geometry = 1039,
                     Pat_Scattering = 1129, Pat_First = 1136, Pat_Previous = 1137, Pat_Add = 1138,
                     Pat_Delete = 1139, Pat_Next = 1140, Pat_Last = 1141;

void Patterns_Dialog_Loop();
void Open_Patterns_Dialog();
// One message of dialog 107; false once it is closed.
bool Patterns_Message(int itype, const lkrn_winteracter::Win_Message &message);
// The current pattern of the open dialog.
int Patterns_Current();

} // namespace lkrn_vosil
