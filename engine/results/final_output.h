// The final output of a run: write-back of the refined values and the run's
// output files.
#pragma once

namespace lkrn_final_output {

// phase_bound: the bound of the per-phase work arrays (the driver passes 16).
void Final_Output(int phase_bound);

} // namespace lkrn_final_output
