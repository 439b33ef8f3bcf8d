// The commands that make new profiles from loaded ones: the sum or average of the profiles
// ticked, and the difference of two chosen.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

// "Summation" (mode 0) and "Average" (mode 1): the profiles ticked in dialog 141.
void Sum_Average_Profiles(int mode, bool &error, std::string &message);
// "Difference": A and B chosen in dialog 139.
void Difference_Profiles(bool &error, std::string &message);
// The dialogs above, registered with the kit.
void Register_Sum_Resources();

} // namespace lkrn_plotter
