// The PbSO4 X-ray pattern as the plotter's loaders leave it, and the numbers of the reference
// files that scripts/fixtures/make_plotter_search_fixtures.py writes beside it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "plotter/state/profile_records.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

inline const std::string Pbso4_Xye =
    std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye";

// Appends an x y sigma file to the profile list as a DATA profile named name, its sigmas the
// standard deviations the reader gives, or their squares where variance is set (as the
// loaders of files holding variances leave them).
inline void load_measured(const std::string &path, const std::string &name, bool variance = false) {
    auto &l = lkrn_plotter::Profile_List;
    auto &p = l.Profiles[static_cast<std::size_t>(l.nperfiles)];
    lkrn_patterns::Read_Pattern(path, p, "XYSIGMA");
    ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
    lkrn_plotter::Resize_Profile_Arrays(p);
    if (variance) {
        for (float &s : p.sigma)
            s *= s;
        p.sigma_is_variance = true;
    }
    l.ProfileInfos[static_cast<std::size_t>(l.nperfiles)].file_name = name;
    l.ProfileInfos[static_cast<std::size_t>(l.nperfiles)].kind = "DATA";
    ++l.nperfiles;
}

// Appends the pattern to the profile list as a DATA profile.
inline void load_pbso4(const std::string &name = "PBSO4_XRA.xye") {
    load_measured(Pbso4_Xye, name);
}

// The lines of a reference file of tests/data/curvista, as text.
inline std::vector<std::string> reference_lines(const std::string &name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Column `column` (0-based) of the lines that begin with `tag` (all lines when empty).
inline std::vector<double> reference_column(const std::string &name, const std::string &tag,
                                            int column) {
    std::vector<double> v;
    for (const auto &line : reference_lines(name)) {
        std::istringstream s(line);
        std::vector<std::string> words;
        for (std::string w; s >> w;)
            words.push_back(w);
        std::size_t first = 0;
        if (!tag.empty()) {
            if (words.empty() || words[0] != tag)
                continue;
            first = 1;
        }
        if (first + static_cast<std::size_t>(column) < words.size())
            v.push_back(std::stod(words[first + static_cast<std::size_t>(column)]));
    }
    return v;
}

} // namespace lkrn_test_support
