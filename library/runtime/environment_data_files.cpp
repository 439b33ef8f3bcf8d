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

// The running program's own file; empty when the system does not say.
fs::path running_program() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

// True when the running program lies in the build tree it was built in.
bool run_from_build_tree(const fs::path &exe) {
    std::error_code ec;
    const fs::path build = fs::weakly_canonical(LATKERN_BUILD_FOLDER, ec);
    if (exe.empty() || ec || build.empty())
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
    // An installed program finds the share folder beside its bin folder, wherever the tree
    // was installed to (cmake --install --prefix, or a moved prefix).
    const fs::path exe = running_program();
    const bool in_build_tree = run_from_build_tree(exe);
    const fs::path share(LATKERN_SHARE_FOLDER);
    if (!exe.empty() && !in_build_tree) {
        const fs::path beside = exe.parent_path().parent_path() / "share" / "latkern";
        if (beside.lexically_normal() != share.lexically_normal())
            places.push_back(beside / name);
    }
    places.push_back(share / name);
    if (!source_folder.empty() && in_build_tree)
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
