// The UB-matrix dialog's text: the matrix shown (3F10.6 rows) and the reading of a typed
// or pasted text back into the user's matrix.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_plotter::detector {

lkrn_vec3::Mat3 UB_Matrix(const std::array<std::array<float, 3>, 3> &rows);
// CR LF on "WIND", LF elsewhere.
std::string UB_Separator();
// The user's matrix once set, else the shown numor's when a UB is known, else empty.
std::string UB_Dialog_Text();
// Rows from the text before the first, between the first and the last, and after the last
// line end; a row read without error replaces its row of User_UB. True when the third row
// was read (User_UB_Set); otherwise " Error reading the UB-Matrix".
bool Accept_UB_Text(std::string_view text);

} // namespace lkrn_plotter::detector
