// Plane lists, electron-diffraction points, layer ranges and section frames, against hand
// values and cctbx's reciprocal metric.
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "tests/visualiser/visualiser_fixture.h"
#include "visualiser/reflection_lists.h"
#include "visualiser/section_frames.h"

namespace {

namespace kv = lkrn_visualiser;
using kv::Mat3;
using kv::Vec3;
using Reflection_Lists = lkrn_test_visualiser::Visualiser_Test;

// Cell i counts from 0 and the angles are in degrees. Only the cell record is filled: n_cells
// keeps its value, so a test that needs the count sets it itself.
void set_cell(int i, Vec3 lengths, Vec3 angles) {
    lkrn_crystal_metrics::set_crystal_cell(lengths, angles,
                                           kv::Vis_Data.cells[static_cast<std::size_t>(i)]);
}

// With an edge of 4 one index step is 1/4 = 0.25 and d = 4 / sqrt(h^2 + k^2), so a limit of 1
// keeps h^2 + k^2 <= 16. Ref has 121 slots but only the first NRef = 49 are filled, which is why
// the loop stops there.
TEST_F(Reflection_Lists, PlaneOfACubicCell) {
    set_cell(0, {4, 4, 4}, {90, 90, 90});
    kv::Build_Plane_List({1, 0, 0}, {0, 1, 0}, 1.0f);
    const auto &d = kv::Vis_Data;
    ASSERT_FALSE(d.data_error);
    EXPECT_EQ(d.plane_reflections.Ref.size(), 121u);
    // The 48 reflections (h, k, 0) with 0 < h^2 + k^2 <= 16, and the origin, which stands
    // for (0 0 l) in the layers above and below.
    ASSERT_EQ(d.plane_reflections.NRef, 49);
    // The circle of radius 4 holds exactly 49 lattice points, so 49 different pairs that all pass
    // the bound prove the list complete; a duplicate would leave the set short.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 49; ++i) {
        const auto &r = d.plane_reflections.Ref[static_cast<std::size_t>(i)];
        const int h = r.H[0], k = r.H[1];
        EXPECT_EQ(r.H[2], 0);
        EXPECT_LE(h * h + k * k, 16);
        if (h == 0 && k == 0)
            EXPECT_TRUE(std::isinf(r.S) && r.S > 0);
        else
            EXPECT_NEAR(r.S, 4.0 / std::sqrt(h * h + k * k), 1e-5);
        const Vec3 &p = d.plane_points[static_cast<std::size_t>(i)];
        EXPECT_NEAR(p[0], 0.25 * h, 1e-6);
        EXPECT_NEAR(p[1], 0.25 * k, 1e-6);
        EXPECT_NEAR(p[2], 0.0, 1e-6);
        seen.insert({h, k});
    }
    EXPECT_EQ(seen.size(), 49u);
    EXPECT_FLOAT_EQ(kv::Vis_View.spot_unit, 0.7f * 0.25f);

    // A vector of no length gives no estimate.
    kv::Build_Plane_List({0, 0, 0}, {0, 1, 0}, 1.0f);
    EXPECT_TRUE(d.data_error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Number of estimated reflections was zero!");
    EXPECT_EQ(d.plane_reflections.NRef, 49);

    // A d_min whose lattice no memory holds (8 x 10^12 points): refused before sizing, the
    // list as it was.
    errors.clear();
    // The flag is still set from the failure above; unless it is cleared, the check below would
    // pass whatever the next call did.
    kv::Vis_Data.data_error = false;
    // The lattice list takes its limit from the record, not from an argument. Here an index along
    // one edge would reach 4 / 0.0005 = 8000.
    kv::Vis_Data.d_min = 0.0005f;
    kv::Build_Lattice_List();
    EXPECT_TRUE(d.data_error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "The resolution limit d_min asks for more reflections than this machine can hold");
    EXPECT_EQ(d.plane_reflections.NRef, 49);
}

TEST_F(Reflection_Lists, ElectronDiffractionPoints) {
    auto &d = kv::Vis_Data;
    d.xyz_min = {-0.45f, -0.45f, -0.45f};
    d.xyz_max = {0.45f, 0.45f, 0.45f};
    d.reflections.NRef = 7;
    d.n_ed_planes = 2;
    d.ed_planes[0] = {.u1_module = 0.25f, .u2_module = 0.25f, .angle = 90.0f, .selected = true};
    d.ed_planes[1] = {.u1_module = 0.1f, .u2_module = 0.1f, .angle = 60.0f, .selected = false};
    kv::Build_ED_Points(d.ed_planes, d.n_ed_planes, 2.0f);
    // The limit 2 is a radius of 0.5, two steps of 0.25, so i^2 + j^2 <= 4 leaves 13 net points,
    // 12 without the origin. The second plane is not selected and adds none.
    ASSERT_EQ(d.n_spots, 12);
    EXPECT_EQ(d.reflections.NRef, 7); // the reflection list is not the points'
    EXPECT_EQ(d.spots.size(), 7u * 7u);
    int outside = 0;
    for (int i = 0; i < 12; ++i) {
        const kv::Spot &s = d.spots[static_cast<std::size_t>(i)];
        const float fi = s[0] / 0.25f, fj = s[1] / 0.25f;
        EXPECT_NEAR(fi, std::round(fi), 1e-5);
        EXPECT_NEAR(fj, std::round(fj), 1e-5);
        EXPECT_LE(fi * fi + fj * fj, 4.0001f);
        EXPECT_FLOAT_EQ(s[2], 0.0f);
        // The colour value is ten times the plane number, counted from 1.
        EXPECT_FLOAT_EQ(s[3], 10.0f);
        EXPECT_NEAR(s[4], 1.0 / std::hypot(s[0], s[1]), 1e-5);
        // Points beyond the limits of 0.45 stay in the list and in n_spots; only their mask is
        // false.
        outside += !d.spot_mask[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(outside, 4); // (+-2, 0) and (0, +-2) lie at 0.5
    // basis1_spot and basis2_spot count from 1, with 0 for a plane that has no points, so 1 is
    // taken off before indexing.
    const kv::Spot &b1 = d.spots[static_cast<std::size_t>(d.ed_planes[0].basis1_spot - 1)];
    const kv::Spot &b2 = d.spots[static_cast<std::size_t>(d.ed_planes[0].basis2_spot - 1)];
    EXPECT_FLOAT_EQ(b1[0], 0.25f);
    EXPECT_NEAR(b2[1], 0.25f, 1e-6);
    EXPECT_EQ(d.ed_planes[1].basis1_spot, 0);
    EXPECT_EQ(console().back(), " => D_min=   2.000   N_refobs=    12");

    // A reference angle of 90 turns the plane into xz.
    d.ed_planes[0].ref_angle = 90.0f;
    kv::Build_ED_Points(d.ed_planes, d.n_ed_planes, 2.0f);
    // Looked up again because the rebuild may move the storage of spots: b1 and b2 must not be
    // read after it. y goes to 0 and the 0.25 to z, whose sign is left open.
    const kv::Spot &t = d.spots[static_cast<std::size_t>(d.ed_planes[0].basis2_spot - 1)];
    EXPECT_NEAR(t[1], 0.0f, 1e-6);
    EXPECT_NEAR(std::abs(t[2]), 0.25f, 1e-6);
}

TEST_F(Reflection_Lists, LatticeListAndItsPoints) {
    set_cell(0, {4, 4, 4}, {90, 90, 90});
    auto &d = kv::Vis_Data;
    d.d_min = 1.0f;
    // Without reflections only the lattice is listed: the 4 pi / 3 (4)^3 points within d_min.
    kv::Build_Lattice_List();
    int expected = 0;
    // No index can pass 4 / 1 = 4, and the sum comes to 256 points. The origin is left out here,
    // while a plane list keeps it.
    for (int h = -4; h <= 4; ++h)
        for (int k = -4; k <= 4; ++k)
            for (int l = -4; l <= 4; ++l)
                expected += h * h + k * k + l * l > 0 && h * h + k * k + l * l <= 16;
    EXPECT_EQ(d.plane_reflections.NRef, expected);
    EXPECT_EQ(d.n_spots, 0);
    lkrn_reflections_utilities::init_reflist(d.reflections, 2);
    // S is 1/(2d) in this list, whereas the plane list holds d itself: 1/(2 x 4) = 0.125, and
    // sqrt(5)/8 = 0.28 for (0 2 -1).
    d.reflections.Ref[0] = {.H = {1, 0, 0}, .Fo = 10, .Fc = 8, .S = 0.125f, .Spare2 = 2};
    d.reflections.Ref[1] = {.H = {0, 2, -1}, .Fo = 5, .Fc = 6, .S = 0.28f, .Spare2 = -1};
    for (int kind : {0, 1, 2}) {
        kv::Vis_View.intensity_kind = kind;
        // The nine numbers go in row by row, so (x, y, z) becomes (-y, x, z). Read by columns they
        // would turn the other way and give +0.5.
        kv::Build_Lattice_List(Mat3{0, -1, 0, 1, 0, 0, 0, 0, 1}); // a quarter turn about z
        ASSERT_EQ(d.n_spots, 2);
        const kv::Spot &s = d.spots[1];
        EXPECT_NEAR(s[0], -0.5f, 1e-6); // (0, 0.5, -0.25) turned
        EXPECT_NEAR(s[1], 0.0f, 1e-6);
        EXPECT_NEAR(s[2], -0.25f, 1e-6);
        EXPECT_FLOAT_EQ(s[3], kind == 0 ? 5.0f : kind == 1 ? 6.0f : -1.0f);
        EXPECT_FLOAT_EQ(d.spots[0][4], 8.0f);
        EXPECT_TRUE(d.spot_mask[1]);
        EXPECT_EQ(d.spot_hkl[1], (kv::Vec3i{0, 2, -1}));
    }
}

TEST_F(Reflection_Lists, LayerRangesFollowTheReflections) {
    auto &d = kv::Vis_Data;
    auto &v = kv::Vis_View;
    lkrn_reflections_utilities::init_reflist(d.reflections, 3);
    d.reflections.Ref[0].H = {1, -2, -3};
    d.reflections.Ref[1].H = {4, 2, 1};
    d.reflections.Ref[2].H = {2, 0, 5};
    kv::Set_Layer_Ranges();
    EXPECT_EQ(v.layer_min[2], -3);
    EXPECT_EQ(v.layer_max[2], 5);
    // The starting layer is 0 when the range spans it, as -3 to 5 does for l; otherwise it is the
    // lowest layer here, as 1 for h from 1 to 4.
    EXPECT_EQ(v.layer[2], 0);
    EXPECT_EQ(v.layer[0], 1);
    EXPECT_EQ(v.layer_min[1], -2);
    d.reflections.Ref[0].H[2] = 2;
    d.reflections.Ref[1].H[2] = 3;
    kv::Set_Layer_Ranges();
    EXPECT_EQ(v.layer[2], 2);
    EXPECT_EQ(v.layer_min[2], 2);
    d.reflections = {};
    kv::Set_Layer_Ranges();
    EXPECT_EQ(v.layer_max[0], 0);
}

TEST_F(Reflection_Lists, CubicFrameAndCellAxes) {
    set_cell(0, {5, 5, 5}, {90, 90, 90});
    kv::Vis_Data.n_cells = 1;
    Mat3 F;
    kv::Section_Frame({1, 0, 0}, {0, 1, 0}, kv::Vis_Data.cells[0], F);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(F(i, j), i == j ? 0.2f : 0.0f, 1e-7);
    kv::Set_Cell_Axes();
    const auto &v = kv::Vis_View;
    // Four triples: the origin, then the ends of the three reciprocal axes, each 1/5 = 0.2 long.
    const float expected[12] = {0, 0, 0, 0.2f, 0, 0, 0, 0.2f, 0, 0, 0, 0.2f};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(v.reference_axes[0][static_cast<std::size_t>(i)], expected[i], 1e-7);
        EXPECT_NEAR(v.cell_axes[0][static_cast<std::size_t>(i)], expected[i], 1e-7);
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(v.orientation(i, j), i == j ? 5.0f : 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(v.spot_unit, 0.14f);
    // [1 1 0], [0 0 1]: the first trial [1 0 0] is the third axis, so F [1 0 0] is that image.
    kv::Section_Frame({1, 1, 0}, {0, 0, 1}, kv::Vis_Data.cells[0], F);
    // The image is 0.2 long and at 45 degrees to [1 1 0], which lies on x, so x and z each get 0.2
    // / sqrt(2) = 0.1414. The plus sign of z fixes the side the third axis points to.
    const Vec3 x = F * Vec3{1, 0, 0};
    EXPECT_NEAR(x[0], 0.2f / std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(x[2], 0.2f / std::sqrt(2.0f), 1e-6);
}

// The frame keeps cctbx's reciprocal metric for oblique planes of a triclinic cell (the sign of
// the third image's y matters there).
TEST_F(Reflection_Lists, TriclinicFramesKeepTheMetric) {
    set_cell(0, {5, 6, 7}, {80, 95, 100});
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/visualiser/triclinic_gr.txt");
    double g[6];
    for (double &x : g)
        ASSERT_TRUE(in >> x);
    // The file gives the six numbers in the order 11, 22, 33, 12, 13, 23.
    const double GR[3][3] = {{g[0], g[3], g[4]}, {g[3], g[1], g[5]}, {g[4], g[5], g[2]}};
    const Mat3 &ours = kv::Vis_Data.cells[0].GR;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_NEAR(ours(i, j), GR[i][j], 1e-6);
    const std::vector<std::pair<Vec3, Vec3>> pairs = {{{1, 0, 0}, {0, 1, 0}},
                                                      {{0, 1, 0}, {0, 0, 1}},
                                                      {{1, 1, 0}, {0, 0, 1}},
                                                      {{1, -1, 2}, {2, 1, 0}},
                                                      {{0, 1, 1}, {1, 0, -1}}};
    const std::vector<Vec3> hs = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, -3}, {-2, 1, 1}};
    for (const auto &[u1, u2] : pairs) {
        Mat3 F;
        kv::Section_Frame(u1, u2, kv::Vis_Data.cells[0], F);
        for (const Vec3 &h : hs)
            for (const Vec3 &k : hs) {
                // The dot product of two images must equal h GR k, so lengths and angles both
                // survive. The three unit vectors among hs already reach every element of the
                // metric.
                const Vec3 a = F * h, b = F * k;
                double metric = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        metric += h[static_cast<std::size_t>(i)] * GR[i][j] *
                                  k[static_cast<std::size_t>(j)];
                EXPECT_NEAR(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], metric, 1e-5)
                    << u1[0] << u1[1] << u1[2] << " " << u2[0] << u2[1] << u2[2];
            }
        // x along u1, u2 in the xy plane.
        const Vec3 a2 = F * u2;
        // The metric check passes for any rotation of the frame, so its placing needs these checks
        // as well.
        EXPECT_NEAR(a2[2], 0.0f, 1e-6);
        EXPECT_NEAR((F * u1)[1], 0.0f, 1e-6);
    }
}

} // namespace
