// The mouse over the main window's 2D plot: the cursor read-out, the rubber-band zoom, the
// reflections under the cursor with their labels and the clipboard copy, the pointed profile,
// the spectral lines and the drag mode. The arithmetic of each gesture is a plain function of
// the state; the handlers only convert the cursor and feed it.
#pragma once

#include <array>
#include <span>
#include <string>

namespace lkrn_plotter {

// The found list, label list and both stored sets hold this many reflections.
inline constexpr int Max_Found_Reflections = 28;
using Found_List = std::array<int, Max_Found_Reflections>;

// A stored set of reflections found under the cursor.
struct Found_Set {
    Found_List list{};
    bool not_empty = false;
};

struct Mouse_State_Type {
    // Rubber band, spectral lines and the excluded-region band: 1 while the left button is
    // held. Positions in graphics units.
    int band_state = 0;
    float band_start_x = 0, band_start_y = 0;
    float band_prev_x = 0, band_prev_y = 0;
    bool cursor_in_plot = false;
    int found_count = 0;
    Found_List found{};
    bool changed = false, cleared = false;
    Found_Set stored_prf, stored_hkl;
    std::array<std::string, Max_Found_Reflections> labels;
    std::string x_text, y_text, n_text, pointed_text;
    // Drag mode, in plot units.
    bool dragging = false;
    float drag_prev_x = 0, drag_prev_y = 0;
    // 3D views, graphics units.
    bool turning = false;
    float turn_prev_x = 0, turn_prev_y = 0;
};
inline Mouse_State_Type Mouse_State;

// A plot window: x and y limits in plot units.
struct Plot_Window {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
// The window of the last drawing (the plot area), and the present view window.
Plot_Window Drawn_Window();
Plot_Window View_Window();

// Graphics units (the page, 1200 x 800) to plot units of a window drawn in the plot area,
// and back.
void Graphics_To_Plot(const Plot_Window &w, float gx, float gy, float &x, float &y);
void Plot_To_Graphics(const Plot_Window &w, float x, float y, float &gx, float &gy);
// The cursor of the current mouse message in graphics units of the main window.
void Cursor_Graphics(float &gx, float &gy);

// A press and release of these x are a click, not a box: |x1 - x2| <= tolerance.
bool Is_Click(float x1, float x2, float tolerance);
// The window spanned by a box from (x1, y1) to (x2, y2), whichever way it was drawn.
Plot_Window Band_Window(float x1, float y1, float x2, float y2);
// The whole data range with 5 % margins above and below (right button, "calculation").
Plot_Window Data_Window_With_Margins();
// The status texts of a cursor inside the plot: " N= " point, " X= " x, " Y= " y.
struct Readout {
    std::string n, x, y;
};
Readout Cursor_Readout(float x, float y);
// The view moved opposite to the mouse by half its displacement from (px, py) to (x, y).
void Drag_View(float px, float py, float x, float y);

// The 2theta where the same d-spacing lies with the target wavelength; 180 for a line that
// cannot exist.
float Convert_2theta_Wavelength(float two_theta, float source, float target);

// Reflections of the PRF profile and of the HKL generation under the cursor (plot units);
// each updates its stored set.
void Search_PRF_Refl(float x, float y, bool &changed, bool &cleared, int &count, Found_List &found);
void Search_HKLGen_Refl(float x, float y, bool &changed, bool &cleared, int &count,
                        Found_List &found);
// The profile whose curve is vertically nearest the cursor; 0 when none covers x.
int Search_Pointed_Pattern(float x, float y);
// "Pointed Pattern " and p as I4.
std::string Pointed_Pattern_Text(int p);

// The clipboard block of reflections list(1..n) of the PRF profile, the last one first, and
// the new text of field 1264 from the block and the previous text.
std::string Clipboard_Block(int n, std::span<const int> list);
std::string Clipboard_Text(const std::string &block, const std::string &previous);
// Adds the reflections to the clipboard dialog 128, loading it on first use.
void Show_Reflections_Clipboard(int n, std::span<const int> list);

void MouseMovement_Default();
void MouseMovement_DragPlot();

// Dialog 128 registered with the kit.
void Register_Mouse_Resources();

} // namespace lkrn_plotter
