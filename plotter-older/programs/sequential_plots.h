// Plots of a sequential refinement's results (sequential_plots.cpp): one point per data file
// of the series, for a refined parameter of the .SEQ file, one reflection of the merged HKL or
// MIC file, or one distance of the merged DIS file; stepping to the next reflection or
// distance replots.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_programs {

// The state of the sequential curves.
inline int seq_file_count = 0;
inline int seq_reflection_count = 0, seq_reflection_index = 0;
inline std::string seq_quantity = "intensity";
inline std::vector<std::string> seq_distance_labels;
inline int seq_distance_count = 0, seq_distance_index = 0;
inline bool x_is_file_order = false, sigma_shown = false;
inline bool seq_hkl_mode = false, seq_dis_mode = false, seq_mic_mode = false;
inline bool seq_loaded = false;
inline bool skip_background = true;
inline bool seq_dialog_ok = false;
// The width of the last curve-selection dialog, in dialog units.
inline int seq_dialog_width = 0;

// The limits of the readers: curves and blocks after the first-curve rebuild, labels.
inline constexpr int Max_Sequential = 1000;

inline constexpr int Plot_Seq_Command = 919, Plot_Seq_Hkl_Command = 920, Plot_Seq_Dis_Command = 921,
                     Plot_Seq_Mic_Command = 922;
inline constexpr int Hkl_Previous = 2013, Hkl_Next = 2014, Dist_Previous = 2018, Dist_Next = 2019;

// "seq", "hkl", "dis" or "mic": the file dialog, then its reader; chosen, when given, runs
// once a file is chosen (a cancelled dialog leaves everything as it was).
void select_ksseq_file(std::string_view kind, const std::function<void()> &chosen = {});

// The .SEQ file of seq_file_name.
void lecture_seq_file();
void dialog_box_select_files_seq(int curves);
void skip_background_box();

// The merged HKL file: the reflection list, its dialog and the chosen reflection's values.
// The phase is the suffix "_p.hkl" or "?".
void lecture_ksseq_hkl_list(std::string_view phase);
void hkl_list_dialog_box(std::string_view phase);
void read_ksseq_hkl_file();

// The merged MIC file.
void lecture_seq_mic(std::string_view phase);
void mic_hkl_list_dialog_box(std::string_view phase);
void read_ksseq_mic_file();

void plot_following_hkl(int step);

// The merged DIS file.
void lecture_seq_dist(std::string_view phase);
void seq_dist_list_dialog_box(std::string_view phase);
void read_seq_dis_file();
void plot_next_dist(int step);

// True when the id is one of these commands.
bool sequential_plot_command(int id);

} // namespace curvista_programs
