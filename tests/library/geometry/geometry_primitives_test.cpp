/*
 * Checks the small building blocks of the geometry library: rotation matrices and the angles
 * recovered from them, torsions, angle wrapping, distances, atom frames and point sets. Reference
 * tables are read as text, turned into numbers and compared by fixed column positions, and
 * hand-computed cases cover the degenerate inputs that a table comparison would miss. Several
 * tests go round a loop, from angles to a matrix, back to angles and to a second matrix, because
 * the angles alone are not unique everywhere. Errors arrive through the global ERR_Geom pair, so
 * init_err_geom has to run before a call whose flag is checked.
 */
#include "library/geometry/geometry.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
#include "tests/support/text_table.h"

namespace {

using namespace lkrn_geometry;

// Repeated blanks in a table row leave empty fields, which are dropped so that the column
// positions count numbers only. A field that is not a number makes std::stod throw and so fails
// the test.
std::vector<double> row_numbers(const std::vector<std::string> &row) {
    std::vector<double> v;
    for (const auto &f : row)
        if (!f.empty())
            v.push_back(std::stod(f));
    return v;
}

// ref points at nine consecutive values stored row by row, so element (1,2) is compared with
// ref[5].
void expect_matrix(const Mat3 &M, const double *ref, double tol, const std::string &what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(M(i, j), ref[3 * i + j], tol) << what << " (" << i << "," << j << ")";
}

TEST(GeometryRotations, EulerAndXyzMatricesMatchScipy) {
    const auto rows = test_support::read_text_table("geometry/rotations.txt", ' ');
    ASSERT_GT(rows.size(), 40u);
    // A row holds 21 numbers: three angles in degrees, nine elements of the ZYZ matrix from
    // position 3 and nine of the XYZ matrix from position 12.
    for (const auto &r : rows) {
        const auto v = row_numbers(r);
        const std::string what = r[0] + " " + r[1] + " " + r[2];
        const float a = float(v[0]), b = float(v[1]), g = float(v[2]);
        expect_matrix(Euler_Rotation_Matrix(a, b, g, "D"), &v[3], 1e-6, "ZYZ " + what);
        Mat3 R;
        Rot_Matrix_XYZ(Vec3{a, b, g}, R);
        expect_matrix(R, &v[12], 1e-6, "XYZ " + what);
    }
    // The stated first rows.
    const Mat3 E = Euler_Rotation_Matrix(30, 40, 50, "D");
    // The matrix is Rz(a) Ry(b) Rz(g): E(0,2) is cos 30 sin 40 = 0.5567 and E(0,0) is cos 30 cos
    // 40 cos 50 - sin 30 sin 50 = 0.0434.
    EXPECT_NEAR(E(0, 0), 0.043412, 1e-6);
    EXPECT_NEAR(E(0, 1), -0.829598, 1e-6);
    EXPECT_NEAR(E(0, 2), 0.556670, 1e-6);
    Mat3 X;
    Rot_Matrix_XYZ(Vec3{20, 30, 40}, X);
    // Here the product is Rx Ry Rz: X(0,2) is sin 30 = 0.5 and X(0,0) is cos 30 cos 40 = 0.6634.
    EXPECT_NEAR(X(0, 0), 0.663414, 1e-6);
    EXPECT_NEAR(X(0, 1), -0.556670, 1e-6);
    EXPECT_NEAR(X(0, 2), 0.5, 1e-6);
    // Radians without a code; a single-axis Euler matrix is Rz.
    const Mat3 Z = Rot_Matrix_Z(30, "D");
    const Mat3 E30 = Euler_Rotation_Matrix(30, 0, 0, "d");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(E30(i, j), Z(i, j), 1e-7);
    EXPECT_NEAR(Rot_Matrix_X(float(std::numbers::pi / 2))(2, 1), 1.0f, 1e-7);
    Mat3 Ry;
    // The first angle turns about x, so a quarter turn carries y onto +z.
    Rot_Matrix_XYZ(Vec3{90, 0, 0}, Ry);
    const Vec3 y = Ry * Vec3{0, 1, 0};
    EXPECT_NEAR(y[2], 1.0f, 1e-6);
}

TEST(GeometryRotations, PhiThetaChiRebuildTheMatrix) {
    const auto rows = test_support::read_text_table("geometry/rotations.txt", ' ');
    for (const auto &r : rows) {
        const auto v = row_numbers(r);
        const float a = float(v[0]), b = float(v[1]), g = float(v[2]);
        // Near 0 and 180 degrees the two outer angles are no longer fixed one by one, so comparing
        // them separately would fail on correct results. Those rows are skipped here and the cases
        // below cover the two ends.
        if (b <= 0.5f || b >= 179.5f)
            continue;
        float p = 0, t = 0, c = 0;
        init_err_geom();
        Get_PhiTheChi(Euler_Rotation_Matrix(a, b, g, "D"), p, t, c, "D");
        EXPECT_FALSE(ERR_Geom);
        EXPECT_NEAR(p, a, 2e-3) << r[0];
        EXPECT_NEAR(t, b, 2e-3) << r[1];
        EXPECT_NEAR(c, g, 2e-3) << r[2];
    }
    // At theta 0 and 180 the angles must rebuild the matrix, sign of chi kept.
    struct Case {
        float a, b, g;
    };
    // With b = 0 the matrix depends only on a + g, so (25, 0, 30) is a plain turn of 55 degrees
    // about z; with b = 180 it depends only on a - g. The returned angles may therefore differ
    // from the input, and the rebuilt matrix is what has to agree.
    for (const Case k : {Case{0, 0, -40}, Case{25, 0, 30}, Case{0, 180, -40}, Case{-70, 180, 20},
                         Case{10, 180, 100}}) {
        const Mat3 M = Euler_Rotation_Matrix(k.a, k.b, k.g, "D");
        float p = 0, t = 0, c = 0;
        Get_PhiTheChi(M, p, t, c, "D");
        const Mat3 B = Euler_Rotation_Matrix(p, t, c, "D");
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(B(i, j), M(i, j), 2e-6) << k.a << " " << k.b << " " << k.g;
    }
    float p = 0, t = 0, c = 0;
    // For a pure turn about z the whole angle is expected in chi, with phi and theta exactly zero.
    Get_PhiTheChi(Rot_Matrix_Z(-40, "D"), p, t, c, "D");
    EXPECT_NEAR(c, -40.0f, 1e-4);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(t, 0.0f);
}

TEST(GeometryRotations, NonOrthogonalMatrixIsRefusedAndAnglesKept) {
    Mat3 M = Mat3::identity();
    // Scaling one element by 1.0001 puts the squared row length off by about 2e-4, which is
    // refused. The value 1.00001 used below is off by about 2e-5 and must pass, so the two pin the
    // tolerance from both sides.
    M(0, 0) = 1.0001f;
    float p = 1, t = 2, c = 3;
    init_err_geom();
    Get_PhiTheChi(M, p, t, c, "D");
    EXPECT_TRUE(ERR_Geom);
    EXPECT_EQ(ERR_Geom_Mess, " Error in Get_PhiTheChi ... the input matrix is not orthogonal!");
    // On refusal the output arguments must keep what the caller had in them.
    EXPECT_EQ(p, 1.0f);
    EXPECT_EQ(t, 2.0f);
    EXPECT_EQ(c, 3.0f);
    float o = 4, ch = 5, ph = 6;
    init_err_geom();
    Get_OmegaChiPhi(M, o, ch, ph);
    EXPECT_EQ(ERR_Geom_Mess, " Error in Get_OmegaChiPhi ... the input matrix is not orthogonal!");
    EXPECT_EQ(o, 4.0f);
    M(0, 0) = 1.00001f;
    init_err_geom();
    Get_PhiTheChi(M, p, t, c, "D");
    EXPECT_FALSE(ERR_Geom);
    EXPECT_EQ(t, 0.0f);
}

TEST(GeometryRotations, OmegaChiPhiOfDiffractometerMatrices) {
    // M = Rz(omega)... checked through a matrix of known angles: Rz(w) Ry(c) Rz(p)
    // has omega = atan2(-M23, M13) etc. as the routine defines them.
    const Mat3 M = Euler_Rotation_Matrix(-30, 50, 70, "D");
    float o = 0, c = 0, p = 0;
    Get_OmegaChiPhi(M, o, c, p, "D");
    EXPECT_NEAR(c, 50.0f, 1e-4);
    EXPECT_NEAR(o, 30.0f, 1e-4);  // atan2(-sa sb, ca sb) with a = -30
    EXPECT_NEAR(p, -70.0f, 1e-4); // atan2(-sb sg, sb cg) with g = 70
}

TEST(GeometryRotations, AxisAngleAndRotationBetweenVectors) {
    Vec3 axis;
    float angle = -1;
    // No turn has no axis: a zero vector is expected, so a caller must not normalise the axis
    // without checking it.
    Get_Axis_Angle(Mat3::identity(), axis, angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, (Vec3{0, 0, 0}));
    Get_Axis_Angle(Rot_Matrix_X(180, "D"), axis, angle);
    EXPECT_NEAR(angle, 180.0f, 1e-4);
    // The axis is not a unit vector. For a half turn its length is the square root of 2, so
    // (0,1,-1) comes back with components of size 1.
    EXPECT_NEAR(axis[0], std::sqrt(2.0f), 1e-5);
    // A half turn about (0,1,-1): signs from the best-defined row.
    const Mat3 H = lkrn_crystal_metrics::rot_matrix(Vec3{0, 1, -1}, 180.0f);
    Get_Axis_Angle(H, axis, angle);
    // An axis and its negative describe the same half turn, so the test fixes only the relative
    // sign of the two components through their product.
    EXPECT_NEAR(axis[1] * axis[2], -1.0f, 1e-5);
    EXPECT_NEAR(axis[0], 0.0f, 1e-5);
    Get_Axis_Angle(Rot_Matrix_Z(60, "D"), axis, angle);
    EXPECT_NEAR(angle, 60.0f, 1e-4);
    // For other angles the axis is built from differences of opposite elements: for 60 degrees
    // about z, M12 - M21 = -2 sin 60 = -1.732. It therefore points along -z for a positive turn
    // about z.
    EXPECT_NEAR(axis[2], -std::sqrt(3.0f), 1e-5); // (M12 - M21) of Rz

    Mat3 R;
    // The starting values 9 and -1 are impossible results, so an output left unwritten shows up.
    Vec3 w{9, 9, 9};
    float ang = -1;
    Rot_Matrix_Between_Vectors(Vec3{1, 0, 0}, Vec3{2, 0, 0}, R, &w, &ang);
    EXPECT_EQ(R, Mat3::identity());
    EXPECT_EQ(ang, 0.0f);
    EXPECT_EQ(w, (Vec3{0, 0, 0}));
    Rot_Matrix_Between_Vectors(Vec3{1, 0, 0}, Vec3{0, 1, 0}, R, &w, &ang);
    EXPECT_NEAR(ang, 90.0f, 1e-4);
    EXPECT_EQ(w, (Vec3{0, 0, 1}));
    EXPECT_NEAR((R * Vec3{1, 0, 0})[1], 1.0f, 1e-6);
    // Antiparallel: a proper half turn that takes u onto v.
    for (const Vec3 u : {Vec3{1, 0, 0}, Vec3{0, 0, 2}, Vec3{1, 2, 3}}) {
        Rot_Matrix_Between_Vectors(u, -u, R, &w, &ang);
        const Vec3 r = R * u;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r[i], -u[i], 1e-5);
        EXPECT_NEAR(lkrn_math_3d::determ_a_r(R), 1.0f, 1e-5);
        EXPECT_NEAR(lkrn_vec3::dot(w, u), 0.0f, 1e-5);
        EXPECT_EQ(ang, 180.0f);
    }
}

TEST(GeometryAngles, TorsionIsTheMirrorOfGemmi) {
    const auto rows = test_support::read_text_table("geometry/torsions.txt", ' ');
    ASSERT_EQ(rows.size(), 50u);
    for (const auto &r : rows) {
        const auto v = row_numbers(r);
        Vec3 x[4];
        // Twelve coordinates give four points, and the thirteenth number is the reference torsion,
        // compared with its sign reversed. The vector form takes the three successive bond vectors
        // and must agree with the point form.
        for (int p = 0; p < 4; ++p)
            x[p] = Vec3{float(v[3 * p]), float(v[3 * p + 1]), float(v[3 * p + 2])};
        EXPECT_NEAR(Get_Torsion_Angle(x[0], x[1], x[2], x[3]), -v[12], 2e-3);
        EXPECT_NEAR(Get_Torsion_Angle_Vec(x[1] - x[0], x[2] - x[1], x[3] - x[2]), -v[12], 2e-3);
    }
    const Vec3 a{1, 0, 0}, o{0, 0, 0}, z{0, 0, 1};
    EXPECT_FLOAT_EQ(Get_Torsion_Angle(a, o, z, Vec3{0, 1, 1}), -90.0f);
    EXPECT_FLOAT_EQ(Get_Torsion_Angle(a, o, z, Vec3{0, -1, 1}), 90.0f);
    // The first three points lie on one line, which leaves the torsion undefined; zero is the
    // expected answer.
    EXPECT_EQ(Get_Torsion_Angle(a, o, Vec3{2, 0, 0}, Vec3{0, 1, 1}), 0.0f);
}

TEST(GeometryAngles, WrapAngleStaysInHalfOpenCircle) {
    const double pi = std::numbers::pi;
    EXPECT_NEAR(Wrap_Angle_Rad(float(1.5 * pi)), -pi / 2, 1e-6);
    // This single-precision value is slightly above pi, so it falls outside the range and lands
    // just above -pi.
    EXPECT_NEAR(Wrap_Angle_Rad(3.1415927f), -pi, 1e-6);
    // -7 times the single pi lies just below -7 pi: it wraps to just below pi.
    EXPECT_NEAR(Wrap_Angle_Rad(-7.0f * 3.1415927f), pi, 2e-6);
    EXPECT_GT(Wrap_Angle_Rad(-7.0f * 3.1415927f), 3.14159f);
    // The nearest single to -7 pi lies just above it: it wraps to just above -pi.
    EXPECT_NEAR(Wrap_Angle_Rad(float(-7 * pi)), -pi, 1e-6);
    EXPECT_NEAR(Wrap_Angle_Rad(float(-21 * pi / 2)), -pi / 2, 1e-5);
    EXPECT_NEAR(Wrap_Angle_Rad(0.5f), 0.5f, 1e-7);
    for (float x = -60.0f; x < 60.0f; x += 0.37f) {
        const float r = Wrap_Angle_Rad(x);
        EXPECT_GT(r, -pi) << x;
        // The upper bound is pi rounded to single, which is a little larger than pi in double;
        // comparing with the double would reject a valid result at the end of the range.
        EXPECT_LE(r, float(pi)) << x;
        // The remainder shows that wrapping changed the angle only by whole turns.
        EXPECT_NEAR(std::remainder(double(r) - double(x), 2 * pi), 0.0, 1e-5) << x;
    }
    const std::vector<float> in{float(1.5 * pi), 0.25f};
    const auto out = Wrap_Angles_Rad(in);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0], -pi / 2, 1e-6);
    EXPECT_EQ(out[1], 0.25f);
}

TEST(GeometryAngles, AngleBetweenVectorsWithAndWithoutMetric) {
    const std::vector<float> x{1, 0, 0}, y{0, 1, 0}, zero{0, 0, 0};
    EXPECT_FLOAT_EQ(Angle_Between_Vectors_R(x, y), 90.0f);
    // A zero vector has no direction, and the expected result is 0.
    EXPECT_EQ(Angle_Between_Vectors_R(x, zero), 0.0f);
    const std::vector<int> i1{1, 0, 0}, i2{1, 1, 0};
    EXPECT_NEAR(Angle_Between_Vectors_I(i1, i2), 45.0f, 1e-4);
    // Hexagonal metric (a = b = 1, gamma = 120): a and b at 120 degrees.
    const Dense_Matrix<float> G{{1, -0.5f, 0}, {-0.5f, 1, 0}, {0, 0, 1}};
    EXPECT_NEAR(Angle_Between_Vectors_R(x, y, &G), 120.0f, 1e-4);
    const std::vector<int> ia{1, 0, 0}, ib{0, 1, 0};
    EXPECT_NEAR(Angle_Between_Vectors_I(ia, ib, &G), 120.0f, 1e-4);
}

TEST(GeometryDistances, FractionalDistancesMatchCctbx) {
    const auto rows = test_support::read_text_table("geometry/distances.txt", ' ');
    ASSERT_GT(rows.size(), 20u);
    for (const auto &r : rows) {
        const auto v = row_numbers(r);
        // A distance cannot depend on how the Cartesian axes are set in the cell, so both settings
        // are held to the same reference.
        for (char frame : {'A', 'C'}) {
            lkrn_crystal_metrics::Cell_Type cell;
            lkrn_crystal_metrics::set_crystal_cell(Vec3{float(v[0]), float(v[1]), float(v[2])},
                                                   Vec3{float(v[3]), float(v[4]), float(v[5])},
                                                   cell, frame);
            const Vec3 x1{float(v[6]), float(v[7]), float(v[8])};
            const Vec3 x2{float(v[9]), float(v[10]), float(v[11])};
            EXPECT_NEAR(Distance_Fract(x1, x2, cell), v[12], 2e-5 * v[12] + 1e-5);
            EXPECT_NEAR(Distance_Fract_dp(Vec3d{v[6], v[7], v[8]}, Vec3d{v[9], v[10], v[11]}, cell),
                        v[12], 1e-5 * v[12]);
        }
    }
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{5, 6, 7}, Vec3{90, 100, 90}, cell, 'A');
    // Differences of 0.3 give 1.5, 1.8 and 2.1 A along the axes; with the cross term 2 * 1.5 * 2.1
    // * cos 100 the square is 8.806, whose root is 2.9675.
    EXPECT_NEAR(Distance_Fract(Vec3{0.1f, 0.2f, 0.3f}, Vec3{0.4f, 0.5f, 0.6f}, cell), 2.9675f,
                5e-5);
}

TEST(GeometryDistances, CartesianSphericalAndModulo) {
    EXPECT_NEAR(Distance_Cart_Sph(Vec3{1, 90, 0}, Vec3{1, 90, 90}, "S"), std::sqrt(2.0f), 1e-6);
    // An unknown code yields 0, while a missing code means Cartesian.
    EXPECT_EQ(Distance_Cart_Sph(Vec3{1, 90, 0}, Vec3{1, 90, 90}, "X"), 0.0f);
    EXPECT_FLOAT_EQ(Distance_Cart_Sph(Vec3{0, 0, 0}, Vec3{3, 4, 0}), 5.0f);
    EXPECT_FLOAT_EQ(Distance_Cart_Sph(Vec3{0, 0, 0}, Vec3{3, 4, 0}, "c"), 5.0f);
    EXPECT_FLOAT_EQ(Modulo_Lat_Scalar(-0.25f), 0.75f);
    // The result is not always in [0,1): an input as low as -12.5 keeps a negative fraction.
    EXPECT_FLOAT_EQ(Modulo_Lat_Scalar(-12.5f), -0.5f);
    EXPECT_FLOAT_EQ(Modulo_Lat_Scalar(1.25f), 0.25f);
}

TEST(GeometryFrames, FrameAnglesOfThreeAtoms) {
    const Mat3 T = Mat3::identity();
    Mat3 F;
    float p = 0, t = 0, c = 0;
    init_err_geom();
    // x1 - x3 along z, x2 - x3 in the xz plane: the frame is the identity's
    // permutation (e2, e3, e1) = (x, ?, z).
    Get_Frame_Angles(Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0, 0, 0}, T, p, t, c, &F, "D");
    EXPECT_FALSE(ERR_Geom);
    const Vec3 e1 = F.col(2), e2 = F.col(0), e3 = F.col(1);
    EXPECT_NEAR(e1[2], 1.0f, 1e-6);
    EXPECT_NEAR(e3[1], 1.0f, 1e-6);
    EXPECT_NEAR(e2[0], 1.0f, 1e-6);
    const Mat3 B = Euler_Rotation_Matrix(p, t, c, "D");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(B(i, j), F(i, j), 1e-5);
}

TEST(GeometryPointSets, AllocationClearsAndRefusesEmptySets) {
    Point_Set ps;
    int status = -1;
    // A size of zero reports status 1 and leaves the arrays empty.
    Allocate_Point_Set(0, ps, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(ps.Point_X.empty());
    Allocate_Point_Set(3, ps, status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(ps.Point_Name.size(), 3u);
    ps.Point_Count = 2;
    ps.Point_Name[1] = "O1";
    ps.Point_X[1] = Vec3{1, 2, 3};
    ps.Point_Orbit[1] = 4;
    Allocate_Point_Set(10, ps, status); // already allocated: kept size, cleared
    EXPECT_EQ(ps.Point_Name.size(), 3u);
    EXPECT_EQ(ps.Point_Count, 0);
    EXPECT_EQ(ps.Point_Name[1], "");
    EXPECT_EQ(ps.Point_Orbit[1], 0);
    EXPECT_EQ(ps.Point_X[1], (Vec3{0, 0, 0}));
    ps.Point_Count = 2;
    Deallocate_Point_Set(ps);
    EXPECT_TRUE(ps.Point_Name.empty());
    // Deallocation empties the arrays but leaves the count as it was, so Point_Count must not be
    // used as a loop bound afterwards.
    EXPECT_EQ(ps.Point_Count, 2);
}

} // namespace
