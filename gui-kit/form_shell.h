// The shell of the small windowed tools: a main window whose body is one numbered dialog,
// with its menu, tool bar and status bar; the message loop that hands each message to the
// program until it says stop; the text viewer of a result file, whose loop drops everything
// else; and the menu items, help page and working folder they all build alike
// (form_shell.cpp). A tool's main then reads: register, open, load, loop, close.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"

namespace lkrn_gui_kit {

// WindowOpen's arguments, the status bar's parts (none: no status bar) and the dialog that
// fills the window.
struct Form_Window {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
    int menu = 0;
    std::string title;
    int toolbar = 0;
    std::vector<int> status_parts;
    int dialog = 0;
};

// Opens the main window and loads its dialog; fill puts the first values into the loaded
// dialog before it is shown in the window.
void open_form_window(const Form_Window &window, const std::function<void()> &fill = {});

// One message to act on; false ends the loop.
using Form_Message = std::function<bool(int itype, const lkrn_winteracter::Win_Message &m)>;

// The handlers of a form tool by message: a command of the menu or tool bar (false ends the
// program), a push button and a field change. The close request ends the program; other
// messages are dropped.
struct Form_Handlers {
    std::function<bool(int command)> command;
    std::function<void(int field)> push_button;
    std::function<void(const lkrn_winteracter::Win_Message &m)> field_changed;
};
Form_Message form_dispatch(Form_Handlers handlers);

// The tool's event loop: field changes switched on, each message to handle until it returns
// false, field changes off again.
void run_form_loop(const Form_Message &handle);
// The loop, then the main window closed; the tool's exit status.
int run_form_window(const Form_Message &handle);

// Whose close request ends a text view: only the viewer's own, or any (the main window's
// too, which the view then takes).
enum class View_Ends { Viewer_Close, Any_Close };
// Shows a text file in a child editor titled title and waits until it is closed; every other
// message meanwhile is dropped. False when the file cannot be read (nothing was shown).
bool view_text_file(const std::string &file, const std::string &title,
                    View_Ends ends = View_Ends::Viewer_Close);

// Menu resources item by item: a command with its status-bar help (id 0 without text: a
// separator) and a popup of children.
Menu_Item menu_item(int id, std::string text, std::string help = {});
Menu_Item menu_popup(std::string text, std::vector<Menu_Item> children, std::string help = {});

// The help page of a tool in the suite folder: Help/NAME.chm on Windows, Html/NAME.html
// elsewhere.
std::string tool_help_page(const std::string &suite_folder, char separator, bool windows,
                           const std::string &name);

// The file dialogs leave the chosen file's folder as the working one.
void enter_folder_of(const std::string &file);
// A file named with its folder on a command line: that folder becomes the working one, as a
// dialog's choice makes it; returns the name made absolute (as given where it has no folder).
std::string enter_folder_named(const std::string &file);

} // namespace lkrn_gui_kit
