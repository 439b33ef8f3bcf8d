// The structure CIF written at the end of a run: a CIF submission template
// with one data block per phase holding the refined cell, symmetry, atom types,
// atoms with their displacement parameters and, for powder data, the
// agreement factors and ranges of the pattern.
#pragma once

#include <string_view>

namespace lkrn_structure_cif {

// Writes file (replacing it) with phases 1..phases as seen in pattern (1-based);
// phases 0 gives one data block of placeholders. Returns false, after one
// message naming the file, when the file could not be written completely.
bool Write_Cif(std::string_view file, int phases, int pattern);

} // namespace lkrn_structure_cif
