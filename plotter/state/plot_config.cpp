/*
 * Fills the shared Plot_Config, and the start values of Plot_Preferences, in an order that
 * matters: init_configure sets the separator, the file names and the start-up folder, and
 * Init_Directories then uses the separator to build paths in the settings folder and pick up the
 * last folder and control file. The recent-files list is built on the start-up folder rather than
 * the current one, which Init_Directories may change. Reading goes through numbered units, and an
 * absent file leaves the values set so far.
 */
#include "plotter/state/plot_config.h"

#include <filesystem>
#include <system_error>

#include "library/foundation/settings_value.h"
#include "library/foundation/string_util.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

// Asks for "folder/.", an entry that a directory has and a plain file lacks. A blank name is
// refused first, as it would otherwise ask for "/.", the root.
bool is_directory(std::string_view folder) {
    return !trim(folder).empty() && rt::file_exists(std::string(trim(folder)) + "/.");
}

// Paths are joined by adding a separator, so "/home/a//" becomes "/home/a" here; the size test
// keeps a lone "/" as the root.
std::string without_trailing_separator(std::string_view folder) {
    std::string f(trim(folder));
    while (f.size() > 1 && f.back() == Plot_Config.PathSeparator)
        f.pop_back();
    return f;
}

// Opens an existing file for reading on a free unit: the unit, or -1.
int open_for_reading(const std::string &file) {
    // A result of -1 covers both no free unit and a failed open. On success the caller owns the
    // unit and has to close it.
    const int unit = rt::free_unit(500, 999);
    if (unit < 0)
        return -1;
    rt::Open_Options o;
    o.status = rt::Status::Old;
    o.action = rt::Action::Read;
    return rt::open_unit(unit, file, o) == 0 ? unit : -1;
}

// A folder that cannot be entered leaves the present one.
void change_folder(const std::string &folder) {
    if (trim(folder).empty())
        return;
    // With an error_code these calls report failure through ec instead of throwing; ec is not
    // looked at, so a failed change passes silently.
    std::error_code ec;
    // A name with blanks at its ends (read from its quoted form) names that folder, not another.
    if (!std::filesystem::is_directory(folder, ec))
        std::filesystem::current_path(std::string(trim(folder)), ec);
    else
        std::filesystem::current_path(folder, ec);
}

} // namespace

// Plain joining without a check: SettingsFolder must be filled by Init_Directories first, since an
// empty one gives a path starting at the root.
std::string Settings_File(std::string_view name) {
    return Plot_Config.SettingsFolder + Plot_Config.PathSeparator + std::string(name);
}

void init_configure(int os_kind, std::string_view os_tag, std::string_view work_dir) {
    auto &c = Plot_Config;
    auto &p = Plot_Preferences;
    c.ProgramName = "Curvista-2006";
    c.Subtitle1 = "a Powder Diffraction graphic tool";
    c.Subtitle2 = "for Windows, Linux and MacOS";
    c.VersionText = "Version: 0.50";
    c.DateText = "Dec. 2026";
    c.AboutTexts = {"The Latkern diffraction suite", "https://latkern.org",
                    "https://latkern.org/download", "latkern@latkern.org"};
    p.window_width = 800;
    p.window_height = 500;
    // Colours are packed as red + 256 * green + 65536 * blue: 130, 200, 130 gives 8571010. The
    // text colour below is pure blue.
    p.startup_background = 130 + 256 * 200 + 65536 * 130;
    p.startup_text = 65536 * 255;
    p.main_window_flag = true;

    c.OsKind = os_kind;
    c.OsTag = std::string(os_tag);
    // Checked before the separator is chosen, because the choice below would take an unknown tag
    // for a system using '/'.
    if (!Known_Os_Tag(c.OsTag))
        throw rt::Program_Stop(std::string(Unknown_Os_Message));
    c.PathSeparator = c.OsTag == "WIND" ? '\\' : '/';
    c.LineEnd = "\r\n";
    // The desktop's own opener stands in for the editor, browser, viewers and file manager.
    p.text_editor = p.web_browser = p.pdf_reader = p.file_manager = "xdg-open";
    p.cif_viewer.clear();
    p.ps_viewer.clear();
    p.compression = "gzip -d"; // expands a ".Z" file beside itself
    p.console_program = "xterm";
    p.console_prefix = "xterm -e";
    p.refinement_exe = "wkstr";
    p.editor_exe = "vosil";
    p.studio_exe = "ks_studio";
    p.quevalt_exe = "gquevalt";
    p.orbisect_exe = "gorbisect";
    p.denscope_exe = "denscope";
    p.trinac_exe = "trinac06";
    p.vexpro_exe = "vexpro";
    p.treor_exe = "treor90";
    p.ito_exe = "ito15";
    p.pdf_exe = "pairon";
    p.extract_exe = "datex";
    p.web_site = "https://latkern.org";
    p.download_site = "https://latkern.org/download";

    Plot_State.ClipboardDialogOpen = false;
    c.WorkDirAtStart = std::string(work_dir);

    const std::string &v = c.VersionText;
    const auto dot = v.rfind('.');
    // Without a character before the dot, dot - 1 below would wrap round, so such a version text
    // stops the program.
    if (dot == std::string::npos || dot == 0)
        throw rt::Program_Stop("Fault: /vuviz_initialize/init_configure/03 bad setfilename");
    // One digit before the last dot and two after it: "Version: 0.50" gives "cvplt050.set".
    // Changing these digits in the version text therefore changes which preferences file is used.
    c.SettingsFileName = "cvplt" + v.substr(dot - 1, 1) + v.substr(dot + 1, 2) + ".set";
    c.RecentListFileName = "curvista.mlf";
    c.RecentFiles.fill("-");
}

bool Known_Os_Tag(std::string_view tag) {
    return tag == "LINU" || tag == "MACO" || tag == "WIND";
}

void Init_Directories() {
    auto &c = Plot_Config;
    // A suite folder that is already set and exists is kept; otherwise the environment's is tried,
    // and one that is no directory ends up empty.
    if (!is_directory(c.SuiteFolder)) {
        c.SuiteFolder = rt::suite_folder().value_or("");
        if (!is_directory(c.SuiteFolder))
            c.SuiteFolder.clear();
    }
    // The settings folder is the suite's ($KESTRAND, else $HOME/.kss) on every system.
    c.SettingsFolder = rt::settings_folder().value_or("");
    c.LastDirectory.clear();
    c.LastControlFile.clear();
    c.LastRefinementFile.clear();
    if (trim(c.SettingsFolder).empty())
        return;
    c.SuiteFolder = c.SuiteFolder.empty() ? "" : without_trailing_separator(c.SuiteFolder);
    c.SettingsFolder = without_trailing_separator(c.SettingsFolder);
    // Fills the preference only when it is empty, so a folder chosen earlier wins.
    if (Plot_Preferences.suite_folder.empty())
        Plot_Preferences.suite_folder = c.SuiteFolder;

    // The mere existence of tks.set decides: curvista.dir is not consulted even when tks.set holds
    // no LASTD line.
    const std::string tks = Settings_File("tks.set");
    if (rt::file_exists(tks)) {
        const int unit = open_for_reading(tks);
        if (unit < 0)
            return;
        std::string line;
        while (rt::read_record(unit, line) == 0) {
            line = lkrn_text::trim_left(std::string_view(line).substr(0, 132));
            if (line.empty() || line[0] == '!')
                continue;
            // The first five characters decide, in either case, so "LastDir = /data" matches and
            // the text after its first '=' is taken as the folder.
            if (lkrn_string_utilities::u_case(line.substr(0, 5)) != "LASTD")
                continue;
            const auto eq = line.find('=');
            // tks writes a folder that a line cannot carry plainly in its quoted form.
            c.LastDirectory =
                eq == std::string::npos
                    ? ""
                    : lkrn_settings_value::settings_name_read(trim(line.substr(eq + 1)));
            change_folder(c.LastDirectory);
            // The first matching line wins; later ones are not read.
            break;
        }
        rt::close_unit(unit);
    } else if (const std::string dir = Settings_File("curvista.dir"); rt::file_exists(dir)) {
        const int unit = open_for_reading(dir);
        if (unit < 0)
            return;
        std::string line;
        if (rt::read_record(unit, line) == 0) {
            // Here the whole first line is the folder, with no key and no quoted form.
            c.LastDirectory = std::string(trim(std::string_view(line).substr(0, 512)));
            change_folder(c.LastDirectory);
        }
        rt::close_unit(unit);
    }

    const std::string kd = Settings_File(".kestrand_dir");
    if (rt::file_exists(kd)) {
        const int unit = open_for_reading(kd);
        if (unit < 0)
            return;
        std::string first, second;
        if (rt::read_record(unit, first) != 0)
            first.clear();
        first = std::string(trim(std::string_view(first).substr(0, 512)));
        // The first line holds a folder and the second the control file; without a second line
        // there is no file to propose.
        if (rt::read_record(unit, second) != 0 || trim(second).empty()) {
            c.LastControlFile.clear();
        } else {
            second = std::string(trim(std::string_view(second).substr(0, 132)));
            // A second line containing a separator is taken as a full path. Otherwise the two are
            // joined as they stand: "/data/" and "a.txt" give "/data/a.txt", so the first line
            // must bring its own closing separator.
            c.LastControlFile =
                second.find(c.PathSeparator) != std::string::npos ? second : first + second;
        }
        rt::close_unit(unit);
    }
}

namespace {
std::string recent_list_path() {
    return Plot_Config.WorkDirAtStart + Plot_Config.PathSeparator + Plot_Config.RecentListFileName;
}
} // namespace

void Read_Recent_Files() {
    const std::string path = recent_list_path();
    if (!rt::file_exists(path))
        return;
    const int unit = open_for_reading(path);
    if (unit < 0)
        return;
    std::string line;
    // A list shorter than five lines leaves the remaining slots as they were, "-" after
    // init_configure.
    for (int k = 0; k < Recent_Entries; ++k) {
        if (rt::read_record(unit, line) != 0)
            break;
        Plot_Config.RecentFiles[k] = std::string(trim(std::string_view(line).substr(0, 200)));
    }
    rt::close_unit(unit);
}

void Write_Recent_Files() {
    std::string text;
    // Free slots are written as "-" too, so each entry returns to its own slot when read.
    for (const std::string &e : Plot_Config.RecentFiles)
        text += std::string(trim(e)) + "\n";
    // A failed write keeps the previous list whole; nothing is reported.
    rt::replace_file_text(recent_list_path(), text);
}

void Add_Recent_File(std::string_view name) {
    auto &r = Plot_Config.RecentFiles;
    // Cut to the same 200 characters as entries read from the file, so a long name still matches
    // itself. Being a copy, it also stays valid while the entries move.
    const std::string n(trim(name.substr(0, std::min<std::size_t>(name.size(), 200))));
    int k = -1;
    for (int i = 0; i < Recent_Entries; ++i)
        if (trim(r[i]) == n)
            k = i;
    if (k == 0)
        return;
    if (k > 0) {
        // A known name swaps places with the first entry, and the others stay put: adding C to A B
        // C D E gives C B A D E.
        r[k] = r[0];
        r[0] = n;
        return;
    }
    // Runs from the end so that no entry is overwritten before it is copied: adding F to A B C D E
    // gives F A B C D, and E drops out.
    for (int i = Recent_Entries - 1; i > 0; --i)
        r[i] = r[i - 1];
    r[0] = n;
}

} // namespace lkrn_plotter
