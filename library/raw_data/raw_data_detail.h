// Helpers shared by the sources of the raw-data module; not part of its interface.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/raw_data/raw_data.h"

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

// Positions (0-based) of the numors among the first count whose flag is true.
std::vector<int> active_list(std::span<const bool> active, int count);
// The two count messages (and a count beyond the list or the flags); false on failure.
bool check_list(std::size_t numors, std::span<const bool> active, int count,
                std::vector<int> &list);
// Title of a pattern made from a numor: title, instrument and header.
std::string pattern_title(const Powder_Numor_Type &numor);
// y_min and y_max over the pattern's points.
void y_range(lkrn_patterns::Diffraction_Pattern &pattern);
// Allocates npts points; a refusal is reported through ERR_Numor (unless already set) and
// leaves the pattern reset.
bool allocate_pattern(lkrn_patterns::Diffraction_Pattern &pattern, int npts);

} // namespace lkrn_raw_data::detail
