// Entry of the control-file reader: reads the run's control file (open on
// channel 1) into the engine tables. Success or failure is left in
// FindFMT_State (error code and message lines) and in the open-error flag.
#pragma once

#include <optional>

namespace lkrn_control_file {

void Read_Pcr(std::optional<int> mode = std::nullopt);

} // namespace lkrn_control_file
