// Rotation matrices, frame changes, scattering vectors of setting angles, d-spacings
// (against cctbx) and the two angle reductions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "library/crystal/crystal_metrics.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "library/sxtal_geometry/sxtal_geometry_detail.h"
#include "tests/library/sxtal_geometry/sxtal_test_util.h"

namespace {

using namespace lkrn_sxtal_geometry;
using sxtal_test::near_rel;

// Pins the rotation matrices, the conversions between the z1 to z4 frames, and the d-spacing
// routines to hand-worked numbers, to each other and to fixture cells. The matrices are checked
// first because the later frame tests build on the sense of rotation fixed here. Random settings
// then go through each conversion and back, and the d-spacing is reached both from cell parameters
// and from a vector length. Status codes and outputs start at values a correct call must
// overwrite, so a routine that forgets to write them fails.
TEST(Frames, MatricesTurnTheAxesAsTheirRowsSay) {
    // Hand results at 90 degrees: the sense of each rotation.
    struct Case {
        Mat3 m;
        Vec3 in, out;
    };
    const Case cases[] = {
        {Phi_Matrix(90), {1, 0, 0}, {0, -1, 0}}, {Phi_Matrix(90), {0, 1, 0}, {1, 0, 0}},
        {Chi_Matrix(90), {1, 0, 0}, {0, 0, -1}}, {Chi_Matrix(90), {0, 0, 1}, {1, 0, 0}},
        {Psi_Matrix(90), {0, 1, 0}, {0, 0, 1}},  {Psi_Matrix(90), {0, 0, 1}, {0, -1, 0}},
    };
    for (const auto &c : cases) {
        const Vec3 v = c.m * c.in;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.out[i], 1e-7f);
    }
    // With wave 1, gamma 90 and nu 0 the diffracted beam points along X, and subtracting the
    // incident beam along Y leaves (1, -1, 0).
    const Vec3 z4 = Z4_From_Gamma_Nu(1.0f, 90.0f, 0.0f);
    EXPECT_NEAR(z4[0], 1.0f, 1e-7f);
    EXPECT_NEAR(z4[1], -1.0f, 1e-7f);
    // The third component is sin(nu) / wave, here 0.5 / 2 = 0.25, which also shows the division by
    // the wavelength.
    EXPECT_NEAR(Z4_From_Gamma_Nu(2.0f, 0.0f, 30.0f)[2], 0.25f, 1e-7f);
}

TEST(Frames, RoundTripsAndTheTwoFourCircleFormulasAgree) {
    sxtal_test::Random rnd(4802);
    for (int i = 0; i < 2000; ++i) {
        const Vec3 z = rnd.vector(0.05f, 2.0f);
        const float om = rnd.uniform(-180, 180), ch = rnd.uniform(-180, 180);
        const float ph = rnd.uniform(-180, 180);
        EXPECT_TRUE(near_rel(Z1_From_Z4(Z4_From_Z1(z, om, ch, ph), om, ch, ph), z, 1e-5f));
        EXPECT_TRUE(near_rel(Z1_From_Z3(Z3_From_Z1(z, ch, ph), ch, ph), z, 1e-5f));
        EXPECT_TRUE(near_rel(Z1_From_Z2(Z2_From_Z1(z, ph), ph), z, 1e-5f));
        // Omega turns about the same axis as phi, so the full chain is the z3 vector followed by
        // one more Phi_Matrix.
        EXPECT_TRUE(
            near_rel(Z4_From_Z1(z, om, ch, ph), Phi_Matrix(om) * Z3_From_Z1(z, ch, ph), 1e-6f));
        // Away from tth = 0, where cos(tth) - 1 cancels in single precision.
        const float wave = rnd.uniform(0.5f, 3.0f);
        // Even passes use a positive tth and odd ones a negative, so both formulas must agree on
        // either side of the beam.
        const float tth = rnd.uniform(5, 170) * (i % 2 == 0 ? 1.0f : -1.0f);
        EXPECT_TRUE(near_rel(Z1_From_Four_Circle(wave, tth, om, ch, ph),
                             Z1_From_Angles(wave, tth, om, ch, ph), 1e-5f));
    }
    // Bisecting at chi = phi = 0: along +X with length 2 sin(theta) / wave.
    const float d = 2 * std::sin(0.5f * 50 * 3.14159265f / 180) / 1.5f;
    EXPECT_TRUE(near_rel(Z1_From_Angles(1.5f, 50, 25, 0, 0), Vec3{d, 0, 0}, 1e-6f));
    EXPECT_TRUE(near_rel(Z1_From_Four_Circle(1.5f, 50, 25, 0, 0), Vec3{d, 0, 0}, 1e-6f));
    // Normal beam with nu = 0 is the four-circle at tth = gamma.
    EXPECT_TRUE(
        near_rel(Z1_From_Normal_Beam(1.2f, 64, 32, 0), Z1_From_Angles(1.2f, 64, 32, 0, 0), 1e-6f));
}

TEST(Frames, AngleReductions) {
    struct Case {
        float x, loop, whole;
    };
    // The two reductions differ on the half-turn boundary: 540 gives 180 from Angle_In_180 but
    // -180 from whole_turns, as if 540 / 360 = 1.5 were rounded to 2 turns and 720 subtracted. Off
    // the boundary they agree, as 190 and 725 show.
    const Case cases[] = {
        {540, 180, -180},  {-540, -180, 180}, {180, 180, -180}, {-180, -180, 180},
        {190, -170, -170}, {-190, 170, 170},  {725, 5, 5},      {0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Angle_In_180(c.x), c.loop) << c.x;
        EXPECT_EQ(detail::whole_turns(c.x), c.whole) << c.x;
    }
    // Far beyond the turns a float can step through: 2^40 degrees is 2^40 mod 360 = 16 * 2^36
    // mod 360, worked out exactly in integers; an infinite angle has no reduced value.
    const long long turns = (1LL << 40) % 360;
    // Here the remainder is 16. Floats just below 2^40 lie 65536 apart, so subtracting 360
    // repeatedly would round back to the same value and never finish.
    EXPECT_EQ(Angle_In_180(std::ldexp(1.0f, 40)),
              static_cast<float>(turns > 180 ? turns - 360 : turns));
    EXPECT_TRUE(std::isnan(Angle_In_180(INFINITY)));
    EXPECT_TRUE(std::isnan(Angle_In_180(-INFINITY)));
    EXPECT_TRUE(std::isnan(Angle_In_180(NAN)));
}

TEST(Frames, UnitVector) {
    // A 3-4-5 triangle: the length is 5, giving 0.6 and 0.8. The null vector below must come back
    // as zero with code -1, not as NaN from a division by zero.
    Vec3 v{3, 0, 4};
    int ierr = 5;
    Unit_Vector(v, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(near_rel(v, Vec3{0.6f, 0, 0.8f}, 1e-7f));
    Vec3 z{};
    Unit_Vector(z, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(z, Vec3{});
}

TEST(DSpacing, MatchesCctbxForEveryFamily) {
    for (const auto &r : sxtal_test::cell_rows()) {
        const std::array<float, 6> cell{r.cell[0], r.cell[1], r.cell[2],
                                        r.cell[3], r.cell[4], r.cell[5]};
        float ds = 0, theta = 0;
        int ierr = 9;
        // Setting the wavelength equal to d makes sin(theta) = wave / (2 d) = 0.5 for any cell.
        const float wave = static_cast<float>(r.d); // theta 30 degrees
        D_Spacing_From_Cell(wave, r.h, cell, ds, theta, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(ds, r.d, 1e-4 * r.d) << r.family;
        EXPECT_NEAR(theta, 30.0f, 2e-3f);
        lkrn_crystal_metrics::Cell_Type c;
        lkrn_crystal_metrics::set_crystal_cell({cell[0], cell[1], cell[2]},
                                               {cell[3], cell[4], cell[5]}, c);
        ierr = 9;
        // The rotation r.u leaves the length of B h unchanged, so this route must give the same
        // spacing as the cell formula.
        D_Spacing_From_Z(wave, r.u * B_Matrix_From_Cell(c) * r.h, ds, theta, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(ds, r.d, 1e-4 * r.d) << r.family;
        EXPECT_NEAR(theta, 30.0f, 2e-3f);
    }
}

TEST(DSpacing, EdgeCasesAndCodes) {
    struct Case {
        std::array<float, 6> cell;
        Vec3 h;
        float wave;
        int ierr;
        float ds;
    };
    // A code of 2 still delivers the spacing, since d exists even when the wavelength cannot reach
    // it. Codes -1 and 1 leave d at 0.
    const Case cases[] = {
        {{4, 4, 4, 90, 90, 90}, {1, 0, 0}, 1.0f, 0, 4.0f},
        {{1, 1, 1, 90, 90, 90}, {1, 1, 1}, 2.0f, 2, 1.0f / std::sqrt(3.0f)}, // sine 1.732
        {{4, 4, 4, 0, 0, 0}, {1, 0, 0}, 1.0f, -1, 0.0f},                     // D = 0 exactly
        {{4, 4, 4, 90, 90, 90}, {0, 0, 0}, 1.0f, 1, 0.0f},                   // 1/d^2 = 0
    };
    for (const auto &c : cases) {
        float ds = -1, theta = -1;
        int ierr = 7; // success must overwrite an earlier code
        D_Spacing_From_Cell(c.wave, c.h, c.cell, ds, theta, ierr);
        EXPECT_EQ(ierr, c.ierr);
        EXPECT_NEAR(ds, c.ds, 1e-6f);
        if (ierr != 0) {
            EXPECT_EQ(theta, 0.0f);
        }
    }
    float ds = -1, theta = -1;
    int ierr = 0;
    D_Spacing_From_Z(1.0f, Vec3{}, ds, theta, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(ds, 0.0f);
    // A vector of length 1 has d = 1, but wave 3 needs a sine of 3 / 2, so the spacing is kept and
    // theta is cleared.
    D_Spacing_From_Z(3.0f, Vec3{1, 0, 0}, ds, theta, ierr);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(ds, 1.0f);
    EXPECT_EQ(theta, 0.0f);
}

} // namespace
