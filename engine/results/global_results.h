// The global parameters of one pattern after a cycle: the update of its 300
// slots, the microabsorption guard, the listings by data kind, the refresh of
// the derived constants and the pattern's agreement factors.
#pragma once

namespace lkrn_global_results {

// Pattern p (1-based) handled by the cycle results; count: the list of
// parameters fixed at a limit (in/out).
void Write_Global_Results(int pattern, int cycle, int &count, bool listing, bool full);

} // namespace lkrn_global_results
