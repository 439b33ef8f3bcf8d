// GSAS powder data files.
#pragma once

namespace curvista_data_files {

// GSAS files, one pattern a bank.
void read_gsas();

} // namespace curvista_data_files
