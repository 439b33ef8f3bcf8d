// The backing bitmap of the main window: the start-up picture, the repaint that copies the
// bitmap back and draws the marks of the mouse-edit mode over it, the fitting overlay, the
// caption of printed and exported pictures, and the font sizes of the preferences.
#pragma once

namespace lkrn_plotter {

// Sizes of the preferences are thousandths of the graphics area: a character is size/1000
// wide and twice that high.
float Get_Font_Width(int size);
float Get_Font_Height(int size);

// A new backing bitmap of the window's size with the start-up picture, shown.
void Plot_Empty();
// The window repainted from the bitmap, with the overlay of the mouse-edit mode.
void Plot_Refresh();
// The fitting range, background line and peaks over the plot window given, into whatever
// target is selected.
void Draw_Fit_Overlay(float xmin, float xmax, float ymin, float ymax);
// The overlays of the mouse-edit modes 2 to 4 over the plot window, into whatever target is
// selected.
void Draw_Edit_Overlay(float xmin, float xmax, float ymin, float ymax);
void Draw_Peak_Markers(float xmin, float xmax, float ymin, float ymax);
void Draw_Hkl_Markers(float xmin, float xmax, float ymin, float ymax);
void Draw_Background_Points(float xmin, float xmax, float ymin, float ymax);
// "Curvista-2006 Version: 0.50" in the bottom right corner of the page.
void Draw_Plot_Caption();
// A point marker of radius r (plot units across): two filled ellipses.
void Draw_Point_Marker(float x, float y, float r);

// The whole page with page units, as every drawing routine leaves it.
void Select_Page();
// The plot area with the window as units.
void Select_Plot_Area(float xmin, float xmax, float ymin, float ymax);
// Set while a print or an export draws: the backing bitmap and the window stay as they are.
inline bool Hard_Copy_Drawing = false;
// Creates a new backing bitmap of the window's drawing size and selects it.
void New_Backing_Bitmap();
// Copies the backing bitmap to the main window.
void Show_Backing_Bitmap();

} // namespace lkrn_plotter
