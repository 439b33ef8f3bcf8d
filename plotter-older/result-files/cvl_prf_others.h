// The profile files of four other refinement programs.
#pragma once

namespace curvista_result_files {

// The other programs' profile files, the file open on unit 1: JANA (102), RIETAN (103),
// DEBVIN (104), XND (106, with its .hkl beside it when there is one).
void lecture_fichier_jana2000_2006_prf();
void lecture_fichier_rietan2000_pat();
void lecture_fichier_debvin_gra();
void lecture_fichier_xnd();

} // namespace curvista_result_files
