/*
 * Turns data and style settings into calls of the kit's 2D primitives. The curve functions share
 * Points_In_Window and Plot_Columns to settle which points count and how finely to draw them,
 * while the scales share Scale_Step and Scale_Number_Text. Positions derive from the page and area
 * limits in Plot_State, which must be set before anything is drawn. In 3D, a Box3D_View projects
 * box coordinates onto the page and also ranks them by depth. Later fills cover earlier ones, so
 * walls have to precede the surface, whose cells go from far to near.
 */
#include "plotter/drawing/plot_graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

namespace {

// Reused by every curve: they only grow, so a redraw allocates nothing once warm.
std::vector<float> &column_x() {
    // One buffer serves the whole program, so its contents last only until the next curve and two
    // curves must not be built at once.
    static std::vector<float> v;
    return v;
}
std::vector<float> &column_y() {
    static std::vector<float> v;
    return v;
}

// Plot_State keeps the plot area as fractions of the page; the result is in page units, counted
// from a page origin of 0.
float page_x(float fraction) {
    return fraction * Plot_State.PageXmax;
}
float page_y(float fraction) {
    return fraction * Plot_State.PageYmax;
}

} // namespace

double Scale_Step(double range) {
    const double raw = std::abs(range) / 6;
    // Written as a negation so that NaN is caught along with zero; log10 would have no usable
    // result for either, and the scale loops need a positive step.
    if (!(raw > 0))
        return 1;
    const double e = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / e;
    return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * e;
}

std::string Scale_Number_Text(double v, double step) {
    // Adding up steps can leave a tiny remainder where the mark is zero, which could otherwise
    // print with a minus sign.
    if (std::abs(v) < 1e-6 * step)
        v = 0;
    if (step >= 1)
        return std::string(
            lkrn_text::trim(lkrn_runtime::write_fmt("(i20)", {static_cast<int>(std::lround(v))})));
    // Just enough decimals to tell neighbouring marks apart: step 0.2 gives 1 and step 0.05 gives
    // 2. The 1e-9 keeps rounding in log10 from turning step 0.1 into 2 decimals, and the cap of 6
    // keeps the count a single digit for the format built below.
    const int decimals = std::min(6, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
    const std::string format = "(f30." + std::string(1, static_cast<char>('0' + decimals)) + ")";
    return std::string(lkrn_text::trim(lkrn_runtime::write_fmt(format, {v})));
}

// Works on the three 8-bit channels at bits 0, 8 and 16 separately. f must lie between 0 and 1, or
// a channel could spill into its neighbour; halfway from 0 to 255 gives 128.
int Mix_Colour(int a, int b, double f) {
    int out = 0;
    for (int shift : {0, 8, 16}) {
        const int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        out |= static_cast<int>(std::lround(ca + f * (cb - ca))) << shift;
    }
    return out;
}

int Marker_Kind(int marker_type) {
    // circle, then custom 1 to 6
    static constexpr std::array<int, 8> kinds = {0, 6, 1, 2, 3, 4, 5, 8};
    // Type 3, for example, gives kind 1. A type outside 1 to 8 gives 0, which the callers here
    // take as no marker.
    return marker_type >= 1 && marker_type <= 8 ? kinds[marker_type - 1] : 0;
}

// Font and style numbers out of range are clamped to the nearest valid entry. The font stays
// selected until the caller resets it with WGrTextFontReset.
void Select_Text_Style(const Text_Style &style) {
    static constexpr std::array<int, 4> families = {w::FfCourier, w::FfHelvetica, w::FfTimes,
                                                    w::FfSymbol};
    static constexpr std::array<int, 9> flags = {0, 1, 2, 4, 8, 3, 7, 6, 5};
    const int family = families[std::clamp(style.font, 1, 4) - 1];
    const int face = flags[std::clamp(style.style, 1, 9) - 1];
    w::WGrTextFont(family, face, Get_Font_Width(style.size), Get_Font_Height(style.size));
    w::IGrColourN(style.colour);
}

// Finds both ends by binary search, so x must be ascending. With x = 0, 1, 2, 3, 4 and the window
// 1.5 to 2.5, the searches give 2 and 3, and widening makes that first = 1, count = 3.
Point_Range Points_In_Window(std::span<const float> x, int npts, float xmin, float xmax) {
    const int n = std::min(npts, static_cast<int>(x.size()));
    if (n <= 0)
        return {};
    const auto begin = x.begin(), end = x.begin() + n;
    int lo = static_cast<int>(std::lower_bound(begin, end, xmin) - begin);
    int hi = static_cast<int>(std::upper_bound(begin, end, xmax) - begin);
    // The extra neighbours also keep a line visible when the window falls between two points and
    // holds none itself.
    lo = std::max(0, lo - 1);
    hi = std::min(n, hi + 1);
    // A reversed window can leave hi below lo; the count then becomes 0 instead of negative.
    return {lo, std::max(0, hi - lo)};
}

int Plot_Columns(float xmin, float xmax) {
    int x1 = 0, x2 = 0, y = 0;
    w::IGrUnitsToPixels(xmin, 0, x1, y);
    w::IGrUnitsToPixels(xmax, 0, x2, y);
    // The difference may be negative on a mirrored axis, and at least one column is returned so
    // that callers can scale by the result.
    return std::max(1, std::abs(x2 - x1));
}

void Draw_Curve_Line(std::span<const float> x, std::span<const float> y, int npts, float xmin,
                     float xmax, float y_offset) {
    npts = std::min({npts, static_cast<int>(x.size()), static_cast<int>(y.size())});
    const Point_Range r = Points_In_Window(x, npts, xmin, xmax);
    // A line needs two points, and the window width is divided by further down.
    if (r.count < 2 || !(xmax > xmin))
        return;
    const int columns = Plot_Columns(xmin, xmax);
    auto &cx = column_x();
    auto &cy = column_y();
    cx.clear();
    cy.clear();
    // Thinning gives up to two points per column, so it gains nothing until the points exceed
    // twice the columns; up to there they are drawn as they are.
    if (r.count <= 2 * columns) {
        for (int j = r.first; j < r.first + r.count; ++j) {
            cx.push_back(x[j]);
            cy.push_back(y[j] + y_offset);
        }
    } else {
        const double scale = columns / (static_cast<double>(xmax) - xmin);
        // Column -1 collects what lies left of the window and column number `columns` what lies at
        // or beyond its right end; -2 means that no column has been started.
        int column = -2;
        float lo = 0, hi = 0, at = 0;
        auto flush = [&] {
            if (column < -1)
                return;
            // A column becomes a vertical stroke from its lowest to its highest value at the x of
            // its first point, and a single point when both are equal.
            cx.push_back(at);
            cy.push_back(lo + y_offset);
            if (hi != lo) {
                cx.push_back(at);
                cy.push_back(hi + y_offset);
            }
        };
        // As x ascends, the points of a column follow one another, so one pass with a running
        // lowest and highest is enough. For a window 0 to 10 on 100 columns, scale is 10 and x =
        // 3.27 falls into column 32.
        for (int j = r.first; j < r.first + r.count; ++j) {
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
        // The loop flushes a column only when the next one begins, so the last is still pending
        // here.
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
    // The size is a share of the page, but here it is set relative to the plot area, hence the
    // division by the area's height: size 7 in an area from 0.2 to 0.9 gives 0.007 / 0.7 = 0.01.
    w::IGrMarkerSize(static_cast<float>(size) / 1000.0f / (s.AreaYhigh - s.AreaYlow));
    for (int j = r.first; j < r.first + r.count; ++j)
        w::IGrMarker(x[j], y[j] + y_offset, kind);
}

void Draw_Error_Bars(std::span<const float> x, std::span<const float> y, std::span<const float> e,
                     int npts, float xmin, float xmax) {
    npts = std::min(
        {npts, static_cast<int>(x.size()), static_cast<int>(y.size()), static_cast<int>(e.size())});
    // Bars are not thinned: every point of the range gets its own stroke, however dense the data.
    const Point_Range r = Points_In_Window(x, npts, xmin, xmax);
    for (int j = r.first; j < r.first + r.count; ++j)
        w::IGrJoin(x[j], y[j] - e[j], x[j], y[j] + e[j]);
}

void Draw_X_Scale(float xmin, float xmax, const Text_Style &style) {
    const auto &s = Plot_State;
    if (!(xmax > xmin))
        return;
    const double step = Scale_Step(xmax - xmin);
    const float left = page_x(s.AreaXlow), right = page_x(s.AreaXhigh);
    const float bottom = page_y(s.AreaYlow), tick = 0.012f * s.PageYmax;
    Select_Text_Style(style);
    w::IGrCharJustify('C');
    // The 1e-6 of a step keeps marks that sit on the ends of the range. A float xmin of 0.3 with
    // step 0.1 divides to 3.0000001, which ceil alone would raise to 4, losing the mark at 0.3.
    for (double v = std::ceil(xmin / step - 1e-6) * step; v <= xmax + 1e-6 * step; v += step) {
        const float px = left + static_cast<float>((v - xmin) / (xmax - xmin)) * (right - left);
        // Ticks and numbers have different colours, so the colour is set anew for both at each
        // mark.
        w::IGrColourN(0);
        w::IGrJoin(px, bottom, px, bottom + tick);
        w::IGrColourN(style.colour);
        w::IGrCharOut(px, bottom - 2.5f * Get_Font_Height(style.size) * s.PageYmax,
                      Scale_Number_Text(v, step));
    }
    // Later texts rely on left justification and the default font, so both are restored.
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
}

void Draw_Y_Scale(float ymin, float ymax, const Text_Style &style) {
    const auto &s = Plot_State;
    if (!(ymax > ymin))
        return;
    const double step = Scale_Step(ymax - ymin);
    const float left = page_x(s.AreaXlow), bottom = page_y(s.AreaYlow);
    const float top = page_y(s.AreaYhigh), tick = 0.008f * s.PageXmax;
    Select_Text_Style(style);
    w::IGrCharJustify('R');
    // Marks are chosen with the same tolerance as in Draw_X_Scale.
    for (double v = std::ceil(ymin / step - 1e-6) * step; v <= ymax + 1e-6 * step; v += step) {
        const float py = bottom + static_cast<float>((v - ymin) / (ymax - ymin)) * (top - bottom);
        w::IGrColourN(0);
        w::IGrJoin(left, py, left + tick, py);
        w::IGrColourN(style.colour);
        // Right justification ends the number just left of the area, and lowering it by half a
        // character height centres it on its tick.
        w::IGrCharOut(left - 1.5f * tick, py - 0.5f * Get_Font_Height(style.size) * s.PageYmax,
                      Scale_Number_Text(v, step));
    }
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
}

namespace {

// x of a left, centred or right text over the plot area, with its justification.
float placed_x(int position, char &justify) {
    // Position 2 is left and 4 is right; anything else is centred. The justification must match
    // the x returned, so both are set together.
    const auto &s = Plot_State;
    justify = position == 2 ? 'L' : position == 4 ? 'R' : 'C';
    const float lo = s.AreaXlow * s.PageXmax, hi = s.AreaXhigh * s.PageXmax;
    return position == 2 ? lo : position == 4 ? hi : 0.5f * (lo + hi);
}

} // namespace

void Draw_Fitted_Title(float x, float y, char justify, std::string_view text, float width,
                       float height) {
    const auto &s = Plot_State;
    const float margin = 0.01f * (s.PageXmax - s.PageXmin);
    const float left = s.PageXmin + margin, right = s.PageXmax - margin;
    // A centred text grows both ways, so the nearer margin limits it: twice that distance is all
    // it can use.
    const float room = justify == 'L'   ? right - x
                       : justify == 'R' ? x - left
                                        : 2 * std::min(x - left, right - x);
    std::string shown(lkrn_text::trim(text));
    w::IGrCharJustify(justify);
    const float length = w::IGrCharLength(shown);
    if (room > 0 && length > room) {
        // With room 60, a length of 100 is set at 0.6 of its size and fits. A length of 150 stops
        // at half size, still 75 long, and has to be cut.
        const float f = std::max(0.5f, room / length);
        w::IGrCharSize(width * f, height * f);
        // Lengths are measured at the size in force, so the smaller size must be set before the
        // text is cut.
        shown = lkrn_gui_kit::elided(std::move(shown), room,
                                     [](const std::string &t) { return w::IGrCharLength(t); });
    }
    w::IGrCharOut(x, y, shown);
    // Puts back the size the caller had selected, whether or not it was reduced.
    w::IGrCharSize(width, height);
}

void Draw_Plot_Title(std::string_view text) {
    const auto &s = Plot_State;
    const Text_Style &style = Plot_Preferences.title_style;
    if (style.position == 1)
        return;
    char justify = 'C';
    const float x = placed_x(style.position, justify);
    w::IGrLineWidth(1);
    Select_Text_Style(style);
    Draw_Fitted_Title(x, s.AreaYhigh * s.PageYmax + 0.03f * s.PageYmax, justify, text,
                      Get_Font_Width(style.size), Get_Font_Height(style.size));
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
}

void Draw_Axis_Titles(std::string_view x_text, std::string_view y_text) {
    const auto &s = Plot_State;
    const auto &pref = Plot_Preferences;
    const int yplace = pref.ylabel_style.position;
    if (yplace >= 2 && yplace <= 10) {
        // Positions 2 to 10 form three groups of three: 6 gives where = 1 and turn = 1, centred
        // and turned by -90. Other positions draw no title.
        const int where = (yplace - 2) / 3; // top, centre, bottom
        const int turn = (yplace - 2) % 3;  // upright, rotated -90, rotated +90
        const float y = where == 0   ? s.AreaYhigh * s.PageYmax
                        : where == 1 ? 0.5f * (s.AreaYlow + s.AreaYhigh) * s.PageYmax
                                     : s.AreaYlow * s.PageYmax;
        Select_Text_Style(pref.ylabel_style);
        w::IGrCharRotate(turn == 1 ? -90.0f : turn == 2 ? 90.0f : 0.0f);
        // Turned text runs along the axis, down at -90 and up at +90, so the justification swaps
        // between top and bottom to keep the text beside the area instead of running past its end.
        w::IGrCharJustify(turn == 0    ? 'R'
                          : where == 0 ? (turn == 1 ? 'L' : 'R')
                          : where == 1 ? 'C'
                                       : (turn == 1 ? 'R' : 'L'));
        // Upright text ends close to the area, while turned text stands farther out, leaving space
        // for the scale numbers.
        w::IGrCharOut(s.AreaXlow * s.PageXmax - (turn == 0 ? 0.01f : 0.09f) * s.PageXmax, y,
                      lkrn_text::trim(y_text));
        // Without this the x-axis title below would be drawn turned as well.
        w::IGrCharRotate(0);
    }
    const int xplace = pref.xlabel_style.position;
    if (xplace >= 2 && xplace <= 4) {
        char justify = 'C';
        const float x = placed_x(xplace, justify);
        Select_Text_Style(pref.xlabel_style);
        w::IGrCharJustify(justify);
        w::IGrCharOut(x, s.AreaYlow * s.PageYmax - 0.1f * s.PageYmax, lkrn_text::trim(x_text));
    }
    w::IGrCharJustify('L');
    w::WGrTextFontReset();
}

void Draw_Legend_Key(float x, float y, const Curve_Style &slot) {
    const float length = 0.03f * Plot_State.PageXmax;
    w::IGrColourN(slot.line_colour);
    w::IGrLineWidth(1);
    // A negative line style stands for no line, leaving just the marker in the key.
    if (slot.line_style >= 0)
        w::IGrJoin(x, y, x + length, y);
    const int kind = Marker_Kind(slot.marker_type);
    if (kind != 0) {
        w::IGrColourN(slot.marker_colour);
        w::IGrMarkerSize(static_cast<float>(slot.marker_size) / 1000.0f);
        w::IGrMarker(x + 0.5f * length, y, kind);
    }
}

// ---- 3D views ------------------------------------------------------------------------------

float Drawn_Rotation(float rotation) {
    // The mouse can leave any angle. -30 is drawn as 330, while 400 is drawn as 0, not as 40.
    if (std::abs(rotation) >= 360)
        return 0;
    return rotation < 0 ? rotation + 360 : rotation;
}

float Drawn_Elevation(float elevation) {
    return std::clamp(elevation, 0.0f, 45.0f);
}

// Takes the page and area from Plot_State once, so a view must be built again after either
// changes.
Box3D_View::Box3D_View(float rotation, float elevation) {
    const double r = Drawn_Rotation(rotation) * M_PI / 180;
    const double e = Drawn_Elevation(elevation) * M_PI / 180;
    cr = std::cos(r);
    sr = std::sin(r);
    ce = std::cos(e);
    se = std::sin(e);
    const auto &s = Plot_State;
    // The box's widest extent across and up at any rotation fits the plot area.
    const double half_w = std::sqrt(0.5), half_h = 0.5 * ce + half_w * se;
    x0 = 0.5 * (s.AreaXlow + s.AreaXhigh) * s.PageXmax;
    y0 = 0.5 * (s.AreaYlow + s.AreaYhigh) * s.PageYmax;
    scale_x = 0.5 * (s.AreaXhigh - s.AreaXlow) * s.PageXmax / half_w;
    scale_y = 0.5 * (s.AreaYhigh - s.AreaYlow) * s.PageYmax / half_h;
}

void Box3D_View::page(double u, double v, double h, float &px, float &py) const {
    const double a = u - 0.5, b = v - 0.5;
    // Turns about the middle of the box; depth() is the other coordinate of the same turn.
    const double across = b * cr - a * sr;
    px = static_cast<float>(x0 + scale_x * across);
    // Tilting shortens heights by ce and raises far points by se, so at elevation 0 depth has no
    // effect on the page.
    py = static_cast<float>(y0 + scale_y * ((h - 0.5) * ce + depth(u, v) * se));
}

double Box3D_View::depth(double u, double v) const {
    return (v - 0.5) * sr + (u - 0.5) * cr;
}

double Box3D_View::front_u() const {
    // Depth changes with u by cr, so u = 0 is the nearer side while cr is not negative.
    return cr >= 0 ? 0 : 1;
}

double Box3D_View::left_v() const {
    // The page's across direction changes with v by cr as well, hence the same test as in front_u.
    return cr >= 0 ? 0 : 1;
}

double Box3D_View::front_v() const {
    // At 180 degrees the computed sine is about 1e-16 rather than 0, so a plain comparison with
    // zero would miss the case where both edges are equally near.
    if (std::abs(sr) < 1e-9)
        return 1 - left_v();
    return sr > 0 ? 0 : 1;
}

namespace {

void box_edge(const Box3D_View &view, double u1, double v1, double h1, double u2, double v2,
              double h2) {
    float x1, y1, x2, y2;
    view.page(u1, v1, h1, x1, y1);
    view.page(u2, v2, h2, x2, y2);
    w::IGrJoin(x1, y1, x2, y2);
}

void box_face(const Box3D_View &view, const std::array<std::array<double, 3>, 4> &corners,
              int colour) {
    // The corners must go round the face in order, since they are joined as given.
    std::array<float, 4> xs{}, ys{};
    for (int k = 0; k < 4; ++k)
        view.page(corners[k][0], corners[k][1], corners[k][2], xs[k], ys[k]);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(colour);
    w::IGrPolygon(xs, ys, 4);
    // The same polygon is drawn again as an outline; the outline pattern and colour 0 stay
    // selected afterwards.
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(0);
    w::IGrPolygon(xs, ys, 4);
}

// Reused by every surface: nodes of the merged grid and the cells in drawing order.
struct Surface_Work {
    std::vector<int> first_x, first_y; // first point of each node, one more at the end
    std::vector<float> node_z;         // heights 0 to 1, node columns fastest
    std::vector<std::pair<double, int>> order;
};
Surface_Work &surface_work() {
    static Surface_Work s;
    return s;
}

// Node k of n over points 0 .. count - 1 takes the points from first[k] to first[k + 1] - 1.
void node_ranges(std::vector<int> &first, int count, int nodes) {
    // Needs 1 <= nodes <= count, so that no node is empty. Five points over two nodes give 0, 2,
    // 5: points 0 and 1, then 2 to 4. The product is formed in long long because it can exceed an
    // int for long axes.
    first.resize(static_cast<std::size_t>(nodes) + 1);
    for (int k = 0; k <= nodes; ++k)
        first[k] = static_cast<int>(static_cast<long long>(k) * count / nodes);
}

} // namespace

void Draw_Box3D_Edges(const Box3D_View &view) {
    for (double a : {0.0, 1.0})
        for (double b : {0.0, 1.0}) {
            // Each pass holds two coordinates at a and b and draws one edge along each axis, so
            // the four passes give all twelve.
            box_edge(view, a, b, 0, a, b, 1);
            box_edge(view, a, 0, b, a, 1, b);
            box_edge(view, 0, a, b, 1, a, b);
        }
}

void Draw_Box3D_Walls(const Box3D_View &view, const std::array<int, 3> &greys) {
    const double bu = 1 - view.front_u(); // the face of constant u behind the data
    // Depth grows with v while sr is positive, so the far face is v = 1 then. At sr = 0 this face
    // is seen edge-on.
    const double bv = view.sr >= 0 ? 1 : 0;
    box_face(view, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, greys[0]);
    box_face(view, {{{bu, 0, 0}, {bu, 1, 0}, {bu, 1, 1}, {bu, 0, 1}}}, greys[1]);
    box_face(view, {{{0, bv, 0}, {1, bv, 0}, {1, bv, 1}, {0, bv, 1}}}, greys[2]);
}

void Draw_Box3D_Scale(const Box3D_View &view, int axis, double u, double v, double h, float lo,
                      float hi, float dx, float dy, char justify) {
    if (!(hi > lo))
        return;
    const double step = Scale_Step(hi - lo);
    w::IGrCharJustify(justify);
    for (double t = std::ceil(lo / step - 1e-6) * step; t <= hi + 1e-6 * step; t += step) {
        const double f = (t - lo) / (hi - lo);
        float px, py;
        // The coordinate of the chosen axis is replaced by the mark's fraction f; the other two
        // stay on the edge.
        view.page(axis == 0 ? f : u, axis == 1 ? f : v, axis == 2 ? f : h, px, py);
        w::IGrJoin(px, py, px + 0.5f * dx, py + 0.5f * dy);
        w::IGrCharOut(px + dx, py + dy, Scale_Number_Text(t, step));
    }
    w::IGrCharJustify('L');
}

// Starts from filled cells with a full mesh and switches parts off or on. 513 keeps the mesh over
// background fill, 33 only the fill, 17 the fill with lines along rows, and 5 only lines coloured
// by height.
Surface_Look Surface_Look_Of(int option) {
    Surface_Look look;
    switch (option) {
    case 513:
        look.fill = false;
        look.hidden = true;
        break;
    case 33:
        look.mesh = false;
        break;
    case 17:
        look.rows_only = true;
        break;
    case 5:
        look.fill = false;
        look.mesh = false;
        look.mesh_by_height = true;
        break;
    default: // 2065
        break;
    }
    return look;
}

void Draw_Surface3D(const Box3D_View &view, std::span<const float> x, std::span<const float> y,
                    std::span<const float> z, int nx, int ny, float zmin, float zmax,
                    const Surface_Look &look, int low, int high, int lattice, int background) {
    nx = std::min(nx, static_cast<int>(x.size()));
    ny = std::min(ny, static_cast<int>(y.size()));
    if (nx < 2 || ny < 2 || z.size() < static_cast<std::size_t>(nx) * ny)
        return;
    auto &work = surface_work();
    // At most 300 by 150 cells are drawn, which bounds the sorting and drawing for a grid of any
    // size. With nx = 602, each node covers two points.
    const int mx = std::min(nx, 301), my = std::min(ny, 151);
    node_ranges(work.first_x, nx, mx);
    node_ranges(work.first_y, ny, my);
    const float x1 = x[0], x2 = x[nx - 1], y1 = y[0], y2 = y[ny - 1];
    // Equal ends would mean dividing by zero, so a width of 1 is used instead; dz does likewise.
    const double wx = x2 != x1 ? x2 - x1 : 1, wy = y2 != y1 ? y2 - y1 : 1;
    const double dz = zmax > zmin ? zmax - zmin : 1;
    work.node_z.resize(static_cast<std::size_t>(mx) * my);
    for (int r = 0; r < my; ++r)
        for (int k = 0; k < mx; ++k) {
            float top = z[static_cast<std::size_t>(work.first_y[r]) * nx + work.first_x[k]];
            for (int j = work.first_y[r]; j < work.first_y[r + 1]; ++j)
                for (int i = work.first_x[k]; i < work.first_x[k + 1]; ++i)
                    top = std::max(top, z[static_cast<std::size_t>(j) * nx + i]);
            // Values outside zmin to zmax are flattened onto the floor or the top of the box: with
            // limits 100 and 300, 150 gives 0.25 and 400 gives 1.
            work.node_z[static_cast<std::size_t>(r) * mx + k] =
                static_cast<float>(std::clamp((top - zmin) / dz, 0.0, 1.0));
        }
    // A node stands at the position of its first point; the last ones at the grid's ends.
    auto node_v = [&](int k) {
        // Without the special last node a merged grid would stop short of the box's far side.
        const int i = k == mx - 1 ? nx - 1 : work.first_x[k];
        return (x[i] - x1) / wx;
    };
    auto node_u = [&](int r) {
        const int j = r == my - 1 ? ny - 1 : work.first_y[r];
        return (y[j] - y1) / wy;
    };
    auto height = [&](int r, int k) { return work.node_z[static_cast<std::size_t>(r) * mx + k]; };

    // Far cells first, so that nearer ones cover them.
    work.order.clear();
    // Cells are numbered with the node stride mx, though a row has only mx - 1 of them; the
    // drawing loop decodes r and k with the same stride.
    for (int r = 0; r + 1 < my; ++r)
        for (int k = 0; k + 1 < mx; ++k)
            work.order.emplace_back(
                view.depth(0.5 * (node_u(r) + node_u(r + 1)), 0.5 * (node_v(k) + node_v(k + 1))),
                r * mx + k);
    std::sort(work.order.begin(), work.order.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });

    std::array<float, 5> px{}, py{};
    w::IGrLineWidth(1);
    for (const auto &entry : work.order) {
        const int cell = entry.second;
        const int r = cell / mx, k = cell % mx;
        // Corners go round the cell: 0 to 1 lies along row r and 2 to 3 along row r + 1, which the
        // rows-only mesh below relies on.
        const int rs[4] = {r, r, r + 1, r + 1}, ks[4] = {k, k + 1, k + 1, k};
        double mean = 0;
        for (int c = 0; c < 4; ++c) {
            view.page(node_u(rs[c]), node_v(ks[c]), height(rs[c], ks[c]), px[c], py[c]);
            mean += 0.25 * height(rs[c], ks[c]);
        }
        // The fifth point repeats the first to close the polyline; the polygon uses just four.
        px[4] = px[0];
        py[4] = py[0];
        // A cell has one colour, from the mean height of its corners.
        const int colour = Mix_Colour(low, high, mean);
        // Fill and lines are drawn cell by cell in the same pass, so a nearer cell's fill also
        // covers the lines of those behind it. That is what hides lines when the fill is the
        // background colour.
        if (look.fill || look.hidden) {
            w::IGrFillPattern(w::FillSolid);
            w::IGrColourN(look.fill ? colour : background);
            w::IGrPolygon(px, py, 4);
            w::IGrFillPattern(w::FillOutline);
        }
        if (look.mesh_by_height) {
            w::IGrColourN(colour);
            w::IGrPolyLine(px, py, 5);
        } else if (look.mesh && look.rows_only) {
            w::IGrColourN(lattice);
            w::IGrJoin(px[0], py[0], px[1], py[1]);
            w::IGrJoin(px[2], py[2], px[3], py[3]);
        } else if (look.mesh) {
            w::IGrColourN(lattice);
            w::IGrPolyLine(px, py, 5);
        }
    }
}

} // namespace lkrn_plotter
