// Curves of more points than the frame has pixel columns, drawn by column with the picture
// that drawing every point gives: the draws a point would make pass through a sink that
// leaves out those whose pixels other draws of the same look cover again. The plain drawing
// places points as the sinks need them: line vertices on the centre column of their pixel and
// a quarter pixel below the centre row, so that the segments within one column are vertical,
// and they and the kit's dashes along them (whole pixels long) end between two pixel centres,
// never on one; markers on the centre of their pixel. curvista draws on windows and bitmaps,
// whose pens the kit dashes at 96 dots an inch. Private to the render folder.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "plotter-older/render/curvista_render.h"

namespace curvista_render::detail {

struct Pixel_Grid {
    float w = 0, h = 0;
    explicit Pixel_Grid(Context &gc);
    long column(float x) const { return static_cast<long>(std::floor(x * w)); }
    long row(float y) const { return static_cast<long>(std::floor(y * h)); }
    float x(float v) const { return w > 0 ? column_centre(std::floor(v * w)) : v; }
    // A line vertex's height.
    float y(float v) const { return h > 0 ? row_vertex(std::floor(v * h)) : v; }
    float centre_y(float v) const { return h > 0 ? row_centre(std::floor(v * h)) : v; }
    float column_centre(float column) const { return (column + 0.5f) / w; }
    float row_vertex(float row) const { return (row + 0.75f) / h; }
    float row_centre(float row) const { return (row + 0.5f) / h; }
};

// Whether a curve of n points is drawn by column: the switch is on and it has more points
// than twice the frame's columns.
bool by_columns(const Pixel_Grid &grid, int n);

// The segments of a line in order, each in one of two looks (0 the curve's, 1 the excluded
// points'). By column, a run of segments within one column in one look covers some of the
// column's rows: all between its ends for a solid pen, the kit's dashes of each segment (they
// start again with each) for a dashed or dotted one. Each unbroken stretch of them is drawn
// as one vertical segment of the solid pen of that colour; the other segments as they come.
class Line_Sink {
public:
    // on, off: the dash and the gap of the pen in device pixels (on 0: a solid pen).
    Line_Sink(Context &gc, const Pixel_Grid &grid, bool by_columns,
              std::array<lkrn_realwin::Window, 2> pens,
              std::array<lkrn_realwin::Window, 2> solid_pens, double on, double off);
    // The look the plain drawing selects at a point.
    void select(int look) { look_ = look; }
    void dot(float x, float y);
    void segment(float x0, float y0, float x1, float y1) {
        // Most segments of a dense curve extend the open run of a solid pen: kept inline.
        if (by_columns_ && on_ <= 0 && open_ && x0 == x1 && run_x_ == x0 && run_look_ == look_) {
            lo_ = std::min(lo_, y1);
            hi_ = std::max(hi_, y1);
            return;
        }
        add_segment(x0, y0, x1, y1);
    }
    // Draws what is held and leaves the last look's pen selected.
    void finish();

private:
    Context &gc_;
    const Pixel_Grid &grid_;
    bool by_columns_;
    std::array<lkrn_realwin::Window, 2> pens_, solid_;
    double on_, off_;
    int look_ = 0;
    bool open_ = false;
    int run_look_ = 0;
    float run_x_ = 0, lo_ = 0, hi_ = 0;
    // Dashed pens: the rows the run covers, as starts (+1) and ends (-1) of stretches.
    std::vector<int> &steps_;
    long first_row_ = 0, last_row_ = -1;
    // The segments of dashed pens' runs covered lately, by their ends' bits.
    struct Seen {
        std::uint32_t run = 0, y0 = 0, y1 = 0;
    };
    std::array<Seen, 256> seen_{};
    std::uint32_t run_ = 0;
    void add_segment(float x0, float y0, float x1, float y1);
    void cover(double from, double to);
    void flush();
};

// Sticks from the frame's bottom to each point, in one of two looks. By column, a run of
// sticks within one column in one look is its tallest.
class Stick_Sink {
public:
    Stick_Sink(Context &gc, bool by_columns, std::array<lkrn_realwin::Window, 2> pens,
               float bottom);
    void stick(float x, float y, int look);
    void finish();

private:
    Context &gc_;
    bool by_columns_;
    std::array<lkrn_realwin::Window, 2> pens_;
    float bottom_;
    bool open_ = false;
    int look_ = 0;
    float x_ = 0, top_ = 0;
    void flush();
};

// Markers of one kind and size, each with its pen and fill colours, drawn together at the end
// on the centres of their pixels. By column, where the kit moves each look's marker whole to
// its pixel, a marker is left out when a later one of the same look falls on the same pixel
// with only markers of that column and look between: that one covers the same pixels again.
// Elsewhere every marker is drawn.
class Marker_Sink {
public:
    Marker_Sink(Context &gc, const Pixel_Grid &grid, bool by_columns, int kind, float size,
                int pen_width);
    // The markers of points first to last, in fractions: place(i, x, y, pen, fill) gives
    // point i's, false where it has none. The run's state is held in locals meanwhile, where
    // the stores of the rows cannot reach it.
    template <class Place> void markers(int first, int last, Place place) {
        std::uint32_t count = count_;
        const float w = grid_.w, h = grid_.h;
        float column = column_;
        int pen = pen_, fill = fill_, low = low_, high = high_;
        std::uint32_t *const rows = rows_;
        for (int i = first; i <= last; ++i) {
            float x = 0, y = 0;
            int pen_colour = 0, fill_colour = 0;
            if (!place(i, x, y, pen_colour, fill_colour))
                continue;
            const std::uint32_t order = ++count;
            if (by_pixel_) {
                // Most markers of a dense curve: the last one given at its row of the run.
                const float c = std::floor(x * w), r = std::floor(y * h);
                if (c == column && pen_colour == pen && fill_colour == fill && r >= 0 && r < h) {
                    const auto row = static_cast<int>(r);
                    rows[row] = order;
                    low = std::min(low, row);
                    high = std::max(high, row);
                    continue;
                }
            }
            low_ = low;
            high_ = high;
            add(x, y, pen_colour, fill_colour, order);
            column = column_;
            pen = pen_;
            fill = fill_;
            low = low_;
            high = high_;
        }
        count_ = count;
        low_ = low;
        high_ = high;
    }
    void finish();

    struct Entry {
        float x, y;
        int pen, fill;
        std::uint32_t order; // of the marker drawn there, from 1
    };

private:
    Context &gc_;
    const Pixel_Grid &grid_;
    bool by_pixel_;
    int kind_, width_;
    float size_;
    int last_pen_ = -1;
    std::uint32_t count_ = 0;
    std::vector<Entry> &entries_;
    // The run of markers of one column and look being gathered: for each row, the order of the
    // last marker there (0: none), and the rows they span.
    float column_ = -1;
    int pen_ = 0, fill_ = 0;
    std::uint32_t *rows_ = nullptr;
    int low_ = 0, high_ = -1;
    void add(float x, float y, int pen_colour, int fill_colour, std::uint32_t order);
    void close_run(float column, int pen_colour, int fill_colour);
    void draw(const Entry &e, float x, float y);
};

// A polygon to be filled, its vertices in fractions: by column, every run of vertices that
// lies strictly between two neighbouring pixel-centre columns is cut to its two ends, which
// changes no pixel centre's inside or outside. The first and last vertices stay.
void thin_polygon(const Pixel_Grid &grid, std::vector<float> &xs, std::vector<float> &ys);

} // namespace curvista_render::detail
