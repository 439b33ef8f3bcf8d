// A raw file of the multi-detector diffractometers opened from the File menu: the efficiency
// question (dialog 158), the read, and the x-space check of each detector's profile, with a
// box for what fails (the profiles read are then given back).
#pragma once

#include <string>

namespace lkrn_plotter {

inline constexpr int Raw_Efficiency_Dialog = 158;

void Open_Raw_Data_File(const std::string &name);
void Register_Raw_Data_Resources();

} // namespace lkrn_plotter
