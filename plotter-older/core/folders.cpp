/*
 * Turns environment variables, a one-line directory file and the settings file into the folders,
 * paths and array limits held in curvista_params. read_dimensions settles the suite folder, the
 * plotter folder, the working folder and the settings path in that order, and calls
 * get_dimensions_arrays last because that reads the path just chosen. get_tks_working_directory
 * can replace the working folder afterwards; it uses the suite folder found by read_dimensions and
 * so has to run after it.
 */
#include "plotter-older/core/folders.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "library/foundation/settings_value.h"
#include "library/runtime/environment.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"

namespace curvista_folders {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_text::trim;

namespace {

// The size test keeps a lone "/" intact: "/opt//" gives "/opt", while "/" stays "/".
std::string without_trailing_slash(std::string s) {
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// If the current folder cannot be determined the result is "./", so it ends in a slash either way
// and a file name can be joined straight on.
std::string current_folder() {
    std::error_code ec;
    std::string here = fs::current_path(ec).string();
    if (ec || here.empty())
        return "./";
    return here.back() == '/' ? here : here + "/";
}

// The integer of a "name = value ! comment" line; nothing when it does not read.
bool dimension_value(std::string_view line, int &value) {
    const std::size_t eq = line.find('=');
    // A line without "=" is read from its start, so a bare "20000 ! points" works as well as
    // "points = 20000".
    const std::size_t from = eq == std::string_view::npos ? 0 : eq + 1;
    std::string_view text = line.substr(std::min(from, line.size()));
    if (const std::size_t bang = text.find('!'); bang != std::string_view::npos)
        text = text.substr(0, bang);
    if (trim(text).empty())
        return false;
    int v = 0;
    if (rt::read_list(text, {v}) != 0)
        return false;
    value = v;
    return true;
}

} // namespace

void read_dimensions() {
    // The suite folder: $KESTRAND, else $HOME/.kss.
    if (auto suite = rt::settings_folder()) {
        cp::kestrand_directory = without_trailing_slash(*suite);
        cp::kestrand_env_set = true;
        cp::kestrand_dir_file = cp::kestrand_directory + "/kestrand.dir";
    } else {
        cp::kestrand_directory.clear();
        cp::kestrand_env_set = false;
    }
    // CURVISTA wins over the suite folder. From here on curvista_env_set means that a plotter
    // folder is known from either source, not that CURVISTA itself is set.
    if (auto own = rt::get_environment("CURVISTA")) {
        cp::curvista_directory = without_trailing_slash(std::string(trim(*own)));
        cp::curvista_env_set = true;
    } else if (cp::kestrand_env_set) {
        cp::curvista_directory = cp::kestrand_directory;
        cp::curvista_env_set = true;
    } else {
        cp::curvista_directory.clear();
        cp::curvista_env_set = false;
        cp::message_answer = curvista_seam::message_box(
            " The CURVISTA/KESTRAND environment variable has not been set or activated (Close "
            "Curvista and re-open it / Close your Windows and re-open it)",
            "Curvista message: ");
    }

    cp::setting_file = "curvista.set";
    cp::working_directory = current_folder();
    if (cp::curvista_env_set) {
        cp::curvista_dir_file = cp::curvista_directory + "/curvista.dir";
        if (rt::file_exists(cp::curvista_dir_file)) {
            const int unit = rt::free_unit(60, 99);
            rt::Open_Options in;
            in.status = rt::Status::Old;
            in.action = rt::Action::Read;
            if (unit < 0 || rt::open_unit(unit, cp::curvista_dir_file, in) != 0) {
                cp::message_text =
                    " Curvista.dir file can not be open: please check the file properties !!";
                cp::message_answer =
                    curvista_seam::message_box(cp::message_text, "Curvista message: ");
                throw rt::Program_Stop(cp::message_text, 1);
            }
            std::string first;
            if (rt::read_record(unit, first) == 0) {
                // Only the first 132 characters count. The closing slash is needed because the
                // file names below are joined straight on: "/home/u/data" gives
                // "/home/u/data/curvista.set".
                std::string folder(trim(first.substr(0, std::min<std::size_t>(first.size(), 132))));
                if (folder.empty() || folder.back() != '/')
                    folder += '/';
                cp::working_directory = folder;
            }
            rt::close_unit(unit);
            cp::setting_file = cp::working_directory + "curvista.set";
            cp::trinac_ini_file = cp::working_directory + "wtrinac04.ini";
            cp::treor_ini_file = cp::working_directory + "wzerix90.ini";
        }
    }
    // The settings file of the working folder has priority; the plotter folder's path is taken
    // only when that one is missing, and is stored without a test that the file exists.
    if (!rt::file_exists(cp::setting_file) && cp::curvista_env_set)
        cp::setting_file = cp::curvista_directory + "/curvista.set";
    // The two ini paths fall back in the same way, but end up empty when no plotter folder is
    // known.
    if (cp::trinac_ini_file.empty() || !rt::file_exists(cp::trinac_ini_file))
        cp::trinac_ini_file = cp::curvista_env_set ? cp::curvista_directory + "/wtrinac04.ini" : "";
    if (cp::treor_ini_file.empty() || !rt::file_exists(cp::treor_ini_file))
        cp::treor_ini_file = cp::curvista_env_set ? cp::curvista_directory + "/wzerix90.ini" : "";
    get_dimensions_arrays();
}

// With no settings file the point limit is 15000. Once the file exists the limit starts at 50000,
// which also stands when the file cannot be opened or lacks the heading.
void get_dimensions_arrays() {
    if (!rt::file_exists(cp::setting_file)) {
        cp::Max_Patterns = 15;
        cp::Max_Points = 15000;
        cp::Max_Refl = 6000;
        return;
    }
    cp::Max_Patterns = 15;
    cp::Max_Points = 50000;
    cp::Max_Refl = 6000;
    const int unit = rt::free_unit(60, 99);
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, cp::setting_file, in) != 0)
        return;
    std::string key = "DIMENSIONS OF ARRAYS", line;
    int found = 0;
    // recherche leaves the unit just after the heading, so the next three records are taken as
    // patterns, points and reflections, in that order.
    macros::recherche(unit, key, found, line);
    if (found) {
        int *dims[3] = {&cp::Max_Patterns, &cp::Max_Points, &cp::Max_Refl};
        for (int *d : dims) {
            std::string record;
            int v = 0;
            // A rejected line still uses up its record, so the later limits stay lined up: "20",
            // "abc", "8000" gives 20 patterns, 50000 points and 8000 reflections.
            if (rt::read_record(unit, record) == 0 &&
                dimension_value(record.substr(0, std::min<std::size_t>(record.size(), 132)), v) &&
                v >= 1)
                *d = v;
        }
    }
    rt::close_unit(unit);
}

namespace detail {
// The all-digit names under /proc are the processes. Linux keeps at most 15 characters in comm, so
// a longer name can never match.
bool process_running(const char *name) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int unit = rt::free_unit(60, 99);
        rt::Open_Options in;
        in.status = rt::Status::Old;
        in.action = rt::Action::Read;
        // A process may end between the listing and the open; it is then passed over.
        if (unit < 0 || rt::open_unit(unit, (it->path() / "comm").string(), in) != 0)
            continue;
        std::string comm;
        const bool read = rt::read_record(unit, comm) == 0;
        rt::close_unit(unit);
        if (read && trim(comm) == name)
            return true;
    }
    return false;
}
} // namespace detail

void get_tks_working_directory() {
    if (!detail::process_running("tks"))
        return;
    const int unit = rt::free_unit(60, 99);
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, cp::kestrand_directory + "/tks.set", in) != 0)
        return;
    const std::string key = "LastDirectory =";
    std::string record;
    while (rt::read_record(unit, record) == 0) {
        const std::string line(trim(record));
        if (const std::size_t at = line.find(key); at != std::string::npos) {
            // The value left-adjusted: the blank after "=" names no folder.
            // (tks writes a folder that a line cannot carry plainly in its quoted form)
            cp::working_directory = lkrn_settings_value::settings_name_read(
                trim(std::string_view(line).substr(at + key.size())));
            break;
        }
    }
    rt::close_unit(unit);
}

// Lower-casing first lets "W" count as "w". Exactly one character may stand between the closing
// brackets: "prog(2)" stores 2, "prog(7)" is cut to 3, and "prog(x)" or "prog(12)" stores 0.
void windows_or_dos_version(int i) {
    const std::string t = macros::l_case(lkrn_text::trim_right(cp::version(i)));
    const std::size_t l = t.size();
    if (!t.empty() && t[0] == 'w')
        return;
    if (l > 2 && t[l - 1] == ')' && t[l - 3] == '(') {
        const char c = t[l - 2];
        const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
        cp::nb_dos_arg(i) = digit < 1 ? 0 : (digit > 3 ? 3 : digit);
        return;
    }
    cp::nb_dos_arg(i) = 0;
}

} // namespace curvista_folders
