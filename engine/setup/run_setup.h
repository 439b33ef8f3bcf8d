// The run set-up after the control file is read: observed patterns,
// reflections, scattering tables, refinement codes and the set-up report.
#pragma once

namespace lkrn_run_setup {

// Failures are left in FindFMT_State or the open-error flag for the driver.
void Run_Conditions_Setup();

} // namespace lkrn_run_setup
