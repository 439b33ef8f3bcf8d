// The control file's record writer (library/runtime/control_records.h), which the search's
// writer of a lower floor shares, and the digits of refined values that the write-back uses.
#pragma once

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

} // namespace lkrn_pcr_records
