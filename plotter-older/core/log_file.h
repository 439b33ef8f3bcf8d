// The program's log: one line a call, appended to the log file and shown in the "Log file:"
// window (log_file.cpp). The file is opened and closed for each line, so that it survives a
// crash; a log that cannot be written never stops the program.
#pragma once

#include <string>
#include <string_view>

namespace curvista_log {

// Appends one line: an empty text gives an empty line, a text beginning with ">" (the start
// of an action) an empty line and then the text.
void write_log_file(std::string_view text);

// " Date: dd/mm/yyyy     Time: hh:mm:ss", from the system clock.
std::string date_line();

} // namespace curvista_log
