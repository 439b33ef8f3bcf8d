// The reflections of a profile-matching phase with overlapped reflections
// gathered into groups, written at the end of a run: an integrated-intensity
// file (|Jvi| 11) or a .pow file with a .cdr template for a structure-solution
// program (|Jvi| 12).
#pragma once

#include <span>

namespace lkrn_grouped_reflections {

// One entry of the hand-over, in order of increasing position: the
// reflection's row k (1-based) in the pattern, its observed value and sigma.
struct Grouped_Entry {
    int k = 0;
    float obs = 0.0f, sigma = 0.0f;
};

// Groups the entries and writes the files of the phase in the pattern (unit
// 26, the .cdr on a free unit), with the grouping conditions on the listing.
void Write_Grouped_Reflections(std::span<const Grouped_Entry> list, int phase, int pattern);

} // namespace lkrn_grouped_reflections
