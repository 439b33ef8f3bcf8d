// The records-and-callbacks face over the same panes, sinks and seam as the other face.
#include "gui-kit/realwin.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "gui-kit/tool_pictures.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/process.h"

namespace lkrn_realwin {

namespace kit = lkrn_gui_kit;
namespace kd = lkrn_gui_kit::detail;

namespace {

// Takes at most the first n bytes; a shorter text comes back whole. With n = 16, a text of 20
// bytes loses its last 4.
std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(n, s.size())));
}

// Reads the bytes as Latin-1 and leaves out the trailing blanks, so a blank-padded title of fixed
// length shows without its padding.
QString qs(std::string_view s) {
    return QString::fromLatin1(s.data(), static_cast<int>(lkrn_text::len_trim(s)));
}

// Pens, brushes, fonts, bitmaps, cursors and icons.
struct Object {
    // A single record type serves every kind of handle; a field that does not concern the kind
    // keeps its default.
    int colour = 0;
    int width = 1;
    int style = 0;
    Font_Data font;
    QImage image;
    // Draws into image through a pointer to it, so the sink may be made only once the record has
    // its final place in the map; see create_bitmap.
    std::unique_ptr<kd::Image_Sink> sink;
    QCursor cursor;
    QIcon icon;
};

class Main_Frame;

// What one window handle stands for. The pointers that are set tell the kind: a main window has
// main and pane, a scroll window has text and input, and a modeless dialog has top alone.
// Functions test the pointer they need and do nothing for the other kinds.
struct Win {
    QWidget *top = nullptr;
    Main_Frame *main = nullptr;
    kd::Pane *pane = nullptr;
    QPlainTextEdit *text = nullptr;
    QLineEdit *input = nullptr;
    Paint_Proc paint;
    Close_Proc close;
    Command_Proc control;
    Mouse_Proc mouse;
    Mouse_Proc drag; // of a scroll window
    // Packed with red in the low byte, green in the next and blue in the third, as
    // write_scroll_line unpacks it.
    int line_colour = 0;
    bool coloured = false; // a colour was set: each line then carries its own
    // The mouse events the program asked for, as bits; deliver drops an event whose bit is not
    // set.
    int mask = 0;
    // A brush handle, looked up at each clearing. Zero belongs to no object, because handles start
    // at 1, and so gives white.
    Window brush = 0;
    // A left or right press: where, and whether it became a drag.
    Qt::MouseButton pressed = Qt::NoButton;
    QPoint start;
    bool dragging = false;
};

// All state of this face. The maps keep their nodes in place, so a pointer or reference to one
// record stays valid while others are added, but not after that record itself is erased.
struct State {
    std::map<int, Win> windows;
    std::map<int, Object> objects;
    // One counter numbers windows, objects and dialogs alike, so a handle is unique among them and
    // sink_of can look in the windows first and in the objects next.
    int next = 1;
    Window main = 0;
    // Keyed by the address of the caller's record: the item arrays must stay where they are as
    // long as the menu or tool bar is shown.
    std::map<const Menu_Item_Type *, QAction *> menu_actions;
    std::map<const Tool_Bar_Item_Type *, QAction *> tool_actions;
    std::map<std::string, std::string> bitmap_files; // lower-case name to file
    std::vector<std::pair<QLabel *, Status_Item_Type>> status;
    QTimer *status_clock = nullptr;
    // The loop that realwin_loop is running, null outside it; destroy_window quits it when the
    // main window goes.
    QEventLoop *loop = nullptr;
    // The sink draws through the painter and the painter on the printer. Declared in this order
    // they are destroyed in reverse, each before the one it depends on.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> print_painter;
    std::unique_ptr<kd::Painter_Sink> print_sink;
    // The widgets of each open item dialog, by item index (none for a button row).
    std::map<Window, std::vector<QWidget *>> dialog_widgets;
    // While draw_figures records a figure: what the context of its target draws on.
    kd::Sink *recording = nullptr;
    Window recorded_target = 0;
    double recorded_dpi = 96;
};

State &st() {
    static State s;
    return s;
}

// A drawing target that cannot clash with a handle, since those count up from 1.
constexpr Window Printer = -1;

// Null for a handle that is unknown or already destroyed. Code that has run a callback or an event
// loop must look the window up again, because the record may be gone.
Win *win(Window w) {
    auto it = st().windows.find(w);
    return it == st().windows.end() ? nullptr : &it->second;
}

Object *obj(Window o) {
    auto it = st().objects.find(o);
    return it == st().objects.end() ? nullptr : &it->second;
}

// The object is moved into the map; a caller that needs a pointer into it must take that from the
// map afterwards.
int new_object(Object o) {
    const int id = st().next++;
    st().objects[id] = std::move(o);
    return id;
}

// An unknown or zero brush counts as white.
int brush_colour(Window brush) {
    const Object *b = obj(brush);
    return b ? b->colour : 0xFFFFFF;
}

void run_command(Window w, int id);

// Brings the pane to a known state before the program paints: canvas fitted, exclusive-or mode
// off, clipping removed, background in the brush colour. Leftovers of an earlier drawing would
// otherwise affect the new one.
void repaint(Window w) {
    Win *x = win(w);
    if (!x || !x->pane)
        return;
    x->pane->fit_canvas();
    x->pane->sink().set_xor(false);
    x->pane->sink().clip(nullptr);
    x->pane->sink().clear(brush_colour(x->brush));
    if (x->paint) {
        // The copy keeps the procedure alive while it runs, even if it calls redefine_window or
        // destroys its own window.
        Paint_Proc p = x->paint;
        kit::kit_guard([&] { p(w); });
    }
}

// Passes one mouse event to the program if its bit is in the mask. The last argument adds 4 for
// Shift and 8 for Control, so both held give 12.
void deliver(Window w, int event, QPoint a, QPoint b, const Box &box, Qt::KeyboardModifiers keys) {
    Win *x = win(w);
    if (!x || !x->mouse || !(x->mask & event))
        return;
    // A copy, since the procedure may call release_mouse_events or capture again and so replace
    // the one stored in the record.
    Mouse_Proc p = x->mouse;
    const int k = (keys & Qt::ShiftModifier ? 4 : 0) | (keys & Qt::ControlModifier ? 8 : 0);
    kit::kit_guard([&] { p(event, a.x(), a.y(), b.x(), b.y(), w, box, k); });
}

// Turns the raw press, move and release of a pane into clicks, moves and finished boxes. The
// handler captures the handle and looks the record up at each event, so an event that arrives
// after the window was destroyed is ignored.
void hook_mouse(Window w, kd::Pane *pane) {
    pane->on_mouse = [w, pane](QMouseEvent *e, int kind) {
        Win *x = win(w);
        if (!x)
            return;
        const QPoint p = e->position().toPoint();
        // Kind 0 is a press. Nothing is delivered yet, because only the release tells a click from
        // a drag.
        if (kind == 0) {
            x->pressed = e->button();
            x->start = p;
            x->dragging = false;
            return;
        }
        if (kind == 1) {
            // Small jitter must not turn a click into a drag. With a start distance of 10 pixels,
            // moving from (10,10) to (14,17) gives 4 + 7 = 11 and starts one. Once set, the flag
            // stays until the release, even if the pointer comes back.
            if (x->pressed == Qt::LeftButton &&
                (p - x->start).manhattanLength() >= QApplication::startDragDistance())
                x->dragging = true;
            // While a box is being drawn the band replaces the move events. If the program did not
            // ask for boxes, the moves go on during the drag.
            if (x->dragging && (x->mask & Mouse_Box_Done)) {
                pane->set_band(QRect(x->start, p));
                return;
            }
            deliver(w, Mouse_Move, p, p, {}, e->modifiers());
            return;
        }
        const Qt::MouseButton b = x->pressed;
        // Cleared before anything is delivered, so a callback that runs its own event loop does
        // not find the button still pressed.
        x->pressed = Qt::NoButton;
        if (b == Qt::LeftButton && x->dragging) {
            x->dragging = false;
            pane->set_band(QRect());
            // The corners are sorted, whatever the direction of the drag: from (80,20) to (30,60)
            // the box is 30, 20, 80, 60. The two points passed beside it keep the press and the
            // release as they happened.
            Box box{std::min(x->start.x(), p.x()), std::min(x->start.y(), p.y()),
                    std::max(x->start.x(), p.x()), std::max(x->start.y(), p.y())};
            deliver(w, Mouse_Box_Done, x->start, p, box, e->modifiers());
        } else if (b == Qt::LeftButton) {
            deliver(w, Mouse_Left_Click, x->start, p, {}, e->modifiers());
        } else if (b == Qt::RightButton) {
            deliver(w, Mouse_Right_Click, x->start, p, {}, e->modifiers());
        }
    };
    // A new size repaints through the paint procedure, because the drawing coordinates are
    // fractions of the pane.
    pane->on_resize = [w]() { repaint(w); };
}

// Leaves the decision to close to the program. The close procedure returns nonzero to let the
// window go and zero to keep it; without a procedure it goes.
class Main_Frame : public QMainWindow {
public:
    Window handle = 0;

protected:
    void closeEvent(QCloseEvent *e) override {
        // Qt must not close the frame by itself: destroy_window also removes the record and ends
        // the main loop.
        e->ignore();
        Win *x = win(handle);
        int go = 1;
        if (x && x->close) {
            Close_Proc c = x->close;
            const Window h = handle;
            kit::kit_guard([&] { go = c(h); });
        }
        if (go)
            destroy_window(handle);
    }
};

// A text window that closes without asking the program.
class Plain_Window : public QWidget {
public:
    Window handle = 0;

protected:
    void closeEvent(QCloseEvent *) override {
        const Window h = handle;
        // The record is removed from the event loop, after this close event has been dealt with.
        // Only the handle is captured, so if the window was destroyed in the meantime the call
        // finds nothing and returns.
        QTimer::singleShot(0, [h] { destroy_window(h); });
    }
};

// Makes the action for one entry that has no children and records it under the item's address,
// where update_menu_item finds it.
QAction *build_action(QWidget *parent, Menu_Item_Type &item, Window w) {
    auto *a = new QAction(QString::fromLatin1(item.label.c_str()), parent);
    // A separator returns before it is recorded, so a later update changes its flags but looks for
    // no action.
    if (item.flags & MF_SEPARATOR) {
        a->setSeparator(true);
        return a;
    }
    a->setStatusTip(QString::fromLatin1(item.status_text.c_str()));
    // Only an item that is ever checked shows a check box.
    a->setCheckable(item.flags & MF_CHECKED);
    a->setChecked(item.flags & MF_CHECKED);
    a->setEnabled(!(item.flags & MF_GRAYED));
    if (!item.accelerator.empty()) {
        QString k = QString::fromLatin1(item.accelerator.c_str());
        // Brings the modifier names to the spelling of Qt's key texts: "ctrl+S" becomes "Ctrl+S".
        a->setShortcut(QKeySequence(k.replace("ctrl", "Ctrl", Qt::CaseInsensitive)
                                        .replace("alt", "Alt", Qt::CaseInsensitive)
                                        .replace("shift", "Shift", Qt::CaseInsensitive)));
    }
    // The handler reads flags and command through this pointer when the entry is chosen, so
    // changes made to the record meanwhile count. The record must live as long as the action.
    Menu_Item_Type *rec = &item;
    QObject::connect(a, &QAction::triggered, [w, rec, a]() {
        // Qt flips a checkable action before it signals. Setting it back to the flag leaves the
        // check mark to the program, which changes it with update_menu_item.
        if (a->isCheckable())
            a->setChecked(rec->flags & MF_CHECKED);
        run_command(w, rec->command_id);
    });
    st().menu_actions[&item] = a;
    return a;
}

// Builds a level of the menu and calls itself for each entry with children. The parent is the menu
// bar at the top level and a menu below it.
void build_menu(QWidget *parent, std::span<Menu_Item_Type> items, Window w) {
    for (Menu_Item_Type &it : items) {
        if (it.children && it.child_count > 0) {
            auto *m = new QMenu(QString::fromLatin1(it.label.c_str()), parent);
            build_menu(m, std::span<Menu_Item_Type>(it.children, it.child_count), w);
            // The bar and the menu have no common addMenu in QWidget, so the kind of parent is
            // found here. Either call returns the submenu's own action, which is kept so that a
            // whole submenu can be grayed.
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

// Finds the picture of a button: id 0 means the standard set, counted by image number, and any
// other id means the bitmap handle. With neither the icon is empty.
QIcon tool_icon(const Tool_Bar_Item_Type &t) {
    if (!t.bitmap)
        return {};
    // The standard small colour images by their 1-based numbers.
    if (t.bitmap->id == 0)
        return kit::tool_icon("standard", t.image);
    if (Object *b = obj(t.bitmap->bitmap)) {
        // A ready icon goes before the image; tool_picture_bitmap stores both, load_bitmap only
        // the image.
        if (!b->icon.isNull())
            return b->icon;
        if (!b->image.isNull())
            return QIcon(QPixmap::fromImage(b->image));
    }
    return {};
}

// The common way of menu and tool bar commands to the program's control procedure, which returns
// nonzero when it has dealt with the command.
void run_command(Window w, int id) {
    Win *x = win(w);
    if (!x)
        return;
    // Copied because the command may destroy the window, and the stored procedure with it.
    Command_Proc c = x->control;
    kit::kit_guard([&] {
        int a = id, b = 0, d = 0, e = 0;
        const int handled = c ? c(a, b, d, e) : 0;
        // An Exit the program did not handle closes the window as its close button would, so the
        // close procedure is still asked. The window is looked up anew, since the command may have
        // destroyed it.
        if (!handled && realwin_knows_command(id) && id == Exit_Command)
            if (Win *m = win(w); m && m->top)
                m->top->close();
    });
}

// Sets the text of each label from its own copy of the item. It runs when the bar is built and
// then at each tick of the clock timer.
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
    dpi = 96;
    // While a figure is recorded, drawings for its target go to the recorder; drawings for other
    // targets still reach their own sinks.
    if (st().recording && gc.target == st().recorded_target) {
        dpi = st().recorded_dpi;
        return st().recording;
    }
    if (gc.target == Printer) {
        // Without a print job under way there is no sink, and the drawing call does nothing.
        if (!st().print_sink)
            return nullptr;
        dpi = st().printer->resolution();
        return st().print_sink.get();
    }
    if (Win *x = win(gc.target); x && x->pane) {
        // The canvas is fitted first, because the caller scales its fractions by the size of the
        // returned sink.
        x->pane->fit_canvas();
        return &x->pane->sink();
    }
    if (Object *b = obj(gc.target); b && b->sink)
        return b->sink.get();
    return nullptr;
}

// Turns fractions of the target into its pixels, with y running down: (0.5, 0.25) on 800 by 600
// becomes (400, 150).
QPointF at(kd::Sink &s, float x, float y) {
    return {x * s.size().width(), y * s.size().height()};
}

// Gives the size in pixels of the target, so text keeps its proportion on screen and paper: 10
// points are 13 pixels at 96 dpi and 167 at 1200. Zero or negative points count as 10. Rotation is
// left to the drawing call, since a QFont has none.
QFont qfont(const Font_Data &f, double dpi) {
    QFont q(f.typeface.empty() ? QStringLiteral("Sans Serif") : QString::fromStdString(f.typeface));
    q.setPixelSize(
        std::max(1, static_cast<int>(std::lround((f.points > 0 ? f.points : 10) * dpi / 72.0))));
    q.setItalic(f.italic);
    q.setBold(f.bold);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeout);
    return q;
}

// Joins the filters into one text in which each name and each pattern ends with a bar, as in
// "Text|*.txt|All|*|".
std::string filter_text(std::span<const File_Filter> filters) {
    std::string s;
    for (const File_Filter &f : filters)
        s += f.name + "|" + f.pattern + "|";
    return s;
}

// Serves both opening and saving. The name is the proposal on entry and the chosen path on return;
// after a cancel it is left as it was and the result is 0.
int file_dialog(kit::Ask_Kind kind, std::string &name, std::string_view title,
                std::string_view folder, std::span<const File_Filter> filters, int flags) {
    kit::Kit_Request r;
    r.kind = kind;
    r.title = std::string(title);
    r.filter = filter_text(filters);
    const std::string n(lkrn_text::trim(name)), f(lkrn_text::trim(folder));
    // A name that already has a slash is taken as a path, otherwise the folder goes in front:
    // "/data" and "a.txt" give "/data/a.txt".
    r.initial = f.empty() || n.find('/') != std::string::npos ? n : f + "/" + n;
    r.flags = flags;
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.cancelled)
        return 0;
    name = a.path;
    return 1;
}

} // namespace

void initialize_realwin(int argc, char **argv) {
    // The substitute argument list is static so that its pointers stay valid after this call has
    // returned.
    static char name[] = "latkern";
    static char *fallback[] = {name, nullptr};
    kit::kit_start(argc > 0 ? argc : 1, argv ? argv : fallback);
}

// Returns at once when there is no main window, since nothing would then end the loop. Calls may
// nest: the loop of the outer call is put back on the way out.
void realwin_loop() {
    if (!win(st().main))
        return;
    QEventLoop loop;
    // A stop leaves run_loop by an exception: the pointer must not outlive the loop,
    // or the next main window that closes quits a dead loop.
    const struct Restore {
        QEventLoop *outer;
        ~Restore() { st().loop = outer; }
    } restore{std::exchange(st().loop, &loop)};
    kd::run_loop(loop);
}

// ---- Menus --------------------------------------------------------------------------------

void set_menu_item(Menu_Item_Type &item, std::optional<std::string_view> label,
                   std::optional<std::string_view> status_text,
                   std::optional<std::string_view> accelerator, std::span<Menu_Item_Type> children,
                   std::optional<int> command_id, std::optional<int> flags) {
    // An argument that is absent clears its field, so the record needs no preparation. Texts are
    // cut to 128 characters and the accelerator to 16.
    item.label = label ? cut(*label, 128) : std::string();
    item.status_text = status_text ? cut(*status_text, 128) : std::string();
    item.accelerator = accelerator ? cut(*accelerator, 16) : std::string();
    // Only the address of the children is kept. The caller's array must neither move nor end while
    // the menu is in use.
    item.children = children.empty() ? nullptr : children.data();
    item.child_count = static_cast<int>(children.size());
    item.command_id = command_id.value_or(0);
    // The popup flag follows from the children, so the caller need not pass it.
    item.flags = flags.value_or(0) | (children.empty() ? 0 : MF_POPUP);
}

void update_menu_item(Menu_Item_Type &item, int state) {
    // The state replaces the gray and check bits together, and the other flags stay. An item that
    // was grayed and gets MF_CHECKED alone is therefore enabled again. The record changes even
    // before a menu exists, and build_action then reads it.
    item.flags = (item.flags & ~(MF_GRAYED | MF_CHECKED)) | (state & (MF_GRAYED | MF_CHECKED));
    auto it = st().menu_actions.find(&item);
    if (it == st().menu_actions.end())
        return;
    it->second->setEnabled(!(state & MF_GRAYED));
    // Made checkable at the first check and left so afterwards; when the check is removed later,
    // the entry still shows an empty box.
    if (state & MF_CHECKED)
        it->second->setCheckable(true);
    if (it->second->isCheckable())
        it->second->setChecked(state & MF_CHECKED);
}

// Passes the present check bit along, because update_menu_item would otherwise clear it.
void change_menu_item_enable(Menu_Item_Type &item, bool enabled) {
    update_menu_item(item, (item.flags & MF_CHECKED) | (enabled ? 0 : MF_GRAYED));
}

// Shows the items as a menu and waits until it closes. The result is the command id of the chosen
// entry, or 0 when none was chosen; the control procedure is not called.
int pop_up_menu(Window window, std::span<Menu_Item_Type> items) {
    QMenu menu;
    int chosen = 0;
    for (Menu_Item_Type &it : items) {
        QAction *a = menu.addAction(QString::fromLatin1(it.label.c_str()));
        a->setSeparator(it.flags & MF_SEPARATOR);
        a->setEnabled(!(it.flags & MF_GRAYED));
        const int id = it.command_id;
        QObject::connect(a, &QAction::triggered, [&chosen, id] { chosen = id; });
    }
    Win *x = win(window);
    // The menu opens at the pointer if the window exists, and at the screen's corner otherwise.
    menu.exec(x && x->top ? QCursor::pos() : QPoint(0, 0));
    return chosen;
}

// Exit is the one command with a built-in action, which run_command carries out.
int realwin_knows_command(int command_id) {
    return command_id == Exit_Command ? 1 : 0;
}

// ---- Tool bars ----------------------------------------------------------------------------

void register_bitmap_resource(std::string_view name, std::string_view file) {
    // Names are stored in lower case, so look-ups ignore case. Registering a name again replaces
    // its file.
    st().bitmap_files[QString::fromStdString(std::string(name)).toLower().toStdString()] =
        std::string(file);
}

// Returns 0 when the name is not registered or its file cannot be read as an image. The new object
// has a picture but no sink, so it can go on a button but is no target for drawing.
Window load_bitmap(std::string_view name) {
    auto it =
        st().bitmap_files.find(QString::fromStdString(std::string(name)).toLower().toStdString());
    if (it == st().bitmap_files.end())
        return 0;
    Object o;
    o.image = QImage(QString::fromStdString(it->second));
    if (o.image.isNull())
        return 0;
    return new_object(std::move(o));
}

Window tool_picture_bitmap(std::string_view set, int command, int width, int height) {
    Object o;
    // The image is made at the size asked for, and a null image means no object and a result of 0.
    o.image = kit::tool_picture(set, command, width, height);
    if (o.image.isNull())
        return 0;
    // The tool bar shows the picture drawn at its own size.
    o.icon = kit::tool_icon(set, command);
    return new_object(std::move(o));
}

void set_tool_bitmap_item(Tool_Bitmap_Type &item, std::optional<std::string_view> resource,
                          std::optional<int> id, std::optional<Window> bitmap) {
    item.resource = resource ? std::string(*resource) : std::string();
    // With no id the value is -1, which makes tool_icon use the bitmap handle; 0 would select the
    // standard pictures.
    item.id = id.value_or(-1);
    item.bitmap = bitmap.value_or(0);
}

void set_toolbar_item(Tool_Bar_Item_Type &item, Tool_Bitmap_Type *bitmap, std::optional<int> image,
                      std::optional<int> command_id, std::optional<int> style,
                      std::optional<int> state, std::optional<std::string_view> tooltip) {
    // The bitmap record is kept by address and read when set_toolbar builds the icons, so it must
    // still exist then. The image number defaults to 1, the first picture.
    item.bitmap = bitmap;
    item.image = image.value_or(1);
    item.command_id = command_id.value_or(0);
    item.style = style.value_or(TBSTYLE_BUTTON);
    item.state = state.value_or(TBSTATE_ENABLED);
    item.tooltip = tooltip ? cut(*tooltip, 128) : std::string();
}

// Replaces the whole tool bar of the main window; without a main window nothing happens. Icons are
// read from the items here, while state and tooltip can be changed later through
// update_toolbar_item.
void set_toolbar(std::span<Tool_Bar_Item_Type> items) {
    Win *m = win(st().main);
    if (!m || !m->main)
        return;
    for (QToolBar *old : m->main->findChildren<QToolBar *>()) {
        m->main->removeToolBar(old);
        // The call may come from a button of this very bar, so the bar is deleted later from the
        // event loop. Taking its parent away keeps a second call from finding it again before
        // that.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // These pointers belong to the old bar and would dangle once it is deleted.
    st().tool_actions.clear();
    auto *bar = new QToolBar();
    bar->setMovable(false);
    const Window w = st().main;
    for (Tool_Bar_Item_Type &t : items) {
        QAction *a;
        if (t.style == TBSTYLE_SEP) {
            a = bar->addSeparator();
        } else {
            a = bar->addAction(tool_icon(t), QString());
            a->setToolTip(QString::fromLatin1(t.tooltip.c_str()));
            const int id = t.command_id;
            QObject::connect(a, &QAction::triggered, [w, id] { run_command(w, id); });
        }
        a->setVisible(!(t.state & TBSTATE_HIDDEN));
        // Separators are recorded too, so they can be hidden and shown like the buttons.
        st().tool_actions[&t] = a;
    }
    m->main->addToolBar(bar);
}

void update_toolbar_item(Tool_Bar_Item_Type &item, std::optional<int> state,
                         std::optional<std::string_view> tooltip) {
    // An absent argument keeps the present value, unlike in set_toolbar_item, where it restores
    // the default. The record is updated even when the item is on no tool bar.
    if (state)
        item.state = *state;
    if (tooltip)
        item.tooltip = cut(*tooltip, 128);
    auto it = st().tool_actions.find(&item);
    if (it == st().tool_actions.end())
        return;
    it->second->setVisible(!(item.state & TBSTATE_HIDDEN));
    it->second->setToolTip(QString::fromLatin1(item.tooltip.c_str()));
}

// ---- Status bar ---------------------------------------------------------------------------

void set_status_item(Status_Item_Type &item, float width, int kind, std::string_view text) {
    // The width is a fraction of the main window's width; set_status_bar turns it into pixels.
    item.width = width;
    item.kind = kind;
    item.text = cut(text, 128);
}

void set_status_bar(std::span<Status_Item_Type> items) {
    Win *m = win(st().main);
    if (!m || !m->main)
        return;
    QStatusBar *bar = m->main->statusBar();
    // The old labels leave the bar before the list is cleared, for the list holds the only
    // pointers to them here.
    for (auto &[label, item] : st().status) {
        bar->removeWidget(label);
        label->deleteLater();
    }
    st().status.clear();
    for (const Status_Item_Type &it : items) {
        auto *l = new QLabel();
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Worked out once from the present width of the window: 0.25 of 800 gives 200 pixels, and
        // resizing does not change it.
        l->setFixedWidth(std::max(1, static_cast<int>(std::lround(it.width * m->main->width()))));
        bar->addWidget(l);
        // The item is copied, so a new text in the caller's record shows only after the next call
        // of set_status_bar.
        st().status.emplace_back(l, it);
    }
    refresh_status();
    // One timer serves all later status bars and is deleted with the frame that owns it. A tick
    // every 30 seconds keeps the clock, which shows minutes, at most half a minute behind.
    if (!st().status_clock) {
        st().status_clock = new QTimer(m->main);
        QObject::connect(st().status_clock, &QTimer::timeout, refresh_status);
        st().status_clock->start(30000);
    }
}

// ---- Windows ------------------------------------------------------------------------------

Window create_main_window(std::string_view title, std::span<Menu_Item_Type> menus,
                          std::span<Status_Item_Type> status, std::span<Tool_Bar_Item_Type> toolbar,
                          float x, float y, float width, float height, Window brush,
                          Paint_Proc paint, Close_Proc close, Command_Proc control) {
    const Window w = st().next++;
    auto *frame = new Main_Frame();
    frame->handle = w;
    frame->setWindowTitle(qs(title));
    // The reference stays good while the calls below add to the map, because map nodes do not
    // move.
    Win &rec = st().windows[w];
    rec.top = rec.main = frame;
    rec.pane = new kd::Pane();
    frame->setCentralWidget(rec.pane);
    rec.paint = std::move(paint);
    rec.close = std::move(close);
    rec.control = std::move(control);
    rec.brush = brush;
    // Set before the tool bar and the status bar are built, since both functions work on the
    // window named here.
    st().main = w;
    build_menu(frame->menuBar(), menus, w);
    // Entries show their status text for 3 seconds while the pointer passes over them in the menu
    // bar.
    QObject::connect(frame->menuBar(), &QMenuBar::hovered, [frame](QAction *a) {
        frame->statusBar()->showMessage(a->statusTip(), 3000);
    });
    const int sw = kit::screen_width(), sh = kit::screen_height();
    // Place and size are fractions of the screen, with 100 pixels as the least width and height: a
    // width of 0.5 on a screen of 1920 gives 960.
    kd::place_window(frame,
                     QSize(std::max(100, static_cast<int>(width * sw)),
                           std::max(100, static_cast<int>(height * sh))),
                     static_cast<int>(x * sw), static_cast<int>(y * sh));
    set_toolbar(toolbar);
    set_status_bar(status);
    hook_mouse(w, rec.pane);
    frame->show();
    // The first picture is painted before the handle has been returned, so the paint procedure
    // must use its argument and not the variable that will receive the result.
    repaint(w);
    return w;
}

Window main_window() {
    return st().main;
}

// Exchanges background and paint procedure together and repaints at once; an empty procedure
// leaves the bare background.
void redefine_window(Window window, Window brush, Paint_Proc paint) {
    if (Win *x = win(window)) {
        x->brush = brush;
        x->paint = std::move(paint);
        repaint(window);
    }
}

// The paint procedure runs inside this call, not later from the event loop.
void update_window(Window window) {
    repaint(window);
}

bool window_exists(Window window) {
    return win(window) != nullptr;
}

// Ends a window of any kind. A handle already gone is ignored, so a second call does no harm.
void destroy_window(Window window) {
    Win *x = win(window);
    if (!x)
        return;
    // Taken out first, because erasing the record makes x invalid.
    QWidget *top = x->top;
    // The record goes before the widget is hidden, so handlers that run from here on find no
    // window and do nothing.
    st().windows.erase(window);
    if (top) {
        top->hide();
        // Deletion waits for the event loop, since this call can come from a handler of the window
        // itself.
        top->deleteLater();
    }
    if (window == st().main) {
        st().main = 0;
        // The actions, labels and timer are children of the frame and die with it, so the pointers
        // to them are dropped here.
        st().menu_actions.clear();
        st().tool_actions.clear();
        st().status.clear();
        st().status_clock = nullptr;
        // Losing the main window ends realwin_loop; scroll windows that are still open do not keep
        // it running.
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

// The drawing area counts where there is one, otherwise the whole window. An unknown handle gives
// 0.
int window_width(Window window) {
    Win *x = win(window);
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

// ---- Drawing ------------------------------------------------------------------------------

Window create_pen(int colour, int width, int style) {
    // Style 0 is a solid line, 1 dashes, and any other value dots. The width is in pixels at 96
    // dpi and grows with the resolution of the target.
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
    // The typeface may come with blanks around it. An empty one becomes "Sans Serif" when the font
    // is used.
    o.font = {std::string(lkrn_text::trim(typeface)),
              points,
              italic,
              underline,
              strikeout,
              bold,
              rotation};
    return new_object(std::move(o));
}

// An unknown handle gives default data, so text can be drawn with no font selected.
Font_Data font_data(Window font) {
    const Object *o = obj(font);
    return o ? o->font : Font_Data{};
}

int rgb(int r, int g, int b) {
    return kit::rgb(r, g, b);
}

// The context only names the target. Whether it exists is checked at each drawing call, so nothing
// has to be released at the end.
Graphics_Context start_direct_draw(Window window) {
    Graphics_Context gc;
    gc.target = window;
    return gc;
}

void end_direct_draw(Graphics_Context &) {}

// Clears the pane in the same way as repaint, but leaves the painting to the caller and does not
// run the paint procedure.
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

// Keeps the handle alone. The pen is looked up when something is drawn, and an unknown one draws
// in colour 0 with width 1.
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

void draw_polyline(Graphics_Context &gc, std::span<const float> x, std::span<const float> y) {
    double dpi;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    // Kept between calls to save an allocation for each line. The drawing functions therefore
    // belong to one thread.
    static std::vector<QPointF> pts;
    // If the two lists differ in length, the surplus of the longer one is ignored.
    const std::size_t n = std::min(x.size(), y.size());
    pts.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        pts[i] = at(*s, x[i], y[i]);
    const Object *p = obj(gc.pen);
    // Pen widths are meant for 96 dpi: a width of 2 becomes 25 on a printer of 1200 dpi.
    const double width = (p ? p->width : 1) * dpi / 96.0;
    if (!p || p->style == 0 || n < 2) {
        s->polyline(pts.data(), static_cast<int>(n), p ? p->colour : 0, width);
        return;
    }
    // Dashes and dots laid along the whole line, so that short segments still show them.
    const double on = (p->style == 1 ? 6.0 : 1.0) * std::max(1.0, width),
                 off = (p->style == 1 ? 4.0 : 2.0) * std::max(1.0, width);
    // It runs on from one segment to the next. With 6 on and 4 off, a segment of 15 draws 0 to 6
    // and 10 to 15, and the next segment starts with the 1 still missing from that dash.
    double phase = 0; // distance into the current on-off period
    for (std::size_t i = 1; i < n; ++i) {
        const QPointF a = pts[i - 1], d = pts[i] - a;
        const double len = std::hypot(d.x(), d.y());
        double t = 0;
        while (t < len) {
            const bool drawing = phase < on;
            // A step ends at the end of the segment or of the present dash or gap, whichever comes
            // first.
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

// Gives the size in pixels of the target, and 0 by 0 when there is none to draw on.
void context_size(const Graphics_Context &gc, int &width, int &height) {
    double dpi;
    const kd::Sink *s = sink_of(gc, dpi);
    width = s ? static_cast<int>(s->size().width()) : 0;
    height = s ? static_cast<int>(s->size().height()) : 0;
}

// The sink is not needed here: sink_of sets 96 before it looks for one, so an unknown target gives
// that value.
double context_resolution(const Graphics_Context &gc) {
    double dpi;
    sink_of(gc, dpi);
    return dpi;
}

void draw_rectangle(Graphics_Context &gc, float x1, float y1, float x2, float y2) {
    // The first corner comes again at the end, because a polyline does not close itself.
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
        std::array<QPointF, 49> u;
        // Steps of 7.5 degrees; point 48 lies on point 0 again and closes the circle.
        for (int i = 0; i <= 48; ++i)
            u[static_cast<std::size_t>(i)] = {std::cos(i * M_PI / 24), std::sin(i * M_PI / 24)};
        return u;
    }();
    QPointF pts[49];
    const QPointF c = at(*s, x, y);
    for (std::size_t i = 0; i <= 48; ++i)
        pts[i] = {c.x() + r * unit[i].x(), c.y() + r * unit[i].y()};
    // The outline is drawn solid whatever the style of the pen; only colour and width are used.
    const Object *p = obj(gc.pen);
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
    // The area takes the colour of the selected brush, white when none is selected, and the pen
    // draws no outline.
    s->polygon(pts.data(), static_cast<int>(n), brush_colour(gc.brush));
}

Figure_Places figure_places(const Graphics_Context &gc) {
    double dpi;
    const auto *image = dynamic_cast<const kd::Image_Sink *>(sink_of(gc, dpi));
    // Copying pixels is possible only on an image drawn in the normal mode and not while another
    // figure is being recorded. Otherwise the default result tells the caller to place figures
    // without snapping.
    if (!image || image->exclusive_or() || st().recording)
        return {};
    return {true, image->size().width(), image->size().height()};
}

// Draws many small figures quickly: the first of each look is recorded, and the later ones are
// copied from it. Equal values in looks must therefore mean figures that come out the same apart
// from their place.
void draw_figures(
    Graphics_Context &gc, std::span<const float> x, std::span<const float> y,
    std::span<const std::uint64_t> looks,
    const std::function<void(Graphics_Context &, std::size_t, float, float)> &figure) {
    const std::size_t n = std::min({x.size(), y.size(), looks.size()});
    const Figure_Places places = figure_places(gc);
    // Where stamping is not possible, each figure is drawn directly at its own place.
    if (!places.snap) {
        for (std::size_t i = 0; i < n; ++i)
            figure(gc, i, x[i], y[i]);
        return;
    }
    double dpi;
    // The cast to a reference cannot fail here, since figure_places has just found this same kind
    // of sink.
    auto &image = dynamic_cast<kd::Image_Sink &>(*sink_of(gc, dpi));
    // The reference pixel's centre, in fractions.
    const auto ref_x = static_cast<float>((kd::Figure_Stamps::Reference + 0.5) / places.width);
    const auto ref_y = static_cast<float>((kd::Figure_Stamps::Reference + 0.5) / places.height);
    kd::Figure_Stamps stamps(image);
    for (std::size_t i = 0; i < n; ++i) {
        // The place is rounded to a whole pixel, so each copy has the same position within its
        // pixel as the recorded figure.
        const QPoint pixel(static_cast<int>(places.column(x[i])),
                           static_cast<int>(places.row(y[i])));
        if (stamps.copy(looks[i], pixel))
            continue;
        stamps.begin();
        {
            // The destructor ends the redirection even when the callback throws; otherwise later
            // drawings would go to a recorder that no longer exists.
            struct Recording {
                Recording(kd::Sink &sink, Window target, double dpi) {
                    st().recording = &sink;
                    st().recorded_target = target;
                    st().recorded_dpi = dpi;
                }
                ~Recording() { st().recording = nullptr; }
            } recording(stamps.recorder(), gc.target, dpi);
            // The callback gets the reference point instead of the real place, so it must draw
            // relative to the coordinates it is handed.
            figure(gc, i, ref_x, ref_y);
        }
        // Drawn directly when the recording could not be used. The recording scope has closed by
        // now, so this drawing reaches the image.
        if (!stamps.end(looks[i], pixel))
            figure(gc, i, x[i], y[i]);
    }
}

namespace {
// While on, it keeps what the text calls draw, with the place in fractions of the target.
struct Text_Record {
    bool on = false;
    std::vector<Drawn_Text> texts;
};
Text_Record &text_record() {
    static Text_Record r;
    return r;
}

// The program's ordinary texts are Latin-1, one byte to a character; the utf8 variants pass true.
QString text_of(std::string_view text, bool utf8) {
    return utf8 ? QString::fromUtf8(text.data(), static_cast<int>(text.size()))
                : QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

// The common path of the text calls. The point is the top left corner of the text, and a positive
// rotation turns it counter-clockwise about that corner.
void draw_any_text(Graphics_Context &gc, std::string_view text, float x, float y, int colour,
                   int background, bool utf8) {
    double dpi;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    const Font_Data f = font_data(gc.font);
    // Recorded after the check of the target, so a text that had nowhere to go does not appear in
    // the record.
    if (text_record().on)
        text_record().texts.push_back({text_of(text, utf8).toStdString(), x, y, colour, f});
    const QFont q = qfont(f, dpi);
    const QFontMetricsF m(q);
    const QString t = text_of(text, utf8);
    const QPointF top_left = at(*s, x, y);
    const double a = f.rotation * M_PI / 180;
    // The baseline lies one ascent below the top edge, turned with the text.
    const QPointF base(top_left.x() + m.ascent() * std::sin(a),
                       top_left.y() + m.ascent() * std::cos(a));
    // A negative colour means no background. The box is as wide as the text and as high as a line,
    // turned with it: at 90 degrees its corners are (x, y), (x, y-w), (x+h, y-w) and (x+h, y).
    if (background >= 0) {
        const double w = m.horizontalAdvance(t), h = m.height();
        const QPointF r[4] = {top_left,
                              {top_left.x() + w * std::cos(a), top_left.y() - w * std::sin(a)},
                              {top_left.x() + w * std::cos(a) + h * std::sin(a),
                               top_left.y() - w * std::sin(a) + h * std::cos(a)},
                              {top_left.x() + h * std::sin(a), top_left.y() + h * std::cos(a)}};
        s->polygon(r, 4, background);
    }
    // The face belongs to the sink, which other drawing code shares, so it is put back after the
    // text.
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
    width = height = 0;
    kd::Sink *s = sink_of(gc, dpi);
    if (!s)
        return;
    // Uses the same font and resolution as the drawing, so the extent fits what draw_any_text puts
    // out. It is a fraction of the target's size, and rotation is not taken into account.
    const QFontMetricsF m(qfont(font_data(gc.font), dpi));
    width = static_cast<float>(m.horizontalAdvance(text_of(text, utf8)) / s->size().width());
    height = static_cast<float>(m.height() / s->size().height());
}
} // namespace

void draw_text(Graphics_Context &gc, std::string_view text, float x, float y, int colour,
               int background) {
    draw_any_text(gc, text, x, y, colour, background, false);
}

void draw_text_utf8(Graphics_Context &gc, std::string_view text, float x, float y, int colour) {
    draw_any_text(gc, text, x, y, colour, -1, true);
}

void text_extent(Graphics_Context &gc, std::string_view text, float &width, float &height) {
    any_text_extent(gc, text, width, height, false);
}

void text_extent_utf8(Graphics_Context &gc, std::string_view text, float &width, float &height) {
    any_text_extent(gc, text, width, height, true);
}

void record_texts(bool on) {
    // Switching on or off empties the list, so the texts must be read before recording is switched
    // off.
    text_record().on = on;
    text_record().texts.clear();
}

// Refers to the live list, which the next recorded text or a call of record_texts changes.
const std::vector<Drawn_Text> &recorded_texts() {
    return text_record().texts;
}

void point_to_portion(Window window, int ix, int iy, float &x, float &y) {
    // At least 1, so a window that is gone does not divide by zero. Pixel 200 in a width of 800
    // becomes 0.25.
    const int w = std::max(1, window_width(window)), h = std::max(1, window_height(window));
    x = static_cast<float>(ix) / w;
    y = static_cast<float>(iy) / h;
}

// Makes a white image that can be drawn on like a window. Sizes below 1 become 1.
Window create_bitmap(int width, int height) {
    Object o;
    o.image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    o.image.fill(Qt::white);
    const int id = new_object(std::move(o));
    // The sink is made only now because it keeps the address of the image. Made before the move
    // into the map, it would point into the emptied local object.
    Object &b = st().objects[id];
    b.sink = std::make_unique<kd::Image_Sink>(&b.image);
    return id;
}

Graphics_Context bitmap_context(Window bitmap) {
    return start_direct_draw(bitmap);
}

// Writes a BMP file; false for a handle without an image, such as a pen, and when the file cannot
// be written.
bool save_bitmap(Window bitmap, std::string_view file) {
    const Object *b = obj(bitmap);
    return b && !b->image.isNull() && b->image.save(qs(file), "BMP");
}

bool save_window_bitmap(Window window, std::string_view file) {
    Win *x = win(window);
    // Saves the pane's canvas, without the frame, menu or bars. A scroll window has no pane and
    // gives false.
    return x && x->pane && x->pane->canvas().save(qs(file), "BMP");
}

bool start_print(Graphics_Context &gc, std::string_view pdf_file) {
    State &s = st();
    s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    s.printer->setPageOrientation(QPageLayout::Landscape);
    // With a file name the pages go to a PDF without a question, otherwise the user chooses a
    // printer. Cancelling leaves no print job behind.
    if (!pdf_file.empty()) {
        s.printer->setOutputFormat(QPrinter::PdfFormat);
        s.printer->setOutputFileName(qs(pdf_file));
    } else if (!kd::choose_printer(*s.printer, "Print")) {
        s.printer.reset();
        return false;
    }
    s.print_painter = std::make_unique<QPainter>();
    // The painter fails to start if, for example, the output file cannot be written. Both objects
    // are then released, so no half-open job remains.
    if (!s.print_painter->begin(s.printer.get())) {
        s.print_painter.reset();
        s.printer.reset();
        return false;
    }
    // The sink is as large as the printable area at the printer's resolution, so the fractions 0
    // to 1 cover the page inside its margins.
    s.print_sink = std::make_unique<kd::Painter_Sink>(
        s.print_painter.get(),
        s.printer->pageLayout().paintRectPixels(s.printer->resolution()).size());
    gc = Graphics_Context{};
    gc.target = Printer;
    return true;
}

bool end_print(Graphics_Context &gc) {
    State &s = st();
    // Later drawing through this context finds no target and does nothing.
    gc.target = 0;
    if (!s.print_painter)
        return false;
    // Taken down in the order of dependence: the sink uses the painter, and the painter must
    // finish before the printer goes. The result of end tells whether the output was completed.
    s.print_sink.reset();
    const bool ok = s.print_painter->end();
    s.print_painter.reset();
    s.printer.reset();
    return ok;
}

// ---- Mouse, cursors, icons, scroll bars ---------------------------------------------------

void capture_mouse_events(Window window, Mouse_Proc proc, int mask) {
    // A new call replaces both the procedure and the mask; the masks of two calls do not add up.
    if (Win *x = win(window)) {
        x->mouse = std::move(proc);
        x->mask = mask;
    }
}

void release_mouse_events(Window window) {
    if (Win *x = win(window)) {
        x->mouse = nullptr;
        x->mask = 0;
    }
}

Window load_cursor(std::string_view name) {
    Object o;
    const std::string n(lkrn_text::trim(name));
    // An unknown name gives the arrow, so the result is a valid cursor handle in any case.
    o.cursor = QCursor(n == "cross"  ? Qt::CrossCursor
                       : n == "wait" ? Qt::WaitCursor
                       : n == "hand" ? Qt::PointingHandCursor
                                     : Qt::ArrowCursor);
    return new_object(std::move(o));
}

// Affects the drawing pane alone; the menu and the bars keep their own pointer.
void set_cursor(Window window, Window cursor) {
    Win *x = win(window);
    const Object *c = obj(cursor);
    if (x && x->pane && c)
        x->pane->setCursor(c->cursor);
}

Window load_icon(std::string_view name) {
    Object o;
    auto it =
        st().bitmap_files.find(QString::fromStdString(std::string(name)).toLower().toStdString());
    // A name that is not registered gets the style's computer icon, so unlike load_bitmap this
    // does not return 0.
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
    bar->setRange(lo, hi);
    auto *holder = new QWidget();
    auto *lay =
        vertical ? static_cast<QBoxLayout *>(new QHBoxLayout(holder)) : new QVBoxLayout(holder);
    lay->setContentsMargins(0, 0, 0, 0);
    // Takes the pane out without deleting it. Setting another central widget straight away would
    // make the frame delete the present one.
    x->main->takeCentralWidget();
    lay->addWidget(x->pane);
    lay->addWidget(bar);
    x->main->setCentralWidget(holder);
    // Connected after the range is set, so the procedure hears only of later changes. The handle
    // is captured, not the record, since the window may go first.
    QObject::connect(bar, &QScrollBar::valueChanged,
                     [window, proc](int v) { kit::kit_guard([&] { proc(window, v); }); });
}

// ---- Scroll text windows and the clipboard ------------------------------------------------

namespace {

// The marked-text event when a left drag ends with text selected.
class Marking_Filter : public QObject {
public:
    Window window = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        // The editor still gets the release, because every path returns false; the filter only
        // watches.
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        Win *x = win(window);
        if (x && x->drag && x->text && x->text->textCursor().hasSelection()) {
            Mouse_Proc p = x->drag;
            const Window w = window;
            kit::kit_guard([&] { p(Mouse_Text_Marked, 0, 0, 0, 0, w, {}, 0); });
        }
        return false;
    }
};

} // namespace

// Opens a read-only text window with a hidden input line below it, which read_scroll_line shows
// when the program asks for a line. Place and size are fractions of the screen, at least 50 pixels
// each way.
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
    f.setPointSize(points > 0 ? points : 8);
    text->setFont(f);
    auto *input = new QLineEdit();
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
    // Installed on the viewport, because that is where a scrolling editor receives its mouse
    // events.
    text->viewport()->installEventFilter(filter);
    const int sw = kit::screen_width(), sh = kit::screen_height();
    kd::place_window(top,
                     QSize(std::max(50, static_cast<int>(width * sw)),
                           std::max(50, static_cast<int>(height * sh))),
                     static_cast<int>(x * sw), static_cast<int>(y * sh));
    top->show();
    return w;
}

// Converts byte by byte. Byte 0x80 is the euro sign, U+20AC, and becomes E2 82 AC; 0xE9 stays
// U+00E9 and becomes C3 A9. The five bytes with no character give U+FFFD.
std::string utf8_of_windows_1252(std::string_view text) {
    // Windows-1252 0x80-0x9F; the rest of the upper half is Latin-1.
    static constexpr char16_t upper[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        const char32_t c = b >= 0x80 && b < 0xA0 ? upper[b - 0x80] : b;
        // Three bytes are enough for the longest case, since no value in the table is above
        // U+FFFD.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Appends one line without its trailing blanks. The bytes are read as Windows-1252.
void write_scroll_line(Window window, std::string_view line) {
    Win *x = win(window);
    if (!x || !x->text)
        return;
    x->text->appendPlainText(
        QString::fromStdString(utf8_of_windows_1252(line.substr(0, lkrn_text::len_trim(line)))));
    // The colour is laid on the new last line alone, so earlier lines keep theirs when the
    // window's colour changes.
    if (x->coloured) {
        QTextCursor c(x->text->document()->lastBlock());
        // The cursor starts at the beginning of the block; moving with the anchor kept selects the
        // whole line.
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(QColor(x->line_colour & 255, (x->line_colour >> 8) & 255,
                               (x->line_colour >> 16) & 255));
        c.mergeCharFormat(f);
    }
}

// Applies to lines written from now on; what is already in the window stays as it is.
void set_scroll_colour(Window window, int colour) {
    if (Win *x = win(window)) {
        x->line_colour = colour;
        x->coloured = true;
    }
}

void scroll_to_line(Window window, int line) {
    Win *x = win(window);
    if (!x || !x->text)
        return;
    // Lines count from 1 and Qt's blocks from 0; a number below 1 means the first line.
    QTextCursor c(x->text->document()->findBlockByNumber(std::max(line, 1) - 1));
    // Going to the end first makes the view scroll upwards to the line, which then stands at the
    // top with the lines after it visible, as far as the text is long enough.
    x->text->moveCursor(QTextCursor::End);
    x->text->setTextCursor(c);
    x->text->ensureCursorVisible();
}

// Gives the colour of the line's first piece of text, packed as in set_scroll_colour. The result
// is 0 for a missing, empty or uncoloured line, and for black as well.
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

// Waits for a line typed into the window's input field and echoes it into the text. Other events
// are served meanwhile, so menus and windows stay alive during the wait.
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
    // The window may have been destroyed during the wait, so neither x nor the field may be used
    // without a new look-up.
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
        QTextCursor c = x->text->textCursor();
        c.clearSelection();
        // textCursor returns a copy, so the cleared selection takes effect only when the cursor is
        // set again.
        x->text->setTextCursor(c);
    }
}

std::string scroll_text(Window window) {
    Win *x = win(window);
    return x && x->text ? x->text->toPlainText().toStdString() : std::string();
}

// ---- Dialogs ------------------------------------------------------------------------------

void set_dialog_item(Dialog_Item_Type &item, Item_Kind kind, std::string_view text,
                     std::string *buffer, int *value, int id, int width) {
    item.kind = kind;
    item.text = std::string(text);
    // The item does not own the buffer or the value. Both must outlive the dialog, which for a
    // modeless one means until it has closed.
    item.buffer = buffer;
    item.value = value;
    // OK and Cancel have fixed numbers whatever id is passed; dialog_box relies on 2 to leave the
    // variables untouched.
    item.id = kind == Item_Kind::Ok ? IDOK : kind == Item_Kind::Cancel ? 2 : id;
    item.width = width;
    // Cleared so that a record used before does not bring along an old callback or spin range.
    item.proc = nullptr;
    item.spin = false;
}

void set_scroll_bar_item(Dialog_Item_Type &item, int *value, int low, int high, int increment,
                         Dialog_Proc proc, int width) {
    // Must come first, because it clears the callback that is set at the end.
    set_dialog_item(item, Item_Kind::Scroll_Bar, {}, nullptr, value, 0, width);
    item.low = low;
    item.high = high;
    item.increment = increment;
    // The bar starts from the variable when there is one, otherwise from its low end.
    item.position = value ? *value : low;
    item.proc = std::move(proc);
}

namespace {
// The number a spin field starts from (0 when its text holds none).
double spin_value(const std::string &text) {
    return QString::fromLatin1(text.c_str()).trimmed().toDouble();
}
} // namespace

void set_spin_field(Dialog_Item_Type &item, std::string *buffer, double low, double high,
                    double step, int decimals, int width) {
    // A spin field is an edit item with a flag: it keeps its number as text in the buffer and
    // takes its limits from the fields below.
    set_dialog_item(item, Item_Kind::Edit, {}, buffer, nullptr, 0, width);
    item.spin = true;
    item.spin_low = low;
    item.spin_high = high;
    item.spin_step = step;
    item.decimals = decimals;
}

// Carries a changed item record over to its open widget, usually from a callback that got the
// dialog's handle. A closed dialog, an index out of range or an item without a recorded widget is
// passed over.
void update_dialog_item(Window dialog, std::span<Dialog_Item_Type> items, int index) {
    const auto open = st().dialog_widgets.find(dialog);
    if (open == st().dialog_widgets.end() || index < 0 ||
        static_cast<std::size_t>(index) >= open->second.size() ||
        static_cast<std::size_t>(index) >= items.size() || !open->second[index])
        return;
    QWidget *w = open->second[index];
    const Dialog_Item_Type &it = items[index];
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(QString::fromLatin1(it.text.c_str()));
    } else if (auto *n = qobject_cast<QDoubleSpinBox *>(w)) {
        if (it.buffer)
            n->setValue(spin_value(*it.buffer));
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (it.buffer)
            e->setText(qs(*it.buffer));
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        if (it.value)
            c->setChecked(*it.value != 0);
    } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
        if (it.value)
            r->setChecked(*it.value == it.id);
    } else if (auto *b = qobject_cast<QScrollBar *>(w)) {
        // Without this, setting the value would signal a change and run the bar's callback, which
        // may be the very one that is calling here.
        const QSignalBlocker quiet(b);
        b->setValue(it.position);
    }
}

namespace {

// The items given a place move to a grid of their own, below the flowed ones and above the
// button row: one grid row for each y used and one column for each x, in order.
void place_items(std::span<Dialog_Item_Type> items, const std::vector<QWidget *> &widgets,
                 QVBoxLayout *lay) {
    std::set<int> xs, ys;
    // The sets sort the places used and drop duplicates. A negative x or y means the item stays in
    // the flowed form.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (widgets[i] && items[i].x >= 0 && items[i].y >= 0) {
            xs.insert(items[i].x);
            ys.insert(items[i].y);
        }
    if (xs.empty())
        return;
    // The rank of a value in its set is its row or column: y values 10, 30 and 70 become rows 0, 1
    // and 2, so gaps between them make no empty rows.
    const auto index = [](const std::set<int> &s, int v) {
        return static_cast<int>(std::distance(s.begin(), s.find(v)));
    };
    auto *grid = new QGridLayout();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QWidget *w = widgets[i];
        if (!w || items[i].x < 0 || items[i].y < 0)
            continue;
        // A widget must leave the layout it was put in before it enters the grid.
        for (int l = 0; l < lay->count(); ++l)
            if (QLayout *sub = lay->itemAt(l)->layout())
                sub->removeWidget(w);
        grid->addWidget(w, index(ys, items[i].y), index(xs, items[i].x));
    }
    // Position 1 lies between the form at 0 and the button row, which moves down.
    lay->insertLayout(1, grid);
}

} // namespace

// Builds the widgets row by row, then either waits for the end (modal) or returns 0 at once. The
// fields work on widgets of their own, and the bound variables change when the dialog ends with a
// button other than Cancel. The items are used by callbacks while it is open, so for a modeless
// dialog the caller's array must live until it closes.
int dialog_box(std::span<Dialog_Item_Type> items, std::string_view title, bool modal,
               Window *window) {
    auto *dlg = new QDialog();
    dlg->setWindowTitle(qs(title));
    auto *lay = new QVBoxLayout(dlg);
    auto *form = new QGridLayout();
    auto *buttons = new QHBoxLayout();
    lay->addLayout(form);
    lay->addLayout(buttons);
    // Callbacks name the dialog by this handle while it is open.
    const Window handle = st().next++;
    std::vector<QWidget *> &widgets = st().dialog_widgets[handle];
    widgets.assign(items.size(), nullptr);
    std::vector<std::function<void()>> store; // copies the fields into their variables
    // The radios bound to one variable are one group, apart from the other groups.
    std::map<int *, QButtonGroup *> radio_groups;
    int row = 0;
    int text_column = 0; // 2 for the value text beside a scroll bar
    // Shared, because the handlers of a modeless dialog still use it after this function has
    // returned. It stays 0 when the dialog is closed without a button.
    auto result = std::make_shared<int>(0);
    auto finish = [dlg, result](int id) {
        *result = id;
        dlg->done(id);
    };
    // The kind of the following item, which decides whether two items share a row; empty after the
    // last one.
    const auto next_kind = [items](std::size_t i) {
        return i + 1 < items.size() ? std::optional<Item_Kind>(items[i + 1].kind) : std::nullopt;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        Dialog_Item_Type &it = items[i];
        const QString text = QString::fromLatin1(it.text.c_str());
        const auto next = next_kind(i);
        switch (it.kind) {
        case Item_Kind::Text:
        case Item_Kind::Bold_Text: {
            auto *l = new QLabel(text);
            if (it.kind == Item_Kind::Bold_Text) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            widgets[i] = l;
            form->addWidget(l, row, text_column);
            // A label in front of a field keeps the row open, so the field lands beside it in
            // column 1.
            const bool field_beside =
                text_column == 0 && (next == Item_Kind::Edit || next == Item_Kind::Scroll_Bar ||
                                     next == Item_Kind::Combo);
            text_column = 0;
            if (!field_beside)
                ++row;
            break;
        }
        case Item_Kind::Edit: {
            if (it.spin) {
                auto *n = new QDoubleSpinBox();
                // The C locale keeps the decimal point, so the text written back can be read by
                // spin_value whatever the user's language.
                n->setLocale(QLocale::c());
                // The decimals come before range and value, because Qt rounds both to the decimals
                // then in force.
                n->setDecimals(it.decimals);
                n->setRange(it.spin_low, it.spin_high);
                n->setSingleStep(it.spin_step);
                if (it.buffer)
                    n->setValue(spin_value(*it.buffer));
                n->setMinimumWidth(n->fontMetrics().horizontalAdvance('0') * (it.width + 4));
                widgets[i] = n;
                form->addWidget(n, row++, 1);
                std::string *b = it.buffer;
                store.push_back([n, b] {
                    if (b)
                        *b = n->cleanText().toStdString();
                });
                break;
            }
            auto *e = new QLineEdit();
            e->setObjectName("edit");
            if (it.buffer)
                e->setText(qs(*it.buffer));
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance('0') * (it.width + 1));
            widgets[i] = e;
            form->addWidget(e, row, 1);
            // A button with a callback stands beside its field.
            if (!(next == Item_Kind::Button && items[i + 1].proc))
                ++row;
            std::string *b = it.buffer;
            store.push_back([e, b] {
                if (b)
                    *b = e->text().toStdString();
            });
            break;
        }
        case Item_Kind::Scroll_Bar: {
            auto *bar = new QScrollBar(Qt::Horizontal);
            bar->setRange(it.low, it.high);
            bar->setSingleStep(it.increment);
            bar->setPageStep(it.increment);
            // The variable wins over a position left in the record. The bar limits the value to
            // its range and the result is read back: with a range of 0 to 10, a value of 15
            // becomes 10 in the record too.
            if (it.value)
                it.position = *it.value;
            bar->setValue(it.position);
            it.position = bar->value();
            bar->setMinimumWidth(bar->fontMetrics().horizontalAdvance('0') * (it.width + 1));
            widgets[i] = bar;
            form->addWidget(bar, row, 1);
            // A text right after the bar shows its value: it goes to column 2 of the same row, and
            // the row ends with that text.
            if (next == Item_Kind::Text || next == Item_Kind::Bold_Text)
                text_column = 2;
            else
                ++row;
            // Connected after the first setValue, so opening the dialog does not run the callback.
            // The position is stored first, for the callback reads it from the item.
            QObject::connect(bar, &QScrollBar::valueChanged, [items, i, handle](int v) {
                items[i].position = v;
                if (items[i].proc)
                    items[i].proc(handle, items, static_cast<int>(i));
            });
            int *v = it.value;
            store.push_back([bar, v] {
                if (v)
                    *v = bar->value();
            });
            break;
        }
        case Item_Kind::Combo: {
            auto *c = new QComboBox();
            for (const std::string &e : it.entries)
                c->addItem(QString::fromLatin1(e.c_str()));
            // Choices count from 1; a number outside the list leaves the first entry selected.
            if (it.value && *it.value >= 1 && *it.value <= c->count())
                c->setCurrentIndex(*it.value - 1);
            form->addWidget(c, row++, 1);
            int *v = it.value;
            std::string *b = it.buffer;
            store.push_back([c, v, b] {
                if (v)
                    *v = c->currentIndex() + 1;
                if (b)
                    *b = c->currentText().toLatin1().toStdString();
            });
            break;
        }
        case Item_Kind::Check_Box: {
            auto *c = new QCheckBox(text);
            if (it.value)
                c->setChecked(*it.value != 0);
            widgets[i] = c;
            form->addWidget(c, row++, 0, 1, 2);
            int *v = it.value;
            store.push_back([c, v] {
                if (v)
                    *v = c->isChecked() ? 1 : 0;
            });
            break;
        }
        case Item_Kind::Radio: {
            auto *r = new QRadioButton(text);
            r->setAutoExclusive(true);
            if (it.value) {
                // Radios bound to the same variable share a group, created at the first of them,
                // so choosing in one group leaves the others as they are.
                QButtonGroup *&g = radio_groups[it.value];
                if (!g)
                    g = new QButtonGroup(dlg);
                g->addButton(r);
                r->setChecked(*it.value == it.id);
            }
            widgets[i] = r;
            form->addWidget(r, row++, 0, 1, 2);
            int *v = it.value;
            const int id = it.id;
            store.push_back([r, v, id] {
                // Only the checked radio writes its id. If none of the group is checked, the
                // variable keeps its value.
                if (v && r->isChecked())
                    *v = id;
            });
            break;
        }
        case Item_Kind::List: {
            auto *l = new QListWidget();
            l->setObjectName("list");
            l->setFont(QFont("Courier New", 10));
            if (it.choices)
                for (const std::string &c : *it.choices)
                    l->addItem(QString::fromLatin1(c.c_str()));
            if (it.value && *it.value >= 1 && *it.value <= l->count())
                l->setCurrentRow(*it.value - 1);
            form->addWidget(l, row++, 0, 1, 2);
            int *v = it.value;
            store.push_back([l, v] {
                // With no row selected the variable is left unchanged.
                if (v && l->currentRow() >= 0)
                    *v = l->currentRow() + 1;
            });
            break;
        }
        case Item_Kind::Ok:
        case Item_Kind::Cancel:
        case Item_Kind::Button: {
            auto *b = new QPushButton(text.isEmpty() ? (it.kind == Item_Kind::Ok ? "OK" : "Cancel")
                                                     : text);
            // Enter in a field then presses OK and not some other button.
            b->setAutoDefault(it.kind == Item_Kind::Ok);
            widgets[i] = b;
            // A button with proc works on the open dialog: it sits in the form, beside the field
            // before it if there is one, and does not end the dialog.
            if (it.kind == Item_Kind::Button && it.proc) {
                b->setAutoDefault(false);
                const bool beside = i > 0 && items[i - 1].kind == Item_Kind::Edit;
                form->addWidget(b, row++, beside ? 2 : 0);
                QObject::connect(b, &QPushButton::clicked, [items, i, handle] {
                    if (items[i].proc)
                        items[i].proc(handle, items, static_cast<int>(i));
                });
                break;
            }
            buttons->addWidget(b);
            const int id = it.id;
            // A button with a callback stands in the button row but also leaves the dialog open;
            // the others end it with their id.
            if (it.callback)
                QObject::connect(b, &QPushButton::clicked, [cb = it.callback] { cb(); });
            else
                QObject::connect(b, &QPushButton::clicked, [finish, id] { finish(id); });
            break;
        }
        }
    }
    place_items(items, widgets, lay);
    // Holds its own copy of the list, since the modeless case calls it after the local one is
    // gone.
    auto write_back = [store] {
        for (const auto &s : store)
            s();
    };
    if (!modal) {
        // Recorded as a window, so that window_exists, set_window_title and destroy_window accept
        // the dialog's handle.
        Win &rec = st().windows[handle];
        rec.top = dlg;
        if (window)
            *window = handle;
        // The fields are copied while their widgets still exist; only then are the widget list and
        // the window given up.
        QObject::connect(dlg, &QDialog::finished, [handle, write_back, result](int) {
            if (*result != 2 && *result != 0)
                write_back();
            st().dialog_widgets.erase(handle);
            destroy_window(handle);
        });
        dlg->resize(kd::opening_size(dlg));
        dlg->show();
        return 0;
    }
    QEventLoop loop;
    QObject::connect(dlg, &QDialog::finished, &loop, &QEventLoop::quit);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->resize(kd::opening_size(dlg));
    dlg->show();
    // The dialog has its own loop, so this call returns only when it is finished, while timers and
    // repaints go on.
    kd::run_loop(loop);
    // Cancel (2) and closing without a button (0) leave all variables as they were.
    if (*result != 2 && *result != 0)
        write_back();
    st().dialog_widgets.erase(handle);
    dlg->deleteLater();
    // Closing by the title bar or Escape is reported like Cancel.
    return *result == 0 ? 2 : *result;
}

// Runs the event loop for the given time, so handlers of the program may run before it returns. A
// negative time counts as 0.
void serve_events(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(std::max(0, milliseconds), &loop, &QEventLoop::quit);
    kd::run_loop(loop);
}

int message_box(std::string_view text, std::string_view title, int style) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Message_Box;
    r.title = std::string(lkrn_text::trim_right(title));
    r.text = std::string(lkrn_text::trim_right(text));
    // The low four bits of the style choose the buttons and the next four the icon. A button
    // choice other than yes and no gives a box with OK.
    const bool yes_no = (style & 0xF) == MB_YESNO;
    r.buttons = yes_no ? kit::Box_Buttons::Yes_No : kit::Box_Buttons::Ok;
    switch (style & 0xF0) {
    case MB_ICONSTOP:
        r.icon = kit::Box_Icon::Stop;
        break;
    case MB_ICONQUESTION:
        r.icon = kit::Box_Icon::Question;
        break;
    case MB_ICONEXCLAMATION:
        r.icon = kit::Box_Icon::Exclamation;
        break;
    case MB_ICONINFORMATION:
        r.icon = kit::Box_Icon::Information;
        break;
    default:
        r.icon = kit::Box_Icon::None;
    }
    const int b = kit::kit_ask(r).button;
    // Yes is the first button; whatever else ends a yes/no box counts as No.
    return yes_no ? (b == 1 ? IDYES : IDNO) : IDOK;
}

int get_open_file_name(std::string &name, std::string_view title, std::string_view folder,
                       std::span<const File_Filter> filters, int flags) {
    return file_dialog(kit::Ask_Kind::Open_File, name, title, folder, filters, flags);
}

int get_save_file_name(std::string &name, std::string_view title, std::string_view folder,
                       std::span<const File_Filter> filters, int flags) {
    return file_dialog(kit::Ask_Kind::Save_File, name, title, folder, filters, flags);
}

int choose_color(int initial) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Colour;
    r.colour = initial;
    const kit::Kit_Answer a = kit::kit_ask(r);
    // A cancel gives -1, which is no colour, as packed colours are not negative.
    return a.cancelled ? -1 : a.colour;
}

bool choose_font(Font_Data &font, std::string_view title) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Font;
    r.title = title;
    r.font = {font.typeface,  font.points,    font.bold, font.italic,
              font.underline, font.strikeout, 0};
    const kit::Kit_Answer a = kit::kit_ask(r);
    // After a cancel the font stays exactly as it was. The rotation is not part of the dialog and
    // is kept in both cases.
    if (a.cancelled)
        return false;
    font.typeface = a.font.typeface;
    font.points = a.font.points;
    font.bold = a.font.bold;
    font.italic = a.font.italic;
    font.underline = a.font.underline;
    font.strikeout = a.font.strikeout;
    return true;
}

// ---- Programs -----------------------------------------------------------------------------

int spawn(std::string_view command, bool wait) {
    // The command line is split into words here; a caller that has separate words uses
    // spawn_arguments and avoids the splitting.
    const std::vector<std::string> words = lkrn_runtime::command_words(command);
    return spawn_arguments(words, wait);
}

int spawn_arguments(std::span<const std::string> arguments, bool wait) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Process;
    r.arguments.assign(arguments.begin(), arguments.end());
    r.wait = wait;
    const kit::Kit_Answer a = kit::kit_ask(r);
    // A program that could not be run gives -1. Otherwise a waited run gives its exit status, and
    // one not waited for gives 0, which says nothing about how it ends.
    if (a.error != 0)
        return -1;
    return wait ? a.exit_status : 0;
}

} // namespace lkrn_realwin
