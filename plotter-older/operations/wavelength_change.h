// A constant-wavelength pattern recomputed for another wavelength at the same d spacings:
// a new pattern "new_wave_length" and its .NWL file beside the data file
// (wavelength_change.cpp). dialog_ok says whether it went through.
#pragma once

#include <string>
#include <string_view>

namespace curvista_operations {

void change_wave_length();

// The .NWL file of a data file: the full name cut at its last ".", or the whole name when it
// holds none.
std::string nwl_file_name(std::string_view data_file);

} // namespace curvista_operations
