// The run set-up after the control file is read: scattering tables, refinement
// codes, the observed patterns and their corrections, the initial backgrounds,
// the phases' reflections and the "CONDITIONS OF THIS RUN" report.
#pragma once

namespace lkrn_run_setup {

// Fatal input errors end the run through Stop_Warning; the only failure left
// for the caller is the control-file status set by the second codeword
// decoding (with its message lines).
void Run_Conditions_Setup();

} // namespace lkrn_run_setup
