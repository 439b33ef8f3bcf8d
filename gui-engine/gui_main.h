// The window program wkstr: the main window with its text pane and plot pane, the command
// line (a control file and an optional data file, or a sequential series), the Load, Run,
// Mode, Edit PCR and Exit commands, the plot pane's zoom, and the working-directory file
// that the plotters read (gui_main.cpp).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace lkrn_gui_main {

// The main window's menu and its commands.
inline constexpr int Main_Menu = 30001;
inline constexpr int Cmd_Load = 40001, Cmd_Run = 40003, Cmd_Exit = 40004, Cmd_Sequential = 40005,
                     Cmd_Normal = 40006, Cmd_Edit_Pcr = 40007;
// The channel of the working-directory file while it is read or written.
inline constexpr int Working_Directory_Unit = 33;

// The front end's module data, for the life of the process.
struct Gui_State_Type {
    std::string Os_Tag;        // "UNIX" here; blank before detection
    char Path_Separator = ' '; // as the kit reports it
    std::string Suite_Folder;  // with its separator, or blank
    std::string Working_Directory_File;
    std::string Dimension_File;
    bool Working_File_Open = false;
    float Window_Size_Fraction = 0.7f;
    std::string Working_Directory; // with its separator, or blank
    bool Run_Done = false;
    std::string Sequential_Command_Line;
    // The zoom rectangle in the plot pane's graphics units.
    bool dragging = false;
    float x0 = 0, y0 = 0, xl = 0, yl = 0;
};
inline Gui_State_Type Gui_State;

namespace detail {
// Called once the window is up and the command line's run is done, before the first
// message; true ends the program there (the picture writer of scripts/screenshots).
inline std::function<bool()> Start_Hook;
// True while the command line or a message of the main loop is handled (a run included);
// the tests drive the window between them.
inline bool Handling = false;
} // namespace detail

// The program: args without the program's name. Returns the exit status: 0 after Exit, the
// stop's status (not 0) after a fatal error, whose box was shown.
int Gui_Main(std::span<const std::string> args);

// Folder (up to and including the last separator, blank without one) and name (the rest,
// without trailing blanks) of a path.
void Split_Path(std::string_view path, std::string &name, std::string &folder);
// The Run command: the banner and one run of the current control file, or the series in
// sequential mode.
void Run_Refinement_Gui();

struct Run_File_Choice {
    bool cancelled = false;
    int job = 0;
    std::size_t dot = std::string::npos;
    int status = 0;
};
// The Load command's choice of the control file (and the data file when it needs one).
void Select_Run_Files(Run_File_Choice &choice);

} // namespace lkrn_gui_main
