// The plot engine: every change of what the main window shows ends in Plot_ReMake (the
// extents of the loaded profiles recomputed, then drawn) or Plot_Draw (drawn again over the
// present window) into the backing bitmap, which is then copied to the window.
#pragma once

namespace lkrn_plotter {

void Plot_ReMake();
void Plot_Draw();
// The y limits of the view fitted to the intensities inside the present x range.
void Focus_Y_Range();

} // namespace lkrn_plotter
