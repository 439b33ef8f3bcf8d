// The unit a refined value is printed in. A rigid group that gives its angles in degrees
// (DEG > 0) has them held in radians through the run; every place that prints a value, a
// shift or a sigma of such a parameter gives it in degrees, as the control file does.
#pragma once

#include <vector>

namespace lkrn_printed_units {

inline constexpr double Radians_To_Degrees = 57.29577951308232;

// The slots of atom a (1-based) that its group holds in radians when DEG > 0: a head's
// orientation angles (7, 8, 15) and the angular internal coordinates of its kind (10 and 11
// for kinds 0 and 3, 10 for kind 2); none past the head of a group built on three points.
std::vector<int> Radian_Angle_Slots(int a);

// True when slot s of atom a holds an angle in radians now (the set-up has turned them).
bool Held_In_Radians(int a, int s);

// The factor that turns the value, shift and sigma recorded for parameter n (VALX, SVALX,
// DVX) into the control file's unit: 57.29577951308232 when the value that filled them, the
// first of n in the order the cycle results meet the atoms, is an angle held in radians;
// otherwise 1.
float Printed_Factor(int n);

// The factor that turns the box limits (and search step) of parameter n into the control
// file's unit: 57.29577951308232 when they have followed a rigid group's angle into radians
// (marked in VL_Ch), otherwise 1.
float Limit_Factor(int n);

// A cell parameter's box limits as the control file gave them (lengths in angstroms, angles
// in degrees), beside the metric terms the run holds in VLIM1 and VLIM2; index n - 1.
struct Given_Cell_Limits {
    bool set = false;
    float for_low = 0.0f, for_high = 0.0f; // the given limit that VLIM1, VLIM2 stand for
};
void Keep_Given_Cell_Limits(int n, float for_low, float for_high);

// The upper (VLIM2) or lower (VLIM1) box limit of parameter n in the control file's unit.
float Printed_Limit(int n, bool upper);

} // namespace lkrn_printed_units
