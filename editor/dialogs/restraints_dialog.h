// Dialog 139 "Restraints Information": range limits of refined parameters, linear restraints
// between them, and the soft distance, angle and moment restraints of phase 1. Parameters
// are chosen by their printable names and stored by their numbers.
#pragma once

#include <array>
#include <string>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Restraints_Info_Dialog = 139;
inline constexpr int Rst_Limits_Page = 294, Rst_Linear_Page = 296, Rst_Distance_Page = 297,
                     Rst_Angle_Page = 311, Rst_Moment_Page = 312;
inline constexpr int Rst_Tabs = 1508, Rst_Limit_Count = 1214, Rst_Limits = 1215,
                     Rst_Linear_Count = 1371, Rst_Linear = 1427, Rst_Phase = 1507,
                     Rst_Phase_Name = 1254, Rst_Distance_Count = 1256, Rst_Distances = 1320,
                     Rst_Angle_Count = 1257, Rst_Angles = 1319, Rst_Moment_Count = 1258,
                     Rst_Moments = 1261;

// A translation as shown by Translation_Text read back: blank is 0 0 0; fewer than three
// numbers is false.
bool Read_Translation(const std::string &text, std::array<float, 3> &t);

void Restraints_Dialog();
void Open_Restraints_Dialog();
bool Restraints_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil
