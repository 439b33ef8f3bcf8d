// The cycle line, the data ranges, the background points and the excluded
// regions of every pattern; read and written.
#pragma once

namespace lkrn_pcr_ranges {

// The sign of Nba kept apart, and the capacities of points and regions.
bool Check_Background_Limits();
bool Read_Pcr_Ranges();
// Cycle line and ranges, then background points and excluded regions.
void Write_Pcr_Ranges(int unit);

} // namespace lkrn_pcr_ranges
