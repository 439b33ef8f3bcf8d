// The editor's settings file vosil.set: the text editor, the refinement program, the help
// browser, the last directory and up to ten user tools, read once at start and written back
// whole at every exit (vosil_settings.cpp).
#pragma once

#include <string>

#include "editor/shell/shell_state.h"

namespace lkrn_vosil {

// The settings file: vosil.set in the suite folder ($KESTRAND, else $HOME/.kss, created on
// first use); in the working folder when neither can be had.
std::string Settings_File_Path();

// Fills Vosil_Settings from the settings file (the defaults when there is none) and sets
// the suite and help folders.
void Read_Vosil_Settings();
// Writes the settings file through a new file that replaces the old one when complete, with
// LastDirectory the working folder. False when it could not be written.
bool Write_Vosil_Settings();

} // namespace lkrn_vosil
