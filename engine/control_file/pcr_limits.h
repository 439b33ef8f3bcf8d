// The lines after the last phase: limits of selected parameters, then the
// conditions of a Monte Carlo (Cry 2) or simulated-annealing (Cry 3) search.
#pragma once

namespace lkrn_pcr_limits {

// The Nre limit lines; false on failure, with FindFMT_State set.
bool Read_Pcr_Limits();
// For Cry 2 and 3: the refined count from the limit lines, then the
// condition lines of the search.
bool Read_Pcr_Search_Conditions();

// The limits block (cell limits put back first), then the condition block of
// the search, for Cry 2 and 3.
void Write_Pcr_Limits(int unit);
void Write_Pcr_Search_Conditions(int unit);

} // namespace lkrn_pcr_limits
