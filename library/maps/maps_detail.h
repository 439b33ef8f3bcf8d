// Helpers shared by the density-map sources.
#pragma once

#include <array>
#include <cmath>

#include "library/maps/maps.h"

namespace lkrn_maps::detail {

// The constant contents of the case table (cube_cases_table.cpp, generated).
extern const std::array<Cube_Case, 256> Cube_Case_Table;

// Edge slots one polygon item of a kind takes.
inline constexpr std::array<int, 7> Item_Slots = {0, 3, 4, 7, 10, 4, 7};

// Offsets of corners 0..7 along the three axes.
inline constexpr std::array<std::array<int, 3>, 8> Corner_Offsets = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};

// The two corners of edges 1..12 (index 0 unused), the corner at 0 along the edge first.
inline constexpr std::array<std::array<int, 2>, 13> Edge_Corners = {{{0, 0},
                                                                     {0, 1},
                                                                     {1, 2},
                                                                     {3, 2},
                                                                     {0, 3},
                                                                     {4, 5},
                                                                     {5, 6},
                                                                     {7, 6},
                                                                     {4, 7},
                                                                     {0, 4},
                                                                     {1, 5},
                                                                     {3, 7},
                                                                     {2, 6}}};

// x + 10 - trunc(x + 10): into [0, 1), exact for x > -10.
inline float reduce_to_cell(float x) {
    const float y = x + 10.0f;
    return y - std::trunc(y);
}

// Index wrapped into 1..n with the non-negative modulo.
inline int wrap_index(int i, int n) {
    int m = (i - 1) % n;
    if (m < 0)
        m += n;
    return m + 1;
}

// Nearest integer, halves away from zero.
inline int nint(float x) {
    return static_cast<int>(std::lround(x));
}

} // namespace lkrn_maps::detail
