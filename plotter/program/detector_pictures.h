// The 2D-detector mode's pictures of the plotter's "--screenshots" run (the program's, as the
// mode lies above the plotter's library).
#pragma once

#include <string>

namespace lkrn_plotter {

// How many pictures were written into folder.
int Detector_Mode_Pictures(const std::string &folder);

} // namespace lkrn_plotter
