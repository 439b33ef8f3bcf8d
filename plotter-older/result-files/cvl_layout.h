// The plot-layout file.
#pragma once

#include <string>

namespace curvista_result_files {

// The look of the plot and the list of its data files, which the open command reads again.
// save_as_cvl asks for the name; lecture_fichier_cvl reads data_file_name, success_flag the
// result and message_text the last line attempted.
void save_as_cvl();
void lecture_fichier_cvl();

namespace detail {
// The frame-features value of both files: 1, 6 (x copied to y) or 10 numbers, bad sizes and
// thicknesses replaced by the defaults. False, success_flag 0, on another count or a bad
// number.
bool read_frame_features(const std::string &value);
} // namespace detail

} // namespace curvista_result_files
