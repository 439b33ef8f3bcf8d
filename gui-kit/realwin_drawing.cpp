// Pens, brushes, fonts, bitmaps and drawing of the records-and-callbacks face.
#include "gui-kit/realwin.h"

#include <QPrinter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "gui-kit/realwin_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_realwin {

using namespace detail;

// ---- Drawing ------------------------------------------------------------------------------

Window create_pen(int colour, int width, int style) {
    // Style 0 is a solid line, 1 is dashed and any other value dotted, as draw_polyline reads it.
    // The width counts in units of 1/96 inch.
    Object o;
    o.colour = colour;
    o.width = width;
    o.style = style;
    return new_object(std::move(o));
}

Window create_brush(int colour) {
    Object o;
    o.colour = colour;
    return new_object(std::move(o));
}

Window create_font(std::string_view typeface, int points, bool italic, bool underline,
                   bool strikeout, bool bold, float rotation) {
    Object o;
    // Filled by position: italic, underline and strikeout come before bold here, and the order
    // must follow Font_Data. The typeface is trimmed because an empty name later selects the
    // fallback face.
    o.font = {std::string(lkrn_text::trim(typeface)),
              points,
              italic,
              underline,
              strikeout,
              bold,
              rotation};
    return new_object(std::move(o));
}

Font_Data font_data(Window font) {
    const Object *o = obj(font);
    // A handle that names no object gives the default font, so text can be drawn without selecting
    // one.
    return o ? o->font : Font_Data{};
}

int rgb(int r, int g, int b) {
    return kit::rgb(r, g, b);
}

// The context holds only handles. Each drawing call looks up the target's sink afresh, so nothing
// has to be released in end_direct_draw.
Graphics_Context start_direct_draw(Window window) {
    Graphics_Context gc;
    gc.target = window;
    return gc;
}

void end_direct_draw(Graphics_Context &) {}

// Prepares a fresh full repaint. The canvas is fitted before it is cleared, and exclusive-or mode
// and clipping are switched off first so that settings left by earlier drawing do not affect the
// clearing. A window without a pane just gets a context.
Graphics_Context start_autopaint(Window window) {
    if (Win *x = win(window); x && x->pane) {
        x->pane->fit_canvas();
        x->pane->sink().set_xor(false);
        x->pane->sink().clip(nullptr);
        x->pane->sink().clear(brush_colour(x->brush));
    }
    return start_direct_draw(window);
}

void end_autopaint(Graphics_Context &) {}

void select_pen(Graphics_Context &gc, Window pen) {
    gc.pen = pen;
}
void select_brush(Graphics_Context &gc, Window brush) {
    gc.brush = brush;
}
void select_font(Graphics_Context &gc, Window font) {
    gc.font = font;
}

void draw_line(Graphics_Context &gc, float x1, float y1, float x2, float y2) {
    const float xs[2] = {x1, x2}, ys[2] = {y1, y2};
    draw_polyline(gc, xs, ys);
}

// Coordinates are fractions of the target, turned into its points by at. If the two spans differ
// in length, the surplus values are ignored.
void draw_polyline(Graphics_Context &gc, std::span<const float> x, std::span<const float> y) {
    double dpi;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    // Kept between calls to save an allocation per line. This makes the function unfit for use
    // from several threads at once.
    static std::vector<QPointF> pts;
    const std::size_t n = std::min(x.size(), y.size());
    pts.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        pts[i] = at(*s, x[i], y[i]);
    const Object *p = obj(gc.pen);
    // Scales the pen with the resolution: width 2 stays 2 at 96 dpi and becomes 12.5 at 600 dpi.
    // Without a pen the line is solid, of width 1 and colour 0.
    const double width = (p ? p->width : 1) * dpi / 96.0;
    if (!p || p->style == 0 || n < 2) {
        s->polyline(pts.data(), static_cast<int>(n), p ? p->colour : 0, width);
        return;
    }
    // Dashes and dots laid along the whole line, so that short segments still show them.
    const double on = (p->style == 1 ? 6.0 : 1.0) * std::max(1.0, width),
                 off = (p->style == 1 ? 4.0 : 2.0) * std::max(1.0, width);
    // The phase carries over from one segment to the next. With a dash of 6 and a gap of 4,
    // segments of 8 and 5 give a dash of 6 and a gap of 2, then the remaining gap of 2 and a dash
    // of 3.
    double phase = 0; // distance into the current on-off period
    for (std::size_t i = 1; i < n; ++i) {
        const QPointF a = pts[i - 1], d = pts[i] - a;
        const double len = std::hypot(d.x(), d.y());
        double t = 0;
        // Each step ends at the next change between on and off or at the segment's end, whichever
        // is nearer. A segment of length 0 skips the loop, so the divisions by len are not
        // reached.
        while (t < len) {
            const bool drawing = phase < on;
            const double step = std::min(len - t, drawing ? on - phase : on + off - phase);
            if (drawing && len > 0) {
                const QPointF dash[2] = {a + d * (t / len), a + d * ((t + step) / len)};
                s->polyline(dash, 2, p->colour, width);
            }
            t += step;
            phase = std::fmod(phase + step, on + off);
        }
    }
}

void context_size(const Graphics_Context &gc, int &width, int &height) {
    double dpi;
    const kd::Sink *s = sink_of(gc, dpi);
    // Both sizes are 0 when the target has no sink, so callers should check before dividing by
    // them.
    width = s ? static_cast<int>(s->size().width()) : 0;
    height = s ? static_cast<int>(s->size().height()) : 0;
}

double context_resolution(const Graphics_Context &gc) {
    double dpi;
    sink_of(gc, dpi);
    return dpi;
}

void draw_rectangle(Graphics_Context &gc, float x1, float y1, float x2, float y2) {
    // The first corner is repeated to close the outline; fill_rectangle needs only four points
    // because a polygon closes itself.
    const float xs[5] = {x1, x2, x2, x1, x1}, ys[5] = {y1, y1, y2, y2, y1};
    draw_polyline(gc, xs, ys);
}

void fill_rectangle(Graphics_Context &gc, float x1, float y1, float x2, float y2) {
    const float xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    fill_polygon(gc, xs, ys);
}

void draw_circle(Graphics_Context &gc, float x, float y, float radius) {
    double dpi;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    // The radius is a fraction of the width; the circle stays round on any window.
    const double r = radius * s->size().width();
    // The 49 directions, worked out once: a dense curve draws thousands of circles.
    static const auto unit = [] {
        // Steps of 7.5 degrees; entries 0 and 48 are the same direction, which closes the circle
        // drawn as an open polyline.
        std::array<QPointF, 49> u;
        for (int i = 0; i <= 48; ++i)
            u[static_cast<std::size_t>(i)] = {std::cos(i * M_PI / 24), std::sin(i * M_PI / 24)};
        return u;
    }();
    QPointF pts[49];
    const QPointF c = at(*s, x, y);
    for (std::size_t i = 0; i <= 48; ++i)
        pts[i] = {c.x() + r * unit[i].x(), c.y() + r * unit[i].y()};
    const Object *p = obj(gc.pen);
    // The points go straight to the sink, so a circle is solid even with a dashed or dotted pen.
    s->polyline(pts, 49, p ? p->colour : 0, (p ? p->width : 1) * dpi / 96.0);
}

void fill_polygon(Graphics_Context &gc, std::span<const float> x, std::span<const float> y) {
    double dpi;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    static std::vector<QPointF> pts;
    const std::size_t n = std::min(x.size(), y.size());
    pts.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        pts[i] = at(*s, x[i], y[i]);
    // Only the brush is used; an outline in the pen's colour needs a separate draw_polyline.
    s->polygon(pts.data(), static_cast<int>(n), brush_colour(gc.brush));
}

Figure_Places figure_places(const Graphics_Context &gc) {
    double dpi;
    // A missing sink passes through the cast as null and is caught by the same test. Stamping is
    // ruled out in exclusive-or mode, where the result depends on the pixels below, and while a
    // figure is being recorded, so a nested draw_figures draws directly.
    const auto *image = dynamic_cast<const kd::Image_Sink *>(sink_of(gc, dpi));
    if (!image || image->exclusive_or() || st().recording)
        return {};
    return {true, image->size().width(), image->size().height()};
}

// Draws many small figures by recording one of each look and copying it to the other places. Two
// figures may share a looks value only if they would be drawn alike, and the callback must draw
// through the context and at the position it is given.
void draw_figures(
    Graphics_Context &gc, std::span<const float> x, std::span<const float> y,
    std::span<const std::uint64_t> looks,
    const std::function<void(Graphics_Context &, std::size_t, float, float)> &figure) {
    const std::size_t n = std::min({x.size(), y.size(), looks.size()});
    const Figure_Places places = figure_places(gc);
    // Targets that take no stamps get each figure drawn individually at its exact position.
    if (!places.snap) {
        for (std::size_t i = 0; i < n; ++i)
            figure(gc, i, x[i], y[i]);
        return;
    }
    double dpi;
    // The reference cast cannot fail here: figure_places has just found an image sink for this
    // same context.
    auto &image = dynamic_cast<kd::Image_Sink &>(*sink_of(gc, dpi));
    // The reference pixel's centre, in fractions.
    const auto ref_x = static_cast<float>((kd::Figure_Stamps::Reference + 0.5) / places.width);
    const auto ref_y = static_cast<float>((kd::Figure_Stamps::Reference + 0.5) / places.height);
    kd::Figure_Stamps stamps(image);
    for (std::size_t i = 0; i < n; ++i) {
        const QPoint pixel(static_cast<int>(places.column(x[i])),
                           static_cast<int>(places.row(y[i])));
        // A look that can be copied is finished at this point without calling the figure function.
        if (stamps.copy(looks[i], pixel))
            continue;
        stamps.begin();
        {
            // While this object lives, drawing on the context's target goes to the recorder. The
            // destructor ends that even if the figure throws; otherwise later drawing would keep
            // going to the recorder.
            struct Recording {
                Recording(kd::Sink &sink, Window target, double dpi) {
                    st().recording = &sink;
                    st().recorded_target = target;
                    st().recorded_dpi = dpi;
                }
                ~Recording() { st().recording = nullptr; }
            } recording(stamps.recorder(), gc.target, dpi);
            // The figure is drawn around the reference pixel, not at its own place; end is then
            // given the pixel where it belongs.
            figure(gc, i, ref_x, ref_y);
        }
        // When the recording cannot serve as a stamp, the figure is drawn directly at its own
        // place. The recording scope has closed by then, so this call reaches the real image.
        if (!stamps.end(looks[i], pixel))
            figure(gc, i, x[i], y[i]);
    }
}

namespace {
struct Text_Record {
    bool on = false;
    std::vector<Drawn_Text> texts;
};
Text_Record &text_record() {
    static Text_Record r;
    return r;
}

QString text_of(std::string_view text, bool utf8) {
    // Without the UTF-8 flag each byte is one Latin-1 character. Measuring and drawing both go
    // through here, so their widths agree.
    return utf8 ? QString::fromUtf8(text.data(), static_cast<int>(text.size()))
                : QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// Shared by both text functions. The point is the top left corner of the text as fractions of the
// target, and the rotation comes from the selected font. A target without a sink returns early, so
// such text is not recorded either.
void draw_any_text(Graphics_Context &gc, std::string_view text, float x, float y, int colour,
                   int background, bool utf8) {
    double dpi;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    const Font_Data f = font_data(gc.font);
    if (text_record().on)
        text_record().texts.push_back({text_of(text, utf8).toStdString(), x, y, colour, f});
    const QFont q = qfont(f, dpi);
    const QFontMetricsF m(q);
    const QString t = text_of(text, utf8);
    const QPointF top_left = at(*s, x, y);
    // Degrees become radians. As y grows downwards, subtracting the sine makes positive angles
    // turn anticlockwise: at 90 degrees the text runs upwards and the baseline lies one ascent to
    // the right of the given point.
    const double a = f.rotation * M_PI / 180;
    // The baseline lies one ascent below the top edge, turned with the text.
    const QPointF base(top_left.x() + m.ascent() * std::sin(a),
                       top_left.y() + m.ascent() * std::cos(a));
    // A negative background means none. The four corners turn with the text: at 90 degrees, with a
    // width of 50 and a height of 10, they lie at (0,0), (0,-50), (10,-50) and (10,0) from the
    // given point. The box is painted first, or it would cover the text.
    if (background >= 0) {
        const double w = m.horizontalAdvance(t), h = m.height();
        const QPointF r[4] = {top_left,
                              {top_left.x() + w * std::cos(a), top_left.y() - w * std::sin(a)},
                              {top_left.x() + w * std::cos(a) + h * std::sin(a),
                               top_left.y() - w * std::sin(a) + h * std::cos(a)},
                              {top_left.x() + h * std::sin(a), top_left.y() + h * std::cos(a)}};
        s->polygon(r, 4, background);
    }
    // The sink takes the style from its face member, which other drawing shares, so the earlier
    // face is put back after the text.
    const kd::Text_Face held = s->face;
    s->face = kd::Text_Face{};
    s->face.bold = f.bold;
    s->face.italic = f.italic;
    s->face.underline = f.underline;
    s->face.strikeout = f.strikeout;
    s->face.utf8 = utf8;
    s->text(base, text, q.pixelSize(), f.rotation, colour,
            f.typeface.empty() ? std::string("Sans Serif") : f.typeface);
    s->face = held;
}

void any_text_extent(Graphics_Context &gc, std::string_view text, float &width, float &height,
                     bool utf8) {
    double dpi;
    // Set first, so that a target without a sink reports 0 by 0.
    width = height = 0;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    const QFontMetricsF m(qfont(font_data(gc.font), dpi));
    // The results are fractions of the target, like the positions: 50 pixels on a width of 400
    // give 0.125. The font's rotation is not taken into account.
    width = static_cast<float>(m.horizontalAdvance(text_of(text, utf8)) / s->size().width());
    height = static_cast<float>(m.height() / s->size().height());
}
} // namespace

void draw_text(Graphics_Context &gc, std::string_view text, float x, float y, int colour,
               int background) {
    draw_any_text(gc, text, x, y, colour, background, false);
}

void draw_text_utf8(Graphics_Context &gc, std::string_view text, float x, float y, int colour) {
    // The -1 means that no background is painted.
    draw_any_text(gc, text, x, y, colour, -1, true);
}

void text_extent(Graphics_Context &gc, std::string_view text, float &width, float &height) {
    any_text_extent(gc, text, width, height, false);
}

void text_extent_utf8(Graphics_Context &gc, std::string_view text, float &width, float &height) {
    any_text_extent(gc, text, width, height, true);
}

void record_texts(bool on) {
    text_record().on = on;
    // Cleared on switching off as well as on, so recorded_texts must be read before recording is
    // stopped.
    text_record().texts.clear();
}

const std::vector<Drawn_Text> &recorded_texts() {
    // This is a reference to the live list: further drawing while recording extends it and
    // record_texts empties it, so copy it to keep it.
    return text_record().texts;
}

void point_to_portion(Window window, int ix, int iy, float &x, float &y) {
    // The floor of 1 avoids a division by zero for a window without a size. In a window 400 wide,
    // pixel 100 becomes 0.25.
    const int w = std::max(1, window_width(window)), h = std::max(1, window_height(window));
    x = static_cast<float>(ix) / w;
    y = static_cast<float>(iy) / h;
}

Window create_bitmap(int width, int height) {
    Object o;
    // Sizes below 1 are raised, since a QImage with a zero side is null and cannot be painted on.
    // The fill is needed because new image memory is uninitialised.
    o.image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    o.image.fill(Qt::white);
    const int id = new_object(std::move(o));
    Object &b = st().objects[id];
    // The sink keeps a pointer to the image, so it is made only once the object has reached its
    // final place. Map nodes do not move, so the pointer survives the creation of further objects.
    b.sink = std::make_unique<kd::Image_Sink>(&b.image);
    return id;
}

Graphics_Context bitmap_context(Window bitmap) {
    // A bitmap handle serves as the target just as a window handle does, so the same drawing
    // functions work on both.
    return start_direct_draw(bitmap);
}

bool save_bitmap(Window bitmap, std::string_view file) {
    const Object *b = obj(bitmap);
    // The format is BMP whatever the file name's ending. An unknown handle, or an object without
    // an image such as a pen, gives false.
    return b && !b->image.isNull() && b->image.save(qs(file), "BMP");
}

bool save_window_bitmap(Window window, std::string_view file) {
    Win *x = win(window);
    return x && x->pane && x->pane->canvas().save(qs(file), "BMP");
}

// With a file name the output is a PDF; with an empty one the user chooses a printer. On failure
// the new printer is released and gc stays as it was.
bool start_print(Graphics_Context &gc, std::string_view pdf_file) {
    State &s = st();
    s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    s.printer->setPageOrientation(QPageLayout::Landscape);
    if (!pdf_file.empty()) {
        s.printer->setOutputFormat(QPrinter::PdfFormat);
        s.printer->setOutputFileName(qs(pdf_file));
    } else if (!kd::choose_printer(*s.printer, "Print")) {
        s.printer.reset();
        return false;
    }
    s.print_painter = std::make_unique<QPainter>();
    // The painter is attached to the printer, so it is released first when begin fails.
    if (!s.print_painter->begin(s.printer.get())) {
        s.print_painter.reset();
        s.printer.reset();
        return false;
    }
    // The sink has the size of the printable area in printer pixels, so fractional coordinates
    // span that area and not the whole sheet.
    s.print_sink = std::make_unique<kd::Painter_Sink>(
        s.print_painter.get(),
        s.printer->pageLayout().paintRectPixels(s.printer->resolution()).size());
    // The context is reset, so pen, brush and font have to be selected again after this call.
    gc = Graphics_Context{};
    gc.target = Printer;
    return true;
}

bool end_print(Graphics_Context &gc) {
    State &s = st();
    // The context stops naming the printer even when no job is open, in which case the result is
    // false.
    gc.target = 0;
    if (!s.print_painter)
        return false;
    // Released from the user down to the used: the sink points to the painter and the painter to
    // the printer. The result of end has to be taken before the painter goes.
    s.print_sink.reset();
    const bool ok = s.print_painter->end();
    s.print_painter.reset();
    s.printer.reset();
    return ok;
}

} // namespace lkrn_realwin
