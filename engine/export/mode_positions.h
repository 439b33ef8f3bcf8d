// The positions of a phase refined by symmetry modes: the structure each mode
// (or each irreducible representation) makes on its own and the final one,
// listed and written as viewer files, the final structure as a library
// structure file, and the final positions put into the atom table.
#pragma once

#include <string>

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_mode_positions {

// Lists and writes the structures of phase (1-based) with natoms atoms and
// replaces x, y, z of its atoms by the final positions. The files are named
// from the run code, "_" and the phase number.
void Write_Mode_Positions(int phase, int natoms);

// The MSYM text of the arrow block: the rotation of the operator in u, v, w
// letters followed by ", 0.0" ("-x+y,-x,z+1/3" gives "MSYM -u+v,-u,w, 0.0").
std::string Mode_Msym_Line(const lkrn_crystallographic_symmetry::Rot3 &R);

} // namespace lkrn_mode_positions
