// Numbers of files that users edit, written so that they read back as the values held.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace lkrn_runtime {

// Values of a file a user edits, each under one edit descriptor ("f12.4", "g12.4") when that
// gives the value back; otherwise with the fewest more digits that do (an F number in its
// field's width or after one blank, a G number in a field of digits + 8), so that a saved
// value reads back as the value held.
std::string write_values_kept(std::span<const float> values, std::string_view edit);

} // namespace lkrn_runtime
