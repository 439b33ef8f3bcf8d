// PANalytical and Philips scans.
#pragma once

#include <string_view>

namespace curvista_data_files {

// PANalytical and Philips scans, the file open on unit 1. The XRDML reader in
// mode "multi" makes every scan of the file a pattern, numbered from 1; the old Philips file
// may hold several blocks, one pattern each.
void data_panalytical_udf();
void data_panalytical_jcp();
void data_panalytical_csv();
void data_panalytical_xrdml(std::string_view mode);
void data_old_philips();
// The choice of counts or counts per second for the file being read: sets data_cps; 0 when
// cancelled.
int dialog_box_cps(std::string_view title);

} // namespace curvista_data_files
