// The cycle line, the data ranges, the background points and the excluded
// regions of every pattern, and the additional scattering factors; read and
// written.
#pragma once

namespace lkrn_pcr_ranges {

// The sign of Nba kept apart, and the capacities of points and regions.
bool Check_Background_Limits();
bool Read_Pcr_Ranges();
// Cycle line and ranges, then background points and excluded regions.
void Write_Pcr_Ranges(int unit);

// The additional scattering factors of every pattern with Nsc not 0.
bool Read_Pcr_Scattering_Factors();
void Write_Pcr_Scattering_Factors(int unit);

} // namespace lkrn_pcr_ranges
