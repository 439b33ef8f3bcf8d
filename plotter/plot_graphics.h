// The plotter's presentation graphics on the kit's 2D primitives, shared by the 2D plot and
// the generic plots: curves that stay fast at any point count (per pixel column the lowest
// and the highest point, joined column to column, once the points outnumber the columns),
// markers of the style slots, error bars, text in a style of the preferences, scales with
// ticks and numbers, and legend keys. Curves are drawn in plot units inside the plot area;
// texts, scales and keys in page units.
#pragma once

#include <span>
#include <string_view>

#include "plotter/plot_preferences.h"

namespace lkrn_plotter {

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

// Scales along the bottom and the left of the plot area, in page units; the numbers in
// their text styles.
void Draw_X_Scale(float xmin, float xmax, const Text_Style &style);
void Draw_Y_Scale(float ymin, float ymax, const Text_Style &style);

// A legend key at page point (x, y): a short line in the line colour and a marker in the
// marker colour.
void Draw_Legend_Key(float x, float y, const Curve_Style &slot);

} // namespace lkrn_plotter
