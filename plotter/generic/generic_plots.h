// The generic-graphics plots of the curves of Generic_Graphics_State: lines and markers
// with error bars, histogram bars, a polar grid with points, and a pie of the first curve;
// title, axis titles, scales and legend in the styles of the preferences. Each draws into
// the selected target (the generic window, or a hard copy being made) and leaves the unit
// square as its units.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

void Draw_Generic_Lines();
void Draw_Generic_Histogram();
void Draw_Generic_Polar();
void Draw_Generic_Pie();

// What the last generic plot drew: its data range as drawn (a range of no width widened to
// one; for the polar plot xmax is the radius) and its legend's entries.
struct Generic_Plot_Drawn_Type {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::vector<std::string> legend;
};
inline Generic_Plot_Drawn_Type Generic_Plot_Drawn;

} // namespace lkrn_plotter
