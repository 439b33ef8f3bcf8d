// The profile CIF of a powder pattern: instrument placeholders, the probe and
// wavelength, the profile agreement factors, the points with observed,
// calculated and background intensities and the reflections with their
// observed and calculated squared structure factors.
#pragma once

#include <string_view>

namespace lkrn_profile_cif {

// Writes file (replacing it) for pattern (1-based; 0 gives the block
// "data_profile"). Returns false, after one message naming the file, when the
// file could not be written completely.
bool Write_Profile_Cif(std::string_view file, int pattern);

} // namespace lkrn_profile_cif
