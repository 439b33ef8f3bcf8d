// supercell in its scroll window: the messages as lines of the window, the waits for Enter
// typed into it, the input file from the open-file dialog when no argument names one.
#pragma once

#include <string>
#include <vector>

namespace supercell_window {

// Runs the program with its arguments (without the program name); the exit status.
int supercell_window_main(const std::vector<std::string> &args);

} // namespace supercell_window
