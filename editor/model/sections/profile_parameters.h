// The rules of the "Profile Parameters" dialog that need no window: its title, and the
// options stored beside the values of one phase in one pattern.
#pragma once

#include <string>

namespace lkrn_vosil {

inline constexpr int Max_Orientation_Axes = 5;

// "Profile Parameters: Phase  3   Pattern 2".
std::string Profile_Parameters_Title(int phase, int pattern);

// The second wavelength's widths refined, and the preferred-orientation axes and integration
// steps (read only for Nor 2 and 3).
struct Profile_Options {
    bool second_wavelength = false;
    int axes = 0, steps = 0;
};
// With Nor 2 or 3 the axes (at most five) and, for Nor 3, the steps are stored; below, the
// first axis takes the single preferred orientation Pr1, Pr2, Pr3.
void Store_Profile_Options(int phase, int pattern, const Profile_Options &options);

} // namespace lkrn_vosil
