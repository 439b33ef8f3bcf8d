// The per-cycle step of one magnetic phase: domain populations, the shifts and
// guards of the magnetic kinds of its atoms, positions lent by a symmetry-mode
// partner phase, and the listings of every moment form.
#pragma once

#include <vector>

namespace lkrn_magnetic_results {

// atoms: the phase's atom count; atom_offset: atoms of the earlier phases;
// count: the list of parameters fixed at a limit (in/out); spherical: 1 for
// moments in spherical form; marks: the parameters recorded in this call.
void Write_Magnetic_Results(int atoms, int phase, int atom_offset, int &count, int spherical,
                            bool listing, bool full, std::vector<int> &marks);

} // namespace lkrn_magnetic_results
