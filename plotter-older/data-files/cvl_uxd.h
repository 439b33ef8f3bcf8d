// Bruker scans and the constant-time normalisation of multi-scan files.
#pragma once

#include <string_view>

namespace curvista_data_files {

// Bruker scans, the file open on unit 1: the Socabim .UXD reader in mode
// "single" reads the first scan, in mode "multi" every scan as a pattern numbered from 1.
void data_socabim(std::string_view mode);
void data_baxs_dql();

// The scans of a multi-scan file (formats 56 and 58) brought to their mean counting time per
// point and merged into "<base>_INSTRM10.dat" beside the data file, which is then read in
// their place (not with mode "CMD"). The report window stays until the next call.
void constant_time_normalization(std::string_view mode);

} // namespace curvista_data_files
