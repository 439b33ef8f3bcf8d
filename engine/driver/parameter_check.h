// The stop of the cycles on a refined parameter that is no longer a number.
#pragma once

namespace lkrn_parameter_check {

// Stops the run (status 1) when one of the n refined parameters holds an infinite or NaN
// value, naming it: written back, "Infinity" or "NaN" would ruin the control file.
// cycle 0 means the starting values.
void Stop_If_Not_Finite(int n, int cycle);

} // namespace lkrn_parameter_check
