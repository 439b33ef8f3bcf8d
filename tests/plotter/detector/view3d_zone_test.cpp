// The detector's 3D zone view on plain images: vertices and facets of a zone, the zone cut to
// the detector, a zone in reciprocal view mapped onto the section's own indices, the start
// distance and the buttons' limits, the turn of a drag; and the window under Xvfb (its grabbed
// frame, the message of a zone too small, the close).
#include "plotter/detector/view3d_zone.h"

#include <QColor>
#include <QImage>

#include <numeric>

#include "gui-kit/w3d.h"
#include "gui-kit/w3d_detail.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace zone = lkrn_plotter::detector;
namespace w = lkrn_winteracter;
using w::detail::w3d_model;

// columns x rows values, pixel (i, j) = 10 i + j.
std::vector<float> image_values(int columns, int rows) {
    std::vector<float> v(static_cast<std::size_t>(columns) * rows);
    for (int j = 1; j <= rows; ++j)
        for (int i = 1; i <= columns; ++i)
            v[static_cast<std::size_t>(j - 1) * columns + (i - 1)] = static_cast<float>(10 * i + j);
    return v;
}

TEST(View3D_Zone_Model, ThreeByThreeZoneRowByRow) {
    const auto values = image_values(8, 6);
    const zone::Zone_Image image{values, 8, 6};
    const zone::Zone_Range r = zone::Zone_Pixels({2.5f, 4.49f, 3, 5}, 8, 6, image);
    EXPECT_EQ(r.i1, 3); // 2.5 rounds away from zero
    EXPECT_EQ(r.i2, 4 + 0);
    const zone::Zone_Range three = zone::Zone_Pixels({2.5f, 5.2f, 3, 5}, 8, 6, image);
    ASSERT_TRUE(zone::Build_Zone_Model(image, three));
    const auto &m = w3d_model();
    ASSERT_EQ(m.vertices.size(), 9u);
    // Rows outer: (3, 3), (4, 3), (5, 3), (3, 4) ...
    EXPECT_EQ(m.vertices[0], (std::array<float, 3>{3, 3, 33}));
    EXPECT_EQ(m.vertices[1], (std::array<float, 3>{4, 3, 43}));
    EXPECT_EQ(m.vertices[3], (std::array<float, 3>{3, 4, 34}));
    EXPECT_EQ(m.vertices[8], (std::array<float, 3>{5, 5, 55}));
    ASSERT_EQ(m.facets.size(), 4u);
    // k, k + 1, k + 1 + C, k + C with C = 3 (numbered from 1 there, from 0 here).
    EXPECT_EQ(m.facets[0].vertices, (std::vector<int>{0, 1, 4, 3}));
    EXPECT_EQ(m.facets[1].vertices, (std::vector<int>{1, 2, 5, 4}));
    EXPECT_EQ(m.facets[3].vertices, (std::vector<int>{4, 5, 8, 7}));
    EXPECT_EQ(w::detail::w3d_material_colour(1), 65536 * 255);
}

TEST(View3D_Zone_Model, ZonesCutAndTooSmall) {
    const auto values = image_values(8, 6);
    const zone::Zone_Image image{values, 8, 6};
    const struct {
        zone::Zone_Rect zone;
        int i1, i2, j1, j2;
        bool built;
    } cases[] = {
        {{6, 12, 4, 9}, 6, 8, 4, 6, true},      // past the detector's edge
        {{-3, 3, -1, 3}, 1, 3, 1, 3, true},     // before its first pixel
        {{5, 3, 5, 2}, 3, 5, 2, 5, true},       // dragged from right to left
        {{2, 3, 1, 10}, 2, 3, 1, 6, false},     // two columns
        {{1, 8, 4.4f, 5.4f}, 1, 8, 4, 5, false} // two rows
    };
    for (const auto &c : cases) {
        const zone::Zone_Range r = zone::Zone_Pixels(c.zone, 8, 6, image);
        EXPECT_EQ(r.i1, c.i1);
        EXPECT_EQ(r.i2, c.i2);
        EXPECT_EQ(r.j1, c.j1);
        EXPECT_EQ(r.j2, c.j2);
        EXPECT_EQ(zone::Build_Zone_Model(image, r), c.built) << c.zone.x1;
        EXPECT_EQ(w3d_model().vertices.size(),
                  static_cast<std::size_t>(r.columns()) * static_cast<std::size_t>(r.rows()));
        if (!c.built) {
            EXPECT_TRUE(w3d_model().facets.empty());
        }
    }
    // A detector of fewer pixels than the image cuts there.
    const zone::Zone_Range r = zone::Zone_Pixels({1, 8, 1, 6}, 5, 4, image);
    EXPECT_EQ(r.i2, 5);
    EXPECT_EQ(r.j2, 4);
}

TEST(View3D_Zone_Model, ReciprocalZoneOnTheSectionsOwnIndices) {
    // A section of 5 x 4 cells whose axes run in reciprocal-lattice units: a zone over most
    // of it must select cells of the section, never pixel numbers of a 1024 detector.
    const auto values = image_values(5, 4);
    const zone::Zone_Image image{values, 5, 4};
    const std::vector<float> h{-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}, k{0.0f, 0.25f, 0.5f, 0.75f};
    const zone::Section_Axes axes{h, k};
    const zone::Zone_Range r = zone::Zone_Section({-0.7f, 2.5f, 0.1f, 0.6f}, axes, image);
    EXPECT_EQ(r.i1, 1);
    EXPECT_EQ(r.i2, 5);
    EXPECT_EQ(r.j1, 1);
    EXPECT_EQ(r.j2, 3);
    ASSERT_TRUE(zone::Build_Zone_Model(image, r));
    EXPECT_EQ(w3d_model().vertices.size(), 15u);
    EXPECT_EQ(w3d_model().vertices.back(), (std::array<float, 3>{5, 3, 53}));
}

TEST(View3D_Zone_Model, StartDistanceButtonsAndTurn) {
    std::vector<float> values(12, 1.0f);
    values[11] = 40; // outside any small zone at the start
    EXPECT_EQ(zone::Zone_Start_Distance({values, 4, 3}), 120);
    EXPECT_EQ(zone::Zone_Start_Distance({{}, 0, 0}), -3 * FLT_MAX);
    float dist = 30;
    for (int k = 0; k < 10; ++k)
        dist = zone::Zone_Distance(dist, 4);
    EXPECT_EQ(dist, 10);
    for (int k = 0; k < 200; ++k)
        dist = zone::Zone_Distance(dist, 5);
    EXPECT_EQ(dist, 500);
    zone::Zone_View v;
    v.spin = 0;
    v.last_x = 0;
    v.last_y = 100;
    zone::Zone_Turn(v, 400, 100, 400, 300);
    EXPECT_FLOAT_EQ(v.spin, 180);
    zone::Zone_Turn(v, 400, 50, 400, 300);
    EXPECT_FLOAT_EQ(v.tilt, 60);
}

using View3D_Zone_Window = lkrn_test_support::Kit_Test;

TEST_F(View3D_Zone_Window, ShowsTheZoneTurnsAndCloses) {
    w::WindowOpen(-1, -1, 640, 480, 0, "detector");
    int window = 0;
    w::WindowOpenChild(window, 0, 0, 400, 300, "View 3D");
    std::vector<float> values(32 * 24, 2.0f);
    for (int j = 8; j <= 16; ++j)
        for (int i = 10; i <= 20; ++i)
            values[static_cast<std::size_t>(j - 1) * 32 + (i - 1)] =
                static_cast<float>(12 + (i - 15) * (i - 15) % 4 + 3 * (j % 2));
    const zone::Zone_Image image{values, 32, 24};
    QImage frame;
    later(
        [&] {
            frame = w::detail::w3d_picture();
            w::Win_Message m;
            m.win = window;
            m.value1 = 5;
            w::detail::post(w::MouseButDown, m);
            m.value1 = 1;
            w::detail::post(w::MouseButDown, m);
            m.x = 200;
            m.value1 = 4;
            w::detail::post(w::MouseMove, m);
            w::detail::post(w::MouseButUp, m);
            later(
                [&] {
                    w::Win_Message c;
                    c.win = window;
                    w::detail::post(w::CloseRequest, c);
                },
                30);
        },
        100);
    zone::View3D_Zone(image, 32, 24, {10, 20, 8, 16}, nullptr, window, 0);
    EXPECT_EQ(window, -1);
    ASSERT_FALSE(frame.isNull());
    const QColor bg = frame.pixelColor(2, 2);
    int blue = 0;
    for (int y = frame.height() / 3; y < 2 * frame.height() / 3; ++y)
        for (int x = frame.width() / 3; x < 2 * frame.width() / 3; ++x) {
            const QColor c = frame.pixelColor(x, y);
            blue += c.red() < 40 && c.green() < 40 && c.blue() > 60;
        }
    EXPECT_GT(blue, 200);
    EXPECT_EQ(frame.pixelColor(frame.width() - 2, frame.height() - 2), bg);
}

TEST_F(View3D_Zone_Window, TooSmallAZoneLeavesTheWindowOpenAndEmpty) {
    w::WindowOpen(-1, -1, 640, 480, 0, "detector");
    int window = 0;
    w::WindowOpenChild(window, 0, 0, 400, 300, "View 3D");
    const auto values = image_values(8, 6);
    answer(1);
    zone::View3D_Zone({values, 8, 6}, 8, 6, {2, 3, 1, 10}, nullptr, window, 0);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, "You need to increase the zone to PLOT");
    EXPECT_TRUE(w::WindowExists(window));
    EXPECT_TRUE(w3d_model().facets.empty());
    w::W3dSelectWindow(0);
    w::WindowCloseChild(window);
}

} // namespace
