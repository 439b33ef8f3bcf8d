/*
 * Draws curves, markers, error bars, scales and legend keys through the kit's 2D primitives. The
 * three curve routines limit the point count to their shortest array, take the visible stretch
 * from Points_In_Window and leave the rest undrawn; line and markers then compare that stretch
 * with the pixel width from Plot_Columns. Scales and keys work in page units, turning the area
 * fractions in Plot_State into page positions. Colours, fonts and marker sizes are state held by
 * the kit, so a selection must come before the draw call that relies on it.
 */
#include "plotter/plot_graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/plot_canvas.h"
#include "plotter/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

namespace {

// Reused by every curve: they only grow, so a redraw allocates nothing once warm.
std::vector<float> &column_x() {
    static std::vector<float> v;
    return v;
}
std::vector<float> &column_y() {
    static std::vector<float> v;
    return v;
}

// Area limits are stored as fractions of the page, so 0.1 on a page 8 units wide is 0.8.
float page_x(float fraction) {
    return fraction * Plot_State.PageXmax;
}
float page_y(float fraction) {
    return fraction * Plot_State.PageYmax;
}

// Aims at about six intervals and rounds to 1, 2, 5 or 10 times a power of ten. A range of 100
// gives raw 16.7, e 10 and m 1.67, hence a step of 20. A zero or NaN range gives 1, which keeps
// log10 away from it.
double nice_step(double range) {
    const double raw = std::abs(range) / 6;
    if (!(raw > 0))
        return 1;
    const double e = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / e;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * e;
}

std::string number_text(double v, double step) {
    // The scales reach v by adding steps, which can leave a tiny residue where zero is meant.
    if (std::abs(v) < 1e-6 * step)
        v = 0;
    if (step >= 1)
        return std::string(
            lkrn_text::trim(lkrn_runtime::write_fmt("(i20)", {static_cast<int>(std::lround(v))})));
    // Just enough decimals for the step: 0.05 gives 2, 0.5 gives 1. The 1e-9 stops rounding in
    // log10 from giving 0.1 a second decimal, and the cap at 6 keeps the count a single digit for
    // the format.
    const int decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    const std::string format = "(f30." + std::string(1, static_cast<char>('0' + decimals)) + ")";
    return std::string(lkrn_text::trim(lkrn_runtime::write_fmt(format, {v})));
}

} // namespace

int Marker_Kind(int marker_type) {
    // circle, then custom 1 to 6
    static constexpr std::array<int, 8> kinds = {0, 6, 1, 2, 3, 4, 5, 8};
    // Type 2 gives kind 6 and type 3 gives kind 1. A number outside 1 to 8 gives 0, which callers
    // take as nothing to draw.
    return marker_type >= 1 && marker_type <= 8 ? kinds[marker_type - 1] : 0;
}

void Select_Text_Style(const Text_Style &style) {
    static constexpr std::array<int, 4> families = {w::FfCourier, w::FfHelvetica, w::FfTimes,
                                                    w::FfSymbol};
    static constexpr std::array<int, 9> flags = {0, 1, 2, 4, 8, 3, 7, 6, 5};
    // Font and style count from 1 and are clamped, so a stored 0 takes the first entry and a too
    // large number the last, never an index outside the tables.
    const int family = families[std::clamp(style.font, 1, 4) - 1];
    const int face = flags[std::clamp(style.style, 1, 9) - 1];
    w::WGrTextFont(family, face, Get_Font_Width(style.size), Get_Font_Height(style.size));
    w::IGrColourN(style.colour);
}

// Two binary searches, so x must ascend. With x = 0 to 5 and the window 2 to 3 they give 2 and 4;
// widened by one on each side, the result is first 1, count 4. A window wholly past the data still
// returns the last point, with count 1.
Point_Range Points_In_Window(std::span<const float> x, int npts, float xmin, float xmax) {
    const int n = std::min(npts, static_cast<int>(x.size()));
    if (n <= 0)
        return {};
    const auto begin = x.begin(), end = x.begin() + n;
    int lo = static_cast<int>(std::lower_bound(begin, end, xmin) - begin);
    int hi = static_cast<int>(std::upper_bound(begin, end, xmax) - begin);
    lo = std::max(0, lo - 1);
    hi = std::min(n, hi + 1);
    return {lo, std::max(0, hi - lo)};
}

int Plot_Columns(float xmin, float xmax) {
    int x1 = 0, x2 = 0, y = 0;
    w::IGrUnitsToPixels(xmin, 0, x1, y);
    w::IGrUnitsToPixels(xmax, 0, x2, y);
    // At least 1, because callers divide the window into this many columns.
    return std::max(1, std::abs(x2 - x1));
}

void Draw_Curve_Line(std::span<const float> x, std::span<const float> y, int npts, float xmin,
                     float xmax, float y_offset) {
    npts = std::min({npts, static_cast<int>(x.size()), static_cast<int>(y.size())});
    const Point_Range r = Points_In_Window(x, npts, xmin, xmax);
    if (r.count < 2 || !(xmax > xmin))
        return;
    const int columns = Plot_Columns(xmin, xmax);
    auto &cx = column_x();
    auto &cy = column_y();
    cx.clear();
    cy.clear();
    // A thinned column yields up to two points, so thinning starts beyond twice the column count:
    // with 1000 columns, 2000 points are still passed on unchanged.
    if (r.count <= 2 * columns) {
        for (int j = r.first; j < r.first + r.count; ++j) {
            cx.push_back(x[j]);
            cy.push_back(y[j] + y_offset);
        }
    } else {
        const double scale = columns / (static_cast<double>(xmax) - xmin);
        // -2 marks that no column has been gathered yet; -1 is a real column, holding the
        // neighbour left of the window.
        int column = -2;
        float lo = 0, hi = 0, at = 0;
        auto flush = [&] {
            if (column < -1)
                return;
            cx.push_back(at);
            cy.push_back(lo + y_offset);
            if (hi != lo) {
                cx.push_back(at);
                cy.push_back(hi + y_offset);
            }
        };
        for (int j = r.first; j < r.first + r.count; ++j) {
            // Points outside the window share column -1 on the left or the column numbered columns
            // on the right. With xmin 0 and a scale of 100, x = 0.053 falls in column 5.
            const int c =
                std::clamp(static_cast<int>(std::floor((x[j] - xmin) * scale)), -1, columns);
            if (c != column) {
                flush();
                column = c;
                lo = hi = y[j];
                at = x[j];
            } else {
                lo = std::min(lo, y[j]);
                hi = std::max(hi, y[j]);
            }
        }
        // The loop flushes on a change of column, so the last one is still pending here.
        flush();
    }
    w::IGrPolyLine(cx, cy, static_cast<int>(cx.size()));
}

void Draw_Curve_Markers(std::span<const float> x, std::span<const float> y, int npts, float xmin,
                        float xmax, int marker_type, int size, float y_offset) {
    const int kind = Marker_Kind(marker_type);
    npts = std::min({npts, static_cast<int>(x.size()), static_cast<int>(y.size())});
    const Point_Range r = Points_In_Window(x, npts, xmin, xmax);
    if (kind == 0 || r.count == 0 || r.count >= Plot_Columns(xmin, xmax))
        return;
    const auto &s = Plot_State;
    // Dividing by the area's height keeps the size relative to the page: size 10 in an area 0.8 of
    // the page high gives 0.0125.
    w::IGrMarkerSize(static_cast<float>(size) / 1000.0f / (s.AreaYhigh - s.AreaYlow));
    for (int j = r.first; j < r.first + r.count; ++j)
        w::IGrMarker(x[j], y[j] + y_offset, kind);
}

void Draw_Error_Bars(std::span<const float> x, std::span<const float> y, std::span<const float> e,
                     int npts, float xmin, float xmax) {
    npts = std::min(
        {npts, static_cast<int>(x.size()), static_cast<int>(y.size()), static_cast<int>(e.size())});
    const Point_Range r = Points_In_Window(x, npts, xmin, xmax);
    for (int j = r.first; j < r.first + r.count; ++j)
        w::IGrJoin(x[j], y[j] - e[j], x[j], y[j] + e[j]);
}

// Page units must be selected. The first tick is the first multiple of the step inside the range:
// 3 to 97 gives step 20 and ticks at 20, 40, 60 and 80. The 1e-6 tolerances keep an end tick that
// rounding puts just outside. Ticks take colour 0 and numbers the style's, so the colour is set
// again on each pass.
void Draw_X_Scale(float xmin, float xmax, const Text_Style &style) {
    const auto &s = Plot_State;
    if (!(xmax > xmin))
        return;
    const double step = nice_step(xmax - xmin);
    const float left = page_x(s.AreaXlow), right = page_x(s.AreaXhigh);
    const float bottom = page_y(s.AreaYlow), tick = 0.012f * s.PageYmax;
    Select_Text_Style(style);
    w::IGrCharJustify('C');
    for (double v = std::ceil(xmin / step - 1e-6) * step; v <= xmax + 1e-6 * step; v += step) {
        const float px = left + static_cast<float>((v - xmin) / (xmax - xmin)) * (right - left);
        w::IGrColourN(0);
        w::IGrJoin(px, bottom, px, bottom + tick);
        w::IGrColourN(style.colour);
        w::IGrCharOut(px, bottom - 2.5f * Get_Font_Height(style.size) * s.PageYmax,
                      number_text(v, step));
    }
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
}

void Draw_Y_Scale(float ymin, float ymax, const Text_Style &style) {
    const auto &s = Plot_State;
    if (!(ymax > ymin))
        return;
    const double step = nice_step(ymax - ymin);
    const float left = page_x(s.AreaXlow), bottom = page_y(s.AreaYlow);
    const float top = page_y(s.AreaYhigh), tick = 0.008f * s.PageXmax;
    Select_Text_Style(style);
    w::IGrCharJustify('R');
    for (double v = std::ceil(ymin / step - 1e-6) * step; v <= ymax + 1e-6 * step; v += step) {
        const float py = bottom + static_cast<float>((v - ymin) / (ymax - ymin)) * (top - bottom);
        w::IGrColourN(0);
        w::IGrJoin(left, py, left + tick, py);
        w::IGrColourN(style.colour);
        // Half a text height below the tick, so that the number sits level with it.
        w::IGrCharOut(left - 1.5f * tick, py - 0.5f * Get_Font_Height(style.size) * s.PageYmax,
                      number_text(v, step));
    }
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
}

void Draw_Legend_Key(float x, float y, const Curve_Style &slot) {
    const float length = 0.03f * Plot_State.PageXmax;
    w::IGrColourN(slot.line_colour);
    w::IGrLineWidth(1);
    // A negative line style means no line; the marker is still drawn, halfway along the key.
    if (slot.line_style >= 0)
        w::IGrJoin(x, y, x + length, y);
    const int kind = Marker_Kind(slot.marker_type);
    if (kind != 0) {
        w::IGrColourN(slot.marker_colour);
        w::IGrMarkerSize(static_cast<float>(slot.marker_size) / 1000.0f);
        w::IGrMarker(x + 0.5f * length, y, kind);
    }
}

} // namespace lkrn_plotter
