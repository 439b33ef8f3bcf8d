// The rules of the "Profile Parameters" dialog that need no window: its title, the values of
// one phase in one pattern with the place each takes, and the options stored beside them.
#pragma once

#include <string>
#include <vector>

namespace lkrn_vosil {

inline constexpr int Max_Orientation_Axes = 5;

// "Profile Parameters: Phase  3   Pattern 2".
std::string Profile_Parameters_Title(int phase, int pattern);

// The one-row grids the values are shown in, and the axes grid (a row per axis).
enum class Profile_Grid {
    Factors,
    Cell,
    Fwhm,
    Shape,
    Second_Wavelength,
    Asymmetry,
    Decay_Thermal,
    Asymmetry_Extra,
    Axes,
    Orientation
};
// One value shown: where it sits (its refine box, when coded, in the next column), the
// format it is shown with ("" for a plain value), and the block of values whose failure
// message names it (1 factors, 2 cell, 3 widths and shape, 4 asymmetry, 5 orientation).
struct Profile_Value {
    int block = 0;
    Profile_Grid grid = Profile_Grid::Factors;
    int column = 0, row = 0;
    const char *format = "";
    bool coded = true;
    float value = 0, code = 0;
};
// The values the profile function of the pattern (its data kind and Npr, the phase's Npr)
// uses, in the order they are stored, with naxes orientation axes (for Nor 2 and 3) and the
// second wavelength's widths when lambda2.
std::vector<Profile_Value> Load_Profile_Values(int phase, int pattern, int naxes, bool lambda2);
// Stores the values Load_Profile_Values gave for the same naxes and lambda2, in order.
void Store_Profile_Values(int phase, int pattern, int naxes, bool lambda2,
                          const std::vector<Profile_Value> &values);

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
