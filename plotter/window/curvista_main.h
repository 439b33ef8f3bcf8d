// The plotter's main program: the command line (a file to open, then the window's width and
// height), configuration, folders and preferences, the main window with its menu, tool bar
// and status bar, the file named on the command line, then the one message loop until the
// main-window handler ends the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lkrn_plotter {

// The start-up up to the message loop, from the program's arguments (without the program's
// name).
void Curvista_Start(const std::vector<std::string> &arguments);
// init_configure with the kit's system and the present folder; an unknown system is boxed
// before the program stops.
void Configure_Plotter();
// Opens the file named on the command line by its extension.
void Open_Command_Line_File(const std::string &name);
// Serves the messages of every window until the program ends.
void Curvista_Message_Loop();
int curvista2006_main(int argc, char **argv);

// Picture runs ("--screenshots"): a main-window command as its menu sends it; steps run one
// after the other inside the loop of the window that a command then opens, each once that
// loop waits; and a message queued for that loop as its window would send it.
void Main_Window_Command(int id);
void Run_In_Loop(std::vector<std::function<void()>> steps);
void Post_Message(int itype, int win, int value1, int value2 = 0);
// The 2D-detector mode's pictures into a folder, which the program installs (the mode lies
// above this library); how many were written. A picture run without it stops with
// Detector_Pictures_Missing before it writes any picture.
inline int (*Detector_Pictures)(const std::string &folder) = nullptr;
inline constexpr const char *Detector_Pictures_Missing =
    "Fault: /curvista2006_main/ Detector_Pictures not set";

// What the start-up read: the cleaned file name and the window size it chose.
struct Start_Up_Type {
    std::string command_line_file; // 256
    int window_width = 0;
    int window_height = 0;
    std::string start_folder; // 512
    bool opened_from_command_line = true;
};
inline Start_Up_Type Start_Up;

} // namespace lkrn_plotter
