// One refinement run, from opening the control file to the final output,
// framed by a start and an end time stamp. The single entry into the engine:
// the console main program, the sequential mode and the GUI call it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/driver/refinement_cycles.h"

namespace lkrn_run_driver {

// source 1 takes the control file from code.new, anything else code.pcr; option
// goes unchanged to the control-file reader. Any fatal error ends the run through
// Stop_Warning; on return the listing and summary are closed.
void Run_Refinement(int source, std::optional<int> option = std::nullopt);

// Names on the console every file whose writing failed since the last report, with the
// system's reason, and marks the run failed (Run_Failed) when there is one. Returns the
// lines it wrote, one a file.
std::vector<std::string> Report_Write_Failures();

// The lines of the last report within Run_Refinement: the files the last run lost.
inline std::vector<std::string> Last_Run_Write_Failures;

// The routines the least-squares cycles of the next runs call in place of the
// engine's own (a timing or test harness wraps them); null: the engine's own.
inline const lkrn_refinement_cycles::Cycle_Routines *Cycle_Routines_Override = nullptr;

// The file banner of the listing and summary (no message prefix, no platform line).
inline constexpr const char *Star_Line =
    "        **********************************************************";
inline constexpr const char *Version_Line =
    "        ** PROGRAM Kestrand (Version 1.00 - Dec2026) **";

} // namespace lkrn_run_driver
