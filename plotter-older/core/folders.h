// Where the plotter lives, where the user last worked, which settings file it reads and how
// large its arrays are (folders.cpp). The suite folder is $KESTRAND, else $HOME/.kss; the
// plotter folder $CURVISTA, else the suite folder.
#pragma once

namespace curvista_folders {

// Once at start-up, before any allocation: folders, settings paths, then the dimensions.
// A directory file that exists but cannot be opened ends the program (the stop exception).
void read_dimensions();
// Max_Patterns, Max_Points and Max_Refl from the settings file's [DIMENSIONS OF ARRAYS]; a
// value missing, unreadable or below 1 takes its default.
void get_dimensions_arrays();
// The launcher's last folder becomes the working folder while the launcher runs.
void get_tks_working_directory();
// Entry i of nb_dos_arg from entry i of version: "w…" leaves it, "…(d)" gives d within 0-3,
// anything else 0.
void windows_or_dos_version(int i);

namespace detail {
// Whether a process of this name runs (by /proc/<pid>/comm).
bool process_running(const char *name);
} // namespace detail

} // namespace curvista_folders
