// The detector's 3D zone view: a zone of an image (a detector frame, or a reciprocal-space
// section in reciprocal view) as a solid surface, height = intensity, turned with the left
// button and brought nearer or farther with buttons 4 and 5 until its window closes.
#pragma once

#include <span>

namespace lkrn_plotter::detector {

// An image of columns x rows values, pixel (i, j) at (j - 1) columns + i (1-based).
struct Zone_Image {
    std::span<const float> values;
    int columns = 0, rows = 0;
};

// The zone dragged, in the image's data units: pixels in detector view, the section's axis
// values in reciprocal view.
struct Zone_Rect {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The values of the section's columns and rows (ascending) in reciprocal view.
struct Section_Axes {
    std::span<const float> x, y;
};

// The zone in whole pixels, 1-based and inclusive, inside the image.
struct Zone_Range {
    int i1 = 1, i2 = 0, j1 = 1, j2 = 0;
    int columns() const { return i2 - i1 + 1; }
    int rows() const { return j2 - j1 + 1; }
};

// Detector view: the limits rounded half away from zero, cut to nx x ny pixels and to the
// image's own extents.
Zone_Range Zone_Pixels(const Zone_Rect &zone, int nx_pixels, int ny_pixels,
                       const Zone_Image &image);
// Reciprocal view: the limits located on the section's axes, inside the section.
Zone_Range Zone_Section(const Zone_Rect &zone, const Section_Axes &axes, const Zone_Image &image);

// Builds the kit's model of the zone: one vertex per pixel, row by row, and one facet per
// cell in material 1 (blue). False, with no facets, when the zone has two columns or rows
// or fewer.
bool Build_Zone_Model(const Zone_Image &image, const Zone_Range &range);
// Three times the largest value of the whole image.
float Zone_Start_Distance(const Zone_Image &image);
// Button 4 brings the eye 5 nearer (10 at least), button 5 5 farther (500 at most).
float Zone_Distance(float distance, int button);

// The view's state between messages: distance, the two turns (degrees) and the pointer.
struct Zone_View {
    float distance = 0;
    float spin = 0, tilt = 30;
    float cx = 0, cy = 0, cz = 0; // the zone's centre, in height halfway up its values
    int last_x = 0, last_y = 0;
    bool turning = false;
};
// A drag to (x, y) pixels in a window of width x height pixels: 180 degrees a width.
void Zone_Turn(Zone_View &view, int x, int y, int width, int height);
void Render_Zone(const Zone_View &view);

// Shows the zone in the OpenGL window and runs its loop until the window closes (window
// becomes -1) or the zone is too small (the window stays open and empty); draw_pane is
// selected again on every return. section: the axes in reciprocal view, null in detector
// view.
void View3D_Zone(const Zone_Image &image, int nx_pixels, int ny_pixels, const Zone_Rect &zone,
                 const Section_Axes *section, int &window, int draw_pane);

// The mode's zone view: the part of the image shown (the frame, or in reciprocal view the
// section on its two axes) inside Zone_Limits, in View3D_Window.
void View3D_Zone();
// Releases the zone view's OpenGL target and closes its window, when it is open.
void Close_View3D_Window();

} // namespace lkrn_plotter::detector
