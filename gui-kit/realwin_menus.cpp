// Menus, tool bars and the status bar of the records-and-callbacks face.
#include "gui-kit/realwin.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/realwin_detail.h"
#include "gui-kit/tool_pictures.h"

namespace lkrn_realwin {

using namespace detail;

// ---- Menus --------------------------------------------------------------------------------

void set_menu_item(Menu_Item_Type &item, std::optional<std::string_view> label,
                   std::optional<std::string_view> status_text,
                   std::optional<std::string_view> accelerator, std::span<Menu_Item_Type> children,
                   std::optional<int> command_id, std::optional<int> flags) {
    item.label = label ? cut(*label, 128) : std::string();
    item.status_text = status_text ? cut(*status_text, 128) : std::string();
    item.accelerator = accelerator ? cut(*accelerator, 16) : std::string();
    // The item only points at the caller's child array, so that array must outlive the item and
    // stay where it is. An empty span gives a null pointer and a count of 0.
    item.children = children.empty() ? nullptr : children.data();
    item.child_count = static_cast<int>(children.size());
    item.command_id = command_id.value_or(0);
    // MF_POPUP follows from the children and need not be passed: absent flags with two children
    // give MF_POPUP alone, and with none they give 0.
    item.flags = flags.value_or(0) | (children.empty() ? 0 : MF_POPUP);
}

// Both bits are replaced together: a state of MF_CHECKED also clears MF_GRAYED, while the other
// flags stay. The record changes even when no action is found. The action is looked up by the
// item's address, so a copy of the item does not reach it.
void update_menu_item(Menu_Item_Type &item, int state) {
    item.flags = (item.flags & ~(MF_GRAYED | MF_CHECKED)) | (state & (MF_GRAYED | MF_CHECKED));
    auto it = st().menu_actions.find(&item);
    if (it == st().menu_actions.end())
        return;
    it->second->setEnabled(!(state & MF_GRAYED));
    // QAction ignores setChecked until it is checkable, so this comes first. The action then stays
    // checkable, which lets a later state without MF_CHECKED remove the mark.
    if (state & MF_CHECKED)
        it->second->setCheckable(true);
    if (it->second->isCheckable())
        it->second->setChecked(state & MF_CHECKED);
}

void change_menu_item_enable(Menu_Item_Type &item, bool enabled) {
    // The present check bit is passed along because update_menu_item would otherwise clear it:
    // disabling a checked item sends MF_CHECKED | MF_GRAYED.
    update_menu_item(item, (item.flags & MF_CHECKED) | (enabled ? 0 : MF_GRAYED));
}

// Blocks in exec until the user picks an item or dismisses the menu. The answer is the picked
// command_id, or 0 after a dismissal, so an item whose own id is 0 looks like no choice.
int pop_up_menu(Window window, std::span<Menu_Item_Type> items) {
    QMenu menu;
    int chosen = 0;
    for (Menu_Item_Type &it : items) {
        QAction *a = menu.addAction(qt_text(it.label));
        a->setSeparator(it.flags & MF_SEPARATOR);
        a->setEnabled(!(it.flags & MF_GRAYED));
        const int id = it.command_id;
        QObject::connect(a, &QAction::triggered, [&chosen, id] { chosen = id; });
    }
    Win *x = win(window);
    menu.exec(x && x->top ? QCursor::pos() : QPoint(0, 0));
    return chosen;
}

int realwin_knows_command(int command_id) {
    return command_id == Exit_Command ? 1 : 0;
}

// ---- Tool bars ----------------------------------------------------------------------------

void register_bitmap_resource(std::string_view name, std::string_view file) {
    // Names are stored in lower case and looked up the same way by load_bitmap and load_icon, so
    // "Open" and "OPEN" share one entry and the later registration wins.
    st().bitmap_files[QString::fromStdString(std::string(name)).toLower().toStdString()] =
        std::string(file);
}

Window load_bitmap(std::string_view name) {
    auto it =
        st().bitmap_files.find(QString::fromStdString(std::string(name)).toLower().toStdString());
    if (it == st().bitmap_files.end())
        return 0;
    Object o;
    o.image = QImage(QString::fromStdString(it->second));
    // A registered file that is missing or not readable as an image gives 0, just like an unknown
    // name.
    if (o.image.isNull())
        return 0;
    return new_object(std::move(o));
}

Window tool_picture_bitmap(std::string_view set, int command, int width, int height) {
    Object o;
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
    // Absent values become -1 for the id and 0 for the bitmap; 0 is also what the bitmap loaders
    // return on failure.
    item.id = id.value_or(-1);
    item.bitmap = bitmap.value_or(0);
}

void set_toolbar_item(Tool_Bar_Item_Type &item, Tool_Bitmap_Type *bitmap, std::optional<int> image,
                      std::optional<int> command_id, std::optional<int> style,
                      std::optional<int> state, std::optional<std::string_view> tooltip) {
    item.bitmap = bitmap;
    item.image = image.value_or(1);
    item.command_id = command_id.value_or(0);
    item.style = style.value_or(TBSTYLE_BUTTON);
    item.state = state.value_or(TBSTATE_ENABLED);
    item.tooltip = tooltip ? cut(*tooltip, 128) : std::string();
}

void set_toolbar(std::span<Tool_Bar_Item_Type> items) {
    Win *m = win(st().main);
    if (!m || !m->main)
        return;
    for (QToolBar *old : m->main->findChildren<QToolBar *>()) {
        m->main->removeToolBar(old);
        // Unparenting takes the old bar out of the frame at once, so another call finds only
        // current bars. Deletion waits for the event loop, since this call may come from a click
        // on one of that bar's own buttons.
        old->setParent(nullptr);
        old->deleteLater();
    }
    // These actions go away with the old bars, so no pointer to them may remain.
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
            a->setToolTip(qt_text(t.tooltip));
            const int id = t.command_id;
            QObject::connect(a, &QAction::triggered, [w, id] { run_command(w, id); });
        }
        a->setVisible(!(t.state & TBSTATE_HIDDEN));
        // The address of the caller's item is the key by which update_toolbar_item finds the
        // button: the array must stay in place while the bar is shown.
        st().tool_actions[&t] = a;
    }
    m->main->addToolBar(bar);
}

void update_toolbar_item(Tool_Bar_Item_Type &item, std::optional<int> state,
                         std::optional<std::string_view> tooltip) {
    if (state)
        item.state = *state;
    if (tooltip)
        item.tooltip = cut(*tooltip, 128);
    auto it = st().tool_actions.find(&item);
    if (it == st().tool_actions.end())
        return;
    it->second->setVisible(!(item.state & TBSTATE_HIDDEN));
    it->second->setToolTip(qt_text(item.tooltip));
}

// ---- Status bar ---------------------------------------------------------------------------

void set_status_item(Status_Item_Type &item, float width, int kind, std::string_view text) {
    item.width = width;
    item.kind = kind;
    item.text = cut(text, 128);
}

void set_status_bar(std::span<Status_Item_Type> items) {
    Win *m = win(st().main);
    if (!m || !m->main)
        return;
    QStatusBar *bar = m->main->statusBar();
    for (auto &[label, item] : st().status) {
        // removeWidget only takes the label off the bar; the label itself still has to be deleted.
        bar->removeWidget(label);
        label->deleteLater();
    }
    st().status.clear();
    for (const Status_Item_Type &it : items) {
        auto *l = new QLabel();
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The width is a fraction of the frame's width at this moment: 0.25 of 800 pixels gives
        // 200. At least one pixel is kept, since a width of 0 would otherwise hide the field.
        l->setFixedWidth(std::max(1, static_cast<int>(std::lround(it.width * m->main->width()))));
        bar->addWidget(l);
        st().status.emplace_back(l, it);
    }
    refresh_status();
    // One timer serves every later set of items, ticking each 30 seconds; the call above spares
    // new labels that wait. The frame owns the timer, so destroy_window resets the pointer when
    // the main window goes.
    if (!st().status_clock) {
        st().status_clock = new QTimer(m->main);
        QObject::connect(st().status_clock, &QTimer::timeout, refresh_status);
        st().status_clock->start(30000);
    }
}

} // namespace lkrn_realwin
