// The data-format numbers: from a file's extension, from an instrument code, and which
// numbers the readers know (formats.cpp).
#pragma once

#include <string_view>

namespace curvista_formats {

// Not a known extension, not a known instrument code.
inline constexpr int Unknown_Extension = 999;
inline constexpr int Unknown_Instrument = -999;

// Sets format_number from the name's extension (text after the last "."), and the flags of
// the file kinds that need them; unchanged when the name holds no ".".
void get_numero_format(std::string_view name, int &format_number);
// 1 for -2, -1, 1-16, 51-58, 100-106 and 201-204, else 0.
void test_format(int format_number, int &valid);
// The format number of an INSTRM= code.
int instrument_format(int instrument_code);
// Orders two values: exchanged when a > b (a NaN changes nothing).
void permut_real(float &a, float &b);

} // namespace curvista_formats
