// Refinements run by kstr on copies of the shipped examples, with the control file's Prf
// column set to the layout wanted: the profile files that the plotter's tests read back.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/process.h"

namespace lkrn_test_support {

namespace fs = std::filesystem;

inline fs::path scratch_root() {
    static const fs::path root =
        fs::path(testing::TempDir()) / ("lkrn_plotter_runs." + std::to_string(::getpid()));
    return root;
}

inline void write_text(const fs::path &f, const std::string &text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
}

inline std::string read_text(const fs::path &f) {
    std::ifstream in(f, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// kstr refines a copy of an example with the control file's Prf column set to code, and
// further changed by edit (and the files given, name and text, put beside it) under the name
// variant; the profile file it writes. Each run is made once (again when its folder was
// removed).
inline fs::path refined(const std::string &example, const std::string &job, int code,
                        const std::string &variant = "",
                        const std::function<void(std::string &)> &edit = {},
                        const std::map<std::string, std::string> &files = {}) {
    static std::map<std::string, fs::path> done;
    const std::string key = example + "/" + job + "/" + std::to_string(code) + "/" + variant;
    if (auto it = done.find(key); it != done.end() && fs::exists(it->second))
        return it->second;
    const fs::path dir = scratch_root() / (job + variant + "_prf" + std::to_string(code));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto &e :
         fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / example))
        fs::copy_file(e.path(), dir / e.path().filename());
    // The line after the "!Ipr" heading: its 7th item is Prf.
    std::istringstream in(read_text(dir / (job + ".pcr")));
    std::string out, line;
    bool next = false;
    while (std::getline(in, line)) {
        if (next) {
            std::istringstream items(line);
            std::vector<std::string> w;
            for (std::string x; items >> x && x[0] != '!';)
                w.push_back(x);
            EXPECT_GE(w.size(), 7u);
            w[6] = std::to_string(code);
            line.clear();
            for (const auto &x : w)
                line += "   " + x;
            line += "  !-> Patt#: 1";
        }
        next = line.rfind("!Ipr", 0) == 0;
        out += line + "\n";
    }
    if (edit)
        edit(out);
    for (const auto &[name, text] : files)
        write_text(dir / name, text);
    write_text(dir / (job + ".pcr"), out);
    const std::vector<std::string> args{KSTR_PATH, job};
    EXPECT_TRUE(
        lkrn_runtime::run_process(args, (dir / "screen.txt").string(), true, dir.string()).ok())
        << read_text(dir / "screen.txt");
    return done[key] = dir / (job + ".prf");
}

} // namespace lkrn_test_support
