// Loaded profiles moved and rescaled in place so that several can be compared on one plot:
// offsets and rescaling of x or y of chosen profiles about a reference value, the staircase
// shift of all profiles, and normalisation of all to one monitor count. Excluded regions are x
// values and move with x.
#pragma once

#include <string>
#include <vector>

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

// "Offset/Align", "Scaling X" and "Scaling Y": the profiles ticked in dialog 105, 154 or 152;
// with the manual box left ticked, pick is set and only the selection is returned.
void Offset_Align_Profiles(bool &pick, std::vector<int> &selection, bool &error,
                           std::string &message);
void Scale_X_Profiles(bool &pick, std::vector<int> &selection, bool &error, std::string &message);
void Scale_Y_Profiles(bool &pick, std::vector<int> &selection, bool &error, std::string &message);
// "Shift": dialog 143. "Normalize(Monitor)": dialog 146.
void Shift_Profiles(bool &error, std::string &message);
void Normalize_Profiles(bool &error, std::string &message);
// The dialogs above, registered with the kit.
void Register_Shift_Resources();

} // namespace lkrn_plotter
