// Windows, the mouse, cursors, icons and scroll bars of the records-and-callbacks face.
#include "gui-kit/realwin.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "gui-kit/realwin_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_realwin {

using namespace detail;

// ---- Windows ------------------------------------------------------------------------------

Window create_main_window(std::string_view title, std::span<Menu_Item_Type> menus,
                          std::span<Status_Item_Type> status, std::span<Tool_Bar_Item_Type> toolbar,
                          float x, float y, float width, float height, Window brush,
                          Paint_Proc paint, Close_Proc close, Command_Proc control) {
    const Window w = st().next++;
    auto *frame = new Main_Frame();
    frame->handle = w;
    frame->setWindowTitle(qs(title));
    Win &rec = st().windows[w];
    // The frame fills both fields; add_scroll_bar, set_toolbar and set_status_bar work only on a
    // record whose main is set.
    rec.top = rec.main = frame;
    rec.pane = new kd::Pane();
    frame->setCentralWidget(rec.pane);
    rec.paint = std::move(paint);
    rec.close = std::move(close);
    rec.control = std::move(control);
    rec.brush = brush;
    // Must come before set_toolbar and set_status_bar, which find their frame through st().main
    // and do nothing without it.
    st().main = w;
    build_menu(frame->menuBar(), menus, w);
    QObject::connect(frame->menuBar(), &QMenuBar::hovered, [frame](QAction *a) {
        // The hovered item's status tip shows for three seconds.
        frame->statusBar()->showMessage(a->statusTip(), 3000);
    });
    const int sw = kit::screen_width(), sh = kit::screen_height();
    // Position and size are fractions of the screen: a height of 0.5 on 1080 pixels gives 540, and
    // no side is under 100. This precedes the status bar, whose field widths are measured from the
    // frame.
    kd::place_window(frame,
                     QSize(std::max(100, static_cast<int>(width * sw)),
                           std::max(100, static_cast<int>(height * sh))),
                     static_cast<int>(x * sw), static_cast<int>(y * sh));
    set_toolbar(toolbar);
    set_status_bar(status);
    hook_mouse(w, rec.pane);
    frame->show();
    repaint(w);
    return w;
}

Window main_window() {
    return st().main;
}

// Replaces brush and paint callback together, so a caller that wants to change one must pass the
// other again.
void redefine_window(Window window, Window brush, Paint_Proc paint) {
    if (Win *x = win(window)) {
        x->brush = brush;
        x->paint = std::move(paint);
        repaint(window);
    }
}

void update_window(Window window) {
    repaint(window);
}

bool window_exists(Window window) {
    return win(window) != nullptr;
}

// Forgets the window at once but leaves deleting the widgets to the event loop, so it can be
// called from one of the window's own callbacks. An unknown handle is ignored, which makes a
// second call harmless.
void destroy_window(Window window) {
    Win *x = win(window);
    if (!x)
        return;
    // Erasing the record invalidates x, so the widget pointer is taken out first.
    QWidget *top = x->top;
    st().windows.erase(window);
    if (top) {
        top->hide();
        top->deleteLater();
    }
    if (window == st().main) {
        st().main = 0;
        // The actions, labels and timer belong to the frame and die with it. Dropping the pointers
        // here keeps later updates from reaching deleted objects and lets a new main window start
        // its own timer.
        st().menu_actions.clear();
        st().tool_actions.clear();
        st().status.clear();
        st().status_clock = nullptr;
        // Closing the main window ends realwin_loop; there is no loop to quit if it has not been
        // started.
        if (st().loop)
            st().loop->quit();
    }
}

void set_foreground(Window window) {
    if (Win *x = win(window); x && x->top) {
        x->top->raise();
        x->top->activateWindow();
    }
}

int window_width(Window window) {
    Win *x = win(window);
    // The pane is the drawing area, without menu and bars; a window that has none is measured
    // whole, and an unknown handle gives 0.
    return x && x->pane ? x->pane->width() : x && x->top ? x->top->width() : 0;
}

int window_height(Window window) {
    Win *x = win(window);
    return x && x->pane ? x->pane->height() : x && x->top ? x->top->height() : 0;
}

void set_window_title(Window window, std::string_view title) {
    if (Win *x = win(window); x && x->top)
        x->top->setWindowTitle(qs(title));
}

// ---- Mouse, cursors, icons, scroll bars ---------------------------------------------------

void capture_mouse_events(Window window, Mouse_Proc proc, int mask) {
    if (Win *x = win(window)) {
        // A window has one mouse callback: a new capture replaces the earlier callback and mask.
        x->mouse = std::move(proc);
        x->mask = mask;
    }
}

void release_mouse_events(Window window) {
    if (Win *x = win(window)) {
        // The marked-text callback given to create_window is a separate field and stays active.
        x->mouse = nullptr;
        x->mask = 0;
    }
}

Window load_cursor(std::string_view name) {
    Object o;
    const std::string n(lkrn_text::trim(name));
    // Matching is exact after trimming, so "Cross" is not "cross"; any other name gives the arrow.
    o.cursor = QCursor(n == "cross"  ? Qt::CrossCursor
                       : n == "wait" ? Qt::WaitCursor
                       : n == "hand" ? Qt::PointingHandCursor
                                     : Qt::ArrowCursor);
    return new_object(std::move(o));
}

void set_cursor(Window window, Window cursor) {
    Win *x = win(window);
    const Object *c = obj(cursor);
    // A window without a pane, such as a scroll text window, keeps its cursor.
    if (x && x->pane && c)
        x->pane->setCursor(c->cursor);
}

Window load_icon(std::string_view name) {
    Object o;
    auto it =
        st().bitmap_files.find(QString::fromStdString(std::string(name)).toLower().toStdString());
    // Unlike load_bitmap, an unregistered name still gives an object, with the style's computer
    // icon.
    o.icon = it != st().bitmap_files.end()
                 ? QIcon(QString::fromStdString(it->second))
                 : QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    return new_object(std::move(o));
}

void add_scroll_bar(Window window, bool vertical, int lo, int hi, Scroll_Proc proc) {
    Win *x = win(window);
    if (!x || !x->main)
        return;
    auto *bar = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal);
    // Set before the signal is connected: a range of 5 to 20 moves the initial value from 0 to 5,
    // which would otherwise already call proc.
    bar->setRange(lo, hi);
    auto *holder = new QWidget();
    // A vertical bar stands to the right of the pane, so it needs the horizontal layout, and the
    // other way round.
    auto *lay =
        vertical ? static_cast<QBoxLayout *>(new QHBoxLayout(holder)) : new QVBoxLayout(holder);
    lay->setContentsMargins(0, 0, 0, 0);
    // Takes the central widget out without deleting it; setCentralWidget deletes a widget it
    // replaces, and the pane must live on inside the holder.
    x->main->takeCentralWidget();
    lay->addWidget(x->pane);
    lay->addWidget(bar);
    x->main->setCentralWidget(holder);
    QObject::connect(bar, &QScrollBar::valueChanged,
                     [window, proc](int v) { kit::kit_guard([&] { proc(window, v); }); });
}

} // namespace lkrn_realwin
