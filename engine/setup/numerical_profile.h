// The numerical peak profile of profile code 8, read once per run from the
// run's .shp file (or global.shp), and the parameter counts of the global
// searches.
#pragma once

namespace lkrn_run_setup {

// Set once the profile table of the run has been read; the set-up clears it.
inline bool Numerical_Profile_Read = false;

// Reads the table for pattern p when its profile code is 8 and no earlier
// pattern of the run has read it. Every fault ends the run.
void Load_Numerical_Profile(int p);

// The count line of a Monte Carlo (Cry 2) or simulated-annealing (Cry 3)
// run on the listing and the summary; a search over no parameter ends the run.
void Global_Search_Count();

} // namespace lkrn_run_setup
