// The "General" section: dialog 103 (title, kind of calculation, optimisation flag) and the
// simulated-annealing options of dialog 146 opened from it (general_dialog.cpp).
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int General_Info_Dialog = 103, Annealing_Dialog_Number = 146;
inline constexpr int Gen_Title = 1023, Gen_Powder = 1001, Gen_Single = 1002, Gen_Annealing = 1003,
                     Gen_Options = 1040, Gen_Optimize = 1038;
inline constexpr int Sa_Algorithm = 1220, Sa_Initial = 1223, Sa_T_Ini = 1221, Sa_Anneal = 1285,
                     Sa_Num_Temps = 1224, Sa_Accept = 1225, Sa_Accept_Label = 1009,
                     Sa_Ncyclm = 1226, Sa_Numthcyc = 1227, Sa_Nsolu = 1217, Sa_Num_Ref = 1218,
                     Sa_Seed = 1029, Sa_Scalef = 1219, Sa_Swap = 1228, Sa_Swap_Cycles = 1229,
                     Sa_Switch_Count = 1230, Sa_Switch_Grid = 1231;

// Dialog 103 with its loop, until OK or Cancel.
void General_Dialog_Loop();
void Open_General_Dialog();
// One message of dialog 103; false once it is closed.
bool General_Message(int itype, const lkrn_winteracter::Win_Message &message);

// Dialog 146 with its loop.
void Annealing_Dialog();
void Open_Annealing_Dialog();
bool Annealing_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
