// The "Patterns" section: dialog 107 (the list of patterns, their weights and the buttons of
// the per-pattern sub-dialogs). Add, Delete and navigation act on the model at once; the
// model steps are plain routines so that they can be driven without a window.
#pragma once

#include <string>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Patterns_Info_Dialog = 107;
inline constexpr int Pat_Position = 1035, Pat_Weight = 1132, Pat_Profile = 1022,
                     Pat_Background = 1133, Pat_Excluded = 1134, Pat_Geometry = 1039,
                     Pat_Scattering = 1129, Pat_First = 1136, Pat_Previous = 1137, Pat_Add = 1138,
                     Pat_Delete = 1139, Pat_Next = 1140, Pat_Last = 1141;

// The model steps of the dialog's buttons, on the current pattern c (0: none). Each returns
// the new current pattern.
int Patterns_Add(int c);    // a new last pattern of weight 1.0; nothing at the limit
int Patterns_Delete(int c); // pattern c leaves; the following one takes its place
// "Pattern: 2/3".
std::string Patterns_Position_Text(int c);

void Patterns_Dialog_Loop();
void Open_Patterns_Dialog();
// One message of dialog 107; false once it is closed.
bool Patterns_Message(int itype, const lkrn_winteracter::Win_Message &message);
// The current pattern of the open dialog.
int Patterns_Current();

} // namespace lkrn_vosil
