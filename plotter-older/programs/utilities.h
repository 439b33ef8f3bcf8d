// Small file utilities of the older plotter's Tools menu, and the clock (utilities.cpp).
#pragma once

#include <string>

namespace curvista_programs {

// data_<ext>.buf in the current folder, listing its files of one extension, then the editor
// offered on it.
void create_buffer_file();
// A copy of a chosen file without its blank lines, as name_noemptylines.ext.
void remove_empty_lines();
// The time of day in seconds.
void get_time(float &seconds);

} // namespace curvista_programs
