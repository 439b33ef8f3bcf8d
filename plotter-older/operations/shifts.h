// Whole patterns moved along X or Y: staggered by a growing multiple of a step, or one
// pattern by a fixed amount (shifts.cpp). The callers redraw.
#pragma once

#include <string_view>

namespace curvista_operations {

// Plotted pattern k (k >= 2) moves by (k - 1) steps on axis "X" or "Y"; pattern 1 stays.
void shift_calc(std::string_view axis, float step);
// Every point of pattern k, plotted or not, moves by the offset.
void offset_calc(std::string_view axis, float offset, int k);

} // namespace curvista_operations
