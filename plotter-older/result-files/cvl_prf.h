// The refinement program's powder profile files.
#pragma once

namespace curvista_result_files {

// The profile file open on unit 1: its layout from the first two lines, then its reader, the
// x window and the difference and tick rows.
void lecture_fichier_prf();
// The tab-separated layouts (+3, -3) and the old fixed-column one ("3111").
void lecture_fichier_prf_3();
void lecture_fichier_prf_1();

} // namespace curvista_result_files
