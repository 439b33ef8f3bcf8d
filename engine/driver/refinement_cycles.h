// The least-squares cycle loop of a run.
#pragma once

namespace lkrn_refinement_cycles {

// abnormal_end is set non-zero when the cycles end on divergence or a singular
// matrix; n_params is the size of the normal equations.
void Refinement_Cycles(int &abnormal_end, int n_params);

} // namespace lkrn_refinement_cycles
