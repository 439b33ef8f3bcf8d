// The profile files of single-crystal and pair-distribution refinements.
#pragma once

namespace curvista_result_files {

// The single-crystal reflection list in the plot type chosen, its dialog and its sort by x.
void lecture_fichier_prf_cristal();
void select_plot_type();
void sort_single_crystal_data();
// The G(r) profile and its pairs file, one tick a model distance.
void lecture_fichier_prf_gr();

} // namespace curvista_result_files
