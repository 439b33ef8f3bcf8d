// The control-file editor vosil: its main window (menu, tool bar, the main dialog with the
// section buttons, a status bar of five parts), the command line, the event loop and the
// dispatch of menu commands, buttons and user tools (vosil_main.cpp).
#pragma once

#include <functional>
#include <span>
#include <string>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

// Resources and their numbers.
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30102;
inline constexpr int Main_Dialog = 181;
inline constexpr int About_Dialog = 102;
inline constexpr int Picture_Field = 1287;

// Section buttons of the main dialog.
inline constexpr int Btn_General = 1002, Btn_Patterns = 1004, Btn_Phases = 1005,
                     Btn_Refinement = 1030, Btn_Constraints = 1457, Btn_Restraints = 1006,
                     Btn_Output = 1008, Btn_Help = 9;

// Menu commands.
inline constexpr int Cmd_New = 40006, Cmd_Open = 40007, Cmd_Close = 40041, Cmd_Save = 40008,
                     Cmd_Save_As = 40009, Cmd_Reload = 40036, Cmd_Print = 40022,
                     Cmd_File_Exit = 40012, Cmd_Exit = 40005, Cmd_Editor_Menu = 40002,
                     Cmd_View_Pcr = 40023, Cmd_View_Out = 40025, Cmd_Unsaved = 40037,
                     Cmd_Tolvane = 40038, Cmd_Orbisect = 40039, Cmd_Kestrand = 40013,
                     Cmd_Pelvaro = 40040, Cmd_User_Defined = 40042, Cmd_First_Tool = 40043,
                     Cmd_Cif = 40015, Cmd_Shelx = 40017, Cmd_Template = 40018,
                     Cmd_Irf_Template = 40045, Cmd_Manual = 40020, Cmd_About = 40021,
                     Cmd_Denscope = 40102;

// The extensions of the Editor menu and their items, in the order the menu is updated.
struct Run_File_Item {
    int command;
    const char *extension;
};
inline constexpr Run_File_Item Run_File_Items[] = {
    {40023, "pcr"}, {40029, "dat"}, {40010, "irf"}, {40011, "shp"}, {40019, "cor"}, {40030, "mic"},
    {40025, "out"}, {40032, "sym"}, {40026, "bac"}, {40024, "sum"}, {40027, "sub"}, {40028, "hkl"},
    {40031, "int"}, {40033, "atm"}, {40034, "dis"}, {40035, "inp"}};

// Registers the editor's menu, tool bar and dialogs with the kit.
void Register_Vosil_Resources();

// The program: args without the program's name; returns the exit status after Exit.
int vosil_main(std::span<const std::string> args);

// Start-up up to the event loop: the command line, the settings, the main window, the tools
// menu, the states and the load of the command line's file.
void Start_Vosil(std::span<const std::string> args);
// One message of the event loop with the change check after it; false after an exit (the
// settings written and the window closed).
bool Handle_Message(int itype, const lkrn_winteracter::Win_Message &message);
// A command or main button while a started program is waited for: true when answered now
// (a program started, or the reason it cannot run), false when it waits for the end.
bool Message_During_Wait(int itype, const lkrn_winteracter::Win_Message &message);
// A menu command (then the user-tool scan), and a button of the main dialog.
bool Menu_Command(int command);
void Main_Button(int button);

void Get_Command_Line_Code(std::span<const std::string> args);
void Open_Main_Window();
void Refresh_Status_Bar();
// The status bar's clock, set again each second until the exit.
void Start_Clock();
// The main window's title: the control file's name, "*" after it while the model differs from
// the file, then the program's title; the title alone without a model.
std::string Window_Title(bool modified);
void Refresh_Title();
void Show_File_Picture();
// Puts the program's own picture back in the main dialog.
void Clear_File_Picture();
void Enable_File_Commands(bool on);
void Enable_Section_Buttons(bool on);
void Build_Tools_Menu();
void Update_Editor_Menu();
void Show_About();
// Opens a page of the editor's help folder.
void Show_Help_Page(const std::string &page);

namespace detail {
// Called once the window is up and the command line's file is loaded; true ends the
// program there (the picture writer of scripts/screenshots).
inline std::function<bool()> Start_Hook;
// True while a message is handled: tests drive the window between messages.
inline bool Handling = false;
} // namespace detail

} // namespace lkrn_vosil
