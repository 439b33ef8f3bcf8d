// Scroll text windows and the clipboard of the records-and-callbacks face.
#include "gui-kit/realwin.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "gui-kit/realwin_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_realwin {

using namespace detail;

// ---- Scroll text windows and the clipboard ------------------------------------------------

namespace {

// The marked-text event when a left drag ends with text selected.
class Marking_Filter : public QObject {
public:
    // A handle rather than a pointer, looked up at each event, so that a destroyed window is
    // simply not found.
    Window window = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        Win *x = win(window);
        if (x && x->drag && x->text && x->text->textCursor().hasSelection()) {
            // The callback may destroy the window, and with it the record that holds the callback,
            // so it runs from a copy. The handle is copied too, as the filter belongs to the text
            // area.
            Mouse_Proc p = x->drag;
            const Window w = window;
            kit::kit_guard([&] { p(Mouse_Text_Marked, 0, 0, 0, 0, w, {}, 0); });
        }
        // False lets the text area handle the release as usual.
        return false;
    }
};

} // namespace

Window create_window(std::string_view title, float x, float y, float width, float height,
                     std::string_view typeface, int points, Window icon, Mouse_Proc drag) {
    const Window w = st().next++;
    auto *top = new Plain_Window();
    top->handle = w;
    top->setWindowTitle(qs(title));
    auto *lay = new QVBoxLayout(top);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *text = new QPlainTextEdit();
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QString::fromStdString(std::string(lkrn_text::trim(typeface))));
    f.setStyleHint(QFont::TypeWriter);
    // Qt wants a point size above 0, so 0 or less falls back to 8.
    f.setPointSize(points > 0 ? points : 8);
    text->setFont(f);
    auto *input = new QLineEdit();
    // The input line stays hidden until read_scroll_line asks for text.
    input->hide();
    lay->addWidget(text);
    lay->addWidget(input);
    if (const Object *ic = obj(icon))
        top->setWindowIcon(ic->icon);
    Win &rec = st().windows[w];
    rec.top = top;
    rec.text = text;
    rec.input = input;
    rec.drag = std::move(drag);
    auto *filter = new Marking_Filter();
    filter->window = w;
    filter->setParent(text);
    // Mouse events of a scroll area arrive at its viewport; a filter on the text widget itself
    // would miss them.
    text->viewport()->installEventFilter(filter);
    const int sw = kit::screen_width(), sh = kit::screen_height();
    // Position and size are fractions of the screen: a width of 0.5 on 1920 pixels gives 960, and
    // no side is under 50.
    kd::place_window(top,
                     QSize(std::max(50, static_cast<int>(width * sw)),
                           std::max(50, static_cast<int>(height * sh))),
                     static_cast<int>(x * sw), static_cast<int>(y * sh));
    top->show();
    return w;
}

// Encodes each byte as one to three UTF-8 bytes. Five codes without a character, such as 0x81,
// become the replacement character U+FFFD.
std::string utf8_of_windows_1252(std::string_view text) {
    // Windows-1252 0x80-0x9F; the rest of the upper half is Latin-1.
    static constexpr char16_t upper[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Plain char may be signed; without the cast the upper half would be negative and miss the
        // range test.
        const auto b = static_cast<unsigned char>(ch);
        const char32_t c = b >= 0x80 && b < 0xA0 ? upper[b - 0x80] : b;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Three bytes: 0x80 maps to 0x20AC and becomes E2 82 AC. The table holds nothing above
            // 0xFFFF, so four bytes are not needed.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void write_scroll_line(Window window, std::string_view line) {
    Win *x = win(window);
    if (!x || !x->text)
        return;
    x->text->appendPlainText(
        QString::fromStdString(utf8_of_windows_1252(line.substr(0, lkrn_text::len_trim(line)))));
    // The flag tells a chosen black, which is colour 0, from no colour chosen.
    if (x->coloured) {
        QTextCursor c(x->text->document()->lastBlock());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        // Red is in the low byte, then green, then blue: 255 is pure red and 65280 pure green.
        // scroll_line_colour packs it the same way.
        f.setForeground(QColor(x->line_colour & 255, (x->line_colour >> 8) & 255,
                               (x->line_colour >> 16) & 255));
        c.mergeCharFormat(f);
    }
}

// Affects lines written from now on; those already shown keep their colour.
void set_scroll_colour(Window window, int colour) {
    if (Win *x = win(window)) {
        x->line_colour = colour;
        x->coloured = true;
    }
}

// Lines count from 1, and a smaller number means the first line.
void scroll_to_line(Window window, int line) {
    Win *x = win(window);
    if (!x || !x->text)
        return;
    QTextCursor c(x->text->document()->findBlockByNumber(std::max(line, 1) - 1));
    // Going to the end first means the view scrolls upwards to the target, which brings a line
    // further up to the top edge instead of the bottom one.
    x->text->moveCursor(QTextCursor::End);
    x->text->setTextCursor(c);
    x->text->ensureCursorVisible();
}

// Reads the colour of the line's first run of text. The answer is 0 for a missing window or line,
// an empty line and text without a colour of its own, and so also for black.
int scroll_line_colour(Window window, int line) {
    Win *x = win(window);
    if (!x || !x->text)
        return 0;
    const QTextBlock b = x->text->document()->findBlockByNumber(line - 1);
    if (!b.isValid() || b.begin() == b.end())
        return 0;
    const QColor q = b.begin().fragment().charFormat().foreground().color();
    if (b.begin().fragment().charFormat().foreground().style() == Qt::NoBrush)
        return 0;
    // Red 255 with green 128 gives 255 + 256 * 128 = 33023.
    return q.red() + 256 * q.green() + 65536 * q.blue();
}

// Shows the input line and runs a nested event loop until Enter is pressed. The answer is echoed
// into the text area as a line of its own.
void read_scroll_line(Window window, std::string &line) {
    Win *x = win(window);
    line.clear();
    if (!x || !x->input)
        return;
    QLineEdit *in = x->input;
    in->clear();
    in->show();
    in->setFocus();
    QEventLoop loop;
    const auto c = QObject::connect(in, &QLineEdit::returnPressed, &loop, &QEventLoop::quit);
    // A window closed while it waits ends the wait with an empty line.
    const auto gone = QObject::connect(in, &QObject::destroyed, &loop, &QEventLoop::quit);
    kd::run_loop(loop);
    QObject::disconnect(c);
    QObject::disconnect(gone);
    // The window may have been destroyed during the loop, so the earlier pointers are not used
    // again; the handle is looked up afresh.
    if (Win *again = win(window); again && again->input) {
        line = again->input->text().toStdString();
        again->input->hide();
        write_scroll_line(window, line);
    }
}

void copy_to_clipboard(Window window) {
    Win *x = win(window);
    if (x && x->text)
        QApplication::clipboard()->setText(x->text->textCursor().selectedText());
}

void cancel_drag_mark(Window window) {
    Win *x = win(window);
    if (x && x->text) {
        // textCursor returns a copy, so clearing the selection shows only once the cursor is set
        // back.
        QTextCursor c = x->text->textCursor();
        c.clearSelection();
        x->text->setTextCursor(c);
    }
}

std::string scroll_text(Window window) {
    Win *x = win(window);
    return x && x->text ? x->text->toPlainText().toStdString() : std::string();
}

} // namespace lkrn_realwin
