/*
 * Forwards each screen request to a function held in one process-wide table, and answers by itself
 * when that entry is empty. install fills the table, normally before the first request; later
 * calls look the entry up again, so a new table takes effect at once. The dialog width travels
 * beside the table, because the dialog_box entry has no parameter for it.
 */
#include "plotter-older/core/seam.h"

#include <utility>

namespace curvista_seam {

namespace {
Seam &table() {
    // Built at the first call, so a request made during static initialisation still finds a valid,
    // empty table.
    static Seam s;
    return s;
}
} // namespace

// The reference is to the live table: a caller can replace one entry and leave the others.
Seam &seam() {
    return table();
}

void install(Seam t) {
    table() = std::move(t);
}

int message_box(std::string_view text, std::string_view title, int style) {
    // Without a screen a yes/no question is answered yes and other styles OK, so callers carry on.
    if (!table().message_box)
        return (style & MB_YESNO) ? IDYES : IDOK;
    return table().message_box(text, title, style);
}

int open_file_name(std::string &name, std::string_view title, std::string_view folder,
                   std::span<const File_Filter> filters, int flags) {
    return table().open_file_name ? table().open_file_name(name, title, folder, filters, flags) : 0;
}

int save_file_name(std::string &name, std::string_view title, std::string_view folder,
                   std::span<const File_Filter> filters, int flags) {
    return table().save_file_name ? table().save_file_name(name, title, folder, filters, flags) : 0;
}

int dialog_box(std::span<Dialog_Item> items, std::string_view title) {
    return table().dialog_box ? table().dialog_box(items, title) : Dialog_Cancel;
}

namespace {
int &width_now() {
    static int w = 0;
    return w;
}
} // namespace

int dialog_box(std::span<Dialog_Item> items, std::string_view title, int width) {
    // The earlier width is put back afterwards, so a dialog opened from another's callback does
    // not lose the outer one's width.
    const int kept = std::exchange(width_now(), width);
    const int pressed = dialog_box(items, title);
    width_now() = kept;
    return pressed;
}

int dialog_width() {
    return width_now();
}

int modeless_box(std::span<Dialog_Item> items, std::string_view title) {
    return table().modeless_box ? table().modeless_box(items, title) : 0;
}

int choose_color(int initial, std::string_view title) {
    // -1 rather than 0, because 0 is a colour: black.
    return table().choose_color ? table().choose_color(initial, title) : -1;
}

int create_text_window(std::string_view title, float x, float y, float width, float height,
                       std::string_view typeface, int points) {
    return table().create_text_window
               ? table().create_text_window(title, x, y, width, height, typeface, points)
               : 0;
}

void text_window_line(int window, std::string_view line) {
    if (table().text_window_line)
        table().text_window_line(window, line);
}

bool window_exists(int window) {
    // Handle 0 means that no window was made, so it is answered without asking the entry.
    return window != 0 && table().window_exists && table().window_exists(window);
}

void destroy_window(int window) {
    if (table().destroy_window)
        table().destroy_window(window);
}

void set_foreground(int window) {
    if (table().set_foreground)
        table().set_foreground(window);
}

int create_font(const Font_Description &font) {
    return table().create_font ? table().create_font(font) : 0;
}

Font_Description font_data(int font) {
    return table().font_data ? table().font_data(font) : Font_Description{};
}

void redraw() {
    if (table().redraw)
        table().redraw();
}

void update_menus() {
    if (table().update_menus)
        table().update_menus();
}

void refresh_file_infos() {
    if (table().refresh_file_infos)
        table().refresh_file_infos();
}

void reinitialisation() {
    if (table().reinitialisation)
        table().reinitialisation();
}

} // namespace curvista_seam
