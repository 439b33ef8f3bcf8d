// denscope's main window: its resources, start-up, the command handlers, the exit sequence
// and the message loop (denscope_window.cpp), the run of fourier (fourier_run.cpp) and the
// message boxes (message_boxes.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/winteracter.h"

namespace lkrn_denscope {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int About_Dialog = 113;
inline constexpr int Running_Dialog = 107;
inline constexpr int Input_Dialog_Number = 116;

// Commands.
inline constexpr int Cmd_Fourier_Program = 40005;
inline constexpr int Cmd_Exit = 40007;
inline constexpr int Cmd_Output_Fourier = 40008;
inline constexpr int Cmd_Atoms = 40009;
inline constexpr int Cmd_Title = 40010;
inline constexpr int Cmd_Edit = 40011;
inline constexpr int Cmd_Reflections = 40012;
inline constexpr int Cmd_Cell = 40013;
inline constexpr int Cmd_Space_Group = 40014;
inline constexpr int Cmd_Fourier_Procedure = 40015;
inline constexpr int Cmd_About = 40016;
inline constexpr int Cmd_Data_Files = 40017;
inline constexpr int Cmd_List = 40019;
inline constexpr int Cmd_Scan_Peaks = 40020;
inline constexpr int Cmd_Calculations = 40021;
inline constexpr int Cmd_Plot = 40022;
inline constexpr int Cmd_Quit = 40024;
inline constexpr int Cmd_New = 40025;
inline constexpr int Cmd_Open = 40026;
inline constexpr int Cmd_Save = 40027;
inline constexpr int Cmd_Print_File = 40028;
inline constexpr int Cmd_Help = 40029;

void Register_Denscope_Resources();
// Opens the kit and the main window, sets the command states, the date, the palette and
// the settings.
void Init_Denscope_Configuration();
void Draw_Main_Banner();
void Reset_Graphics_Area();

void New_Input_File();
// tab 0: the Title command.
void Edit_Input_Section(int tab);
// Asks for the file name (and the reflections file when none is set) and writes the record.
void Save_Input_File();
void Show_About_Box();
void Show_Help_File();

// The input dialog on a tab (0: its initial state); sets the cancel flag when cancelled
// and the modified flag when accepted.
void Input_Dialog(int tab);
void Register_Input_Dialog();
// The pages' handlers: the first letter of the action word chooses "init", "write" (record to
// page), "read" (page to record, with checks), "modify" and "button".
void Data_Files_Tab(std::string_view action);
void Cell_Tab(std::string_view action);
void Space_Group_Tab(std::string_view action);
void Fourier_Tab(std::string_view action);
void Atoms_Tab(std::string_view action);
void Reflections_Tab(std::string_view action);
void Peaks_Tab(std::string_view action);
void List_Tab(std::string_view action);

// Runs fourier on the input file and waits; View_Fourier_Output shows its listing,
// Print_Fourier_File prints a chosen text file.
void Run_Fourier_Program();
void View_Fourier_Output();
void Print_Fourier_File();
// The binary map a run of the input file writes: its name up to its last "." + "bin".
std::string Run_Map_Name(const std::string &input_file);
// The map a run of the job writes: the name its "File bin" line gives, else Run_Map_Name's.
std::string Job_Map_Name(const std::string &input_file);

// The density map of a file and its window; the map part of the program fills these.
// Loading runs fourier first for source kind 0 when asked, and sets the error flag on
// failure.
void Load_Binary_Map(bool run_first);
void Map_Window();

// One menu command as the loop dispatches it.
void Denscope_Command(int command);
// The exit sequence; true when it ended the program.
bool Denscope_Exit();
// Start-up with the command-line arguments (without the program's name), then the loop.
// The message boxes behind Error_Message, Info_Message and Question_Message; the start
// installs them.
void Install_Message_Boxes();
void Denscope_Start(const std::vector<std::string> &arguments);
void Denscope_Loop();
// One message of the loop.
void Denscope_Message(int itype, const lkrn_winteracter::Win_Message &message);
int denscope_main(int argc, char **argv);

} // namespace lkrn_denscope
