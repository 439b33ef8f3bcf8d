// What the Winteracter face's sources share: the message queue, the windows and the
// dialogs' widgets (private to gui-kit/ and its tests, which find widgets through it).
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPoint>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

#include <functional>

#include "gui-kit/kit_detail.h"
#include "gui-kit/winteracter.h"

namespace lkrn_winteracter::detail {

// Queues a message when its kind is switched on (push buttons, menus, button presses,
// resizes and close requests always are) and wakes WMessage.
void post(int itype, const Win_Message &message);
bool message_enabled(int itype);
// Empties the queue and resets the switches (tests start from a clean kit).
void reset_messages();
// A message queued that ends a wait on a child process: a close of the main window, or one
// the program named (WMessageEndsWait).
bool queued_message_ends_wait();

QMainWindow *main_window();
lkrn_gui_kit::detail::Pane *pane(int handle);
QPlainTextEdit *editor(int handle);
// Tool bars loaded since the kit started, and the tool bar shown at a position.
int toolbar_loads();
QToolBar *toolbar_at(int position);
// The status bar's part labels, in order: of the main window, or of a child window.
std::vector<QWidget *> status_parts(int handle = 0);
// The tool bar of a child window; nullptr when it has none.
QToolBar *child_toolbar(int handle);
// The pixels of a target in the units last set for it.
void units_of_pixel(int kind, int handle, QPoint pixel, float &gx, float &gy);
// A bitmap's picture; nullptr when there is none by that handle.
const QImage *bitmap_image(int handle);
// A hard copy is open: drawing goes to its page.
bool hardcopy_active();
// Forgets the graphics state of a window that is closed.
void forget_target(int kind, int handle);

// The button that closed the last message box, file dialog or print dialog: 1 the first
// (OK, Yes).
int common_exit_button();
void set_common_exit_button(int button);

QDialog *dialog_widget(int dialog);
// Unloads the dialogs shown inside the main window (before the window goes).
void unload_window_dialogs();
// What goes before the main window does: the dialogs' file, above the window's, sets it to
// unload_window_dialogs when it shows a dialog inside the window.
std::function<void()> &before_main_window_closes();
QWidget *field_widget(int dialog, int field);

} // namespace lkrn_winteracter::detail
