// The excluded regions of a loaded profile as a list: the text of one region, and one region
// or all of them removed, the others keeping their order.
#pragma once

#include <string>

namespace lkrn_plotter {

// The tree text of region j (1-based) from lo to hi: "( 1)     12.0000 /     15.5000".
std::string Excluded_Region_Text(int j, float lo, float hi);
// Region r (1-based) of profile p removed, the later ones moving down; r = 0: all of them.
void Delete_Excluded_Region(int p, int r);

} // namespace lkrn_plotter
