/*
 * Shows the plotter's choice dialogs as columns of radio buttons and turns the answers into
 * settings in curvista_params. The three file-format dialogs share ask_format, which counts
 * entries from 1 and returns 0 when the box is not left with OK; each caller then maps that entry
 * to its own range of format numbers. Their entries and last choices live in the static behind
 * states() until reset_format_states clears it. The box shown while data are read is modeless, so
 * its handle is kept between calls and must be closed before another is opened.
 */
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
using Kind = seam::Item_Kind;
using detail::placed;
using lkrn_text::trim_right;

namespace {

// A format dialog's items are made at its first opening and kept: the labels of the table as
// they were then, and the entry last chosen.
struct Format_Dialog {
    bool built = false;
    // A copy, so a later change to the table does not show until reset_format_states has cleared
    // the dialog.
    std::vector<cp::format_entry> entries;
    // Counts from 1 like the radios, so the entry itself is entries[choice - 1].
    int choice = 1;
};
struct Format_States {
    Format_Dialog pattern, raw, output;
    int micro_choice = 1;
    bool micro_built = false;
};
Format_States &states() {
    static Format_States s;
    return s;
}

struct Format_Layout {
    const char *header;
    int header_width, group_width, radio_width, dialog_width;
    const char *title;
};

// The radio chosen on OK (1 the first entry), 0 otherwise.
int ask_format(Format_Dialog &d, const cp::Array1<cp::format_entry> &table, int default_entry,
               const Format_Layout &l) {
    if (!d.built) {
        d.entries.assign(table.all().begin(), table.all().end());
        // A default outside the table falls back to the first entry: with seven entries, 0 and 8
        // both give 1.
        d.choice = default_entry >= 1 && default_entry <= static_cast<int>(d.entries.size())
                       ? default_entry
                       : 1;
        d.built = true;
    }
    // The radios write to this local, so leaving without OK keeps the remembered choice as it was.
    int choice = d.choice;
    std::vector<seam::Dialog_Item> items;
    items.push_back(placed(Kind::Bold_Text, l.header, -1, -1, l.header_width));
    items.push_back(placed(Kind::Text, "", -1, -1, l.group_width));
    int y = 31;
    for (std::size_t i = 0; i < d.entries.size(); ++i, y += 11)
        items.push_back(placed(Kind::Radio, std::string(trim_right(d.entries[i].label)), 10, y,
                               l.radio_width, &choice, static_cast<int>(i) + 1));
    // The loop has already stepped 11 past the last radio, so the buttons end up 22 below it:
    // three entries stand at 31, 42 and 53, and the buttons at 75.
    y += 22 - 11;
    items.push_back(placed(Kind::Ok, "OK", 10, y, 30));
    items.push_back(placed(Kind::Cancel, "Cancel", 60, y, 30));
    if (seam::dialog_box(items, l.title, l.dialog_width) != seam::Dialog_Ok)
        return 0;
    d.choice = choice;
    return choice;
}

// The entry counts from 1 and must not be 0, since entry - 1 is used as an unsigned index. Callers
// therefore test for a refused dialog first.
void fill(seam::File_Filter &filter, const Format_Dialog &d, int entry) {
    const cp::format_entry &e = d.entries[static_cast<std::size_t>(entry - 1)];
    filter = {std::string(trim_right(e.label)), std::string(trim_right(e.filter))};
}

// The kind flag of each output format, 100 to 106.
bool &output_kind(int format) {
    // The flag order follows the entries of prof_fit_file, and format must lie within 100 to 106
    // because the index is not checked.
    static bool *const flags[] = {
        &cp::zlt_file_read,   &cp::kestrand_prf_read, &cp::jana_prf_read, &cp::rietan_pat_read,
        &cp::debvin_gra_read, &cp::powder_cif_read,   &cp::xnd_prf_read};
    return *flags[format - 100];
}

void help_text(std::string_view start) {
    if (cp::help_files)
        curvista_hooks::call("show_help_text", show_help_text, start, "1.2  open ");
}

void close_help() {
    curvista_hooks::call("close_help_text", close_help_text);
}

} // namespace

void reset_format_states() {
    // Clears the built flags too, so the next opening of each dialog copies its table and takes
    // its default again.
    states() = {};
}

// Here the entry number is the format number itself. When the dialog is refused, current_format
// becomes 0 and filter_pair keeps its old contents.
void dialog_box_format(seam::File_Filter &filter_pair) {
    Format_Dialog &d = states().pattern;
    help_text("the data files format:");
    const int entry = ask_format(
        d, cp::curvista_data_file, cp::default_pattern_format,
        {"Format of data file:", 100, 150, 150, 170, "      Format of the data file      "});
    cp::current_format = entry;
    if (entry != 0)
        fill(filter_pair, d, entry);
    close_help();
}

// Raw formats start at 51: a default of 53 preselects entry 3, and choosing entry 2 gives 52. A
// refused dialog gives 0 rather than 50, so 0 means no format in both ranges.
void dialog_box_format_raw_data(seam::File_Filter &filter_pair) {
    Format_Dialog &d = states().raw;
    help_text("the raw data files format:");
    const int entry = ask_format(d, cp::curvista_raw_data_file, cp::default_raw_format - 50,
                                 {"Format of raw data file:", 100, 110, 130, 150,
                                  "      Format of the raw data file      "});
    cp::current_format = entry == 0 ? 0 : 50 + entry;
    if (entry != 0)
        fill(filter_pair, d, entry);
    close_help();
}

// Entry 1 is format 100, hence the offset of 99 in both directions. The outcome is reported twice,
// by dialog_ok and by current_format, which is 0 after a refusal.
void select_rietveld_format(seam::File_Filter &filter_pair) {
    Format_Dialog &d = states().output;
    cp::dialog_ok = false;
    const int entry = ask_format(d, cp::prof_fit_file, cp::default_profile_format - 99,
                                 {"Format of Rietveld/profile data file:", 110, 140, 140, 160,
                                  "      Format of Rietveld data file      "});
    if (entry == 0) {
        cp::current_format = 0;
        return;
    }
    fill(filter_pair, d, entry);
    cp::dialog_ok = true;
    cp::current_format = 99 + entry;
    // Needs current_format to be set already, as it selects the flag. Flags raised by earlier
    // choices stay raised.
    output_kind(cp::current_format) = true;
}

// Returns 1 for normalised and 2 for raw data, or 0 when refused. The box opens on 1 each time, as
// no choice is remembered.
int instrm11_data_type() {
    int choice = 1;
    std::vector<seam::Dialog_Item> items{
        placed(Kind::Radio, "normalised data", 30, 10, 100, &choice, 1),
        placed(Kind::Radio, "raw un-normalised data", 30, 20, 100, &choice, 2),
        placed(Kind::Ok, "OK", 30, 50, 30), placed(Kind::Cancel, "Cancel", 80, 50, 30)};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "INSTRM = 11 data file:", 150) != seam::Dialog_Ok)
        return 0;
    cp::dialog_ok = true;
    return choice;
}

// Maps between the 0 or 1 in cps and the radios 1 and 2. Any nonzero cps opens on the second radio
// and is stored as 1 on OK; without OK, cps is not written.
void dialog_box_cps(int &cps, std::string_view title) {
    int choice = cps == 0 ? 1 : 2;
    std::vector<seam::Dialog_Item> items{
        placed(Kind::Radio, "Countings", 30, 10, 100, &choice, 1),
        placed(Kind::Radio, "Counts per second", 30, 20, 100, &choice, 2),
        placed(Kind::Ok, "OK", 30, 50, 30), placed(Kind::Cancel, "Cancel", 80, 50, 30)};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, trim_right(title), 150) != seam::Dialog_Ok)
        return;
    cp::dialog_ok = true;
    cps = choice == 1 ? 0 : 1;
}

// Can be called with no box open. A handle is destroyed only if its window still exists, then
// zeroed; when the box is its own owner, the existence test keeps the second half from destroying
// the same window twice.
void close_reading_data_box() {
    if (reading_data_box != 0 && seam::window_exists(reading_data_box))
        seam::destroy_window(reading_data_box);
    reading_data_box = 0;
    if (box_owner_window) {
        int &owner = box_owner_window();
        if (owner != 0 && seam::window_exists(owner))
            seam::destroy_window(owner);
        owner = 0;
    }
}

void create_reading_data_box(std::string_view word) {
    // Only one handle is kept, so an earlier box has to go before its handle is overwritten.
    close_reading_data_box();
    std::string text = "Reading and process the data";
    int width = 130;
    if (word.starts_with("read")) {
        text = "Curvista is reading the data";
    } else if (word.starts_with("process")) {
        text = "Processing data for plot. Please wait ...";
        width = 200;
    }
    std::vector<seam::Dialog_Item> items{placed(Kind::Text, text, -1, -1, width)};
    const std::string title = std::string(trim_right(cp::current_file_name)) + ":";
    reading_data_box = seam::modeless_box(items, title);
    // The box is its own owner window here: closing the owner removes it.
    if (box_owner_window)
        box_owner_window() = reading_data_box;
}

void ksmic_dialog_box() {
    Format_States &st = states();
    if (!st.micro_built) {
        st.micro_choice = 1;
        st.micro_built = true;
    }
    int choice = st.micro_choice;
    std::vector<seam::Dialog_Item> items{
        placed(Kind::Radio, "Williamson Hall plot", 5, 10, 110, &choice, 1),
        placed(Kind::Radio, "Average size-strain plot", 5, 21, 110, &choice, 2),
        placed(Kind::Ok, "OK", 5, 43, 30), placed(Kind::Cancel, "Cancel", 55, 43, 30)};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "- Select microstructural plot - ", 150) != seam::Dialog_Ok)
        return;
    st.micro_choice = choice;
    const bool whp = choice == 1;
    // The first accepted choice fixes the kind of plot. With whp_plot set, choosing radio 2 gives
    // whp false, which differs, so the message appears and dialog_ok stays false; choosing radio 1
    // again is accepted.
    if (!cp::whp_plot && !cp::ass_plot) {
        cp::whp_plot = whp;
        cp::ass_plot = !whp;
    } else if (whp != cp::whp_plot) {
        detail::message("WHP and ASS plots can not be mixed: please Reset !!");
        return;
    }
    cp::dialog_ok = true;
}

} // namespace curvista_dialogs
