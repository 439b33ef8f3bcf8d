// Powdraw's window: the main window whose body is dialog 102, its menu, the field handlers and
// the commands (powdraw_window.cpp, powdraw_fields.cpp). Powdraw_Handle acts on one message, so
// that a test can send the messages the loop would take.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_powdraw_window {

inline constexpr int Dialog_Main = 102;
inline constexpr int Menu_Main = 30001;
inline constexpr int Toolbar_Main = 30101;
enum Command : int {
    Cmd_Open = 40002,
    Cmd_Save = 40003,
    Cmd_New = 40004,
    Cmd_Close = 40005,
    Cmd_Save_As = 40006,
    Cmd_Print = 40007,
    Cmd_Exit = 40008,
    Cmd_Calculate = 40009,
    Cmd_Manual = 40011,
    Cmd_About = 40012,
    Cmd_View = 40013,
    Cmd_Template = 40014
};
enum Field : int {
    F_Title = 1002,
    F_Cell = 1004,
    F_Spgr = 1013,
    F_Xrays = 1014,
    F_Neutrons = 1015,
    F_Lambda = 1017,
    F_UVWX = 1018,
    F_Range = 1019,
    F_Bkg = 1023,
    F_Supercell_Grid = 1028,
    F_Distortion = 1031,
    F_Natoms = 1033,
    F_Atoms = 1034,
    F_Save_Atoms = 1036,
    F_Supercell = 1037,
    F_Ls = 1038,
    F_Gs = 1039,
    F_Work_Dir = 1042,
    F_Browse = 1044,
    F_Output = 1045,
    F_Save_Reflections = 1046
};

void Powdraw_Open_Window();
// Acts on one message; false when the loop is to end.
bool Powdraw_Handle(int itype, const lkrn_winteracter::Win_Message &m);
int powdraw_main();

void Check_Powder_Fields();
void Put_Powder_Fields();
void New_Powder_Input();
void Write_Powder_LKF();
void Write_Template_LKF();

} // namespace lkrn_powdraw_window
