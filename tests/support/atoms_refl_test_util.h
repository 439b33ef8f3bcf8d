// Shared helpers of the atom and reflection tests: groups, cells, captured
// listings and fixture readers.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/support/test_paths.h"
#include "tests/support/unit_capture.h"

namespace ar_test {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;

// Builds a space group from its symbol, read as a Hall symbol when hall is true.
inline Space_Group_Type group(const std::string &symbol, bool hall = false) {
    Space_Group_Type g;
    if (hall)
        lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g, nullptr, std::nullopt, "HAL");
    else
        lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g);
    // A multiplicity of 0 marks a symbol that was not understood. EXPECT is used because ASSERT
    // cannot return from a function with a value; the caller still receives the group.
    EXPECT_GT(g.Multiplicity, 0) << symbol << ": " << lkrn_crystallographic_symmetry::ERR_Symm_Mess;
    return g;
}

// Angles are in degrees and default to 90, so cell(5, 6, 7) is orthogonal.
inline Cell_Type cell(float a, float b, float c, float al = 90, float be = 90, float ga = 90) {
    Cell_Type cl;
    lkrn_crystal_metrics::set_crystal_cell({a, b, c}, {al, be, ga}, cl);
    return cl;
}

using lkrn_test_support::capture;

// Lines of a fixture file without its '#' comments.
inline std::vector<std::string> fixture_lines(const std::string &rel) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/" + rel);
    // A file that cannot be opened fails the test but still returns an empty list, so check the
    // size before indexing.
    EXPECT_TRUE(in.good()) << rel;
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l))
        if (!l.empty() && l[0] != '#')
            out.push_back(l);
    return out;
}

} // namespace ar_test
