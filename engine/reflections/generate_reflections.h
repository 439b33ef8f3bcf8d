// Reflection generation for powder patterns: the Bragg reflections of one phase
// that can contribute to one pattern, with their packed codes, positions,
// intensity factors and starting widths, sorted by position.
#pragma once

namespace lkrn_generate_reflections {

// Fills the reflection rows of the phase in the pattern after those of the
// phases before it, sets the phase's reflection count and sorts its rows.
// Writes its report to the run listing; a full list stops the run.
void Generate_Reflections(int pattern, int maxreflx, int phase);

} // namespace lkrn_generate_reflections
