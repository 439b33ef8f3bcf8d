// The routines that switch the main window into a plot mode: each writes the mode, resets
// the move mode, updates the status bar, the mouse messages, the cursor, the tool bars and
// the enabled and checked state of a fixed set of menu items. They draw nothing, and the
// drawing and the profile tools call them as well as the window.
#pragma once

#include <optional>
#include <string_view>

namespace lkrn_plotter {

inline constexpr int Toolbar_Start = 30101;
inline constexpr int Toolbar_Single = 30102;
inline constexpr int Toolbar_Multi = 30103;
inline constexpr int Toolbar_Second = 30104;
// The kit's row of the second tool bar.
inline constexpr int Second_Toolbar_Position = 4;

void Set_Menus_Initial();
// Present (whatever its value): the fitting model is kept; absent: it is reset.
void Set_Menus_Single(std::optional<int> keep_fit = std::nullopt);
void Set_Menus_Multi();
void Set_Menus_Graph2DContour();
void Set_Menus_Graph3D();
void Set_Menus_Graph3DSurf();
void Set_Menus_Mouse_Mode(int mode);
// After a remake of the loaded profiles: the PRF file's opening offered, and the X space
// menu's 2theta or TOF by the profiles' scattering variable (neither when they differ).
void Set_Menus_Remade(bool mixed_variables, std::string_view variable);
// A refinement profile shown alone: its fitting, HKL generation and spectral lines are off.
void Set_Menus_Single_Prf();

// The status-bar part that shows the plot mode.
inline constexpr int Status_Plot_Mode = 5;
// The part that shows the point under the cursor, and the current file's point count while
// the cursor is off the plot.
inline constexpr int Status_Point = 2;
// Writes the point count of the current file (the first profile loaded) into that part; blank
// with nothing loaded.
void Show_Point_Count();

} // namespace lkrn_plotter
