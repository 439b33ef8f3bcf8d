// Refinement profiles and fit results opened into the profile list, keeping at most one
// profile of that origin (the user says whether a new one replaces it), and names of the
// recent-files list opened by their extension. Neither draws: the caller remakes the plot.
#pragma once

#include <string>

namespace lkrn_plotter {

// length: the caller's count of the name's characters (unused: the name is trimmed).
void Open_Prf_File(const std::string &name, int length = 0);
void Open_File_By_Extension(const std::string &name);

} // namespace lkrn_plotter
