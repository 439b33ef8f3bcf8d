// Azimuthal settings: psi of a setting and back, flat-cone settings and psi scans.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "library/foundation/dense_matrix.h"
#include "library/foundation/math_3D.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "tests/library/sxtal_geometry/sxtal_test_util.h"

namespace {

using namespace lkrn_sxtal_geometry;
using sxtal_test::angle_diff;
using sxtal_test::near_rel;

// Checks the azimuthal routines by closing loops: a setting is turned into psi and back, and
// computed angles are applied to z1 to see where the vector lands in the laboratory. Random UB
// matrices and integer indices feed the psi and flat-cone tests, while the scans start from random
// vectors. Seeds are fixed, so a failure repeats with the same draws. Refused inputs are checked
// too, including which outputs are cleared and which are kept.
constexpr int Psi_Samples = 2000;

Mat3 random_psi_ub(sxtal_test::Random &rnd) {
    const Vec3 a = rnd.vector(1, 1), b0 = rnd.vector(1, 1);
    Vec3 b = lkrn_vec3::cross(a, b0);
    b = b / sxtal_test::length(b);
    // The columns a, b and a x b are orthonormal and right-handed, so u is a proper rotation with
    // determinant +1.
    const Mat3 u = Mat3::from_cols(a, b, lkrn_vec3::cross(a, b));
    // Upper triangular with a diagonal of at least 0.05, so the determinant stays positive and the
    // UB matrix can be inverted, which the flat-cone test relies on.
    const Mat3 bm = Mat3::from_rows(
        {rnd.uniform(0.05f, 0.3f), rnd.uniform(-0.05f, 0.05f), rnd.uniform(-0.05f, 0.05f)},
        {0, rnd.uniform(0.05f, 0.3f), rnd.uniform(-0.05f, 0.05f)},
        {0, 0, rnd.uniform(0.05f, 0.3f)});
    return u * bm;
}

Vec3 random_hkl(sxtal_test::Random &rnd) {
    Vec3 h{};
    // Non-zero integer indices have length 1 or more, so the 0.5 limit rejects just (0, 0, 0). The
    // zero start makes the loop draw at least once.
    while (sxtal_test::length(h) < 0.5f)
        h = Vec3{std::round(rnd.uniform(-6, 6)), std::round(rnd.uniform(-6, 6)),
                 std::round(rnd.uniform(-6, 6))};
    return h;
}

TEST(PsiSettings, ReferenceVectorChoosesTheColumn) {
    const Mat3 m = Mat3::from_rows({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
    Vec3 ref{}, zref{};
    int ierr = 9;
    // For (0, 0, 3) the vector m h is parallel to column 2, which could not fix an azimuth, so
    // column 1, (2, 5, 8), is taken. For (1, 0, 0) below, column 2 serves.
    Psi_Reference_Vector({0, 0, 3}, m, ref, zref, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(ref, m.col(1));
    EXPECT_EQ(zref, (Vec3{0, 0, 1}));
    Psi_Reference_Vector({1, 0, 0}, m, ref, zref, ierr);
    EXPECT_EQ(ref, m.col(2));
    ref = zref = Vec3{5, 5, 5};
    // An index as small as 0.00002 counts as null: the code is -1 and ref keeps its earlier value.
    Psi_Reference_Vector({0, 0, 0.00002f}, m, ref, zref, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(ref, (Vec3{5, 5, 5}));
}

TEST(PsiSettings, AnglesFromPsiKeepTheVectorAndPsiOfSettingReturnsIt) {
    sxtal_test::Random rnd(4811);
    for (int i = 0; i < Psi_Samples; ++i) {
        const Mat3 m = random_psi_ub(rnd);
        const Vec3 h = random_hkl(rnd);
        const Vec3 z1 = m * h;
        const float om = rnd.uniform(-180, 180), ch = rnd.uniform(-175, 175);
        const float ph = rnd.uniform(-180, 180);
        // Near chi = 0 the omega and phi axes coincide and just their sum is defined, so the
        // separate angles could not be compared.
        if (std::abs(ch) < 3)
            continue;
        // The setting comes back from its own psi (the equivalent one for chi < 0).
        float psi = 0;
        int ierr = 9;
        Psi_Of_Setting(h, z1, om, ch, ph, m, psi, ierr);
        ASSERT_EQ(ierr, 0);
        float o = om, c = ch, p = ph;
        Angles_From_Psi(h, z1, psi, m, o, c, p, ierr);
        ASSERT_EQ(ierr, 0);
        const bool pos = ch > 0;
        // Angles_From_Psi answers with a positive chi. A setting of (10, -40, 20) therefore comes
        // back as (190, 40, 200), which is the same rotation; angle_diff removes whole turns.
        EXPECT_LT(angle_diff(o, pos ? om : om + 180), 2e-3f);
        EXPECT_NEAR(c, pos ? ch : -ch, 2e-3f);
        EXPECT_LT(angle_diff(p, pos ? ph : ph + 180), 2e-3f);

        // Any other psi: the same laboratory vector, and that psi read back.
        const float target = rnd.uniform(-180, 180);
        // The previous call overwrote o, c and p, so the original setting is restored before it is
        // passed in again.
        o = om;
        c = ch;
        p = ph;
        Angles_From_Psi(h, z1, target, m, o, c, p, ierr);
        ASSERT_EQ(ierr, 0);
        // Changing psi turns the crystal about the scattering vector itself, so the vector must
        // not move in the laboratory.
        EXPECT_TRUE(near_rel(Z4_From_Z1(z1, o, c, p), Z4_From_Z1(z1, om, ch, ph), 1e-5f));
        float back = 0;
        Psi_Of_Setting(h, z1, o, c, p, m, back, ierr);
        EXPECT_LT(angle_diff(back, target), 2e-3f);
    }
}

TEST(PsiSettings, FlatConeTurnsTheReflectionOntoItsDetectorPosition) {
    sxtal_test::Random rnd(4812);
    int done = 0;
    for (int i = 0; i < Psi_Samples; ++i) {
        const Mat3 ub = random_psi_ub(rnd);
        const Vec3 z1 = ub * random_hkl(rnd);
        // Keeps wave * |z1| at or below 1.9, so sin(theta) is at most 0.95 and the reflection can
        // diffract.
        const float wave = 1.9f / sxtal_test::length(z1) * rnd.uniform(0.2f, 1.0f);
        Vec3 uvw = random_hkl(rnd);
        const Vec3 given = uvw;
        float psi, chi, phi, mu, om, nu;
        int ierr = 9;
        Flat_Cone_Angles(wave, z1, ub, uvw, psi, chi, phi, mu, om, nu, ierr);
        // The axis is turned towards z1 (an axis normal to z1 may keep either sign).
        const Vec3 e = lkrn_math_3d::invert_sp(transpose(ub)) * uvw;
        // This product equals uvw · hkl, because the UB matrix cancels against its inverse. With
        // uvw (1, 0, 0) and hkl (-2, 1, 0) it would be -2, so the axis must come back negated. The
        // small tolerance covers products that are zero up to rounding.
        EXPECT_GE(lkrn_vec3::dot(e, z1), -1e-5f * sxtal_test::length(e) * sxtal_test::length(z1));
        EXPECT_TRUE(uvw == given || uvw == -given);
        if (ierr != 0) {
            for (float x : {psi, chi, phi, mu, om, nu})
                EXPECT_EQ(x, 0.0f);
            continue;
        }
        ++done;
        EXPECT_TRUE(near_rel(Z4_From_Z1(z1, om, chi, phi), Z4_From_Gamma_Nu(wave, mu, nu), 1e-5f));
    }
    // Refused settings skip the main check, so a minimum number of solved ones keeps the test from
    // passing on refusals alone.
    EXPECT_GT(done, Psi_Samples / 10);

    Vec3 uvw{-1, 0, 0};
    float psi, chi, phi, mu, om, nu;
    int ierr = 9;
    // The axis (-1, 0, 0) has product -0.3 with the vector, so it is reversed in place.
    Flat_Cone_Angles(1.0f, Vec3{0.3f, 0.2f, 0.1f}, Mat3::identity(), uvw, psi, chi, phi, mu, om, nu,
                     ierr);
    EXPECT_EQ(uvw, (Vec3{1, 0, 0}));
    EXPECT_EQ(ierr, 0);
    Flat_Cone_Angles(1.0f, Vec3{}, Mat3::identity(), uvw, psi, chi, phi, mu, om, nu, ierr);
    EXPECT_EQ(ierr, 1);
    EXPECT_EQ(mu, 0.0f);
}

struct Scan {
    std::array<float, 7> psi{}, omega{}, chi{}, phi{};
    std::array<bool, 7> ok{};
};

// Presets ok to true and psi to 5, so slots beyond n prove that the scan clears them. With n = 7
// the step is (60 + 30) / 6 = 15 degrees.
Scan run_scan(const Vec3 &z1, float a, int n, const Dense_Matrix<float> &limits) {
    Scan s;
    s.ok.fill(true);
    s.psi.fill(5);
    Psi_Scan_Settings(z1, a, -30, 60, n, limits, s.psi, s.omega, s.chi, s.phi, s.ok);
    return s;
}

TEST(PsiSettings, ScanPutsTheVectorAlongTheDirection) {
    // The first row holds lower limits and the second upper ones; the middle column bounds chi.
    const Dense_Matrix<float> all{{-1000, -1000, -1000}, {1000, 1000, 1000}};
    const Dense_Matrix<float> negative_chi{{-1000, -180, -1000}, {1000, -0.001f, 1000}};
    const Dense_Matrix<float> none{{-1000, 500, -1000}, {1000, 600, 1000}};
    sxtal_test::Random rnd(4813);
    for (int i = 0; i < 300; ++i) {
        const Vec3 z1 = rnd.vector(0.1f, 1.0f);
        const float a = rnd.uniform(-90, 90);
        // The direction lies in the YZ plane, with a measured from Z towards Y.
        const Vec3 u{0, std::sin(a * 3.14159265f / 180), std::cos(a * 3.14159265f / 180)};
        const Scan s = run_scan(z1, a, 7, all);
        for (int k = 0; k < 7; ++k) {
            EXPECT_TRUE(s.ok[k]);
            EXPECT_NEAR(s.psi[k], -30 + 15 * k, 1e-4f);
            const Vec3 l = Z4_From_Z1(z1, s.omega[k], s.chi[k], s.phi[k]);
            EXPECT_TRUE(near_rel(l, u * sxtal_test::length(z1), 1e-5f));
        }
        // With positive chi forbidden, the scan must switch to the equivalent setting, omega + 180
        // with chi negated, and omega is not wrapped back into a turn.
        const Scan e = run_scan(z1, a, 7, negative_chi);
        for (int k = 0; k < 7; ++k) {
            if (s.chi[k] < 0.01f)
                continue; // chi 0 has no equivalent with a negative chi
            EXPECT_TRUE(e.ok[k]);
            EXPECT_NEAR(e.omega[k], s.omega[k] + 180, 1e-4f);
            EXPECT_EQ(e.chi[k], -s.chi[k]);
            const Vec3 l = Z4_From_Z1(z1, e.omega[k], e.chi[k], e.phi[k]);
            EXPECT_TRUE(near_rel(l, u * sxtal_test::length(z1), 1e-5f));
        }
        // No chi between 500 and 600 is offered by either equivalent, so ok is false and psi is 0,
        // yet the angles of the first setting remain in the arrays.
        const Scan x = run_scan(z1, a, 7, none);
        for (int k = 0; k < 7; ++k) {
            EXPECT_FALSE(x.ok[k]);
            EXPECT_EQ(x.psi[k], 0.0f);
            EXPECT_EQ(x.omega[k], s.omega[k]);
            EXPECT_EQ(x.chi[k], s.chi[k]);
            EXPECT_EQ(x.phi[k], s.phi[k]);
        }
    }
    // One step: the setting at psi1; the rest of the arrays cleared.
    const Scan one = run_scan(Vec3{0.3f, 0.1f, 0.2f}, 20, 1, all);
    EXPECT_TRUE(one.ok[0]);
    EXPECT_EQ(one.psi[0], -30.0f);
    EXPECT_FALSE(one.ok[1]);
    EXPECT_EQ(one.psi[1], 0.0f);
    // A null vector has no rotation onto the direction: each step reports the
    // decomposition's message and records nothing.
    ::testing::internal::CaptureStdout();
    const Scan bad = run_scan(Vec3{}, 20, 2, all);
    // Text still buffered for unit 6 must be written out before the capture ends, or it would be
    // missing from the string.
    lkrn_runtime::flush_unit(6);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!\n"
                   " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!\n");
    EXPECT_FALSE(bad.ok[0]);
    EXPECT_EQ(bad.omega[0], 0.0f);
    Mat3 rot{};
    Scan r;
    // Psi turns about the target direction, so the check on rot holds whichever step the matrix
    // belongs to.
    Psi_Scan_Settings(Vec3{0.3f, 0.1f, 0.2f}, 20, 0, 10, 2, all, r.psi, r.omega, r.chi, r.phi, r.ok,
                      &rot);
    const Vec3 u{0, std::sin(20 * 3.14159265f / 180), std::cos(20 * 3.14159265f / 180)};
    EXPECT_TRUE(near_rel(rot * Vec3{0.3f, 0.1f, 0.2f},
                         u * sxtal_test::length(Vec3{0.3f, 0.1f, 0.2f}), 1e-5f));
}

} // namespace
