// Entry of the control-file reader: reads the run's control file (open on
// channel 1) into the engine tables. Success or failure is left in
// FindFMT_State (error code and message lines) and in the open-error flag.
#pragma once

#include <optional>
#include <string_view>

namespace lkrn_control_file {

void Read_Pcr(std::optional<int> mode = std::nullopt);

// The section readers that are not built yet stop the reading through this:
// code 100 and the line " => The control-file reader does not read <what> yet".
void Section_Not_Built(std::string_view what);

} // namespace lkrn_control_file
