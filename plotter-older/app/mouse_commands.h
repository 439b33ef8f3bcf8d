// The menu and tool-bar commands of the mouse modes and of the point and reflection lists,
// and what the mouse modes call of the program (mouse_commands.cpp).
#pragma once

namespace curvista_app {

// True when the id is one of these commands.
bool mouse_command(int id);

// The status bar, menus, tool bar and pop-up menu the mouse modes use.
void install_mouse_hooks();

} // namespace curvista_app
