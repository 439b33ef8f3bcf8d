// Drags of the 3D view (what turns for each key state, zoom steps, translation) and the pick
// of plane reflections, against hand values.
#include <gtest/gtest.h>

#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/mouse_3d.h"

namespace {

namespace kv = lkrn_visualiser;
using kv::Vec3;
using Mouse_3D = lkrn_test_visualiser::Visualiser_Test;

constexpr int W = 400, H = 300;

void scene() {
    auto &d = kv::Vis_Data;
    auto &v = kv::Vis_View;
    d.n_cells = 1;
    d.spots.assign(1, kv::Spot{1, 0, 0, 100, 2});
    d.n_spots = 1;
    v.cell_axes[0] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    v.reference_axes[0] = v.cell_axes[0];
    v.show_intensities = true;
    v.mouse_rotate_xy = true;
    v.mouse_rotate_z = v.mouse_translate = v.mouse_zoom = false;
    v.cell_moving = {true, true, true};
    v.zoom = 1;
    v.scale = 100;
}

Vec3 spot() {
    return {kv::Vis_Data.spots[0][0], kv::Vis_Data.spots[0][1], kv::Vis_Data.spots[0][2]};
}
Vec3 a_star(const kv::Cell_Axes &a) {
    return {a[3], a[4], a[5]};
}

void expect_vec(const Vec3 &got, const Vec3 &want, const char *what) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " " << i;
}

TEST_F(Mouse_3D, WhatADragAcrossTheWidthTurns) {
    struct Case {
        int state;
        Vec3 point, cell, reference;
    };
    const Vec3 turned{-1, 0, 0}, kept{1, 0, 0};
    const Case cases[] = {
        {4, turned, turned, turned}, // left alone: everything
        {5, kept, turned, kept},     // Ctrl: the cell axes only
        {6, turned, kept, turned},   // Shift: the points and the reference axes
        {16, kept, kept, kept},      // a right-button drag turns nothing
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        scene();
        kv::Drag_3D_View(c.state, W, 0, W, H, 0, 0);
        expect_vec(spot(), c.point, "point");
        expect_vec(a_star(kv::Vis_View.cell_axes[0]), c.cell, "cell");
        expect_vec(a_star(kv::Vis_View.reference_axes[0]), c.reference, "reference");
    }
    // About z in the z mode; a cell that does not move stays.
    scene();
    kv::Vis_View.mouse_rotate_xy = false;
    kv::Vis_View.mouse_rotate_z = true;
    kv::Vis_View.cell_moving[0] = false;
    kv::Drag_3D_View(4, W / 2, 0, W, H, 0, 0);
    expect_vec(spot(), {0, 1, 0}, "point");
    expect_vec(a_star(kv::Vis_View.cell_axes[0]), {1, 0, 0}, "cell");
    // A vertical drag over the whole height turns about x by 180 degrees.
    scene();
    kv::Vis_Data.spots[0] = {0, 1, 0, 100, 2};
    kv::Drag_3D_View(4, 0, H, W, H, 0, 0);
    expect_vec(spot(), {0, -1, 0}, "point");
}

TEST_F(Mouse_3D, ZoomStepsAndTranslation) {
    struct Case {
        int dy;
        float f;
    };
    for (const Case &c : {Case{3, 0.9f}, Case{200, 0.9f}, Case{-1, 1.1f}, Case{0, 1.0f}}) {
        SCOPED_TRACE(c.dy);
        scene();
        auto &v = kv::Vis_View;
        v.mouse_rotate_xy = false;
        v.mouse_zoom = true;
        kv::Drag_3D_View(4, 7, c.dy, W, H, 0, 0);
        EXPECT_FLOAT_EQ(kv::Vis_Data.spots[0][0], c.f);
        EXPECT_FLOAT_EQ(kv::Vis_Data.spots[0][3], 100 * c.f); // the colour value too
        EXPECT_FLOAT_EQ(kv::Vis_Data.spots[0][4], 2);
        EXPECT_FLOAT_EQ(v.cell_axes[0][3], c.f);
        EXPECT_FLOAT_EQ(v.cell_axes[2][3], 0); // all three cells, moving or not
        EXPECT_FLOAT_EQ(v.reference_axes[0][3], 1);
        EXPECT_FLOAT_EQ(v.zoom, c.f);
    }
    // No points shown: rotation and zoom do nothing, translation still works.
    scene();
    auto &v = kv::Vis_View;
    v.show_intensities = false;
    kv::Drag_3D_View(4, W, H, W, H, 0, 0);
    expect_vec(spot(), {1, 0, 0}, "point");
    v.mouse_rotate_xy = false;
    v.mouse_zoom = true;
    kv::Drag_3D_View(4, 0, 5, W, H, 0, 0);
    EXPECT_FLOAT_EQ(v.zoom, 1.0f);
    v.mouse_zoom = false;
    v.mouse_translate = true;
    v.press_x = 10;
    v.press_y = 20;
    kv::Drag_3D_View(0, 0, 0, W, H, 60, -30);
    EXPECT_FLOAT_EQ(v.shift_x, 0.5f);
    EXPECT_FLOAT_EQ(v.shift_y, -0.5f);
}

TEST_F(Mouse_3D, PickTakesTheFirstHitAndTheLayer) {
    auto &d = kv::Vis_Data;
    auto &v = kv::Vis_View;
    d.plane_reflections.Ref.resize(3);
    d.plane_reflections.NRef = 3;
    d.plane_reflections.Ref[0].H = {1, 0, 0};
    d.plane_reflections.Ref[1].H = {1, 1, 0};
    d.plane_reflections.Ref[2].H = {2, 0, 0};
    d.plane_points = {{0.10f, 0, 0}, {0.13f, 0, 0}, {0.5f, 0, 0}};
    v.scale = 100;
    v.section_kind = 3;
    v.layer[2] = 2;
    kv::Vec3i h{};
    ASSERT_TRUE(kv::Pick_Plane_Reflection(12, 4, h)); // within 5 of both: the earlier one
    EXPECT_EQ(h, (kv::Vec3i{1, 0, 2}));
    ASSERT_TRUE(kv::Pick_Plane_Reflection(16, 0, h));
    EXPECT_EQ(h, (kv::Vec3i{1, 1, 2}));
    EXPECT_FALSE(kv::Pick_Plane_Reflection(30, 0, h));
    ASSERT_TRUE(kv::Pick_Plane_Reflection(55, -5, h)); // exactly 5 away
    v.section_kind = 4;
    ASSERT_TRUE(kv::Pick_Plane_Reflection(50, 0, h));
    EXPECT_EQ(h, (kv::Vec3i{2, 0, 0}));
}

} // namespace
