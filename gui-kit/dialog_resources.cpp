/*
 * Keeps dialogs, menus and tool bars in three separate in-memory tables, where registering adds or
 * replaces an entry by number and finding scans linearly for it.
 */
#include "gui-kit/dialog_resources.h"

#include <algorithm>
#include <utility>

namespace lkrn_gui_kit {
namespace {

// One vector per resource type, built on first use, so a dialog and a menu may share number 101.
template <class T> std::vector<T> &table() {
    static std::vector<T> t;
    return t;
}

// A known number is overwritten in its old place, keeping first-registration order; a new one is
// appended, which may move the others.
template <class T> void put(T item) {
    auto &t = table<T>();
    auto it = std::find_if(t.begin(), t.end(), [&](const T &x) { return x.number == item.number; });
    if (it != t.end())
        *it = std::move(item);
    else
        t.push_back(std::move(item));
}

// Null for an unregistered number; otherwise a pointer into the vector, which a later append can
// leave dangling.
template <class T> const T *get(int number) {
    const auto &t = table<T>();
    auto it = std::find_if(t.begin(), t.end(), [&](const T &x) { return x.number == number; });
    return it == t.end() ? nullptr : &*it;
}

} // namespace

void register_dialog(Dialog_Resource dialog) {
    put(std::move(dialog));
}
const Dialog_Resource *find_dialog(int number) {
    return get<Dialog_Resource>(number);
}
void register_menu(Menu_Resource menu) {
    put(std::move(menu));
}
const Menu_Resource *find_menu(int number) {
    return get<Menu_Resource>(number);
}
void register_toolbar(Toolbar_Resource toolbar) {
    put(std::move(toolbar));
}
const Toolbar_Resource *find_toolbar(int number) {
    return get<Toolbar_Resource>(number);
}
std::vector<const Toolbar_Resource *> registered_toolbars() {
    std::vector<const Toolbar_Resource *> out;
    for (const Toolbar_Resource &t : table<Toolbar_Resource>())
        out.push_back(&t);
    return out;
}

} // namespace lkrn_gui_kit
