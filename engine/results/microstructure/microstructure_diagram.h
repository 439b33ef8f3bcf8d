// The three-dimensional picture of a size or strain surface: a cube of 61^3
// voxels, 20 inside the surface r = value(direction) and 0 outside, written as
// a binary density map (<stem>.bin), a VTK structured grid (<stem>.vts) and a
// grid file (<stem>.ggrid).
#pragma once

#include <span>
#include <string_view>

namespace lkrn_microstructure_diagram {

inline constexpr int Voxels = 61;

// grid: 91 x 361 values, theta fastest. kind "size" or "strain". A file that
// cannot be written gets one message line naming it.
void Write_Microstructure_Diagram(int &phase, std::span<const float> grid, std::string_view stem,
                                  std::string_view kind);

} // namespace lkrn_microstructure_diagram
