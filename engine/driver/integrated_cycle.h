// The integrated-intensity side of a least-squares cycle: the pass of every
// pattern of integrated intensities, the agreement factors of its phases and
// their part of the global Chi2.
#pragma once

namespace lkrn_integrated_cycle {

// Hands the phases of integrated intensities of the per-cycle report to their
// agreement-factor routine (pattern, phase, report mode, cycle).
void Install_Report_Routine();

// The least-squares pass of each refined pattern, when the run has
// integrated data: the domain form when some phase has twin domains.
// n_params is the size of the normal equations. Simulations (Cry 4) and Laue
// patterns take their own routines and are left alone here.
void Integrated_Passes(int n_params);

// The integrated-intensity part of the global Chi2: W_PAT(p) Chi2_Intens(p, ph)
// over the phases with |Irf| 4 of the patterns concerned. With evaluate, every
// contributing phase's agreement factors are first computed for cycle
// (stored only); without, the stored values are summed as they stand.
float Integrated_Chi2(int cycle, bool evaluate);

} // namespace lkrn_integrated_cycle
