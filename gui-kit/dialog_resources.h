// Dialogs by number, as the programs register them in code: caption and fields in tab
// order, with the companion table beside them (check presets, combo and list entries, tab
// pages, ranges, text lengths, edit formats and grids); menus and tool bars by number
// (dialog_resources.cpp). Qt-free, so that a program's resource table reads as a list.
#pragma once

#include <string>
#include <vector>

namespace lkrn_gui_kit {

enum class Field_Kind {
    Label,
    String,
    Real,
    Integer,
    Check_Box,
    Radio, // a radio button; consecutive ones form a group
    Combo,
    List,
    Spin, // integer with arrows
    Push_Button,
    Grid,
    Tab,
    Picture,
    Tree_View,
    Text,      // multi-line text
    Track_Bar, // a slider of integers
    Progress_Bar
};

struct Field_Resource {
    int id = 0;
    Field_Kind kind = Field_Kind::Label;
    std::string text; // label, button or check-box text
};

// One column of a grid: the kind of its cells, its width in characters, its heading, for
// reals the edit format, and for spins the range.
struct Grid_Column {
    Field_Kind kind = Field_Kind::Real;
    int width = 10;
    std::string heading;
    std::string format;
    // The range of a spin column's cells.
    int spin_lo = -2147483647;
    int spin_hi = 2147483647;
};

struct Grid_Resource {
    int field = 0;
    int max_rows = 0;
    std::vector<Grid_Column> columns;
    int label_width = 0; // of the row labels, in characters; 0: none shown
    std::vector<std::string> row_labels;
};

struct Check_Preset {
    int field = 0;
    int state = 0;
};
struct Menu_Entries {
    int field = 0;
    std::vector<std::string> entries;
};
struct Tab_Pages {
    int field = 0;
    std::vector<int> pages; // dialog numbers of the pages
    std::vector<std::string> captions;
};
struct Field_Range {
    int field = 0;
    double lo = 0;
    double hi = 0;
};
struct Field_Length {
    int field = 0;
    int length = 0;
};
struct Field_Format {
    int field = 0;
    std::string format; // "(f10.5)"
};

// A push button that shows a picture (XPM lines) instead of a text.
struct Field_Picture {
    int field = 0;
    const char *const *picture = nullptr;
};

// Fields laid side by side on one line of their own, in field order; push buttons of a row
// stay in it instead of the dialog's button line.
struct Field_Row {
    std::vector<int> fields;
};

// The companion sections "[Checks]", "[Menus]", "[Ranges]", "[Lengths]", "[Grids]" and
// "[Formats]", typed.
struct Dialog_Companion {
    std::vector<Check_Preset> checks;
    std::vector<Menu_Entries> menus;
    std::vector<Tab_Pages> tabs;
    std::vector<Field_Range> ranges;
    std::vector<Field_Length> lengths;
    std::vector<Grid_Resource> grids;
    std::vector<Field_Format> formats;
    std::vector<Field_Row> rows;
    // Fields shown in a fixed-pitch font (texts laid out in columns).
    std::vector<int> fixed_pitch;
    std::vector<Field_Picture> pictures;
    // The push button that Return presses (0: none).
    int default_button = 0;
};

struct Dialog_Resource {
    int number = 0;
    std::string caption;
    std::vector<Field_Resource> fields; // in tab order
    Dialog_Companion companion;
};

// Registers (or replaces) a dialog; WDialogLoad builds it from here.
void register_dialog(Dialog_Resource dialog);
const Dialog_Resource *find_dialog(int number);

// Menus by number: items with their command numbers, texts, status-bar help texts, check
// marks and enabled state; an item with children is a popup, id 0 without text a separator;
// a text "Open\bCtrl+O" carries the item's shortcut after the "\b".
struct Menu_Item {
    int id = 0;
    std::string text;
    std::string help;
    bool checked = false;
    bool enabled = true;
    std::vector<Menu_Item> children;
};
struct Menu_Resource {
    int number = 0;
    std::vector<Menu_Item> items;
};
void register_menu(Menu_Resource menu);
const Menu_Resource *find_menu(int number);

// Tool bars by number: a bitmap strip (PNG or BMP), images button_width pixels wide in
// order, and one command per image (0: a separator, which takes no image). Without a strip
// a button shows its own picture, else the suite's picture of its command in the tool bar's
// set of pictures (tool_pictures.h).
struct Tool_Button {
    int command = 0;
    std::string tooltip;
    // The button's own picture, XPM lines, for a tool bar without a strip.
    const char *const *picture = nullptr;
};
struct Toolbar_Resource {
    int number = 0;
    std::string strip_file;
    int button_width = 16;
    std::vector<Tool_Button> buttons;
    // The set of the suite's pictures the buttons take, by command id ("tks", "vosil" ...);
    // its initialiser lets a tool bar given field by field leave it out.
    std::string pictures = {};
};
// Every tool bar registered so far, in the order of their first registration (the pointers
// hold until the next registration).
std::vector<const Toolbar_Resource *> registered_toolbars();
void register_toolbar(Toolbar_Resource toolbar);
const Toolbar_Resource *find_toolbar(int number);

} // namespace lkrn_gui_kit
