// The helpers the records-and-callbacks face's sections share.
#include "gui-kit/realwin_detail.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "gui-kit/tool_pictures.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_realwin::detail {

std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(n, s.size())));
}

// Reads the text as UTF-8 and, if any sequence is malformed, reads the whole of it again as
// Latin-1. The bytes 47 72 FC 6E are no UTF-8, so they show as "Grün"; plain ASCII is the same
// either way.
QString qt_text(std::string_view s) {
    // Ends the text at its first NUL; without one, find gives npos and substr keeps everything.
    s = s.substr(0, s.find('\0'));
    const QByteArrayView bytes(s.data(), static_cast<qsizetype>(s.size()));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString t = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : t;
}

QString qs(std::string_view s) {
    return qt_text(s.substr(0, lkrn_text::len_trim(s)));
}

State &st() {
    static State s;
    return s;
}

// Null for a handle that names no window. A callback can destroy its window, so look the handle up
// again after one instead of keeping the pointer.
Win *win(Window w) {
    auto it = st().windows.find(w);
    return it == st().windows.end() ? nullptr : &it->second;
}

Object *obj(Window o) {
    auto it = st().objects.find(o);
    return it == st().objects.end() ? nullptr : &it->second;
}

int new_object(Object o) {
    const int id = st().next++;
    st().objects[id] = std::move(o);
    return id;
}

// A handle that names no object, 0 included, gives white.
int brush_colour(Window brush) {
    const Object *b = obj(brush);
    return b ? b->colour : 0xFFFFFF;
}

void repaint(Window w) {
    Win *x = win(w);
    if (!x || !x->pane)
        return;
    // The canvas takes the pane's size first; exclusive-or and the clip left by earlier drawing
    // are then dropped, or the clear would mix colours or miss part of the area.
    x->pane->fit_canvas();
    x->pane->sink().set_xor(false);
    x->pane->sink().clip(nullptr);
    x->pane->sink().clear(brush_colour(x->brush));
    if (x->paint) {
        // Runs a copy, because the paint routine may itself install another one with
        // redefine_window.
        Paint_Proc p = x->paint;
        kit::kit_guard([&] { p(w); });
    }
}

void deliver(Window w, int event, QPoint a, QPoint b, const Box &box, Qt::KeyboardModifiers keys) {
    Win *x = win(w);
    // An event passes only if its bit is in the mask: 0x1200 lets a move (0x1000) through and
    // drops a finished box (0x8000).
    if (!x || !x->mouse || !(x->mask & event))
        return;
    Mouse_Proc p = x->mouse;
    // Key state is 4 for Shift plus 8 for Control, so both together give 12.
    const int k = (keys & Qt::ShiftModifier ? 4 : 0) | (keys & Qt::ControlModifier ? 8 : 0);
    kit::kit_guard([&] { p(event, a.x(), a.y(), b.x(), b.y(), w, box, k); });
}

void hook_mouse(Window w, kd::Pane *pane) {
    // Kind 0 is a press, 1 a move and anything else a release. The window is looked up by handle
    // at each event, since it may have gone since the hook was set.
    pane->on_mouse = [w, pane](QMouseEvent *e, int kind) {
        Win *x = win(w);
        if (!x)
            return;
        const QPoint p = e->position().toPoint();
        if (kind == 0) {
            x->pressed = e->button();
            x->start = p;
            x->dragging = false;
            return;
        }
        if (kind == 1) {
            // A left press turns into a drag once the pointer has travelled far enough, and stays
            // one even if it comes back. With a distance of 10, going 6 across and 4 down is
            // enough.
            if (x->pressed == Qt::LeftButton &&
                (p - x->start).manhattanLength() >= QApplication::startDragDistance())
                x->dragging = true;
            // While boxes are asked for, a drag stretches the band and sends no moves; otherwise
            // the moves are delivered as usual.
            if (x->dragging && (x->mask & Mouse_Box_Done)) {
                pane->set_band(QRect(x->start, p));
                return;
            }
            deliver(w, Mouse_Move, p, p, {}, e->modifiers());
            return;
        }
        // The button is forgotten before anything is delivered, so a callback that serves events
        // does not find it still held.
        const Qt::MouseButton b = x->pressed;
        x->pressed = Qt::NoButton;
        // A drag never ends as a click: if the mask lacks Mouse_Box_Done, deliver drops the event.
        if (b == Qt::LeftButton && x->dragging) {
            x->dragging = false;
            pane->set_band(QRect());
            // The box has its corners in order while the two points keep the drag's direction:
            // from (80, 50) to (30, 90) the box is 30, 50, 80, 90.
            Box box{std::min(x->start.x(), p.x()), std::min(x->start.y(), p.y()),
                    std::max(x->start.x(), p.x()), std::max(x->start.y(), p.y())};
            deliver(w, Mouse_Box_Done, x->start, p, box, e->modifiers());
        } else if (b == Qt::LeftButton) {
            deliver(w, Mouse_Left_Click, x->start, p, {}, e->modifiers());
        } else if (b == Qt::RightButton) {
            deliver(w, Mouse_Right_Click, x->start, p, {}, e->modifiers());
        }
    };
    pane->on_resize = [w]() { repaint(w); };
}

// The action keeps the record's address, also its key in menu_actions, so the record must stay in
// place as long as the action can be triggered.
QAction *build_action(QWidget *parent, Menu_Item_Type &item, Window w) {
    auto *a = new QAction(qt_text(item.label), parent);
    // A separator returns here, with no command connected and no entry in menu_actions.
    if (item.flags & MF_SEPARATOR) {
        a->setSeparator(true);
        return a;
    }
    a->setStatusTip(qt_text(item.status_text));
    // Only an item that is ever checked shows a check box.
    a->setCheckable(item.flags & MF_CHECKED);
    a->setChecked(item.flags & MF_CHECKED);
    a->setEnabled(!(item.flags & MF_GRAYED));
    if (!item.accelerator.empty()) {
        QString k = qt_text(item.accelerator);
        a->setShortcut(QKeySequence(k.replace("ctrl", "Ctrl", Qt::CaseInsensitive)
                                        .replace("alt", "Alt", Qt::CaseInsensitive)
                                        .replace("shift", "Shift", Qt::CaseInsensitive)));
    }
    Menu_Item_Type *rec = &item;
    QObject::connect(a, &QAction::triggered, [w, rec, a]() {
        // Qt has already flipped the check mark when this runs; it is put back to what the record
        // says, so that only the record's flags decide it.
        if (a->isCheckable())
            a->setChecked(rec->flags & MF_CHECKED);
        run_command(w, rec->command_id);
    });
    st().menu_actions[&item] = a;
    return a;
}

// A record with children becomes a submenu whatever its MF_POPUP flag says. The recursion passes
// the new menu as parent, so a parent is either a menu bar or a QMenu.
void build_menu(QWidget *parent, std::span<Menu_Item_Type> items, Window w) {
    for (Menu_Item_Type &it : items) {
        if (it.children && it.child_count > 0) {
            auto *m = new QMenu(qt_text(it.label), parent);
            build_menu(m, std::span<Menu_Item_Type>(it.children, it.child_count), w);
            if (auto *bar = dynamic_cast<QMenuBar *>(parent))
                st().menu_actions[&it] = bar->addMenu(m);
            else
                st().menu_actions[&it] = static_cast<QMenu *>(parent)->addMenu(m);
            st().menu_actions[&it]->setEnabled(!(it.flags & MF_GRAYED));
            continue;
        }
        parent->addAction(build_action(parent, it, w));
    }
}

QIcon tool_icon(const Tool_Bar_Item_Type &t) {
    if (!t.bitmap)
        return {};
    // The standard small colour images by their 1-based numbers.
    if (t.bitmap->id == 0)
        return kit::tool_icon("standard", t.image);
    // For a loaded bitmap a ready icon goes before the image; with neither, the button gets an
    // empty icon.
    if (Object *b = obj(t.bitmap->bitmap)) {
        if (!b->icon.isNull())
            return b->icon;
        if (!b->image.isNull())
            return QIcon(QPixmap::fromImage(b->image));
    }
    return {};
}

void run_command(Window w, int id) {
    Win *x = win(w);
    if (!x)
        return;
    Command_Proc c = x->control;
    // The program's routine goes first, and a result of 0 leaves the command to the kit. The test
    // uses id, so changes the routine makes to its arguments have no effect here.
    kit::kit_guard([&] {
        int a = id, b = 0, d = 0, e = 0;
        const int handled = c ? c(a, b, d, e) : 0;
        if (!handled && realwin_knows_command(id) && id == Exit_Command)
            if (Win *m = win(w); m && m->top)
                m->top->close();
    });
}

void refresh_status() {
    for (auto &[label, item] : st().status) {
        QString t;
        switch (item.kind) {
        case Status_Num_Lock:
            t = "NUM";
            break;
        case Status_Caps_Lock:
            t = "CAPS";
            break;
        case Status_Clock:
            t = QTime::currentTime().toString("H:mm");
            break;
        case Status_Date:
            t = QDate::currentDate().toString("MM-dd-yyyy");
            break;
        default:
            t = qs(item.text);
        }
        label->setText(t);
    }
}

// The sink and the resolution of a drawing's target.
kd::Sink *sink_of(const Graphics_Context &gc, double &dpi) {
    // Windows and bitmaps keep this value; only a recording or a printed page replaces it.
    dpi = 96;
    // While a recording runs, it takes the drawing meant for its target, ahead of the page, window
    // or bitmap itself.
    if (st().recording && gc.target == st().recorded_target) {
        dpi = st().recorded_dpi;
        return st().recording;
    }
    if (gc.target == Printer) {
        if (!st().print_sink)
            return nullptr;
        dpi = st().printer->resolution();
        return st().print_sink.get();
    }
    if (Win *x = win(gc.target); x && x->pane) {
        x->pane->fit_canvas();
        return &x->pane->sink();
    }
    if (Object *b = obj(gc.target); b && b->sink)
        return b->sink.get();
    // Nothing to draw on, so callers must test for null.
    return nullptr;
}

// Fractions to device units, unrounded: (0.25, 0.5) on 800 x 600 is (200, 300).
QPointF at(kd::Sink &s, float x, float y) {
    return {x * s.size().width(), y * s.size().height()};
}

QFont qfont(const Font_Data &f, double dpi) {
    QFont q(f.typeface.empty() ? QStringLiteral("Sans Serif") : QString::fromStdString(f.typeface));
    // Points are 1/72 inch, so 10 points are 13 pixels at 96 dpi and 83 at 600, the same size on
    // paper as on screen. A size of 0 or less counts as 10 points, and the result is at least 1
    // because Qt refuses a pixel size of 0.
    q.setPixelSize(
        std::max(1, static_cast<int>(std::lround((f.points > 0 ? f.points : 10) * dpi / 72.0))));
    q.setItalic(f.italic);
    q.setBold(f.bold);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeout);
    return q;
}

// Each filter adds its name and pattern, both closed by a bar: "Data" with "*.dat;*.xy" gives
// "Data|*.dat;*.xy|".
std::string filter_text(std::span<const File_Filter> filters) {
    std::string s;
    for (const File_Filter &f : filters)
        s += f.name + "|" + f.pattern + "|";
    return s;
}

int file_dialog(kit::Ask_Kind kind, std::string &name, std::string_view title,
                std::string_view folder, std::span<const File_Filter> filters, int flags) {
    kit::Kit_Request r;
    r.kind = kind;
    r.title = std::string(title);
    r.filter = filter_text(filters);
    const std::string n(lkrn_text::trim(name)), f(lkrn_text::trim(folder));
    // The folder is put in front only of a name without a slash: "data" and "run.dat" propose
    // "data/run.dat", while "old/run.dat" stays as it is.
    r.initial = f.empty() || n.find('/') != std::string::npos ? n : f + "/" + n;
    r.flags = flags;
    const kit::Kit_Answer a = kit::kit_ask(r);
    // On cancel the caller's name is left untouched.
    if (a.cancelled)
        return 0;
    name = a.path;
    return 1;
}

} // namespace lkrn_realwin::detail
