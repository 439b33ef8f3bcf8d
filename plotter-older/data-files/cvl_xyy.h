// The plotter's own multi-pattern .xyy files.
#pragma once

#include <string_view>

namespace curvista_data_files {

// The plotter's own multi-pattern .xyy files: the store is rebuilt to 1000 patterns of 1000
// points and holds the file's patterns alone.
void lecture_fichier_xyy();
// The tab characters of a line.
void get_tab_nb(std::string_view line, int &nb_tabs);

} // namespace curvista_data_files
