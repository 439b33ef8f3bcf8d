// CPI scans and the Rigaku RINT files.
#pragma once

namespace curvista_data_files {

// CPI scans and the Rigaku RINT text (.txt) and ASCII (.asc) files.
void data_cpi();
void data_rigaku_txt();
void data_rigaku_asc();

} // namespace curvista_data_files
