// The editor's control-file model. It is the engine's model (the parameter tables, the run
// dimensions, the work arrays and the registry of phase, atom and pattern tables) with the
// engine's shape operations (resize/); what differs is set here: the pattern limit, where the
// dimension file is looked for, the front-end roles, and what becomes of a failed allocation.
#pragma once

#include <functional>
#include <string>

#include "engine/front_end/front_end.h"
// The pattern and phase operations the dialogs call are the engine's, under the limits set
// here.
#include "engine/resize/delete_pattern.h"
#include "engine/resize/resize.h"

namespace lkrn_editor_model {

// The patterns a control file may hold in the editor.
inline constexpr int Editor_Pattern_Limit = 7;

// The editor's run-time sizes: the pattern limit, and the dimension file looked for in the
// suite folder after the working directory. The editor's main calls it before anything else.
void Set_Editor_Limits();

// The editor's front-end roles: every message discarded, no console (replies blank), no
// plotting and no stop requests, the console's clock and random seed, no run files; a stop
// throws the stop exception. open_run_files, when given, opens the files the reader asks for.
lkrn_front_end::Front_End_Roles
Editor_Roles(std::function<void(int nopf, int pattern, int phase)> open_run_files = {});

// Runs a step that creates the work arrays (reading a control file, an import, a new file).
// When a failed allocation stops it, the lines of the report go to show as one text (one line
// each) and false comes back: the editor ends after the user has seen them. Any other stop
// goes on to the caller. The installed roles are the same afterwards.
bool Run_Allocating_Step(const std::function<void()> &step,
                         const std::function<void(const std::string &report)> &show);

} // namespace lkrn_editor_model
