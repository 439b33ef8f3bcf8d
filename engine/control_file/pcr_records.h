// The control file's record writer (library/runtime/control_records.h), which the search's
// writer of a lower floor shares, and the digits of refined and given values that the
// write-back uses.
#pragma once

#include <string>

#include "engine/control_file/pcr_lines.h"
#include "library/runtime/control_records.h"

namespace lkrn_pcr_records {

static_assert(Record_Length == lkrn_pcr_lines::Line_Length,
              "records are refused past the columns the reader takes");

// The digits a refined value of codeword code is written with: those of its field (decimals of
// an F field, significant digits of a G field), or as many more, up to 8 decimals or 9 digits,
// as put the rounding under a tenth of its standard deviation in the last cycle. A value of no
// refined parameter keeps its field's.
int Refined_Digits(char letter, int digits, float value, float code);

// Whether the value of codeword code has a standard deviation from the last cycle.
bool Has_Sigma(float code);

// The field of a value that no standard deviation places (fixed, or given and not refined) in
// a layout field of w columns and d decimals: the fewest decimals from d to 8 that read back as
// the value in single precision, else, with a blank before it, the E form with the fewest
// figures from five to seven that do. Eight decimals hold no value of normalised data below
// 1e-6 (3.14159e-7 came back 3.1e-7, 5e-9 as 1e-8).
std::string Given_Field(float value, int w, int d);

// The field of a refined value of codeword code: F of w columns with Refined_Digits' decimals
// from d, or the E form with the figures that put its rounding under a tenth of its standard
// deviation where eight decimals do not (a height of 3e-8 +/- 1e-9).
std::string Refined_Field(float value, float code, int w, int d);

// Refined_Field for a value with a standard deviation, Given_Field for any other.
std::string Value_Field(float value, float code, int w, int d);

} // namespace lkrn_pcr_records
