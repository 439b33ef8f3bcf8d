// gorbisect: the window front end of orbisect. The shell (gorbisect_shell.cpp) keeps the
// event loop and the runs; the form (smb_form.cpp) moves Smb_Data in and out of dialog 101.
#pragma once

#include <string>

namespace lkrn_gorbisect {

inline constexpr int Form_Dialog = 101;
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;

enum Command : int {
    Cmd_Run = 40002,
    Cmd_Help = 40003,
    Cmd_Quit = 40004,
    Cmd_New = 40005,
    Cmd_Open = 40006,
    Cmd_Obr_Files = 40007,
    Cmd_Save = 40008,
    Cmd_Save_As = 40009,
    Cmd_Kq_Files = 40010,
    Cmd_Exit = 40011,
    Cmd_View_Results = 40012,
    Cmd_Edit_Input = 40102
};

enum Field : int {
    F_Code = 1002,
    F_Title = 1004,
    F_Space_Group = 1006,
    F_Kvec_Grid = 1007,
    F_Zone_Label = 1012,
    F_Atoms_Grid = 1013,
    F_Polar = 1015,
    F_Axial = 1016,
    F_Cell = 1017,
    F_Atom_Count = 1020,
    F_Work_Dir = 1022,
    F_Browse = 1023,
    F_Full_Pir = 1025,
    F_Sublattices = 1026
};

// The form.
void Register_Smb_Dialog();
void Put_Smb_Data();
void Check_Smb_Fields();
void Atom_Count_Changed(int field);
void New_Smb_Data();

// The shell.
void Read_Smb_Argument();
void Open_Irreps_Window();
// One command of the menu or the tool bar; false when it ends the program.
bool Irreps_Command(int command);
void Irreps_Push_Button(int field);
// Runs the program on the job and waits; false, with the reason shown, when it could not
// start or stopped.
bool Run_Orbisect(const std::string &program);
void View_Result_File(const std::string &extension);
// Open and save with their messages shown in boxes.
// Reads the job file into the form; false (with the reason shown) when it is no job.
bool Open_Smb_File();
void Save_Smb_File();
int gorbisect_main();

// The file name (path up to a point of its last component: the first one on the command
// line, the last one in the dialogs) and the code (its part after the last separator).
void Split_Smb_Name(const std::string &name, bool at_first_dot, std::string &file_name,
                    std::string &code);

} // namespace lkrn_gorbisect
