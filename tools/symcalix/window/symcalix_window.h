// Symcalix's window: dialog 102 in the main window, the event loop and the actions of its
// buttons, which read the fields, run the calculator (tools/symcalix/) and put back what it
// shows.
#pragma once

#include "gui-kit/winteracter.h"

namespace lkrn_symcalix {

inline constexpr int Symcalix_Dialog = 102;

enum Symcalix_Field : int {
    F_Symbol = 1008,
    B_Go = 1009,
    F_Setting = 1043,
    F_Generators = 1037,
    B_Generators = 1004,
    F_Number = 1023,
    F_HM_Symbol = 1026,
    F_Hall_Symbol = 1027,
    F_General_Symbol = 1044,
    F_Crystal_System = 1005,
    F_Laue_Class = 1029,
    F_Point_Group = 1030,
    F_Lattice = 1031,
    F_Reduced_Ops = 1024,
    F_Multiplicity = 1025,
    F_Centre = 1028,
    F_Cell_Axes = 1045,
    F_Cell_Angles = 1048,
    R_Full_List = 1032,
    R_Reduced_Set = 1046,
    R_No_Centring = 1047,
    G_Operators = 1034,
    B_Symbol_Operators = 1006,
    B_Metrics = 1051,
    B_Wyckoff = 1002,
    B_Extinctions = 1039,
    B_Orbit = 1040,
    F_Point = 1042,
    F_Output = 1036
};

void Register_Symcalix_Dialog();
void Open_Symcalix_Window();
// The list option picked in the radio group (1 to 3; 0 when none is).
int List_Option();
void Symmetry_Actions(int button);
// One message of the event loop; false on the close request.
bool Symcalix_Message(int itype, const lkrn_winteracter::Win_Message &message);
// The general information of the current group in its fields, grid and output text.
void Put_Group_Information();
int symcalix_main();

} // namespace lkrn_symcalix
