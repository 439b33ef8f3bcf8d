// A file or folder name as the value of a settings file's "key = value" line. A line holds a
// name plainly unless the name has a character that a line cannot carry as one value (a line
// end or another control character, blanks at its ends, a leading quote): such a name is
// written between quotes with its bytes escaped, so that it never becomes a line or a setting.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_settings_value {

// The name as the value is written.
std::string settings_name_text(std::string_view name);
// The name from the value as read (after the "=" and its blanks): a quoted form undone, any
// other value as it stands.
std::string settings_name_read(std::string_view value);

} // namespace lkrn_settings_value
