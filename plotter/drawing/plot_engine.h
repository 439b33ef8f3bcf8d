// The plot engine: every change of what the main window shows ends in Plot_ReMake (the
// extents of the loaded profiles recomputed, then drawn) or Plot_Draw (drawn again over the
// present window) into the backing bitmap, which is then copied to the window.
#pragma once

namespace lkrn_plotter {

// Redraws the picture of the present plot mode.
void Plot_Draw();
// Extents, plot window, difference and tick rows of the loaded profiles, then the 2D plot;
// only in the modes "none", "single" and "multi".
void Plot_ReMake();
// The x extents only (step 4 of Plot_ReMake), nothing drawn.
void Reset_X_Extent();
// The common x range of the profiles with the excluded regions at their ends removed;
// empty when xmax <= xmin.
void Excluded_X_Range(float &xmin, float &xmax, bool &empty);
// The y window fitted to the observed points strictly inside the x window; not drawn.
void Autoscale_Y_Window();
// The 2D plot of profiles 1 to n over the window given, into a new backing bitmap.
void plot_graph2d(int n, float xmin, float xmax, float ymin, float ymax);
// The reflection-tick rows of phases within a difference span (at most 16 phases kept).
void Set_Tick_Rows(float span, int phases);

} // namespace lkrn_plotter
