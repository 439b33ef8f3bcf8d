// Dialog 199: the hkl-dependent shifts of the Bragg positions of one phase in one pattern, the
// three shift coefficients and one model: an axis, rules on reflections, or a Laue class.
#pragma once

#include <string>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Shift_Info_Dialog = 199;
inline constexpr int Shf_Axis_Page = 130, Shf_Rules_Page = 207, Shf_General_Page = 261;
inline constexpr int Shf_In_Use = 1386, Shf_Coefficients = 1259, Shf_Tabs = 1204,
                     Shf_Refine_All = 1342, Shf_Fix_All = 1343, Shf_Axis = 1260, Shf_Rules = 1277,
                     Shf_Laue = 1284, Shf_General = 1412;

void Label_Shift_Grid(int mods);

// "HKL Shifts: Phase  1   Pattern  1".
std::string Shift_Parameters_Title(int phase, int pattern);
void Shift_Parameters_Dialog(int phase, int pattern);
void Open_Shift_Parameters_Dialog(int phase, int pattern);
bool Shift_Parameters_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
