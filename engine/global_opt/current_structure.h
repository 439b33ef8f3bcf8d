// The current structure of an annealing run for the suite's 3-D viewer, and
// the plain list of the atoms in the cell of the animation file.
#pragma once

#include <string>

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_global_searches {

// "MSYM " and the action of rotation R on a moment as u,v,w, then ", 0.0".
std::string Msym_Line(const lkrn_crystallographic_symmetry::Rot3 &R);

// Title, space group, cell, box, the atoms (moved by the symmetry modes of
// the phase) and their drawing records on unit, which the caller has opened.
void Write_Current_Structure(int phase, int unit = 30);

// "   " and the orbit of every atom of the phase, one image a line; the
// labels only on the first call of the process.
void Write_Cell_Atoms(int phase, int atom_offset, int unit);

} // namespace lkrn_global_searches
