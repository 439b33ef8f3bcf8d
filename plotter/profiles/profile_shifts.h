// The commands that move and rescale loaded profiles: offsets and scalings of the profiles
// ticked, the staircase shift and the normalisation to one monitor count.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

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
