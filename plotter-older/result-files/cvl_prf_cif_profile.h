// The powder CIF of a refinement.
#pragma once

namespace curvista_result_files {

// The powder CIF: the diffractogram blocks of data_file_name counted (several:
// multi_pattern_profile, the next call reads the first), then the next block read into curves
// 1-4. Time-of-flight reflections are listed by d and shown only while x is d: the two
// switches exchange the time and d columns.
void lecture_fichier_cif_profile_nb_pattern();
void lecture_fichier_cif_profile();
void passage_tof_d_cif();
void passage_d_tof_cif();
// Binary GSAS profiles are not read.
void lecture_fichier_binaire_gsas();

} // namespace curvista_result_files
