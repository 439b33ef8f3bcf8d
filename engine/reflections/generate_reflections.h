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

// Fills the reflection rows of the phase in the pattern after those of the
// phases before it, sets the phase's reflection count and sorts its rows.
// Writes its report to the run listing; a full list stops the run.
void Generate_Reflections(int pattern, int maxreflx, int phase);

// The listing line and the console message for `count` reflections inside the range that
// were left out because an index lies beyond the packed code's -128..127; none for 0.
void Report_Beyond_Index_Code(int count);

} // namespace lkrn_generate_reflections
