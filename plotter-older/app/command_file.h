// Command files: one keyword a line, run without the window (command_file.cpp).
#pragma once

#include <string_view>

namespace curvista_app {

// Runs the file's lines until an empty line, the end of the file or a message that stops
// the run.
void run_command_file(std::string_view name);

} // namespace curvista_app
