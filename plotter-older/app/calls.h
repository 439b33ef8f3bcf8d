// The routines of other folders that the commands call, each run directly unless a test has put
// its stand-in in its place (Stand_Ins). The pattern readers show the reading box while they
// read; drawing the plot closes it.
#pragma once

#include <string_view>

#include "plotter-older/core/seam.h"

namespace curvista_app::calls {

// Whether the readers show the reading box; the window's start-up turns it on with the
// dialogs' other links (install_data_dialog_hooks).
inline bool reading_box = false;

void dessin();
void lecture_fichier();
void lecture_mic_file();
void lecture_rietveld_file();
void lecture_fichier_tampon();
void lecture_fichier_cvl();
void lecture_fichier_cgf(std::string_view kind);
void transf_x_space(std::string_view from, std::string_view to);
void save_as_sup_file(int pattern);
void save_as_xy_file(std::string_view origin, std::string_view label, float factor);
void save_as_cgf(std::string_view mode);
void shift_calc(std::string_view axis, float value);
void offset_calc(std::string_view axis, float value, int pattern);
void log_y_scale(std::string_view mode);
void y_q2_scale(std::string_view mode);
void orientation_box();
void calcul_yextrema_range();
void dialog_box_format(curvista_seam::File_Filter &filter);
void dialog_box_format_raw_data(curvista_seam::File_Filter &filter);
void select_rietveld_format(curvista_seam::File_Filter &filter);
void soustraction(std::string_view origin);
void fit_single_peak_procedure(std::string_view origin);
// The zoom command of the plot menu; true when the command was one of these.
bool other_command(int command_id);

} // namespace curvista_app::calls
