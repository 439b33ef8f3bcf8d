// Single-crystal scans one reflection at a time: stepping through the scans of a multi-scan
// file or through numbered files (name.000 ... name.999), choosing one from a list, and the
// HKL panorama that steps once a second until its Stop box is pressed.
#include <array>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/operations/searches.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;

namespace {

// True from the first step of the panorama until its windows are closed. Events are served inside
// the loop, so hklrama can be entered again while it is set.
bool running = false;

// The owner window and the Stop box, shared with the refinement stop boxes once start-up has
// linked them.
int &owner_window() {
    // Used as long as no link is set. The link is looked up at each call, so callers should go
    // through the function and not hold on to the reference.
    static int own = 0;
    return hklrama_handles.window ? hklrama_handles.window() : own;
}
int &stop_box() {
    static int own = 0;
    return hklrama_handles.box ? hklrama_handles.box() : own;
}

// Zeroing the handle makes a second call harmless: after a Stop click both windows are already
// closed when hklrama closes them again at its end.
void close(int &handle) {
    if (handle != 0 && rw::window_exists(handle))
        rw::destroy_window(handle);
    handle = 0;
}

// The extension on three digits with leading zeros.
std::string three_digits(int m) {
    // Gives 7 as 007. Three digits hold no more than 999, which is why plot_another_hkl refuses
    // larger numbers.
    return rt::write_fmt("(i3.3)", {m});
}

bool file_exists(const std::string &name) {
    // The error_code form does not throw on a file system error; a path that cannot be examined
    // counts as not there.
    std::error_code ec;
    return std::filesystem::is_regular_file(name, ec);
}

void open_stop_box() {
    close(stop_box());
    close(owner_window());
    owner_window() = rw::create_window("", 0.4f, 0.0f, 0.12f, 0.05f);
    std::array<rw::Dialog_Item_Type, 1> items;
    rw::set_dialog_item(items[0], rw::Item_Kind::Button, "Stop HKLrama", nullptr, nullptr, 3, 130);
    items[0].callback = proc_stop_hklrama;
    int box = 0;
    rw::dialog_box(items, "", false, &box);
    stop_box() = box;
}

} // namespace

// Makes the selected pattern the current one: its step, title, file name and format, plus a saved
// copy of its points. An index outside 1 to NPAT changes nothing.
void get_num_file_on_screen_features() {
    const int i = cp::selected_pattern;
    if (i < 1 || i > cp::NPAT)
        return;
    if (cp::scan_series_data) {
        // In a series only the selected scan is drawn, so all trace flags are cleared before its
        // own is set.
        cp::nb_data_files = 1;
        for (int k = 1; k <= cp::trace_pattern.size(); ++k)
            cp::trace_pattern(k) = false;
        cp::trace_pattern(i) = true;
        cp::set_pattern(i).color = 255;
        cp::pattern(i).color = 255;
        cp::color_changed = true;
    }
    if (i <= cp::sigma.size())
        cp::sigma(i) = true;
    const int n = cp::nombre_de_points(i);
    // The mean step over n - 1 intervals: 11 points from 10 to 12 give 0.2. A single point has no
    // interval, and the old step is kept.
    if (n >= 2)
        cp::x_step = (cp::X(n, i) - cp::X(1, i)) / static_cast<float>(n - 1);
    cp::title_text = cp::data_file(i).legend;
    // The scan becomes the saved pattern 1 that the single-peak fits restore.
    namespace df = curvista_data_files;
    df::tmp_npts = 0;
    for (int p = 1; p <= n && p <= cp::tmp_X.size() && p <= cp::tmp_Y.size(); ++p) {
        cp::tmp_X(p) = cp::X(p, i);
        cp::tmp_Y(p) = cp::Y(p, i);
        // When sigY has fewer columns than there are patterns, its last column is used.
        if (p <= cp::tmp_sigY.size() && p <= cp::sigY.extent1())
            cp::tmp_sigY(p) = cp::sigY(p, std::min(i, cp::sigY.extent2()));
        // Ends as the number of points really copied, which is below n when the saved arrays are
        // shorter.
        df::tmp_npts = p;
    }
    df::pattern1_2theta = cp::data_2theta;
    df::pattern1_tof = cp::data_tof;
    df::pattern1_title = cp::title_text;
    df::current_file_format = cp::data_file(i).format_number;
    cp::current_file_name = cp::data_file(i).full_name;
    df::pattern1_file_name = std::string(lkrn_text::trim_right(cp::recent_file_name));
}

// In a series the step moves the selection and stops at the first or last scan. Otherwise it moves
// the number in the file extension, and at_end tells whether that file could be used; only this
// second branch writes at_end.
void plot_another_hkl(int step, int &at_end) {
    if (cp::scan_series_data) {
        cp::selected_pattern = std::clamp(cp::selected_pattern + step, 1, std::max(cp::NPAT, 1));
        get_num_file_on_screen_features();
        redraw();
        return;
    }
    const std::string kept_name = std::string(lkrn_text::trim_right(cp::current_file_name));
    const std::size_t dot = kept_name.rfind('.');
    if (dot == std::string::npos)
        return;
    int n = 0;
    if (rt::read_list(kept_name.substr(dot + 1), {n}) != 0)
        return;
    const int m = n + step;
    // From name.007 a step of +1 gives name.008. From name.000 a step of -1 gives m = -1, so no
    // extension is built and the test below reports the end.
    const std::string name = kept_name.substr(0, dot + 1) + (m >= 0 ? three_digits(m) : "");
    if (m < 0 || m > 999 || !file_exists(name)) {
        cp::current_file_name = kept_name;
        at_end = 1;
        return;
    }
    at_end = 0;
    cp::NPAT = 0;
    cp::current_format = 57;
    cp::data_file_name = name;
    curvista_data_files::lecture_fichier();
    // The next step is worked out from this name, so it must hold the file just read.
    cp::current_file_name = name;
    redraw();
    seam::refresh_file_infos();
    cp::nb_extra_patterns = 0;
    curvista_operations::peaks_search_mode = false;
    curvista_operations::background_search_mode = false;
}

bool select_hkl_dialog_box(int &choice) {
    std::vector<std::string> entries;
    for (int k = 1; k <= cp::NPAT; ++k) {
        const std::string &legend = cp::data_file(k).legend;
        entries.emplace_back(
            lkrn_text::trim_right(legend.empty() ? cp::data_file(k).name : legend));
    }
    int chosen = 1;
    std::vector<seam::Dialog_Item> items{{seam::Item_Kind::List, "", nullptr, &chosen, 0, 80},
                                         {seam::Item_Kind::Ok, "OK"},
                                         {seam::Item_Kind::Cancel, "Cancel"}};
    items[0].choices = &entries;
    cp::dialog_ok = false;
    // The upper bound also covers an empty list, where chosen is still 1 but there are no entries.
    if (seam::dialog_box(items, "Select reflexion to plot:", 100) != seam::Dialog_Ok ||
        chosen < 1 || chosen > static_cast<int>(entries.size()))
        return false;
    const std::string &entry = entries[static_cast<std::size_t>(chosen - 1)];
    const std::size_t b = entry.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    // The first word without its first character must be a number: in "#12 2 0 0" the word is
    // "#12" and the choice 12. A word of one character is refused.
    const std::string word = entry.substr(b, entry.find(' ', b) - b);
    int number = 0;
    if (word.size() < 2 || rt::read_list(word.substr(1), {number}) != 0)
        return false;
    choice = number;
    cp::dialog_ok = true;
    return true;
}

void select_hkl_reflexion() {
    int choice = 0;
    if (!select_hkl_dialog_box(choice))
        return;
    int at_end = 0;
    // Passes the distance, not the target: with scan 3 selected, choosing 7 gives a step of 4.
    plot_another_hkl(choice - cp::selected_pattern, at_end);
}

// Blocks until the panorama ends, while serving events between steps. "rewind" and "forward" set
// the direction; another command apart from "stop" keeps the last one.
void hklrama(std::string_view command) {
    stop_hklrama = false;
    if (command.substr(0, 4) == "stop") {
        // Direction 0 does not leave a loop that is already running; its steps then stay where
        // they are.
        hklrama_direction = 0;
        return;
    }
    if (command == "rewind")
        hklrama_direction = -1;
    else if (command == "forward")
        hklrama_direction = +1;
    // A second run would start inside the first one's wait: the running loop takes the new
    // direction instead.
    if (running)
        return;
    running = true;
    for (int step = 1;; ++step) {
        plot_another_hkl(hklrama_direction, hklrama_at_end);
        if (step == 1)
            open_stop_box();
        if (stop_hklrama)
            break;
        // The kit's loop runs through the wait, so that the Stop click arrives.
        rw::serve_events(hklrama_wait_ms);
        // Tested after the wait, so the last plot stands for a full interval before the boxes
        // close.
        if (hklrama_at_end != 0)
            break;
    }
    close(stop_box());
    close(owner_window());
    running = false;
}

void proc_stop_hklrama() {
    close(stop_box());
    close(owner_window());
    // Only raises the flag; the loop in hklrama sees it and ends itself. The next call of hklrama
    // lowers it again.
    stop_hklrama = true;
}

} // namespace curvista_dialogs
