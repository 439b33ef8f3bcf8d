// The 3D view's scene: which points, axes and net lines are drawn, in which colours and order,
// and the rotated bases, against hand counts and the reset colour tables.
#include <algorithm>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/lattice_view_3d.h"
#include "visualiser/section_frames.h"

namespace {

namespace kv = lkrn_visualiser;
using kv::Vec3;
using Lattice_View_3D = lkrn_test_visualiser::Visualiser_Test;

constexpr int Blue = 16711680, Red = 255, Green = 65280;

void cells(int n) {
    auto &d = kv::Vis_Data;
    d.n_cells = n;
    for (int i = 0; i < n; ++i)
        lkrn_crystal_metrics::set_crystal_cell({4.0f + static_cast<float>(i), 5, 6}, {90, 90, 90},
                                               d.cells[static_cast<std::size_t>(i)]);
    kv::Set_Cell_Axes();
    kv::Vis_View.scale = 100.0f;
}

void spots(std::initializer_list<kv::Spot> list, std::initializer_list<bool> mask) {
    auto &d = kv::Vis_Data;
    d.spots.assign(list);
    d.spot_mask.assign(mask);
    d.n_spots = static_cast<int>(d.spots.size());
}

TEST_F(Lattice_View_3D, IntensitiesOffDrawOnlyTheAxesOfCellOne) {
    cells(1);
    spots({{0.1f, 0.1f, 0, 5, 2}}, {true});
    kv::Scene_3D scene;
    kv::Build_3D_Scene(scene);
    EXPECT_TRUE(scene.circles.empty());
    ASSERT_EQ(scene.lines.size(), 3u);
    EXPECT_EQ(scene.lines[0].colour, Blue);
    EXPECT_EQ(scene.lines[1].colour, Red);
    EXPECT_EQ(scene.lines[2].colour, Green);
    EXPECT_FLOAT_EQ(scene.lines[0].x2, 25.0f); // a* = 1/4, scale 100
    EXPECT_FLOAT_EQ(scene.lines[1].y2, 20.0f);
    // Right after the layout the turned basis is the identity.
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(kv::Vis_View.view_cell_basis(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
}

TEST_F(Lattice_View_3D, NetsOfTheCellsShown) {
    cells(3);
    auto &v = kv::Vis_View;
    v.cell_shown = {false, true, false};
    kv::Scene_3D scene;
    kv::Build_3D_Scene(scene);
    // Axes of cell 1, then 49 lines per family of cell 2's net (-3 to 3 on each axis).
    ASSERT_EQ(scene.lines.size(), 3u + 3u * 49u);
    EXPECT_EQ(scene.lines[0].colour, Blue);
    for (std::size_t f = 0; f < 3; ++f)
        for (std::size_t i = 0; i < 49; ++i)
            ASSERT_EQ(scene.lines[3 + 49 * f + i].colour, v.cell_colours[1][f]);
    // The first line of the first family runs along a* of cell 2 (1/5) at j = k = -3.
    EXPECT_FLOAT_EQ(scene.lines[3].x1, -3.0f / 5.0f * 100.0f);
    EXPECT_FLOAT_EQ(scene.lines[3].x2, 3.0f / 5.0f * 100.0f);
    EXPECT_FLOAT_EQ(scene.lines[3].y1, -3.0f / 5.0f * 100.0f);
    // An empty range draws none of the families that loop over it.
    v.cell_range[1] = {1, 0, -1, 1, 0, 0};
    kv::Build_3D_Scene(scene);
    EXPECT_EQ(scene.lines.size(), 3u + 3u + 0u + 0u);
}

TEST_F(Lattice_View_3D, PointsByValueSkippingUnflaggedAndBeyondDMin) {
    cells(1);
    auto &v = kv::Vis_View;
    auto &d = kv::Vis_Data;
    v.show_intensities = true;
    d.d_min = 1.0f;
    v.shift_x = 0.5f;
    spots({{0.1f, 0, 0, 50, 2},
           {0.2f, 0, 0, 10, 2},
           {0.3f, 0, 0, 30, 2},
           {0.4f, 0, 0, 90, 0.9f},
           {0.5f, 0, 0, 80, 2}},
          {true, true, true, true, false});
    kv::Scene_3D scene;
    kv::Build_3D_Scene(scene);
    // The largest value lies below d_min, the next is unflagged: neither is drawn, though the
    // level step comes from all points, (90 - 10) / 20.
    ASSERT_EQ(scene.circles.size(), 3u);
    EXPECT_FLOAT_EQ(scene.circles[0].x, (0.5f + 0.2f) * 100.0f);
    EXPECT_FLOAT_EQ(scene.circles[1].x, (0.5f + 0.3f) * 100.0f);
    EXPECT_FLOAT_EQ(scene.circles[2].x, (0.5f + 0.1f) * 100.0f);
    EXPECT_EQ(scene.circles[0].colour, v.level_colours[0]); // level 0 raised to 1
    EXPECT_EQ(scene.circles[1].colour, v.level_colours[4]); // 20 / 4 = 5
    EXPECT_EQ(scene.circles[2].colour, v.level_colours[9]); // 40 / 4 = 10
    EXPECT_FLOAT_EQ(scene.circles[0].radius, 0.4f);         // 0.004 scale
    // Equal values: every point at level 1.
    spots({{0.1f, 0, 0, 7, 2}, {0.2f, 0, 0, 7, 2}}, {true, true});
    kv::Build_3D_Scene(scene);
    ASSERT_EQ(scene.circles.size(), 2u);
    for (const auto &c : scene.circles)
        EXPECT_EQ(c.colour, v.level_colours[0]);
}

TEST_F(Lattice_View_3D, TurnedBasesAreAxesTimesOrientation) {
    cells(1);
    auto &v = kv::Vis_View;
    // A quarter turn about z of cell 1's axes, as a drag leaves them.
    v.cell_axes[0] = {0, 0, 0, 0, 0.25f, 0, -0.2f, 0, 0, 0, 0, 1.0f / 6.0f};
    kv::Rotate_Cell_Basis();
    EXPECT_NEAR(v.view_cell_basis(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(v.view_cell_basis(1, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(v.view_cell_basis(2, 2), 1.0f, 1e-6f);
    v.reference_axes[0] = v.cell_axes[0];
    kv::Rotate_Reference_Basis();
    EXPECT_NEAR(v.view_reference(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(v.view_reference(0, 0), 0.0f, 1e-6f);
}

} // namespace
