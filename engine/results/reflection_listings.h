// The end-of-run reflection listings of one phase in one pattern: the
// listing's reflection table, the .hkl and .fou records by the pattern's Hkl
// and Fou kinds, the reflection file of a profile-matching phase, the saved
// reflections (.sav) and the grouped reflections handed to their writer, all
// in one pass over the pattern's reflections. Pattern and phase are 1-based.
#pragma once

#include <functional>
#include <vector>

namespace lkrn_reflection_listings {

// The phase block header of the listing (every phase of the pattern).
void Write_Phase_Block_Header(int pattern, int phase);

// A profile-matching phase (|Jbt| 2): opens its reflection file on unit 16
// (an open failure stops the run) and writes the file's header.
void Open_Phase_Hkl_File(int pattern, int phase);

// The pass over the reflections of the phase, with the intensities and the
// agreement sums; unit 16 is closed at its end.
void Reflection_Listing(int pattern, int phase);

// The grouped hand-over of a profile-matching phase with |Jvi| 11 or 12:
// reflection number, observed value and its standard deviation. The list is
// its own, so that no reflection array of another phase is overwritten.
struct Grouped_Reflection {
    int k = 0;
    float obs = 0.0f, sigma = 0.0f;
};
inline std::vector<Grouped_Reflection> Grouped_List;
// The writer of the grouped reflections (.int, .pow, .cdr); without one the
// listing says that the files are not written.
using Grouped_Writer_Type =
    std::function<void(int phase, int pattern, const std::vector<Grouped_Reflection> &list)>;
inline Grouped_Writer_Type Grouped_Writer;

} // namespace lkrn_reflection_listings
