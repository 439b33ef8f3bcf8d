// The pattern plotter's 2D-detector mode: its window and message loop, the panel of numors
// and frames, the frame and section maps, the omega-scan and cross-section curves, the
// reciprocal-space grid, the UB-matrix dialog, the mouse and the toolbar. Handlers take no
// arguments: each reads the kit's current message (Detector_Message).
#pragma once

#include <array>
#include <optional>
#include <string>

#include "gui-kit/winteracter.h"
#include "library/foundation/vec3.h"
#include "plotter/detector/detector_state.h"

namespace lkrn_plotter::detector {

// Resource numbers.
inline constexpr int Panel_Dialog = 165;
inline constexpr int Progress_Dialog = 166;
inline constexpr int UB_Dialog = 181;
inline constexpr int Mode_Toolbar = 30107;

// The message being handled.
inline int Detector_Message_Type = 0;
inline lkrn_winteracter::Win_Message Detector_Message;

// Entry of the mode (the main window's "Curvista 2D" command); returns when its window closes.
void Graphics_2D_Mode();
// The mode's dialogs and toolbar, registered with the kit.
void Register_Detector_Resources();
// The mode's window opened and set up as on entry, without the loop.
void Open_Detector_Window();
// The year list: "----", then 1973 up to the year given (the latest 99 years at most).
void Build_Year_List(int current_year);
// One message of the mode's loop; false once the mode window is closed.
bool Detector_Dispatch(int itype, const lkrn_winteracter::Win_Message &message);

// Field changes of the panel, instrument selection and the data directory.
void Panel_Field_Changed();
void Allocate_Frame_Arrays();
void Scan_Data_Directory(bool keep_range);

// The panel's push buttons.
void Ihand_Numor_Panel();
void Find_Numor_Index(int numor, int &index);
void Enable_Numor_Controls(bool flag);
void Read_Numor_Range();
// Pixel and frame of the shown numor's first highest count; Cur_Frame follows.
void Find_Highest_Count();
// The grid indices of the first highest grid value; Cur_Frame becomes its section.
void Find_Grid_Maximum();
void Read_UB_Matrix_Dialog();
void Show_Numor_Info();
void Show_Frame_Info();
// The four angles of the current frame, 4F12.4.
std::string Frame_Angles_Text();
// " ===> hkl: (...)" or " => Q-scan: (...) --> (...)".
std::string Reflection_Text(const lkrn_raw_data::SXTAL_Numor_Type &numor);

// The reciprocal-space grid of the current numor, false when there is none to build (no
// step along some axis: the grid is then left as it was); (h, k, l) of pixel (column, row)
// counted from 1 of a frame.
bool Set_Reciprocal_Grid();
// Where the grid's listing goes (the standard output).
inline int Grid_Listing_Unit = 6;
lkrn_vec3::Vec3 Pixel_HKL(int column, int row, int frame,
                          const lkrn_raw_data::SXTAL_Numor_Type &numor);

// Maps and their drawing.
void Plot_Contour_Map();
void Build_Reciprocal_Section();
void Build_Frame_Image();
void Apply_Intensity_Scale(lkrn_dense_matrix::Dense_Matrix<float> &map, int scale);
void Plot_Detector_Frame(float xmin, float xmax, float ymin, float ymax);
// The x and y labels of the frame image in the present view.
std::array<std::string, 2> Frame_Axis_Labels();
// The index ranges of Detector_Image that Plot_Detector_Frame shows for the limits.
void Frame_Index_Range(float xmin, float xmax, float ymin, float ymax, int &i1, int &i2, int &j1,
                       int &j2);

// Curves.
void Compute_Scan_Curves();
void Plot_Scan_Curves();

// Mouse and toolbar.
void Detector_Mouse_Event();
bool Point_In_Plot_Limits(float x, float y);
// The status-bar texts of a pointer at (x, y) in data units, parts 1 to 4; a part left
// empty keeps its text.
std::array<std::optional<std::string>, 4> Cursor_Readout(float x, float y);
void Ihand_Detector_Toolbar();
void Redraw_Detector_View();
// The start texts of the drawing pane.
void Draw_Start_Texts();

} // namespace lkrn_plotter::detector
