// The per-cycle and end-of-run blocks whose own work is not built yet. Each
// is called where its output belongs and writes nothing, so that the blocks
// around it keep their order; each is filled in when its own work is built.
#pragma once

#include <vector>

namespace lkrn_pending_blocks {

// Per cycle, per phase: anisotropic, rigid-body internal and form-factor
// atom parameters; distance and angle restraints; magnetic parameters.
void Write_Anisotropic_Results(int phase, int atom_offset, int &count, bool listing, bool full);
void Write_Restraint_Results(int phase, bool listing, bool full);
void Write_Magnetic_Results(int atoms, int phase, int atom_offset, int &count, int spherical,
                            bool listing, bool full, std::vector<int> &marks);

} // namespace lkrn_pending_blocks
