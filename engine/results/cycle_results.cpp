#include "engine/results/cycle_results.h"

namespace lkrn_cycle_results {

void Write_Cycle_Results(int, int) {}

} // namespace lkrn_cycle_results
