// The curves of the plot: lines, sticks, filled areas, markers, error bars, 3D lines and the
// reference lines.
#include "plotter-older/render/curvista_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/render/column_drawing.h"
#include "plotter-older/result-files/plot_features.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;

namespace {

bool refinement_curve(int k) {
    return cp::kestrand_prf_read || cp::jana_prf_read || (cp::rietan_pat_read && k == 3);
}

bool any_prf_format() {
    return cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read || cp::powder_cif_read;
}

int point_count(int k) {
    return std::clamp(cp::nombre_de_points(k), 0, cp::X.extent1());
}

bool excluded(int i, int k) {
    int flag = 0;
    curvista_operations::test_zone_exclue(i, k, flag);
    return flag != 0;
}

bool hidden(int i, int k) {
    return cp::nb_excluded_regions > 0 && !show_excluded_points && excluded(i, k);
}

// The first index of [lo, hi] where a test that turns true once and stays so holds, or hi + 1.
template <class Test> int first_where(int lo, int hi, Test test) {
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        if (test(mid))
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return lo;
}

// Whether X never decreases along the first n points of curve k (a NaN anywhere: no).
bool x_sorted(int k, int n) {
    if (n <= 0)
        return false;
    const float *x = &cp::X(1, k);
    // In whole blocks without a branch a point, which the compiler vectorises, then the rest.
    constexpr int Block = 256;
    int i = 1;
    for (; i + Block <= n; i += Block) {
        int bad = 0;
        for (int j = 0; j < Block; ++j)
            bad |= !(x[i + j - 1] <= x[i + j]);
        if (bad)
            return false;
    }
    for (; i < n; ++i)
        if (!(x[i - 1] <= x[i]))
            return false;
    return true;
}

// The points of a curve the frame can show. Where X never decreases (and the mapping keeps its
// order) they are one index range, found by halving; one point more on each side keeps the
// range safe. Otherwise every point. Indices are 1-based.
struct Curve_View {
    int first = 1, last = 0, n = 0;
    bool sorted = false;
};

Curve_View curve_view(int k, int n) {
    Curve_View v{1, n, n, x_sorted(k, n)};
    if (!v.sorted || !(x_scale > 0) || !std::isfinite(x_scale) || !std::isfinite(x_min_plot))
        return v;
    const int first =
        first_where(1, n, [&](int i) { return window_x(cp::X(i, k)) >= cp::frame_x_left; });
    const int after =
        first_where(1, n, [&](int i) { return !(window_x(cp::X(i, k)) <= frame_x_right); });
    v.first = std::max(1, first - 1);
    v.last = std::min(n, after);
    return v;
}

// Whether the points of a curve lie in an excluded region, asked in an order of indices that
// never goes back. Where X never decreases, each region holds one run of indices, found once;
// otherwise each point is tested.
class Exclusions {
public:
    Exclusions(int k, const Curve_View &v) : k_(k) {
        const int regions = cp::nb_excluded_regions;
        by_runs_ = v.sorted && regions > 0 && regions <= static_cast<int>(runs_.size()) &&
                   regions <= cp::ALOW.size() && regions <= cp::AHIGH.size();
        if (!by_runs_)
            return;
        for (int r = 1; r <= regions; ++r) {
            const float low = cp::ALOW(r), high = cp::AHIGH(r);
            const int lo = first_where(1, v.n, [&](int i) { return low <= cp::X(i, k); });
            const int hi = first_where(1, v.n, [&](int i) { return !(cp::X(i, k) <= high); }) - 1;
            if (lo <= hi)
                runs_[static_cast<std::size_t>(count_++)] = {lo, hi};
        }
        std::sort(runs_.begin(), runs_.begin() + count_);
    }
    bool operator()(int i) {
        if (!by_runs_)
            return excluded(i, k_);
        while (next_ < count_ && runs_[static_cast<std::size_t>(next_)].second < i)
            ++next_;
        return next_ < count_ && runs_[static_cast<std::size_t>(next_)].first <= i;
    }

private:
    int k_;
    bool by_runs_ = false;
    std::array<std::pair<int, int>, 128> runs_{};
    int count_ = 0, next_ = 0;
};

// The mapping of data to the frame and the curve's coordinates, held in locals: a loop over a
// dense curve would read each of them again at every point. The same sums as window_x,
// inside_x and clamped_y.
struct Frame_Map {
    const float left = cp::frame_x_left, right = frame_x_right, x_low = x_min_plot, sx = x_scale;
    const float top = frame_y_top, bottom = frame_y_bottom, y_low = y_min_plot, sy = y_scale;
    const float *xs, *ys; // 1-based
    explicit Frame_Map(int k) : xs(&cp::X(1, k) - 1), ys(&cp::Y(1, k) - 1) {}
    float x(int i) const { return left + (xs[i] - x_low) * sx; }
    bool inside(float wx) const { return wx >= left && wx <= right; }
    float y(int i) const { return std::clamp(bottom - (ys[i] - y_low) * sy, top, bottom); }
};

bool inside_x(float wx) {
    return wx >= cp::frame_x_left && wx <= frame_x_right;
}

float clamped_y(float y) {
    return std::clamp(window_y(y), frame_y_top, frame_y_bottom);
}

// The colour of an excluded point's line, stick or marker.
int excluded_colour(bool background_always) {
    return show_excluded_points && !background_always ? cp::excluded_region_colour
                                                      : cp::plot_background_colour;
}

int kit_style(int curve_style) {
    return curve_style == 2 ? 1 : curve_style == 3 ? 2 : 0;
}

// The dash and the gap of the kit's dashed and dotted pens in device pixels, as it lays them
// on windows and bitmaps (0, 0 for a solid pen).
std::array<double, 2> dash_and_gap(int kit_pen_style, int width) {
    const double w = std::max(1.0, static_cast<double>(width));
    if (kit_pen_style == 0)
        return {0, 0};
    return kit_pen_style == 1 ? std::array<double, 2>{6 * w, 4 * w}
                              : std::array<double, 2>{w, 2 * w};
}

// The segments of a solid line held within one column (points after the first of its run)
// in one look: their lowest, highest and last heights in the frame.
struct Held_Run {
    int points = 0, look = 0;
    float low = 0, high = 0, last = 0;
};

// Passes a held run on from (x, y0) as three segments with the same ends, the look of the
// point that ends it selected again after; the height of the run's last point in the grid.
float pass_on(detail::Line_Sink &sink, const detail::Pixel_Grid &grid, Held_Run run, float x,
              float y0, int look) {
    sink.select(run.look);
    const float low = grid.y(run.low), high = grid.y(run.high), last = grid.y(run.last);
    sink.segment(x, y0, x, low);
    sink.segment(x, low, x, high);
    sink.segment(x, high, x, last);
    sink.select(look);
    return last;
}

// One segment a point, each on its own (a polyline's joins would fill pixels of their own).
void draw_lines(Context &gc, int k, const Curve_View &v) {
    const int style = kit_style(cp::current_style), width = cp::current_pen_width;
    const bool refinement = refinement_curve(k);
    const int out_colour = excluded_colour(refinement);
    const detail::Pixel_Grid grid(gc);
    const auto [on, off] = dash_and_gap(style, width);
    detail::Line_Sink sink(gc, grid, detail::by_columns(grid, v.n),
                           {pen(cp::current_color, width, style), pen(out_colour, width, style)},
                           {pen(cp::current_color, width), pen(out_colour, width)}, on, off);
    rw::select_pen(gc, pen(cp::current_color, width, style));
    // A point's look: excluded, or following an excluded point (the excluded look holds up to
    // the first point after a run of them).
    const bool regions = cp::nb_excluded_regions > 0;
    Exclusions ex(k, v);
    bool previous_excluded = regions && v.first > 1 && ex(v.first - 1), started = false;
    float x0 = 0, y0 = 0;
    const Frame_Map map(k);
    // By column on a solid pen, the segments that stay in the last point's column in one look
    // only widen the column's run to their lowest and highest ends: held as heights in the
    // frame (the pixel grid keeps their order) and passed on as three segments with the same
    // ends. The column of the last point sent on, and the run held after it; all in locals
    // that nothing else can reach, and the points drawn noted after the loop.
    const bool hold = detail::by_columns(grid, v.n) && on <= 0;
    float column = 0;
    bool column_open = false;
    Held_Run run;
    int look = 0, first_shown = 0, last_shown = 0;
    for (int i = v.first; i <= v.last; ++i) {
        if (regions) {
            const bool now = ex(i);
            look = now || previous_excluded ? 1 : 0;
            sink.select(look);
            previous_excluded = now;
        }
        const float wx = map.x(i);
        if (!map.inside(wx))
            continue;
        const float height = map.y(i), c = std::floor(wx * grid.w);
        if (first_shown == 0)
            first_shown = i;
        last_shown = i;
        if (column_open && c == column && !std::isnan(height) &&
            (run.points == 0 || look == run.look)) {
            if (run.points++ == 0) {
                run.look = look;
                run.low = run.high = height;
            }
            run.low = std::min(run.low, height);
            run.high = std::max(run.high, height);
            run.last = height;
            continue;
        }
        if (run.points > 0) {
            y0 = pass_on(sink, grid, run, x0, y0, look);
            run.points = 0;
        }
        // A point in the last point's column is on its centre.
        const float x = started && grid.w > 0 && c == column ? x0 : grid.x(wx), y = grid.y(height);
        if (started)
            sink.segment(x0, y0, x, y);
        else
            sink.dot(x, y);
        started = true;
        x0 = x;
        y0 = y;
        column = c;
        column_open = hold && height == height;
    }
    if (run.points > 0)
        pass_on(sink, grid, run, x0, y0, look);
    if (refinement && first_shown > 0) {
        if (first_drawn_point == 0)
            first_drawn_point = first_shown;
        last_drawn_point = last_shown;
    }
    // The pen left selected is the last point's look.
    if (regions && v.last < v.n)
        sink.select(ex(v.n - 1) || ex(v.n) ? 1 : 0);
    sink.finish();
}

// Each stick at the centre of its pixel column.
void draw_sticks(Context &gc, int k, const Curve_View &v) {
    const detail::Pixel_Grid grid(gc);
    detail::Stick_Sink sink(gc, detail::by_columns(grid, v.n),
                            {pen(cp::current_color, cp::current_pen_width),
                             pen(excluded_colour(false), cp::current_pen_width)},
                            frame_y_bottom);
    Exclusions exclusions(k, v);
    for (int i = v.first; i <= v.last; ++i) {
        const bool ex = cp::nb_excluded_regions > 0 && exclusions(i);
        const float wx = window_x(cp::X(i, k));
        if (!inside_x(wx))
            continue;
        sink.stick(grid.x(wx), clamped_y(cp::Y(i, k)), ex ? 1 : 0);
    }
    sink.finish();
}

void draw_markers(Context &gc, int k, const Curve_View &v) {
    const bool by_phase = k == 4 && colour_ticks_by_phase &&
                          (cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read);
    const detail::Pixel_Grid grid(gc);
    detail::Marker_Sink sink(gc, grid, detail::by_columns(grid, v.n), cp::current_marker,
                             cp::current_size, cp::current_pen_width);
    int fill = cp::current_color, line = cp::current_color;
    rw::select_pen(gc, pen(cp::current_color, cp::current_pen_width));
    Exclusions exclusions(k, v);
    const bool regions = cp::nb_excluded_regions > 0;
    const int colour = cp::current_color, out_colour = excluded_colour(false);
    const Frame_Map map(k);
    sink.markers(v.first, v.last,
                 [&](int i, float &x, float &y, int &pen_colour, int &fill_colour) {
                     const bool ex = regions && exclusions(i);
                     x = map.x(i);
                     if (!map.inside(x))
                         return false;
                     if (regions)
                         line = fill = ex ? out_colour : colour;
                     if (by_phase && i <= cp::H_ref.size()) {
                         const int p = cp::H_ref(i).tick_row;
                         if (p >= 1 && p <= cp::pattern.size())
                             line = cp::pattern(p).color;
                     }
                     y = map.y(i);
                     pen_colour = line;
                     fill_colour = fill;
                     return true;
                 });
    sink.finish();
}

bool skipped(int k) {
    if (any_prf_format() && single_curve_display && k != 4 && k != selected_curve)
        return true;
    if (single_curve_display && cp::prf_on_screen &&
        (plot_f2calc_f2obs || cp::plot_intensity_stl || plot_flipping_ratio) && k != selected_curve)
        return true;
    return (background_picking || point_picking) && k != cp::NPAT;
}

void draw_error_bars(Context &gc) {
    if (!cp::sigY.allocated() || !cp::sigma.allocated())
        return;
    const int last = cp::last_drawn_pattern;
    const int first = cp::sigma_arrays ? cp::first_drawn_pattern : last;
    for (int k = first; cp::plot_step > 0 ? k <= last : k >= last; k += cp::plot_step) {
        if (k < 1 || k > cp::trace_pattern.size() || k > cp::sigma.size() ||
            !cp::trace_pattern(k) || !cp::sigma(k))
            continue;
        // The single column holds the sigmas of the last pattern read, whatever the drawing
        // order makes last.
        const int column = cp::sigma_arrays ? k : 1;
        if (column > cp::sigY.extent2() || (!cp::sigma_arrays && k != cp::NPAT))
            continue;
        const cp::pattern_features &f = cp::pattern(k);
        const rw::Window normal = pen(f.color, f.pen_width);
        const rw::Window out = pen(excluded_colour(false), f.pen_width);
        rw::select_pen(gc, normal);
        const Curve_View v = curve_view(k, point_count(k));
        Exclusions ex(k, v);
        const bool regions = cp::nb_excluded_regions > 0;
        for (int i = v.first; i <= v.last; ++i) {
            if (regions)
                rw::select_pen(gc, ex(i) ? out : normal);
            const float wx = window_x(cp::X(i, k));
            if (!inside_x(wx))
                continue;
            pen_x = wx;
            pen_y = clamped_y(cp::Y(i, k));
            plot_error_bar(gc, cp::sigY(i, column) * y_scale);
        }
        // The pen left selected is the last point's.
        if (regions && v.last < v.n)
            rw::select_pen(gc, ex(v.n) ? out : normal);
    }
}

} // namespace

void trace_symbole(Context &gc, int kind, float size, int fill_colour) {
    const float h = 0.002f * size, hx = 0.8f * h;
    const float x = pen_x, y = pen_y;
    auto filled_circle = [&](int colour) {
        int w = 0, hh = 0;
        rw::context_size(gc, w, hh);
        const float ry = w > 0 && hh > 0 ? h * static_cast<float>(w) / static_cast<float>(hh) : h;
        // The 48 directions, worked out once: a dense curve draws thousands of circles.
        static const auto unit = [] {
            std::array<std::array<float, 2>, 48> u{};
            for (int i = 0; i < 48; ++i)
                u[static_cast<std::size_t>(i)] = {
                    std::cos(static_cast<float>(i) * 3.14159265f / 24),
                    std::sin(static_cast<float>(i) * 3.14159265f / 24)};
            return u;
        }();
        float xs[48], ys[48];
        for (std::size_t i = 0; i < 48; ++i) {
            xs[i] = x + h * unit[i][0];
            ys[i] = y + ry * unit[i][1];
        }
        rw::select_brush(gc, brush(colour));
        rw::fill_polygon(gc, xs, ys);
        rw::draw_circle(gc, x, y, h);
    };
    auto square = [&](int colour) {
        int w = 0, hh = 0;
        rw::context_size(gc, w, hh);
        const float side = w > 0 ? 2 * h * static_cast<float>(hh) / static_cast<float>(w) : 2 * h;
        rw::select_brush(gc, brush(colour));
        rw::fill_rectangle(gc, x - h, y - h, x - h + side, y + h);
        rw::draw_rectangle(gc, x - h, y - h, x - h + side, y + h);
    };
    switch (kind) {
    case 1:
    case 3:
        rw::draw_line(gc, x, y + h, x, y - h);
        rw::draw_line(gc, x + hx, y, x - hx, y);
        if (kind == 1)
            break;
        [[fallthrough]];
    case 2:
        rw::draw_line(gc, x + hx, y + h, x - hx, y - h);
        rw::draw_line(gc, x + hx, y - h, x - hx, y + h);
        break;
    case 4:
        filled_circle(cp::plot_background_colour);
        break;
    case 5:
        filled_circle(fill_colour);
        rw::select_brush(gc, brush(cp::plot_background_colour));
        break;
    case 6:
        square(cp::plot_background_colour);
        break;
    case 7:
        square(fill_colour);
        rw::select_brush(gc, brush(cp::plot_background_colour));
        break;
    case 8:
        rw::draw_line(gc, x, y + 2 * h, x, y - 2 * h);
        break;
    default:
        break;
    }
}

void plot_error_bar(Context &gc, float e) {
    rw::draw_line(gc, pen_x, pen_y + e, pen_x, pen_y - e);
    rw::draw_line(gc, pen_x - 0.005f, pen_y + e, pen_x + 0.005f, pen_y + e);
    rw::draw_line(gc, pen_x - 0.005f, pen_y - e, pen_x + 0.005f, pen_y - e);
}

void plot_polygone(Context &gc, int n, int k) {
    if (n <= 0)
        return;
    static std::vector<float> xs, ys;
    xs.clear();
    ys.clear();
    const Curve_View v = curve_view(k, point_count(k));
    Exclusions ex(k, v);
    const bool hide = cp::nb_excluded_regions > 0 && !show_excluded_points;
    for (int i = v.first; i <= v.last; ++i) {
        const float wx = window_x(cp::X(i, k));
        if ((hide && ex(i)) || !inside_x(wx))
            continue;
        xs.push_back(wx);
        ys.push_back(clamped_y(cp::Y(i, k)));
    }
    if (xs.empty())
        return;
    const detail::Pixel_Grid grid(gc);
    if (detail::by_columns(grid, v.n))
        detail::thin_polygon(grid, xs, ys);
    const float x_first = xs.front(), y_first = ys.front(), x_last = xs.back();
    xs.insert(xs.end(), {x_last, x_first, x_first});
    ys.insert(ys.end(), {frame_y_bottom, frame_y_bottom, y_first});
    rw::fill_polygon(gc, xs, ys);
}

void gestion_parties_cachees(Context &gc, int k) {
    int n = 0;
    const Curve_View v = curve_view(k, point_count(k));
    Exclusions ex(k, v);
    const bool hide = cp::nb_excluded_regions > 0 && !show_excluded_points;
    for (int i = v.first; i <= v.last; ++i)
        if (!(hide && ex(i)) && inside_x(window_x(cp::X(i, k))))
            ++n;
    if (cp::current_style == 5) {
        rw::select_brush(gc, brush(cp::current_color));
        plot_polygone(gc, n, k);
        rw::select_brush(gc, brush(cp::plot_background_colour));
    } else {
        rw::select_pen(gc, pen(cp::plot_background_colour, 1));
        rw::select_brush(gc, brush(cp::plot_background_colour));
        plot_polygone(gc, n, k);
    }
}

void filled_polygone(int k, int n, int i1, int i2) {
    const int extra = cp::NPAT + 1;
    if (k < 1 || k > cp::X.extent2() || extra > cp::X.extent2() || n < 0)
        return;
    static std::vector<float> xs, ys;
    xs.clear();
    ys.clear();
    for (int i = std::max(i1, 1); i <= std::min(i2, point_count(k)); ++i) {
        const float wx = window_x(cp::X(i, k));
        if (!inside_x(wx))
            continue;
        xs.push_back(wx);
        ys.push_back(clamped_y(cp::Y(i, k)));
    }
    if (xs.empty())
        return;
    for (int i : {2, 1}) {
        xs.push_back(window_x(cp::X(i, extra)));
        ys.push_back(window_y(cp::Y(i, extra)));
    }
    xs.push_back(xs.front());
    ys.push_back(ys.front());
    Context gc = rw::start_direct_draw(rw::main_window());
    rw::select_brush(gc, brush(12632256));
    rw::fill_polygon(gc, xs, ys);
    rw::select_brush(gc, brush(cp::plot_background_colour));
    rw::end_direct_draw(gc);
}

void trace_3dlines(Context &gc) {
    rw::select_pen(gc, pen(cp::lines_3d_colour, cp::lines_3d_pen_width));
    const int last = cp::last_drawn_pattern;
    if (last < 1 || last > cp::nombre_de_points.size())
        return;
    const int n = point_count(last);
    // A step of 0 would never end; it draws every index.
    const int step = std::max(1, cp::lines_3d_step);
    static std::vector<float> xs, ys;
    for (int i = 1; i <= n; i += step) {
        xs.clear();
        ys.clear();
        for (int k = cp::first_drawn_pattern; cp::plot_step > 0 ? k <= last : k >= last;
             k += cp::plot_step) {
            if (k < 1 || k > cp::trace_pattern.size() || !cp::trace_pattern(k) ||
                i > point_count(k) || hidden(i, k))
                continue;
            const float wx = window_x(cp::X(i, k));
            if (!inside_x(wx))
                continue;
            xs.push_back(wx);
            ys.push_back(clamped_y(cp::Y(i, k)));
        }
        if (!xs.empty())
            rw::draw_polyline(gc, xs, ys);
    }
}

void trace_des_points(Context &gc) {
    if (cp::plot_step > 0 && cp::prf_on_screen && cp::nb_extra_patterns == 0)
        for (int k = 1; k <= std::min(3, cp::PRF_pattern.size()); ++k) {
            if (!style_set_by_user)
                cp::PRF_pattern(k).style = 0;
            if (!marker_set_by_user) {
                cp::PRF_pattern(k).marker_type = 4;
                cp::PRF_pattern(k).marker_size = 2.5f;
            }
        }
    const int last = cp::last_drawn_pattern;
    for (int k = cp::first_drawn_pattern; cp::plot_step > 0 ? k <= last : k >= last;
         k += cp::plot_step) {
        if (k < 1 || k > cp::trace_pattern.size() || !cp::trace_pattern(k) || skipped(k))
            continue;
        curvista_features::get_plot_features(k);
        if (!cp::hidden_parts_shown)
            gestion_parties_cachees(gc, k);
        const Curve_View v = curve_view(k, point_count(k));
        if (cp::current_style >= 1 && cp::current_style <= 3)
            draw_lines(gc, k, v);
        else if (cp::current_style == 4)
            draw_sticks(gc, k, v);
        else if (cp::current_style == 5)
            gestion_parties_cachees(gc, k);
        if (std::fabs(cp::current_size) > 1.0E-5f)
            draw_markers(gc, k, v);
        if (cp::rietveld_file_loaded && !draw_zero_difference && k == 3)
            first_drawn_point = last_drawn_point = 0;
    }
    if (cp::lines_3d)
        trace_3dlines(gc);
    if (cp::error_bars_on)
        draw_error_bars(gc);
}

void trace_zero_difference(Context &gc) {
    if (first_drawn_point < 1 || last_drawn_point < 1 || cp::X.extent2() < 3)
        return;
    const float y = frame_y_bottom + (cp::diff_offset + y_min_plot) * y_scale;
    rw::select_pen(gc, pen(cp::PRF_pattern(3).color, 1));
    rw::draw_line(gc, window_x(cp::X(last_drawn_point, 3)), y,
                  window_x(cp::X(first_drawn_point, 3)), y);
}

void trace_ligne_horizontale(Context &gc) {
    const float y = window_y(cp::horizontal_line_position);
    rw::select_pen(gc, pen(0, 1));
    rw::draw_line(gc, cp::frame_x_left, y, window_x(x_max_plot), y);
}

void trace_ligne_verticale(Context &gc) {
    const float x = window_x(cp::vertical_line_position);
    rw::select_pen(gc, pen(0, 1));
    rw::draw_line(gc, x, frame_y_bottom, x, window_y(y_max_plot));
}

} // namespace curvista_render
