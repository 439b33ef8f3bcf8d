// The reference values of the single-peak fit tests (peak_fit_refs.txt, written by the
// fixture script from numpy and scipy), by their tag.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/plotter/pbso4_fixture.h"

namespace lkrn_test_support {

// "tag a b ..." lines of peak_fit_refs.txt.
inline std::vector<std::vector<std::string>> refs(const std::string &tag) {
    std::vector<std::vector<std::string>> out;
    for (const auto &l : reference_lines("peak_fit_refs.txt")) {
        std::istringstream in(l);
        std::vector<std::string> f;
        for (std::string w; in >> w;)
            f.push_back(w);
        if (!f.empty() && f[0] == tag)
            out.push_back(f);
    }
    return out;
}

} // namespace lkrn_test_support
