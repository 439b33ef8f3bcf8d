// The magnetic CIF of a phase whose symmetry was given as Shubnikov-group
// operators: the magnetic space group with its operators and centrings, the
// refined cell, the atoms, their anisotropic displacements and moments.
#pragma once

#include <string_view>

namespace lkrn_magnetic_cif {

// Writes file (replacing it) for phase (1-based) with the cell of pattern.
// Returns false, after one message naming the file, when the file could not
// be written completely.
bool Write_Mcif(std::string_view file, int phase, int pattern);

// The files of such a phase at the end of a run: its VESTA file, then its
// magnetic CIF <code><phase>.mcif for pattern 1.
void Write_Magnetic_Phase_Files(int phase);

} // namespace lkrn_magnetic_cif
