// The stop request: after each cycle of every run, the first line of the stop-request file
// kestrand.tmp may ask the run to finish after this cycle (stop_request.cpp).
#pragma once

#include <string>
#include <string_view>

namespace lkrn_stop_request {

// The texts of the file's first line, left-adjusted and compared whole.
inline constexpr std::string_view Stop_Text = "KESTRAND STOP REQUIRED";
inline constexpr std::string_view Finish_Text = "KESTRAND FINISH REQUIRED";
// What a stop request is answered with, in its box and in the file.
inline constexpr std::string_view Interrupted_Text = "KESTRAND INTERRUPTED";

// Both requests raise the cycle counter to the run's cycle count plus one, so that the cycles
// end and the run goes on to its final calculations. A stop request first shows "KESTRAND
// INTERRUPTED" and then replaces the file's line by it; a finish request leaves the file as
// it is, and so ends every later run after its first cycle until the file changes.
void Check_Stop_Request(int &cycle);

} // namespace lkrn_stop_request
