// What the kit's two faces share underneath: the kit's event loops, the drawing sinks
// (raster, printer, SVG and the text formats), and the pane widget that shows a drawing.
// Private to gui-kit/ and its tests.
#pragma once

#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPrinter;

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_gui_kit::detail {

// The kit's nested loops: run_loop registers the loop so that a stop ends it, and throws
// the stop once no loop of the kit runs any more.
int run_loop(QEventLoop &loop);
void exit_loops(int status);
// The program's arguments as kit_start got them.
const std::vector<std::string> &program_arguments();

// Opens a window of client size `size` (resize) with its frame's corner at (x, y), -1 for
// centred, all of it inside the screen's free area: smaller where the screen is smaller,
// moved in where it would stand out. The frame is reckoned before the window manager tells
// it: a title bar of Title_Bar pixels and borders of Frame_Border.
inline constexpr int Title_Bar = 32, Frame_Border = 6;
void place_window(QWidget *window, QSize size, int x, int y);
// The largest client size that place_window gives.
QSize largest_window();
// The size a dialog opens at: what its fields ask for, at least `asked` (when valid), wide
// enough for its whole title beside the title bar's buttons, no larger than the screen.
QSize opening_size(QWidget *dialog, QSize asked = {});

// Sets a printer up through the system's print dialog (a PDF file is one of its choices), or
// a test's answer (kit_seam.h); false when the print is cancelled.
bool choose_printer(QPrinter &printer, const std::string &title);

inline QColor colour_of(int rgb) {
    return QColor(rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255);
}

// How a text is set: weight, slant, underline and strikeout, the width of a character in device
// units (0: the face's own for its height), and where the text stands on its point: 0 starting at
// it, 1 centred on it, 2 ending at it.
struct Text_Face {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double width = 0;
    int align = 0;
    bool strikeout = false;
    // The text's bytes are UTF-8 rather than Latin-1 (Latin-1 still where they are no UTF-8).
    bool utf8 = false;
};

// The font, the characters and the width in device units of a text set in a face at a
// height (device units).
QFont font_of(const Text_Face &face, double height, const std::string &family);
QString string_of(const Text_Face &face, std::string_view text);
double text_advance(const Text_Face &face, std::string_view text, double height,
                    const std::string &family);

// A device that drawing calls end on. Coordinates are the device's own (pixels or points),
// from the top left corner, y downwards.
class Sink {
public:
    virtual ~Sink() = default;
    // The face of the texts that follow.
    Text_Face face;
    virtual QSizeF size() const = 0;
    virtual void polyline(const QPointF *p, int n, int rgb, double width) = 0;
    virtual void polygon(const QPointF *p, int n, int rgb) = 0;
    // Text whose baseline starts at `at`, of the given height, turned anticlockwise.
    virtual void text(QPointF at, std::string_view text, double height, double angle, int rgb,
                      const std::string &family) = 0;
    virtual void clip(const QRectF *rect) = 0;
    // Raster sinks only: keeps one painter for the calls until released (the markers of a
    // data set), with the clip and mode of the moment it was taken.
    virtual void hold(bool) {}
    // Raster sinks only: exclusive-or drawing.
    virtual void set_xor(bool) {}
    virtual void clear(int rgb) {
        const QSizeF s = size();
        const QPointF r[4] = {{0, 0}, {s.width(), 0}, {s.width(), s.height()}, {0, s.height()}};
        polygon(r, 4, rgb);
    }
};

// Draws on an image, a painter at a time (so that the widget showing it may paint between).
class Image_Sink : public Sink {
public:
    explicit Image_Sink(QImage *image, QWidget *shown_in = nullptr)
        : image_(image), widget_(shown_in) {}
    QSizeF size() const override { return image_->size(); }
    void polyline(const QPointF *p, int n, int rgb, double width) override;
    void polygon(const QPointF *p, int n, int rgb) override;
    void text(QPointF at, std::string_view text, double height, double angle, int rgb,
              const std::string &family) override;
    void clip(const QRectF *rect) override;
    void set_xor(bool on) override { xor_ = on; }
    void hold(bool on) override;
    void clear(int rgb) override;
    QImage *image() { return image_; }
    bool exclusive_or() const { return xor_; }
    bool held() const { return held_ != nullptr; }
    void draw_image(QPoint at, const QImage &image);
    void retarget(QImage *image) {
        hold(false);
        image_ = image;
    }

private:
    void begin(QPainter &p);
    void done();
    template <class F> void paint(F &&f);
    std::unique_ptr<QPainter> held_;
    QImage *image_;
    QWidget *widget_;
    bool xor_ = false;
    bool clipped_ = false;
    QRectF clip_;
};

// Draws figures of lines and fills on an image, each the figure drawn about one pixel's
// centre (the reference) moved by whole pixels: a look is drawn once into an image of its own
// (its stamp), which is copied to every place of that look. A figure with texts or clips is
// drawn where it stands instead.
class Figure_Stamps {
public:
    explicit Figure_Stamps(Image_Sink &target);
    ~Figure_Stamps();
    Figure_Stamps(const Figure_Stamps &) = delete;
    Figure_Stamps &operator=(const Figure_Stamps &) = delete;
    // What a figure drawn about the reference draws on, between begin and end.
    Sink &recorder();
    static constexpr int Reference = 64;
    // Copies the stamp of a look drawn before to the pixel (column, row) in place of the
    // reference; false when the look is new.
    bool copy(std::uint64_t look, QPoint pixel);
    void begin();
    // Copies the figure recorded, of that look; false when it has to be drawn where it stands.
    bool end(std::uint64_t look, QPoint pixel);

private:
    struct Op {
        bool fill;
        int rgb;
        double width;
        int first, count;
    };
    struct Stamp {
        std::vector<Op> ops;
        std::vector<QPointF> points;
        QImage image;
        QPoint origin; // the image's corner, from the reference pixel's
    };
    class Recorder;
    const Stamp &stamp();
    Image_Sink &target_;
    bool was_held_;
    std::unique_ptr<Recorder> recorder_;
    std::vector<Op> ops_;
    std::vector<QPointF> points_;
    std::vector<Stamp> stamps_;
    std::size_t last_ = 0;
    // The looks seen, with their stamps.
    std::vector<std::pair<std::uint64_t, std::size_t>> looks_;
    std::size_t last_look_ = 0;
};

// Draws through one painter kept open for a whole document (printer, SVG, PDF).
class Painter_Sink : public Sink {
public:
    Painter_Sink(QPainter *painter, QSizeF size) : p_(painter), size_(size) {}
    QSizeF size() const override { return size_; }
    void polyline(const QPointF *p, int n, int rgb, double width) override;
    void polygon(const QPointF *p, int n, int rgb) override;
    void text(QPointF at, std::string_view text, double height, double angle, int rgb,
              const std::string &family) override;
    void clip(const QRectF *rect) override;

private:
    QPainter *p_;
    QSizeF size_;
};

// The text formats, written through a write-then-replace unit of the runtime, so that a
// failed write leaves no half file: PostScript (points, A4), DXF (R12 entities) and the
// clear-text encoding of CGM.
enum class Text_Format { PostScript, DXF, CGM };
std::unique_ptr<Sink> open_text_sink(Text_Format format, const std::string &file, QSizeF size,
                                     int &iostat);
// Ends the file of a text sink; returns the iostat of the close.
int close_text_sink(std::unique_ptr<Sink> sink);

// Markers drawn the same way on every sink: kind as IGrMarker numbers them, centre and
// half size in device units.
void draw_marker(Sink &sink, QPointF centre, double half, int kind, int rgb);

// A window pane or a child window's client area: shows its drawing (an image it owns) or
// an editor, and hands its mouse, resize and close events to the face that made it.
class Pane : public QWidget {
public:
    explicit Pane(QWidget *parent = nullptr);
    QImage &canvas() { return canvas_; }
    // Makes the drawing as large as the pane (it grows with the pane, keeping what it shows).
    void fit_canvas();
    Image_Sink &sink() { return sink_; }
    // Exclusive-or figures (drag boxes, cursors) go to a layer over the drawing, shown inverting
    // what lies under it, so that the drawing itself is never changed by them.
    Image_Sink &overlay_sink();
    const QImage &overlay() const { return overlay_; }
    // Wipes the figures, as a new drawing under them does.
    void clear_overlay();
    // Optional events: a pane nobody listens to ignores the mouse and repaints as it is.
    std::function<void(QMouseEvent *, int kind)> on_mouse; // kind 0 press, 1 move, 2 release
    std::function<void()> on_resize;
    // Rubber band of a box drag, drawn over the picture while it lasts (pixels).
    void set_band(const QRect &band) {
        band_ = band;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QImage canvas_;
    Image_Sink sink_;
    QImage overlay_;
    Image_Sink overlay_sink_;
    QRect band_;
};

} // namespace lkrn_gui_kit::detail
