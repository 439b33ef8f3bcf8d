// The stop request: after each cycle of a run whose first pattern asks for it (Ls2 -4), the
// first line of the stop-request file kestrand.tmp may ask the run to finish after this
// cycle, or show a warning (stop_request.cpp).
#pragma once

#include <string>
#include <string_view>

namespace lkrn_stop_request {

// The texts of the file's first line, left-adjusted and compared whole.
inline constexpr std::string_view Stop_Text = "KESTRAND STOP REQUIRED";
inline constexpr std::string_view Finish_Text = "KESTRAND FINISH REQUIRED";

// A finish request raises the cycle counter to the run's cycle count plus one, so that the
// cycles end; a stop request shows "KESTRAND INTERRUPTED" and the run goes on. The file is
// read, never changed.
void Check_Stop_Request(int &cycle);

} // namespace lkrn_stop_request
