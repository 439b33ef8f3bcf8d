// Dialog 127 "Background Points": a pattern's background as points (position, intensity and
// its refine box) between which the refinement interpolates linearly or by cubic splines,
// typed or imported from a .bgr file.
#pragma once

#include "editor/model/sections/background_points.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Background_Points_Info_Dialog = 127;
inline constexpr int Bgp_Linear = 1198, Bgp_Splines = 1199, Bgp_Count = 1200, Bgp_Grid = 1201,
                     Bgp_Refine_All = 1342, Bgp_Fix_All = 1343, Bgp_Import = 1506;

void Background_Points_Dialog(int p);
void Open_Background_Points_Dialog(int p);
bool Background_Points_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
