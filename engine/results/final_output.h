// The final output of a run: the side files, the write-back of the refined
// values into the control file, the correlations, and the run's output files
// and reports, in their fixed order.
#pragma once

#include <string_view>

namespace lkrn_final_output {

// phase_bound: the bound of the per-phase work arrays (the driver passes 16).
void Final_Output(int phase_bound);

namespace detail {
// Opens a file the output writes itself; a failure stops the run with a
// message naming the file.
void Open_Output_File(int unit, std::string_view file, bool append);
} // namespace detail

} // namespace lkrn_final_output
