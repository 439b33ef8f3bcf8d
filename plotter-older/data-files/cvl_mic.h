// The line-broadening plots and their files.
#pragma once

namespace curvista_data_files {

// The line-broadening plots: data_file_name in format current_format (201 the
// refinement's .mic, 202 .WHP, 203 .ASS, 204 .IPC) as a new pattern, transformed to the plot
// mode (whp_plot, ass_plot) for 201 and 204; the conversions of every pattern held between
// the two plots; the current pattern saved in the plot's layout.
void lecture_mic_file();
void lecture_fichier_kstrmic();
void lecture_fichier_whp_ass();
void lecture_fichier_ipc();
void change_from_whp_to_ass();
void change_from_ass_to_whp();
void save_as_mic_file();

} // namespace curvista_data_files
