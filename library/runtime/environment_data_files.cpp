// The places of the suite's data files. The install prefix and, for a program run from its
// build tree, the source and build folders come from the build (LATKERN_SHARE_FOLDER,
// LATKERN_SOURCE_FOLDER, LATKERN_BUILD_FOLDER); only this source depends on them.
#include "library/runtime/environment.h"

#include <filesystem>
#include <system_error>

#include "library/runtime/fixed_text.h"

namespace lkrn_runtime {

namespace {

namespace fs = std::filesystem;

// The suite folder as the settings take it, without creating it.
std::optional<fs::path> data_suite_folder() {
    if (auto k = suite_folder())
        return fs::path(std::string(lkrn_text::trim(*k)));
    if (auto h = home_folder())
        return fs::path(std::string(lkrn_text::trim(*h))) / ".kss";
    return std::nullopt;
}

// True when the running program lies in the build tree it was built in.
bool run_from_build_tree() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return false;
    const fs::path build = fs::weakly_canonical(LATKERN_BUILD_FOLDER, ec);
    if (ec || build.empty())
        return false;
    const fs::path rel = exe.lexically_relative(build);
    return !rel.empty() && *rel.begin() != "..";
}

} // namespace

std::optional<std::string> find_data_file(std::string_view name, std::string_view suite_subfolder,
                                          std::string_view source_folder,
                                          std::vector<std::string> *tried) {
    std::vector<fs::path> places;
    if (const auto suite = data_suite_folder())
        places.push_back(*suite / suite_subfolder / name);
    places.push_back(fs::path(LATKERN_SHARE_FOLDER) / name);
    if (!source_folder.empty() && run_from_build_tree())
        places.push_back(fs::path(LATKERN_SOURCE_FOLDER) / source_folder / name);
    for (const fs::path &p : places) {
        const std::string file = p.lexically_normal().string();
        if (tried)
            tried->push_back(file);
        std::error_code ec;
        if (fs::is_regular_file(file, ec))
            return file;
    }
    return std::nullopt;
}

} // namespace lkrn_runtime
