// The profile file in its tabbed layout: a short header that the pattern
// plotters read, then columns separated by one TAB for spreadsheets.
#pragma once

namespace lkrn_prf_tabbed {

// Writes pattern ipat (1-based) on unit 17, which the caller opened, when its
// Prf code is 3 or -3 (any other code writes nothing). Code -3 with more
// reflections than points is changed to 3 for the rest of the run. nref_total
// is the reflections to write, nvk_total the sum of Nvk over the phases, ymin
// the smallest background, ymax the largest observed or calculated value.
void Write_Pattern_Columns(int ipat, int nref_total, int nvk_total, float ymin, float ymax);

} // namespace lkrn_prf_tabbed
