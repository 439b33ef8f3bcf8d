/*
 * Runs a tool's main window on top of the lkrn_winteracter calls. A window is opened with its
 * dialog, then a loop fetches messages and passes each to a handler until one returns false;
 * form_dispatch builds such a handler from separate callbacks. The text viewer runs a loop of its
 * own on the same message source, so the main handler sees nothing while it is open. The remaining
 * functions build menu items and help paths and change the working folder.
 */
#include "gui-kit/form_shell.h"

#include <filesystem>

namespace lkrn_gui_kit {

namespace w = lkrn_winteracter;

void open_form_window(const Form_Window &window, const std::function<void()> &fill) {
    w::WindowOpen(window.x, window.y, window.width, window.height, window.menu, window.title,
                  window.toolbar);
    if (!window.status_parts.empty())
        w::WindowStatusBarParts(window.status_parts);
    w::WDialogLoad(window.dialog);
    if (fill)
        fill();
    w::WDialogShowInWindow();
}

// The handlers are moved into the returned function, which therefore does not depend on the
// caller's object. Any handler may be empty: its message is then ignored and the loop goes on.
Form_Message form_dispatch(Form_Handlers h) {
    return [h = std::move(h)](int itype, const w::Win_Message &m) {
        switch (itype) {
        case w::MenuSelect:
            return !h.command || h.command(m.value1);
        case w::PushButton:
            if (h.push_button)
                h.push_button(m.value1);
            return true;
        case w::FieldChanged:
            if (h.field_changed)
                h.field_changed(m);
            return true;
        case w::CloseRequest:
            return false;
        default:
            return true;
        }
    };
}

void run_form_loop(const Form_Message &handle) {
    w::WMessageEnable(w::FieldChanged, 1);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (!handle(itype, m))
            break;
    }
    w::WMessageEnable(w::FieldChanged, 0);
}

int run_form_window(const Form_Message &handle) {
    run_form_loop(handle);
    w::WindowClose();
    return 0;
}

bool view_text_file(const std::string &file, const std::string &title, View_Ends ends) {
    const int handle = w::WEditFile(file, 0, title);
    // A negative handle means that no viewer was opened, so there is nothing to wait for or close.
    if (handle < 0)
        return false;
    while (w::WindowExists(handle)) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (itype == w::CloseRequest && (ends == View_Ends::Any_Close || m.win == handle))
            break;
    }
    w::WindowCloseChild(handle);
    return true;
}

Menu_Item menu_item(int id, std::string text, std::string help) {
    Menu_Item i;
    i.id = id;
    i.text = std::move(text);
    i.help = std::move(help);
    return i;
}

Menu_Item menu_popup(std::string text, std::vector<Menu_Item> children, std::string help) {
    Menu_Item i = menu_item(0, std::move(text), std::move(help));
    i.children = std::move(children);
    return i;
}

std::string tool_help_page(const std::string &suite_folder, char separator, bool windows,
                           const std::string &name) {
    const std::string s(1, separator);
    // For folder /suite, separator / and name Tool this gives /suite/Html/Tool.html off Windows.
    return windows ? suite_folder + s + "Help" + s + name + ".chm"
                   : suite_folder + s + "Html" + s + name + ".html";
}

void enter_folder_of(const std::string &file) {
    const auto parent = std::filesystem::path(file).parent_path();
    // A bare file name has no parent, and the working folder then stays as it is.
    if (!parent.empty())
        w::IOsDirChange(parent.string());
}

std::string enter_folder_named(const std::string &file) {
    std::error_code ec;
    const std::filesystem::path named(file);
    // Resolved before the folder changes, since a relative name would afterwards point elsewhere.
    // From /a, the name b/c.txt enters /a/b and returns /a/b/c.txt.
    const std::filesystem::path whole = std::filesystem::absolute(named, ec);
    if (!named.has_parent_path() || ec)
        return file;
    enter_folder_of(whole.string());
    return whole.string();
}

} // namespace lkrn_gui_kit
