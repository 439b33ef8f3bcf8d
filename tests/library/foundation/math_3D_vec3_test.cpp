// Tests of the small vector and matrix types Vec3 and Mat3.
#include "library/foundation/vec3.h"

#include <gtest/gtest.h>

using namespace lkrn_vec3;

// The types must stay usable in constant tables (symmetry operators, settings).
constexpr Mat3i four_fold_z{0, -1, 0, 1, 0, 0, 0, 0, 1};
static_assert(four_fold_z(0, 1) == -1 && four_fold_z[1][0] == 1);
static_assert(four_fold_z * Vec3i{1, 0, 0} == Vec3i{0, 1, 0});
static_assert(four_fold_z * four_fold_z * four_fold_z * four_fold_z == Mat3i::identity());
static_assert(transpose(four_fold_z) * four_fold_z == Mat3i::identity());
static_assert(std::is_aggregate_v<Vec3> && std::is_aggregate_v<Mat3d>);
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Mat3d) == 9 * sizeof(double));

TEST(Vec3Types, RowColumnMeaning) {
    // m(i, j) is row i, column j: m * e_j is column j.
    Mat3d m{1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ((m * Vec3d{0, 1, 0}), (Vec3d{2, 5, 8}));
    EXPECT_EQ(m.row(2), (Vec3d{7, 8, 9}));
    EXPECT_EQ(m.col(0), (Vec3d{1, 4, 7}));
    EXPECT_EQ((Vec3d{1, 0, 0} * m), (Vec3d{1, 2, 3}));
    EXPECT_EQ(Mat3d::from_cols(m.col(0), m.col(1), m.col(2)), m);
    EXPECT_EQ(Mat3d::from_rows(m.col(0), m.col(1), m.col(2)), transpose(m));
    // (AB)(i,j) = sum_k A(i,k) B(k,j)
    Mat3d b{0, 1, 0, 0, 0, 1, 1, 0, 0};
    EXPECT_EQ(m * b, (Mat3d{3, 1, 2, 6, 4, 5, 9, 7, 8}));
    EXPECT_EQ(trace(m), 15.0);
}

TEST(Vec3Types, ArithmeticAndKinds) {
    Vec3 a{1, 2, 3}, b{0.5f, -1, 2};
    EXPECT_EQ(a + b, (Vec3{1.5f, 1, 5}));
    EXPECT_EQ(a - b, (Vec3{0.5f, 3, 1}));
    EXPECT_EQ(2.0f * a, (Vec3{2, 4, 6}));
    EXPECT_EQ(a * 2.0f, -(-2.0f * a));
    EXPECT_EQ(a / 2.0f, (Vec3{0.5f, 1, 1.5f}));
    EXPECT_EQ(dot(a, b), 4.5f);
    EXPECT_EQ((cross(Vec3{1, 0, 0}, Vec3{0, 1, 0})), (Vec3{0, 0, 1}));
    // An integer rotation applied to fractional coordinates.
    Mat3i r{-1, 0, 0, 0, -1, 0, 0, 0, 1};
    Vec3 x{0.25f, 0.5f, 0.75f};
    EXPECT_EQ(r * x, (Vec3{-0.25f, -0.5f, 0.75f}));
    EXPECT_EQ(mat3_cast<float>(r) * x, r * x);
    EXPECT_EQ((vec3_cast<int>(Vec3{1.9f, -1.9f, 0})), (Vec3i{1, -1, 0}));
    Vec3c c{std::complex<float>(0, 1), 1, 0};
    EXPECT_EQ(dot(c, c), std::complex<float>(0, 0)); // unconjugated
    Mat3c mc = Mat3c::identity() * std::complex<float>(0, 1);
    EXPECT_EQ((mc * c)[0], std::complex<float>(-1, 0));
    Mat3i s = Mat3i::identity() + r;
    s -= Mat3i::identity();
    EXPECT_EQ(s, r);
    EXPECT_EQ(-r + r, Mat3i{});
}
