// The drawing sinks and the pane widget.
#include "gui-kit/kit_detail.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainterPath>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_gui_kit::detail {

namespace rt = lkrn_runtime;

// ---- Raster and painter sinks --------------------------------------------------------------

namespace {

// A width of zero or less becomes 1, because a QPen of width 0 is cosmetic and ignores the
// painter's scaling. Flat caps end a thick line at its end points instead of half a width beyond
// them.
QPen pen_of(int rgb, double width) {
    QPen pen(colour_of(rgb));
    pen.setWidthF(width > 0 ? width : 1.0);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// Needs n of at least 1, which the sinks check before they call. One point has no segment to
// stroke, so it is drawn as a dot.
void paint_polyline(QPainter &p, const QPointF *pts, int n, int rgb, double width) {
    p.setPen(pen_of(rgb, width));
    p.setBrush(Qt::NoBrush);
    if (n == 1)
        p.drawPoint(pts[0]);
    else
        p.drawPolyline(pts, n);
}

// Without a pen the fill gains no border. Where an outline crosses itself, Qt's default odd-even
// rule applies and leaves doubly enclosed areas empty.
void paint_polygon(QPainter &p, const QPointF *pts, int n, int rgb) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour_of(rgb));
    p.drawPolygon(pts, n);
}

// The painter's origin moves to the anchor first, so that the rotation turns the text about that
// point and the baseline runs through it. Angles count counterclockwise in degrees, while QPainter
// turns clockwise with y downwards, hence the minus sign.
void paint_text(QPainter &p, QPointF at, std::string_view text, double height, double angle,
                int rgb, const std::string &family, const Text_Face &face) {
    const QFont f = font_of(face, height, family);
    const QString s = string_of(face, text);
    // Measuring is needed just for centred and right-aligned text; left-aligned text starts at the
    // anchor itself.
    const double advance = face.align == 0 ? 0 : QFontMetricsF(f).horizontalAdvance(s);
    p.setFont(f);
    p.setPen(colour_of(rgb));
    // The painter may be one that is held over many calls, so the move and turn must be undone
    // before the next figure.
    p.save();
    p.translate(at);
    p.rotate(-angle);
    // With an advance of 80, align 1 starts the text at -40, align 2 at -80 and align 0 at 0.
    p.drawText(QPointF(face.align == 1 ? -advance / 2 : -advance * (face.align == 2), 0), s);
    p.restore();
}

} // namespace

// The height is a pixel size, rounded and kept at 1 or more because Qt refuses sizes of zero or
// less: 0.3 rounds to 0 and becomes 1. An empty family falls back to a generic sans serif.
QFont font_of(const Text_Face &face, double height, const std::string &family) {
    QFont f(family.empty() ? QStringLiteral("Sans Serif") : QString::fromStdString(family));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
    f.setBold(face.bold);
    f.setItalic(face.italic);
    f.setUnderline(face.underline);
    f.setStrikeOut(face.strikeout);
    if (face.width > 0) {
        // Measured after the size, weight and slant are set, since they change the natural width.
        // The stretch is a percentage: a wanted width of 6 against a natural 8 gives 75. The
        // bounds 1 and 4000 are those QFont accepts.
        const double natural = QFontMetricsF(f).averageCharWidth();
        if (natural > 0)
            f.setStretch(
                std::clamp(static_cast<int>(std::lround(100 * face.width / natural)), 1, 4000));
    }
    return f;
}

// Latin-1 gives each byte one character, so the fallback cannot fail. A lone byte E9, for
// instance, is an error as UTF-8 and comes out as an accented e.
QString string_of(const Text_Face &face, std::string_view text) {
    const auto n = static_cast<qsizetype>(text.size());
    if (face.utf8) {
        // Bytes that are no UTF-8 are a Latin-1 text of an older file.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoder's call returns a lazy result, and making it a QString runs the conversion.
        // hasError() therefore has its answer only after this line, and declaring s as auto would
        // break the test.
        QString s = utf8(QByteArrayView(text.data(), n));
        if (!utf8.hasError())
            return s;
    }
    return QString::fromLatin1(text.data(), n);
}

// Builds the font and the string just as paint_text does, so a width measured here agrees with the
// text drawn. The length runs along the baseline, whatever angle the text is drawn at later.
double text_advance(const Text_Face &face, std::string_view text, double height,
                    const std::string &family) {
    return QFontMetricsF(font_of(face, height, family)).horizontalAdvance(string_of(face, text));
}

void Image_Sink::begin(QPainter &p) {
    // Exclusive-or on exact pixels: no smoothing, so that drawing twice restores them all.
    if (xor_)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    else
        p.setRenderHint(QPainter::Antialiasing, false);
    // A painter receives the stored clip here, at the moment it is set up.
    if (clipped_)
        p.setClipRect(clip_);
}

// The widget is optional. update() merely queues a repaint, and Qt merges several requests into
// one paint event.
void Image_Sink::done() {
    if (widget_)
        widget_->update();
}

// Draws with the held painter when there is one, otherwise with a painter opened for this single
// call. In the held case no repaint is requested here: hold(false) asks once for the whole batch.
template <class F> void Image_Sink::paint(F &&f) {
    if (held_) {
        f(*held_);
        return;
    }
    QPainter p(image_);
    begin(p);
    f(p);
    done();
}

// Keeps one painter open over many calls, which spares opening and setting one up for each figure.
// Asking twice for the same state does nothing. Qt allows one active painter on an image, so other
// code must not open its own on this image while the hold lasts.
void Image_Sink::hold(bool on) {
    if (on && !held_) {
        held_ = std::make_unique<QPainter>(image_);
        begin(*held_);
    } else if (!on && held_) {
        // The painter ends before the repaint is requested, so its work on the image is complete
        // by then.
        held_.reset();
        done();
    }
}

void Image_Sink::polyline(const QPointF *pts, int n, int rgb, double width) {
    if (n <= 0)
        return;
    paint([&](QPainter &p) {
        // A single point goes to the other branch even in exclusive-or mode, because a path with a
        // start and no segment would stroke nothing.
        if (xor_ && n > 1) {
            // Joined segments would invert their shared end points twice: one path, one pass.
            QPainterPath path(pts[0]);
            for (int i = 1; i < n; ++i)
                path.lineTo(pts[i]);
            p.strokePath(path, pen_of(rgb, width));
        } else {
            paint_polyline(p, pts, n, rgb, width);
        }
    });
}

void Image_Sink::polygon(const QPointF *pts, int n, int rgb) {
    if (n <= 0)
        return;
    paint([&](QPainter &p) { paint_polygon(p, pts, n, rgb); });
}

// The style comes from the sink's current face, which must be set before the call; only the family
// is passed along.
void Image_Sink::text(QPointF at, std::string_view text, double height, double angle, int rgb,
                      const std::string &family) {
    paint([&](QPainter &p) { paint_text(p, at, text, height, angle, rgb, family, face); });
}

// Copies the rectangle, so the caller's need not outlive the call. Null lifts the clipping. The
// setting reaches a painter through begin().
void Image_Sink::clip(const QRectF *rect) {
    clipped_ = rect != nullptr;
    if (rect)
        clip_ = *rect;
}

// Ends any hold first, since a second painter could not open on the image beside the held one; a
// caller that batches must hold again afterwards. The painter here skips begin(), so the fill
// replaces pixels even when the sink draws by exclusive-or, but it still respects the clip.
void Image_Sink::clear(int rgb) {
    hold(false);
    QPainter p(image_);
    if (clipped_)
        p.setClipRect(clip_);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(image_->size())), colour_of(rgb));
    done();
}

// Goes through paint(), so the image follows the sink's clip and exclusive-or mode and can join a
// held batch.
void Image_Sink::draw_image(QPoint at, const QImage &image) {
    paint([&](QPainter &p) { p.drawImage(at, image); });
}

// ---- Figures stamped ------------------------------------------------------------------------

class Figure_Stamps::Recorder : public Sink {
public:
    explicit Recorder(Figure_Stamps &owner) : owner_(owner) {}
    // Reports the real target's size, so that drawing code that adapts to it records the same
    // figure it would draw directly.
    QSizeF size() const override { return owner_.target_.size(); }
    void polyline(const QPointF *p, int n, int rgb, double width) override {
        add(false, p, n, rgb, width);
    }
    void polygon(const QPointF *p, int n, int rgb) override { add(true, p, n, rgb, 0); }
    // Text and clipping cannot be kept as a stamp. They are not recorded but mark the figure, and
    // end() then refuses it.
    void text(QPointF, std::string_view, double, double, int, const std::string &) override {
        unsuited_ = true;
    }
    void clip(const QRectF *) override { unsuited_ = true; }
    bool unsuited_ = false;

private:
    void add(bool fill, const QPointF *p, int n, int rgb, double width) {
        if (n <= 0)
            return;
        // The start index is taken before the points are appended. An index is stored because
        // points_ may move in memory as it grows. A line of 2 points followed by a polygon of 4
        // gives starts 0 and 2.
        owner_.ops_.push_back({fill, rgb, width, static_cast<int>(owner_.points_.size()), n});
        owner_.points_.insert(owner_.points_.end(), p, p + n);
    }
    Figure_Stamps &owner_;
};

// Holds the target for this object's whole life, so all stamps go through one painter. The earlier
// state is remembered first.
Figure_Stamps::Figure_Stamps(Image_Sink &target)
    : target_(target), was_held_(target.held()), recorder_(std::make_unique<Recorder>(*this)) {
    target_.hold(true);
}

// Releases the hold only if the constructor took it, so a batch that the caller had already begun
// goes on.
Figure_Stamps::~Figure_Stamps() {
    if (!was_held_)
        target_.hold(false);
}

Sink &Figure_Stamps::recorder() {
    return *recorder_;
}

// Starts a new recording and forgets the last one. The intended order is copy() first and, when
// that returns false, begin(), the figure drawn into recorder() about the point (Reference,
// Reference), then end().
void Figure_Stamps::begin() {
    ops_.clear();
    points_.clear();
    recorder_->unsuited_ = false;
}

// The stamp of the figure recorded: the last one used, another of the same calls, or a new one.
const Figure_Stamps::Stamp &Figure_Stamps::stamp() {
    // Exact equality of calls, with the cheap size tests first. The start indices need no test:
    // when all counts agree, so do the starts.
    auto same = [&](const Stamp &s) {
        if (s.ops.size() != ops_.size() || s.points.size() != points_.size())
            return false;
        for (std::size_t i = 0; i < ops_.size(); ++i) {
            const Op &a = s.ops[i], &b = ops_[i];
            if (a.fill != b.fill || a.rgb != b.rgb || a.width != b.width || a.count != b.count)
                return false;
        }
        // Coordinates are compared one by one because QPointF's own equality is approximate, and a
        // tiny shift can change which pixels are set.
        return std::equal(
            points_.begin(), points_.end(), s.points.begin(),
            [](const QPointF &a, const QPointF &b) { return a.x() == b.x() && a.y() == b.y(); });
    };
    // The bound covers the empty list, both at the start and after it has been cleared.
    if (last_ < stamps_.size() && same(stamps_[last_]))
        return stamps_[last_];
    for (std::size_t i = 0; i < stamps_.size(); ++i)
        if (same(stamps_[i])) {
            last_ = i;
            return stamps_[i];
        }
    // Looks beyond these are rare: the stamps start again.
    constexpr std::size_t Most = 64;
    if (stamps_.size() >= Most) {
        // The looks refer to stamps by index, so both lists must go together; a look left behind
        // would name a wrong stamp or none.
        stamps_.clear();
        looks_.clear();
    }
    // There is at least one point: end() leaves early without operations, and the recorder drops
    // those without points. The width starts at 1 because pen_of draws thinner requests of zero or
    // less at that width.
    double lo_x = points_[0].x(), hi_x = lo_x, lo_y = points_[0].y(), hi_y = lo_y, width = 1;
    for (const QPointF &p : points_) {
        lo_x = std::min(lo_x, p.x()), hi_x = std::max(hi_x, p.x());
        lo_y = std::min(lo_y, p.y()), hi_y = std::max(hi_y, p.y());
    }
    for (const Op &op : ops_)
        width = std::max(width, op.width);
    // Room for half the pen's width and the raster's rounding on every side.
    const double margin = 0.5 * width + 2;
    // Floor and ceiling round outwards for negative coordinates too, which a plain cast would not.
    // For x from 100 to 108 and width 1 the margin is 2.5, the corner lies at 97 and the far side
    // at 111, making an image 15 pixels wide.
    const QPoint corner(static_cast<int>(std::floor(lo_x - margin)),
                        static_cast<int>(std::floor(lo_y - margin)));
    const QPoint far(static_cast<int>(std::ceil(hi_x + margin)),
                     static_cast<int>(std::ceil(hi_y + margin)));
    // The origin is the image's corner relative to the reference point, so adding the wanted pixel
    // gives the place to copy to.
    Stamp s{ops_, points_,
            QImage(QSize(far.x() - corner.x() + 1, far.y() - corner.y() + 1),
                   QImage::Format_ARGB32_Premultiplied),
            corner - QPoint(Reference, Reference)};
    // A new QImage has undefined contents, and pixels the figure misses must stay transparent when
    // the stamp is copied.
    s.image.fill(Qt::transparent);
    {
        // Moved by whole pixels: the same raster.
        QPainter p(&s.image);
        p.setRenderHint(QPainter::Antialiasing, false);
        std::vector<QPointF> at(s.points.size());
        // The corner is whole, so each point keeps its fraction: 100.3 less 97 is 3.3.
        for (std::size_t i = 0; i < at.size(); ++i)
            at[i] = s.points[i] - QPointF(corner);
        for (const Op &op : s.ops) {
            if (op.fill)
                paint_polygon(p, at.data() + op.first, op.count, op.rgb);
            else
                paint_polyline(p, at.data() + op.first, op.count, op.rgb, op.width);
        }
    }
    // The painter has ended with its block, so nothing is painting on the image when the stamp is
    // moved into the list.
    stamps_.push_back(std::move(s));
    last_ = stamps_.size() - 1;
    return stamps_.back();
}

// Draws the stamp already known for this look, trying the last one used before searching the list.
// The look must therefore stand for everything that changes the figure's appearance. False means
// nothing was drawn and the figure has to be recorded.
bool Figure_Stamps::copy(std::uint64_t look, QPoint pixel) {
    if (!(last_look_ < looks_.size() && looks_[last_look_].first == look)) {
        const auto it = std::find_if(looks_.begin(), looks_.end(),
                                     [look](const auto &l) { return l.first == look; });
        if (it == looks_.end())
            return false;
        last_look_ = static_cast<std::size_t>(it - looks_.begin());
    }
    const Stamp &s = stamps_[looks_[last_look_].second];
    target_.draw_image(pixel + s.origin, s.image);
    return true;
}

// Finishes a recording and draws it. False means that the figure held text or clipping and nothing
// was drawn, so the caller must draw it directly. An empty figure succeeds without being
// remembered.
bool Figure_Stamps::end(std::uint64_t look, QPoint pixel) {
    if (recorder_->unsuited_)
        return false;
    if (ops_.empty())
        return true;
    const Stamp &s = stamp();
    // Must follow stamp(), which sets last_ and may clear looks_. Different looks may share one
    // stamp when their recorded calls are equal.
    looks_.emplace_back(look, last_);
    last_look_ = looks_.size() - 1;
    target_.draw_image(pixel + s.origin, s.image);
    return true;
}

void Painter_Sink::polyline(const QPointF *pts, int n, int rgb, double width) {
    if (n > 0)
        paint_polyline(*p_, pts, n, rgb, width);
}

void Painter_Sink::polygon(const QPointF *pts, int n, int rgb) {
    if (n > 0)
        paint_polygon(*p_, pts, n, rgb);
}

void Painter_Sink::text(QPointF at, std::string_view text, double height, double angle, int rgb,
                        const std::string &family) {
    paint_text(*p_, at, text, height, angle, rgb, family, face);
}

// A new rectangle replaces the former clip rather than being intersected with it.
void Painter_Sink::clip(const QRectF *rect) {
    if (rect)
        p_->setClipRect(*rect);
    else
        p_->setClipping(false);
}

// ---- Text formats ---------------------------------------------------------------------------

namespace {

// The format pads to twelve columns, so the blanks are trimmed: 1.5 becomes 1.500.
std::string num(double v) {
    return std::string(lkrn_text::trim(rt::write_fmt("(f12.3)", {v})));
}

// Writes drawing calls as records of one of three text formats. The constructor writes the header,
// each call appends its records, and finish() adds the trailer and closes the unit, without which
// the file stays incomplete.
class Text_Sink : public Sink {
public:
    Text_Sink(Text_Format format, int unit, QSizeF size) : f_(format), unit_(unit), size_(size) {
        header();
    }
    QSizeF size() const override { return size_; }
    void polyline(const QPointF *p, int n, int rgb, double width) override;
    void polygon(const QPointF *p, int n, int rgb) override;
    void text(QPointF at, std::string_view text, double height, double angle, int rgb,
              const std::string &family) override;
    void clip(const QRectF *rect) override;
    int finish();

private:
    // The first failure is kept and later records are skipped, so drawing calls need no checks of
    // their own and finish() reports the cause.
    void put(const std::string &record) {
        if (status_ == 0)
            status_ = rt::write_record(unit_, record);
    }
    // Points of the formats count y upwards from the bottom edge.
    double up(double y) const { return size_.height() - y; }
    std::string xy(QPointF p) const { return num(p.x()) + " " + num(up(p.y())); }
    std::string cgm_point(QPointF p) const { return "(" + num(p.x()) + "," + num(up(p.y())) + ")"; }
    // DXF consists of pairs of lines, a group code and its value. The code is right-aligned in
    // three columns, so code 8 is written with two blanks before it.
    void dxf(int code, const std::string &value) {
        put(rt::write_fmt("(i3)", {code}));
        put(value);
    }
    void header();
    void colour(int rgb, const char *what);
    Text_Format f_;
    int unit_;
    QSizeF size_;
    int status_ = 0;
};

// Parentheses and backslashes have a meaning inside a PostScript string, so each gets a backslash
// in front.
std::string ps_string(std::string_view s) {
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

// The nearest of the seven standard colours of DXF.
int dxf_colour(int rgb) {
    static const int table[7][3] = {{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
                                    {0, 0, 255}, {255, 0, 255}, {0, 0, 0}};
    // Red sits in the lowest byte, then green, then blue. Row i of the table is colour number i +
    // 1.
    const int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
    int best = 7;
    long best_d = -1;
    for (int i = 0; i < 7; ++i) {
        const long d = (r - table[i][0]) * (r - table[i][0]) +
                       (g - table[i][1]) * (g - table[i][1]) +
                       (b - table[i][2]) * (b - table[i][2]);
        // The strict comparison keeps the lower number on a tie. Orange (255, 128, 0) has a
        // squared distance of 16384 from red and 16129 from yellow, so it becomes 2.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i + 1;
        }
    }
    return best;
}

void Text_Sink::header() {
    const std::string w = num(size_.width()), h = num(size_.height());
    switch (f_) {
    case Text_Format::PostScript:
        put("%!PS-Adobe-3.0");
        put("%%Creator: Latkern");
        // The bounding box takes whole numbers and is rounded up so as not to cut the drawing:
        // 100.2 becomes 101. The page size below keeps its decimals.
        put("%%BoundingBox: 0 0 " + rt::int_text(std::lround(std::ceil(size_.width()))) + " " +
            rt::int_text(std::lround(std::ceil(size_.height()))));
        put("%%Pages: 1");
        put("%%EndComments");
        put("%%BeginSetup");
        put("<< /PageSize [" + w + " " + h + "] >> setpagedevice");
        put("%%EndSetup");
        put("%%Page: 1 1");
        // This gsave opens the unclipped level that clip() returns to and finish() closes; the
        // pairs must stay balanced.
        put("1 setlinejoin gsave");
        break;
    case Text_Format::DXF:
        dxf(0, "SECTION");
        dxf(2, "ENTITIES");
        break;
    case Text_Format::CGM:
        put("BEGMF 'Latkern';");
        put("MFVERSION 1;");
        put("MFELEMLIST 'DRAWINGPLUS';");
        put("BEGPIC 'Picture 1';");
        put("COLRMODE DIRECT;");
        // The extent runs from the lower left to the upper right corner, which makes y count
        // upwards as up() assumes.
        put("VDCEXT (0.000,0.000) (" + w + "," + h + ");");
        put("BEGPICBODY;");
        break;
    }
}

// PostScript wants parts from 0 to 1, so 128 becomes 0.5020, while CGM takes the bytes after the
// keyword in what. DXF gets nothing here, because each entity carries its own colour number.
void Text_Sink::colour(int rgb, const char *what) {
    const int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
    if (f_ == Text_Format::PostScript)
        put(rt::write_fmt("(3(f6.4,1x),a)", {r / 255.0, g / 255.0, b / 255.0, "setrgbcolor"}));
    else if (f_ == Text_Format::CGM)
        put(rt::write_fmt("(a,3(1x,i0),a)", {what, r, g, b, ";"}));
}

void Text_Sink::polyline(const QPointF *p, int n, int rgb, double width) {
    if (n <= 0)
        return;
    switch (f_) {
    case Text_Format::PostScript: {
        colour(rgb, "");
        put(num(width > 0 ? width : 1) + " setlinewidth newpath " + xy(p[0]) + " moveto");
        for (int i = 1; i < n; ++i)
            put(xy(p[i]) + " lineto");
        put(n == 1 ? "0 0 rlineto stroke" : "stroke");
        break;
    }
    case Text_Format::DXF:
        // Each pair of neighbours becomes a separate LINE, so n points give n - 1 entities and a
        // single point gives none. The width is not written.
        for (int i = 0; i + 1 < n; ++i) {
            dxf(0, "LINE");
            dxf(8, "0");
            dxf(62, rt::write_fmt("(i6)", {dxf_colour(rgb)}));
            dxf(10, num(p[i].x()));
            dxf(20, num(up(p[i].y())));
            dxf(11, num(p[i + 1].x()));
            dxf(21, num(up(p[i + 1].y())));
        }
        break;
    case Text_Format::CGM: {
        colour(rgb, "LINECOLR");
        put("LINEWIDTH " + num(width > 0 ? width : 1) + ";");
        std::string line = "LINE";
        for (int i = 0; i < n; ++i)
            line += " " + cgm_point(p[i]);
        // A line element needs two points, so a single one is repeated.
        if (n == 1)
            line += " " + cgm_point(p[0]);
        put(line + ";");
        break;
    }
    }
}

void Text_Sink::polygon(const QPointF *p, int n, int rgb) {
    if (n <= 0)
        return;
    switch (f_) {
    case Text_Format::PostScript:
        colour(rgb, "");
        put("newpath " + xy(p[0]) + " moveto");
        for (int i = 1; i < n; ++i)
            put(xy(p[i]) + " lineto");
        put("closepath fill");
        break;
    case Text_Format::DXF:
        // A fan of solids, as the convex shapes that are filled here (boxes, markers) need.
        for (int i = 1; i + 1 < n; ++i) {
            dxf(0, "SOLID");
            dxf(8, "0");
            dxf(62, rt::write_fmt("(i6)", {dxf_colour(rgb)}));
            // A SOLID has four corners, and repeating the third makes it a triangle. Four points
            // give the triangles 0, 1, 2 and 0, 2, 3. The corners use codes 10 to 13 for x and 20
            // to 23 for y.
            const QPointF c[4] = {p[0], p[i], p[i + 1], p[i + 1]};
            for (int k = 0; k < 4; ++k) {
                dxf(10 + k, num(c[k].x()));
                dxf(20 + k, num(up(c[k].y())));
            }
        }
        break;
    case Text_Format::CGM: {
        colour(rgb, "FILLCOLR");
        put("INTSTYLE SOLID;");
        std::string line = "POLYGON";
        for (int i = 0; i < n; ++i)
            line += " " + cgm_point(p[i]);
        put(line + ";");
        break;
    }
    }
}

// The standard PostScript font nearest a face.
std::string ps_font(const std::string &family, const Text_Face &face) {
    // Fixed-width names are tested first, and Serif counts only without Sans, so that "Sans Serif"
    // leads to Helvetica and not to Times.
    const bool mono =
        family.find("Mono") != std::string::npos || family.find("Courier") != std::string::npos;
    const bool serif = !mono && family.find("Serif") != std::string::npos &&
                       family.find("Sans") == std::string::npos;
    if (family.find("Symbol") != std::string::npos)
        return "Symbol";
    const std::string base = mono ? "Courier" : serif ? "Times" : "Helvetica";
    const char *slant = serif ? "Italic" : "Oblique";
    if (face.bold && face.italic)
        return base + "-Bold" + slant;
    if (face.bold)
        return base + "-Bold";
    if (face.italic)
        return base + "-" + slant;
    // The plain Times face has a suffix of its own, while Courier and Helvetica go by their bare
    // names.
    return serif ? "Times-Roman" : base;
}

void Text_Sink::text(QPointF at, std::string_view text, double height, double angle, int rgb,
                     const std::string &family) {
    switch (f_) {
    case Text_Format::PostScript: {
        colour(rgb, "");
        // A character of the standard faces is about half its height wide.
        const double sx = face.width > 0 ? face.width / 0.5 : height;
        // The alignment is left to the PostScript interpreter, which knows the real widths of its
        // font. These commands are placed after setfont in the record below, since stringwidth
        // measures in the current font.
        std::string place = "0 0 moveto";
        if (face.align == 1)
            place += " " + ps_string(text) + " stringwidth pop 2 div neg 0 rmoveto";
        else if (face.align == 2)
            place += " " + ps_string(text) + " stringwidth pop neg 0 rmoveto";
        // The gsave and grestore pair confines the move, the turn and the font to this text. The
        // matrix scales width and height apart: a face width of 6 gives a horizontal scale of 12.
        put("gsave " + xy(at) + " translate " + num(angle) + " rotate /" + ps_font(family, face) +
            " findfont [" + num(sx) + " 0 0 " + num(height) + " 0 0] makefont setfont " + place +
            " " + ps_string(text) + " show grestore");
        break;
    }
    case Text_Format::DXF:
        dxf(0, "TEXT");
        dxf(8, "0");
        dxf(62, rt::write_fmt("(i6)", {dxf_colour(rgb)}));
        dxf(10, num(at.x()));
        dxf(20, num(up(at.y())));
        dxf(40, num(height));
        dxf(50, num(angle));
        dxf(1, std::string(text));
        break;
    case Text_Format::CGM: {
        colour(rgb, "TEXTCOLR");
        const double a = angle * M_PI / 180.0;
        put("CHARHEIGHT " + num(height) + ";");
        // The first pair is the up direction of the characters, the second their base line. At 90
        // degrees they are (-1, 0) and (0, 1).
        put("CHARORI " + num(-std::sin(a)) + " " + num(std::cos(a)) + " " + num(std::cos(a)) + " " +
            num(std::sin(a)) + ";");
        std::string q;
        // A quote inside a quoted string is doubled, or it would end the text early.
        for (char c : text)
            q += c == '\'' ? std::string("''") : std::string(1, c);
        put("TEXT " + cgm_point(at) + " FINAL '" + q + "';");
        break;
    }
    }
}

void Text_Sink::clip(const QRectF *rect) {
    switch (f_) {
    case Text_Format::PostScript:
        // A PostScript clip can only shrink within one graphics state, so the old level is dropped
        // and a fresh one opened before a new rectangle is set. Colour and line width are lost
        // with it, which does no harm because each shape sets what it uses.
        put("grestore gsave");
        if (rect)
            put(num(rect->left()) + " " + num(up(rect->bottom())) + " " + num(rect->width()) + " " +
                num(rect->height()) + " rectclip");
        break;
    case Text_Format::DXF:
        break; // entities carry no clipping
    case Text_Format::CGM:
        if (rect)
            put("CLIPRECT " + cgm_point(rect->bottomLeft()) + " " + cgm_point(rect->topRight()) +
                "; CLIP ON;");
        else
            put("CLIP OFF;");
        break;
    }
}

// Writes the trailer and closes the unit even after a failed record, though put() then skips the
// trailer. An earlier write error takes precedence over the result of closing.
int Text_Sink::finish() {
    switch (f_) {
    case Text_Format::PostScript:
        put("grestore showpage");
        put("%%EOF");
        break;
    case Text_Format::DXF:
        dxf(0, "ENDSEC");
        dxf(0, "EOF");
        break;
    case Text_Format::CGM:
        put("ENDPIC;");
        put("ENDMF;");
        break;
    }
    const int c = rt::close_unit(unit_, status_ == 0);
    return status_ != 0 ? status_ : c;
}

} // namespace

// On failure iostat is nonzero and the result null. Errors in writing the header are not reported
// here but come out of close_text_sink().
std::unique_ptr<Sink> open_text_sink(Text_Format format, const std::string &file, QSizeF size,
                                     int &iostat) {
    const int unit = rt::free_unit(500, 999);
    iostat = unit < 0 ? rt::IOSTAT_BAD_UNIT : rt::open_unit_replacing(unit, file);
    if (iostat != 0)
        return nullptr;
    return std::make_unique<Text_Sink>(format, unit, size);
}

// Completes the file, which destroying the sink alone would not do. A null sink or one of another
// kind yields 0.
int close_text_sink(std::unique_ptr<Sink> sink) {
    auto *t = dynamic_cast<Text_Sink *>(sink.get());
    return t ? t->finish() : 0;
}

// ---- Markers --------------------------------------------------------------------------------

void draw_marker(Sink &s, QPointF c, double h, int kind, int rgb) {
    // The centre is c, and h is half the marker's size, so it spans 2h each way.
    const double x = c.x(), y = c.y();
    switch (kind) {
    case 1: {
        const QPointF a[2] = {{x - h, y}, {x + h, y}}, b[2] = {{x, y - h}, {x, y + h}};
        s.polyline(a, 2, rgb, 1);
        s.polyline(b, 2, rgb, 1);
        break;
    }
    case 2: {
        const QPointF a[2] = {{x - h, y - h}, {x + h, y + h}},
                      b[2] = {{x - h, y + h}, {x + h, y - h}};
        s.polyline(a, 2, rgb, 1);
        s.polyline(b, 2, rgb, 1);
        break;
    }
    case 3: {
        // A polyline does not close itself, so the first corner is repeated; the filled square
        // below needs just four.
        const QPointF r[5] = {
            {x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}, {x - h, y - h}};
        s.polyline(r, 5, rgb, 1);
        break;
    }
    case 4: {
        const QPointF r[4] = {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
        s.polygon(r, 4, rgb);
        break;
    }
    case 5:
    case 6: {
        QPointF r[25];
        // Steps of 15 degrees: i = 6 gives the point (x, y + h). The 25th point repeats the first
        // and serves the outline alone.
        for (int i = 0; i < 24; ++i)
            r[i] = {x + h * std::cos(i * M_PI / 12), y + h * std::sin(i * M_PI / 12)};
        r[24] = r[0];
        if (kind == 5)
            s.polygon(r, 24, rgb);
        else
            s.polyline(r, 25, rgb, 1);
        break;
    }
    case 7:
    case 8:
    default: {
        // Any kind not listed ends here too and gets the outlined triangle. With y downwards, y -
        // h puts the tip at the top.
        const QPointF t[4] = {{x - h, y + h}, {x + h, y + h}, {x, y - h}, {x - h, y + h}};
        if (kind == 8)
            s.polygon(t, 3, rgb);
        else
            s.polyline(t, 4, rgb, 1);
        break;
    }
    }
}

// ---- Pane -----------------------------------------------------------------------------------

Pane::Pane(QWidget *parent)
    : QWidget(parent), sink_(&canvas_, this), overlay_sink_(&overlay_, this) {
    // Move events then arrive without a button pressed as well.
    setMouseTracking(true);
    // Qt no longer erases the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // One pixel gives the sink a valid image to paint on until the first resize.
    canvas_ = QImage(QSize(1, 1), QImage::Format_RGB32);
    canvas_.fill(Qt::white);
}

Image_Sink &Pane::overlay_sink() {
    // A missing layer has size 0 by 0 and so differs from the canvas: the same branch creates it
    // on first use and refits it after a resize, keeping the old content at the top left.
    if (overlay_.size() != canvas_.size()) {
        QImage grown(canvas_.size(), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        if (!overlay_.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, overlay_);
        }
        overlay_sink_.retarget(&overlay_);
        overlay_ = grown;
    }
    return overlay_sink_;
}

void Pane::clear_overlay() {
    overlay_sink_.retarget(&overlay_);
    if (overlay_.isNull())
        return;
    // A null layer returns paintEvent to its direct path, which needs no copy of the canvas.
    overlay_ = QImage();
    update();
}

void Pane::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Covers any part of the widget that the canvas does not reach.
    p.fillRect(rect(), Qt::white);
    if (overlay_.isNull()) {
        p.drawImage(0, 0, canvas_);
    } else {
        // Transparent pixels of the layer leave the drawing as it is; the others invert it.
        QImage shown = canvas_.copy();
        QPainter q(&shown);
        q.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        q.drawImage(0, 0, overlay_);
        q.end();
        p.drawImage(0, 0, shown);
    }
    if (!band_.isNull()) {
        // Exclusive-or with white inverts what lies below, so the band shows on light and dark
        // parts alike. Dragging up or left gives a negative size, which normalized() turns round.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawRect(band_.normalized());
    }
}

void Pane::resizeEvent(QResizeEvent *) {
    // The canvas is refitted first, so the handler can redraw at the new size.
    fit_canvas();
    if (on_resize)
        on_resize();
}

// Keeps the old drawing at the top left, with new area white and anything beyond a smaller size
// cut off. An empty size is skipped, because an image without pixels could not be painted on.
void Pane::fit_canvas() {
    if (canvas_.size() != size() && width() > 0 && height() > 0) {
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter p(&grown);
        p.drawImage(0, 0, canvas_);
        p.end();
        canvas_ = grown;
    }
}

// The second argument tells the handler the kind of event: 0 press, 1 move, 2 release.
void Pane::mousePressEvent(QMouseEvent *e) {
    if (on_mouse)
        on_mouse(e, 0);
}
void Pane::mouseMoveEvent(QMouseEvent *e) {
    if (on_mouse)
        on_mouse(e, 1);
}
void Pane::mouseReleaseEvent(QMouseEvent *e) {
    if (on_mouse)
        on_mouse(e, 2);
}

} // namespace lkrn_gui_kit::detail
