// Dialog 168 "Pattern Contribution Information": one tab page per pattern (dialogs 216 to
// 222, one layout) saying how a phase contributes to it.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Contribution_Info_Dialog = 168, Contribution_Tabs = 1170,
                     First_Contribution_Page = 216;
inline constexpr int Co_Contributes = 1300, Co_Xray = 1301, Co_Neutron = 1302, Co_Tof = 1303,
                     Co_Calc_Xray = 1304, Co_Calc_Neutron = 1305, Co_Calc_Tof = 1306,
                     Co_Shape = 1307, Co_Codefil = 1286, Co_Global = 1288, Co_List = 1308,
                     Co_Special = 1568, Co_Brindley = 1309, Co_Rmua = 1313, Co_Rmub = 1314,
                     Co_Rmuc = 1315, Co_Rmub_Label = 1317, Co_Rmuc_Label = 1318;

// The page of pattern p (the current dialog, 215 + p) from and into the model, for phase ph.
void Fill_Contribution_Page(int ph, int p);
void Read_Contribution_Page(int ph, int p);

// Dialog 168 for phase ph with its loop, until OK or Cancel.
void Contribution_Dialog(int ph);
void Open_Contribution_Dialog(int ph);
bool Contribution_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
