// The programs, viewers, web sites, after-run choices and files to edit that curvista.set
// names.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/folders.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_settings {

namespace cp = curvista_params;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace {

// One built-in program: where its path and entry number live in the store, and what they fall back
// to. The pointers let a single loop fill separately named variables, so built_ins() can be
// rebuilt at will and still reach the same store.
struct Built_In {
    const char *key;
    std::string *path;
    int *entry;
    const char *default_path;
    const char *default_version;
};

// In the order of the defaults after the section; entry numbers are the Program_Key rows.
std::array<Built_In, cp::Nb_Built_In_Programs> built_ins() {
    // Position matters here: read_run_programs tells the last two, indices 8 and 9, by their index
    // alone, so a new row must not shift them without a change to that test.
    return {{
        {"KESTRAND", &cp::kestrand_program, &cp::kestrand_entry, "wkstr", "Windows version"},
        {"KS_CONSOLE", &cp::kestrand_console_program, &cp::kestrand_console_entry, "kstr",
         "DOS version"},
        {"EDIT", &cp::editor_program, &cp::editor_entry, "xdg-open", "Windows version"},
        {"TRINAC", &cp::trinac_program, &cp::trinac_entry, "trinac06", "Windows version"},
        {"SUPERCELL", &cp::supercell_program, &cp::supercell_entry, "supercell", "Windows version"},
        {"TREOR", &cp::treor_program, &cp::treor_entry, "treor90", "Windows version"},
        {"ITO", &cp::ito_program, &cp::ito_entry, "ito15", "Windows version"},
        {"VOSIL", &cp::vosil_program, &cp::vosil_entry, "vosil", "Windows version"},
        {"GQUEVALT", &cp::gquevalt_program, &cp::gquevalt_entry, "gquevalt", "Windows version"},
        {"DENSCOPE", &cp::denscope_program, &cp::denscope_entry, "denscope", "Windows version"},
    }};
}

int key_row(std::string_view key) {
    // This order is not that of built_ins(): SUPERCELL has index 4 there but row 7 here. The row
    // is both the index into cp::version and the stored entry number, so one list cannot stand in
    // for the other.
    static constexpr std::string_view rows[] = {"KESTRAND", "KS_CONSOLE", "EDIT",      "TRINAC",
                                                "TREOR",    "ITO",        "SUPERCELL", "VOSIL",
                                                "GQUEVALT", "DENSCOPE"};
    for (int r = 0; r < cp::Nb_Built_In_Programs; ++r)
        if (rows[r] == key)
            return r + 1;
    return 0;
}

Built_In *built_in(std::array<Built_In, cp::Nb_Built_In_Programs> &table, std::string_view key) {
    for (Built_In &b : table)
        if (key == b.key)
            return &b;
    return nullptr;
}

std::string adjusted(std::string_view s) {
    return std::string(trim(s));
}

} // namespace

void set_run_program(std::string_view line, std::string_view key, bool link, bool &given) {
    ++cp::nb_programs;
    set_ok = 0;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    // The path runs from the equals sign to the first "!" after it, the comment from there to the
    // last "!", and the version follows. "TREOR=mytreor ! indexing ! 3.1" gives mytreor, indexing
    // and 3.1. With a single "!" the two positions coincide, and comment and version stay empty.
    const std::size_t first = line.find('!', eq);
    const std::size_t last = line.rfind('!');
    std::string path = adjusted(line.substr(
        eq + 1, first == std::string_view::npos ? std::string_view::npos : first - eq - 1));
    std::erase(path, '"');
    // Removing the quotes can expose blanks that stood inside them, hence the second trimming.
    path = adjusted(path);
    set_ok = 1;
    // A path holding ".lnk", in upper or lower case, is refused, and the refusal also stops the
    // section in read_run_programs.
    if (macros::l_case(path).find(".lnk") != std::string::npos) {
        set_ok = 0;
        return;
    }
    std::string comment, version;
    if (first != std::string_view::npos && last > first) {
        comment = adjusted(line.substr(first + 1, last - first - 1));
        version = adjusted(line.substr(last + 1));
    }
    if (link) {
        // The caller has already raised nb_link_programs for this line, so k is the new row
        // itself.
        const int k = cp::nb_link_programs;
        cp::link_exe(k) = path;
        cp::link_exe_log(k) = true;
        std::string help = "Run " + comment.substr(0, 252) + " program";
        cp::link_exe_help(k) = help.substr(0, 256);
    }
    // Built-in keys fill their own variables through the table; given then tells read_run_programs
    // not to put the default back.
    if (key != "USER") {
        auto table = built_ins();
        Built_In *b = built_in(table, key);
        if (!b)
            return;
        const int row = key_row(key);
        *b->path = path;
        *b->entry = row;
        cp::version(row) = version;
        given = true;
        return;
    }
    if (cp::nb_user_programs >= cp::Nb_User_Programs) {
        set_ok = 0;
        return;
    }
    const int u = ++cp::nb_user_programs;
    // Versions of user programs follow the built-in ones in the same table, so user program 1 has
    // entry Nb_Built_In_Programs + 1.
    const int entry = cp::Nb_Built_In_Programs + u;
    cp::user_progr_name(u) = adjusted(line.substr(0, eq)).substr(0, 16);
    cp::user_progr(u) = path;
    cp::user_progr_help(u) = comment;
    cp::kestrand_progr(u) = macros::l_case(comment.substr(0, 8)) == "kestrand" ? 1 : 0;
    cp::user_progr_link(u) = link ? 1 : 0;
    cp::version(entry) = version;
    curvista_folders::windows_or_dos_version(entry);
}

namespace detail {

void read_edit_files() {
    // Cleared first so that rows from an earlier reading do not survive a file with fewer entries.
    for (int k = 1; k <= cp::Nb_User_Files; ++k) {
        cp::user_file_extension(k).clear();
        cp::user_file_name(k).clear();
    }
    const int i = settings().find("EDIT FILES");
    std::string l;
    if (i < 0 || !settings().line(i, l)) // the column headings
        return;
    cp::nb_user_files = 0;
    // Whether the loop ends at the end of the file or at a full table, the count ends as
    // Nb_User_Files; unused rows are told by their empty strings.
    for (int k = i + 1;; ++k) {
        if (!settings().line(k, l)) {
            cp::nb_user_files = cp::Nb_User_Files;
            return;
        }
        if (++cp::nb_user_files > cp::Nb_User_Files) {
            cp::nb_user_files = cp::Nb_User_Files;
            return;
        }
        const std::size_t bang = l.find('!');
        if (bang == std::string::npos)
            continue;
        cp::user_file_extension(cp::nb_user_files) = adjusted(l.substr(0, bang));
        cp::user_file_name(cp::nb_user_files) = adjusted(l.substr(bang + 1));
    }
}

void read_run_programs(bool exists) {
    cp::nb_link_programs = cp::nb_programs = cp::nb_user_programs = 0;
    auto table = built_ins();
    std::array<bool, cp::Nb_Built_In_Programs> given{};
    const int i = exists ? settings().find("RUN PROGRAMS") : -1;
    if (i >= 0) {
        std::string raw;
        // The section ends at an empty line, at one starting with "!" or at the first refused
        // program.
        for (int k = i; settings().line(k, raw); ++k) {
            std::string l = adjusted(raw);
            if (l.empty() || l[0] == '!')
                break;
            bool link = false;
            if (l[0] == '@' && cp::nb_link_programs < cp::Nb_Links) {
                ++cp::nb_link_programs;
                link = true;
                l = adjusted(l.substr(1));
            }
            std::string key = macros::u_case(adjusted(l.substr(0, l.find('='))));
            if (key == "EDITOR")
                key = "EDIT";
            Built_In *b = built_in(table, key);
            // GQUEVALT and DENSCOPE lines are stored as user programs, so their built-in variables
            // are left to the default loop below.
            const bool fixed = b && key != "GQUEVALT" && key != "DENSCOPE";
            bool dummy = false;
            set_run_program(l, fixed ? key : "USER", link,
                            fixed ? given[static_cast<std::size_t>(b - table.data())] : dummy);
            if (set_ok == 0)
                break;
        }
    }
    for (std::size_t r = 0; r < table.size(); ++r) {
        const bool always = r >= 8; // gquevalt and denscope
        if (given[r] && !always)
            continue;
        ++cp::nb_programs;
        const int row = key_row(table[r].key);
        *table[r].path = table[r].default_path;
        *table[r].entry = row;
        cp::version(row) = table[r].default_version;
    }
    // User rows beyond those just read may hold programs of an earlier reading, so they are
    // emptied.
    for (int u = cp::nb_user_programs + 1; u <= cp::Nb_User_Programs; ++u) {
        cp::user_progr_name(u).clear();
        cp::user_progr(u).clear();
        cp::user_progr_help(u).clear();
        cp::version(cp::Nb_Built_In_Programs + u).clear();
    }
}

void read_system_applications(bool exists) {
    struct Viewer {
        const char *key;
        std::string *value;
    };
    const Viewer viewers[] = {
        {"BROWSER", &cp::browser_program}, {"POSTSCRIPTVIEWER", &cp::postscript_viewer},
        {"PDFREADER", &cp::pdf_reader},    {"BMPVIEWER", &cp::bmp_viewer},
        {"HGLVIEWER", &cp::hgl_viewer},    {"CIFVIEWER", &cp::cif_viewer},
        {"TERMINAL", &terminal_program},   {"CALCULATOR", &calculator_program}};
    // A viewer that the section does not name must end up blank, even when a previous file named
    // it.
    for (const Viewer &v : viewers)
        v.value->clear();
    const int i = exists ? settings().find("SYSTEM APPLICATIONS") : -1;
    if (i < 0)
        return;
    std::string raw;
    for (int k = i; settings().line(k, raw); ++k) {
        const std::string l = adjusted(raw);
        if (!l.empty() && l[0] == '!')
            return;
        const std::size_t eq = l.find('=');
        // Keys match in any case; the paths stay as typed, for a case-sensitive system.
        const std::string key = macros::u_case(adjusted(l.substr(0, eq)));
        const Viewer *hit = nullptr;
        for (const Viewer &v : viewers)
            if (key == v.key)
                hit = &v;
        // An unknown key or a line without "=" ends the section, and so does a blank line.
        if (!hit || eq == std::string::npos)
            return;
        *hit->value = adjusted(l.substr(eq + 1));
    }
}

void read_web_sites(bool exists) {
    cp::nb_web_sites = 0;
    const int i = exists ? settings().find("WEB SITES") : -1;
    if (i < 0)
        return;
    std::string raw;
    for (int k = i; settings().line(k, raw); ++k) {
        const std::string l = adjusted(raw);
        const std::size_t eq = l.find('=');
        if (eq == std::string::npos)
            return;
        const std::size_t bang = l.find('!');
        const std::size_t m = bang == std::string::npos ? l.size() : bang;
        // The count stops at Nb_Web_Sites - 1, and further sites are read and dropped: a limit of
        // 10 would keep nine.
        if (++cp::nb_web_sites == cp::Nb_Web_Sites) {
            cp::nb_web_sites = cp::Nb_Web_Sites - 1;
            continue;
        }
        const int n = cp::nb_web_sites;
        cp::web_site_name(n) =
            adjusted(std::string_view(l).substr(0, std::min<std::size_t>(eq, 32)));
        // A "!" before the "=" makes m smaller than eq, and the length m - eq - 1 would wrap
        // around, so the address is left empty.
        cp::web_site_address(n) = eq < m ? adjusted(l.substr(eq + 1, m - eq - 1)) : std::string();
        cp::web_site_comment(n) = m < l.size() ? adjusted(l.substr(m + 1)) : std::string();
    }
}

void read_after_run(bool exists) {
    // These values stand when the file, the section or its line is missing: plot the profile and
    // do nothing else.
    cp::plot_prf_after_run = true;
    cp::edit_pcr_after_run = cp::edit_new_after_run = cp::vosil_after_run = cp::draw_kst_after_run =
        false;
    std::string l;
    const int i = exists ? settings().find("AFTER KESTRAND RUN") : -1;
    if (i < 0 || !settings().line(i, l))
        return;
    l = macros::u_case(l);
    std::vector<std::string> words;
    // At most eight words count, each cut at 16 characters. After the last word e is npos: min
    // turns the huge length into 16 at most, and p = npos ends the loop.
    for (std::size_t p = 0; p < l.size() && words.size() < 8;) {
        p = l.find_first_not_of(" ,", p);
        if (p == std::string::npos)
            break;
        const std::size_t e = l.find_first_of(" ,", p);
        words.push_back(l.substr(p, std::min<std::size_t>(e - p, 16)));
        p = e;
    }
    for (const std::string &w : words) {
        if (w == "NO_PLOT_PRF") {
            cp::plot_prf_after_run = false;
        } else if (w == "EDIT_PCR") {
            cp::edit_pcr_after_run = true;
        } else if (w == "EDIT_NEW") {
            cp::edit_new_after_run = true;
        } else if (w == "DRAW_KST") {
            cp::draw_kst_after_run = true;
        } else if (w == "VOSIL") {
            cp::vosil_after_run = true;
            // Words act from left to right: VOSIL cancels edit choices named before it, while
            // EDIT_PCR after VOSIL turns editing on again.
            cp::edit_pcr_after_run = cp::edit_new_after_run = false;
        }
    }
}

} // namespace detail

} // namespace curvista_settings
