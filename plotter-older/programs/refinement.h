// The refinement runs of the older plotter (refinement.cpp): the Run command on a control
// file, the actions after the run (plot the profile file, open an editor, start the
// structure viewer), Redo's refinement share and the reader of the status file kestrand.tmp.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_programs {

// What the window supplies at start-up: calls up into the window, which links this folder. An
// empty one stops the program (core/hooks.h).
struct Refinement_Hooks {
    // Toggles a tool bar button pair ("prf", "hkl", "dist").
    std::function<void(std::string_view pair)> modif_toolbar;
    // Enables or greys a menu entry.
    std::function<void(int id, bool enabled)> menu_enable;
};
Refinement_Hooks &refinement_hooks();

// Redo's share of a run started from a .new file: the copy is made again before the rerun.
inline bool redo_copy_new = false;
inline std::string redo_copy_source, redo_copy_target;
// What the control file's NPATT line said of the last run.
inline bool pcr_multi_pattern = false;
inline int pcr_pattern_count = 0;
// The control file as chosen, and the structure viewer's file.
inline std::string chosen_path;
inline std::string viewer_file;
inline bool refinement_io_ok = false;

inline constexpr int Run_Command = 917;
inline constexpr int Ks_Studio_Button = 2020;
inline constexpr int Reload_Rietveld_Entry = 703;

// The last-run file in the suite folder, as the GUI refinement program writes it.
std::string last_run_file();
// The working folder of the last run; says so when the suite folder is not defined.
void working_folder_from_last_run();
// Starts the list in the working folder, waiting when asked; false when it could not start
// (no message).
bool spawn_quietly(const std::vector<std::string> &words, bool wait);

// The Run command: choose a control file, find its data file, record the run, start the
// refinement program, wait, and then after_kestrand. before_run, when given, runs once every
// file is chosen, so that a dialog left by Cancel changes nothing.
void run_kestrand(const std::function<void()> &before_run = {});
// 1 for a normal end, -1 for an interruption or any other text, 0 while the file is
// missing or waiting.
int lecture_kestrand_tmp();

void after_kestrand();
// The control file and profile file of the last run; refinement_io_ok says whether found.
void get_dernier_fichier_pcr();
// Plots the profile file data_file_name when it exists; refinement_io_ok says whether it was.
void trace_dernier_fichier_prf();
// "auto" after a run, "manu" from the button.
void launch_ks_studio(std::string_view mode);

// Redo of a refinement: the .new copy again, the rerun, and the after-run actions.
void redo_run();

// True when the id is one of these commands.
bool refinement_command(int id);

} // namespace curvista_programs
