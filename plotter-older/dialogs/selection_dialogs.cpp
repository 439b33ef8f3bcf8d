/*
 * Builds the check-box dialogs that choose the patterns, detector sections and counters to plot
 * and the columns to save, and turns the ticks into the shared plot parameters. Each dialog works
 * on a local copy of the flags or of the ticks kept from its last OK, with its boxes bound to that
 * copy, so Cancel leaves the trace flags as they were. The file dialogs share store_ticks; the
 * section dialog switches whole blocks of trace flags and, when one section is on, sets the
 * section whose counters the next dialog lists. Section and column ticks live in static states
 * until reset_selection_states drops them.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/operation_dialogs.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using Kind = seam::Item_Kind;
using detail::placed;

namespace {

constexpr int Rows_Per_Column = 20;
constexpr int Sections = 7;
// Section s owns the trace flags (s - 1) * 10 + 1 to s * 10, so section 3 has patterns 21 to 30.
constexpr int Counters = 10;

// Keeps the pattern loops inside the trace table: with 30 patterns, 5 extra ones and a table of
// 32, the file dialogs list 32.
int held() {
    return std::min(cp::NPAT + cp::nb_extra_patterns, cp::trace_pattern.size());
}

// The patterns ticked on OK: the trace flags, the count and the first one (kept when none).
void store_ticks(const std::vector<int> &ticks) {
    int n = 0, first = 0;
    for (int k = 1; k <= static_cast<int>(ticks.size()); ++k) {
        const bool on = ticks[static_cast<std::size_t>(k - 1)] != 0;
        cp::trace_pattern(k) = on;
        // The count rises only for a ticked box, so first takes the lowest ticked number: ticks 0,
        // 1, 1 give n = 2 and first = 2.
        if (on && ++n == 1)
            first = k;
    }
    cp::nb_data_files = n;
    if (first != 0)
        cp::selected_pattern = first;
}

// Rounds up, and gives one column even without patterns so that the dialog keeps a width: 20
// patterns need 1 column, 21 need 2, 45 need 3.
int columns_of(int n) {
    return std::max(1, (n + Rows_Per_Column - 1) / Rows_Per_Column);
}

// The sections' boxes keep the states of the last OK.
struct Section_State {
    // False until the first opening has filled ticks from the section flags; once true, ticks
    // holds one entry per section.
    bool built = false;
    std::vector<int> ticks;
};
Section_State &sections() {
    static Section_State s;
    return s;
}

// The column dialogs keep their boxes until the item count asked changes; the count is
// shared by the two.
struct Column_State {
    // No dialog asks for -1 items, so the first refresh always takes over the new count.
    int item_count = -1;
    bool xy_built = false, y_built = false;
    std::vector<std::string> xy_labels, y_labels;
    std::vector<int> xy_x, xy_y, y_y;
};
Column_State &columns() {
    static Column_State s;
    return s;
}

// Turns flags 1 to n into 0 and 1 in a vector of int, which the check boxes can point to; pattern
// k is at index k - 1, and n has to lie within the trace table.
std::vector<int> trace_states(int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        v[static_cast<std::size_t>(k - 1)] = cp::trace_pattern(k) ? 1 : 0;
    return v;
}

// Drops the kept boxes of both column dialogs when the count differs. With n patterns the X and Y
// dialog passes 3n + 3 and the Y dialog 2n + 3, so 4 patterns give 15 and 11, and going from one
// dialog to the other builds the boxes anew from the trace flags. Reopening the same dialog with
// as many patterns as before keeps its labels and ticks.
void refresh_column_count(int items) {
    Column_State &c = columns();
    if (items != c.item_count) {
        c.item_count = items;
        c.xy_built = c.y_built = false;
    }
}

bool any(const std::vector<int> &v) {
    return std::any_of(v.begin(), v.end(), [](int t) { return t != 0; });
}

} // namespace

// Puts both states back to their defaults, so the next opening of each dialog that uses them reads
// the flags afresh.
void reset_selection_states() {
    sections() = {};
    columns() = {};
}

// Lists each pattern as a bare check box with a separate text beside it, then hands the ticks to
// store_ticks on OK.
void dialog_box_select_files() {
    const int n = held();
    // The boxes hold the addresses of these elements, so the vector must not be resized before the
    // dialog has closed.
    std::vector<int> ticks = trace_states(n);
    std::vector<seam::Dialog_Item> items;
    items.reserve(static_cast<std::size_t>(2 * n + 2));
    int x = 10, y = 0;
    for (int k = 1; k <= n; ++k) {
        // Patterns 21, 41 and so on open a new column at the top; k > 1 keeps the first pattern in
        // the first column.
        if ((k - 1) % Rows_Per_Column == 0 && k > 1) {
            x += 100;
            y = 0;
        }
        y += 10;
        items.push_back(
            placed(Kind::Check_Box, "", x, y, 10, &ticks[static_cast<std::size_t>(k - 1)]));
        items.push_back(placed(Kind::Text, detail::pattern_label(k), x + 10, y, 170));
    }
    // Here x and y are still those of the last pattern, which puts the buttons under the last
    // column: with 45 patterns that row is at x = 210, y = 50, so OK goes to 220, 65 in a dialog
    // 600 wide.
    y += 15;
    items.push_back(placed(Kind::Ok, "OK", x + 10, y, 30));
    items.push_back(placed(Kind::Cancel, "Cancel", x + 60, y, 30));
    const char *title = cp::columns_mode ? "Select columns to plot -" : "Select files to plot -";
    if (seam::dialog_box(items, title, 200 * columns_of(n)) != seam::Dialog_Ok) {
        // Cancel keeps the trace flags and the selected pattern, but the count goes back to NPAT,
        // without the extra patterns.
        cp::files_chosen = false;
        cp::nb_data_files = cp::NPAT;
        return;
    }
    cp::files_chosen = true;
    store_ticks(ticks);
}

// Makes the same choice as dialog_box_select_files, but the check box carries the label itself,
// which halves the items per pattern, and a single chosen pattern can give the plot its title.
void new_dialog_box_select_files() {
    const int n = held();
    std::vector<int> ticks = trace_states(n);
    std::vector<seam::Dialog_Item> items;
    items.reserve(static_cast<std::size_t>(n + 2));
    int x = 10, y = 0;
    for (int k = 1; k <= n; ++k) {
        if ((k - 1) % Rows_Per_Column == 0 && k > 1) {
            x += 125;
            y = 0;
        }
        y += 11;
        items.push_back(placed(Kind::Check_Box, detail::pattern_label(k), x, y, 120,
                               &ticks[static_cast<std::size_t>(k - 1)]));
    }
    y += 20;
    items.push_back(placed(Kind::Ok, "OK", x, y, 30));
    items.push_back(placed(Kind::Cancel, "Cancel", x + 50, y, 30));
    const char *title = cp::columns_mode ? "Select columns to plot -" : "Select files to plot -";
    if (seam::dialog_box(items, title, 150 * columns_of(n)) != seam::Dialog_Ok) {
        cp::files_chosen = false;
        cp::nb_data_files = cp::NPAT;
        return;
    }
    cp::files_chosen = true;
    store_ticks(ticks);
    // Has to follow store_ticks: the test below reads the count just stored, and the title comes
    // from the selected pattern, which is then the one ticked.
    const bool sequential = curvista_hooks::call("sequential_mode", sequential_mode);
    if (cp::nb_data_files == 1 && !sequential)
        cp::title_text = curvista_operations::pattern_file_name(cp::selected_pattern);
}

// Ticks whole sections. The boxes start from the section flags at the first opening and from the
// last accepted ticks afterwards.
void dialog_box_select_sections() {
    Section_State &st = sections();
    if (!st.built) {
        st.ticks.assign(Sections, 0);
        for (int s = 1; s <= Sections && s <= cp::trace_section.size(); ++s)
            st.ticks[static_cast<std::size_t>(s - 1)] = cp::trace_section(s) ? 1 : 0;
        st.built = true;
    }
    // A copy is edited, so Cancel leaves the kept states as they are.
    std::vector<int> ticks = st.ticks;
    std::vector<seam::Dialog_Item> items;
    for (int s = 1; s <= Sections; ++s)
        items.push_back({Kind::Check_Box, "section " + rt::write_fmt("(I2)", {s}), nullptr,
                         &ticks[static_cast<std::size_t>(s - 1)], 0, 100});
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    if (seam::dialog_box(items, "- Select sections to plot - ", 100) == seam::Dialog_Ok) {
        st.ticks = ticks;
        int n = 0;
        for (int s = 1; s <= Sections; ++s) {
            const bool on = ticks[static_cast<std::size_t>(s - 1)] != 0;
            n += on ? 1 : 0;
            if (s <= cp::trace_section.size())
                cp::trace_section(s) = on;
            // Every counter of the section follows its box: section 2 sets patterns 11 to 20, cut
            // short where the trace table ends.
            for (int k = (s - 1) * Counters + 1; k <= s * Counters && k <= cp::trace_pattern.size();
                 ++k)
                cp::trace_pattern(k) = on;
        }
        // A count of 0 is not stored, so detector_mode keeps its earlier value.
        if (n > 0)
            cp::detector_mode = n;
    }
    // From here on the code also runs after Cancel and makes the title again from the stored flags
    // and mode.
    const auto on = [](int s) { return s <= cp::trace_section.size() && cp::trace_section(s); };
    if (cp::detector_mode == 1) {
        for (int s = 1; s <= Sections; ++s)
            if (on(s)) {
                // The lowest section that is on becomes the base for dialog_box_select_detecteurs.
                cp::selected_section = s;
                break;
            }
        cp::title_text = "Section no: " + rt::write_fmt("(I2)", {cp::selected_section});
        cp::write_file_names = true;
    } else if (cp::detector_mode != Sections) {
        // Sections 2, 5 and 7 give the list 2,5,7: the comma goes before each number but the
        // first.
        std::string list;
        for (int s = 1; s <= Sections; ++s)
            if (on(s))
                list += (list.empty() ? "" : ",") + rt::int_text(s);
        cp::title_text = "Sections no: " + list.substr(0, 32);
    } else {
        cp::title_text.clear();
    }
}

// Offers the ten counters of the selected section and writes their ticks back into the trace flags
// of that block.
void dialog_box_select_detecteurs() {
    std::vector<int> ticks(Counters, 0);
    std::vector<seam::Dialog_Item> items;
    // Section 3 gives a base of 20, so the boxes j = 1 to 10 stand for patterns 21 to 30.
    const int base = (cp::selected_section - 1) * Counters;
    for (int j = 1; j <= Counters; ++j) {
        const int k = base + j;
        if (k >= 1 && k <= cp::trace_pattern.size())
            ticks[static_cast<std::size_t>(j - 1)] = cp::trace_pattern(k) ? 1 : 0;
        items.push_back({Kind::Check_Box, "counter " + rt::write_fmt("(I2)", {k}), nullptr,
                         &ticks[static_cast<std::size_t>(j - 1)], 0, 100});
    }
    items.push_back({Kind::Ok, "OK"});
    items.push_back({Kind::Cancel, "Cancel"});
    // Cleared before the dialog opens, as the loop after OK adds to it; after Cancel it stays 0.
    cp::nb_data_files = 0;
    if (seam::dialog_box(items, "- Select detectors to plot - ", 100) != seam::Dialog_Ok)
        return;
    for (int j = 1; j <= Counters; ++j) {
        const int k = base + j;
        const bool on = ticks[static_cast<std::size_t>(j - 1)] != 0;
        if (k >= 1 && k <= cp::trace_pattern.size())
            cp::trace_pattern(k) = on;
        cp::nb_data_files += on ? 1 : 0;
    }
}

namespace {

// The column dialogs' items: the heading, then per pattern its label and one box (Y) or two
// (X, Y) bound to the kept states, then OK and Cancel under the last column.
std::vector<seam::Dialog_Item> column_items(const char *heading,
                                            const std::vector<std::string> &labels,
                                            std::vector<int> *xs, std::vector<int> &ys,
                                            int &width) {
    // The boxes point into xs and ys, so both need an entry for each label and must outlive the
    // returned items at an unchanged size.
    const int n = static_cast<int>(labels.size());
    std::vector<seam::Dialog_Item> items;
    items.push_back(placed(Kind::Text, heading, 85, 10, 100));
    int x = 10, y = 10;
    for (int k = 1; k <= n; ++k) {
        if ((k - 1) % Rows_Per_Column == 0 && k > 1) {
            x += 100;
            y = 10;
        }
        y += 10;
        const auto i = static_cast<std::size_t>(k - 1);
        items.push_back(placed(Kind::Text, labels[i], x, y, 100));
        // A null xs means the Y dialog; its only box then takes the place of the X box at x + 75.
        if (xs)
            items.push_back(placed(Kind::Check_Box, "", x + 75, y, 10, &(*xs)[i]));
        items.push_back(placed(Kind::Check_Box, "", x + (xs ? 85 : 75), y, 10, &ys[i]));
    }
    const int cols = columns_of(n);
    // The buttons go under the last column: 45 patterns make 3 columns, so ok_x is 210 and the
    // width 400.
    const int ok_x = (cols - 1) * 100 + 10;
    items.push_back(placed(Kind::Ok, "OK", ok_x, y + 20, 30));
    items.push_back(placed(Kind::Cancel, "Cancel", ok_x + 50, y + 20, 30));
    width = 100 * cols + 100;
    return items;
}

std::vector<std::string> column_labels(int n) {
    std::vector<std::string> labels;
    for (int k = 1; k <= n; ++k)
        labels.push_back(detail::pattern_label(k).substr(0, 22));
    return labels;
}

} // namespace

// Returns true only after OK with at least one X or Y box ticked; dialog_ok carries the same
// answer.
bool save_colonnes_dialog_box(std::vector<int> &select_x, std::vector<int> &select_y) {
    Column_State &c = columns();
    const int n = cp::NPAT;
    refresh_column_count(3 * n + 3);
    if (!c.xy_built) {
        c.xy_labels = column_labels(n);
        c.xy_x = c.xy_y = trace_states(n);
        c.xy_built = true;
    }
    // The items point to these copies, and the kept states take them over only on OK.
    std::vector<int> xs = c.xy_x, ys = c.xy_y;
    int width = 0;
    auto items = column_items("X    Y", c.xy_labels, &xs, ys, width);
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Select X and Y columns to save:", width) != seam::Dialog_Ok)
        return false;
    // Stored before the test for an empty choice, so a refused choice is still what the next
    // opening shows.
    c.xy_x = xs;
    c.xy_y = ys;
    select_x = xs;
    select_y = ys;
    if (!any(xs) && !any(ys)) {
        detail::message("! No selected column ! ");
        return false;
    }
    cp::dialog_ok = true;
    return true;
}

// Works as save_colonnes_dialog_box does, for Y alone: the null passed to column_items leaves out
// the X boxes.
bool save_colonnes_yy_dialog_box(std::vector<int> &select_y) {
    Column_State &c = columns();
    const int n = cp::NPAT;
    refresh_column_count(2 * n + 3);
    if (!c.y_built) {
        c.y_labels = column_labels(n);
        c.y_y = trace_states(n);
        c.y_built = true;
    }
    std::vector<int> ys = c.y_y;
    int width = 0;
    auto items = column_items("Y", c.y_labels, nullptr, ys, width);
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Select Y columns to save:", width) != seam::Dialog_Ok)
        return false;
    c.y_y = ys;
    select_y = ys;
    if (!any(ys)) {
        detail::message("! No selected column ! ");
        return false;
    }
    cp::dialog_ok = true;
    return true;
}

} // namespace curvista_dialogs
