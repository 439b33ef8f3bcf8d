// The reset of the run state: before the body of a control file is read, every
// item it can set gets the value of an empty control file.
#pragma once

namespace lkrn_run_state {

// Runs after Allocate_Work_Arrays and before any item of the control-file body
// is read. Leaves alone what the reader took from the head of the file (title,
// NPATT, pattern flags and weights, data-file names), the run dimensions, the
// byte counter and the per-pattern file names.
//
// The groups, in this order (a table's default is set after its clearing):
//   1. run-level items, output codes of every pattern, the first run tables and texts;
//   2. per-pattern control items with their ranges, background and wavelength defaults;
//   3. per-phase items;
//   4. per-phase and per-phase-per-pattern tables with the correction tables;
//   5. the phase parameter tables, the work arrays and the text tables;
//   6. the remaining per-pattern tables.
void Reset_Run_State();

// A module above the model that keeps tables or caches from one call to the next has
// them cleared by Reset_Run_State too, after the groups above, in the order of
// registration: it registers its reset once, from a static object in the .cpp that
// holds the state (the call returns true for that object's initializer). A reset
// clears and keeps the storage.
bool Register_Run_Reset(void (*reset)());

} // namespace lkrn_run_state
