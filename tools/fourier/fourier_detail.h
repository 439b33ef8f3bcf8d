// Helpers shared by the sources of the Fourier program.
#pragma once

#include <string>
#include <string_view>

#include "tools/fourier/fourier.h"

namespace lkrn_fourier::detail {

// Reports a failure of a step on the unit and marks the run as failed.
void fail(Fourier_Settings &F, std::string_view message, int unit = Unit_Listing);

// The date-and-time line of the banner and of the closing box.
std::string date_time_line();

// The 78-character line of asterisks that opens and closes the frames.
std::string asterisk_line();

} // namespace lkrn_fourier::detail
