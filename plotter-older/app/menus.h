// The older plotter's menu bar: eleven drop-down menus built once from one table, with the
// entries that the settings name (menus.cpp).
#pragma once

#include <span>
#include <string_view>

#include "gui-kit/realwin.h"

namespace curvista_app {

// Fills menu_bar; the settings must have been read.
void menu_definition();
// The record that sends this command id, nullptr when no entry sends it.
lkrn_realwin::Menu_Item_Type *menu_item(int command_id);
// The submenu header with this label, nullptr when none.
lkrn_realwin::Menu_Item_Type *menu_header(std::string_view label);

} // namespace curvista_app
