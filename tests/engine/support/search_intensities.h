// The F^2 of PbSO4's refined neutron structure (tests/data/global_opt/pbso4_search.txt, by
// cctbx) as the one-pattern integrated-intensity file the search control files read.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lkrn_test {

// Every "refl" row of the fixture with sigma 1 % of F^2 (at least 0.01).
inline void write_search_intensities(const std::filesystem::path &file) {
    std::ifstream in(std::filesystem::path(LATKERN_TEST_DATA) / "global_opt" / "pbso4_search.txt");
    std::ofstream out(file);
    out << "PbSO4 neutron F^2 (cctbx) of pbso4_search.txt\n(3i4,2f12.3,i4)\n1.909 0 0\n";
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        int h, k, l;
        double f2;
        if (s >> key && key == "refl" && s >> h >> k >> l >> f2) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%4d%4d%4d%12.3f%12.3f%4d\n", h, k, l, f2,
                          std::max(0.01 * f2, 0.01), 1);
            out << buf;
        }
    }
}

} // namespace lkrn_test
