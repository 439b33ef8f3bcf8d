// Shared pieces of the fuzz harnesses: the input as text and lines, a scratch folder for
// unit files, and the invariant check that turns a broken promise into a crash.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// The bytes of a file (none when it cannot be read).
inline std::string slurp(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// LATKERN_FUZZ_SEEDS=DIR: the seeds a harness makes with its program's own writers. Each file
// already in DIR goes to make, which adds its seeds (a selector and the file written) with add;
// they are written into DIR beside the others. Nothing without the variable.
using Seed_Adder = std::function<void(char selector, const std::string &file)>;
inline void write_seeds_of_writers(
    const std::function<void(const std::string &seed, const Seed_Adder &add)> &make) {
    const char *dir = std::getenv("LATKERN_FUZZ_SEEDS");
    if (!dir)
        return;
    std::vector<std::filesystem::path> given;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(dir, ec))
        given.push_back(e.path());
    int k = 0;
    const Seed_Adder add = [&](char selector, const std::string &file) {
        const std::string bytes = slurp(file);
        if (!bytes.empty())
            std::ofstream(std::filesystem::path(dir) / ("written-" + std::to_string(k++)),
                          std::ios::binary)
                << selector << bytes;
    };
    for (const auto &p : given)
        if (const std::string seed = slurp(p.string()); !seed.empty())
            make(seed, add);
}

inline std::string scratch_file(std::string_view name) {
    return (scratch() / std::string(name)).string();
}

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
