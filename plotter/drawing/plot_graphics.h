// The plotter's presentation graphics on the kit's 2D primitives, shared by the 2D plot and
// the generic plots: curves that stay fast at any point count (per pixel column the lowest
// and the highest point, joined column to column, once the points outnumber the columns),
// markers of the style slots, error bars, text in a style of the preferences, scales with
// ticks and numbers, legend keys, and the 3D box with its walls, scales and a shaded grid
// surface. Curves are drawn in plot units inside the plot area; texts, scales, keys and the
// 3D box in page units.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "plotter/state/plot_preferences.h"

namespace lkrn_plotter {

// The colour a fraction f of the way from colour a to colour b, each channel rounded.
int Mix_Colour(int a, int b, double f);

// The kit's marker for a slot's marker type (1 "-none-" gives 0: no marker).
int Marker_Kind(int marker_type);
// Colour, family, style and size of a text style of the preferences.
void Select_Text_Style(const Text_Style &style);

// The part of the ascending x that lies in [xmin, xmax], with one point more on each side
// so that a line leaves the window instead of stopping short of it.
struct Point_Range {
    int first = 0; // 0-based
    int count = 0;
};
Point_Range Points_In_Window(std::span<const float> x, int npts, float xmin, float xmax);

// The pixel columns of the plot area on the selected target (plot units selected).
int Plot_Columns(float xmin, float xmax);

// A curve of the plot window in the colour and width selected: joined points, or per pixel
// column its lowest and highest point when there are more points than columns. y_offset
// is added to every y.
void Draw_Curve_Line(std::span<const float> x, std::span<const float> y, int npts, float xmin,
                     float xmax, float y_offset = 0);
// Markers of the points in the window, only while they are fewer than the pixel columns
// (beyond that the line shows them); size in thousandths of the page.
void Draw_Curve_Markers(std::span<const float> x, std::span<const float> y, int npts, float xmin,
                        float xmax, int marker_type, int size, float y_offset = 0);
// Vertical bars y - e .. y + e at every point of the window.
void Draw_Error_Bars(std::span<const float> x, std::span<const float> y, std::span<const float> e,
                     int npts, float xmin, float xmax);

// A round step for about six scale marks over range, and the text of a mark at v.
double Scale_Step(double range);
std::string Scale_Number_Text(double v, double step);

// Scales along the bottom and the left of the plot area, in page units; the numbers in
// their text styles.
void Draw_X_Scale(float xmin, float xmax, const Text_Style &style);
void Draw_Y_Scale(float ymin, float ymax, const Text_Style &style);

// The title over the plot area in the title style, placed by its position (1: not drawn).
void Draw_Plot_Title(std::string_view text);
// A title at page point (x, y), justified 'L', 'C' or 'R', in the font selected, whose
// characters are width by height: one too long for the page is set smaller, down to half
// that size, and what still does not fit is cut, ending in "...".
void Draw_Fitted_Title(float x, float y, char justify, std::string_view text, float width,
                       float height);
// The x-axis title under the scale and the y-axis title beside the plot area, each in its
// style and placed by its position.
void Draw_Axis_Titles(std::string_view x_text, std::string_view y_text);

// A legend key at page point (x, y): a short line in the line colour and a marker in the
// marker colour.
void Draw_Legend_Key(float x, float y, const Curve_Style &slot);

// ---- 3D views ------------------------------------------------------------------------------

// The rotation drawn: 360 degrees or more in magnitude count as 0, a negative one gets 360
// added. The stored angle stays as the mouse left it.
float Drawn_Rotation(float rotation);
// The elevation drawn, 0 to 45 degrees.
float Drawn_Elevation(float elevation);

// The unit box of a 3D plot (depth u, across v, height h, each 0 to 1), turned by the drawn
// rotation about the vertical and tilted by the drawn elevation, projected orthographically
// onto the plot area of the page. Unturned, v runs across and u goes back.
struct Box3D_View {
    Box3D_View(float rotation, float elevation);
    void page(double u, double v, double h, float &px, float &py) const;
    // Larger is farther from the viewer.
    double depth(double u, double v) const;
    // The edge of constant u nearest the viewer, its left end, and the edge of constant v
    // nearest the viewer (the right one when both are as near).
    double front_u() const;
    double left_v() const;
    double front_v() const;

    double cr = 1, sr = 0, ce = 1, se = 0;
    double x0 = 0, y0 = 0, scale_x = 1, scale_y = 1;
};

// The twelve edges of the box in the colour selected.
void Draw_Box3D_Edges(const Box3D_View &view);
// The floor and the two upright faces behind the data, filled in the greys given (floor,
// face of constant u, face of constant v) and outlined in black.
void Draw_Box3D_Walls(const Box3D_View &view, const std::array<int, 3> &greys);
// Ticks and numbers of lo .. hi along the box edge that starts at (u, v, h) and runs over
// one axis (0 depth, 1 across, 2 height); the numbers stand upright, set off from the edge by
// (dx, dy) page units and justified as given, the ticks half as long the same way.
void Draw_Box3D_Scale(const Box3D_View &view, int axis, double u, double v, double h, float lo,
                      float hi, float dx, float dy, char justify);

// How a surface is drawn, by the kit's option of its surface type.
struct Surface_Look {
    bool fill = true;            // cells filled in the colour of their height
    bool hidden = false;         // cells filled in the background: a hidden-line mesh
    bool mesh = true;            // cell edges in the lattice colour
    bool rows_only = false;      // only the edges along the across axis
    bool mesh_by_height = false; // edges in the colour of their height, nothing filled
};
Surface_Look Surface_Look_Of(int option);
// The height field z (nx by ny, x fastest) over the box: x across, rows going back, each
// height (z - zmin) / (zmax - zmin); low and high are the colours of the lowest and the
// highest cells, lattice that of the mesh, background that of hidden cells. Beyond a few
// hundred cells a side, neighbouring points merge into one node that keeps their highest
// value, so that no peak is lost.
void Draw_Surface3D(const Box3D_View &view, std::span<const float> x, std::span<const float> y,
                    std::span<const float> z, int nx, int ny, float zmin, float zmax,
                    const Surface_Look &look, int low, int high, int lattice, int background);

} // namespace lkrn_plotter
