// Tervolin, the console program that answers questions about the magnetic space groups of
// the database (tervolin_main.cpp) and writes the report of one group (tervolin_report.cpp).
#pragma once
#include <optional>
#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_tervolin {

// Moment parts of Wyckoff positions in the mx,my,mz form; fixed by the first answer.
inline bool Mxmymz_Form = false;

// The report of entry g: on the screen (no unit) or on a unit, in the standard setting or,
// with a matrix and an origin, in the setting they give ("BNS" or "OG" description).
void write_magnetic_data(int g, std::optional<int> unit = std::nullopt,
                         const lkrn_vec3::Mat3 *matrix = nullptr,
                         const lkrn_vec3::Vec3 *origin = nullptr,
                         std::optional<bool> direct = std::nullopt,
                         std::string_view setting_name = {});

// Whether the position and moment matrices of entry g's Wyckoff positions, in the
// description that a report in the setting of matrix (direct or inverse) lists, stay integer
// matrices in that setting; a listing of rounded ones would show positions of no group.
bool setting_keeps_positions_integral(int g, const lkrn_vec3::Mat3 &matrix, bool direct,
                                      std::string_view setting_name);

// The program: the menu on standard input and output, the report file tervolin_debug.txt.
// Returns the exit status.
int tervolin_main();

} // namespace lkrn_tervolin
