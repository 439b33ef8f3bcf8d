// The two jobs a run can make instead of the least-squares cycles.
#pragma once

namespace lkrn_global_searches {

void Simulated_Annealing_Run(int pattern, int nre);
void Monte_Carlo_Search(int pattern);

} // namespace lkrn_global_searches
