// Kalvue's main window: resources, the event loop, the command dispatcher, the status bar,
// export and print; and the plane view drawn into it (section_view.cpp).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "visualiser/profile_points.h"

namespace lkrn_kalvue {

// Resources.
inline constexpr int Main_Menu = 30001;
inline constexpr int Toolbar_Main = 30101;
inline constexpr int Toolbar_Plane = 30102;
inline constexpr int Toolbar_3D = 30103;
inline constexpr int About_Dialog = 122;
inline constexpr int Circles_Dialog = 103;
inline constexpr int Zone_Dialog = 105;
inline constexpr int Cells_Dialog = 106;
inline constexpr int Group_Dialog = 109;
inline constexpr int Resolution_Dialog = 110;
inline constexpr int Unit_Cells_Dialog_Number = 111;
inline constexpr int ED_Angles_Dialog = 112;
inline constexpr int Dynamic_Dialog = 115;
inline constexpr int Limits_Dialog = 116;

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
// The 3D points rebuilt from the unrotated data, a new bitmap of the window's size, drawn.
void Regenerate_3D_View();
// The message the loop is handling.
const lkrn_winteracter::Win_Message &Kalvue_Current_Message();

// ---- Dialogs (kalvue_dialogs.cpp) -----------------------------------------------------------
// Results of the modal ones: -1 cancelled, 0 closed with OK (the zone axis: 1 no basis).
void Register_Kalvue_Dialogs();
void Resolution_Circles_Dialog();
void Zone_Axis_Dialog(int &result);
void Reciprocal_Cells_Dialog();
void Space_Group_Dialog(int &result);
void Resolution_Wavelength_Dialog(int &result);
void Unit_Cells_Dialog(int &result);
void ED_Plane_Angles_Dialog();
void XYZ_Limits_Dialog(int &result);
// A field change of the modeless dialogs 106, 112 and 115; ends with Draw_3D_View.
void Kalvue_Field_Changed();
void Read_ED_Plane_Grid();
void Read_Cell_Ranges_Grid();
// "Calculate Cell" of dialog 112: the search, then the indices and zone axes into its grid.
void Show_Calculated_Cell();
// A cell as the unit-cells dialog shows it (3f11.5, 3f10.3).
std::string Cell_Line_Text(const lkrn_crystal_metrics::Cell_Type &cell);
void Dynamic_Cell_Dialog();
void Put_Cell_Fields();
void Set_Cell_Field_States();
void Apply_Cell_Change(int &status, std::string &message);

// ---- The profile window (profile_window.cpp) ------------------------------------------------
// Mode 0 the contour map, 1 the surface.
void Plot_Reflection_Profile(const lkrn_vec3::Vec3i &hkl, int mode = 0);
std::string Profile_Title(const lkrn_vec3::Vec3i &hkl);
// The points of the last plot.
const lkrn_visualiser::Profile_Points &Profile_Gathered();

// The status texts.
std::string Cell_Status_Text(const lkrn_crystal_metrics::Cell_Type &cell);
std::string Hkl_Status_Text(int h, int k, int l);

// The export base name (the input file's name without its extension after an Open).
const std::string &Export_Base_Name();

// ---- The plane view (section_view.cpp) ----------------------------------------------------
void Clear_Graphics_Area();
void Draw_Title_Screen();
void Fit_View_Units();
// The units of the last fit on the selected target (window or bitmap), and its black clear.
void Apply_View_Units();
void Clear_To_Black();
// The 3D view drawn into backing_bitmap and copied to the window.
void Draw_3D_View();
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
