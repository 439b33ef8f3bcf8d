// kstr runs of the PbSO4 neutron example whose control file asks for the sequential summary
// (Rpa -3, then -2 in the file written back, so that each further run appends a block): the
// sequential-results files that the generic-graphics tests read.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/process.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

inline std::vector<std::string> words(const std::string &line) {
    std::istringstream s(line);
    std::vector<std::string> v;
    for (std::string x; s >> x;)
        v.push_back(x);
    return v;
}

// kstr refines a copy of the example with the sequential summary asked for, runs times over;
// extra adds the asymmetry and the Gaussian size term to the refined parameters (36 in all). The
// .seq file, made once per variant.
inline std::filesystem::path sequential_run(int runs, bool extra) {
    static std::map<std::string, std::filesystem::path> done;
    const std::string key = std::to_string(runs) + (extra ? "x" : "");
    if (auto it = done.find(key); it != done.end() && std::filesystem::exists(it->second))
        return it->second;
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) /
        ("lkrn_generic_seq." + std::to_string(::getpid()) + "." + key);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto &e : std::filesystem::directory_iterator(
             std::filesystem::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
        std::filesystem::copy_file(e.path(), dir / e.path().filename());
    std::ifstream in(dir / "pbso4n.pcr");
    std::string out, line, previous;
    // Lines to go before the codes line of the asymmetry and of the U V W X Y terms.
    int to_asymmetry = 0, to_widths = 0;
    while (std::getline(in, line)) {
        if (previous.rfind("!Mat Pcr NLI Rpa", 0) == 0) {
            auto w = words(line);
            w[3] = "-3";
            line.clear();
            for (const auto &x : w)
                line += "   " + x;
        }
        if (extra) {
            if (line.find("!Number of refined parameters") != std::string::npos)
                line = "      36    !Number of refined parameters";
            if (--to_asymmetry == 0)
                line = "     0.00     0.00   321.00   331.00   341.00   351.00     0.00     0.00";
            if (--to_widths == 0)
                line =
                    "    251.000    261.000    271.000      0.000    281.000    361.000      0.000";
            if (line.rfind("!  Pref1", 0) == 0)
                to_asymmetry = 2;
            if (line.rfind("!       U         V", 0) == 0)
                to_widths = 2;
        }
        out += line + "\n";
        previous = line;
    }
    in.close();
    std::ofstream(dir / "pbso4n.pcr") << out;
    const std::vector<std::string> args{KSTR_PATH, "pbso4n"};
    for (int r = 0; r < runs; ++r)
        EXPECT_TRUE(
            lkrn_runtime::run_process(args, (dir / "screen.txt").string(), true, dir.string())
                .ok());
    return done[key] = dir / "pbso4n.seq";
}

} // namespace lkrn_test_support
