// Loaded profiles moved and rescaled in place so that several can be compared on one plot:
// offsets and rescaling of x or y of chosen profiles about a reference value, the staircase
// shift of all profiles, and normalisation of all to one monitor count. Excluded regions are x
// values and move with x.
#pragma once

namespace lkrn_plotter {

// Profile i (1-based) moved by dx and dy.
void Offset_Profile(int i, float dx, float dy);
// x (axis 1) or y (axis 2) of profile i rescaled so that the reference value r stays and the
// present value p goes to n; false, with nothing changed, when p equals r. A negative factor
// turns the points round, so that x stays ascending and every low limit below its high one.
bool Scale_Profile(int i, int axis, float r, float p, float n);
// Profile i moved by (i - 1) times the change of step from the last shift, for every i.
void Shift_Profiles_By(float sx, float sy);
// Every profile's intensities times m over its own monitor.
void Normalize_Profiles_To(float m);

} // namespace lkrn_plotter
