// Dialog 300 "Profile Data Information": what the data of a pattern are and how they are
// calculated (data file and format, job and wavelengths, peak shape, scattering variable and
// range), on three tab pages. Stored on OK only.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Profile_Data_Dialog_Number = 300;
inline constexpr int Pd_Tabs = 1441, Pd_File_Page = 304, Pd_Job_Page = 303, Pd_Shape_Page = 109;
// Page 304.
inline constexpr int Pd_File = 1099, Pd_Browse = 1105, Pd_Free_Format = 1145;
// Page 303.
inline constexpr int Pd_Xray = 1153, Pd_Neutron = 1154, Pd_Neutron_Tof = 1155, Pd_Calc_Xray = 1156,
                     Pd_Calc_Neutron = 1157, Pd_Calc_Tof = 1158, Pd_Anode = 1207, Pd_Lambda1 = 1159,
                     Pd_Lambda2 = 1160, Pd_Ratio = 1161;
// Page 109.
inline constexpr int Pd_Shape = 1107, Pd_Codefil = 1286, Pd_Global = 1288, Pd_Two_Theta = 1162,
                     Pd_Tof = 1163, Pd_Energy = 1164, Pd_Min = 1165, Pd_Max = 1166, Pd_Step = 1167,
                     Pd_Wdt = 1168, Pd_Psd = 1169, Pd_Min_Label = 1098, Pd_Max_Label = 1130;

void Profile_Data_Dialog(int p);
void Open_Profile_Data_Dialog(int p);
bool Profile_Data_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
