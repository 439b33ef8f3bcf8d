// The generic-graphics window: a child window with its own menu, tool bar and message loop
// that opens generic data and sequential-results files, draws them by plot type, prints and
// exports them, and returns to the main window on Exit or its close box. Commands return
// status 0, 1 when an open or read failed or was cancelled, -1 when the mode ends.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_plotter {

// How the main window enters the mode: the banner, the open dialog at once, or neither.
inline constexpr int Generic_Banner = 0;
inline constexpr int Generic_Open_Now = -1;
inline constexpr int Generic_Quiet = 1;
void Generic_Graphics_Main(int mode = Generic_Banner);
// The window opened, selected for drawing and the state reset, without its loop.
void Open_Generic_Window();

void Generic_Graphics_Command(int &status);
void Open_Generic_File(int &status);
// format "ps" or "emf" (written as SVG here).
void Export_Generic_Plot(std::string_view format);
void Print_Generic_Plot();
void Redraw_Generic_Plot();
void Draw_Generic_Banner();

// The name a plot is exported under: the chosen file's extension, or ".", replaced by the
// format's.
std::string Generic_Export_Name(std::string_view chosen, std::string_view extension);

// Menu 30004, tool bar 30108 and dialog 175.
void Register_Generic_Window_Resources();

} // namespace lkrn_plotter
