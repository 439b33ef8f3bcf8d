// Environment variables read through the C library, blank values taken as unset.
#include "library/runtime/environment.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "library/runtime/fixed_text.h"

namespace lkrn_runtime {

std::optional<std::string> get_environment(std::string_view name) {
    // The copy supplies the terminating null that getenv needs and a string_view may lack.
    const std::string key(name);
    const char *v = key.empty() ? nullptr : std::getenv(key.c_str());
    if (!v || lkrn_text::len_trim(v) == 0)
        return std::nullopt;
    // Surrounding blanks are kept, so the callers that build a path trim the value first.
    return std::string(v);
}

std::optional<std::string> suite_folder() {
    return get_environment("KESTRAND");
}

std::optional<std::string> home_folder() {
    return get_environment("HOME");
}

std::optional<std::string> settings_folder() {
    std::string folder;
    // KESTRAND wins outright: if its folder cannot be made, HOME is not tried.
    if (auto k = suite_folder())
        folder = std::string(lkrn_text::trim(*k));
    else if (auto h = home_folder())
        folder = std::string(lkrn_text::trim(*h)) + "/.kss";
    else
        return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This test decides, not the error from create_directories: an existing folder passes, a plain
    // file of that name does not.
    if (!std::filesystem::is_directory(folder, ec))
        return std::nullopt;
    if (folder.back() != Path_Separator)
        folder += Path_Separator;
    return folder;
}

std::string stop_request_file() {
    if (auto k = suite_folder()) {
        std::string f(lkrn_text::trim(*k));
        if (f.back() != Path_Separator)
            f += Path_Separator;
        // Both /data/k and /data/k/ give /data/k/kestrand.tmp; unlike settings_folder, nothing
        // creates the folder here.
        return f + "kestrand.tmp";
    }
    return "kestrand.tmp";
}

} // namespace lkrn_runtime
