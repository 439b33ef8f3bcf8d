// gsiftora: the window front end of siftora. The shell (gsiftora_shell.cpp) keeps the names,
// the status and the event loop; the form (siftora_form.cpp) moves the job of red_job.h in
// and out of dialog 102.
#pragma once

#include <string>
#include <vector>

namespace lkrn_gsiftora {

inline constexpr int Form_Dialog = 102;
inline constexpr int About_Dialog = 104;
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;

enum Command : int {
    Cmd_New = 40002,
    Cmd_Open = 40003,
    Cmd_Save = 40005,
    Cmd_Print = 40006,
    Cmd_Exit = 40007,
    Cmd_Run = 40008,
    Cmd_View_Final = 40009,
    Cmd_Manual = 40010,
    Cmd_About = 40011,
    Cmd_View_Out = 40012,
    Cmd_View_Red = 40013,
    Cmd_View_Rej = 40014,
    Cmd_View_Int = 40015
};

enum Field : int {
    F_Title = 1002,
    F_Code = 1004,
    F_Cell = 1006,
    F_Space_Group = 1008,
    F_Reflection_File = 1011,
    F_Browse = 1012,
    F_Format = 1014,
    F_Wave = 1016,
    F_Friedel = 1017,
    F_Transf = 1019,
    F_Kvec = 1021,
    F_Domain = 1022,
    F_Powder = 1024,
    F_Twin = 1025,
    F_Twin_Name = 1027,
    F_Twin_Type = 1030,
    F_Twin_Spg = 1032,
    F_Diffractometer = 1034,
    F_Domains = 1037,
    F_Domain_Grid = 1038,
    F_UB = 1042,
    F_UB_Trf = 1043,
    F_Scale = 1045
};

struct Siftora_Shell {
    std::string tag;
    char separator = '/';
    std::string working_folder;
    std::string start_folder;
    std::string suite_folder;
    int status = 0;
    // The job as the form showed it when it was last opened or saved (blank before): a run
    // of other fields asks first whether they are to be saved.
    std::vector<std::string> saved_lines;
};
inline Siftora_Shell Shell;

// The form.
void Register_Siftora_Dialogs();
void Put_Red_Fields();
void Check_Red_Fields();
// The job's file lines as the form holds it now, read without a box; false when a field
// cannot be read.
bool Red_Lines_Of_Form(std::vector<std::string> &lines);
void Red_Field_Changed(int left, int entered);

// The shell.
void Open_Siftora_Window();
// A command of the menu or the tool bar.
void Run_Siftora(int command);
void Siftora_Push_Button(int field);
void View_Text_File(const std::string &extension, const std::string &file = {});
// The folder, file name and code of a chosen name (the folder kept with its separator).
void Take_Siftora_Name(const std::string &name);
int gsiftora_main();

} // namespace lkrn_gsiftora
