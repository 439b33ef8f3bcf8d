// gquevalt: the window front end of quevalt. The shell (gquevalt_shell.cpp) keeps the code,
// the settings and the event loop; the form (quevalt_form.cpp) moves the record of
// quevalt_input.h in and out of dialog 101.
#pragma once

#include <string>
#include <vector>

namespace lkrn_gquevalt {

inline constexpr int Form_Dialog = 101;
inline constexpr int Run_Notice_Dialog = 105;
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;

enum Command : int {
    Cmd_Run = 40002,
    Cmd_Help = 40003,
    Cmd_Quit = 40004,
    Cmd_New = 40005,
    Cmd_Open = 40006,
    Cmd_Bvs_Files = 40007,
    Cmd_Save = 40008,
    Cmd_Save_As = 40009,
    Cmd_Restraints_File = 40010,
    Cmd_Exit = 40011,
    Cmd_View_Results = 40012,
    Cmd_Import_Cif = 40013,
    Cmd_Summary_File = 40014,
    Cmd_Run_Vesta = 40015,
    Cmd_Edit_Input = 40102
};

// Fields of dialog 101.
enum Field : int {
    F_Code = 1002,
    F_Title = 1004,
    F_Space_Group = 1006,
    F_Distances = 1009,
    F_Restraints = 1011,
    F_Cell = 1012,
    F_Atoms_Grid = 1013,
    F_Distance_Limits = 1014,
    F_Bvs_Grid = 1015,
    F_Tolerance = 1016,
    F_Atom_Count = 1020,
    F_Work_Dir = 1022,
    F_Browse = 1023,
    F_Bvs_Count = 1025,
    F_Map_Bvel = 1028,
    F_Map_Text = 1029,
    F_Map_Bvs = 1031,
    F_Map_None = 1032,
    F_Kst_Grid = 1033,
    F_Kst_Count = 1035,
    F_Soft_Bvs = 1036,
    F_Out_None = 1037,
    F_Out_Xyz = 1038,
    F_Out_Dnsc = 1039,
    F_Restraint_Limits = 1040,
    F_Restraints_File = 1041
};

struct Quevalt_Shell {
    std::string suite_folder;
    std::string tag;
    char separator = '/';
    std::string settings_path;
    std::string vesta;
    std::string code;
    std::string code_path;
    std::string work_dir;
    int check_flag = 0;
    std::string open_name, cif_name, save_name;
    // The code and the job as last read from or written to its file: a run of the job
    // unchanged leaves the user's file as it is.
    std::string file_code;
    std::vector<std::string> file_lines;
};
inline Quevalt_Shell Shell;

// The form.
void Register_Quevalt_Dialogs();
void Reset_Quevalt_Data();
// Reads the code's file into the form; false (with the error shown) when it cannot be read.
bool Load_Quevalt_Input();
void Fill_Quevalt_Dialog();
void Check_Quevalt_Grids();
void Quevalt_Field_Changed(int field);
void Write_Quevalt_LKF();
// Whether the form holds the job as its file was last read or written.
bool Quevalt_Job_Unchanged();
void Import_CIF_To_LKF();

// The shell.
void Read_Quevalt_Command_Line();
void Read_Quevalt_Settings();
void Open_Quevalt_Window();
// One command of the menu or the tool bar; false when it ends the program.
bool Quevalt_Command(int command);
void Quevalt_Push_Button(int field);
void View_Quevalt_File(const std::string &extension, const std::string &file = {});
// Runs the program on the job and waits; false, with the reason shown, when it could not
// start or stopped.
bool Run_Quevalt(const std::string &program);
void Open_Quevalt_Vesta();
int gquevalt_main();

// The code path and the code of a name cut at a point of its last component: the first one
// (command line) or the last one (dialogs).
void Split_Quevalt_Name(const std::string &name, bool at_first_dot, std::string &code_path,
                        std::string &code);

} // namespace lkrn_gquevalt
