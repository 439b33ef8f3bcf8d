// The plot graphics file reader.
#pragma once

#include <string_view>

namespace curvista_result_files {

// kind "TPL": the template tpl_file_name, features into PRF_pattern; otherwise the plot file
// cgf_file_name. The result is success_flag.
void lecture_fichier_cgf(std::string_view kind);

} // namespace curvista_result_files
