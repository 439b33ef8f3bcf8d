// Dialog 172: a phase's further parameters, named by the user, one value per pattern each
// with its refine box.
#pragma once

#include "editor/model/sections/further_parameters.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Further_Info_Dialog = 172;
inline constexpr int Fur_Count = 1274, Fur_Grid = 1350, Fur_Refine_All = 1342, Fur_Fix_All = 1343;
void Further_Parameters_Dialog(int phase, int pattern);
void Open_Further_Parameters_Dialog(int phase, int pattern);
bool Further_Parameters_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
