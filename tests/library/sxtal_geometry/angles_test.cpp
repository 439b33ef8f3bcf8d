// Setting angles closed on the scattering vector they must reproduce, over random vectors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "library/raw_data/raw_data.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "tests/library/sxtal_geometry/sxtal_test_util.h"

namespace {

using namespace lkrn_sxtal_geometry;
using sxtal_test::angle_diff;
using sxtal_test::near_rel;

// Number of random cases drawn per mode, sense, side or test. Most sweeps go from a vector to
// angles and back through the matching Z1_From or Z4_From function, so the angles are judged by
// the vector they give, not against stored numbers. Several sweeps also count the cases that were
// solved and require more than half of N, because a solver that refused everything would otherwise
// pass.
constexpr int N = 2000;
// Radians per degree. The library calls work in degrees and the std functions in radians, so a
// factor of deg goes into sin and cos, and a division by deg comes out of asin.
constexpr float deg = 3.14159265f / 180.0f;

// A random orientation matrix: a random rotation times an upper-triangular cell matrix.
Mat3 random_ub(sxtal_test::Random &rnd) {
    // b0 just supplies a second direction. The cross product with it gives b perpendicular to a,
    // and c = a x b completes a right-handed set, which is a rotation as long as a has length 1.
    const Vec3 a = rnd.vector(1, 1), b0 = rnd.vector(1, 1);
    Vec3 b = lkrn_vec3::cross(a, b0);
    // The cross product of two unit vectors has the sine of their angle as its length, so b must
    // be rescaled before it can serve as a column of a rotation.
    b = b / sxtal_test::length(b);
    const Vec3 c = lkrn_vec3::cross(a, b);
    const Mat3 u = Mat3::from_cols(a, b, c);
    // The diagonal terms stay at or above 0.05, so the determinant, their product, is about
    // 1.25e-4 or more. The matrix is therefore never singular, and a non-zero h gives a non-zero
    // z, which the callers divide by.
    const Mat3 bm = Mat3::from_rows(
        {rnd.uniform(0.05f, 0.3f), rnd.uniform(-0.05f, 0.05f), rnd.uniform(-0.05f, 0.05f)},
        {0, rnd.uniform(0.05f, 0.3f), rnd.uniform(-0.05f, 0.05f)},
        {0, 0, rnd.uniform(0.05f, 0.3f)});
    return u * bm;
}

TEST(SettingAngles, FourCircleModesBringUBhIntoDiffraction) {
    sxtal_test::Random rnd(4803);
    for (int mode = 1; mode <= 4; ++mode) {
        int done = 0;
        for (int i = 0; i < N; ++i) {
            const Mat3 ub = random_ub(rnd);
            const Vec3 h{rnd.uniform(-8, 8), rnd.uniform(-8, 8), rnd.uniform(-8, 8)};
            const Vec3 z = ub * h;
            // The Bragg sine is wave * |z| / 2, so this choice puts it between 0.19 and 0.95. The
            // largest 2theta is then about 143.6 degrees, and every case must be solvable in each
            // mode.
            const float wave = 1.9f / sxtal_test::length(z) * rnd.uniform(0.2f, 1.0f);
            float tth = 0, om = 0, chi = 0, phi = 0;
            // The start value is not a code the test expects, so a call that forgot to set ierr
            // fails the assertion below.
            int ierr = -9;
            Angles_From_Hkl(h, tth, om, chi, phi, ierr, wave, ub, mode);
            ASSERT_EQ(ierr, 0);
            ++done;
            EXPECT_TRUE(near_rel(Z1_From_Angles(wave, tth, om, chi, phi), z, 1e-5f))
                << "mode " << mode;
            // Modes 3 and 4 hold chi at a fixed value. The comparison is exact because chi has to
            // be that constant, not a computed angle close to it.
            if (mode == 3) {
                EXPECT_EQ(chi, -90.0f);
            }
            if (mode == 4) {
                EXPECT_EQ(chi, 90.0f);
            }
            // Mode 2 reaches the same vector as mode 1 from the opposite side, with phi turned by
            // 180 and chi replaced by 180 - chi. The result must lie in the window -160 to 200: a
            // mode 1 chi of -30 gives 210, which has to come back as -150, while -10 gives 190 and
            // stays.
            if (mode == 2) {
                float t1, o1, c1, p1;
                Angles_From_Hkl(h, t1, o1, c1, p1, ierr, wave, ub, 1);
                EXPECT_LT(angle_diff(phi, p1 + 180), 1e-3f);
                EXPECT_LT(angle_diff(chi, 180 - c1), 1e-3f);
                EXPECT_LE(chi, 200.0f);
                EXPECT_GE(chi, -160.0f);
            }
        }
        EXPECT_EQ(done, N);
    }
}

// The angle variables are carried from call to call on purpose: several checks look at whether a
// failing call left the earlier values alone or overwrote them.
TEST(SettingAngles, FourCircleEdgeCases) {
    // Mode 2 of phi 10, chi 30.
    const Vec3 z{std::cos(30 * deg) * std::cos(10 * deg), std::cos(30 * deg) * std::sin(10 * deg),
                 std::sin(30 * deg)};
    float tth = 0, om = 0, chi = 0, phi = 0;
    int ierr = 0;
    // With an identity matrix the index vector is the scattering vector itself. Mode 2 turns phi
    // 10 into 10 - 180 = -170 and chi 30 into 180 - 30 = 150; the factor 0.3 changes only the
    // length, not these two angles.
    Angles_From_Hkl(z * 0.3f, tth, om, chi, phi, ierr, 1.0f, Mat3::identity(), 2);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(phi, -170.0f, 1e-3f);
    EXPECT_NEAR(chi, 150.0f, 1e-3f);

    // Current instrument (2theta 2 to 130): 140 degrees fails after writing tth and omega.
    lkrn_raw_data::Set_Default_Instrm();
    // The short overload called below has no wavelength or matrix argument and relies on the
    // current instrument state, so this must run first.
    lkrn_raw_data::Set_Current_Instrm_UB(1.0f, Mat3::identity());
    // Marker values: they must survive the out-of-range call, which shows that chi and phi are not
    // written on that path.
    chi = phi = 55.0f;
    // A length of 2 sin(70) at wavelength 1 gives a Bragg sine of sin(70), hence theta 70 and
    // 2theta 140.
    Angles_From_Hkl(Vec3{2 * std::sin(70 * deg), 0, 0}, tth, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_NEAR(tth, 140.0f, 1e-3f);
    EXPECT_NEAR(om, 70.0f, 1e-3f);
    EXPECT_EQ(chi, 55.0f);
    EXPECT_EQ(phi, 55.0f);
    // Within range the instrument's geom_code (2) chooses the branch.
    Angles_From_Hkl(Vec3{0.5f, 0, 0}, tth, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 0);
    // A vector along x has chi 0 in mode 1, so the mode 2 branch gives 180 - 0 = 180.
    EXPECT_NEAR(chi, 180.0f, 1e-4f);
    // Bragg sine above 1: nothing written.
    tth = om = -1.0f;
    Angles_From_Hkl(Vec3{3, 0, 0}, tth, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(tth, -1.0f);
    EXPECT_EQ(om, -1.0f);

    // A vector along z leaves phi undetermined. The expected choice is exactly phi 0 with chi
    // exactly 90, and the length 0.5 gives a Bragg sine of 0.25.
    Bisecting_Angles(1.0f, Vec3{0, 0, 0.5f}, tth, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(om, std::asin(0.25f) / deg, 1e-4f);
    EXPECT_NEAR(tth, 2 * std::asin(0.25f) / deg, 1e-4f);
    EXPECT_EQ(chi, 90.0f);
    EXPECT_EQ(phi, 0.0f);
    // The two failures have separate codes: 1 for a zero vector, 2 for a vector too long for the
    // wavelength (here a sine of 1.5). After the latter chi is 0, not the 90 of the first call.
    Bisecting_Angles(1.0f, Vec3{}, tth, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 1);
    Bisecting_Angles(1.0f, Vec3{0, 0, -3}, tth, om, chi, phi, ierr);
    EXPECT_EQ(ierr, 2);
    EXPECT_EQ(chi, 0.0f);
}

TEST(SettingAngles, BisectingAndNormalBeamReproduceTheVector) {
    sxtal_test::Random rnd(4804);
    int nb = 0;
    for (int i = 0; i < N; ++i) {
        const Vec3 z = rnd.vector(0.05f, 1.5f);
        // Keeps the Bragg sine between 0.0975 and 0.975, so the bisecting setting must exist for
        // each vector and its ierr can be asserted as 0.
        const float wave = 1.95f / sxtal_test::length(z) * rnd.uniform(0.1f, 1.0f);
        float tth, om, chi, phi;
        int ierr = -9;
        Bisecting_Angles(wave, z, tth, om, chi, phi, ierr);
        ASSERT_EQ(ierr, 0);
        EXPECT_TRUE(near_rel(Z1_From_Angles(wave, tth, om, chi, phi), z, 1e-5f));

        float g, o, n;
        // Unlike the bisecting setting, this geometry cannot reach every vector, so a refusal is
        // tolerated here and the number of successes is checked after the loop.
        Normal_Beam_Angles(wave, z, g, o, n, ierr);
        if (ierr == 0) {
            ++nb;
            EXPECT_TRUE(near_rel(Z1_From_Normal_Beam(wave, g, o, n), z, 1e-5f));
        }
        // The crystal may also sit at any fixed chi and phi. The same two angles must go into the
        // inverse, or it would describe a different crystal orientation.
        const float c = rnd.uniform(-180, 180), p = rnd.uniform(-180, 180);
        Normal_Beam_Angles_Chi_Phi(wave, z, c, p, g, o, n, ierr);
        if (ierr == 0) {
            EXPECT_TRUE(near_rel(Z1_From_Normal_Beam_Chi_Phi(wave, c, p, g, o, n), z, 1e-5f));
        }
    }
    EXPECT_GT(nb, N / 2);
    float g, o, n;
    int ierr = 0;
    // Turning about z leaves a vector along z where it is, so omega cannot bring it into
    // diffraction; this is reported as -1.
    Normal_Beam_Angles(1.0f, Vec3{0, 0, 0.3f}, g, o, n, ierr);
    EXPECT_EQ(ierr, -1);
}

TEST(SettingAngles, NormalBeamFromHklForBothSenses) {
    sxtal_test::Random rnd(4805);
    for (int sense : {1, -1}) {
        int done = 0;
        for (int i = 0; i < N; ++i) {
            const Mat3 ub = random_ub(rnd);
            const Vec3 h{rnd.uniform(-6, 6), rnd.uniform(-6, 6), rnd.uniform(-6, 6)};
            const Vec3 z = ub * h;
            const float wave = 1.9f / sxtal_test::length(z) * rnd.uniform(0.2f, 1.0f);
            // Filled with 9 so that the zero expected in the last element proves the call wrote
            // it.
            std::array<float, 5> a{9, 9, 9, 9, 9};
            // The sense is passed as a variable because the call can change it, as the zero sense
            // after the loop shows. A fresh copy per case keeps the loop value intact.
            int s = sense, ierr = -9;
            Normal_Beam_Angles_From_Hkl(wave, ub, h, s, a, ierr);
            if (ierr != 0)
                continue;
            ++done;
            EXPECT_EQ(a[4], 0.0f);
            // The requested sense decides the sign of the first angle: 1 asks for zero or above,
            // -1 for below zero.
            EXPECT_EQ(a[0] >= 0, sense > 0);
            EXPECT_TRUE(near_rel(Z1_From_Normal_Beam(wave, a[0], a[1], a[2]), z, 1e-5f))
                << "sense " << sense;
            std::array<float, 4> b{};
            // The four-element form takes offsets, which are added to the first three angles; the
            // fourth must equal that of the five-element form exactly.
            Normal_Beam_Angles_From_Hkl(wave, ub, h, s, b, ierr, Vec3{1, 2, 3});
            EXPECT_NEAR(b[0], a[0] + 1, 1e-4f);
            EXPECT_NEAR(b[1], a[1] + 2, 1e-4f);
            EXPECT_NEAR(b[2], a[2] + 3, 1e-4f);
            EXPECT_EQ(b[3], a[3]);
        }
        EXPECT_GT(done, N / 2);
    }
    // A sense of 0 is replaced by 1 in the caller's variable, which the next call then uses. The
    // zero vector has a code of its own, 4.
    int sense = 0, ierr = -9;
    std::array<float, 4> a{};
    Normal_Beam_Angles_From_Hkl(1.0f, Mat3::identity(), Vec3{0.3f, -0.2f, 0.1f}, sense, a, ierr);
    EXPECT_EQ(sense, 1);
    EXPECT_EQ(ierr, 0);
    Normal_Beam_Angles_From_Hkl(1.0f, Mat3::identity(), Vec3{}, sense, a, ierr);
    EXPECT_EQ(ierr, 4);
}

TEST(SettingAngles, FixedNuReproducesTheVector) {
    sxtal_test::Random rnd(4806);
    int done = 0;
    for (int i = 0; i < N; ++i) {
        const Vec3 z = rnd.vector(0.05f, 1.5f);
        const float wave = 1.95f / sxtal_test::length(z) * rnd.uniform(0.1f, 1.0f);
        const float nu = rnd.uniform(-60, 60);
        float chi, phi, g, om;
        int ierr = -9;
        Fixed_Nu_Angles(wave, z, nu, chi, phi, g, om, ierr);
        // Some vectors cannot be reached at the given nu. The refusal must be -2, with chi and
        // omega set to 0.
        if (ierr != 0) {
            EXPECT_EQ(ierr, -2);
            EXPECT_EQ(chi, 0.0f);
            EXPECT_EQ(om, 0.0f);
            continue;
        }
        ++done;
        EXPECT_TRUE(near_rel(Z1_From_Normal_Beam_Chi_Phi(wave, chi, phi, g, om, nu), z, 1e-5f));
    }
    EXPECT_GT(done, N / 2);

    // Detector straight up: only theta = 45 reaches it.
    const Vec3 z{0.6f, 0.8f, 1.0f}; // length sqrt(2): theta 45 at wave 1
    float chi, phi, g, om;
    int ierr = 9;
    Fixed_Nu_Angles(1.0f, z, 90.0f, chi, phi, g, om, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(g, 90.0f);
    EXPECT_EQ(om, 90.0f);
    // The vector has 1 along z and an in-plane length of 1, so it already rises by the 45 degrees
    // this setting needs, and no chi tilt remains.
    EXPECT_NEAR(chi, 45.0f - 45.0f, 1e-4f);
    EXPECT_TRUE(near_rel(Z1_From_Normal_Beam_Chi_Phi(1.0f, chi, phi, g, om, 90.0f), z, 1e-5f));
    // Halving the vector lowers theta to about 20.7 degrees, which a detector at nu 90 cannot see;
    // the code is -1, distinct from the -2 above.
    Fixed_Nu_Angles(1.0f, z * 0.5f, 90.0f, chi, phi, g, om, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(chi, 0.0f);
}

TEST(SettingAngles, LaueWavelengthPutsTheVectorOnTheEwaldSphere) {
    sxtal_test::Random rnd(4807);
    for (int i = 0; i < N; ++i) {
        Vec3 z4 = rnd.vector(0.05f, 2.0f);
        // A solution needs a negative y component, as the refused vector with y = 0.2 below shows.
        // The sign is forced, and the extra 0.01 keeps y away from zero.
        z4[1] = -std::abs(z4[1]) - 0.01f;
        float wave = 0, g = 0, nu = 0;
        int ierr = 5;
        Laue_Wave_Gamma_Nu(z4, wave, g, nu, ierr);
        if (ierr != 0)
            continue;
        EXPECT_GT(wave, 0.0f);
        EXPECT_TRUE(near_rel(Z4_From_Gamma_Nu(wave, g, nu), z4, 1e-5f));
    }
    // Starting from 1 makes the zeros expected after the failure visible as values the call wrote.
    float wave = 1, g = 1, nu = 1;
    int ierr = 0;
    Laue_Wave_Gamma_Nu(Vec3{0.1f, 0.2f, 0}, wave, g, nu, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(wave, 0.0f);
    EXPECT_EQ(g, 0.0f);
    // A success after the failure clears the code.
    Laue_Wave_Gamma_Nu(Z4_From_Gamma_Nu(1.5f, 40, 10), wave, g, nu, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(wave, 1.5f, 1e-5f);
    EXPECT_NEAR(g, 40.0f, 1e-3f);
    EXPECT_NEAR(nu, 10.0f, 1e-3f);
}

TEST(SettingAngles, FourCircleAndNormalBeamConvertBothWays) {
    // A negative 2theta puts the detector on the other side of the beam; both sides must give
    // the normal-beam setting of the same scattering vector.
    for (const float side : {1.0f, -1.0f}) {
        SCOPED_TRACE(side);
        // Re-seeding inside the loop gives both sides the same draws, so the two passes differ
        // only in the sign of 2theta.
        sxtal_test::Random rnd(4808);
        int done = 0;
        for (int i = 0; i < N; ++i) {
            // The conversion goes through acosd(cos(tth) / cos(nu)) and asind(sin(nu) / 2
            // sin(theta)), whose single-precision digits are lost near tth = 0 and chi = +-90, and
            // through the arc cosine of sin(theta) / |cos(chi)|: the cases stay off those edges.
            const float tth = side * rnd.uniform(10, 170), chi = rnd.uniform(-80, 80);
            const float phi = rnd.uniform(-180, 180), wave = rnd.uniform(0.5f, 2.5f);
            const float s = std::abs(std::sin(tth / 2 * deg));
            // Both limits are needed. For 2theta 60 and chi 60, s is 0.5: the first term is 0.87
            // and passes, but the second is 0.5 / 0.5 = 1 and the case is skipped.
            if (2 * s * std::abs(std::sin(chi * deg)) > 0.98f || s / std::cos(chi * deg) > 0.98f)
                continue;
            std::array<float, 3> nb{};
            int ierr = -9;
            // Omega is given as half of 2theta because the way back returns the bisecting setting;
            // another omega would not come back.
            Four_Circle_To_Normal_Beam({tth, tth / 2, chi, phi}, nb, ierr);
            if (ierr != 0)
                continue;
            ++done;
            const auto a4 = Normal_Beam_To_Four_Circle(nb);
            EXPECT_NEAR(a4[0], tth, 1e-3f);
            EXPECT_NEAR(a4[1], tth / 2, 1e-3f);
            EXPECT_NEAR(a4[2], chi, 1e-3f);
            // Phi covers the whole circle, so -180 and 180 must count as equal. Chi stays within
            // 80 degrees and can be compared directly.
            EXPECT_LT(angle_diff(a4[3], phi), 1e-3f);
            EXPECT_TRUE(near_rel(Z1_From_Normal_Beam(wave, nb[0], nb[1], nb[2]),
                                 Z1_From_Angles(wave, tth, tth / 2, chi, phi), 1e-5f));
            EXPECT_EQ(nb[0] < 0, side < 0);
        }
        EXPECT_GT(done, N / 2);
    }
}

} // namespace
