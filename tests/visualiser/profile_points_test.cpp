// The profile window's points without a window: the gathering windows of each section kind,
// the first 1000 only, the step values, and the gridding of a 2D Gaussian, against hand values.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/profile_points.h"

namespace {

namespace kv = lkrn_visualiser;
using Profile_Points = lkrn_test_visualiser::Visualiser_Test;

void profile_points_of(std::initializer_list<kv::Measured_Point> list) {
    kv::Vis_Data.measured_points.assign(list);
    kv::Vis_Data.n_obs = static_cast<int>(list.size());
}

kv::Measured_Point at(float h, float k, float l, float value) {
    return {{h, k, l}, {}, value};
}

TEST_F(Profile_Points, GatheringWindowsOfEachSectionKind) {
    // About (1, 0, 2): 0.05 in the fixed index, 0.5 in the others.
    profile_points_of({at(1.0f, 0.05f, 2.5f, 1), at(1.5f, 0.0f, 1.5f, 2),
                       at(1.0f, 0.0501f, 2.0f, 3), at(1.5001f, 0.0f, 2.0f, 4),
                       at(0.96f, 0.3f, 2.0f, 5)});
    kv::Profile_Points p;
    kv::Gather_Profile_Points({1, 0, 2}, 2, p); // k fixed: x = h, y = l
    ASSERT_EQ(p.n, 2);
    EXPECT_EQ(p.x[0], 1.0f);
    EXPECT_EQ(p.y[0], 2.5f);
    EXPECT_EQ(p.value[1], 2.0f);
    kv::Gather_Profile_Points({1, 0, 2}, 1, p); // h fixed: x = k, y = l
    ASSERT_EQ(p.n, 3);
    EXPECT_EQ(p.value[2], 5.0f);
    EXPECT_EQ(p.x[2], 0.3f);
    kv::Gather_Profile_Points({1, 0, 2}, 3, p); // l fixed: x = h, y = k
    ASSERT_EQ(p.n, 2);
    EXPECT_EQ(p.y[0], 0.0501f);
    profile_points_of({at(1.0f, 0.2f, 2.03f, 7)});
    kv::Gather_Profile_Points({1, 0, 2}, 3, p);
    ASSERT_EQ(p.n, 1);
    EXPECT_EQ(p.x[0], 1.0f);
    EXPECT_EQ(p.y[0], 0.2f);
    // The user plane gathers nothing.
    kv::Gather_Profile_Points({1, 0, 2}, 4, p);
    EXPECT_EQ(p.n, 0);
}

TEST_F(Profile_Points, TheFirstThousandAndTheStepValues) {
    auto &m = kv::Vis_Data.measured_points;
    m.clear();
    for (int i = 0; i < 1200; ++i)
        m.push_back(at(1.0f, 0.0f, 2.0f + 0.0004f * static_cast<float>(i), static_cast<float>(i)));
    kv::Vis_Data.n_obs = 1200;
    kv::Profile_Points p;
    kv::Gather_Profile_Points({1, 0, 2}, 2, p);
    ASSERT_EQ(p.n, 1000);
    EXPECT_EQ(p.value[999], 999.0f);
    const kv::Profile_Extent e = kv::Profile_Extent_Of(p);
    EXPECT_EQ(e.x_lo, 1.0f); // all x equal: the step is 0.2
    EXPECT_EQ(e.x_step, 0.2f);
    EXPECT_EQ(e.y_step, 0.2f); // a range of 0.3996 / 20 is below 0.2
    EXPECT_EQ(e.z_lo, 0.0f);
    EXPECT_EQ(e.z_hi, 999.0f);
    profile_points_of({at(-3, 0, 0, 1), at(5, 0, 1, 2)});
    p.x = {};
    p.n = 2;
    p.x[0] = -3;
    p.x[1] = 5;
    EXPECT_FLOAT_EQ(kv::Profile_Extent_Of(p).x_step, 0.4f);
}

// Points of a 2D Gaussian off the grid's nodes: the gridded maximum lies within one node
// spacing of its centre, and a node with no point within reach holds the missing value.
TEST_F(Profile_Points, GriddingAGaussianPutsItsMaximumAtTheCentre) {
    const float cx = 1.07f, cy = 1.89f, sigma = 0.15f;
    auto &m = kv::Vis_Data.measured_points;
    m.clear();
    for (int i = 0; i < 31; ++i)
        for (int j = 0; j < 31; ++j) {
            const float h = 0.5f + static_cast<float>(i) / 30.0f;
            const float l = 1.5f + static_cast<float>(j) / 30.0f;
            const float r2 = (h - cx) * (h - cx) + (l - cy) * (l - cy);
            m.push_back(at(h, 0.0f, l, 100.0f * std::exp(-r2 / (2 * sigma * sigma))));
        }
    kv::Vis_Data.n_obs = static_cast<int>(m.size());
    kv::Profile_Points p;
    kv::Gather_Profile_Points({1, 0, 2}, 2, p);
    ASSERT_EQ(p.n, 961);
    const kv::Profile_Extent e = kv::Profile_Extent_Of(p);
    kv::Profile_Grid grid;
    kv::Grid_Profile_Points(p, e, -100000.0f, grid);
    std::size_t bi = 0, bj = 0;
    for (std::size_t j = 0; j < 50; ++j)
        for (std::size_t i = 0; i < 50; ++i)
            if (grid[j][i] > grid[bj][bi]) {
                bi = i;
                bj = j;
            }
    const float dx = (e.x_hi - e.x_lo) / 49, dy = (e.y_hi - e.y_lo) / 49;
    EXPECT_LE(std::abs(e.x_lo + static_cast<float>(bi) * dx - cx), dx);
    EXPECT_LE(std::abs(e.y_lo + static_cast<float>(bj) * dy - cy), dy);
    EXPECT_GT(grid[bj][bi], 80.0f);

    // Two far points: the nodes between them reach none.
    profile_points_of({at(0.6f, 0, 1.6f, 1), at(1.4f, 0, 2.4f, 2)});
    kv::Gather_Profile_Points({1, 0, 2}, 2, p);
    kv::Grid_Profile_Points(p, kv::Profile_Extent_Of(p), -100000.0f, grid);
    EXPECT_EQ(grid[25][25], -100000.0f);
    EXPECT_FLOAT_EQ(grid[0][0], 1.0f);
    EXPECT_FLOAT_EQ(grid[49][49], 2.0f);
}

} // namespace
