// The profile and phase parameters of one phase in one pattern after a cycle:
// shifts, standard deviations, the guards that keep the profile code's values
// usable, the further parameters, the propagation vectors and the cell.
#pragma once

#include <vector>

namespace lkrn_profile_results {

// pattern, phase: 1-based; count: the list of parameters fixed at a limit
// (in/out); listing, full: the flags of the call; marks: Param_Stored_Mark.
void Write_Profile_Results(int pattern, int phase, int &count, bool listing, bool full,
                           std::vector<int> &marks);

} // namespace lkrn_profile_results
