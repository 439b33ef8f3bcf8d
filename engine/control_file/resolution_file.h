// The reader of the instrumental resolution file of a pattern, read with the
// control file; what follows from it is engine/reflections/resolution.h.
// Patterns are 1-based.
#pragma once

#include <string_view>

namespace lkrn_resolution {

// Reads pattern p's section of its resolution file into the resolution record
// (engine/model/resolution_tables.h) and the pattern's settings. Failures go to
// the engine's open-error pair, or stop the run.
void Read_Resolution_File(int p);

// Number of items of the first `length` characters of text, separated by runs
// of the separator character (blank by default); 0 for a blank text.
int Count_Items(std::string_view text, char separator = ' ', int length = -1);

} // namespace lkrn_resolution
