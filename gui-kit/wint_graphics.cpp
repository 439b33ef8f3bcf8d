// Drawing in world units on windows, bitmaps and hard-copy pages; the presentation graphics.
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QStringDecoder>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "gui-kit/wint_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_winteracter {

namespace kd = lkrn_gui_kit::detail;
namespace rt = lkrn_runtime;

namespace {

// Ties a rectangle of the target, in fractions of its size with y upwards, to the world units
// drawn in it. The defaults map units 0 to 1 onto the whole target, so a target never given an
// area or units can be drawn on at once.
struct Mapping {
    double ax1 = 0, ay1 = 0, ax2 = 1, ay2 = 1; // area, fractions, y upwards
    double ux1 = 0, uy1 = 0, ux2 = 1, uy2 = 1; // world units of the area
    int background = 0xFFFFFF;                 // what IGrAreaClear clears to
};

// The sink keeps the address of the image beside it, so a Bitmap must stay where it was built; the
// map therefore holds it through a unique_ptr.
struct Bitmap {
    QImage image;
    kd::Image_Sink sink{&image};
};

// State of one hard-copy job. Which of the owned objects exist depends on the driver: a text
// format has only a sink, SVG and printer have a device, a painter and a sink, a bitmap has an
// image and a sink. Members are destroyed in reverse order, so the sink goes before the painter it
// draws through, and the painter before its device.
struct Hard_Copy {
    int driver = HcPrinter;
    bool active = false;
    std::string file;
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QSvgGenerator> svg;
    std::unique_ptr<QImage> image;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<kd::Sink> sink;
    Mapping mapping;
    std::map<int, int> options;
};

// The drawing state shared by every target. Only the mappings are kept per target; colour, pen,
// font, clip and plot mode carry over when another window or bitmap is selected.
struct Graphics {
    int kind = DrawWin;
    int handle = 0;
    // Keyed by kind and handle, because a window and a bitmap may have the same number.
    std::map<std::pair<int, int>, Mapping> mappings;
    std::map<int, std::unique_ptr<Bitmap>> bitmaps;
    int next_bitmap = 1;
    int colour = 0;
    double width = 1;
    int fill = FillOutline;
    // Marker size and character height are fractions of the area's height, so figures and texts
    // grow with the target.
    double marker = 0.01;
    double char_height = 0.03;
    double char_width = 0; // fraction of the area's width; 0: the face's own
    double angle = 0;
    std::string family;
    int style = 0;
    int justify = 0;
    int mode = PlotNormal;
    QPointF pen; // world units
    bool clipped = false;
    double cx1 = 0, cy1 = 0, cx2 = 0, cy2 = 0;
    Hard_Copy hc;
    std::vector<QPointF> points; // reused by every polyline
};

// The single state behind all these calls, built on first use.
Graphics &g() {
    static Graphics s;
    return s;
}

// The area and units in force: the job's own copy while a hard copy is active, else those of the
// selected target. Looking up a target for the first time creates its entry with the default
// mapping.
Mapping &mapping() {
    Graphics &s = g();
    if (s.hc.active)
        return s.hc.mapping;
    return s.mappings[{s.kind, s.handle}];
}

// The drawing target; exclusive-or drawing on a window goes to the layer over its drawing
// (the drawing itself when `drawing` is asked for).
kd::Sink *sink(bool drawing = false) {
    // An active hard copy comes before the selected window or bitmap, so programs draw on the page
    // with the same calls. The result is null when the selected bitmap or window does not exist,
    // and callers then draw nothing.
    Graphics &s = g();
    if (s.hc.active)
        return s.hc.sink.get();
    if (s.kind == DrawBitmap) {
        auto it = s.bitmaps.find(s.handle);
        return it == s.bitmaps.end() ? nullptr : &it->second->sink;
    }
    kd::Pane *p = detail::pane(s.handle);
    if (!p)
        return nullptr;
    p->fit_canvas();
    if (s.mode == PlotXOR && !drawing)
        return &p->overlay_sink();
    return &p->sink();
}

// World units to pixels in two steps: units to a fraction of the target through the area, then the
// fraction to pixels with y turned over, as pixels count downwards. With the default mapping on an
// 800 by 600 target, (0.25, 0.25) gives fractions 0.25 and 0.25, so pixel (200, 450).
QPointF device(kd::Sink &k, double x, double y) {
    const Mapping &m = mapping();
    const QSizeF sz = k.size();
    const double fx = m.ax1 + (x - m.ux1) / (m.ux2 - m.ux1) * (m.ax2 - m.ax1);
    const double fy = m.ay1 + (y - m.uy1) / (m.uy2 - m.uy1) * (m.ay2 - m.ay1);
    return {fx * sz.width(), (1 - fy) * sz.height()};
}

// Height of the area in pixels, the base for marker and character sizes; the absolute value keeps
// it positive for an area given upside down.
double area_height(kd::Sink &k) {
    const Mapping &m = mapping();
    return std::abs(m.ay2 - m.ay1) * k.size().height();
}

// Copies plot mode and clip to the sink before each drawing, since the setters only change the
// shared state. Exclusive-or is left off on a hard copy.
void apply_state(kd::Sink &k) {
    Graphics &s = g();
    k.set_xor(s.mode == PlotXOR && !s.hc.active);
    if (s.clipped) {
        // The clip is kept in world units and converted here, so it follows later changes of area,
        // units or target size. Turning y over swaps top and bottom, hence normalized().
        const QPointF a = device(k, s.cx1, s.cy1), b = device(k, s.cx2, s.cy2);
        const QRectF r = QRectF(a, b).normalized();
        k.clip(&r);
    } else {
        k.clip(nullptr);
    }
}

// The usual entry for drawing: the target with the current mode and clip applied, or null when
// there is none.
kd::Sink *ready() {
    kd::Sink *k = sink();
    if (k)
        apply_state(*k);
    return k;
}

// Common path of lines, polygons, rectangles and circles. Points are converted into the shared
// buffer; `close` matters only for an outline, as a filled polygon is handed over without
// repeating its first point.
void lines(std::span<const float> x, std::span<const float> y, int n, bool close, bool filled) {
    kd::Sink *k = ready();
    if (!k)
        return;
    // The count is cut to the shorter span, so an n larger than the arrays reads nothing beyond
    // them; zero or a negative n draws nothing.
    n = std::min<int>(n, static_cast<int>(std::min(x.size(), y.size())));
    if (n <= 0)
        return;
    auto &pts = g().points;
    // One place more than n, for the closing point: a rectangle of 4 corners becomes a polyline of
    // 5 points.
    pts.resize(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i < n; ++i)
        pts[i] = device(*k, x[i], y[i]);
    if (filled) {
        k->polygon(pts.data(), n, g().colour);
    } else {
        if (close)
            pts[n++] = pts[0];
        k->polyline(pts.data(), n, g().colour, g().width);
    }
}

} // namespace

namespace detail {

// Turns a pixel of a given target into its world units, the inverse of device(). It looks up that
// target's own mapping rather than mapping(), so the answer depends neither on the selection nor
// on an active hard copy. In a pane 400 wide with units 0 to 200 over the full area, pixel x 100
// is fraction 0.25, so 50.
void units_of_pixel(int kind, int handle, QPoint pixel, float &gx, float &gy) {
    Graphics &s = g();
    const Mapping &m = s.mappings[{kind, handle}];
    kd::Pane *p = pane(handle);
    // At least 1, so that a pane of no width or height, or no pane at all, does not divide by
    // zero.
    const double w = p ? std::max(1, p->width()) : 1, h = p ? std::max(1, p->height()) : 1;
    const double fx = pixel.x() / w, fy = 1 - pixel.y() / h;
    gx = static_cast<float>(m.ux1 + (fx - m.ax1) / (m.ax2 - m.ax1) * (m.ux2 - m.ux1));
    gy = static_cast<float>(m.uy1 + (fy - m.ay1) / (m.ay2 - m.ay1) * (m.uy2 - m.uy1));
}

// The image stays owned by the bitmap table; the pointer is valid until the bitmap is destroyed.
// Null for an unknown handle.
const QImage *bitmap_image(int handle) {
    auto it = g().bitmaps.find(handle);
    return it == g().bitmaps.end() ? nullptr : &it->second->image;
}

bool hardcopy_active() {
    return g().hc.active;
}

// Drops the area, units and background of a target, so that a later one with the same handle
// starts from the defaults.
void forget_target(int kind, int handle) {
    g().mappings.erase({kind, handle});
}

} // namespace detail

// Only records the target; nothing is looked up until something is drawn. A target selected again
// finds the area and units it had before.
void IGrSelect(int kind, int handle) {
    g().kind = kind;
    g().handle = handle;
}

void IGrArea(float x1, float y1, float x2, float y2) {
    Mapping &m = mapping();
    m.ax1 = x1;
    m.ay1 = y1;
    m.ax2 = x2;
    m.ay2 = y2;
}

void IGrUnits(float x1, float y1, float x2, float y2) {
    Mapping &m = mapping();
    // Equal limits are ignored and the former units stay, because device() divides by these
    // differences. Reversed limits are accepted and turn the axis round.
    if (x1 == x2 || y1 == y2)
        return;
    m.ux1 = x1;
    m.uy1 = y1;
    m.ux2 = x2;
    m.uy2 = y2;
}

// Fills the area of the current target with its background colour. It asks for the drawing itself
// even in exclusive-or mode, and wipes the layer over a window as well, so no figures are left
// standing above the cleared area.
void IGrAreaClear() {
    kd::Sink *k = sink(true);
    if (!k)
        return;
    if (g().kind == DrawWin && !g().hc.active)
        if (kd::Pane *p = detail::pane(g().handle))
            p->clear_overlay();
    // Mode and clip are switched off on the sink alone, so the whole area is painted plainly; the
    // shared state is untouched and the next ready() applies it again.
    k->set_xor(false);
    k->clip(nullptr);
    const Mapping &m = mapping();
    const QSizeF sz = k->size();
    const QPointF r[4] = {{m.ax1 * sz.width(), (1 - m.ay1) * sz.height()},
                          {m.ax2 * sz.width(), (1 - m.ay1) * sz.height()},
                          {m.ax2 * sz.width(), (1 - m.ay2) * sz.height()},
                          {m.ax1 * sz.width(), (1 - m.ay2) * sz.height()}};
    k->polygon(r, 4, m.background);
}

void IGrBackground(int colour) {
    mapping().background = colour;
}

void IGrColourN(int colour) {
    g().colour = colour;
}
void IGrLineWidth(float width) {
    g().width = width;
}
void IGrFillPattern(int fill) {
    g().fill = fill;
}
void IGrMoveTo(float x, float y) {
    g().pen = {x, y};
}

// Draws from the pen to the new point and moves the pen there, even when there is no target to
// draw on, so a chain of calls keeps its position.
void IGrLineTo(float x, float y) {
    const float xs[2] = {static_cast<float>(g().pen.x()), x};
    const float ys[2] = {static_cast<float>(g().pen.y()), y};
    lines(xs, ys, 2, false, false);
    g().pen = {x, y};
}

void IGrJoin(float x1, float y1, float x2, float y2) {
    const float xs[2] = {x1, x2}, ys[2] = {y1, y2};
    lines(xs, ys, 2, false, false);
}

void IGrPolyLine(std::span<const float> x, std::span<const float> y, int n) {
    lines(x, y, n, false, false);
}

void IGrPolygon(std::span<const float> x, std::span<const float> y, int n) {
    lines(x, y, n, true, g().fill == FillSolid);
}

void IGrRectangle(float x1, float y1, float x2, float y2) {
    const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    lines(xs, ys, 4, true, g().fill == FillSolid);
}

// A polygon of 48 points, one every 7.5 degrees, with the radius taken in world units on both
// axes; it looks round only where a unit is equally long in x and y.
void IGrCircle(float x, float y, float radius) {
    kd::Sink *k = ready();
    if (!k)
        return;
    float xs[48], ys[48];
    for (int i = 0; i < 48; ++i) {
        xs[i] = x + radius * static_cast<float>(std::cos(i * M_PI / 24));
        ys[i] = y + radius * static_cast<float>(std::sin(i * M_PI / 24));
    }
    lines(xs, ys, 48, true, g().fill == FillSolid);
}

// Worked out in pixels, unlike IGrCircle: the radius is measured along x and the vertical one is
// `ratio` times that, so a ratio of 1 is round on the target whatever the units are.
void IGrEllipse(float x, float y, float radius, float ratio) {
    kd::Sink *k = ready();
    if (!k)
        return;
    const QPointF c = device(*k, x, y);
    const double rx = std::abs(device(*k, x + radius, y).x() - c.x()), ry = ratio * rx;
    // The 49th point repeats the first to close the outline; the filled form passes only 48.
    QPointF r[49];
    for (int i = 0; i < 48; ++i)
        r[i] = {c.x() + rx * std::cos(i * M_PI / 24), c.y() + ry * std::sin(i * M_PI / 24)};
    r[48] = r[0];
    if (g().fill == FillSolid)
        k->polygon(r, 48, g().colour);
    else
        k->polyline(r, 49, g().colour, g().width);
}

void IGrMarker(float x, float y, int kind) {
    kd::Sink *k = ready();
    if (!k)
        return;
    // The size is a fraction of the area's height but at least one pixel: 0.01 of an area 600
    // pixels high gives 6.
    kd::draw_marker(*k, device(*k, x, y), std::max(1.0, g().marker * area_height(*k)), kind,
                    g().colour);
}

void IGrMarkerSize(float size) {
    g().marker = size;
}
// Setting the height alone puts the width back to 0, the face's own, dropping a width given
// earlier.
void IGrCharSize(float height) {
    g().char_height = height;
    g().char_width = 0;
}
void IGrCharSize(float width, float height) {
    g().char_height = height;
    g().char_width = width;
}
// C centres and R sets to the right, in either case; every other letter means left.
void IGrCharJustify(char where) {
    const char c = lkrn_text::upper(where);
    g().justify = c == 'C' ? 1 : c == 'R' ? 2 : 0;
}
void WGrTextFont(int family, int style, float width, float height) {
    g().family = family == FfCourier  ? "Monospace"
                 : family == FfTimes  ? "Serif"
                 : family == FfSymbol ? "Symbol"
                                      : "Sans Serif";
    g().style = style;
    g().char_width = width;
    g().char_height = height;
}
// Restores the initial font values of Graphics; the two must be kept in step.
void WGrTextFontReset() {
    g().family.clear();
    g().style = 0;
    g().char_width = 0;
    g().char_height = 0.03;
}
void IGrCharRotate(float angle) {
    g().angle = angle;
}
void IGrCharFont(std::string_view family) {
    g().family = std::string(family);
}

namespace {

// The face of the texts drawn now on a target; the programs' texts are UTF-8.
kd::Text_Face text_face(kd::Sink &k) {
    const Mapping &m = mapping();
    kd::Text_Face f;
    f.bold = (g().style & FontBold) != 0;
    f.italic = (g().style & FontItalic) != 0;
    f.underline = (g().style & FontUnderline) != 0;
    f.width = g().char_width * std::abs(m.ax2 - m.ax1) * k.size().width();
    f.align = g().justify;
    f.utf8 = true;
    return f;
}

} // namespace

// Draws one text without its trailing blanks; fixed-length strings padded on the right would
// otherwise be centred or right-justified by their padding.
void IGrCharOut(float x, float y, std::string_view text) {
    kd::Sink *k = ready();
    if (!k)
        return;
    k->face = text_face(*k);
    k->text(device(*k, x, y), lkrn_text::trim_right(text), g().char_height * area_height(*k),
            g().angle, g().colour, g().family);
    // The face lives on the sink, so it is put back to the default for whatever draws text there
    // next.
    k->face = {};
}

// Width of a text in world units, measured with the same face, height and trimming as IGrCharOut.
// If 800 pixels span 100 units, one unit is 8 pixels and an advance of 40 pixels returns 5.
// Without a target, or with an area of no width, the result is 0.
float IGrCharLength(std::string_view text) {
    kd::Sink *k = sink(true);
    if (!k)
        return 0;
    const Mapping &m = mapping();
    const double pixels = kd::text_advance(text_face(*k), lkrn_text::trim_right(text),
                                           g().char_height * area_height(*k), g().family);
    const double per_unit = std::abs((m.ax2 - m.ax1) * k->size().width() / (m.ux2 - m.ux1));
    return per_unit > 0 ? static_cast<float>(pixels / per_unit) : 0.0f;
}

// Stored only; the corners may come in any order, as apply_state normalizes them.
void IGrClipRectangle(float x1, float y1, float x2, float y2) {
    Graphics &s = g();
    s.clipped = true;
    s.cx1 = x1;
    s.cy1 = y1;
    s.cx2 = x2;
    s.cy2 = y2;
}

void IGrClipOff() {
    g().clipped = false;
}

void IGrPlotMode(int mode) {
    g().mode = mode;
}

// Rounds to the nearest pixel. Without a target ix and iy keep the caller's values.
void IGrUnitsToPixels(float x, float y, int &ix, int &iy) {
    kd::Sink *k = sink();
    if (!k)
        return;
    const QPointF p = device(*k, x, y);
    ix = static_cast<int>(std::lround(p.x()));
    iy = static_cast<int>(std::lround(p.y()));
}

// The inverse of IGrUnitsToPixels for the current target, hard copy included; x and y are left
// alone when there is no target.
void IGrUnitsFromPixels(int ix, int iy, float &x, float &y) {
    kd::Sink *k = sink();
    if (!k)
        return;
    const Mapping &m = mapping();
    const QSizeF sz = k->size();
    const double fx = ix / sz.width(), fy = 1 - iy / sz.height();
    x = static_cast<float>(m.ux1 + (fx - m.ax1) / (m.ax2 - m.ax1) * (m.ux2 - m.ux1));
    y = static_cast<float>(m.uy1 + (fy - m.ay1) / (m.ay2 - m.ay1) * (m.uy2 - m.uy1));
}

// ---- Bitmaps ------------------------------------------------------------------------------

void WBitmapCreate(int &handle, int width, int height) {
    Graphics &s = g();
    // Handles count up from 1 and are not used again after a bitmap is destroyed.
    handle = s.next_bitmap++;
    auto b = std::make_unique<Bitmap>();
    // Sizes below 1 are raised to 1, because a QImage without width or height is null and cannot
    // be painted on.
    b->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    b->image.fill(Qt::white);
    b->sink.retarget(&b->image);
    s.bitmaps[handle] = std::move(b);
}

// Reads the selected window, not the IGrSelect target. The bitmap becomes a deep copy of the
// canvas, size included, so later drawing in the window does not alter it.
void WBitmapGet(int handle) {
    auto it = g().bitmaps.find(handle);
    kd::Pane *p = detail::pane(WInfoWindowSelected());
    if (it == g().bitmaps.end() || !p)
        return;
    p->fit_canvas();
    it->second->image = p->canvas().copy();
}

// Draws at the top left of the selected window without scaling; what reaches beyond the canvas is
// cut off.
void WBitmapPut(int handle) {
    auto it = g().bitmaps.find(handle);
    kd::Pane *p = detail::pane(WInfoWindowSelected());
    if (it == g().bitmaps.end() || !p)
        return;
    p->fit_canvas();
    {
        // The inner block ends this painter before the pane is touched again, as a QPainter must
        // finish before another one can begin on the same image.
        QPainter painter(&p->canvas());
        painter.drawImage(0, 0, it->second->image);
    }
    // A new picture under the exclusive-or figures wipes them, as it did when they were drawn
    // on the picture itself.
    p->clear_overlay();
    p->update();
}

// If the bitmap was the drawing target, the selection falls back to window 0, so drawing does not
// go on addressing a handle that is gone.
void WBitmapDestroy(int handle) {
    Graphics &s = g();
    s.bitmaps.erase(handle);
    s.mappings.erase({DrawBitmap, handle});
    if (s.kind == DrawBitmap && s.handle == handle)
        s.kind = DrawWin, s.handle = 0;
}

// Qt picks the format from the suffix of the file name. False for an unknown handle or a failed
// save.
bool WBitmapSave(int handle, std::string_view file) {
    auto it = g().bitmaps.find(handle);
    return it != g().bitmaps.end() &&
           it->second->image.save(QString::fromStdString(std::string(lkrn_text::trim(file))));
}

// ---- Presentation graphics ----------------------------------------------------------------

namespace {

struct Set_Style {
    int marker = 0;
    int lines = 1;
    int colour = 0;
};

// State of the current plot, shared by all targets. `next` is the index of the style for the next
// IPgXYPairs, so data sets must be drawn in the order of their styles.
struct Pg {
    std::vector<Set_Style> styles;
    int next = 0;
    double xmin = 0, ymin = 0, xmax = 1, ymax = 1;
    // The plot box in fractions of the graphics units; the default leaves room for numbers
    // and captions.
    double bx1 = 0.12, by1 = 0.12, bx2 = 0.96, by2 = 0.92;
};

Pg &pg() {
    static Pg p;
    return p;
}

// The plot box inside the graphics units of the target.
void box(double &x1, double &y1, double &x2, double &y2) {
    const Mapping &m = mapping();
    const Pg &p = pg();
    const double w = m.ux2 - m.ux1, h = m.uy2 - m.uy1;
    x1 = m.ux1 + p.bx1 * w;
    x2 = m.ux1 + p.bx2 * w;
    y1 = m.uy1 + p.by1 * h;
    y2 = m.uy1 + p.by2 * h;
}

// A step of 1, 2, 5 or 10 times a power of ten that cuts the range into about five parts. Range
// 37: raw 7.4, power 1, factor 7.4, so 5. Range 1: raw 0.2, power 0.1, factor 2, so 0.2. An empty
// range gives 1, since the logarithm of 0 has no use here.
double nice_step(double range) {
    const double raw = std::abs(range) / 5;
    if (raw <= 0)
        return 1;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / p;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
}

std::string tick_text(double v, double step) {
    // Just enough decimals for the step: 0.2 has logarithm -0.7, floor -1, so one decimal; 20
    // gives none. The small addend keeps a step such as 0.1, whose logarithm may come out a hair
    // under -1, from getting a second decimal.
    const int d = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    std::string fmt = "(f0." + rt::int_text(d) + ")";
    std::string t(lkrn_text::trim(rt::write_fmt(fmt, {v})));
    // Whole numbers without the point that F0.0 leaves behind them.
    if (d == 0 && t.size() > 1 && t.back() == '.')
        t.pop_back();
    return t;
}

// Draws ticks for T and numbers for N, capitals only, along the lower or left side of the box.
// Positions go through IPgUnitsToGrUnits, so they agree with the data drawn by IPgXYPairs.
void scale(bool x_axis, std::string_view options) {
    Pg &p = pg();
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    const bool ticks = options.find('T') != std::string_view::npos;
    const bool numbers = options.find('N') != std::string_view::npos;
    const double lo = x_axis ? p.xmin : p.ymin, hi = x_axis ? p.xmax : p.ymax;
    const double step = nice_step(hi - lo);
    // Ticks stand across their axis, so their length is 1.5 percent of the box's other side.
    const double tick = 0.015 * (x_axis ? (y2 - y1) : (x2 - x1));
    const double saved_angle = g().angle;
    g().angle = 0;
    // Starts at the first multiple of the step inside the limits: for 1 to 9 the step is 2 and the
    // values are 2, 4, 6, 8. The tolerances keep a value lying on a limit from being lost to
    // rounding, at the start and after repeated adding. Limits may be given in reverse.
    for (double v = std::ceil(std::min(lo, hi) / step - 1e-9) * step;
         v <= std::max(lo, hi) + 1e-9 * step; v += step) {
        float gx, gy;
        IPgUnitsToGrUnits(static_cast<float>(x_axis ? v : p.xmin),
                          static_cast<float>(x_axis ? p.ymin : v), gx, gy);
        if (ticks) {
            if (x_axis)
                IGrJoin(gx, static_cast<float>(y1), gx, static_cast<float>(y1 + tick));
            else
                IGrJoin(static_cast<float>(x1), gy, static_cast<float>(x1 + tick), gy);
        }
        if (numbers) {
            // Repeated adding can arrive close to zero instead of on it; such a value is written
            // as a plain 0, without a stray minus sign.
            const std::string t = tick_text(std::abs(v) < step * 1e-6 ? 0.0 : v, step);
            // Places the number by an estimate, not a measurement: on the x axis it moves left by
            // half of 0.01 box widths a character, so three characters move it 0.015; on the y
            // axis the whole text is set left of the box.
            if (x_axis)
                IGrCharOut(gx - static_cast<float>(0.01 * t.size() * (x2 - x1) / 2),
                           static_cast<float>(y1 - 0.05 * (y2 - y1)), t);
            else
                IGrCharOut(static_cast<float>(x1 - (0.015 * t.size() + 0.01) * (x2 - x1)), gy, t);
        }
    }
    g().angle = saved_angle;
}

} // namespace

// Resets the styles and starts again at the first set; limits and plot box stay as they were.
void IPgNewPlot(int nsets) {
    Pg &p = pg();
    p.styles.assign(std::max(1, nsets), {});
    p.next = 0;
}

void IPgArea(float x1, float y1, float x2, float y2) {
    Pg &p = pg();
    if (x1 == x2 || y1 == y2)
        return;
    p.bx1 = x1;
    p.by1 = y1;
    p.bx2 = x2;
    p.by2 = y2;
}

void IPgUnits(float xmin, float ymin, float xmax, float ymax) {
    Pg &p = pg();
    p.xmin = xmin;
    p.ymin = ymin;
    p.xmax = xmax;
    p.ymax = ymax;
}

// Sets count from 1. A number past the end enlarges the list, and sets skipped on the way get the
// default style: a line, no marker, colour 0.
void IPgStyle(int set, int marker, int lines_on, int colour) {
    Pg &p = pg();
    if (set < 1)
        return;
    if (set > static_cast<int>(p.styles.size()))
        p.styles.resize(set);
    p.styles[set - 1] = {marker, lines_on, colour};
}

void IPgXYPairs(std::span<const float> x, std::span<const float> y) {
    Pg &p = pg();
    const Set_Style st =
        p.next < static_cast<int>(p.styles.size()) ? p.styles[p.next] : Set_Style{};
    // Counted before the target is looked up, so a set that cannot be drawn still uses up its
    // style.
    ++p.next;
    kd::Sink *k = ready();
    if (!k)
        return;
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    const QPointF a = device(*k, x1, y1), b = device(*k, x2, y2);
    const QRectF frame = QRectF(a, b).normalized();
    // Data are cut off at the plot box, unless the program has set its own clip, which then stays
    // in force instead.
    if (!g().clipped)
        k->clip(&frame);
    const std::size_t n = std::min(x.size(), y.size());
    auto &pts = g().points;
    // The same buffer that lines() fills, so nothing may draw through lines() until these points
    // have been used.
    pts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        float gx, gy;
        IPgUnitsToGrUnits(x[i], y[i], gx, gy);
        pts[i] = device(*k, gx, gy);
    }
    if (st.lines && n > 0)
        k->polyline(pts.data(), static_cast<int>(n), st.colour, g().width);
    if (st.marker > 0) {
        const double half = std::max(1.0, g().marker * area_height(*k));
        k->hold(true);
        for (std::size_t i = 0; i < n; ++i)
            kd::draw_marker(*k, pts[i], half, st.marker, st.colour);
        k->hold(false);
    }
    // Takes the box clip off again, so that captions outside the box can be drawn.
    apply_state(*k);
}

void IPgBorder() {
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    // Solid fill would make IGrRectangle paint over the plot, so the border is always drawn as an
    // outline and the fill put back.
    const int fill = g().fill;
    g().fill = FillOutline;
    IGrRectangle(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                 static_cast<float>(y2));
    g().fill = fill;
}

void IPgXScale(std::string_view options) {
    scale(true, options);
}

void IPgYScale(std::string_view options) {
    scale(false, options);
}

// Centred by estimate, each byte counting as 0.01 of the box width: 20 of them start 0.1 box
// widths left of the middle. At 0.11 box heights down it lies below the scale numbers, which stand
// at 0.05.
void IPgXLabel(std::string_view text) {
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    const std::string_view t = lkrn_text::trim(text);
    IGrCharOut(static_cast<float>((x1 + x2) / 2 - 0.01 * t.size() * (x2 - x1) / 2),
               static_cast<float>(y1 - 0.11 * (y2 - y1)), t);
}

void IPgYLabel(std::string_view text) {
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    const double saved = g().angle;
    // Turned only for this text; the program's own angle comes back afterwards.
    g().angle = 90;
    IGrCharOut(static_cast<float>(x1 - 0.1 * (x2 - x1)), static_cast<float>((y1 + y2) / 2),
               lkrn_text::trim(text));
    g().angle = saved;
}

void IPgTitle(std::string_view text) {
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    const std::string_view t = lkrn_text::trim(text);
    IGrCharOut(static_cast<float>((x1 + x2) / 2 - 0.01 * t.size() * (x2 - x1) / 2),
               static_cast<float>(y2 + 0.03 * (y2 - y1)), t);
}

// Linear map from plot limits to the box. With limits 0 to 10, units 0 to 1 and the default box,
// px 5 gives 0.12 + 0.5 * 0.84 = 0.54. Values outside the limits land outside the box; cutting
// them off is left to the clip.
void IPgUnitsToGrUnits(float px, float py, float &gx, float &gy) {
    const Pg &p = pg();
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    gx = static_cast<float>(x1 + (px - p.xmin) / (p.xmax - p.xmin) * (x2 - x1));
    gy = static_cast<float>(y1 + (py - p.ymin) / (p.ymax - p.ymin) * (y2 - y1));
}

void IPgUnitsFromGrUnits(float gx, float gy, float &px, float &py) {
    const Pg &p = pg();
    double x1, y1, x2, y2;
    box(x1, y1, x2, y2);
    px = static_cast<float>(p.xmin + (gx - x1) / (x2 - x1) * (p.xmax - p.xmin));
    py = static_cast<float>(p.ymin + (gy - y1) / (y2 - y1) * (p.ymax - p.ymin));
}

// ---- Hard copy ----------------------------------------------------------------------------

void IGrHardCopySelect(int driver) {
    // Takes effect at the next start, where the driver decides which sink is made.
    g().hc.driver = driver;
}

void IGrHardCopyOptions(int option, int value) {
    g().hc.options[option] = value;
}

// Action S starts a job, and every other action ends it, returning false if none is active. A
// start while a job is running finishes that one first.
bool IGrHardCopy(std::string_view action, std::string_view file) {
    Hard_Copy &hc = g().hc;
    const std::string what(lkrn_text::trim(action));
    if (what == "S" || what == "s") {
        if (hc.active)
            IGrHardCopy("E");
        hc.file = std::string(lkrn_text::trim(file));
        // The page takes the area and units of the window drawn last.
        hc.mapping = g().mappings[{g().kind, g().handle}];
        const QSizeF landscape(842, 595); // A4, points
        switch (hc.driver) {
        case HcPostScript:
        case HcDXF:
        case HcCGM: {
            int st = 0;
            hc.sink = kd::open_text_sink(hc.driver == HcPostScript ? kd::Text_Format::PostScript
                                         : hc.driver == HcDXF      ? kd::Text_Format::DXF
                                                                   : kd::Text_Format::CGM,
                                         hc.file, landscape, st);
            // Leaving before `active` is set means that drawing goes on to the selected window or
            // bitmap after a failed start.
            if (!hc.sink)
                return false;
            break;
        }
        case HcSVG:
            hc.svg = std::make_unique<QSvgGenerator>();
            hc.svg->setFileName(QString::fromStdString(hc.file));
            hc.svg->setSize(landscape.toSize());
            hc.svg->setViewBox(QRectF(QPointF(0, 0), landscape));
            hc.painter = std::make_unique<QPainter>();
            if (!hc.painter->begin(hc.svg.get()))
                return false;
            hc.sink = std::make_unique<kd::Painter_Sink>(hc.painter.get(), landscape);
            break;
        case HcBitmap:
            // Twice the landscape size of 842 by 595, so the proportions are the same.
            hc.image = std::make_unique<QImage>(1684, 1190, QImage::Format_RGB32);
            hc.image->fill(Qt::white);
            hc.sink = std::make_unique<kd::Image_Sink>(hc.image.get());
            break;
        case HcPrinter:
        default: {
            hc.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            hc.printer->setPageOrientation(QPageLayout::Landscape);
            if (!hc.file.empty()) {
                hc.printer->setOutputFormat(QPrinter::PdfFormat);
                hc.printer->setOutputFileName(QString::fromStdString(hc.file));
            } else {
                // The printer, or a PDF file, as the user chooses; a cancel prints nothing
                // and leaves Cancel as the common exit button.
                const bool chosen = kd::choose_printer(*hc.printer, "Print");
                detail::set_common_exit_button(chosen ? 1 : 2);
                if (!chosen) {
                    hc.printer.reset();
                    return false;
                }
            }
            hc.painter = std::make_unique<QPainter>();
            if (!hc.painter->begin(hc.printer.get()))
                return false;
            // The sink gets the printable area in printer pixels, read after the dialog because
            // the user may have changed paper or orientation there.
            hc.sink = std::make_unique<kd::Painter_Sink>(
                hc.painter.get(),
                hc.printer->pageLayout().paintRectPixels(hc.printer->resolution()).size());
            break;
        }
        }
        hc.active = true;
        return true;
    }
    if (!hc.active)
        return false;
    bool ok = true;
    // Cleared first, so the window or bitmap is the target again however the closing below turns
    // out.
    hc.active = false;
    if (hc.driver == HcPostScript || hc.driver == HcDXF || hc.driver == HcCGM) {
        ok = kd::close_text_sink(std::move(hc.sink)) == 0;
    } else {
        // The sink draws through the painter, so it goes first; end() then completes the page and
        // tells whether that worked.
        hc.sink.reset();
        if (hc.painter)
            ok = hc.painter->end();
        if (hc.image)
            ok = hc.image->save(QString::fromStdString(hc.file));
    }
    // Painter before printer and SVG generator, because a QPainter must not outlive the device it
    // was begun on.
    hc.painter.reset();
    hc.printer.reset();
    hc.svg.reset();
    hc.image.reset();
    return ok;
}

namespace {

// A text hard copy keeps every line whole, so that columns stand under their headers: the
// page turns when lines are long, and the font shrinks until the longest fits.
constexpr int Portrait_Columns = 90;
constexpr double Text_Point_Size = 10.0;

QStringList text_lines(const QByteArray &bytes) {
    // UTF-8 where the file is (a title "\u00c5ngstr\u00f6m"), else an older file's Latin-1.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // The decoding runs when its result is turned into the QString above, so the error flag can be
    // asked only now.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // Splitting leaves an empty piece after a final newline, which would count as a line of its
    // own. An empty file ends up with no lines at all.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // Each line loses the carriage return of a CR LF ending, then its tabs: in "ab", tab, "c" the
    // tab at column 2 becomes 6 blanks, which puts c at column 8.
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Tabs to blanks, every eighth column, so that the width of a line is its length.
        for (qsizetype at = line.indexOf(QLatin1Char('\t')); at >= 0;
             at = line.indexOf(QLatin1Char('\t'), at))
            line.replace(at, 1, QString(8 - at % 8, QLatin1Char(' ')));
    }
    return lines;
}

} // namespace

// Prints a text file to the named PDF or, when that name is blank, to whatever the user picks in
// the dialog. False if the file cannot be read, the dialog is cancelled or the printer fails.
bool IGrHardCopyTextFile(std::string_view file, std::string_view pdf) {
    QFile f(QString::fromStdString(std::string(lkrn_text::trim(file))));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = text_lines(f.readAll());
    // Starts at 1, so a file without text still gives a width to measure.
    qsizetype longest = 1;
    for (const QString &line : lines)
        longest = std::max(longest, line.size());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(longest > Portrait_Columns ? QPageLayout::Landscape
                                                          : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    if (!lkrn_text::trim(pdf).empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(std::string(lkrn_text::trim(pdf))));
    } else {
        const bool chosen = kd::choose_printer(printer, "Print");
        detail::set_common_exit_button(chosen ? 1 : 2);
        if (!chosen)
            return false;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The page the user ended with, its printable area from the painter's origin.
    const QRectF area(QPointF(0, 0),
                      printer.pageLayout().paintRectPixels(printer.resolution()).size());
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    mono.setFixedPitch(true);
    mono.setPointSizeF(Text_Point_Size);
    // Measured with the printer as device, since widths on the screen's resolution would not fit
    // the page.
    const double width =
        QFontMetricsF(mono, &printer).horizontalAdvance(QString(longest, QLatin1Char('M')));
    if (width > area.width())
        mono.setPointSizeF(Text_Point_Size * area.width() / width * 0.98);
    painter.setFont(mono);
    const QFontMetricsF metrics(mono, &printer);
    const double step = metrics.lineSpacing();
    // At least 1, because the loop below divides by it.
    const int per_page = std::max(1, static_cast<int>(area.height() / step));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % per_page == 0)
            printer.newPage();
        // drawText takes the baseline, so the ascent is added to keep the first line within the
        // page.
        const double y = static_cast<double>(i % per_page) * step + metrics.ascent();
        painter.drawText(QPointF(0, y), lines[i]);
    }
    painter.end();
    return printer.printerState() != QPrinter::Error;
}

} // namespace lkrn_winteracter
