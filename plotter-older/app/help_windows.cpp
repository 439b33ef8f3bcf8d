/*
 * Shows the plotter's text windows: settings, help sections, user's guides, news and the list of
 * data files. Most guides take one path: folder_file builds the name, guide closes the old window
 * and tests the file, and show_at opens it and brings it to the front. curvista_ins_text instead
 * reads its file record by record and copies one section. Each window has a handle in the header
 * that is closed before the window is filled again, so repeated commands don't pile up windows.
 * install_help_hooks hands these functions to the dialogs and program launchers, which reach them
 * through function pointers.
 */
#include "plotter-older/app/help_windows.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/programs/indexing_input.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/text_windows.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(trim_right(text));
}

// Both parts are trimmed because settings may carry padding blanks: "/opt/kst " and "treor.ins"
// give "/opt/kst/docs/treor.ins". A result longer than 256 characters is cut, so an overlong
// folder yields a name that fails the callers' existence test.
std::string folder_file(std::string_view folder, std::string_view name) {
    std::string path = std::string(trim(folder)) + "/docs/" + std::string(trim(name));
    if (path.size() > 256)
        path.resize(256);
    return path;
}

// The suite folder of the environment, without a trailing "/".
std::string suite_folder() {
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    // Unset and blank both end as an empty string, which the caller takes as "no folder".
    const char *v = std::getenv("KESTRAND");
    std::string f = v ? std::string(trim(v)) : std::string();
    // One separator is removed, because folder_file adds its own "/" before "docs": "/opt/kst/"
    // becomes "/opt/kst".
    if (!f.empty() && (f.back() == '/' || f.back() == '\\'))
        f.pop_back();
    return f;
}

void show_at(int &window, std::string_view title, const std::array<float, 4> &place,
             const std::string &path, int top_line) {
    // The handle is passed by reference so that the header's variable follows the window. A
    // top_line of 0 means no scrolling.
    curvista_programs::show_file(window, std::string(title) + path, place, path);
    if (top_line > 0)
        rw::scroll_to_line(window, top_line);
    seam::set_foreground(window);
}

// A user's guide of the docs folder in its window, the given line at the top.
void guide(int &window, const std::string &path, std::string_view title,
           const std::array<float, 4> &place, int top_line, std::string_view message_title) {
    // Closing comes before the existence test, so when the file is missing the user gets the
    // message and no older guide stays on screen.
    curvista_programs::close_window(window);
    if (!rt::file_exists(path)) {
        cp::message_answer = seam::message_box(path + " does not exist ", message_title);
        return;
    }
    show_at(window, title, place, path, top_line);
}

// Left-adjusted line begins with the heading, compared over the whole heading with a trailing
// blank included ("1.2  open "); a short line counts as blank-padded.
bool starts_with(std::string_view line, std::string_view heading) {
    const std::string_view l = lkrn_text::trim_left(line);
    // Without this test an empty heading would match every line, since a zero-length prefix is
    // equal to any other. A blank end heading therefore matches nothing, and curvista_ins_text
    // runs on to the end of the file.
    if (trim(heading).empty())
        return false;
    if (l.size() >= heading.size())
        return l.substr(0, heading.size()) == heading;
    // The line is shorter than the heading: "1.2" matches the heading "1.2  " because what remains
    // of the heading is blank, while an empty line fails because the heading still has text left.
    return heading.substr(0, l.size()) == l && trim(heading.substr(l.size())).empty();
}

} // namespace

// Each guide is handed over as a pair: the function that shows it and an accessor returning a
// reference to its window handle, so the receiver sees the current handle and not the value at
// installation. show_guide picks the guide by the exact file pattern, and a pattern not listed
// here does nothing.
void install_help_hooks() {
    curvista_dialogs::show_help_text = curvista_ins_text;
    curvista_dialogs::close_help_text = [] { curvista_programs::close_window(help_window); };
    curvista_programs::trinac_guide = {wtrinac_ins_affichage,
                                       []() -> int & { return trinac_help_window; }};
    curvista_programs::treor_guide = {treor_ins_affichage,
                                      []() -> int & { return treor_help_window; }};
    curvista_programs::hooks().show_guide = [](std::string_view kind) {
        if (kind == "*.pcr")
            kestrand_ins_affichage();
        else if (kind == "*.qdx")
            wtrinac_ins_affichage();
        else if (kind == "*.inp")
            treor_ins_affichage();
        else if (kind == "*.pik")
            curvista_ins_text("2. From a .PIK file", "3. Handling mode.");
        else if (kind == "*.sat")
            supercell_ins_affichage();
    };
}

void warning_no_file() {
    cp::message_answer = seam::message_box("! No data on screen!", "CURVISTA WARNING !");
    log(" => WARNING: ! No data on screen!");
    log(" ");
}

// Shows the settings file if there is one. Otherwise it announces the defaults and writes the
// array dimensions now in force to a text window, in the layout of a settings file.
void curvista_set() {
    const std::string path(trim(cp::setting_file));
    const bool exists = !path.empty() && rt::file_exists(path);
    curvista_programs::close_window(settings_window);
    constexpr std::array<float, 4> place = {0.5f, 0.05f, 0.47f, 0.5f};
    if (exists) {
        curvista_programs::show_file(settings_window, "Curvista.set: " + path, place, path);
        return;
    }
    cp::message_answer = seam::message_box("Curvista setting file (curvista.set) does not exist. "
                                           "Default parameters values will be used",
                                           "Curvista message: ");
    settings_window =
        seam::create_text_window("Curvista settings:", place[0], place[1], place[2], place[3]);
    auto i6 = [](int n) { return rt::write_fmt("(i6)", {n}); };
    const std::string lines[] = {
        "!",
        "! dimensions of arrays",
        " Max_Patterns = " + i6(cp::Max_Patterns) + "! max. number of patterns",
        " Max_Points   = " + i6(cp::Max_Points) + "! max. number of data points",
        " Max_Refl     = " + i6(cp::Max_Refl) + "! max. number of Bragg reflexions",
        "!",
        std::string("! Sigma arrays: ") + (cp::sigma_arrays ? "Y" : "N"),
        "!"};
    for (const std::string &l : lines)
        seam::text_window_line(settings_window, l);
}

// Two passes over one open file: the first reads up to the start heading, the second copies lines
// until the end heading or the end of the file. A missing file just leaves the help window closed,
// without a message.
void curvista_ins_text(std::string_view start_heading, std::string_view end_heading) {
    const std::string path = trim(cp::curvista_directory).empty()
                                 ? std::string("curvista.ins")
                                 : folder_file(cp::curvista_directory, "curvista.ins");
    const bool exists = rt::file_exists(path);
    curvista_programs::close_window(help_window);
    if (!exists)
        return;
    help_window = seam::create_text_window("Curvista.ins: " + path, 0.4f, 0.05f, 0.57f, 0.4f);
    const int unit = rt::free_unit();
    // The window already exists here, so a failed open has to close it again or an empty one would
    // remain.
    if (unit < 0 || rt::open_unit(unit, path, {rt::Status::Old, rt::Action::Read}) != 0) {
        curvista_programs::close_window(help_window);
        return;
    }
    const std::string_view start = start_heading, end = end_heading;
    std::string line;
    bool found = false;
    while (rt::read_record(unit, line) == 0) {
        // Records are cut to 120 characters before the comparison, so the search and the display
        // work on the same text.
        if (line.size() > 120)
            line.resize(120);
        if (starts_with(line, start)) {
            found = true;
            break;
        }
    }
    if (found) {
        seam::text_window_line(help_window, trim_right(line));
        while (rt::read_record(unit, line) == 0) {
            if (line.size() > 120)
                line.resize(120);
            if (starts_with(line, end))
                break;
            seam::text_window_line(help_window, trim_right(line));
        }
    } else {
        // One line naming what was sought, rather than the file's last line.
        seam::text_window_line(help_window, "! Section \"" + std::string(trim_right(start)) +
                                                "\" not found in " + path);
    }
    rt::close_unit(unit);
    rw::scroll_to_line(help_window, 1);
    seam::set_foreground(help_window);
}

void kestrand_ins_affichage() {
    const std::string folder = suite_folder();
    const std::string path =
        folder.empty() ? std::string("kestrand.ins") : folder_file(folder, "kestrand.ins");
    guide(kestrand_help_window, path, "Kestrand user's guide: ", {0.4f, 0.05f, 0.57f, 0.4f}, 492,
          "Curvista message:");
}

void wtrinac_ins_affichage() {
    if (trim(cp::curvista_directory).empty())
        return;
    guide(trinac_help_window, folder_file(cp::curvista_directory, "wtrinac04.ins"),
          "WinTrinac04 user's guide: ", {0.4f, 0.0f, 0.57f, 0.4f}, 67, "Curvista message:");
}

void treor_ins_affichage() {
    if (trim(cp::curvista_directory).empty())
        return;
    guide(treor_help_window, folder_file(cp::curvista_directory, "treor.ins"),
          "WinZerix90 user's guide: ", {0.4f, 0.0f, 0.57f, 0.4f}, 300, "Curvista message");
}

void supercell_ins_affichage() {
    if (trim(cp::curvista_directory).empty())
        return;
    guide(supercell_help_window, folder_file(cp::curvista_directory, "supercel.ins"),
          "SuperCell user's guide: ", {0.4f, 0.0f, 0.57f, 0.4f}, 0, "Curvista message");
}

// Shares help_window with curvista_ins_text, so the whole file replaces a section on display and
// the reverse. A missing file is passed over without the message that guide would give.
void curvista_ins() {
    if (trim(cp::curvista_directory).empty())
        return;
    const std::string path = folder_file(cp::curvista_directory, "curvista.ins");
    curvista_programs::close_window(help_window);
    if (!rt::file_exists(path))
        return;
    show_at(help_window, "Curvista.ins: ", {0.4f, 0.05f, 0.57f, 0.6f}, path, 0);
}

void curvista_news() {
    if (trim(cp::curvista_directory).empty())
        return;
    guide(news_window, folder_file(cp::curvista_directory, "curvista.new"),
          "Curvista.new: ", {0.4f, 0.05f, 0.57f, 0.6f}, 0, "Curvista message:");
}

void kestrand_news() {
    if (trim(cp::kestrand_directory).empty())
        return;
    guide(kestrand_news_window, folder_file(cp::kestrand_directory, "kstr.inf"),
          "Kestrand.new: ", {0.4f, 0.05f, 0.57f, 0.6f}, 0, "Curvista message:");
}

void edit_user_guide(std::string_view file_name) {
    const std::string_view name = trim(file_name);
    const std::string &folder =
        name == "kestrand.ins" ? cp::kestrand_directory : cp::curvista_directory;
    std::string path = trim(folder).empty() ? std::string(name) : folder_file(folder, name);
    if (!rt::file_exists(path)) {
        cp::message_answer = seam::message_box(path + " does not exist", "Curvista message:");
        return;
    }
    // Program and path stay separate words, so blanks inside the path don't split it. The quoted
    // form of the same command is passed along as one string.
    const std::vector<std::string> words{curvista_programs::unquoted_program(cp::editor_program),
                                         path};
    const std::string command = curvista_programs::quoted_command(cp::editor_program, path);
    // The first letter of the editor's version entry chooses the way to start it: "D" goes through
    // the script, anything else, an empty entry included, starts the editor directly.
    const std::string &mode = cp::version(cp::editor_entry);
    if (!mode.empty() && mode[0] == 'D') {
        // A console editor runs through the plotter's script in a terminal.
        std::string script;
        if (curvista_programs::execute_dos_progr(words, script))
            curvista_programs::start_program({script}, false, command);
        return;
    }
    curvista_programs::start_program(words, false, command);
}

void text_about_curvista() {
    std::string t = std::string(30, ' ') + "Curvista [Version: Feb. 2016]\n\n";
    t += std::string(10, ' ') + "a graphic tool for powder and single-crystal diffraction\n\n";
    t += std::string(10, ' ') + "Latkern diffraction suite";
    cp::message_answer = seam::message_box(t, "About Curvista:");
    log(" ");
    log(t);
    log(" ");
}

// Rebuilds the list from nothing. With the option off, the call merely closes the window, so it
// also serves to apply a change of that option.
void write_filenames_in_a_window() {
    curvista_programs::close_window(filenames_list_window);
    if (!cp::file_names_window)
        return;
    filenames_list_window =
        seam::create_text_window("Filenames", 0.01f, 0.01f, 0.35f, 0.3f, "courier", 8);
    for (const char *l : {" ", "> List of data filenames :", " "})
        seam::text_window_line(filenames_list_window, l);
    for (int k = 1; k <= cp::NPAT; ++k) {
        // The colour is set before each line is written: the first name gets 255 and the later
        // ones 0.
        rw::set_scroll_colour(filenames_list_window, k == 1 ? 255 : 0);
        seam::text_window_line(filenames_list_window, rt::write_fmt("(i6)", {k}) + ". " +
                                                          std::string(trim(cp::data_file(k).name)));
    }
}

} // namespace curvista_app
