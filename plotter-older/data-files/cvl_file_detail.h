// What the dispatcher and the readers of this folder share.
#pragma once

#include <string>
#include <string_view>

namespace curvista_data_files::detail {

// Opens the unit on an existing file for reading (closing it first); false when it fails.
bool open_read(int unit, std::string_view name);
// Opens the unit again and reads past count lines; the message of the error handler when
// a line does not come.
bool reopen_past(int unit, std::string_view name, int count, std::string_view message);
// A message box, kept in message_text.
void message(std::string_view text, std::string_view title);
// " => text" and an empty line in the log when the log is on.
void log_line(std::string_view text);
// "<name> file contains no data !!", success_flag 0.
void no_data(std::string_view name);
// The sigma of a counted intensity, and the floor of a sigma read from a file.
float derived_sigma(float y);
float read_sigma(float s);
// The store freed and allocated again at these dimensions, with the settings read again;
// the format, the file name and the command-line mode are kept.
void rebuild_store(int patterns, int points);
// Passes over the lines of spaces and tabs before the next record of the unit: such a line
// holds no record, and read as one of fixed fields it gave zero counts that moved the ones
// after it on.
void skip_blank_lines(int unit);
// An integer in the fewest digits.
std::string int_text(int v);

} // namespace curvista_data_files::detail
