// Runs orbisect on an input text in a scratch folder and gives back its two outputs.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace orbisect_test {

inline std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

inline std::string rtrim(const std::string &s) {
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

struct Output {
    std::filesystem::path dir;
    int status = -1;
    std::string screen, obr, ks;
    std::vector<std::string> obr_lines() const { return split_lines(obr); }
    std::vector<std::string> ks_lines() const { return split_lines(ks); }
    bool has(const std::string &line) const {
        for (const std::string &l : obr_lines())
            if (l == line)
                return true;
        return false;
    }
};

// The input is written as XX.smb in a new folder below the current one (a test's scratch
// folder) and the program run there with the code XX.
inline Output run_orbisect(const std::string &input) {
    static int count = 0;
    const std::filesystem::path dir =
        std::filesystem::current_path() / ("run" + std::to_string(++count));
    std::filesystem::create_directories(dir);
    lkrn_test::write_file(dir / "XX.smb", input);
    const auto p = lkrn_test::run_process(ORBISECT_PATH, {"XX"}, dir);
    Output r;
    r.dir = dir;
    r.status = p.status;
    r.screen = p.out;
    r.obr = lkrn_test::read_file(dir / "XX.obr");
    r.ks = lkrn_test::read_file(dir / "XX.ks");
    return r;
}

} // namespace orbisect_test
