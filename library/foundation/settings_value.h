// A file or folder name as the value of a settings file's "key = value" line. A line holds a
// name plainly unless the name has a character that a line cannot carry as one value (a line
// end or another control character, blanks at its ends, a leading quote): such a name is
// written between quotes with its bytes escaped, so that it never becomes a line or a setting.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lkrn_settings_value {

// The name as the value is written.
std::string settings_name_text(std::string_view name);
// The name from the value as read (after the "=" and its blanks): a quoted form undone, any
// other value as it stands.
std::string settings_name_read(std::string_view value);

// A tool's line "key = command Text= name" as the windowed programs read it: the name follows
// the first "Text=" of the value (the command, cut to the name's length, without one), each
// cut to its length and then stripped of the blanks and carriage return the cut may leave at
// its end, so that the line written back as "key = command Text= name" reads the same.
struct Tool_Line {
    std::string command, name;
};
Tool_Line read_tool_line(std::string_view value, std::size_t command_length,
                         std::size_t name_length);

} // namespace lkrn_settings_value
