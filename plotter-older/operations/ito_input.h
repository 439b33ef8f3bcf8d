// The input file of the outside ITO indexing program, from the peaks of the automatic search
// or the points picked with the mouse (ito_input.cpp).
#pragma once

#include <string>

namespace curvista_operations {

// Kept between calls: the zero shift of the dialog and the file written last (the ITO run and
// edit commands start from it).
inline float ito_zero_shift = 0.0f;
inline std::string ito_file_name;

// "> Save selected points for ITO": the count checks, then the dialog.
void save_points_for_ito();
// "Input parameters for ITO": title, wavelength and zero shift, then <data name>.ito in the
// current folder.
void dialog_box_ito();

} // namespace curvista_operations
