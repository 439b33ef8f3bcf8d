// The question-and-answer windows of the space-group and molecular-weight tools: a typed
// line, and a window closed when it is open (text_windows.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace curvista_programs {

// The line typed into the window (128 characters at most); nothing when the user closed the
// window instead.
std::optional<std::string> read_typed_line(int window);
// Closes the window when it exists; the handle becomes 0.
void close_window(int &window);
// A new window, placed in fractions of the screen (x, y, width, height), showing the lines
// of a file; an older one in the handle is closed first.
void show_file(int &window, std::string_view title, const std::array<float, 4> &place,
               const std::string &path);

} // namespace curvista_programs
