// Kalvue's main window: resources, the event loop, the command dispatcher, the status bar,
// export and print; and the plane view drawn into it (section_view.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_kalvue {

// Resources.
inline constexpr int Main_Menu = 30001;
inline constexpr int Toolbar_Main = 30101;
inline constexpr int Toolbar_Plane = 30102;
inline constexpr int Toolbar_3D = 30103;
inline constexpr int About_Dialog = 122;

// Commands (Kalvue_Command): menu items and tool-bar buttons of one number are one command.
enum Kalvue_Command : int {
    Cmd_About = 40005,
    Cmd_Help = 40006,
    Cmd_Open = 40007,
    Cmd_Export_PS = 40008,
    Cmd_Export_Vector = 40009,
    Cmd_Close = 40010,
    Cmd_Circles = 40012,
    Cmd_I_Obs = 40013,
    Cmd_I_Calc = 40014,
    Cmd_I_Diff = 40017,
    Cmd_Editor_File = 40018,
    Cmd_Unit_Cells = 40019,
    Cmd_Space_Group = 40020,
    Cmd_D_Min = 40021,
    Cmd_List_Reflections = 40022,
    Cmd_ED_Angles = 40023,
    Cmd_Dynamic_Cell = 40024,
    Cmd_XYZ_Limits = 40025,
    Cmd_Determine_Cell = 40027,
    Cmd_View_B = 40101,
    Cmd_View_C = 40102,
    Cmd_View_User = 40103,
    Cmd_Up = 40104,
    Cmd_Observed = 40105,
    Cmd_Absences = 40106,
    Cmd_Print = 40107,
    Cmd_Help_Button = 40108,
    Cmd_Cell_Grid = 40109,
    Cmd_Down = 40110,
    Cmd_Circles_Toggle = 40111,
    Cmd_3D = 40112,
    Cmd_Exit = 40113,
    Cmd_View_A = 40114,
    Cmd_Edit_Input = 40115,
    Cmd_Rotate_Z = 40116,
    Cmd_2D = 40117,
    Cmd_Rotate_XY = 40118,
    Cmd_Zoom = 40119,
    Cmd_Translate = 40120,
    Cmd_New_Centre = 40122,
};

inline constexpr const char *Version = "02.00";
inline constexpr const char *Version_Date = "June - 2013";

// The program: settings, window, loop, settings again.
int kalvue_main(int argc, char **argv);

void Register_Kalvue_Resources();
void Open_Kalvue_Main_Window();
// Step 1 of the loop (reset, title screen, items disabled), then messages until Exit or the
// main window's close; Kalvue_Message handles one message and tells whether the loop ends.
void Kalvue_Event_Loop();
void Kalvue_Loop_Start();
bool Kalvue_Message(int itype, const lkrn_winteracter::Win_Message &message);
// Executes the command in the current message's first value.
void Kalvue_Menu_Command();
// Sets the current message to the command and executes it.
void Kalvue_Run_Command(int command);

void Select_Kalvue_Input_File();
void Show_Cell_Status(const lkrn_crystal_metrics::Cell_Type &cell);
void Show_Space_Group_Status(const lkrn_crystallographic_symmetry::Space_Group_Type &group);
void Show_Hkl_Status(int h, int k, int l);
void Regenerate_Plane_View();

// The status texts.
std::string Cell_Status_Text(const lkrn_crystal_metrics::Cell_Type &cell);
std::string Hkl_Status_Text(int h, int k, int l);

// The export base name (the input file's name without its extension after an Open).
const std::string &Export_Base_Name();

// ---- The plane view (section_view.cpp) ----------------------------------------------------
void Clear_Graphics_Area();
void Draw_Title_Screen();
void Fit_View_Units();
void Draw_Section_View();
void Draw_Cell_Grid();
void Draw_Section_Spots();
void Draw_Intensity_Spots();
void Draw_Absent_Spots();
void Draw_Resolution_Circles();
void Draw_Axes_Key();
void Draw_Caption(std::string_view text);
// The caption drawn last.
const std::string &Section_Caption();
// The intensity level (1 to 18) of a value, given the lowest one and the step.
int Intensity_Level(float value, float v_min, float step);

} // namespace lkrn_kalvue
