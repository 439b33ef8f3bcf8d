// Shared pieces of the fuzz harnesses: the input as text and lines, a scratch folder for
// unit files, and the invariant check that turns a broken promise into a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace lkrn_fuzz {

inline std::string_view as_text(const std::uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

// Lines of the input, split at '\n' (the last one may be empty).
inline std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

// The first line and everything after it.
inline std::pair<std::string_view, std::string_view> head_rest(std::string_view text) {
    std::size_t nl = text.find('\n');
    if (nl == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, nl), text.substr(nl + 1)};
}

// One scratch folder per process (fork mode runs several at once).
inline const std::filesystem::path &scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("latkern-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::string scratch_file(std::string_view name) {
    return (scratch() / std::string(name)).string();
}

// A promise of the library that the input broke: report it and stop, so that the fuzzer
// keeps the input.
[[noreturn]] inline void broken(const char *what, std::string_view detail = {}) {
    std::fprintf(stderr, "INVARIANT BROKEN: %s\n%.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

inline void check(bool ok, const char *what, std::string_view detail = {}) {
    if (!ok)
        broken(what, detail);
}

} // namespace lkrn_fuzz
