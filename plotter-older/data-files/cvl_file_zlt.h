// The single-peak fit result read back for the plot.
#pragma once

namespace curvista_data_files {

// The single-peak fit result (format 100), the file open on unit 1: the profiles in curves
// 1-4, the peaks in curve 5 and Profile_parameter.
void lecture_fichier_zlt();

} // namespace curvista_data_files
