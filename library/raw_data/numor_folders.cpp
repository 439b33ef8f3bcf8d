/*
 * Builds the folders for numor data, instruments, instrument geometry and temporary files, and
 * keeps each in a shared path variable with a flag that tells whether it exists. Paths that are
 * not empty end in a separator, so names can be appended directly. Set_Instrm_Directory builds on
 * Numor_Data_Dir when no working folder is given, so the data folder has to be set before it.
 */
#include "library/raw_data/raw_data.h"

#include <filesystem>
#include <system_error>

#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/environment.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files.h"

namespace lkrn_raw_data {

namespace detail {

bool ends_with_separator(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// An empty path would come out as "/", the root, so blank input has to be ruled out before the
// call. A closing backslash counts as a separator too and gets no slash after it.
std::string as_folder(std::string_view path) {
    std::string p(lkrn_text::trim_right(path));
    if (!ends_with_separator(p))
        p += '/';
    return p;
}

// The last three characters hold the two-digit year and the cycle: 2023 and 1 give "20231", then
// "231". The cycle must be a single digit.
std::string cycle_folder(int year, int cycle) {
    const std::string t = lkrn_runtime::write_fmt("(i4.4,i1)", {year, cycle});
    return t.substr(t.size() - 3);
}

std::string default_temp_dir() {
    for (const char *name : {"TEMP", "TMP", "USERPROFILE", "TMPDIR"})
        if (auto v = lkrn_runtime::get_environment(name))
            return *v;
    // The error code overload reports a failure without throwing, which lets the fallback below
    // take over.
    std::error_code ec;
    std::string sys = std::filesystem::temp_directory_path(ec).string();
    // Never the root folder: a blank value would make it one.
    if (ec || sys.empty() || sys == "/")
        sys = "/tmp";
    return sys;
}

} // namespace detail

namespace {

using detail::as_folder;
using detail::set_error;
using lkrn_structure_files::Directory_Exists;

} // namespace

void Set_Numor_Data_Dir(std::string_view path) {
    init_err_numor();
    if (lkrn_text::trim(path).empty()) {
        Numor_Data_Dir.clear();
        Data_Dir_Exists = true;
        return;
    }
    Numor_Data_Dir = as_folder(path);
    Data_Dir_Exists = Directory_Exists(Numor_Data_Dir);
    // The path is kept even when the folder is missing; Set_Instrm_Directory clears its own in
    // that case.
    if (!Data_Dir_Exists)
        set_error("The QVR directory: '" + Numor_Data_Dir + "' doesn't exist");
}

void Set_Instrm_Directory(std::optional<std::string_view> working_dir,
                          std::optional<std::string_view> instrument, std::optional<int> year,
                          std::optional<int> cycle) {
    init_err_numor();
    if (working_dir) {
        const std::string w(lkrn_text::trim(*working_dir));
        if (w.empty()) {
            Instrm_Dir.clear();
            set_error("Provided working directory string is empty");
            return;
        }
        Instrm_Dir = as_folder(w);
    } else if (!instrument) {
        set_error("A working directory or an instrument name must be at least provided.");
        return;
    } else if (lkrn_text::trim(*instrument).empty()) {
        set_error("An instrument name must be at least provided");
        return;
    } else {
        const std::string ins(lkrn_text::trim(*instrument));
        // With root "/qvr/", instrument "R92", year 2023 and cycle 1 the result is
        // "/qvr/231/R92/"; if year or cycle is absent it is "/qvr/data/R92/". No separator is
        // added after the root, as Numor_Data_Dir already ends in one.
        const std::string root(lkrn_text::trim_right(Numor_Data_Dir));
        if (year && cycle)
            Instrm_Dir = root + detail::cycle_folder(*year, *cycle) + "/" + ins + "/";
        else
            Instrm_Dir = root + "data/" + ins + "/";
    }
    Instrm_Dir_Exists = Directory_Exists(Instrm_Dir);
    if (!Instrm_Dir_Exists) {
        set_error("The INSTRM directory: '" + Instrm_Dir + "' doesn't exist");
        Instrm_Dir.clear();
    }
}

void Set_Instrm_Geometry_Directory(std::optional<std::string_view> path) {
    // A blank path is taken as no path: the current folder.
    if (!path || lkrn_text::trim(*path).empty()) {
        Instrm_Geom_Dir.clear();
        Instrm_Geom_Dir_Exists = true;
        return;
    }
    Instrm_Geom_Dir = as_folder(lkrn_text::trim(*path));
    init_err_numor();
    Instrm_Geom_Dir_Exists = Directory_Exists(Instrm_Geom_Dir);
    if (!Instrm_Geom_Dir_Exists) {
        set_error("The INSTRM Geometry directory doesn't exist, current directory assumed");
        Instrm_Geom_Dir.clear();
    }
}

void Set_Default_Data_Dir() {
    Numor_Data_Dir = lkrn_runtime::get_environment("QVRDATA").value_or(std::string());
    if (lkrn_text::trim(Numor_Data_Dir).empty())
        Numor_Data_Dir = std::string(lkrn_text::trim_right(Numor_Data_Share));
    // Both sources can be blank; the path then stays empty instead of becoming the root folder.
    if (!lkrn_text::trim(Numor_Data_Dir).empty())
        Numor_Data_Dir = as_folder(Numor_Data_Dir);
    Data_Dir_Exists = Directory_Exists(Numor_Data_Dir);
}

void Set_Default_Temp_Dir() {
    Numor_Temp_Dir = as_folder(detail::default_temp_dir());
    Temp_Dir_Exists = Directory_Exists(Numor_Temp_Dir);
}

void Set_Default_Data_Dirs() {
    Set_Default_Data_Dir();
    Set_Default_Temp_Dir();
}

} // namespace lkrn_raw_data
