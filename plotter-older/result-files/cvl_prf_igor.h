// The refinement program's profile file in IGOR text form.
#pragma once

namespace curvista_result_files {

// The IGOR text form, after its first line.
void lecture_fichier_prf2();

} // namespace curvista_result_files
