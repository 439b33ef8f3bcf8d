// The reflections of the tables of a kstr listing that carry a CORR column, in the order
// listed: code, h k l, Icalc, d and (constant wavelength) CORR. A table ends at its first
// line of fewer numbers.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace lkrn_test {

struct Listed_Reflection {
    int code = 0;
    std::tuple<int, int, int> hkl;
    double icalc = 0, d = 0, corr = 0;
};

inline std::vector<Listed_Reflection> listed_reflections(const std::filesystem::path &out) {
    std::vector<Listed_Reflection> rows;
    std::ifstream in(out);
    std::string line;
    bool on = false;
    while (std::getline(in, line)) {
        if (line.find("   No.  Code") == 0 && line.find("CORR") != std::string::npos) {
            on = true;
            continue;
        }
        std::istringstream f(line);
        std::vector<double> v;
        double x;
        while (f >> x)
            v.push_back(x);
        if (!on || v.empty())
            continue;
        if (v.size() < 15) {
            on = false;
            continue;
        }
        // Time-of-flight lines have 17 numbers and no CORR.
        const bool corr = v.size() >= 16 && v.size() != 17;
        rows.push_back({static_cast<int>(v[1]),
                        {static_cast<int>(v[2]), static_cast<int>(v[3]), static_cast<int>(v[4])},
                        v[8],
                        v[14],
                        corr ? v[15] : 0.0});
    }
    return rows;
}

} // namespace lkrn_test
