// The free-format reader of formats 1 and 16.
#pragma once

namespace curvista_data_files {

// The free-format reader of formats 1 and 16 (the file open on unit 1).
void lecture_fichier_format1();

} // namespace curvista_data_files
