// The menu commands that open the small dialogs: the zero shift, the shifts and offsets and
// the graduation switches (dialogs_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands (also after a refusal or a cancel).
bool dialogs_command(int id);

} // namespace curvista_app
