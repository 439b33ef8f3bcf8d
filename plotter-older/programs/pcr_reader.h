// The cell, the first wavelength and the space group of a control file, each found by the
// comment or tag the suite's control files carry beside it (pcr_reader.cpp).
#pragma once

#include <string_view>

namespace curvista_programs {

// item "CELL", "WAVE" or "SPACE_GROUP"; any other reads nothing. A file that cannot be read
// changes nothing.
void read_pcr_file(std::string_view file, std::string_view item);

} // namespace curvista_programs
