// How the older plotter starts a program of its table, a chosen executable, a script or a
// console window (launching.cpp). A start is an argument list, never a shell line: the quoted
// command text is kept only for the Redo tooltip and the log.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_programs {

// What the window supplies at start-up: calls up into the window, which links this folder. An
// empty one stops the program (core/hooks.h).
struct Hooks {
    std::function<void(std::string_view command)> update_toolbar_redo;
    // The quit question: non-zero once the user confirmed and the plotter ends.
    std::function<int()> shutdown_check;
    // The guide of a kind of file to edit ("*.pcr" ...), shown when the help option is on.
    std::function<void(std::string_view kind)> show_guide;
    // A new plot of sequential results (0 refined parameters, 1 reflections, 2 distances,
    // 3 microstructure): extrema, frame and the plot's painter in place of the start screen.
    std::function<void(int kind)> new_sequential_plot;
};
Hooks &hooks();

// The argument list and wait flag that Redo starts again.
inline std::vector<std::string> redo_arguments;
inline bool redo_wait = false;

using Arguments = std::array<std::string, 3>;

// A program setting as a program name: trimmed, without the double quotes or apostrophes
// around it.
std::string unquoted_program(std::string_view setting);
// "\"program\" \"file\"", or "\"program\"" without a file.
std::string quoted_command(std::string_view program, std::optional<std::string_view> file);
// Whether a program setting names something that can run: a bare name is looked up on PATH,
// a path tested as a file.
bool program_exists(std::string_view setting);
// A name relative to the folder of the last chosen file (as is, when that is blank).
std::string in_current_folder(std::string_view name);

// Starts the list (in the working folder when it exists); a failed start is reported with
// the command text. True when it started (and, waited for, ended).
bool start_program(const std::vector<std::string> &arguments, bool wait,
                   std::string_view command_text);
// Keeps the text (256 characters) for the tooltip and the list for Redo. The started
// program is not a refinement, so Redo neither copies a .new file nor runs the after-run
// actions for it.
void set_redo(std::string_view command_text, const std::vector<std::string> &arguments,
              bool wait = false);
// The same for a refinement run and the viewer it starts afterwards: the refinement's
// share of Redo stays as the run set it.
void set_run_redo(std::string_view command_text, const std::vector<std::string> &arguments,
                  bool wait = false);
// The Redo button: the recorded list again.
void redo();

// Starts entry program_number of the table; a console ("D") entry through the script,
// after asking its argument files.
void execute(int program_number, std::string_view program, Arguments &arguments,
             std::optional<std::string_view> file = std::nullopt);
// Writes the console script for the words and gives its path; false (after the message and
// the log lines) when it could not be written.
bool execute_dos_progr(const std::vector<std::string> &words, std::string &script_path);
// Asks the entry's argument files, appends them to the command text and to the list; sets
// dialog_ok 0 at a cancel, which leaves both without any argument.
void get_dos_arguments(int program_number, std::string &command, std::vector<std::string> &words,
                       Arguments &arguments);
// A console entry's start: arguments asked, script written, script started.
bool start_console_program(int program_number, std::string &command,
                           std::vector<std::string> &words, Arguments &arguments,
                           bool wait = false);

// "exe", "bat" or "cmd".
void select_exe_file_to_run(std::string_view kind);
// The terminal and the calculator of the settings, in the working folder, not waited for.
void open_dos_window();
void run_calculator();
void get_environment_variables();

} // namespace curvista_programs
