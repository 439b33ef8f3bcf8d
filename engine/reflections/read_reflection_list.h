// Reflection lists read from a file instead of generated: indices and
// multiplicities, optionally a structure factor or a fixed partial structure
// factor per reflection. Each reflection inside the pattern's range gets the
// same position, widths and intensity factor that a generated one gets.
#pragma once

namespace lkrn_read_reflection_list {

// Fills the reflection rows of the phase in the pattern after those of the
// phases before it from the phase's reflection file (unit 15), sets the phase's
// reflection count and sorts its rows; max_reflections is the pass limit of
// the sort. Writes its report to the run listing; a fault in the file or a full
// list stops the run.
void Read_Reflection_List(int pattern, int max_reflections, int phase);

} // namespace lkrn_read_reflection_list
