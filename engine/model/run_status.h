// Whether the runs of this session ended with all their results.
#pragma once

namespace lkrn_run_globals {

// A run that ended without all its results (a file it could not write): the program
// ends with a failure status. Kept over the runs of one session.
inline bool Run_Failed = false;

} // namespace lkrn_run_globals
