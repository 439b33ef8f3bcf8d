// The magnetic CIF of a commensurate magnetic phase: every magnetic atom of
// the magnetic cell in P1 with its moment along the cell axes.
#pragma once

#include <string>

namespace lkrn_mcif_p1 {

// The cell multipliers of a magnetic cell: per axis the least common multiple
// over the vectors of the smallest i in 1..8 with i k integral (1 when none).
void Magnetic_Cell_Multipliers(int ph, int nk, int &na, int &nb, int &nc);

// Writes <code><phase>.mcif for phase ph whose atoms follow atom_offset atoms.
void Write_Mcif_P1(int ph, int atom_offset);

} // namespace lkrn_mcif_p1
