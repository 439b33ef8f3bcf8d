// General linear restraints: linear combinations of refined parameters held
// near a value, added to the normal equations as extra observations whose
// weight follows the cycle's Chi2.
#pragma once

namespace lkrn_linear_restraints {

// Adds restraints 1..NLI of Linear_Restraint_Table to RJAC (upper triangle)
// and VX for the refined parameters 1..n_refined, stores each calculated
// value and sets Restraint_Sum_LR to the restraints' Chi2. chi2 is the
// cycle's global Chi2. A term naming parameter 0, a parameter above the
// capacity of VALX, or a restraint of sigma 0 adds nothing.
void Linear_Restraints(float chi2, int n_refined);

} // namespace lkrn_linear_restraints
