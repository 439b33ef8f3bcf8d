// Reflection generation for powder patterns: the Bragg reflections of one phase
// that can contribute to one pattern, with their packed codes, positions,
// intensity factors and starting widths, sorted by position.
#pragma once

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_generate_reflections {

// The group whose reflections a phase lists when it gives its operators (Isy 1 or -1, no
// magnetic structure): the operators' own when its symbol is a lattice letter alone ("P"
// over the operators of a group in an origin that no symbol names), which names no Laue
// class and no absence; else the group of its symbol.
lkrn_crystallographic_symmetry::Space_Group_Type Listed_Operators_Group(int phase);

// The group of a magnetic-only crystal and magnetic phase (10 or 15 with time reversals): its
// lattice and Laue class, so that the reflections its group forbids, which its moments may
// reach, and their satellites are listed too.
lkrn_crystallographic_symmetry::Space_Group_Type Magnetic_Lattice_Group(int phase);

// The satellites G + k and -G + k of the unique G of a group stand for G's whole orbit only
// when every rotation keeps each propagation vector of the phase or turns it into its
// opposite; otherwise G becomes the Laue class -1 of its lattice, where each satellite is its
// own reflection.
void Keep_Satellite_Orbits(int phase, lkrn_crystallographic_symmetry::Space_Group_Type &G);

// Fills the reflection rows of the phase in the pattern after those of the
// phases before it, sets the phase's reflection count and sorts its rows.
// Writes its report to the run listing; a full list stops the run.
void Generate_Reflections(int pattern, int maxreflx, int phase);

// The listing line and the console message for `count` reflections inside the range that
// were left out because an index lies beyond the packed code's -128..127; none for 0.
void Report_Beyond_Index_Code(int count);

} // namespace lkrn_generate_reflections
