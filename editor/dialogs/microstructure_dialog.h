// Dialog 198: the anisotropic size and strain broadening of one phase in one pattern, the
// models chosen from lists and their parameters with refine boxes.
#pragma once

#include "editor/model/sections/microstructure.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Microstructure_Info_Dialog = 198;
inline constexpr int Mic_Strain_Page = 210, Mic_Size_Page = 134, Mic_Axial_Page = 169,
                     Mic_Additional_Page = 244, Mic_Quartic_Page = 269, Mic_Platelet_Page = 205,
                     Mic_Rules_Page = 265, Mic_Harmonic_Page = 280, Mic_General_Size_Page = 286;
inline constexpr int Mic_Model = 1413, Mic_Tabs = 1208, Mic_Refine_All = 1342, Mic_Fix_All = 1343,
                     Mic_Strain_Model = 1310, Mic_Str = 1385, Mic_Lorentz = 1414,
                     Mic_Strain_Tabs = 1410, Mic_Axial = 1247, Mic_Additional = 1398,
                     Mic_Laue_Strain = 1392, Mic_Quartic = 1402, Mic_Size_Model = 1255,
                     Mic_Size_Tabs = 1290, Mic_Platelet = 1294, Mic_Rules = 1387,
                     Mic_Laue_Size = 1393, Mic_Harmonic = 1391, Mic_General_Size = 1394;

void Label_Strain_Grid(int strain_model);
void Label_Size_Harmonics_Grid(int size_model);

void Microstructure_Dialog(int phase, int pattern);
void Open_Microstructure_Dialog(int phase, int pattern);
bool Microstructure_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
