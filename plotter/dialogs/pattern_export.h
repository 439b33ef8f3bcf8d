// A loaded profile written back as a file the suite reads: the free format (resampled on
// a constant step by its cubic spline) and the XYDATA columns of an x range, with a linear
// background taken off.
#pragma once

#include <string>

namespace lkrn_plotter {

inline constexpr int Xys_Export_Dialog = 183;

void Export_Free_Format_File();
void Export_Xys_File();

void Register_Export_Resources();

} // namespace lkrn_plotter
