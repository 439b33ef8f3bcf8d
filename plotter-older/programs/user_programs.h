// The user programs of the settings file (user_programs.cpp): most are simply started; EXPO
// gets its configuration pointed at the working folder, and the summing, INEL and
// refinement-like programs are waited for and their result plotted.
#pragma once

#include <functional>

namespace curvista_programs {

// What the rest of the plotter supplies for the loads after a run.
struct Run_Hooks {
    // The window's reader, with its reading box: reads data_file_name in current_format and
    // sets success_flag. Empty, the program stops (core/hooks.h).
    std::function<void()> lecture_fichier;
};
Run_Hooks &run_hooks();

// Whether the data file held is an MPD one, for the summing program's exchange file.
bool mpd_file_loaded();

// User program u, 1 to 12.
void run_progr(int u);

} // namespace curvista_programs
