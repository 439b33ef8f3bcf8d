// The main window with its menu, tool bar, status bar and panes, text editors, child windows,
// and the boxes, file dialogs, help and system queries.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <map>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/tool_pictures.h"
#include "gui-kit/wint_detail.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/process.h"

namespace lkrn_winteracter {

namespace kd = lkrn_gui_kit::detail;
namespace kit = lkrn_gui_kit;

// ---- Windows ------------------------------------------------------------------------------

namespace {

// Text as the windows show it: UTF-8 where its bytes are UTF-8 (a title written by a
// UTF-8 editor), as the dialogs and the drawings take it; else the Latin-1 text of an
// older file.
QString shown_text(std::string_view text) {
    const QByteArrayView bytes(text.data(), static_cast<qsizetype>(text.size()));
    // Stateless makes the decoder take the bytes as a complete text, so a character cut off at the
    // end counts as an error instead of being held back for a next call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoding runs when the result becomes a QString, so hasError has no answer before this
    // line. The lone byte E9, for example, is an error in UTF-8 and comes out as é through
    // Latin-1.
    QString s = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : s;
}

// Ignoring the close event leaves the window open until the program fetches the request and calls
// WindowClose. That call hides and deletes the window without closing it, so it does not come back
// through closeEvent.
class Main_Window : public QMainWindow {
protected:
    void closeEvent(QCloseEvent *e) override {
        // The program decides: a close request is a message like any other.
        e->ignore();
        detail::post(CloseRequest, {});
    }
};

// Parts laid out by fractions of the window's width, as the status bar's widths ask.
class Status_Strip : public QWidget {
public:
    // Widths are in ten-thousandths of the window's width. layout_parts indexes this vector by the
    // position of a label, so both vectors must have the same length; set_status_parts fills them
    // together.
    std::vector<int> widths;
    std::vector<QLabel *> labels;
    void layout_parts() {
        const int total = window() ? window()->width() : width();
        int x = 0;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            // In a window 800 pixels wide, the widths 2500 and 7500 give parts of 200 and 600
            // pixels, the second starting at x = 200. Parts are rounded one by one, so their sum
            // may miss the window's width by a pixel or so.
            const int w = static_cast<int>(std::lround(total * widths[i] / 10000.0));
            labels[i]->setGeometry(x, 0, w, height());
            x += w;
        }
    }

protected:
    // The labels stand in no layout, so nothing else moves them when the strip gets a new size.
    void resizeEvent(QResizeEvent *) override { layout_parts(); }
};

// A child window: its drawing pane, and the tool bar above it and status bar below it
// that it may be given.
class Child_Window : public QWidget {
public:
    // The window's key in Windows::children, and the win of the messages it sends.
    int handle = 0;
    // Holds, from the top, the tool bar if there is one, the pane or the split, and the status
    // strip if there is one. WMenuToolbar keeps this order by inserting at index 0,
    // WindowStatusBarParts by appending.
    QVBoxLayout *lay = nullptr;
    // Null until WMenuToolbar loads a bar while this window is selected; status is likewise null
    // until WindowStatusBarParts is called for it.
    QToolBar *bar = nullptr;
    Status_Strip *status = nullptr;
    // The commands of its own menu bar, forgotten when it closes.
    std::vector<int> menu_commands;
    // The panes of a split, forgotten when it closes.
    std::vector<int> split_panes;

protected:
    void closeEvent(QCloseEvent *e) override {
        // The window and its handle stay in use until the program answers the message with
        // WindowCloseChild.
        e->ignore();
        Win_Message m;
        m.win = handle;
        detail::post(CloseRequest, m);
    }
};

// The state shared by the functions below. The maps hold plain pointers to widgets and actions
// that Qt's parents own, so an entry has to be taken out when its widget is given up for deletion.
// WindowClose starts over by assigning a fresh Windows.
struct Windows {
    Main_Window *main = nullptr;
    // A child window's own single pane is not listed here but found through first_pane; the panes
    // of a split child are listed under handles of their own.
    std::map<int, kd::Pane *> panes; // 0 the main pane or the first of a split
    std::map<int, QPlainTextEdit *> editors;
    std::map<int, Child_Window *> children;
    // Menu items by command. Where two items carry the same command, the one added last is kept,
    // except that the menu of a child window does not displace an item that is already here.
    std::map<int, QAction *> actions;
    // The check marks as the program set them. Qt flips a checkable action when it is clicked, and
    // the click handlers put the mark back from this map.
    std::map<int, bool> checks;
    // Tool-bar buttons share the state of the menu item of their command (or stand alone);
    // the state outlives the tool bars, so that a tool bar loaded later shows it.
    std::multimap<int, QAction *> buttons;
    // Written by WMenuSetState even when no item or button has the command yet; make_toolbar reads
    // it for commands that have no menu item.
    std::map<int, bool> disabled;
    Status_Strip *status = nullptr;
    std::map<int, QToolBar *> toolbars; // by position
    std::map<int, int> toolbar_numbers;
    // Counts the bars loaded into the main window since the state was last reset; bars of child
    // windows are not counted.
    int toolbar_loads = 0;
    int cursor = CurArrow;
    int selected = 0;
    // Child windows and the panes of split children draw their handles from this one counter, so
    // the two maps that host searches do not clash. The panes of a main window split count up from
    // 1 instead.
    int next_child = 100;
};

// The reference stays good over a WindowClose, which replaces the contents of this object and not
// the object itself.
Windows &wins() {
    static Windows w;
    return w;
}

// Looks at direct children alone: a pane that sits inside a splitter is not found, and the result
// is then null.
kd::Pane *first_pane(QWidget *w) {
    for (QObject *c : w->children())
        if (auto *p = dynamic_cast<kd::Pane *>(c))
            return p;
    return nullptr;
}

// Gives a child window before a pane, and for handle 0 the main pane rather than the main window.
// Sizes asked for handle 0 are therefore those of the drawing area, without menu and bars.
QWidget *host(int handle) {
    auto &w = wins();
    if (auto it = w.children.find(handle); it != w.children.end())
        return it->second;
    if (auto it = w.panes.find(handle); it != w.panes.end())
        return it->second;
    return nullptr;
}

// The handle is captured by value, so the pane reports under this number for as long as the hooks
// stay. After WindowSplit the first pane can be reached as 0 and as 1, but its messages say 1.
void hook_pane(kd::Pane *p, int handle) {
    // kind is 0 for a press and 1 for a move; other values are taken as a release.
    p->on_mouse = [handle](QMouseEvent *e, int kind) {
        Win_Message m;
        m.win = handle;
        m.x = static_cast<int>(e->position().x());
        m.y = static_cast<int>(e->position().y());
        // gx and gy are the same point in the drawing units of this window, worked out now because
        // the units may have changed by the time the message is fetched.
        detail::units_of_pixel(DrawWin, handle, QPoint(m.x, m.y), m.gx, m.gy);
        const Qt::MouseButton b = kind == 1 ? Qt::NoButton : e->button();
        m.value1 = b == Qt::LeftButton     ? 1
                   : b == Qt::MiddleButton ? 2
                   : b == Qt::RightButton  ? 3
                                           : 0;
        // A move has no button of its own, so value1 holds a sum of bits for the keys and buttons
        // held down. Ctrl with the left button gives 1 + 4 = 5.
        if (kind == 1) {
            const Qt::MouseButtons held = e->buttons();
            const Qt::KeyboardModifiers keys = e->modifiers();
            m.value1 = (keys & Qt::ControlModifier ? 1 : 0) + (keys & Qt::ShiftModifier ? 2 : 0) +
                       (held & Qt::LeftButton ? 4 : 0) + (held & Qt::MiddleButton ? 8 : 0) +
                       (held & Qt::RightButton ? 16 : 0);
        }
        detail::post(kind == 0 ? MouseButDown : kind == 1 ? MouseMove : MouseButUp, m);
    };
    // Resize has no switch in message_enabled, so this message goes out whatever WMessageEnable
    // was told.
    p->on_resize = [handle]() {
        Win_Message m;
        m.win = handle;
        detail::post(Resize, m);
    };
}

// win: the window whose messages the items send.
void add_items(QWidget *parent, const std::vector<kit::Menu_Item> &items, int win = 0) {
    // Calls itself for submenus, with the new menu as parent. The parent has to be a QMenuBar or a
    // QMenu, since the cast below takes whatever is not a menu bar for a menu.
    auto &w = wins();
    for (const kit::Menu_Item &it : items) {
        const QString text = QString::fromStdString(it.text);
        if (!it.children.empty()) {
            QMenu *m = new QMenu(text, parent);
            m->setToolTipsVisible(false);
            add_items(m, it.children, win);
            // A numbered popup: the whole submenu is enabled, greyed or checked by its number.
            if (it.id != 0) {
                // A submenu is represented in its parent by this action, so WMenuSetState can
                // treat the submenu like an ordinary item. A submenu with id 0 is not entered and
                // cannot be reached by number.
                QAction *pa = m->menuAction();
                pa->setCheckable(it.checked);
                pa->setChecked(it.checked);
                pa->setEnabled(it.enabled);
                w.actions[it.id] = pa;
                w.checks[it.id] = it.checked;
            }
            if (auto *bar = qobject_cast<QMenuBar *>(parent))
                bar->addMenu(m);
            else
                static_cast<QMenu *>(parent)->addMenu(m);
            continue;
        }
        // "Open\bCtrl+O": the text, then the item's shortcut.
        const qsizetype cut = text.indexOf(QChar('\b'));
        QAction *a = new QAction(cut < 0 ? text : text.left(cut), parent);
        if (cut >= 0) {
            // In "Open\bCtrl+O" the mark is at index 4: the label is the four letters before it
            // and the shortcut the text from index 5.
            a->setShortcut(QKeySequence(text.mid(cut + 1)));
            // With this context the shortcut also works while another window of the program, such
            // as a child window or an editor in it, has the focus.
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        // A separator needs both an id of 0 and an empty text. It gets no entry in the maps and
        // sends no message.
        if (it.id == 0 && it.text.empty()) {
            a->setSeparator(true);
        } else {
            a->setStatusTip(QString::fromStdString(it.help));
            a->setEnabled(it.enabled);
            // A check box only for an item that the resource or the program checks.
            a->setCheckable(it.checked);
            a->setChecked(it.checked);
            const int id = it.id;
            w.actions[id] = a;
            w.checks[id] = it.checked;
            // By the time triggered arrives, Qt has already flipped a checkable action. The mark
            // is put back first, so the menu goes on showing the old state until the program
            // answers the message with WMenuSetState.
            QObject::connect(a, &QAction::triggered, [id, a, win]() {
                // The program sets the check marks itself.
                if (a->isCheckable())
                    a->setChecked(wins().checks[id]);
                Win_Message m;
                m.win = win;
                m.value1 = id;
                detail::post(MenuSelect, m);
            });
            // The help text goes to the first part of the main window's status bar, for the menus
            // of child windows too. Without a status bar or parts nothing is shown.
            QObject::connect(a, &QAction::hovered, [a]() {
                if (!wins().status || wins().status->labels.empty())
                    return;
                wins().status->labels[0]->setText(a->statusTip());
            });
        }
        parent->addAction(a);
    }
}

// A button's picture: its image of the strip, its own picture, or the suite's picture of its
// command; a grey square only when none of them is there.
QIcon button_icon(const kit::Toolbar_Resource &t, const kit::Tool_Button &b, const QImage &strip,
                  int image) {
    // The strip holds pictures of equal width side by side: with a button width of 16, image 2 is
    // cut from x = 32 over the full height.
    if (!strip.isNull())
        return QIcon(QPixmap::fromImage(
            strip.copy(image * t.button_width, 0, t.button_width, strip.height())));
    if (b.picture)
        return QIcon(QPixmap(b.picture));
    if (QIcon icon = kit::tool_icon(t.pictures, b.command); !icon.isNull())
        return icon;
    QPixmap blank(t.button_width, t.button_width);
    blank.fill(Qt::lightGray);
    return QIcon(blank);
}

// win: the window whose messages the buttons send.
QToolBar *make_toolbar(const kit::Toolbar_Resource &t, int win = 0) {
    // Made without a parent; the caller puts it into a window, which then owns it.
    auto *bar = new QToolBar();
    bar->setMovable(false);
    // Pictures wider than the style's tool-bar size keep their own size, their buttons closer
    // together, so that a bar laid out for such buttons keeps its width.
    if (t.button_width > bar->iconSize().width()) {
        bar->setIconSize(QSize(t.button_width, t.button_width));
        bar->layout()->setSpacing(0);
    }
    const QImage strip =
        t.strip_file.empty() ? QImage() : QImage(QString::fromStdString(t.strip_file));
    // Separators use up no picture. For a button, a separator and a button, the two buttons take
    // images 0 and 1.
    int image = 0;
    for (const kit::Tool_Button &b : t.buttons) {
        if (b.command == 0) {
            bar->addSeparator();
            continue;
        }
        QAction *a = bar->addAction(button_icon(t, b, strip, image++), QString());
        a->setToolTip(QString::fromStdString(b.tooltip));
        const int id = b.command;
        auto &w = wins();
        // A command may have buttons in several bars, hence a multimap. Whoever deletes a bar must
        // first take its actions out of here, or WMenuSetState would reach for deleted ones.
        w.buttons.emplace(id, a);
        // The menu item's present state counts first; the remembered one is used only for a
        // command without an item. A command known to neither stays enabled, as Qt made it.
        if (auto it = w.actions.find(id); it != w.actions.end())
            a->setEnabled(it->second->isEnabled());
        else if (auto d = w.disabled.find(id); d != w.disabled.end())
            a->setEnabled(!d->second);
        // add_items enters a mark for the items it makes, checked or not, so a button whose
        // command is also in a menu becomes checkable here.
        if (auto c = w.checks.find(id); c != w.checks.end()) {
            a->setCheckable(true);
            a->setChecked(c->second);
        }
        QObject::connect(a, &QAction::triggered, [id, win, a]() {
            // The program sets the check marks itself.
            if (a->isCheckable())
                a->setChecked(wins().checks[id]);
            Win_Message m;
            m.win = win;
            m.value1 = id;
            detail::post(MenuSelect, m);
        });
    }
    return bar;
}

} // namespace

namespace detail {

QMainWindow *main_window() {
    return wins().main;
}

// Searches the panes before the child windows, and for a child window gives the pane directly
// inside it. The result is null for an unknown handle.
kd::Pane *pane(int handle) {
    auto &w = wins();
    if (auto it = w.panes.find(handle); it != w.panes.end())
        return it->second;
    if (auto it = w.children.find(handle); it != w.children.end())
        return first_pane(it->second);
    return nullptr;
}

QPlainTextEdit *editor(int handle) {
    auto &w = wins();
    auto it = w.editors.find(handle);
    return it == w.editors.end() ? nullptr : it->second;
}

int toolbar_loads() {
    return wins().toolbar_loads;
}

QToolBar *toolbar_at(int position) {
    auto it = wins().toolbars.find(position);
    return it == wins().toolbars.end() ? nullptr : it->second;
}

// Handle 0 means the main window. The list follows the order of the parts, so part 1 is at index
// 0; it is empty for an unknown child window or one without a status bar.
std::vector<QWidget *> status_parts(int handle) {
    std::vector<QWidget *> v;
    Status_Strip *status = wins().status;
    if (handle != 0) {
        auto c = wins().children.find(handle);
        status = c == wins().children.end() ? nullptr : c->second->status;
    }
    if (status)
        for (QLabel *l : status->labels)
            v.push_back(l);
    return v;
}

QToolBar *child_toolbar(int handle) {
    auto c = wins().children.find(handle);
    return c == wins().children.end() ? nullptr : c->second->bar;
}

// Builds the parts anew, so texts written earlier are gone and have to be set again.
void set_status_parts(Status_Strip &status, std::span<const int> widths) {
    for (QLabel *l : status.labels)
        delete l;
    status.labels.clear();
    status.widths.assign(widths.begin(), widths.end());
    for (std::size_t i = 0; i < widths.size(); ++i) {
        auto *l = new QLabel(&status);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // A widget added to a parent that is already visible stays hidden until it is shown.
        l->show();
        status.labels.push_back(l);
    }
    // New labels do not resize the strip, so no resize event would lay them out.
    status.layout_parts();
}

} // namespace detail

void WindowOpen(int x, int y, int width, int height, int menu, std::string_view title,
                int toolbar) {
    auto &w = wins();
    // One main window at a time: opening a second closes the first, and with it the child windows,
    // and resets the state that w refers to.
    if (w.main)
        WindowClose();
    w.main = new Main_Window();
    // Hands the kit the test of whether the queue holds a message that should end a wait: a close
    // request of the main window, or one picked by the function given to WMessageEndsWait.
    kit::set_wait_interrupt(detail::queued_message_ends_wait);
    w.main->setWindowTitle(QString::fromStdString(std::string(title)));
    if (const kit::Menu_Resource *m = kit::find_menu(menu))
        add_items(w.main->menuBar(), m->items);
    WMenuToolbar(toolbar, ToolbarMain);
    auto *p = new kd::Pane();
    w.main->setCentralWidget(p);
    w.panes[0] = p;
    hook_pane(p, 0);
    const int sw = kit::screen_width(), sh = kit::screen_height();
    // A width or height of zero or less stands for 80 percent of the screen: on a screen of 1920
    // by 1080 that is 1536 by 864.
    const int ww = width > 0 ? width : static_cast<int>(std::lround(0.8 * sw));
    const int hh = height > 0 ? height : static_cast<int>(std::lround(0.8 * sh));
    kd::place_window(w.main, QSize(ww, hh), x, y);
    w.main->show();
    w.selected = 0;
}

// Loads nothing: zero hides the menu bar that WindowOpen filled, and other numbers show it again.
void WMenuRoot(int menu) {
    auto &w = wins();
    if (w.main)
        w.main->menuBar()->setVisible(menu != 0);
}

void WindowClose() {
    // Runs before anything is taken down, while the windows can still be asked for their state.
    if (const auto &before_close = detail::before_main_window_closes())
        before_close();
    auto &w = wins();
    for (auto &[h, c] : w.children) {
        // Drawing state tied to the handle is dropped before its widget goes, so that nothing is
        // left pointing at a deleted pane.
        detail::forget_target(DrawWin, h);
        c->deleteLater();
    }
    for (auto &[h, p] : w.panes)
        detail::forget_target(DrawWin, h);
    if (w.main) {
        w.main->hide();
        // Deleted later, not here, because this call may come from a handler of the window or of
        // one of its widgets, which still has to return into it.
        w.main->deleteLater();
    }
    // Selection, check marks, tool bar counts and child numbering start over as well; the next
    // child window gets handle 100 again.
    w = Windows{};
}

void WindowStayOnTop(bool on) {
    auto &w = wins();
    if (!w.main)
        return;
    // Nothing to tell the window manager when the window already behaves so: flags set anew
    // on a shown window make it map the window again, and place it as it likes (at the first
    // start of the launcher, whose window is not on top).
    if (((w.main->windowFlags() & Qt::WindowStaysOnTopHint) != 0) == on)
        return;
    QWindow *native = w.main->windowHandle();
    // No window exists on the screen yet, so the widget's flag is enough: the window will be
    // created with it.
    if (!native) {
        w.main->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    // Told to the shown window as it is: setting the widget's flag would make the window
    // again, which the window manager places anew (half of its title bar off the screen).
    const Qt::WindowFlags flags = on ? w.main->windowFlags() | Qt::WindowStaysOnTopHint
                                     : w.main->windowFlags() & ~Qt::WindowStaysOnTopHint;
    // Changes the widget's own record of its flags without creating the window anew, so that the
    // comparison at the top is right on the next call. The line after it tells the real window.
    w.main->overrideWindowFlags(flags);
    native->setFlags(flags);
}

void WindowTitle(std::string_view title) {
    if (wins().main)
        wins().main->setWindowTitle(QString::fromStdString(std::string(title)));
}

// Handle 0 is the main window; an unknown handle changes nothing.
void WindowTitle(int handle, std::string_view title) {
    auto &w = wins();
    if (auto it = w.children.find(handle); it != w.children.end())
        it->second->setWindowTitle(QString::fromStdString(std::string(title)));
    else if (handle == 0)
        WindowTitle(title);
}

// The handle is stored unchecked. The tool bar and status bar calls take a handle that is no child
// window for the main window, while the editor calls use it as the key of the editor.
void WindowSelect(int handle) {
    wins().selected = handle;
}

int WInfoWindowSelected() {
    return wins().selected;
}

void WindowSplit(std::span<const int> sizes) {
    auto &w = wins();
    if (!w.main || sizes.empty())
        return;
    auto *split = new QSplitter(Qt::Horizontal);
    w.panes.clear();
    w.editors.clear();
    QList<int> relative;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto *p = new kd::Pane();
        split->addWidget(p);
        // Handles run from 1, left to right.
        const int handle = static_cast<int>(i) + 1;
        w.panes[handle] = p;
        hook_pane(p, handle);
        relative << sizes[i];
    }
    // Handle 0 goes on naming a pane after the split, so code that draws to the main window by 0
    // reaches the leftmost part.
    w.panes[0] = w.panes[1];
    w.main->setCentralWidget(split);
    // The sizes are weights and not pixels: 1 and 3 ask for a quarter and three quarters of the
    // width.
    split->setSizes(relative);
    w.selected = 1;
}

void WindowOpenChild(int &handle, int x, int y, int width, int height, std::string_view title,
                     int menu) {
    auto &w = wins();
    auto *c = new Child_Window();
    c->setWindowFlag(Qt::Window);
    c->handle = handle = w.next_child++;
    c->setWindowTitle(QString::fromStdString(std::string(title)));
    auto *lay = new QVBoxLayout(c);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    c->lay = lay;
    if (const kit::Menu_Resource *m = menu != 0 ? kit::find_menu(menu) : nullptr) {
        auto *bar = new QMenuBar(c);
        std::map<int, QAction *> before;
        // The child's items are collected in an empty map, then merged into the saved one. If the
        // main window has command 10 and the child menu has 10 and 20, emplace refuses 10 and
        // takes 20, so menu_commands becomes {20} and closing the child leaves the main window's
        // item 10 in place.
        before.swap(w.actions);
        add_items(bar, m->items, handle);
        // A command the main window has too keeps the main window's item.
        for (const auto &[id, a] : w.actions)
            if (before.emplace(id, a).second)
                c->menu_commands.push_back(id);
        w.actions.swap(before);
        lay->setMenuBar(bar);
    }
    auto *p = new kd::Pane();
    // The stretch of 1 gives the pane the spare height, and the bars keep their own.
    lay->addWidget(p, 1);
    hook_pane(p, handle);
    const int sw = kit::screen_width(), sh = kit::screen_height();
    const QSize size(width > 0 ? width : sw / 2, height > 0 ? height : sh / 2);
    // A negative x or y leaves the place to the window manager, and the size is then cut to the
    // largest a window may have.
    if (x >= 0 && y >= 0)
        kd::place_window(c, size, x, y);
    else
        c->resize(size.boundedTo(kd::largest_window()));
    w.children[handle] = c;
    c->show();
    // Calls that work on the selected window, such as WMenuToolbar and WEditString, now go to the
    // new one. WEditFile depends on this.
    w.selected = handle;
}

void WindowSplitChild(int child, std::span<const int> sizes, std::span<int> panes) {
    auto &w = wins();
    auto it = w.children.find(child);
    if (it == w.children.end() || sizes.empty())
        return;
    Child_Window *c = it->second;
    auto *split = new QSplitter(Qt::Horizontal);
    QList<int> relative;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        auto *p = new kd::Pane();
        split->addWidget(p);
        const int handle = w.next_child++;
        w.panes[handle] = p;
        hook_pane(p, handle);
        // Remembered so that WindowCloseChild can take the panes out of the shared map again.
        c->split_panes.push_back(handle);
        // A panes span shorter than sizes is filled as far as it goes; the remaining panes are
        // made all the same.
        if (i < panes.size())
            panes[i] = handle;
        relative << sizes[i];
    }
    // The split takes the place of the child's one pane.
    if (kd::Pane *old = first_pane(c)) {
        detail::forget_target(DrawWin, child);
        // replaceWidget hands back the layout item of the old pane, which the caller has to
        // delete. The pane itself is not deleted by that, hence the separate deleteLater.
        delete c->lay->replaceWidget(old, split);
        old->deleteLater();
    } else {
        c->lay->addWidget(split, 1);
    }
    split->setSizes(relative);
}

void WindowCloseChild(int handle) {
    auto &w = wins();
    auto it = w.children.find(handle);
    if (it == w.children.end())
        return;
    detail::forget_target(DrawWin, handle);
    for (int pane : it->second->split_panes) {
        detail::forget_target(DrawWin, pane);
        w.panes.erase(pane);
        if (w.selected == pane)
            w.selected = 0;
    }
    // Matched by pointer and not by command, because a bar of another window may have a button
    // with the same command that has to stay.
    if (QToolBar *bar = it->second->bar)
        for (QAction *a : bar->actions())
            std::erase_if(w.buttons, [a](const auto &kv) { return kv.second == a; });
    // Holds just the commands that this window's menu brought in, so the items of other windows
    // are untouched.
    for (int id : it->second->menu_commands) {
        w.actions.erase(id);
        w.checks.erase(id);
    }
    it->second->hide();
    it->second->deleteLater();
    w.children.erase(it);
    w.editors.erase(handle);
    // The selection falls back to 0, the main window, so that later calls do not look for a closed
    // one.
    if (w.selected == handle)
        w.selected = 0;
}

// Handles of panes count too, so 0 exists as soon as the main window is open.
bool WindowExists(int handle) {
    return host(handle) != nullptr;
}

namespace {
// A tool bar shown since the last event still leaves the old size: lay the windows out now,
// as the event loop would before it paints.
const QWidget *laid_out(const QWidget *h) {
    // Delivers pending layout requests for the whole program and no other events, so no input is
    // handled and no message posted by a click in the middle of a size query.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return h;
}
} // namespace

int WInfoWindowWidth(int handle) {
    const QWidget *h = laid_out(host(handle));
    return h ? h->width() : 0;
}

int WInfoWindowHeight(int handle) {
    const QWidget *h = laid_out(host(handle));
    return h ? h->height() : 0;
}

// Whatever is not ScreenWidth is answered with the height.
int WInfoScreen(int what) {
    return what == ScreenWidth ? kit::screen_width() : kit::screen_height();
}

void WMenuSetState(int command, int what, int state) {
    auto &w = wins();
    // A value of what other than ItemChecked is taken as the enabled state.
    if (what != ItemChecked) {
        w.disabled[command] = state == 0;
        auto [b, e] = w.buttons.equal_range(command);
        for (; b != e; ++b)
            b->second->setEnabled(state != 0);
    }
    if (what == ItemChecked) {
        // The program's memory of a choice, shown by the menu item and the buttons alike.
        w.checks[command] = state != 0;
        auto [b, e] = w.buttons.equal_range(command);
        for (; b != e; ++b) {
            b->second->setCheckable(true);
            b->second->setChecked(state != 0);
        }
    }
    // The state has been stored and the buttons set by now, so a command without a menu item is
    // finished here.
    auto it = w.actions.find(command);
    if (it == w.actions.end())
        return;
    if (what == ItemChecked) {
        it->second->setCheckable(true);
        it->second->setChecked(state != 0);
    } else {
        it->second->setEnabled(state != 0);
    }
}

// Answers 1 or 0. With a menu item, the enabled state is read from the item and the mark from
// checks. Without one, a button that was not told its state counts as enabled, and a command that
// nothing knows gives 0 to both questions.
int WMenuGetState(int command, int what) {
    auto &w = wins();
    auto it = w.actions.find(command);
    if (it == w.actions.end()) {
        // A command of the tool bars alone.
        if (what != ItemChecked && w.buttons.count(command) + w.disabled.count(command) > 0)
            return w.disabled.count(command) && w.disabled[command] ? 0 : 1;
        return what == ItemChecked && w.checks.count(command) && w.checks[command] ? 1 : 0;
    }
    return what == ItemChecked ? (w.checks[command] ? 1 : 0) : (it->second->isEnabled() ? 1 : 0);
}

void WMenuSetString(int command, std::string_view text) {
    auto &w = wins();
    if (auto it = w.actions.find(command); it != w.actions.end()) {
        // A recent file's name is shown as its letters; its bytes are what the item gives back.
        it->second->setText(shown_text(text));
        // The label cannot give the bytes back: a Latin-1 é, one byte E9, would return from the
        // QString as the two bytes C3 A9, and a file of that name would not be found.
        it->second->setProperty("kit_bytes", QByteArray(text.data(), qsizetype(text.size())));
    }
}

std::string WMenuGetString(int command) {
    auto &w = wins();
    auto it = w.actions.find(command);
    if (it == w.actions.end())
        return std::string();
    // Items whose text was not set by WMenuSetString lack the property; for them the label is
    // given as UTF-8, without the shortcut.
    const QVariant bytes = it->second->property("kit_bytes");
    return bytes.isValid() ? bytes.toByteArray().toStdString() : it->second->text().toStdString();
}

void WMenuToolbar(int toolbar, int position) {
    auto &w = wins();
    // A child window selected: its own one tool bar, whose buttons speak for it.
    if (auto c = w.children.find(w.selected); c != w.children.end()) {
        Child_Window *cw = c->second;
        if (cw->bar) {
            // The entries go before the bar does, while its list of actions can still be read.
            for (QAction *a : cw->bar->actions())
                std::erase_if(w.buttons, [a](const auto &kv) { return kv.second == a; });
            cw->bar->deleteLater();
            cw->bar = nullptr;
        }
        // A number without a resource loads nothing, so the call just takes the old bar away.
        if (const kit::Toolbar_Resource *t = kit::find_toolbar(toolbar)) {
            cw->bar = make_toolbar(*t, cw->handle);
            cw->lay->insertWidget(0, cw->bar);
        }
        return;
    }
    if (!w.main)
        return;
    if (auto it = w.toolbars.find(position); it != w.toolbars.end()) {
        QToolBar *old = it->second;
        for (QAction *a : old->actions())
            std::erase_if(w.buttons, [a](const auto &kv) { return kv.second == a; });
        // removeToolBar takes the bar out of the layout and hides it but does not delete it.
        w.main->removeToolBar(old);
        old->deleteLater();
        w.toolbars.erase(it);
        w.toolbar_numbers.erase(position);
    }
    const kit::Toolbar_Resource *t = kit::find_toolbar(toolbar);
    // As for a child window, an unknown number ends with the old bar removed and nothing recorded
    // at this position.
    if (!t)
        return;
    QToolBar *bar = make_toolbar(*t);
    // The main position above the second, each on a row of its own.
    if (position != ToolbarMain) {
        w.main->addToolBarBreak();
        w.main->addToolBar(bar);
    } else if (auto second = w.toolbars.begin(); second != w.toolbars.end()) {
        // The new bar goes in front of the one already there, then a break in front of that one
        // pushes it to the next row. Inserted without the break, the two would share a row.
        w.main->insertToolBar(second->second, bar);
        w.main->insertToolBarBreak(second->second);
    } else {
        w.main->addToolBar(bar);
    }
    // Shown now, so that the drawing area has its new size before the next event.
    if (w.main->isVisible())
        bar->show();
    w.toolbars[position] = bar;
    w.toolbar_numbers[position] = toolbar;
    ++w.toolbar_loads;
}

// Gives 0 when no bar is loaded at the position.
int WInfoToolbar(int position) {
    auto &w = wins();
    auto it = w.toolbar_numbers.find(position);
    return it == w.toolbar_numbers.end() ? 0 : it->second;
}

void WCursorShape(int shape) {
    auto &w = wins();
    // Kept as given: a shape not listed below is displayed as the arrow, yet WInfoCursor returns
    // the number that was set.
    w.cursor = shape;
    const Qt::CursorShape q = shape == CurCrossHair ? Qt::CrossCursor
                              : shape == CurMove    ? Qt::SizeAllCursor
                              : shape == CurWait    ? Qt::WaitCursor
                                                    : Qt::ArrowCursor;
    for (auto &[h, p] : w.panes)
        p->setCursor(q);
}

int WInfoCursor() {
    return wins().cursor;
}

void WMenuItemInsert(int before, int command, std::string_view text, std::string_view help) {
    auto &w = wins();
    auto it = w.actions.find(before);
    if (it == w.actions.end())
        return;
    QAction *ref = it->second;
    // The first object the reference item was added to is taken as the menu that shows it. An
    // unknown command, or an item that is in no widget, inserts nothing.
    QWidget *parent = ref->associatedObjects().isEmpty()
                          ? nullptr
                          : qobject_cast<QWidget *>(ref->associatedObjects().first());
    if (!parent)
        return;
    kit::Menu_Item item;
    item.id = command;
    item.text = std::string(text);
    item.help = std::string(help);
    // The item is built in a throwaway menu so that add_items gives it the same shortcut, marks
    // and handlers as the others.
    QMenu scratch;
    add_items(&scratch, {item});
    QAction *a = w.actions[command];
    // The action must change its parent before scratch goes out of scope, or it would be deleted
    // together with that menu while w.actions still points to it.
    a->setParent(parent);
    scratch.removeAction(a);
    parent->insertAction(ref, a);
}

void WindowStatusBarParts(std::span<const int> widths) {
    auto &w = wins();
    if (auto c = w.children.find(w.selected); c != w.children.end()) {
        Child_Window *cw = c->second;
        // The strip is made on the first call; later calls replace just its parts.
        if (!cw->status) {
            cw->status = new Status_Strip();
            cw->status->setMinimumHeight(cw->fontMetrics().height() + 4);
            cw->lay->addWidget(cw->status);
        }
        detail::set_status_parts(*cw->status, widths);
        return;
    }
    if (!w.main)
        return;
    if (!w.status) {
        w.status = new Status_Strip();
        w.status->setMinimumHeight(w.main->statusBar()->fontMetrics().height() + 4);
        w.main->statusBar()->addWidget(w.status, 1);
        // A size grip would take room from the strip, whose parts are measured against the full
        // width of the window.
        w.main->statusBar()->setSizeGripEnabled(false);
    }
    detail::set_status_parts(*w.status, widths);
}

void WindowOutStatusBar(int part, std::string_view text) {
    auto &w = wins();
    Status_Strip *status = w.status;
    // A selected child window without a status bar gets null here, so the text is dropped and does
    // not land in the main window's bar.
    if (auto c = w.children.find(w.selected); c != w.children.end())
        status = c->second->status;
    // Parts count from 1; a number outside the range is ignored.
    if (!status || part < 1 || part > static_cast<int>(status->labels.size()))
        return;
    status->labels[part - 1]->setText(
        QString::fromStdString(std::string(lkrn_text::trim_right(text))));
}

// ---- Editors ------------------------------------------------------------------------------

namespace {

// The kit counts a line end as CR LF; the widget holds LF alone. Counted from the document,
// not from a copy of its text: a program appending line after line to a long pane asks for
// the length each time.
int document_length(const QPlainTextEdit *e) {
    const QTextDocument *d = e->document();
    // For "ab\ncd" Qt counts 6 characters, its closing one included, in 2 blocks: 6 - 1 + 2 - 1 =
    // 6, the length of "ab\r\ncd".
    return d->characterCount() - 1 + d->blockCount() - 1;
}

// Turns an offset counted with CR LF, from 0, into one counted with LF. In "ab\ncd", offset 4 is
// reached after a, b and the line end (1 + 1 + 2), which gives index 3, the letter c. An offset
// between CR and LF lands after the line end, and one past the text at its end.
int widget_position(const QString &s, int kit_pos) {
    int k = 0;
    for (int i = 0; i < s.size(); ++i) {
        if (k >= kit_pos)
            return i;
        k += s[i] == '\n' ? 2 : 1;
    }
    return static_cast<int>(s.size());
}

QFont editor_font() {
    QFont f("Monospace");
    // The hint asks for a typewriter face where no font of that name is installed.
    // WInfoEditTextWidth measures with this same font, so its result fits the editors.
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QPlainTextEdit *place_editor(int handle, int mode) {
    QWidget *h = host(handle);
    if (!h)
        return nullptr;
    // The editor goes into the pane itself, or into the window's first pane, or straight into the
    // window if it has none. Being a child of that widget, it is deleted with it.
    auto *p = dynamic_cast<kd::Pane *>(h);
    if (!p)
        p = first_pane(h);
    QWidget *in = p ? static_cast<QWidget *>(p) : h;
    auto *e = new QPlainTextEdit(in);
    e->setReadOnly(mode == 1);
    e->setLineWrapMode(QPlainTextEdit::NoWrap);
    e->setFont(editor_font());
    // The layout makes the editor fill the pane and follow its size; one that is already there is
    // used again.
    if (!in->layout()) {
        auto *lay = new QHBoxLayout(in);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    in->layout()->addWidget(e);
    e->show();
    // Stored under the handle that was asked for, so the next WEditString on it reuses this editor
    // and does not stack a second one.
    wins().editors[handle] = e;
    return e;
}

} // namespace

void WEditString(int mode, std::string_view text) {
    const int h = wins().selected;
    QPlainTextEdit *e = detail::editor(h);
    if (!e)
        e = place_editor(h, mode);
    if (!e)
        return;
    // Set again because an editor that already existed may have been opened in the other mode.
    e->setReadOnly(mode == 1);
    QString t = shown_text(text);
    // The editor has to hold LF alone, as document_length and WEditGetText count or add a CR for
    // each line end.
    t.replace("\r\n", "\n");
    e->setPlainText(t);
}

int WInfoEditTextWidth(std::string_view text) {
    // The text, its margins and a vertical scroll bar beside it.
    QPlainTextEdit probe;
    // The probe is not shown; it serves to read the margins, the frame and the scroll bar's width
    // from a real editor.
    probe.setFont(editor_font());
    const QString t = shown_text(text);
    return QFontMetrics(editor_font()).horizontalAdvance(t) +
           2 * static_cast<int>(probe.document()->documentMargin()) + 2 * probe.frameWidth() +
           probe.verticalScrollBar()->sizeHint().width();
}

int WEditTextLength() {
    QPlainTextEdit *e = detail::editor(wins().selected);
    return e ? document_length(e) : 0;
}

void WEditPutTextPart(std::string_view text, int position) {
    QPlainTextEdit *e = detail::editor(wins().selected);
    if (!e)
        return;
    QString t = shown_text(text);
    t.replace("\r\n", "\n");
    QTextCursor c(e->document());
    // Positions count from 1. In an empty editor position 1 gives 0 >= 0 and means the end.
    // Handling the end first spares an append the copy of the whole text that the other branch
    // makes.
    if (position - 1 >= document_length(e))
        c.movePosition(QTextCursor::End);
    else
        c.setPosition(widget_position(e->toPlainText(), std::max(0, position - 1)));
    // Inserts without overwriting what follows. Going through a cursor on the document, it also
    // works in an editor that is read-only for the user.
    c.insertText(t);
    e->ensureCursorVisible();
    // Wherever the text went in, the editor's own cursor is left at the end of the document.
    QTextCursor end(e->document());
    end.movePosition(QTextCursor::End);
    e->setTextCursor(end);
}

std::string WEditGetText() {
    QPlainTextEdit *e = detail::editor(wins().selected);
    if (!e)
        return {};
    QString t = e->toPlainText();
    // The result is UTF-8, so it can have more bytes than WEditTextLength counts characters: an é
    // is 1 there and 2 bytes here.
    t.replace("\n", "\r\n");
    return t.toStdString();
}

int WEditFile(std::string_view file, int mode, std::string_view title) {
    QFile f(QString::fromStdString(std::string(lkrn_text::trim(file))));
    // A file that cannot be opened gives -1 before a window is made.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    int handle = 0;
    // The position of -1 and size of 0 ask for half the screen at a place the window manager
    // picks. The new window becomes the selected one, which is how the next call finds it.
    WindowOpenChild(handle, -1, -1, 0, 0, title.empty() ? lkrn_text::trim(file) : title);
    WEditString(mode, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return handle;
}

// ---- Boxes, dialogs, help ----------------------------------------------------------------

void WMessageBox(int buttons, int icon, int, std::string_view text, std::string_view title) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Message_Box;
    r.title = std::string(title);
    r.text = std::string(text);
    r.buttons = buttons == YesNo         ? kit::Box_Buttons::Yes_No
                : buttons == OKCancel    ? kit::Box_Buttons::Ok_Cancel
                : buttons == YesNoCancel ? kit::Box_Buttons::Yes_No_Cancel
                                         : kit::Box_Buttons::Ok;
    r.icon = icon == StopIcon          ? kit::Box_Icon::Stop
             : icon == QuestionIcon    ? kit::Box_Icon::Question
             : icon == ExclamationIcon ? kit::Box_Icon::Exclamation
             : icon == InformationIcon ? kit::Box_Icon::Information
                                       : kit::Box_Icon::None;
    // The answer is left in the shared exit button, to be read before the next box or file dialog
    // overwrites it. Unlisted buttons get a plain OK box and unlisted icons none.
    detail::set_common_exit_button(kit::kit_ask(r).button);
}

void WSelectFile(std::string_view filter, int flags, std::string &name, std::string_view title) {
    kit::Kit_Request r;
    r.kind = (flags & SaveDialog) ? kit::Ask_Kind::Save_File : kit::Ask_Kind::Open_File;
    r.title = std::string(title);
    r.filter = std::string(filter);
    // name is both the proposal and the result; after a cancel it still holds the proposal.
    r.initial = name;
    r.flags = flags;
    const kit::Kit_Answer a = kit::kit_ask(r);
    // In the dialogs from here on, 1 means that something was chosen and 2 that the user
    // cancelled.
    detail::set_common_exit_button(a.cancelled ? 2 : 1);
    if (a.cancelled)
        return;
    name = a.path;
    // Moves the working folder of the whole process to that of the chosen file. A failure is
    // dropped, and the choice still stands.
    if (flags & DirChange) {
        const std::filesystem::path folder = std::filesystem::path(a.path).parent_path();
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::current_path(folder, ec);
    }
}

void WSelectFiles(std::string_view filter, std::string &folder, std::vector<std::string> &names,
                  std::string_view title) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Open_File;
    r.title = std::string(title);
    r.filter = std::string(filter);
    r.initial = folder;
    r.flags = LoadDialog | MultiFile;
    kit::Kit_Answer a = kit::kit_ask(r);
    // An answer with a single file may come in path alone; it is moved into the list so that the
    // code below has one case.
    if (a.paths.empty() && !a.path.empty())
        a.paths.push_back(a.path);
    // An answer without files counts as a cancel, which is what makes front() valid further down.
    detail::set_common_exit_button(a.cancelled || a.paths.empty() ? 2 : 1);
    if (detail::common_exit_button() != 1)
        return;
    const std::filesystem::path first(a.paths.front());
    // The folder is taken from the first file, and the names are stored without theirs: /a/x.dat
    // and /a/y.dat give the folder /a with x.dat and y.dat.
    folder = first.parent_path().string();
    names.clear();
    for (const std::string &p : a.paths)
        names.push_back(std::filesystem::path(p).filename().string());
}

void WSelectDir(int flags, std::string &folder, std::string_view title) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Select_Folder;
    r.title = std::string(title);
    r.initial = folder;
    r.flags = flags;
    const kit::Kit_Answer a = kit::kit_ask(r);
    detail::set_common_exit_button(a.cancelled ? 2 : 1);
    if (!a.cancelled)
        folder = a.path;
}

void WSelectColour(int &colour) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Colour;
    // The present colour is the dialog's starting value and stays unchanged after a cancel.
    r.colour = colour;
    const kit::Kit_Answer a = kit::kit_ask(r);
    detail::set_common_exit_button(a.cancelled ? 2 : 1);
    if (!a.cancelled)
        colour = a.colour;
}

void WHelpFile(std::string_view page) {
    kit::show_help_page(std::string(lkrn_text::trim(page)));
}

// ---- Operating system ---------------------------------------------------------------------

int IOsOpSystem() {
    return OsLinux;
}

char IOsPathSeparator() {
    return lkrn_runtime::Path_Separator;
}

int IOsArgNum() {
    const auto &a = kd::program_arguments();
    // Entry 0 is left out of the count: a list of three entries gives 2, and IOsArgument then
    // takes 1 and 2 for them. An empty list gives 0, not -1.
    return a.empty() ? 0 : static_cast<int>(a.size()) - 1;
}

void IOsArgument(int n, std::string &text) {
    const auto &a = kd::program_arguments();
    // Index 0 gives the entry that IOsArgNum leaves out; an index outside the list gives an empty
    // text.
    text = n >= 0 && n < static_cast<int>(a.size()) ? a[n] : std::string();
}

// Folder names as the system's bytes: a name that is not UTF-8 (an older Latin-1 folder) would
// come back from a QString with replacement characters, a folder that does not exist.
void IOsDirName(std::string &folder) {
    std::error_code ec;
    // If the working folder cannot be read, for instance because it was deleted, the result is an
    // empty path and no exception.
    folder = std::filesystem::current_path(ec).string();
}

bool IOsDirChange(std::string_view folder) {
    std::error_code ec;
    // The working folder belongs to the process, so relative file names used anywhere afterwards
    // start from the new one.
    std::filesystem::current_path(std::string(lkrn_text::trim(folder)), ec);
    return !ec;
}

bool IOsDirMake(std::string_view folder) {
    std::error_code ec;
    const std::filesystem::path p(std::string(lkrn_text::trim(folder)));
    std::filesystem::create_directories(p, ec);
    // create_directories also returns false for a folder that is already there, so the result is
    // asked of the disk: an existing folder is a success, a plain file of that name is not.
    return std::filesystem::is_directory(p, ec);
}

bool IOsCopyFile(std::string_view from, std::string_view to) {
    return lkrn_runtime::copy_file(from, to) == 0;
}

bool IOsDeleteFile(std::string_view file) {
    return lkrn_runtime::remove_file(file) == 0;
}

long long IOsFileSize(std::string_view file) {
    const auto n = lkrn_runtime::file_size(file);
    // An empty file gives 0, so -1 is left to mean that no size could be had.
    return n ? static_cast<long long>(*n) : -1;
}

std::optional<lkrn_runtime::Date_Time> IOsFileDate(std::string_view file) {
    return lkrn_runtime::file_modification_time(file);
}

int IOsDirCount(std::string_view folder, std::string_view pattern) {
    return static_cast<int>(lkrn_runtime::files_matching(folder, pattern).size());
}

void IOsVariable(std::string_view name, std::string &value) {
    value = lkrn_runtime::get_environment(name).value_or("");
}

int IOsCommand(std::string_view command, bool wait) {
    // The line is cut into words here, so both ways of starting a program share the request built
    // in IOsCommandArgs.
    const std::vector<std::string> words = lkrn_runtime::command_words(command);
    return IOsCommandArgs(words, wait);
}

int IOsCommandArgs(std::span<const std::string> arguments, bool wait,
                   std::string_view working_folder) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Process;
    r.arguments.assign(arguments.begin(), arguments.end());
    r.wait = wait;
    r.working_folder = std::string(working_folder);
    const kit::Kit_Answer a = kit::kit_ask(r);
    // -1 says that the request failed. Otherwise a program that ends with status 3 gives 3 when
    // waited for and 0 when not, as its status is not known then.
    if (a.error != 0)
        return -1;
    return wait ? a.exit_status : 0;
}

} // namespace lkrn_winteracter
