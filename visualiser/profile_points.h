// The measured points around one reflection for the profile window: gathered by the view's
// section kind, their extent and step values, and their gridding onto 50 x 50 nodes.
#pragma once

#include <array>

#include "library/foundation/vec3.h"

namespace lkrn_visualiser {

inline constexpr int Max_Profile_Points = 1000;
inline constexpr int Profile_Nodes = 50;

struct Profile_Points {
    std::array<float, Max_Profile_Points> x{}, y{}, value{};
    int n = 0;
};

// In list order, the first 1000 within 0.05 in the fixed index and 0.5 in the two others
// (h fixed for kind 1, k for 2, l for 3; any other kind gathers nothing).
void Gather_Profile_Points(const lkrn_vec3::Vec3i &hkl, int section_kind, Profile_Points &p);

struct Profile_Extent {
    float x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
    float x_step = 0.2f, y_step = 0.2f; // at least 0.2
    float z_lo = 0, z_hi = 0;
};
Profile_Extent Profile_Extent_Of(const Profile_Points &p);

// Node (i, j) at x_lo + i (x_hi - x_lo)/49, y_lo + j (y_hi - y_lo)/49, stored at [j][i]: the
// weighted mean of the points within half a step in x and in y, the weight falling to zero at
// that reach; a node without such a point holds missing.
using Profile_Grid = std::array<std::array<float, Profile_Nodes>, Profile_Nodes>;
void Grid_Profile_Points(const Profile_Points &p, const Profile_Extent &e, float missing,
                         Profile_Grid &grid);

} // namespace lkrn_visualiser
