// What the records-and-callbacks face's sources share: the windows and objects by handle,
// the main frame, and the helpers every section calls (private to gui-kit/).
#pragma once

#include "gui-kit/realwin.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"

namespace lkrn_realwin::detail {

namespace kit = lkrn_gui_kit;
namespace kd = lkrn_gui_kit::detail;

// Pens, brushes, fonts, bitmaps, cursors and icons.
struct Object {
    int colour = 0;
    int width = 1;
    int style = 0;
    Font_Data font;
    QImage image;
    std::unique_ptr<kd::Image_Sink> sink;
    QCursor cursor;
    QIcon icon;
};

class Main_Frame;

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
    int line_colour = 0;
    bool coloured = false; // a colour was set: each line then carries its own
    int mask = 0;
    Window brush = 0;
    // A left or right press: where, and whether it became a drag.
    Qt::MouseButton pressed = Qt::NoButton;
    QPoint start;
    bool dragging = false;
};

struct State {
    std::map<int, Win> windows;
    std::map<int, Object> objects;
    int next = 1;
    Window main = 0;
    std::map<const Menu_Item_Type *, QAction *> menu_actions;
    std::map<const Tool_Bar_Item_Type *, QAction *> tool_actions;
    std::map<std::string, std::string> bitmap_files; // lower-case name to file
    std::vector<std::pair<QLabel *, Status_Item_Type>> status;
    QTimer *status_clock = nullptr;
    QEventLoop *loop = nullptr;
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

constexpr Window Printer = -1;

std::string cut(std::string_view s, std::size_t n);
// The program's text as the windows show it: UTF-8 (a file name in a folder "März"), bytes
// that are no UTF-8 as Latin-1; qs without the trailing blanks. Read back with toStdString.
QString qt_text(std::string_view s);
QString qs(std::string_view s);
State &st();
Win *win(Window w);
Object *obj(Window o);
int new_object(Object o);
int brush_colour(Window brush);
void repaint(Window w);
void deliver(Window w, int event, QPoint a, QPoint b, const Box &box, Qt::KeyboardModifiers keys);
void hook_mouse(Window w, kd::Pane *pane);
QAction *build_action(QWidget *parent, Menu_Item_Type &item, Window w);
void build_menu(QWidget *parent, std::span<Menu_Item_Type> items, Window w);
QIcon tool_icon(const Tool_Bar_Item_Type &t);
void run_command(Window w, int id);
void refresh_status();
// The sink and the resolution of a drawing's target.
kd::Sink *sink_of(const Graphics_Context &gc, double &dpi);
QPointF at(kd::Sink &s, float x, float y);
QFont qfont(const Font_Data &f, double dpi);
std::string filter_text(std::span<const File_Filter> filters);
int file_dialog(kit::Ask_Kind kind, std::string &name, std::string_view title,
                std::string_view folder, std::span<const File_Filter> filters, int flags);

class Main_Frame : public QMainWindow {
public:
    Window handle = 0;

protected:
    void closeEvent(QCloseEvent *e) override {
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

class Plain_Window : public QWidget {
public:
    Window handle = 0;

protected:
    void closeEvent(QCloseEvent *) override {
        const Window h = handle;
        QTimer::singleShot(0, [h] { destroy_window(h); });
    }
};

} // namespace lkrn_realwin::detail
