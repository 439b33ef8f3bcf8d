// Tests of the three-dimensional mathematics: products, determinants and inverses, rotations,
// coordinate conversions, geometry and the 3x3 eigen-solver.
#include "library/foundation/math_3D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/support/number_table.h"

namespace m3 = lkrn_math_3d;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3d;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3d;
using lkrn_vec3::Vec3i;

namespace {

void expect_near(const Vec3 &a, const Vec3 &b, float tol) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}
void expect_near(const Mat3 &a, const Mat3 &b, float tol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tol) << "element " << i << "," << j;
}

} // namespace

// Products, determinants, inverses ---------------------------------------------

TEST(Math3DProducts, CrossProductsOfParallelOrZeroVectorsVanish) {
    EXPECT_EQ(m3::cross_product_in({1, 2, 3}, {-2, -4, -6}), Vec3i{});
    EXPECT_EQ(m3::cross_product_sp({1.5f, 0, -2}, {0, 0, 0}), Vec3{});
    EXPECT_EQ(m3::cross_product_dp({1, 1, 1}, {3, 3, 3}), Vec3d{});
    // the right-hand rule in every kind, complex products unconjugated
    EXPECT_EQ(m3::cross_product_dp({1, 0, 0}, {0, 1, 0}), (Vec3d{0, 0, 1}));
    using C = std::complex<float>;
    lkrn_vec3::Vec3c u{C(0, 1), 0, 0}, v{0, C(0, 1), 0};
    EXPECT_EQ(m3::cross_product_cmpl_sp(u, v)[2], C(-1, 0));
    EXPECT_EQ(m3::cross_product_cmpl_dp({0, 1, 0}, {0, 0, std::complex<double>(2, 1)})[0],
              std::complex<double>(2, 1));
}

TEST(Math3DProducts, IntegerMembersWrapWithoutOverflowTraps) {
    // 65536^2 = 2^32 wraps to 0; 46341^2 = 2147488281 wraps to -2147479015
    EXPECT_EQ(m3::cross_product_in({0, 65536, 0}, {0, 0, 65536}), Vec3i{});
    EXPECT_EQ(m3::cross_product_in({0, 46341, 0}, {0, 0, 46341})[0], -2147479015);
    EXPECT_EQ(m3::determ_a_i({65536, 0, 0, 0, 65536, 0, 0, 0, 1}), 0);
    EXPECT_EQ(m3::determ_v_i({46341, 0, 0}, {0, 46341, 0}, {0, 0, 1}), -2147479015);
    EXPECT_EQ(m3::tensor_product_in({65536, 1, 0}, {65536, 2, 0})(0, 0), 0);
    EXPECT_EQ(m3::mat_cross_in({0, 0, -2147483647 - 1})(1, 0), -2147483647 - 1);
}

TEST(Math3DProducts, Determinants) {
    // Integer rotations give +-1 exactly, a repeated row gives 0.
    EXPECT_EQ(m3::determ_a_i({0, -1, 0, 1, -1, 0, 0, 0, 1}), 1);   // 3-fold, hexagonal axes
    EXPECT_EQ(m3::determ_a_i({0, 1, 0, 1, 0, 0, 0, 0, 1}), -1);    // mirror x, y exchanged
    EXPECT_EQ(m3::determ_a_i({0, 0, -1, -1, 0, 0, 0, -1, 0}), -1); // -3 along [111]
    EXPECT_EQ(m3::determ_a_i({1, 2, 3, 4, 5, 6, 1, 2, 3}), 0);
    EXPECT_EQ(m3::determ_a_i({2, -3, 1, 2, 0, -1, 1, 4, 5}), 49); // by hand
    EXPECT_FLOAT_EQ(m3::determ_a_r({2, -3, 1, 2, 0, -1, 1, 4, 5}), 49.0f);
    EXPECT_FLOAT_EQ(m3::determ_a_r({0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 8}), 1.0f);
    EXPECT_EQ(m3::determ_v_i({1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
    EXPECT_EQ(m3::determ_v_i({1, 2, 3}, {4, 5, 6}, {5, 7, 9}), 0); // coplanar
    EXPECT_FLOAT_EQ(m3::determ_v_r({1, 2, 3}, {0, 1, 4}, {5, 6, 0}), 1.0f);
    EXPECT_FLOAT_EQ(m3::determ_v_r({1, 0, 0}, {1, 1, 0}, {2, 1, 0}), 0.0f);
}

TEST(Math3DProducts, SkewAndTensorMatrices) {
    Mat3 m = m3::mat_cross_sp({1, 0, 0});
    EXPECT_EQ(m, (Mat3{0, 0, 0, 0, 0, 1, 0, -1, 0}));
    EXPECT_EQ((m * Vec3{0, 1, 0}), (Vec3{0, 0, -1}));
    // M w = w x v and w^T M = v x w for any v, w
    Vec3d v{0.3, -1.2, 2.5}, w{1.7, 0.4, -0.9};
    Mat3d md = m3::mat_cross_dp(v);
    Vec3d a = md * w, b = m3::cross_product_dp(w, v), c = w * md, d = m3::cross_product_dp(v, w);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(a[i], b[i]);
        EXPECT_DOUBLE_EQ(c[i], d[i]);
    }
    EXPECT_EQ(m3::tensor_product_in({1, 2, 3}, {1, 0, 0}), (Mat3i{1, 0, 0, 2, 0, 0, 3, 0, 0}));
    EXPECT_EQ(m3::tensor_product_sp({1, 0, 0}, {1, 2, 3}), (Mat3{1, 2, 3, 0, 0, 0, 0, 0, 0}));
}

TEST(Math3DProducts, Inverses) {
    Mat3 a{2, -3, 1, 2, 0, -1, 1, 4, 5};
    expect_near(m3::invert_sp(a) * a, Mat3::identity(), 1e-6f);
    EXPECT_EQ(m3::invert_dp(Mat3d::identity()), Mat3d::identity());
    // singular: zero matrix, the error pair untouched either way
    m3::init_err_math3d();
    EXPECT_EQ(m3::invert_sp({1, 2, 3, 1, 2, 3, 0, 1, 0}), Mat3{});
    EXPECT_FALSE(m3::ERR_Math3D);
    m3::ERR_Math3D = true;
    EXPECT_EQ(m3::invert_dp({1, 2, 3, 2, 4, 6, 0, 1, 0}), Mat3d{});
    EXPECT_TRUE(m3::ERR_Math3D);
    m3::init_err_math3d();
    // tiny but normal determinants still invert
    Mat3 s = Mat3::identity() * 1.0e-12f;
    EXPECT_FLOAT_EQ(m3::invert_sp(s)(0, 0), 1.0e12f);
    // |det| must be strictly above the smallest normal number of the kind
    const float fmin = std::numeric_limits<float>::min();
    const double dmin = std::numeric_limits<double>::min();
    EXPECT_EQ(m3::invert_sp({1, 0, 0, 0, 1, 0, 0, 0, fmin}), Mat3{});
    EXPECT_EQ(m3::invert_sp({1, 0, 0, 0, 1, 0, 0, 0, 2 * fmin})(2, 2), 0.5f / fmin);
    EXPECT_EQ(m3::invert_dp({1, 0, 0, 0, 1, 0, 0, 0, dmin}), Mat3d{});
    EXPECT_EQ(m3::invert_dp({1, 0, 0, 0, 1, 0, 0, 0, 2 * dmin})(2, 2), 0.5 / dmin);
}

TEST(Math3DProducts, ValueFormsOfDeterminantsAndInverses) {
    const Mat3i r{0, -1, 0, 1, -1, 0, 0, 0, 1}; // threefold rotation
    EXPECT_EQ(m3::determ(r), 1);
    EXPECT_EQ(m3::determ(Mat3{2, 0, 0, 0, 3, 0, 0, 0, 4}), 24.0f);
    EXPECT_EQ(m3::determ(Vec3i{1, 0, 0}, Vec3i{1, 1, 0}, Vec3i{0, 0, -2}), -2);
    ASSERT_TRUE(m3::inverse_i(r));
    EXPECT_EQ(*m3::inverse_i(r) * r, Mat3i::identity());
    const Mat3i m{0, 0, 1, 0, 1, 1, -1, 1, 3}; // det 1, so -m has det -1
    EXPECT_EQ(m3::determ(m), 1);
    ASSERT_TRUE(m3::inverse_i(-m));
    EXPECT_EQ(*m3::inverse_i(-m) * -m, Mat3i::identity());
    // adjugate: a adj(a) = det(a) I, here with det 2
    const Mat3i c{1, 1, 0, -1, 1, 0, 0, 0, 1};
    EXPECT_EQ(c * m3::adjugate_i(c), Mat3i::identity() * 2);
    EXPECT_FALSE(m3::inverse_i(c));
    EXPECT_FALSE(m3::inverse_i(Mat3i{}));
    // the real form follows matrix_inverse, error pair included
    const Mat3 a{2, -3, 1, 2, 0, -1, 1, 4, 5};
    ASSERT_TRUE(m3::inverse(a));
    expect_near(*m3::inverse(a) * a, Mat3::identity(), 1e-6f);
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_FALSE(m3::inverse(Mat3{1, 2, 3, 1, 2, 3, 0, 1, 0}));
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Singular Matrix: inversion imposible");
    m3::init_err_math3d();
}

TEST(Math3DRotations, AxesRotationsFollowTheRightHandRule) {
    Vec3 r = m3::rotate_oz({1, 0, 0}, 90);
    EXPECT_EQ(r[0], 6.123234E-17f); // cos 90 degrees is not exactly 0
    EXPECT_EQ(r[1], 1.0f);
    EXPECT_EQ(r[2], 0.0f);
    expect_near(m3::rotate_ox({0, 1, 0}, 90), {0, 0, 1}, 1e-7f);
    expect_near(m3::rotate_oy({0, 0, 1}, 90), {1, 0, 0}, 1e-7f);
    expect_near(m3::rotate_oz({0, 1, 0}, -90), {1, 0, 0}, 1e-7f);
    expect_near(m3::rotate_ox({3, 1, 2}, 180), {3, -1, -2}, 1e-6f);
    expect_near(m3::rotate_oy({1, 5, 0}, 30), {0.8660254f, 5, -0.5f}, 1e-6f);
}

TEST(Math3DRotations, VecLength) {
    EXPECT_FLOAT_EQ(m3::veclength(Mat3::identity(), {3, 4, 12}), 13.0f);
    // hexagonal cell a = 2, c = 5: the vector (1, 1, 0) has length a
    Mat3 cart{2, -1, 0, 0, 1.7320508f, 0, 0, 0, 5};
    EXPECT_NEAR(m3::veclength(cart, {1, 1, 0}), 2.0f, 1e-6f);
    EXPECT_NEAR(m3::veclength(cart, {0, 0, 0.5f}), 2.5f, 1e-6f);
}

TEST(Math3DState, ToleranceAndErrorReset) {
    EXPECT_EQ(m3::eps, 9.99999975E-6f);
    m3::set_eps(-1);
    EXPECT_EQ(m3::eps, -1.0f);
    m3::set_eps_default();
    EXPECT_EQ(m3::eps, 9.99999975E-6f);
    m3::ERR_Math3D = true;
    m3::ERR_Math3D_Mess = "something";
    m3::init_err_math3d();
    EXPECT_FALSE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, " ");
}

// Coordinate conversions -------------------------------------------------------

TEST(Math3DConversions, SphericalCoordinates) {
    float ss, th, ph;
    m3::get_spheric_coord_sp({0, 0, 0}, ss, th, ph);
    EXPECT_EQ(ss, 0.0f);
    EXPECT_EQ(th, 0.0f);
    EXPECT_EQ(ph, 0.0f);
    m3::get_spheric_coord_sp({0, 0, -2}, ss, th, ph);
    EXPECT_FLOAT_EQ(ss, 2.0f);
    EXPECT_FLOAT_EQ(th, 3.14159265f);
    EXPECT_EQ(ph, 0.0f);
    m3::get_spheric_coord_sp({1, 1, 0}, ss, th, ph, "d");
    EXPECT_FLOAT_EQ(th, 90.0f);
    EXPECT_FLOAT_EQ(ph, 45.0f);
    // only the first character of the mode counts
    m3::get_spheric_coord_sp({0, -1, 0}, ss, th, ph, "Deg");
    EXPECT_FLOAT_EQ(ph, -90.0f);
    m3::get_spheric_coord_sp({0, -1, 0}, ss, th, ph, "rad");
    EXPECT_FLOAT_EQ(ph, -1.5707964f);
    // close to +z the azimuth is dropped
    m3::get_spheric_coord_sp({1e-6f, 1e-6f, 1}, ss, th, ph);
    EXPECT_EQ(ph, 0.0f);

    // round trips in both precisions, radians and degrees
    for (Vec3d x : {Vec3d{1.5, -2.0, 0.7}, Vec3d{-0.1, -0.3, -4.0}, Vec3d{2, 0, 0}}) {
        double s, t, p;
        m3::get_spheric_coord_dp(x, s, t, p, "D");
        Vec3d y = m3::get_cart_from_spher_dp(s, t, p, "D");
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(y[i], x[i], 1e-12);
        Vec3 xs = lkrn_vec3::vec3_cast<float>(x);
        m3::get_spheric_coord_sp(xs, ss, th, ph);
        expect_near(m3::get_cart_from_spher_sp(ss, th, ph), xs, 2e-6f);
    }
    expect_near(m3::get_cart_from_spher_sp(2, 90, 180, "d"), {-2, 0, 0}, 1e-6f);
}

TEST(Math3DConversions, CylindricalCoordinates) {
    double rho, phi, zeta;
    m3::get_cylindr_coord_dp({1.0E-6, 1.0E-6, 3}, rho, phi, zeta);
    EXPECT_EQ(phi, 0.0);
    EXPECT_EQ(zeta, 3.0);
    EXPECT_NEAR(rho, 1.41421356e-6, 1e-14);
    m3::set_eps(1.0E-7f);
    m3::get_cylindr_coord_dp({1.0E-6, 1.0E-6, 3}, rho, phi, zeta);
    m3::set_eps_default();
    EXPECT_DOUBLE_EQ(phi, 0.7853981633974483);
    float r, p, z;
    m3::get_cylindr_coord_sp({-1, 1, -2}, r, p, z, "d");
    EXPECT_FLOAT_EQ(p, 135.0f);
    expect_near(m3::get_cart_from_cylin_sp(r, p, z, "d"), {-1, 1, -2}, 1e-6f);
    Vec3d c = m3::get_cart_from_cylin_dp(2, -0.5, 1);
    EXPECT_DOUBLE_EQ(c[0], 2 * std::cos(-0.5));
    EXPECT_DOUBLE_EQ(c[1], 2 * std::sin(-0.5));
}

// Geometry -----------------------------------------------------------------------

TEST(Math3DGeometry, PlaneFromPoints) {
    float a, b, c, d;
    m3::get_plane_from_points({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, a, b, c, d);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(d, -1.0f);
    m3::init_err_math3d();
    m3::get_plane_from_points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    EXPECT_EQ(c, 0.0f);
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(m3::ERR_Math3D);
}

TEST(Math3DGeometry, PolyhedronVolume) {
    std::vector<Vec3> cube;
    for (int i = 0; i < 8; ++i)
        cube.push_back({float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)});
    EXPECT_NEAR(m3::polyhedron_volume(cube, {0.5f, 0.5f, 0.5f}), 1.0f, 1e-6f);
    EXPECT_FALSE(m3::ERR_Math3D);

    // regular tetrahedron of edge 2*sqrt(2): volume 8/3
    std::vector<Vec3> tet{{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    EXPECT_NEAR(m3::polyhedron_volume(tet, {0, 0, 0}), 8.0f / 3, 1e-5f);
    // shifted, around an off-centre point inside
    for (auto &v : tet)
        v += Vec3{10, -3, 2};
    EXPECT_NEAR(m3::polyhedron_volume(tet, {10.2f, -3.1f, 2.3f}), 8.0f / 3, 1e-4f);

    // octahedron 4/3; an extra vertex on an edge makes three collinear
    // vertices, whose degenerate triangle must not spoil the sum
    std::vector<Vec3> oct{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    EXPECT_NEAR(m3::polyhedron_volume(oct, {0, 0, 0}), 4.0f / 3, 1e-6f);
    oct.push_back({0.5f, 0.5f, 0});
    EXPECT_NEAR(m3::polyhedron_volume(oct, {0, 0, 0}), 4.0f / 3, 1e-6f);

    EXPECT_EQ(m3::polyhedron_volume(std::span(tet).first(3), {0, 0, 0}), 0.0f);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "The number of vertices for polyhedron volume is less than 4");
}

TEST(Math3DGeometry, CentroidOfTrianglesAndSpheres) {
    Vec3 cent, bar;
    std::vector<Vec3> tri{{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    m3::get_centroid_coord(tri, cent, bar);
    EXPECT_FALSE(m3::ERR_Math3D);
    expect_near(cent, {0, 0, 0}, 1e-6f);
    expect_near(bar, {0, 1.0f / 3, 0}, 1e-6f);
    // circumcentre of a right triangle out of the axes planes: the hypotenuse midpoint
    std::vector<Vec3> tri2{{1, 1, 1}, {4, 1, 1}, {1, 1, 5}};
    m3::get_centroid_coord(tri2, cent, bar);
    expect_near(cent, {2.5f, 1, 3}, 1e-5f);

    // vertices of an octahedron of radius 2 round (1, 2, 3): the sphere's centre
    std::vector<Vec3> oct;
    for (int a = 0; a < 3; ++a)
        for (float s : {2.0f, -2.0f}) {
            Vec3 v{1, 2, 3};
            v[a] += s;
            oct.push_back(v);
        }
    m3::get_centroid_coord(oct, cent, bar);
    EXPECT_FALSE(m3::ERR_Math3D);
    expect_near(cent, {1, 2, 3}, 1e-5f);
    expect_near(bar, {1, 2, 3}, 1e-6f);
    // an off-centre cap of the sphere |x - (0,0,1)| = 3 still gives its centre
    std::vector<Vec3> cap{
        {3, 0, 1}, {0, 3, 1}, {-3, 0, 1}, {0, 0, 4}, {0, -2.1213203f, 3.1213203f}};
    m3::get_centroid_coord(cap, cent, bar);
    expect_near(cent, {0, 0, 1}, 1e-4f);
}

TEST(Math3DGeometry, CentroidFailures) {
    struct Case {
        std::vector<Vec3> v;
        const char *message;
    };
    const std::vector<Case> cases{
        {{{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertives as minimum"},
        {{{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
         "Imposible to define a Plane with the three given points"},
        {{{0, 0, 0}, {5e-5f, 0, 0}, {0, 1000, 0}},
         "Check your points! Seems that two of them are equal"},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}},
         "Determinant is singular to calculate Centroid point"}, // coplanar: no sphere
    };
    for (const auto &c : cases) {
        Vec3 cent{9, 9, 9}, bar{9, 9, 9};
        m3::get_centroid_coord(c.v, cent, bar);
        EXPECT_TRUE(m3::ERR_Math3D) << c.message;
        EXPECT_EQ(m3::ERR_Math3D_Mess, c.message);
        EXPECT_EQ(cent, Vec3{});
        EXPECT_EQ(bar, Vec3{});
    }
}

// Eigen-decomposition and inverse -------------------------------------------------

TEST(Math3DEigen, AgreesWithNumpyEigh) {
    auto rows = test_support::read_number_table("math_3D/eigen_sym3.txt");
    ASSERT_EQ(rows.size(), 60u);
    for (const auto &r : rows) {
        Mat3 a{
            float(r[0]), float(r[1]), float(r[2]), 0,          float(r[3]),
            float(r[4]), 0,           0,           float(r[5])}; // the lower triangle is never read
        Vec3 values;
        Mat3 vectors;
        m3::matrix_diageigen(a, values, vectors);
        ASSERT_FALSE(m3::ERR_Math3D);
        std::array<int, 3> order{0, 1, 2};
        std::sort(order.begin(), order.end(), [&](int i, int j) { return values[i] < values[j]; });
        const double scale = std::max(std::abs(r[6]), std::abs(r[8]));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(values[order[k]], r[6 + k], 1e-5 * scale);
            // eigenvector up to its sign, for eigenvalues apart from the others
            double gap = 1e30;
            for (int l = 0; l < 3; ++l)
                if (l != k)
                    gap = std::min(gap, std::abs(r[6 + k] - r[6 + l]));
            if (gap < 1e-2 * scale)
                continue;
            double d = 0;
            for (int i = 0; i < 3; ++i)
                d += vectors(i, order[k]) * r[9 + 3 * k + i];
            EXPECT_NEAR(std::abs(d), 1.0, 1e-5);
        }
    }
}

// Thermal tensors R diag(l) R^T built in double from known axes: the axes come out to the
// float's rounding whatever the unit of the tensor. With zero tests absolute, a U in A**2
// (elements of 0.01 and less) kept off-diagonals of 1E-7 and its axes were off by 3E-4 in a
// component at 0.01 A**2 and 3E-3 at 0.001 A**2, the fourth and third decimals of a listing.
TEST(Math3DEigen, AxesOfThermalTensorsDoNotDependOnTheirUnit) {
    struct Case {
        std::array<double, 3> l; // principal values, relative
        std::array<double, 3> axis;
        double angle; // rad
    };
    const Case cases[] = {
        {{0.3, 0.6, 1.0}, {1, 1, 1}, 0.3},    {{0.5, 0.8, 1.0}, {1, 2, 3}, 1.1},
        {{0.9, 0.95, 1.0}, {0, 1, 2}, 0.7},   {{0.2, 0.5, 0.55}, {3, -1, 2}, 2.0},
        {{0.4, 0.7, 1.0}, {0, 0, 1}, 0.5236}, {{0.35, 0.65, 1.0}, {1, 0, 0}, 0.05},
    };
    for (const double scale : {1e-4, 1e-3, 1e-2, 5e-2, 1.0, 100.0})
        for (const Case &c : cases) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << ", angle " << c.angle);
            // Rodrigues' rotation about the unit axis
            const double n = std::hypot(c.axis[0], c.axis[1], c.axis[2]);
            const double u[3] = {c.axis[0] / n, c.axis[1] / n, c.axis[2] / n};
            const double cs = std::cos(c.angle), sn = std::sin(c.angle);
            double r[3][3];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const double cross =
                        i == j ? 0.0 : ((j - i + 3) % 3 == 1 ? -1 : 1) * u[3 - i - j];
                    r[i][j] = (i == j ? cs : 0.0) + sn * cross + (1 - cs) * u[i] * u[j];
                }
            Mat3 a{};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    double t = 0;
                    for (int k = 0; k < 3; ++k)
                        t += r[i][k] * c.l[static_cast<std::size_t>(k)] * scale * r[j][k];
                    a(i, j) = static_cast<float>(t);
                }
            Vec3 values;
            Mat3 vectors;
            m3::matrix_diageigen(a, values, vectors);
            ASSERT_FALSE(m3::ERR_Math3D);
            for (int k = 0; k < 3; ++k) {
                int found = -1;
                for (int m = 0; m < 3; ++m)
                    if (std::abs(values[m] - c.l[static_cast<std::size_t>(k)] * scale) <
                        0.01 * scale)
                        found = m;
                ASSERT_GE(found, 0) << "principal value " << k;
                EXPECT_NEAR(values[found], c.l[static_cast<std::size_t>(k)] * scale, 1e-6 * scale);
                double d = 0;
                for (int i = 0; i < 3; ++i)
                    d += vectors(i, found) * r[i][k];
                const double sign = d < 0 ? -1 : 1;
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(sign * vectors(i, found), r[i][k], 2e-5) << "axis " << k;
            }
        }
}

TEST(Math3DEigen, SpecialMatrices) {
    Vec3 values;
    Mat3 vectors;
    m3::matrix_diageigen({3, 0, 0, 0, -1, 0, 0, 0, 7}, values, vectors);
    EXPECT_EQ(values, (Vec3{3, -1, 7}));
    EXPECT_EQ(vectors, Mat3::identity());
    EXPECT_FALSE(m3::ERR_Math3D);

    // equal diagonal entries rotate by 45 degrees even with nothing to remove
    m3::matrix_diageigen(Mat3::identity() * 2.0f, values, vectors);
    expect_near(values, {2, 2, 2}, 1e-6f);
    // After the turn of (1, 2) the first two diagonal entries are 2 - 1.2E-7 in
    // single precision (c = 0.70710677), beyond 1E-7 from the third: the pairs
    // (1, 3) and (2, 3) then have nothing to remove, so one turn is all.
    const float c = 0.70710677f;
    EXPECT_EQ(vectors, (Mat3{c, c, 0, c, -c, 0, 0, 0, 1}));
    EXPECT_EQ(values[0], 1.99999988f);
    EXPECT_FALSE(m3::ERR_Math3D);

    m3::matrix_diageigen(Mat3{}, values, vectors);
    EXPECT_EQ(values, Vec3{});
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, " Convergence not reached in diagonalization");
}

TEST(Math3DInverse, MatrixInverse) {
    Mat3 a{4, 7, 2, 3, 6, 1, 2, 5, 3}, b;
    int ifail = -1;
    m3::matrix_inverse(a, b, ifail);
    EXPECT_EQ(ifail, 0);
    EXPECT_FALSE(m3::ERR_Math3D);
    expect_near(a * b, Mat3::identity(), 1e-6f);

    Mat3 s{1, 2, 3, 1, 2, 3, 4, 0, 5};
    m3::matrix_inverse(s, b, ifail);
    EXPECT_EQ(ifail, 1);
    EXPECT_TRUE(m3::ERR_Math3D);
    EXPECT_EQ(m3::ERR_Math3D_Mess, "Singular Matrix: inversion imposible");
    // the adjugate: s * adj(s) = det(s) I = 0, and one cofactor by hand
    expect_near(s * b, Mat3{}, 1e-6f);
    EXPECT_EQ(b(0, 0), 2 * 5 - 3 * 0);
    m3::init_err_math3d();
}
