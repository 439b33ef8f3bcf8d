// Tests of the Cartesian components of crystal vectors and the orthogonalisation derivatives.
#include "library/crystal/crystal_metrics.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/cell_test_util.h"

namespace cm = lkrn_crystal_metrics;
using cell_test::make_cell;
using cm::Cell_Type;
using cm::Mat3;
using cm::Vec3;

namespace {

// The tolerance is absolute and applies to each component separately; a failure prints the index
// of the component that is off.
void expect_vec_near(const Vec3 &v, const Vec3 &w, float tol) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], w[i], tol) << i;
}

} // namespace

TEST(CartesianVectors, CodesAndFrames) {
    const Cell_Type cube = make_cell(5, 5, 5, 90, 90, 90);
    // In a cube of edge 5 the direct vector [1 0 0] is 5 long along x, while the reciprocal vector
    // (1 0 0) is 1/5 = 0.2 long. The codes are accepted in upper or lower case, and trailing
    // blanks do not matter.
    expect_vec_near(cm::cart_vector("D", {1, 0, 0}, cube), {5, 0, 0}, 1e-6f);
    expect_vec_near(cm::cart_vector("r", {1, 0, 0}, cube), {0.2f, 0, 0}, 1e-7f);
    expect_vec_near(cm::cart_vector("BL", {1, 0, 0}, cube), {0.2f, 0, 0}, 1e-7f);
    expect_vec_near(cm::cart_vector("bld", {0, 1, 0}, cube), {0, 5, 0}, 1e-5f);
    expect_vec_near(cm::cart_u_vector("d", {0, 0, 2}, cube), {0, 0, 1}, 1e-7f);
    expect_vec_near(cm::cart_vector("D  ", {1, 0, 0}, cube), {5, 0, 0}, 1e-6f);
    // A leading blank, mixed case or an unknown letter gives the zero vector, compared exactly.
    for (const char *bad : {" D", "Bl", "x", ""})
        EXPECT_EQ(cm::cart_vector(bad, {1, 2, 3}, cube), Vec3{}) << bad;
    // A null vector has no direction, so its unit vector is zero instead of the NaN that dividing
    // by its length would give.
    EXPECT_EQ(cm::cart_u_vector("d", {0, 0, 0}, cube), Vec3{});

    // Triclinic: a reciprocal vector has length 1/d and is normal to its planes.
    for (char f : {'C', 'A'}) {
        const Cell_Type c = make_cell(5, 6, 7, 80, 85, 95, f);
        // These indices are chosen so that both directions tested below lie in the planes: 1·2 −
        // 2·1 + 3·0 = 0 and 1·3 − 2·0 − 3·1 = 0.
        const Vec3 h{1, -2, 3};
        const Vec3 r = cm::cart_vector("R", h, c);
        const Vec3 bl = cm::cart_vector("BL", h, c);
        // The squared length from the reciprocal metric needs no Cartesian axes, so it serves as
        // the reference for both codes in either frame.
        const float d2 = lkrn_vec3::dot(h, c.GR * h);
        EXPECT_NEAR(lkrn_vec3::dot(r, r), d2, 1e-5f * d2);
        EXPECT_NEAR(lkrn_vec3::dot(bl, bl), d2, 1e-5f * d2);
        // h . x = 0 for the in-plane directions [2 1 0] and [3 0 -1]
        for (const Vec3 &x : {Vec3{2, 1, 0}, Vec3{3, 0, -1}})
            EXPECT_NEAR(lkrn_vec3::dot(r, cm::cart_vector("D", x, c)), 0.0f, 1e-5f);
        // Both products of a direct vector: the reciprocal components in B's frame.
        const Vec3 x{0.3f, -0.2f, 0.7f};
        // In frame C the components must equal those of code D. In frame A the axes may be turned
        // against each other, so the length from the direct metric is compared instead.
        const Vec3 bld = cm::cart_vector("BLD", x, c);
        if (f == 'C')
            expect_vec_near(bld, cm::cart_vector("D", x, c), 1e-5f);
        else
            EXPECT_NEAR(lkrn_vec3::dot(bld, bld), lkrn_vec3::dot(x, c.GD * x), 1e-4f);
    }
}

TEST(CartesianVectors, Rotations) {
    Mat3 r = cm::rot_matrix({0, 0, 1}, 90);
    expect_vec_near(r * Vec3{1, 0, 0}, {0, 1, 0}, 1e-7f);
    // A null axis falls back to z, with the angle kept.
    EXPECT_EQ(cm::rot_matrix({0, 0, 0}, 37), cm::rot_matrix({0, 0, 1}, 37));
    // About the hexagonal c axis, 120 degrees takes a to b.
    const Cell_Type hex = make_cell(3, 3, 5, 90, 90, 120, 'A');
    // Since a = b and gamma is 120, turning column 0 (a) by 120 degrees about c must give column 1
    // (b).
    r = cm::rot_matrix({0, 0, 1}, 120, hex);
    expect_vec_near(r * hex.Cr_Orth_cel.col(0), hex.Cr_Orth_cel.col(1), 2e-6f);
    // Right-handed about a general axis, and orthogonal.
    r = cm::rot_matrix({1, 1, 1}, 120);
    // The threefold turn about [1 1 1] cycles x to y; the opposite sense would send x to z.
    expect_vec_near(r * Vec3{1, 0, 0}, {0, 1, 0}, 1e-6f);
    const Mat3 rr = r * transpose(r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(rr(i, j), i == j ? 1.0f : 0.0f, 1e-6f);
}

TEST(CartesianVectors, OrthogonalisationDerivatives) {
    cm::Orth_Derivatives d;
    cm::get_deriv_orth_cell(make_cell(4, 4, 4, 90, 90, 90), d);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(d[k](k, k), 1.0f, 1e-7f);
    // Entries 3 to 5 are derivatives by the angles, per radian: −4·sin 90° = −4, where a value per
    // degree would be about −0.07.
    EXPECT_NEAR(d[4](2, 0), -4.0f, 1e-6f);
    EXPECT_NEAR(d[3](2, 1), -4.0f, 1e-6f);
    EXPECT_NEAR(d[5](1, 0), -4.0f, 1e-6f);
    for (int k = 3; k < 6; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (!(k == 4 && i == 2 && j == 0) && !(k == 3 && i == 2 && j == 1) &&
                    !(k == 5 && i == 1 && j == 0)) {
                    // cosd of a right angle, not the float cosine of pi/2
                    EXPECT_NEAR(d[k](i, j), 0.0f, 1e-12f) << k << i << j;
                }

    // Central differences of the orthogonalisation matrix, in double steps of
    // the single-precision routine.
    const float cells[][6] = {
        {5, 6, 7, 80, 85, 95}, {4, 9, 11, 40, 50, 65}, {3, 10, 15, 120, 110, 100}};
    for (const auto &p : cells) {
        for (char f : {'C', 'A'}) {
            const Cell_Type c = make_cell(p[0], p[1], p[2], p[3], p[4], p[5], f);
            cm::get_deriv_orth_cell(c, d, f);
            for (int k = 0; k < 6; ++k) {
                // The step balances two errors: a larger one adds curvature, a smaller one
                // magnifies float rounding. Near 10 floats lie about 1e-6 apart, which over 0.1
                // degrees (0.00175 rad) gives about 5e-4, inside the tolerance.
                const float h = k < 3 ? 1e-2f : 0.05f;
                float up[6], dn[6];
                // Both copies restart from p for each k, so a single parameter is displaced at a
                // time.
                for (int i = 0; i < 6; ++i)
                    up[i] = dn[i] = p[i];
                up[k] += h;
                dn[k] -= h;
                Mat3 mu, md;
                cm::get_cryst_orthog_matrix({up[0], up[1], up[2]}, {up[3], up[4], up[5]}, mu, f);
                cm::get_cryst_orthog_matrix({dn[0], dn[1], dn[2]}, {dn[3], dn[4], dn[5]}, md, f);
                // Angles are stepped in degrees but differentiated per radian, so the divisor of
                // the angle differences is converted.
                const float scale = k < 3 ? 1.0f : float(M_PI / 180.0);
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) {
                        const float num = (mu(i, j) - md(i, j)) / (2 * h * scale);
                        // The bound is absolute for elements near zero and becomes relative for
                        // large ones.
                        EXPECT_NEAR(d[k](i, j), num, 2e-3f * (1 + std::abs(num)))
                            << "frame " << f << " k " << k << " (" << i << "," << j << ")";
                    }
            }
        }
    }
}
