// The distance and angle restraints of one phase after a cycle: each restraint
// with its observed and calculated value, and the statistic of the applied ones
// against the profile sum.
#pragma once

namespace lkrn_restraint_results {

void Write_Restraint_Results(int phase, bool listing, bool full);

} // namespace lkrn_restraint_results
