// The reflection highlights and the label box that the mouse draws over the 2D plot: drawn
// on the main window only, so that the next repaint from the backing bitmap removes them.
#pragma once

#include <span>
#include <string>

namespace lkrn_plotter {

// The ticks of the listed reflections of the PRF profile (1-based indices), each in its own
// phase's row; count 0 leaves the window untouched.
void Highlight_Prf_Reflections(int count, std::span<const int> refl);
// The listed HKL markers (1-based) from the window's lower y to their tops.
void Highlight_Hkl_Markers(int count, std::span<const int> marks);

// The label box at a data point (x, y): maxlen x 6 page units wide, nlines x 20 high, line 1
// at the bottom.
struct Info_Box {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
Info_Box Info_Box_Of(float page_x, float page_y, int nlines, int maxlen);
void Draw_Info_Box(float x, float y, int nlines, int maxlen, std::span<const std::string> texts);

} // namespace lkrn_plotter
