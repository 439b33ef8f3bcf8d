// The moment helpers against hand results and against each other: a moment
// along the cell axes of a hexagonal cell, and the crystallographic components
// of the same moment through the cell's own Cartesian-to-crystal matrix.
#include "engine/output/moment_helpers.h"

#include <gtest/gtest.h>

#include <limits>

#include "library/crystal/crystal_metrics.h"

namespace {

namespace mh = lkrn_moment_helpers;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

TEST(MomentHelpers, SphericalMomentToCellByHand) {
    struct Case {
        float M, phi, theta, gamma;
        Vec3 expected;
    };
    // gamma 120: a moment of 2 along Cartesian y is 2/sin(120) along b and
    // that times cos(60) along a; gamma 90 gives the Cartesian components.
    const Case cases[] = {
        {2.0f, 90.0f, 90.0f, 120.0f, {1.1547005f, 2.3094011f, 0.0f}},
        {3.0f, 30.0f, 60.0f, 90.0f, {2.25f, 1.2990381f, 1.5f}},
        {1.5f, 0.0f, 0.0f, 75.0f, {0.0f, 0.0f, 1.5f}},
    };
    for (const auto &c : cases) {
        Vec3 out;
        mh::Spherical_Moment_To_Cell(c.M, c.phi, c.theta, c.gamma, out);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 2e-6f) << c.gamma << " component " << i;
    }
}

TEST(MomentHelpers, SphericalMomentToCrystAgreesWithTheCellForm) {
    // x along a: the Cartesian-to-crystal matrix of the cell times the cell
    // lengths gives the components along a, b, c of the cell form.
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 120.0f}, cell, 'A');
    Vec3 cryst, along;
    mh::Spherical_Moment_To_Cryst(2.5f, 35.0f, 70.0f, cell.Orth_Cr_cel, cell.cell, cryst);
    mh::Spherical_Moment_To_Cell(2.5f, 35.0f, 70.0f, 120.0f, along);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(cryst[i], along[i], 2e-5f) << i;
    // The Cartesian vector is kept.
    EXPECT_NEAR(mh::Cartesian_Moment[2], 2.5f * 0.34202014f, 1e-6f);
    // A hand matrix and scale: out_i = s_i (R C)_i.
    Mat3 R{};
    R(0, 1) = 1.0f;
    R(1, 0) = 2.0f;
    R(2, 2) = -1.0f;
    mh::Spherical_Moment_To_Cryst(1.0f, 0.0f, 90.0f, R, {3.0f, 5.0f, 7.0f}, cryst);
    EXPECT_NEAR(cryst[0], 0.0f, 1e-6f);
    EXPECT_NEAR(cryst[1], 10.0f, 1e-6f);
    EXPECT_NEAR(cryst[2], 0.0f, 1e-6f);
}

TEST(MomentHelpers, MatrixVectorTranslate) {
    Mat3 R{};
    R(0, 0) = 0.0f, R(0, 1) = -1.0f, R(0, 2) = 0.0f;
    R(1, 0) = 1.0f, R(1, 1) = -1.0f, R(1, 2) = 0.0f;
    R(2, 0) = 0.0f, R(2, 1) = 0.0f, R(2, 2) = 1.0f;
    const Vec3 v{0.25f, 0.5f, 0.125f}, t{0.5f, 0.0f, -0.25f};
    Vec3 out;
    mh::Matrix_Vector_Translate(R, v, out, t, 0);
    EXPECT_EQ(out, (Vec3{-0.5f, -0.25f, 0.125f}));
    mh::Matrix_Vector_Translate(R, v, out, t, 3);
    EXPECT_EQ(out, (Vec3{1.0f, -0.25f, -0.625f}));
    // The order of the sums: (R11 v1 + n t1) cancels first, so the 1 of R12 v2
    // survives; R v first would lose it to rounding.
    Mat3 big{};
    big(0, 0) = 1.0e8f;
    big(0, 1) = 1.0f;
    Vec3 b;
    mh::Matrix_Vector_Translate(big, {1.0f, 1.0f, 0.0f}, b, {-1.0e8f, 0.0f, 0.0f}, 1);
    EXPECT_EQ(b[0], 1.0f);
    // The output may be the input.
    Vec3 w = v;
    mh::Matrix_Vector_Translate(R, w, w, t, -1);
    EXPECT_EQ(w, (Vec3{-1.0f, -0.25f, 0.375f}));
}

} // namespace

namespace {

TEST(MomentHelpers, ValueInRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float x, lo, hi;
        bool in;
    } cases[] = {{1.0f, 1.0f, 2.0f, true},  {2.0f, 1.0f, 2.0f, true},  {1.5f, 1.0f, 2.0f, true},
                 {0.5f, 1.0f, 2.0f, false}, {1.5f, 2.0f, 1.0f, false}, {2.0f, 2.0f, 1.0f, false},
                 {nan, 1.0f, 2.0f, false},  {1.5f, nan, 2.0f, false},  {1.5f, 1.0f, nan, false}};
    for (const Case &c : cases)
        EXPECT_EQ(mh::Value_In_Range(c.x, c.lo, c.hi), c.in) << c.x << " " << c.lo << " " << c.hi;
}

TEST(MomentHelpers, TransformToLocalFrame) {
    Mat3 I{};
    I(0, 0) = I(1, 1) = I(2, 2) = 1.0f;
    Vec3 v{1.0f, 2.0f, 3.0f};
    mh::Transform_To_Local_Frame(I, {0.5f, 0.5f, 0.5f}, v);
    EXPECT_EQ(v, (Vec3{0.5f, 1.5f, 2.5f}));
    // Columns of R are the local axes: x' along y, y' along -x, z' along z.
    Mat3 R{};
    R(1, 0) = 1.0f;
    R(0, 1) = -1.0f;
    R(2, 2) = 1.0f;
    Vec3 w{1.0f, 2.0f, 3.0f};
    mh::Transform_To_Local_Frame(R, {0.0f, 0.0f, 1.0f}, w);
    EXPECT_EQ(w, (Vec3{2.0f, -1.0f, 2.0f}));
}

} // namespace
