// The run clock and the random seed as every front end serves them: the time a
// run took on the messages, the listing and the summary, and the seeding of the
// run-time random source. The console and the window program install these
// same forms.
#pragma once

#include <span>

namespace lkrn_run_clock {

// Kind 1 starts the clock; kind 2 writes the seconds and minutes since then
// (two empty message lines first) and the same records on units 7 and 8; any
// other kind does nothing.
void Cpu_Time(int kind);
// A first element 0 (or none) seeds from the clocks, otherwise from the first
// two elements.
void Set_Random_Seed(std::span<const int> seed);

} // namespace lkrn_run_clock
