/*
 * Draws the curves of Generic_Graphics_State as lines, histogram, polar plot or pie chart. Each
 * drawing function works out its range, calls begin to clear the page and record the range in
 * Generic_Plot_Drawn, draws in data units, then adds the legend and calls finish. The curves are
 * only read; styles come from Plot_Preferences. Drawing switches between page units for titles,
 * frame and legend and data units for the curves, so a step that selects data units has to return
 * to the page before the legend is drawn.
 */
#include "plotter/generic/generic_plots.h"

#include <algorithm>
#include <cmath>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/generic/generic_graphics.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
using lkrn_text::trim;

namespace {

// Start value for the limits, meant to lie beyond the data so that the first value replaces both.
// It still fits a float, whose largest value is about 3.4e38.
constexpr float Big = 1e36f;
// Markers of the generic plots, in fractions of the window's height.
constexpr float Marker_Size = 0.012f;

struct Range {
    float xmin = Big, xmax = -Big, ymin = Big, ymax = -Big;
    void add(std::span<const float> x, std::span<const float> y) {
        for (float v : x) {
            // A NaN changes no limit, because its comparisons are false and min and max then
            // return their first argument.
            xmin = std::min(xmin, v);
            xmax = std::max(xmax, v);
        }
        for (float v : y) {
            ymin = std::min(ymin, v);
            ymax = std::max(ymax, v);
        }
    }
    // Units the kit can use: a range of no width gets one.
    Range drawable() const {
        Range r = *this;
        // Only the upper end moves: 3 to 3 becomes 3 to 4. Without this, the bars and scales would
        // be laid out over a width of 0.
        if (!(r.xmax > r.xmin))
            r.xmax = r.xmin + 1;
        if (!(r.ymax > r.ymin))
            r.ymax = r.ymin + 1;
        return r;
    }
};

const Curve_Style &slot_of(int j) {
    // The slots are used in turn, so the curve after the last slot takes the style of the first
    // again.
    return Plot_Preferences.curves[static_cast<std::size_t>((j - 1) % Profile_Slots)];
}

int points_of(int j) {
    const auto &g = Generic_Graphics_State;
    // Held to the rows of the tables, so that a stored count can never lead past the end of a
    // column.
    return std::clamp(g.point_count[static_cast<std::size_t>(j - 1)], 0, g.rows);
}

int drawn_curves() {
    const auto &g = Generic_Graphics_State;
    // Limited by the allocated columns and by the size of the flag and name arrays, since j
    // indexes both.
    return std::clamp(g.curve_count, 0, std::min(g.columns, Max_Generic_Curves));
}

bool any(const std::array<bool, Max_Generic_Curves> &flags) {
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

void begin(const Range &r) {
    // The legend is emptied here and filled again only by legend_box. The raw limits are kept when
    // no data entered the range, that is, while a minimum still lies above its maximum; otherwise
    // the widened range is recorded.
    Generic_Plot_Drawn = {r.xmin, r.xmax, r.ymin, r.ymax, {}};
    if (r.xmin <= r.xmax && r.ymin <= r.ymax) {
        const Range d = r.drawable();
        Generic_Plot_Drawn = {d.xmin, d.xmax, d.ymin, d.ymax, {}};
    }
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrAreaClear();
    w::IGrFillPattern(w::FillOutline);
    w::IGrLineWidth(1);
    Select_Page();
}

// The generic window keeps the unit square as its units.
void finish() {
    // Clipping, line width and fill are reset too, so that whatever is drawn next does not inherit
    // them.
    w::IGrClipOff();
    w::IGrLineWidth(1);
    w::IGrFillPattern(w::FillOutline);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
}

// Title, axis titles, frame and scales of the line plot and the histogram.
void frame_and_axes(const Range &r) {
    const auto &g = Generic_Graphics_State;
    const auto &s = Plot_State;
    const auto &pref = Plot_Preferences;
    Draw_Plot_Title(g.title);
    Draw_Axis_Titles(g.x_legend, g.y_legend);
    w::IGrLineWidth(2);
    w::IGrColourN(0);
    // The area limits are fractions of the page and are multiplied by its size, because begin has
    // left page units selected.
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    w::IGrLineWidth(1);
    Draw_X_Scale(r.xmin, r.xmax, pref.xscale_style);
    Draw_Y_Scale(r.ymin, r.ymax, pref.yscale_style);
}

// Entries down the box 0.85 to 0.95 across, 0.5 to 0.85 up; key(i, x, y) draws entry i's key.
template <class Key> void legend_box(const std::vector<std::string> &names, Key key) {
    const auto &s = Plot_State;
    const Text_Style &style = Plot_Preferences.legend_style;
    // Room for 20 entries at 0.0175 each. The twentieth lies at 0.85 - 19.5 * 0.0175 = 0.509; the
    // next would be at 0.491, below the box, and ends the loop.
    const float x = 0.85f * s.PageXmax, step = (0.85f - 0.5f) / 20.0f;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const float y = (0.85f - step * (static_cast<float>(i) + 0.5f)) * s.PageYmax;
        if (y < 0.5f * s.PageYmax)
            break;
        key(static_cast<int>(i) + 1, x, y);
        // Selected again for each entry, after its key, because drawing a key changes the colour.
        Select_Text_Style(style);
        w::IGrCharOut(x + 0.035f * s.PageXmax, y - 0.5f * Get_Font_Height(style.size) * s.PageYmax,
                      trim(names[i]));
    }
    w::WGrTextFontReset();
    // Records the full list, including names that found no room in the box.
    Generic_Plot_Drawn.legend = names;
}

void curve_legend() {
    const auto &g = Generic_Graphics_State;
    // One flagged curve is enough to bring up the legend, and it then lists every drawn curve.
    if (!any(g.legend))
        return;
    std::vector<std::string> names;
    for (int j = 1; j <= drawn_curves(); ++j)
        names.push_back(g.curve_name[static_cast<std::size_t>(j - 1)]);
    // Each key as its curve is drawn: a line unless scattered, a marker when it has one.
    legend_box(names, [&](int j, float x, float y) {
        // A copy, so that the changes below affect the key and not the stored preferences.
        Curve_Style key = slot_of(j);
        const auto k = static_cast<std::size_t>(j - 1);
        if (g.scatter[k])
            key.line_style = -1;
        if (!g.marker[k] && !g.scatter[k])
            key.marker_type = 1;
        Draw_Legend_Key(x, y, key);
    });
}

void markers(std::span<const float> x, std::span<const float> y, int n, int kind) {
    // Divided by the height of the plot area to keep the size relative to the window: an area from
    // 0.1 to 0.8 gives 0.012 / 0.7 = 0.017.
    w::IGrMarkerSize(Marker_Size / (Plot_State.AreaYhigh - Plot_State.AreaYlow));
    for (int i = 0; i < n; ++i)
        w::IGrMarker(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], kind);
}

void line_curve(int j, const Range &r) {
    const auto &g = Generic_Graphics_State;
    const Curve_Style &slot = slot_of(j);
    const auto k = static_cast<std::size_t>(j - 1);
    const int n = points_of(j);
    const auto x = g.x_column(j), y = g.y_column(j), e = g.e_column(j);
    Select_Plot_Area(r.xmin, r.xmax, r.ymin, r.ymax);
    // Limits lines, error bars and markers to the frame. Clipping is switched off again below,
    // before the page units return.
    w::IGrClipRectangle(r.xmin, r.ymin, r.xmax, r.ymax);
    w::IGrLineWidth(static_cast<float>(std::max(1, slot.line_width)));
    w::IGrColourN(slot.line_colour);
    if (!g.scatter[k] && slot.line_style >= 0 && n >= 2)
        w::IGrPolyLine(x, y, n);
    // The bar's full length is e, half above and half below the point: y = 10 with e = 4 runs from
    // 8 to 12.
    if (g.error_bar[k])
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i)
            w::IGrJoin(x[i], y[i] - 0.5f * e[i], x[i], y[i] + 0.5f * e[i]);
    if ((g.marker[k] || g.scatter[k]) && Marker_Kind(slot.marker_type) != 0) {
        w::IGrLineWidth(1);
        w::IGrColourN(slot.marker_colour);
        markers(x, y, n, Marker_Kind(slot.marker_type));
    }
    w::IGrClipOff();
    Select_Page();
}

// The window's pixels of the plot area as units of equal scale both ways, centred on 0,
// reaching radius at the shorter side.
void isotropic_units(float radius) {
    // Provisional units, set only to measure the current area in pixels. Taking at least 1 pixel
    // each way avoids a division by 0 in a tiny window.
    w::IGrUnits(-1, -1, 1, 1);
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    w::IGrUnitsToPixels(-1, -1, x1, y1);
    w::IGrUnitsToPixels(1, 1, x2, y2);
    const float across = static_cast<float>(std::max(1, std::abs(x2 - x1)));
    const float up = static_cast<float>(std::max(1, std::abs(y2 - y1)));
    // The longer side gets the larger range. For 600 by 400 pixels and radius 2, the units run
    // from -3 to 3 across and -2 to 2 up, 100 pixels a unit both ways, so circles stay round.
    const float ax = across >= up ? across / up : 1, ay = up > across ? up / across : 1;
    w::IGrUnits(-radius * ax, -radius * ay, radius * ax, radius * ay);
}

void polar_grid(float rmax) {
    const auto &pref = Plot_Preferences;
    w::IGrColourN(Mix_Colour(0, 0xFFFFFF, 0.6));
    w::IGrLineWidth(1);
    // About four circles.
    const double step = Scale_Step(1.5 * rmax);
    for (int a = 0; a < 360; a += 30) {
        const double t = a * M_PI / 180;
        w::IGrJoin(0, 0, rmax * static_cast<float>(std::cos(t)),
                   rmax * static_cast<float>(std::sin(t)));
    }
    Text_Style numbers = pref.xscale_style;
    numbers.colour = pref.xlabel_style.colour;
    // The small margin keeps the outermost circle when the repeated additions end slightly above
    // rmax. The colour is set again in each turn because the number's text style replaces it.
    for (double r = step; r <= rmax * (1 + 1e-6); r += step) {
        w::IGrColourN(Mix_Colour(0, 0xFFFFFF, 0.6));
        w::IGrCircle(0, 0, static_cast<float>(r));
        Select_Text_Style(numbers);
        w::IGrCharJustify('C');
        w::IGrCharOut(static_cast<float>(r), -0.06f * rmax, Scale_Number_Text(r, step));
    }
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
    w::IGrColourN(0);
    w::IGrCircle(0, 0, rmax);
}

int segment_colour(int i) {
    return slot_of(i).line_colour;
}

void pie_segment(double from, double to, float radius) {
    // Steps of at most 2 degrees make the arc look round, with at least 2 for a thin slice. A
    // quarter turn takes 45 steps, which is 46 arc points plus the centre. The sweep may run
    // either way.
    const int n = std::max(2, static_cast<int>(std::ceil(std::abs(to - from) / 2.0)));
    std::vector<float> x{0}, y{0};
    for (int k = 0; k <= n; ++k) {
        const double t = (from + (to - from) * k / n) * M_PI / 180;
        x.push_back(radius * static_cast<float>(std::cos(t)));
        y.push_back(radius * static_cast<float>(std::sin(t)));
    }
    w::IGrPolygon(x, y, static_cast<int>(x.size()));
}

} // namespace

void Draw_Generic_Lines() {
    const auto &g = Generic_Graphics_State;
    Range r;
    for (int j = 1; j <= drawn_curves(); ++j) {
        const int n = points_of(j);
        // Only the points a curve really has count, so the zero rows that pad a shorter curve do
        // not stretch the range.
        if (n >= 1)
            r.add(g.x_column(j).first(static_cast<std::size_t>(n)),
                  g.y_column(j).first(static_cast<std::size_t>(n)));
    }
    // One flagged curve widens the range by the largest error in the whole table. Since bars reach
    // only half of e each way, this leaves room beyond their ends.
    if (any(g.error_bar)) {
        float emax = 0;
        for (float e : g.E)
            emax = std::max(emax, std::abs(e));
        r.ymin -= emax;
        r.ymax += emax;
    }
    begin(r);
    const Range d = r.drawable();
    frame_and_axes(d);
    for (int j = 1; j <= drawn_curves(); ++j)
        line_curve(j, d);
    curve_legend();
    finish();
}

void Draw_Generic_Histogram() {
    const auto &g = Generic_Graphics_State;
    Range r;
    // Takes the whole tables, padding included, so a curve with fewer points than the others
    // brings 0 into the range.
    r.add(g.X, g.Y);
    begin(r);
    const Range d = r.drawable();
    frame_and_axes(d);
    const int sets = drawn_curves();
    if (sets >= 1 && g.rows >= 1) {
        Select_Plot_Area(d.xmin, d.xmax, d.ymin, d.ymax);
        w::IGrClipRectangle(d.xmin, d.ymin, d.xmax, d.ymax);
        w::IGrFillPattern(w::FillSolid);
        // One group of bars a row, spread evenly over the x range.
        const float group = (d.xmax - d.xmin) / static_cast<float>(g.rows);
        // Bars fill 80 percent of a group, with a tenth free at each side. For x from 0 to 10, 5
        // rows and 2 curves, a group is 2 wide and a bar 0.8: the first row's bars run from 0.2 to
        // 1.0 and from 1.0 to 1.8. The x values set only the overall range, not the place of a
        // bar.
        const float bar = 0.8f * group / static_cast<float>(sets);
        // Bars stand on 0 when the range contains it, otherwise on the nearer end: values from 5
        // to 10 stand on 5.
        const float base = std::clamp(0.0f, d.ymin, d.ymax);
        for (int j = 1; j <= sets; ++j) {
            w::IGrColourN(slot_of(j).line_colour);
            const auto y = g.y_column(j);
            for (int i = 1; i <= g.rows; ++i) {
                const float x0 = d.xmin + group * (static_cast<float>(i - 1) + 0.1f) +
                                 bar * static_cast<float>(j - 1);
                const float h = y[static_cast<std::size_t>(i - 1)];
                // Padding rows draw nothing: their 0 is part of the range, so the base is 0 as
                // well.
                if (h != base)
                    w::IGrRectangle(x0, base, x0 + bar, h);
            }
        }
        w::IGrFillPattern(w::FillOutline);
        w::IGrClipOff();
        Select_Page();
    }
    curve_legend();
    finish();
}

void Draw_Generic_Polar() {
    const auto &g = Generic_Graphics_State;
    float rmax = -Big;
    for (float v : g.X)
        rmax = std::max(rmax, v);
    // Also covers empty tables, where rmax is still at its negative start value. The grid and
    // units need a radius above 0.
    if (!(rmax > 0))
        rmax = 1;
    Range r;
    r.xmin = 0;
    r.xmax = rmax;
    begin(r);
    // The y limits of r were never set, so begin recorded its start values; a polar plot has no y
    // range and shows 0 for both.
    Generic_Plot_Drawn.ymin = Generic_Plot_Drawn.ymax = 0;
    Draw_Plot_Title(g.title);
    w::IGrArea(0.1f, 0.1f, 0.8f, 0.8f);
    isotropic_units(rmax);
    polar_grid(rmax);
    for (int j = 1; j <= drawn_curves(); ++j) {
        const Curve_Style &slot = slot_of(j);
        const int n = points_of(j);
        const auto radius = g.x_column(j), angle = g.y_column(j);
        std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < x.size(); ++i) {
            // The x column holds the radius and the y column the angle in degrees, counted from
            // the positive horizontal axis.
            const double t = angle[i] * M_PI / 180;
            x[i] = radius[i] * static_cast<float>(std::cos(t));
            y[i] = radius[i] * static_cast<float>(std::sin(t));
        }
        w::IGrColourN(slot.marker_colour);
        // A slot without a marker still shows its points.
        const int kind = Marker_Kind(slot.marker_type);
        // The division is by the height of the area chosen above, 0.8 - 0.1 = 0.7, and has to
        // change with it.
        w::IGrMarkerSize(Marker_Size / 0.7f);
        for (std::size_t i = 0; i < x.size(); ++i)
            w::IGrMarker(x[i], y[i], kind != 0 ? kind : 5);
    }
    Select_Page();
    curve_legend();
    finish();
}

void Draw_Generic_Pie() {
    const auto &g = Generic_Graphics_State;
    begin(Range{0, 0, 0, 0});
    Draw_Plot_Title(g.title);
    const int n = drawn_curves() >= 1 ? points_of(1) : 0;
    double total = 0;
    // The first column is contiguous at the start of Y, so index i is point i + 1 of curve 1.
    // Negative values count as 0 here and in the sweep, which keeps the sum of the sweeps at 360
    // degrees.
    for (int i = 0; i < n; ++i)
        total += std::max(0.0f, g.Y[static_cast<std::size_t>(i)]);
    if (total > 0) {
        w::IGrArea(0.2f, 0.2f, 0.8f, 0.8f);
        isotropic_units(1);
        w::IGrFillPattern(w::FillSolid);
        // Starts at the top and goes clockwise, as each sweep is subtracted. Values 1, 1 and 2
        // give 90 to 0, 0 to -90 and -90 to -270 degrees.
        double angle = 90;
        for (int i = 1; i <= n; ++i) {
            const double sweep = 360 * std::max(0.0f, g.Y[static_cast<std::size_t>(i - 1)]) / total;
            if (sweep <= 0)
                continue;
            // The colour goes by the segment's own number, so skipping an empty segment does not
            // shift the colours away from those in the legend.
            w::IGrColourN(segment_colour(i));
            pie_segment(angle, angle - sweep, 1);
            angle -= sweep;
        }
        w::IGrFillPattern(w::FillOutline);
        Select_Page();
    }
    if (any(g.legend)) {
        // Labels beyond the table's 40 entries are not kept: those segments go unlabelled.
        std::vector<std::string> names(g.curve_name.begin(),
                                       g.curve_name.begin() + std::min(n, Max_Generic_Curves));
        legend_box(names, [](int i, float x, float y) {
            const float a = 0.01f * Plot_State.PageXmax;
            w::IGrFillPattern(w::FillSolid);
            w::IGrColourN(segment_colour(i));
            w::IGrRectangle(x, y - 0.5f * a, x + 2 * a, y + 0.5f * a);
            w::IGrFillPattern(w::FillOutline);
        });
    }
    finish();
}

} // namespace lkrn_plotter
