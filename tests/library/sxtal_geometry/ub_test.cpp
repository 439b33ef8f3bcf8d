// UB matrices from reflections and cells from UB matrices, against cctbx cells and scipy
// rotations (cells.txt) and the hand-worked cubic report.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/raw_data/raw_data.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "tests/library/sxtal_geometry/sxtal_test_util.h"

namespace {

using namespace lkrn_sxtal_geometry;
using sxtal_test::near_rel;

// Checks UB matrices in both directions: cells are recovered from a UB matrix, and UB matrices are
// built from two reflections or from a reflection and a zone. The fixture supplies cells,
// rotations and reciprocal metrics, and the main invariant is that transpose(UB) * UB equals the
// metric whatever the rotation. Constructed matrices are also applied to their reflections and
// compared with vectors computed from the setting angles. The printed report, degenerate input and
// refusal messages are compared literally or by code.
Cell_Type make_cell(const float *p) {
    Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
    return c;
}

float max_abs(const Mat3 &m) {
    float x = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            x = std::max(x, std::abs(m(i, j)));
    return x;
}

::testing::AssertionResult metric_near(const Mat3 &a, const Mat3 &b, float tol) {
    // The tolerance scales with the largest entry of b, so entries that should be zero still get
    // an allowance for rounding.
    const float scale = max_abs(b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::abs(a(i, j) - b(i, j)) > tol * scale)
                return ::testing::AssertionFailure()
                       << "(" << i << "," << j << "): " << a(i, j) << " vs " << b(i, j);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult cell_near(const std::array<float, 6> &a, const float *b, float tol) {
    // Here the tolerance is relative to each parameter, so small edges are held as tightly as
    // large ones; it needs non-zero reference values.
    for (int i = 0; i < 6; ++i)
        if (std::abs(a[i] - b[i]) > tol * std::abs(b[i]))
            return ::testing::AssertionFailure()
                   << "parameter " << i << ": " << a[i] << " vs " << b[i];
    return ::testing::AssertionSuccess();
}

// Computes sqrt(h · G* h), the length of the reciprocal vector, without needing an orientation.
// For a cubic cell of edge 4, (1, 0, 0) gives sqrt(1/16) = 0.25.
float metric_length(const Mat3 &g, const Vec3 &h) {
    return std::sqrt(lkrn_vec3::dot(h, g * h));
}

TEST(CellFromUB, MatchesCctbxForEveryFamilyUnderRandomRotations) {
    const auto rows = sxtal_test::cell_rows();
    // cell_rows drops rows of the wrong width, and a short table would quietly weaken the loops,
    // so the count is fixed first.
    ASSERT_EQ(rows.size(), 1400u);
    for (const auto &r : rows) {
        SCOPED_TRACE("family " + std::to_string(r.family) + " a " + std::to_string(r.cell[0]));
        const Cell_Type cell = make_cell(r.cell);
        const Mat3 b = B_Matrix_From_Cell(cell);
        // B is upper triangular by convention, so the entries below the diagonal must be exactly
        // zero, not merely small.
        EXPECT_EQ(b(1, 0), 0.0f);
        EXPECT_EQ(b(2, 0), 0.0f);
        EXPECT_EQ(b(2, 1), 0.0f);
        EXPECT_TRUE(metric_near(transpose(b) * b, r.metric(), 1e-5f));
        // The UB constructions use the cell's own matrix: it must be the same B.
        EXPECT_TRUE(metric_near(cell.BL_M, b, 1e-5f));
        std::array<float, 6> dc{}, rc{};
        // The rotation cancels in transpose(UB) * UB, so the cell must come back unchanged by r.u.
        // Passing nullopt for the unit asks for the numbers without a report.
        Get_Cell_From_UB(r.u * b, std::nullopt, &dc, &rc);
        EXPECT_TRUE(cell_near(dc, r.cell, 1e-4f));
        EXPECT_TRUE(cell_near(rc, r.rcell, 1e-4f));
    }
}

TEST(CellFromUB, BuiltInInstrumentsCarryTheReferenceCell) {
    const auto ref = test_support::read_number_table("sxtal_geometry/default_ub_cell.txt");
    ASSERT_EQ(ref.size(), 1u);
    for (bool laue : {false, true}) {
        // This fills the shared Current_Orient, whose ub is read next, so the call has to come
        // first; the state stays changed after the test.
        lkrn_raw_data::Set_Default_Instrm(laue);
        std::array<float, 6> dc{};
        Get_Cell_From_UB(lkrn_raw_data::Current_Orient.ub, std::nullopt, &dc);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(dc[i], ref[0][i], 1e-4 * ref[0][i]) << i;
    }
}

TEST(CellFromUB, CubicReportLineByLine) {
    const Mat3 ub = Mat3::from_rows({0.25f, 0, 0}, {0, 0.25f, 0}, {0, 0, 0.25f});
    std::array<float, 6> dc{}, rc{};
    // The lambda receives the unit number to write to, and capture returns what was written there
    // as separate lines.
    const auto lines = sxtal_test::capture([&](int u) { Get_Cell_From_UB(ub, u, &dc, &rc); });
    const std::vector<std::string> expected = {
        "",
        " => Parameters deduced from the UB matrix ",
        " => Direct     cell dimensions:      4.00000     4.00000     4.00000      90.0000  "
        "90.0000  90.0000",
        " => Reciprocal cell dimensions:   0.25000000  0.25000000  0.25000000      90.0000  "
        "90.0000  90.0000",
        "",
        " =>  Inverse of UB-Matrix ",
        "",
        "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)",
        // The cofactor inverse gives negative zeros off the diagonal, written as such.
        "          H    4.00000000   -0.00000000    0.00000000",
        "          K   -0.00000000    4.00000000   -0.00000000",
        "          L    0.00000000   -0.00000000    4.00000000",
        "",
        "    With all diffractometer angles set to 0, the angles between the ",
        "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...",
        "    (A*-X  B*-X  C*-X)  (      0.0000     90.0000     90.0000)",
        "    (A*-Y  B*-Y  C*-Y)  (     90.0000      0.0000     90.0000)",
        "    (A*-Z  B*-Z  C*-Z)  (     90.0000     90.0000      0.0000)",
    };
    EXPECT_EQ(lines, expected);
    // The first label and the first number of each row end in column 25.
    EXPECT_EQ(lines[7].find(')') + 1, 25u);
    // The search runs backwards from index 24, so it gives 25 only if the last digit of the number
    // sits exactly in that column.
    EXPECT_EQ(lines[8].find_last_of('0', 24) + 1, 25u);
    const std::array<float, 6> d_ref{4, 4, 4, 90, 90, 90}, r_ref{0.25f, 0.25f, 0.25f, 90, 90, 90};
    // Exact equality is reasonable here because 0.25, 4 and their squares are represented exactly
    // in single precision.
    EXPECT_EQ(dc, d_ref);
    EXPECT_EQ(rc, r_ref);
}

TEST(CellFromUB, SingularMatrixPrintsAZeroInverseWithoutNaN) {
    // Two equal columns: G* is singular, its inverse and the direct lengths are 0.
    const Mat3 ub = Mat3::from_rows({0.25f, 0.25f, 0}, {0, 0, 0}, {0, 0, 0.5f});
    std::array<float, 6> dc{};
    const auto lines = sxtal_test::capture([&](int u) { Get_Cell_From_UB(ub, u, &dc); });
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[2], " => Direct     cell dimensions:      0.00000     0.00000     0.00000      "
                        "90.0000  90.0000  90.0000");
    EXPECT_EQ(lines[8], "          H    0.00000000    0.00000000    0.00000000");
    // Zero lengths could turn into 0 / 0 when angles are derived, so neither the numbers nor the
    // printed text may contain NaN.
    for (float x : dc)
        EXPECT_FALSE(std::isnan(x));
    for (const auto &l : lines)
        EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
}

TEST(OrthonormalTriple, ParallelPairLeavesTheMatrixAndZeroesSecond) {
    Vec3 first{0, 0, 2}, second{0, 0, 5};
    Mat3 t = Mat3::identity() * 7.0f;
    int ierr = 0;
    // The first vector is normalised even though the call fails, while the second is zeroed and t
    // keeps its 7 on the diagonal. Callers must therefore look at ierr before using t.
    Orthonormal_Triple(first, second, t, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(t, Mat3::identity() * 7.0f);
    EXPECT_EQ(second, Vec3{});
    EXPECT_EQ(first, (Vec3{0, 0, 1}));

    Vec3 f2{2, 0, 0}, s2{1, 3, 0};
    // The part of (1, 3, 0) along X is removed, leaving Y for the second column, and the third is
    // their cross product, Z. The order of the arguments matters: just the first direction is kept
    // exactly.
    Orthonormal_Triple(f2, s2, t, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_TRUE(near_rel(t.col(0), Vec3{1, 0, 0}, 1e-6f));
    EXPECT_TRUE(near_rel(t.col(1), Vec3{0, 1, 0}, 1e-6f));
    EXPECT_TRUE(near_rel(t.col(2), Vec3{0, 0, 1}, 1e-6f));
}

TEST(UBFromReflections, ClosesOnTheObservedSettingsForRandomCells) {
    sxtal_test::Random rnd(4801);
    int zones = 0;
    for (const auto &r : sxtal_test::cell_rows()) {
        SCOPED_TRACE("family " + std::to_string(r.family));
        const Cell_Type cell = make_cell(r.cell);
        const Mat3 g = r.metric();
        const float d1 = metric_length(g, r.h), d2 = metric_length(g, r.h2);
        // Limits wave * d / 2 to 0.9 for the longer of the two vectors, so both Bragg angles
        // exist.
        const float wave = 1.8f / std::max(d1, d2) * rnd.uniform(0.3f, 1.0f);
        const float omega = rnd.uniform(-180.0f, 180.0f);
        Mat3 ub{};
        bool ok = false;
        // A leftover message must be emptied on success, which the check on mess below confirms.
        std::string mess = "old";
        UB_From_Two_Reflections(wave, cell, r.h, r.h2, omega, ub, ok, mess);
        ASSERT_TRUE(ok) << mess;
        EXPECT_EQ(mess, "");
        EXPECT_TRUE(metric_near(transpose(ub) * ub, g, 1e-4f));
        using lkrn_math_general::acosd_sp;
        using lkrn_math_general::asind_sp;
        const float t1 = asind_sp(wave * d1 / 2), t2 = asind_sp(wave * d2 / 2);
        // The angle between the two reflections comes from the metric alone, independent of the UB
        // matrix being tested.
        const float phi12 = acosd_sp(lkrn_vec3::dot(r.h, g * r.h2) / (d1 * d2));
        // The omega passed in belongs to the second reflection. At chi = phi = 0 a vector's
        // direction in the plane is omega minus theta, so the first reflection, phi12 further
        // round, is expected at omega + phi12 + t1 - t2.
        EXPECT_TRUE(near_rel(Z1_From_Angles(wave, 2 * t2, omega, 0, 0), ub * r.h2, 1e-5f));
        EXPECT_TRUE(
            near_rel(Z1_From_Angles(wave, 2 * t1, omega + phi12 + t1 - t2, 0, 0), ub * r.h, 2e-5f));

        // A zone [uvw] and a reflection in its plane.
        const lkrn_vec3::Vec3i uvw{static_cast<int>(r.h2[0]), static_cast<int>(r.h2[1]),
                                   static_cast<int>(r.h2[2])};
        // The cross product is perpendicular to r.h2 in index space, so hz · uvw = 0 and the
        // reflection belongs to the zone. For example, (1, 0, 0) and (0, 1, 0) give (0, 0, 1).
        const Vec3 hz = lkrn_vec3::cross(r.h, r.h2);
        Zone_Basis_Type zone;
        zone.axis = uvw;
        const float wz = 0.3f;
        UB_From_Reflection_And_Zone(wz, cell, zone, hz, omega, ub, ok, mess);
        if (!ok)
            continue; // no plane basis within the search range of this cell
        ++zones;
        EXPECT_EQ(zone.axis, uvw);
        auto real = [](const lkrn_vec3::Vec3i &v) {
            return Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]),
                        static_cast<float>(v[2])};
        };
        // The second in-plane vector is basis_1 unless it is parallel to hz, which would fix no
        // orientation; then basis_2 takes its place.
        Vec3 hv = real(zone.basis_1);
        if (lkrn_math_general::co_linear_r(hz, hv, 3))
            hv = real(zone.basis_2);
        EXPECT_EQ(lkrn_vec3::dot(hv, real(uvw)), 0.0f);
        EXPECT_TRUE(metric_near(transpose(ub) * ub, g, 1e-4f));
        const float dh = metric_length(g, hz), dv = metric_length(g, hv);
        // At the fixed wavelength 0.3 a long vector may need a sine above 1. The metric has been
        // checked by then, and just the angle comparison is skipped.
        if (wz * std::max(dh, dv) / 2 > 1.0f)
            continue;
        const float th = asind_sp(wz * dh / 2), tv = asind_sp(wz * dv / 2);
        // Now omega belongs to hz, the reverse of the two-reflection case, so hv is expected at
        // omega + phi - th + tv.
        const float phi = acosd_sp(lkrn_vec3::dot(hz, g * hv) / (dh * dv));
        EXPECT_TRUE(near_rel(Z1_From_Angles(wz, 2 * th, omega, 0, 0), ub * hz, 2e-5f));
        EXPECT_TRUE(
            near_rel(Z1_From_Angles(wz, 2 * tv, omega + phi - th + tv, 0, 0), ub * hv, 2e-5f));
    }
    // Zones without a plane basis are skipped above, so this demands that most of the 1400 rows
    // were really tested.
    EXPECT_GT(zones, 1000);
}

TEST(UBFromReflections, OrthorhombicSecondReflectionAtThetaLiesAlongX) {
    const float p[6] = {4, 5, 6, 90, 90, 90};
    const Cell_Type cell = make_cell(p);
    const float wave = 1.5f;
    // The (0, 1, 0) vector has length 1 / 5 = 0.2, and an omega equal to its theta is the
    // bisecting position, which puts it along X.
    const float t2 = lkrn_math_general::asind_sp(wave * 0.2f / 2);
    Mat3 ub{};
    bool ok = false;
    std::string mess;
    UB_From_Two_Reflections(wave, cell, {1, 0, 0}, {0, 1, 0}, t2, ub, ok, mess);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(near_rel(ub * Vec3{0, 1, 0}, Vec3{0.2f, 0, 0}, 1e-6f));
}

TEST(UBFromReflections, RefusalsWithTheirMessages) {
    const float p[6] = {4, 5, 6, 90, 100, 90};
    const Cell_Type cell = make_cell(p);
    const Mat3 untouched = Mat3::identity() * 3.0f;
    Mat3 ub = untouched;
    bool ok = true;
    std::string mess;
    UB_From_Two_Reflections(1.0f, cell, {1, 0, 0}, {2, 0, 0}, 10.0f, ub, ok, mess);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mess, "The two provided reflections are co-linear, no UB-matrix can be calculated");
    // Collinear reflections are refused before the output is touched, so the caller's matrix
    // survives.
    EXPECT_EQ(ub, untouched);

    struct Case {
        Vec3 h;
        lkrn_vec3::Vec3i uvw;
        const char *mess;
    };
    // The index products are 1 and -0.5 in the first two cases, so either sign is refused. The
    // null axis gives 0 and passes that check, and is stopped later when the plane basis is
    // sought.
    const Case cases[] = {
        {{1, 1, 0.5f},
         {1, 0, 0},
         "The given reflection:    1.000   1.000   0.500 is not perpendicular to:    1.000   "
         "0.000   0.000"},
        {{-0.5f, 0, 1},
         {1, 0, 0},
         "The given reflection:   -0.500   0.000   1.000 is not perpendicular to:    1.000   "
         "0.000   0.000"},
        {{1, 0, 0}, {0, 0, 0}, "Error in the calculation of reflection plane "},
    };
    for (const auto &c : cases) {
        Zone_Basis_Type zone;
        zone.axis = c.uvw;
        // Reset to true so that each refusal has to write false itself.
        ok = true;
        UB_From_Reflection_And_Zone(1.0f, cell, zone, c.h, 10.0f, ub, ok, mess);
        EXPECT_FALSE(ok);
        EXPECT_EQ(mess, c.mess);
    }
}

TEST(UBFromReflections, DegeneratePairGivesZeroMatrix) {
    const Mat3 b = Mat3::identity();
    Mat3 ub = Mat3::identity();
    int ierr = 0;
    // The observed vectors are parallel although the reflections are not.
    UB_From_Vector_Pairs(b, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, ub, ierr);
    EXPECT_EQ(ierr, -1);
    // Unlike the collinear refusal of UB_From_Two_Reflections, this failure overwrites the
    // caller's matrix with zeros.
    EXPECT_EQ(ub, Mat3{});
}

} // namespace
