// The question-and-answer windows of the space-group and molecular-weight tools: a typed
// line, and a window closed when it is open (text_windows.cpp).
#pragma once

#include <optional>
#include <string>

namespace curvista_programs {

// The line typed into the window (128 characters at most); nothing when the user closed the
// window instead.
std::optional<std::string> read_typed_line(int window);
// Closes the window when it exists; the handle becomes 0.
void close_window(int &window);

} // namespace curvista_programs
