// Shared helpers of the cell tests: fixture tables and cell shorthands.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"

#include "tests/support/number_table.h"

namespace cell_test {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystal_metrics::Mat3;
using lkrn_crystal_metrics::Vec3;

// Rows of numbers of a fixture under tests/data/cells; '#' lines are comments.
inline std::vector<std::vector<double>> read_table(const std::string &name) {
    return test_support::read_number_table("cells/" + name);
}

inline Cell_Type make_cell(float a, float b, float c, float al, float be, float ga,
                           std::optional<char> frame = std::nullopt) {
    Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{a, b, c}, Vec3{al, be, ga}, cell, frame);
    return cell;
}

inline Cell_Type make_cell(const std::vector<double> &p, std::optional<char> frame = std::nullopt) {
    return make_cell(float(p[0]), float(p[1]), float(p[2]), float(p[3]), float(p[4]), float(p[5]),
                     frame);
}

// Row-by-row 3x3 block of a fixture row starting at column k.
inline Mat3 mat_at(const std::vector<double> &r, std::size_t k) {
    Mat3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = float(r[k + 3 * i + j]);
    return m;
}

} // namespace cell_test
