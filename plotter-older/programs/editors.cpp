/*
 * Lets the user pick a file and opens it in the configured editor. The dialog functions take the
 * chosen path, usually move the working directory to its folder, and hand it to edition_fichier,
 * which records the command for redo and starts the program. The last path of several file kinds
 * is kept in shared strings, so the next dialog can offer it again. The settings file skips the
 * dialog, and the help page goes to a browser through a request to the gui kit.
 */
#include "plotter-older/programs/editors.h"

#include <array>
#include <vector>

#include "gui-kit/kit_seam.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/pcr_reader.h"

namespace curvista_programs {

namespace cp = curvista_params;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Drops trailing blanks, so that a name made only of blanks counts as empty in the tests below.
std::string text(std::string_view s) {
    return std::string(trim_right(s));
}

// last_file points at the shared string that holds the previous choice for this kind; edit_file
// copies it to prefill the dialog.
struct Edit_Kind {
    std::string_view kind;
    curvista_seam::File_Filter filter;
    std::string *last_file;
    std::string_view title;
    int flags;
};

// The table holds pointers to the remembered names, not copies, so each lookup sees their current
// values. Entries are found by kind, so their order does not matter. The "*.*" entry alone uses
// OFN_CREATEPROMPT instead of requiring an existing file.
std::array<Edit_Kind, 7> edit_kinds() {
    return {{
        {"*.pcr",
         {"PCR files", "*.PCR;*.new"},
         &cp::pcr_file_name,
         "Select Kestrand input file to edit",
         curvista_seam::OFN_FILEMUSTEXIST},
        {"*.qdx",
         {"Trinac input files", "*.QDX;*.QDX04;*.in"},
         &trinac_input_file,
         "Select Trinac input file to edit",
         curvista_seam::OFN_FILEMUSTEXIST},
        {"*.inp",
         {"TREOR input files", "*.INP"},
         &treor_input_file,
         "Select TREOR input file to edit",
         curvista_seam::OFN_FILEMUSTEXIST},
        {"*.ito",
         {"ITO input files", "*.ito"},
         &ito_input_file,
         "Select ITO input file to edit",
         curvista_seam::OFN_FILEMUSTEXIST},
        {"*.pik",
         {"Profile fitting input files", "*.PIK; *NEW"},
         &profile_fit_input_file,
         "Select Profile Fitting input file to edit",
         curvista_seam::OFN_FILEMUSTEXIST},
        {"*.sat",
         {"SuperCELL input files", "*.SAT; *.PIC"},
         &supercell_input_file,
         "Select SuperCell input file to edit",
         curvista_seam::OFN_FILEMUSTEXIST},
        {"*.*",
         {"All files", "*.*"},
         &cp::data_file_name,
         "Select a file to edit",
         curvista_seam::OFN_CREATEPROMPT},
    }};
}

bool editor_is_shortcut() {
    return cp::editor_program.find(".lnk") != std::string::npos;
}

} // namespace

void edition_fichier(std::string_view path) {
    // Only the command text is cut to 256 characters; the word list keeps the full path.
    std::string command = quoted_command(cp::editor_program, path).substr(0, 256);
    std::vector<std::string> words{unquoted_program(cp::editor_program), text(path)};
    // Recorded before the branch below, so redo knows the command whichever way the editor is
    // started.
    set_redo(command, words);
    const std::string &mode = cp::version(cp::editor_entry);
    // A version text that starts with 'D' marks an editor to be started as a console program.
    if (!mode.empty() && mode[0] == 'D') {
        Arguments arguments;
        start_console_program(cp::editor_entry, command, words, arguments);
        return;
    }
    start_program(words, false, command);
}

void edit_file(std::string_view kind) {
    // This local array must live as long as k, which points into it.
    const auto kinds = edit_kinds();
    const Edit_Kind *k = nullptr;
    for (const Edit_Kind &e : kinds)
        if (e.kind == kind)
            k = &e;
    if (!k)
        return;
    // The dialog works on a copy, so a cancel leaves the remembered name as it was.
    std::string chosen = text(*k->last_file);
    if (curvista_seam::open_file_name(chosen, k->title, cp::working_directory, {&k->filter, 1},
                                      k->flags) == 0)
        return;
    chosen = text(chosen);
    std::string name, folder;
    macros::get_name_directory(chosen, name, folder);
    // With a .lnk shortcut as the editor, the working directory stays where it was.
    if (!editor_is_shortcut())
        cp::working_directory = folder;
    if (cp::help_files)
        curvista_hooks::call("show_guide", hooks().show_guide, kind);
    // The extension of the chosen file, not the kind asked for, decides which name is remembered:
    // "Scan.v2.PCR" picked under "*.*" gives ".pcr" and updates pcr_file_name. A name without a
    // dot, or with another extension, is edited without being remembered.
    const std::string lower = macros::l_case(name);
    const std::size_t dot = lower.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : lower.substr(dot);
    if (extension == ".pcr") {
        cp::pcr_file_name = chosen;
        // These values are read before the editor starts, so they reflect the file as it was
        // before this edit.
        for (std::string_view key : {"CELL", "WAVE", "SPACE_GROUP"})
            read_pcr_file(chosen, key);
    } else if (extension == ".qdx") {
        trinac_input_file = chosen;
    } else if (extension == ".inp") {
        treor_input_file = chosen;
    } else if (extension == ".ito") {
        ito_input_file = chosen;
    } else if (extension == ".pik") {
        profile_fit_input_file = chosen;
    } else if (extension == ".sat") {
        supercell_input_file = chosen;
    }
    edition_fichier(chosen);
}

void edit_user_file(int j) {
    // The range is tested first, so user_file_extension is not called with an index outside 1 to
    // Nb_User_Files.
    if (j < 1 || j > cp::Nb_User_Files || trim(cp::user_file_extension(j)).empty())
        return;
    const curvista_seam::File_Filter filter{text(cp::user_file_name(j)),
                                            text(cp::user_file_extension(j))};
    std::string chosen;
    if (curvista_seam::open_file_name(chosen, "Select a file to edit", cp::working_directory,
                                      {&filter, 1}) == 0)
        return;
    chosen = text(chosen);
    if (!editor_is_shortcut()) {
        std::string name, folder;
        macros::get_name_directory(chosen, name, folder);
        cp::working_directory = folder;
    }
    edition_fichier(chosen);
}

void edit_curvista_set() {
    const std::string path = text(cp::setting_file);
    if (path.empty() || !lkrn_runtime::file_exists(path))
        return;
    edition_fichier(path);
    // The editor is started without waiting, so this message can appear while the file is still
    // being edited. The shutdown hook runs after it.
    curvista_seam::message_box(" Restart Curvista to take into account changes in the " + path +
                                   " file",
                               "Curvista message: ", curvista_seam::MB_ICONINFORMATION);
    curvista_hooks::call("shutdown_check", hooks().shutdown_check);
}

void curvista_hlp() {
    const std::string folder = text(cp::curvista_directory).substr(0, 256);
    const std::string page =
        folder.empty() ? in_current_folder("curvista.htm") : folder + "/curvista.htm";
    if (!lkrn_runtime::file_exists(page))
        return;
    // With no browser configured, xdg-open picks the desktop's default one.
    std::string browser = unquoted_program(cp::browser_program);
    if (browser.empty())
        browser = "xdg-open";
    lkrn_gui_kit::Kit_Request r;
    r.kind = lkrn_gui_kit::Ask_Kind::Help;
    r.title = "curvista.htm";
    r.text = page;
    // The program and the page are separate arguments, so a path with blanks needs no quotes here;
    // the quoted form serves only the error text.
    r.arguments = {browser, page};
    if (lkrn_gui_kit::kit_ask(r).error != 0)
        curvista_seam::message_box("Unable to spawn process: " + quoted_command(browser, page),
                                   "Curvista message:", curvista_seam::MB_ICONSTOP);
}

} // namespace curvista_programs
