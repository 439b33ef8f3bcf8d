/*
 * Empty bodies that touch no argument, so the caller's count and marks stay unchanged.
 */
#include "engine/results/pending_blocks.h"

namespace lkrn_pending_blocks {

void Write_Anisotropic_Results(int, int, int &, bool, bool) {}
void Write_Restraint_Results(int, bool, bool) {}
void Write_Magnetic_Results(int, int, int, int &, int, bool, bool, std::vector<int> &) {}

} // namespace lkrn_pending_blocks
