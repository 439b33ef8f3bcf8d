#include "plotter-older/render/column_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

namespace curvista_render::detail {

namespace rw = lkrn_realwin;
namespace cp = curvista_params;

Pixel_Grid::Pixel_Grid(Context &gc) {
    int iw = 0, ih = 0;
    rw::context_size(gc, iw, ih);
    w = static_cast<float>(iw);
    h = static_cast<float>(ih);
}

bool by_columns(const Pixel_Grid &grid, int n) {
    const float columns = (frame_x_right - cp::frame_x_left) * grid.w;
    return column_extent_lines && grid.w > 0 && grid.h > 0 &&
           static_cast<float>(n) > 2.0f * columns;
}

// ---- Lines ---------------------------------------------------------------------------------

namespace {

// The row steps of the line drawn, kept from one redraw to the next.
std::vector<int> &row_steps() {
    static std::vector<int> steps;
    return steps;
}

} // namespace

Line_Sink::Line_Sink(Context &gc, const Pixel_Grid &grid, bool by_columns,
                     std::array<rw::Window, 2> pens, std::array<rw::Window, 2> solid_pens,
                     double on, double off)
    : gc_(gc), grid_(grid), by_columns_(by_columns), pens_(pens), solid_(solid_pens), on_(on),
      off_(off), steps_(row_steps()) {
    steps_.assign(static_cast<std::size_t>(grid.h) + 2, 0);
}

// The rows whose centres lie between two heights in device pixels (never on a centre).
void Line_Sink::cover(double from, double to) {
    const long rows = static_cast<long>(grid_.h);
    const long r0 = std::max(0L, static_cast<long>(std::floor(std::min(from, to) - 0.5)) + 1);
    const long r1 = std::min(rows - 1, static_cast<long>(std::floor(std::max(from, to) - 0.5)));
    if (r0 > r1)
        return;
    ++steps_[static_cast<std::size_t>(r0)];
    --steps_[static_cast<std::size_t>(r1 + 1)];
    first_row_ = std::min(first_row_, r0);
    last_row_ = std::max(last_row_, r1);
}

void Line_Sink::flush() {
    if (!open_)
        return;
    open_ = false;
    rw::select_pen(gc_, solid_[static_cast<std::size_t>(run_look_)]);
    if (on_ <= 0) {
        // Ends at one place cover no pixel.
        if (lo_ != hi_)
            rw::draw_line(gc_, run_x_, lo_, run_x_, hi_);
        return;
    }
    // Each stretch of covered rows, from a quarter pixel above its first centre to a quarter
    // below its last.
    int depth = 0;
    long start = -1;
    for (long r = first_row_; r <= last_row_ + 1; ++r) {
        const int before = depth;
        depth += steps_[static_cast<std::size_t>(r)];
        steps_[static_cast<std::size_t>(r)] = 0;
        if (before == 0 && depth > 0)
            start = r;
        if (before > 0 && depth == 0)
            rw::draw_line(gc_, run_x_, (static_cast<float>(start) - 0.25f) / grid_.h, run_x_,
                          (static_cast<float>(r) - 0.25f) / grid_.h);
    }
}

void Line_Sink::dot(float x, float y) {
    flush();
    rw::select_pen(gc_, pens_[static_cast<std::size_t>(look_)]);
    rw::draw_polyline(gc_, std::span(&x, 1), std::span(&y, 1));
}

void Line_Sink::add_segment(float x0, float y0, float x1, float y1) {
    if (!by_columns_ || x0 != x1) {
        flush();
        rw::select_pen(gc_, pens_[static_cast<std::size_t>(look_)]);
        rw::draw_line(gc_, x0, y0, x1, y1);
        return;
    }
    if (!(open_ && run_look_ == look_ && run_x_ == x0)) {
        flush();
        open_ = true;
        run_look_ = look_;
        run_x_ = x0;
        lo_ = hi_ = y0;
        first_row_ = static_cast<long>(grid_.h);
        last_row_ = -1;
        ++run_;
    }
    lo_ = std::min(lo_, y1);
    hi_ = std::max(hi_, y1);
    if (on_ <= 0)
        return;
    // A dense column repeats the same few segments: one the run has covered adds no row.
    std::uint32_t b0 = 0, b1 = 0;
    std::memcpy(&b0, &y0, sizeof b0);
    std::memcpy(&b1, &y1, sizeof b1);
    Seen &seen = seen_[(b0 * 2654435761u ^ b1) % seen_.size()];
    if (seen.run == run_ && seen.y0 == b0 && seen.y1 == b1)
        return;
    seen = {run_, b0, b1};
    // The kit's dashes along the segment, as it lays them: from the segment's start, in the
    // device pixels of the context.
    const double a = static_cast<double>(y0) * grid_.h, d = static_cast<double>(y1) * grid_.h - a;
    const double length = std::fabs(d);
    double t = 0, phase = 0;
    while (t < length) {
        const bool drawing = phase < on_;
        const double step = std::min(length - t, drawing ? on_ - phase : on_ + off_ - phase);
        if (drawing)
            cover(a + d * (t / length), a + d * ((t + step) / length));
        t += step;
        // fmod is exact, and the identity below a period.
        phase += step;
        if (phase >= on_ + off_)
            phase = std::fmod(phase, on_ + off_);
    }
}

void Line_Sink::finish() {
    flush();
    rw::select_pen(gc_, pens_[static_cast<std::size_t>(look_)]);
}

// ---- Sticks --------------------------------------------------------------------------------

Stick_Sink::Stick_Sink(Context &gc, bool by_columns, std::array<rw::Window, 2> pens, float bottom)
    : gc_(gc), by_columns_(by_columns), pens_(pens), bottom_(bottom) {}

void Stick_Sink::flush() {
    if (!open_)
        return;
    open_ = false;
    rw::select_pen(gc_, pens_[static_cast<std::size_t>(look_)]);
    rw::draw_line(gc_, x_, bottom_, x_, top_);
}

void Stick_Sink::stick(float x, float y, int look) {
    if (!by_columns_) {
        rw::select_pen(gc_, pens_[static_cast<std::size_t>(look)]);
        rw::draw_line(gc_, x, bottom_, x, y);
        return;
    }
    // Every stick of a column starts at the bottom: the tallest covers the others.
    if (open_ && look == look_ && x == x_) {
        top_ = std::min(top_, y);
        return;
    }
    flush();
    open_ = true;
    look_ = look;
    x_ = x;
    top_ = y;
}

void Stick_Sink::finish() {
    flush();
}

// ---- Markers -------------------------------------------------------------------------------

namespace {

// The markers held for one curve and their places, kept from one redraw to the next.
struct Held_Markers {
    std::vector<Marker_Sink::Entry> entries;
    std::vector<float> x, y;
    std::vector<std::uint64_t> looks;
    std::vector<std::uint32_t> last_at_row;
};
Held_Markers &held_markers() {
    static Held_Markers held;
    return held;
}

} // namespace

Marker_Sink::Marker_Sink(Context &gc, const Pixel_Grid &grid, bool by_columns, int kind, float size,
                         int pen_width)
    : gc_(gc), grid_(grid), by_pixel_(by_columns && rw::figure_places(gc).snap), kind_(kind),
      width_(pen_width), size_(size), entries_(held_markers().entries) {
    entries_.clear();
    // Left all 0 by each run closed.
    std::vector<std::uint32_t> &rows = held_markers().last_at_row;
    if (by_pixel_ && rows.size() != static_cast<std::size_t>(grid.h))
        rows.assign(static_cast<std::size_t>(grid.h), 0);
    rows_ = rows.data();
}

void Marker_Sink::add(float x, float y, int pen_colour, int fill_colour, std::uint32_t order) {
    if (by_pixel_) {
        const float c = std::floor(x * grid_.w), r = std::floor(y * grid_.h);
        const bool row_inside = r >= 0 && r < grid_.h;
        // A marker off the rows is drawn as it comes, after the run before it.
        if (!(row_inside && c == column_ && pen_colour == pen_ && fill_colour == fill_))
            close_run(c, pen_colour, fill_colour);
        if (row_inside) {
            const auto row = static_cast<int>(r);
            rows_[row] = order;
            low_ = std::min(low_, row);
            high_ = std::max(high_, row);
            return;
        }
    }
    entries_.push_back({grid_.x(x), grid_.centre_y(y), pen_colour, fill_colour, order});
}

void Marker_Sink::close_run(float column, int pen_colour, int fill_colour) {
    const std::size_t first = entries_.size();
    for (int r = low_; r <= high_; ++r) {
        std::uint32_t &order = rows_[r];
        if (order == 0)
            continue;
        entries_.push_back({grid_.column_centre(column_), grid_.row_centre(static_cast<float>(r)),
                            pen_, fill_, order});
        order = 0;
    }
    // The markers kept, in the order they were given: those of a run come after any given
    // before it.
    std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(),
              [](const Entry &a, const Entry &b) { return a.order < b.order; });
    column_ = column;
    pen_ = pen_colour;
    fill_ = fill_colour;
    low_ = static_cast<int>(grid_.h);
    high_ = -1;
}

void Marker_Sink::draw(const Entry &e, float x, float y) {
    if (e.pen != last_pen_) {
        rw::select_pen(gc_, pen(e.pen, width_));
        last_pen_ = e.pen;
    }
    pen_x = x;
    pen_y = y;
    trace_symbole(gc_, kind_, size_, e.fill);
}

void Marker_Sink::finish() {
    if (by_pixel_)
        close_run(-1, 0, 0);
    if (entries_.empty())
        return;
    Held_Markers &held = held_markers();
    held.x.clear();
    held.y.clear();
    held.looks.clear();
    for (const Entry &e : entries_) {
        held.x.push_back(e.x);
        held.y.push_back(e.y);
        held.looks.push_back(static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.pen)) << 32 |
                             static_cast<std::uint32_t>(e.fill));
    }
    // On a bitmap, each look is drawn once and copied to its places.
    rw::draw_figures(
        gc_, held.x, held.y, held.looks,
        [this](Context &, std::size_t i, float x, float y) { draw(entries_[i], x, y); });
    // The pen of the last marker stays selected, as drawing each leaves it.
    if (entries_.back().pen != last_pen_)
        rw::select_pen(gc_, pen(entries_.back().pen, width_));
}

// ---- Polygons ------------------------------------------------------------------------------

void thin_polygon(const Pixel_Grid &grid, std::vector<float> &xs, std::vector<float> &ys) {
    const std::size_t n = std::min(xs.size(), ys.size());
    if (n < 3)
        return;
    // The strip of a vertex strictly between two pixel-centre columns, with a margin for the
    // kit's rounding of positions; -1 on or near a centre column.
    constexpr double Margin = 1e-3;
    auto strip = [&](float x) -> long {
        const double u = static_cast<double>(x) * grid.w - 0.5;
        const double f = u - std::floor(u);
        return f > Margin && f < 1 - Margin ? static_cast<long>(std::floor(u)) : -1;
    };
    std::size_t out = 0;
    long before = -2, here = strip(xs[0]);
    for (std::size_t i = 0; i < n; ++i) {
        const long after = i + 1 < n ? strip(xs[i + 1]) : -2;
        // Within a run of one strip, neither end: the run's ends join straight.
        if (!(here >= 0 && before == here && after == here)) {
            xs[out] = xs[i];
            ys[out] = ys[i];
            ++out;
        }
        before = here;
        here = after;
    }
    xs.resize(out);
    ys.resize(out);
}

} // namespace curvista_render::detail
