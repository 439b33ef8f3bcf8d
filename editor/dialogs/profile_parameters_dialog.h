// Dialog 200 "Profile Parameters": what shapes one phase's peaks in one pattern (scale, cell,
// widths, shapes, asymmetry or decay, preferred orientation), each value with its refine box.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Profile_Info_Dialog = 200;
inline constexpr int Prf_Fwhm_Page = 143, Prf_Asymmetry_Page = 266, Prf_Orientation_Page = 287;
inline constexpr int Prf_Tabs = 1441, Prf_Factors = 1266, Prf_Cell = 1378, Prf_Fwhm = 1381,
                     Prf_Shape = 1380, Prf_Lambda2_Check = 1104, Prf_Lambda2 = 1222,
                     Prf_Asymmetry = 1382, Prf_Asymmetry_Extra = 1383, Prf_Decay_Thermal = 1384,
                     Prf_Orientation = 1068, Prf_Axes_Count = 1511, Prf_Int_Steps = 1512,
                     Prf_Axes = 1069, Prf_Refine_All = 1342, Prf_Fix_All = 1343;

void Profile_Parameters_Dialog(int phase, int pattern);
void Open_Profile_Parameters_Dialog(int phase, int pattern);
bool Profile_Parameters_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
