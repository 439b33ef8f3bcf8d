// The kit face of the older plotter and the supercell program: records and callbacks. Menus,
// tool bars and status bars are arrays of records that the program fills and the kit keeps
// referring to; the main window sends every command to one callback (rw_control); drawing
// places in fractions of the client area, x to the right and y downwards; mouse routines get
// event codes under a mask; item-built dialogs bind their fields to the program's variables.
// Colours are r + 256 g + 65536 b. Implemented in realwin.cpp over Qt.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/kit_seam.h"

namespace lkrn_realwin {

// A window, a bitmap, a pen, a brush, a font, a cursor or an icon of the kit; 0 is none.
using Window = int;

// ---- Start and message loop ---------------------------------------------------------------
void initialize_realwin(int argc = 0, char **argv = nullptr);
// Serves the windows until the main window is destroyed; the stop exception of a callback
// ends it and is thrown again from here.
void realwin_loop();

// ---- Menus --------------------------------------------------------------------------------
inline constexpr int MF_ENABLED = 0;
inline constexpr int MF_GRAYED = 1;
inline constexpr int MF_CHECKED = 8;
inline constexpr int MF_POPUP = 16;
inline constexpr int MF_SEPARATOR = 2048;

struct Menu_Item_Type {
    std::string label;       // 128 characters at most; "&" marks the mnemonic
    std::string status_text; // 128 at most
    std::string accelerator; // 16 at most: "ctrl+f", "alt+shift+x"
    Menu_Item_Type *children = nullptr;
    int child_count = 0;
    int command_id = 0;
    int flags = 0;
};

// Every argument but the record is optional; texts are cut at 128 characters (the
// accelerator at 16); children make the record a popup (flags + 16).
void set_menu_item(Menu_Item_Type &item, std::optional<std::string_view> label = std::nullopt,
                   std::optional<std::string_view> status_text = std::nullopt,
                   std::optional<std::string_view> accelerator = std::nullopt,
                   std::span<Menu_Item_Type> children = {},
                   std::optional<int> command_id = std::nullopt,
                   std::optional<int> flags = std::nullopt);
// State 0 enabled, 1 grey, 8 checked, in the record and in the window's menu.
void update_menu_item(Menu_Item_Type &item, int state);
void change_menu_item_enable(Menu_Item_Type &item, bool enabled);
// A pop-up menu at the pointer; the command chosen (0 when none).
int pop_up_menu(Window window, std::span<Menu_Item_Type> items);
// The commands the kit carries out itself when rw_control leaves them (16385, Exit).
inline constexpr int Exit_Command = 16385;
int realwin_knows_command(int command_id);

// ---- Tool bars ----------------------------------------------------------------------------
inline constexpr int TBSTYLE_BUTTON = 0;
inline constexpr int TBSTYLE_SEP = 1;
inline constexpr int TBSTATE_ENABLED = 4;
inline constexpr int TBSTATE_HIDDEN = 8;

// One image source: the standard small colour images (id 0), or a loaded bitmap.
struct Tool_Bitmap_Type {
    std::string resource;
    int id = -1;
    Window bitmap = 0;
};
struct Tool_Bar_Item_Type {
    Tool_Bitmap_Type *bitmap = nullptr;
    int image = 1;
    int command_id = 0;
    int style = TBSTYLE_BUTTON;
    int state = TBSTATE_ENABLED;
    std::string tooltip; // 128 at most
};

// The program's bitmap resources, by name (matched without regard to case).
void register_bitmap_resource(std::string_view name, std::string_view file);
Window load_bitmap(std::string_view name);
// A bitmap of the suite's picture of a tool-bar command in a set of pictures
// (tool_pictures.h), width x height pixels; 0 when the set has none for the command.
Window tool_picture_bitmap(std::string_view set, int command, int width = 16, int height = 16);
void set_tool_bitmap_item(Tool_Bitmap_Type &item,
                          std::optional<std::string_view> resource = std::nullopt,
                          std::optional<int> id = std::nullopt,
                          std::optional<Window> bitmap = std::nullopt);
void set_toolbar_item(Tool_Bar_Item_Type &item, Tool_Bitmap_Type *bitmap = nullptr,
                      std::optional<int> image = std::nullopt,
                      std::optional<int> command_id = std::nullopt,
                      std::optional<int> style = std::nullopt,
                      std::optional<int> state = std::nullopt,
                      std::optional<std::string_view> tooltip = std::nullopt);
// Replaces the main window's tool bar by these records, in order.
void set_toolbar(std::span<Tool_Bar_Item_Type> items);
void update_toolbar_item(Tool_Bar_Item_Type &item, std::optional<int> state = std::nullopt,
                         std::optional<std::string_view> tooltip = std::nullopt);

// ---- Status bar ---------------------------------------------------------------------------
inline constexpr int Status_Num_Lock = 1;
inline constexpr int Status_Caps_Lock = 2;
inline constexpr int Status_Clock = 4;
inline constexpr int Status_Date = 7;
inline constexpr int Status_Text = 12;
struct Status_Item_Type {
    float width = 0; // fraction of the window's width
    int kind = Status_Text;
    std::string text; // 128 at most
};
void set_status_item(Status_Item_Type &item, float width, int kind, std::string_view text = {});
void set_status_bar(std::span<Status_Item_Type> items);

// ---- Windows ------------------------------------------------------------------------------
// Paint routines get the window to paint; close routines the window being closed. The
// command routine gets the command and three further values; it returns 1 when it handled
// the command, 0 to leave it to the kit.
using Paint_Proc = std::function<int(Window)>;
using Close_Proc = std::function<int(Window)>;
using Command_Proc = std::function<int(int &, int &, int &, int &)>;

// Position and size as fractions of the screen; brush the background colour's brush.
Window create_main_window(std::string_view title, std::span<Menu_Item_Type> menus,
                          std::span<Status_Item_Type> status, std::span<Tool_Bar_Item_Type> toolbar,
                          float x, float y, float width, float height, Window brush,
                          Paint_Proc paint, Close_Proc close, Command_Proc control);
Window main_window();
// A new background and paint routine, then a repaint.
void redefine_window(Window window, Window brush, Paint_Proc paint);
// Repaints through the window's paint routine.
void update_window(Window window);
bool window_exists(Window window);
void destroy_window(Window window);
void set_foreground(Window window);
// Client-area size in pixels.
int window_width(Window window);
int window_height(Window window);
void set_window_title(Window window, std::string_view title);

// ---- Drawing ------------------------------------------------------------------------------
// Style 0 solid, 1 dashed, 2 dotted.
Window create_pen(int colour, int width = 1, int style = 0);
Window create_brush(int colour);
// Point size and attributes; rotation in degrees anticlockwise.
Window create_font(std::string_view typeface, int points, bool italic = false,
                   bool underline = false, bool strikeout = false, bool bold = false,
                   float rotation = 0);
struct Font_Data {
    std::string typeface;
    int points = 0;
    bool italic = false, underline = false, strikeout = false, bold = false;
    float rotation = 0;
};
Font_Data font_data(Window font);
int rgb(int r, int g, int b);

// A drawing on a window, a bitmap or a printed page, in fractions of its area (y down).
struct Graphics_Context {
    Window target = 0;
    Window pen = 0;
    Window brush = 0;
    Window font = 0;
};
// Direct drawing, shown at once; auto-paint records, replaced by the next start_autopaint.
Graphics_Context start_direct_draw(Window window);
void end_direct_draw(Graphics_Context &gc);
Graphics_Context start_autopaint(Window window);
void end_autopaint(Graphics_Context &gc);
void select_pen(Graphics_Context &gc, Window pen);
void select_brush(Graphics_Context &gc, Window brush);
void select_font(Graphics_Context &gc, Window font);
void draw_line(Graphics_Context &gc, float x1, float y1, float x2, float y2);
void draw_polyline(Graphics_Context &gc, std::span<const float> x, std::span<const float> y);
void draw_rectangle(Graphics_Context &gc, float x1, float y1, float x2, float y2);
void fill_rectangle(Graphics_Context &gc, float x1, float y1, float x2, float y2);
void draw_circle(Graphics_Context &gc, float x, float y, float radius);
void fill_polygon(Graphics_Context &gc, std::span<const float> x, std::span<const float> y);
// Draws figure i about (x[i], y[i]) for each i in order, figure(gc, i, x, y) drawing it about
// (x, y) in lines and fills; figures of one look (looks[i]) are the same about the same point.
// On a window or bitmap, each is the figure drawn about a fixed pixel's centre moved by whole
// pixels to its point's pixel: a look drawn once serves every place (the markers of a curve).
void draw_figures(Graphics_Context &gc, std::span<const float> x, std::span<const float> y,
                  std::span<const std::uint64_t> looks,
                  const std::function<void(Graphics_Context &, std::size_t, float, float)> &figure);
// How draw_figures places figures of lines and fills on a context. Where they snap (a window
// or bitmap, drawn neither by exclusive-or nor inside another figure), each is moved whole to
// the pixel its point falls in, the same pixels for every place of a look: a later figure of
// the same look at the same pixel covers an earlier one. Elsewhere each is drawn where it
// stands.
struct Figure_Places {
    bool snap = false;
    double width = 0, height = 0; // device pixels
    // The pixel's column and row a point falls in, where figures snap.
    double column(float x) const { return std::floor(static_cast<double>(x) * width); }
    double row(float y) const { return std::floor(static_cast<double>(y) * height); }
};
Figure_Places figure_places(const Graphics_Context &gc);

// Text whose top left is at (x, y), in the selected font and the colour (background -1:
// none).
void draw_text(Graphics_Context &gc, std::string_view text, float x, float y, int colour,
               int background = -1);
// Width and height of a text in the selected font, as fractions of the area.
void text_extent(Graphics_Context &gc, std::string_view text, float &width, float &height);
// The same for a text in UTF-8 (the programs' own texts are Latin-1 bytes).
void draw_text_utf8(Graphics_Context &gc, std::string_view text, float x, float y, int colour);
void text_extent_utf8(Graphics_Context &gc, std::string_view text, float &width, float &height);
// Tests: the texts drawn while recording is on, in UTF-8, with where and how.
struct Drawn_Text {
    std::string text;
    float x = 0, y = 0;
    int colour = 0;
    Font_Data font;
};
void record_texts(bool on);
const std::vector<Drawn_Text> &recorded_texts();
// The size of what a context draws on, in device pixels (0 when it draws on nothing).
void context_size(const Graphics_Context &gc, int &width, int &height);
// Its resolution in dots per inch: 96 on a window or bitmap, the printer's on a page. Pen
// widths are in pixels of a 96-dpi screen, so a width worked out from the device size is
// divided by resolution / 96 before it makes a pen.
double context_resolution(const Graphics_Context &gc);
// Pixels to fractions of a window's client area.
void point_to_portion(Window window, int ix, int iy, float &x, float &y);

// Off-screen bitmaps.
Window create_bitmap(int width, int height);
Graphics_Context bitmap_context(Window bitmap);
bool save_bitmap(Window bitmap, std::string_view file);
// The window's drawing saved as a bitmap file (.BMP).
bool save_window_bitmap(Window window, std::string_view file);

// Printing: a page of the printer that the system's print dialog chooses (or of a PDF file:
// the one named, or one the dialog offers); false when none started (the dialog cancelled).
bool start_print(Graphics_Context &gc, std::string_view pdf_file = {});
bool end_print(Graphics_Context &gc);

// ---- Mouse, cursors, icons, scroll bars ---------------------------------------------------
inline constexpr int Mouse_Left_Click = 0x200;
inline constexpr int Mouse_Right_Click = 0x800;
inline constexpr int Mouse_Move = 0x1000;
inline constexpr int Mouse_Box_Done = 0x8000;
inline constexpr int Mouse_Text_Marked = 0x20000;
struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // device pixels, x1 <= x2, y1 <= y2
};
// Event, start point, end point, window, box, key state.
using Mouse_Proc = std::function<int(int, int, int, int, int, Window, const Box &, int)>;
// Events outside the mask are not delivered; a left drag draws the rubber band itself.
void capture_mouse_events(Window window, Mouse_Proc proc, int mask);
void release_mouse_events(Window window);
Window load_cursor(std::string_view name); // "arrow", "cross", "wait", "hand"
void set_cursor(Window window, Window cursor);
Window load_icon(std::string_view name);
using Scroll_Proc = std::function<int(Window, int position)>;
void add_scroll_bar(Window window, bool vertical, int lo, int hi, Scroll_Proc proc);

// ---- Scroll text windows and the clipboard ------------------------------------------------
// Placed in fractions of the screen, with a fixed font.
Window create_window(std::string_view title, float x, float y, float width, float height,
                     std::string_view typeface = "courier", int points = 8, Window icon = 0,
                     Mouse_Proc drag = nullptr);
// The line's Windows-1252 bytes are shown as the characters they stand for.
void write_scroll_line(Window window, std::string_view line);
// A Windows-1252 text in UTF-8.
std::string utf8_of_windows_1252(std::string_view text);
// Waits for a line typed into the window and Enter.
void read_scroll_line(Window window, std::string &line);
// The text marked in a scroll window, to the clipboard; then the mark is cancelled.
void copy_to_clipboard(Window window);
void cancel_drag_mark(Window window);
std::string scroll_text(Window window);
// The colour (r + 256 g + 65536 b) of the lines written next; 0 is black.
void set_scroll_colour(Window window, int colour);
// Line n (from 1) of a scroll window at its top; and the colour it was written in.
void scroll_to_line(Window window, int line);
int scroll_line_colour(Window window, int line);

// ---- Dialogs ------------------------------------------------------------------------------
enum class Item_Kind {
    Text,
    Bold_Text,
    Edit,
    Check_Box,
    Radio,
    Ok,
    Cancel,
    Button,
    Combo,
    List,
    Scroll_Bar
};
struct Dialog_Item_Type;
// A callback of an open dialog: the dialog, its items and the index of the item that moved or
// was pressed. The kit ignores the result.
using Dialog_Proc = std::function<int(Window dialog, std::span<Dialog_Item_Type> items, int index)>;
struct Dialog_Item_Type {
    Item_Kind kind = Item_Kind::Text;
    std::string text;
    std::string *buffer = nullptr; // edit fields
    int *value = nullptr;          // check boxes: 0 or 1; radios: the group's choice; scroll bars
    int id = 0;                    // radios: the value they set; buttons: what they return
    int width = 20;                // edit fields, in characters
    // Combo boxes: the entries; *value is the chosen one (1 the first) and *buffer its text.
    std::vector<std::string> entries = {};
    // Buttons: a callback runs when pressed and leaves the dialog open.
    std::function<void()> callback;
    // List boxes (fixed font): the entries; *value is the selected one, from 1.
    const std::vector<std::string> *choices = nullptr;
    // Scroll bars (horizontal): the range and step; the position follows the bar while the
    // dialog is open, and *value takes it when the dialog ends as the other fields do.
    int low = 0, high = 100, increment = 1, position = 0;
    // A button with a callback runs it and leaves the dialog open; a scroll bar calls it at
    // every move, after storing the new position.
    Dialog_Proc proc;
    // An edit field with a spin: the number in *buffer shown with its range, step and
    // decimals; *buffer receives the number's text (C locale) as from a plain field.
    bool spin = false;
    double spin_low = 0, spin_high = 0, spin_step = 1;
    int decimals = 0;
    // A place in dialog units: the placed items of a dialog keep their order of rows (y) and
    // columns (x) below the flowed ones; -1 follows the items before.
    int x = -1, y = -1;
};
// Text items show text; an edit field shows and fills *buffer; a check box *value; a radio
// sets *value to id; OK returns 1, Cancel 2, a button its id.
void set_dialog_item(Dialog_Item_Type &item, Item_Kind kind, std::string_view text = {},
                     std::string *buffer = nullptr, int *value = nullptr, int id = 0,
                     int width = 20);
// A horizontal scroll bar over low..high starting at *value (at low when unbound).
void set_scroll_bar_item(Dialog_Item_Type &item, int *value, int low, int high, int increment = 1,
                         Dialog_Proc proc = nullptr, int width = 20);
// An edit field with a spin over low..high.
void set_spin_field(Dialog_Item_Type &item, std::string *buffer, double low, double high,
                    double step, int decimals, int width = 8);
// Shows items[index] again in the open dialog: a text its text, an edit field its buffer, a
// check box or radio its value, a scroll bar its position. A callback changes an item, then
// calls this.
void update_dialog_item(Window dialog, std::span<Dialog_Item_Type> items, int index);
// Modal: waits and returns the button (the bound variables hold what was typed after OK or
// a button, and are left as they were after Cancel). Modeless: returns 0 at once, with the
// window in *window; the variables are filled when a button closes it.
int dialog_box(std::span<Dialog_Item_Type> items, std::string_view title, bool modal = true,
               Window *window = nullptr);
// Serves the windows for the given time, so that a handler that waits stays responsive.
void serve_events(int milliseconds);

inline constexpr int MB_OK = 0;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_ICONSTOP = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONEXCLAMATION = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// The answer: IDOK, IDYES or IDNO.
int message_box(std::string_view text, std::string_view title, int style = MB_OK);

struct File_Filter {
    std::string name;
    std::string pattern; // "*.dat;*.xy"
};
inline constexpr int OFN_PATHMUSTEXIST = 2048;
inline constexpr int OFN_FILEMUSTEXIST = 4096;
inline constexpr int OFN_CREATEPROMPT = 8192;
// The name is proposed and receives the choice; 0 when cancelled.
int get_open_file_name(std::string &name, std::string_view title, std::string_view folder,
                       std::span<const File_Filter> filters, int flags = OFN_FILEMUSTEXIST);
int get_save_file_name(std::string &name, std::string_view title, std::string_view folder,
                       std::span<const File_Filter> filters, int flags = OFN_CREATEPROMPT);
// The colour chosen, -1 when cancelled.
int choose_color(int initial = 0);
bool choose_font(Font_Data &font, std::string_view title = {});

// ---- Programs -----------------------------------------------------------------------------
// A command: split into words once (quotes group), never handed to a shell. Returns the
// exit status of a waited one, 0 when started without waiting, -1 when it could not start.
int spawn(std::string_view command, bool wait);
int spawn_arguments(std::span<const std::string> arguments, bool wait);

} // namespace lkrn_realwin
