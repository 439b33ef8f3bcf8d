// Inputs that carry several files, written into the scratch folder that is the working
// folder, and the folder emptied for the next input; the small run dimensions the folder's
// dimension file gives. Runtime only, so that a harness of the editor links no refinement.
#pragma once

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/units.h"

namespace lkrn_fuzz {

// Run dimensions small enough that a reset of the work arrays costs little.
inline constexpr const char *Small_Dimensions = "MaxPOINT = 4000 !\nMaxREFLX = 2000 !\n"
                                                "MaxPARAM = 60 !\nMaxOVERL = 64 !\n";

// The input's files: the first is `first_name`; a line "@@ name" starts the next one
// (a plain name: letters, digits, '_', '.' and '-', no folder). Each file is its lines, each
// ended by a newline; written as slices of the input, since an input can be 64 KB of lines.
inline bool is_file_marker(std::string_view line) {
    if (line.size() <= 3 || line.substr(0, 3) != "@@ ")
        return false;
    const std::string_view name = line.substr(3);
    if (name.size() >= 64 || name[0] == '.' || name == "kestrand.dim")
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-'))
            return false;
    return true;
}

inline std::vector<std::string> write_files(std::string_view text, const std::string &first_name) {
    std::vector<std::string> names{first_name};
    std::size_t body = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t nl = text.find('\n', start);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = text.substr(start, end - start);
        if (is_file_marker(line)) {
            std::ofstream(names.back(), std::ios::binary)
                .write(text.data() + body, static_cast<std::streamsize>(start - body));
            names.emplace_back(line.substr(3));
            body = end + 1;
        }
        if (nl == std::string_view::npos)
            break;
        start = nl + 1;
    }
    std::ofstream last(names.back(), std::ios::binary);
    if (body <= text.size()) {
        last.write(text.data() + body, static_cast<std::streamsize>(text.size() - body));
        last << '\n';
    }
    return names;
}

// Every unit closed and every file but the dimension file removed: the next input
// meets an empty folder.
inline void clean_scratch() {
    lkrn_runtime::close_all_units();
    lkrn_runtime::take_write_failures();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(".", ec))
        if (e.path().filename() != "kestrand.dim")
            std::filesystem::remove_all(e.path(), ec);
}

} // namespace lkrn_fuzz
