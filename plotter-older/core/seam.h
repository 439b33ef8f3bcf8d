// How the older plotter's Qt-free folders reach the screen: one table of functions that main
// fills from the GUI kit and tests fill with capturing stubs (seam.cpp). An entry left empty
// does nothing and answers as a cancelled or first-button request would. The data-file,
// result-file and operations folders call these, never the kit.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_seam {

// Message-box styles and answers, with the kit's values.
inline constexpr int MB_OK = 0;
inline constexpr int MB_YESNO = 4;
inline constexpr int MB_ICONSTOP = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONEXCLAMATION = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// File dialogs: flags as the kit takes them.
inline constexpr int OFN_PATHMUSTEXIST = 2048;
inline constexpr int OFN_FILEMUSTEXIST = 4096;
inline constexpr int OFN_CREATEPROMPT = 8192;

struct File_Filter {
    std::string name;
    std::string pattern; // "*.dat;*.xy"
};

// A font of the kit as the settings and plot files describe it.
struct Font_Description {
    std::string typeface;
    int points = 0;
    bool italic = false, underline = false, strikeout = false, bold = false;
    float rotation = 0;
};

// One item of a modal dialog, as the kit builds them: texts, edit fields bound to a text, check
// boxes and radio buttons bound to an int (a radio sets it to its id), OK and Cancel, and
// buttons that close the dialog returning their id (above 2). A button with a callback runs it
// and leaves the dialog open; a horizontal scroll bar over low..high keeps its position in the
// item while the dialog is open, calls its callback at every move and hands the position to
// *value on OK.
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
struct Dialog_Item;
// The callback gets the items and the index of the one that moved or was pressed; the items it
// changes (texts, edit buffers, bar positions) are shown again at once. The result is unused.
using Dialog_Proc = std::function<int(std::span<Dialog_Item> items, int index)>;
struct Dialog_Item {
    Item_Kind kind = Item_Kind::Text;
    std::string text;
    std::string *buffer = nullptr;
    int *value = nullptr;
    int id = 0;
    int width = 20;
    // A combo box's entries; value holds the one chosen (1 the first), buffer its text.
    std::vector<std::string> entries = {};
    // List boxes: the entries; *value is the selected one, from 1.
    const std::vector<std::string> *choices = nullptr;
    int low = 0, high = 100, increment = 1, position = 0;
    Dialog_Proc proc = nullptr;
    // An edit field shown with a spin over spin_low..spin_high; its text is still read back
    // as typed.
    bool spin = false;
    double spin_low = 0, spin_high = 0, spin_step = 1;
    int decimals = 0;
    // Place in dialog units where the dialog gives one; -1 leaves it to the kit.
    int x = -1, y = -1;
};
inline constexpr int Dialog_Ok = 1;
inline constexpr int Dialog_Cancel = 2;

struct Seam {
    // The answer (IDOK, IDYES or IDNO).
    std::function<int(std::string_view text, std::string_view title, int style)> message_box;
    // 1 with the chosen name in name, 0 when cancelled.
    std::function<int(std::string &name, std::string_view title, std::string_view folder,
                      std::span<const File_Filter> filters, int flags)>
        open_file_name;
    std::function<int(std::string &name, std::string_view title, std::string_view folder,
                      std::span<const File_Filter> filters, int flags)>
        save_file_name;
    // A modal dialog: Dialog_Ok with the bound variables filled, Dialog_Cancel leaving them.
    std::function<int(std::span<Dialog_Item> items, std::string_view title)> dialog_box;
    // A box left on screen while work goes on: its window handle, 0 when none was made.
    std::function<int(std::span<Dialog_Item> items, std::string_view title)> modeless_box;
    // The system colour dialog: the colour (r + 256 g + 65536 b), -1 when cancelled.
    std::function<int(int initial, std::string_view title)> choose_color;
    // Scroll text windows placed in fractions of the screen; their handles are the kit's.
    std::function<int(std::string_view title, float x, float y, float width, float height,
                      std::string_view typeface, int points)>
        create_text_window;
    std::function<void(int window, std::string_view line)> text_window_line;
    std::function<bool(int window)> window_exists;
    std::function<void(int window)> destroy_window;
    std::function<void(int window)> set_foreground;
    // Fonts: a handle, and what the kit holds for one.
    std::function<int(const Font_Description &)> create_font;
    std::function<Font_Description(int font)> font_data;
    // The plot redrawn, the menus and tool bars brought in line, the file-information window
    // refreshed when it is open.
    std::function<void()> redraw;
    std::function<void()> update_menus;
    std::function<void()> refresh_file_infos;
    // The full reset, for the readers that need one.
    std::function<void()> reinitialisation;
};

// The table in force; install replaces it whole.
Seam &seam();
void install(Seam table);

// The calls, each through its entry.
int message_box(std::string_view text, std::string_view title, int style = MB_OK);
int open_file_name(std::string &name, std::string_view title, std::string_view folder,
                   std::span<const File_Filter> filters, int flags = OFN_FILEMUSTEXIST);
int save_file_name(std::string &name, std::string_view title, std::string_view folder,
                   std::span<const File_Filter> filters, int flags = OFN_CREATEPROMPT);
int create_text_window(std::string_view title, float x, float y, float width, float height,
                       std::string_view typeface = "courier", int points = 8);
int dialog_box(std::span<Dialog_Item> items, std::string_view title);
// The same, the dialog width in dialog units given; dialog_width() holds it while it is open
// (0 otherwise).
int dialog_box(std::span<Dialog_Item> items, std::string_view title, int width);
int dialog_width();
int modeless_box(std::span<Dialog_Item> items, std::string_view title);
int choose_color(int initial, std::string_view title);
void text_window_line(int window, std::string_view line);
bool window_exists(int window);
void destroy_window(int window);
void set_foreground(int window);
int create_font(const Font_Description &font);
Font_Description font_data(int font);
void redraw();
void update_menus();
void refresh_file_infos();
void reinitialisation();

} // namespace curvista_seam
