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

// Folders (numor_folders.cpp): a path ending with "/" or a backslash; the trimmed path with "/"
// appended when it ends with neither; the cycle folder name (2014, 3 -> "143"); the
// temporary folder from the environment (never the root).
bool ends_with_separator(std::string_view path);
std::string as_folder(std::string_view path);
std::string cycle_folder(int year, int cycle);
std::string default_temp_dir();

// Numor files on units (numor_locate.cpp). The unit the file is open on, 0 when none.
int unit_of_file(std::string_view file_name);
// The file's unit, rewound when it was open already, else opened for reading; 0 when it
// cannot be opened.
int open_numor_unit(std::string_view file_name, bool &was_open);
bool is_frame_separator(std::string_view line);
// Header and frame lines of a single-crystal numor on its unit (rewound after a success);
// false with the message of the failure.
bool count_lines_on_unit(int unit, std::string_view name, int &header_lines, int &frame_lines);

// Single-crystal readers (numor_sxtal.cpp).
struct Sxtal_Layout {
    std::string_view name;           // searched in the first 4 characters of A 1
    std::string_view format_message; // when it is not there
    bool point_detector_check;       // I 1 value 2 must be 2
    bool blank_scan_is_q;            // a blank scan type becomes "q-scan"
};
// The header blocks (A 1, R 1, A 2, I 1, F 1) of the located list; false at the first
// failure, with its message.
bool sxtal_header(std::span<const std::string> lines, SXTAL_Numor_Type &numor,
                  const Sxtal_Layout &layout);
// Whether a numor's counts (pixels rows) and frame values (values rows) in frames columns fit
// the memory; false, the numor's error set, when the header asks for more.
bool frames_fit(int pixels, int values, int frames);
// counts (pixel_count, columns) and frame_values (angle_count + 3, columns), zero; false (the
// numor's error set) when the header asks for more than the memory holds.
bool allocate_frames(SXTAL_Numor_Type &numor, int columns);
// Column of frame_values from the F block read last (n values; surplus dropped).
void store_frame_values(SXTAL_Numor_Type &numor, std::size_t column, int n);
// Column of counts from the I block read last; false with the counts message.
bool store_frame_counts(SXTAL_Numor_Type &numor, std::size_t column, int frame);
// A frame number as the messages write it (I5, left-adjusted, trimmed).
std::string frame_text(int frame);
void frame_values_error(int frame, int numor);

} // namespace lkrn_raw_data::detail
