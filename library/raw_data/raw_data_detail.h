// Helpers shared by the sources of the raw-data module; not part of its interface.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_raw_data::detail {

void set_error(std::string_view text);

// Line L (1-based) of the list as its first 80 columns; a line beyond the list is empty.
std::string_view numor_line(std::span<const std::string> lines, int L);

// Reads the file into 80-column lines; n is the count of lines (0 for a missing file).
void read_numor_lines(std::string_view path, std::vector<std::string> &lines, int &n);

// The numor with six digits and leading zeros, as the messages write it.
std::string numor6(int numor);

// Substring of text from 1-based column i to column j (both included), clipped to the text.
std::string_view columns(std::string_view text, int i, int j);

} // namespace lkrn_raw_data::detail
