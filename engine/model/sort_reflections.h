// Sorting of a phase's reflections of one pattern (or of all phases together)
// by position, carrying every per-reflection array along. It sits with the
// records it reorders because the reflection generators and the ordering per
// point, which live on one floor and call each other's neighbours, both use it.
#pragma once

namespace lkrn_sort_reflections {

inline constexpr int All_Phases = 1000;

// phase: 1..16, or All_Phases for the reflections of every phase of the run in
// the pattern. Callers pass MaxREFLX as max_passes. Equal positions keep their
// stored order.
void Sort_Reflections(int pattern, int max_passes, int phase);

} // namespace lkrn_sort_reflections
