// Tests of the cell metrics, setting changes, the binary cell record, the cell listing and the
// thermal conversions.
#include "library/crystal/crystal_metrics.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "tests/support/cell_test_util.h"

namespace cm = lkrn_crystal_metrics;
using cell_test::make_cell;
using cell_test::mat_at;
using cell_test::read_table;
using cm::Cell_Type;
using cm::Mat3;
using cm::Vec3;

namespace {

// Single-precision cell arithmetic: compare relative to the matrix's scale.
void expect_mat_near(const Mat3 &m, const Mat3 &ref, float rel, const std::string &what) {
    // The tolerance is rel times the largest absolute entry of ref, shared by all nine entries.
    // With ref = 4 times the identity and rel = 1e-6 each entry, the zeros included, may be off by
    // 4e-6; a tolerance relative to each entry would demand exact zeros. An all-zero ref leaves a
    // tolerance of 0.
    float scale = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            scale = std::max(scale, std::abs(ref(i, j)));
    // EXPECT rather than ASSERT, so one run lists each wrong entry together with its matrix name
    // and indices.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m(i, j), ref(i, j), rel * scale) << what << " (" << i << "," << j << ")";
}

} // namespace

// A row of metrics.txt holds the six cell parameters (0-5), the volume (6), three reciprocal
// lengths (7-9), three reciprocal angles (10-12) and then six matrices of nine values from 13 on,
// so a row needs 67 values. A new column must go after these or all the offsets below move.
TEST(CellMetrics, AgreesWithCctbxAndGemmiForEveryFamily) {
    const auto rows = read_table("metrics.txt");
    // Guards against a table that is truncated or not found: with no rows the loop would run zero
    // times and the test would pass without a check.
    ASSERT_GE(rows.size(), 17u);
    for (const auto &r : rows) {
        const std::string name = "cell " + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " +
                                 std::to_string(r[2]) + " " + std::to_string(r[3]) + " " +
                                 std::to_string(r[4]) + " " + std::to_string(r[5]);
        SCOPED_TRACE(name);
        // Both frames are built from the same row. Lengths, angles, volume and the metric tensors
        // do not depend on the frame, so they are checked on cc alone; the orthogonalisation and B
        // matrices do, so each frame has its own reference columns.
        const Cell_Type cc = make_cell(r);
        const Cell_Type ca = make_cell(r, 'A');
        EXPECT_FALSE(cm::ERR_Crys);
        // The bounds on volume and reciprocal lengths are relative, about 17 times the float
        // epsilon of 1.2e-7. For a volume of 204.9 the allowed error is 4.1e-4. The reciprocal
        // angles are in degrees and get an absolute bound instead.
        EXPECT_NEAR(cc.CellVol, r[6], 2e-6 * r[6]);
        EXPECT_NEAR(cc.RCellVol, 1.0 / r[6], 2e-6 / r[6]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(cc.rcell[i], r[7 + i], 2e-6 * r[7 + i]);
            EXPECT_NEAR(cc.rang[i], r[10 + i], 2e-4);
        }
        expect_mat_near(cc.GD, mat_at(r, 13), 2e-6f, "GD");
        expect_mat_near(cc.GR, mat_at(r, 22), 1e-5f, "GR");
        expect_mat_near(ca.Cr_Orth_cel, mat_at(r, 31), 2e-6f, "orthogonalisation x//a");
        expect_mat_near(cc.Cr_Orth_cel, mat_at(r, 40), 2e-6f, "orthogonalisation z//c");
        expect_mat_near(ca.BL_M, mat_at(r, 49), 1e-5f, "Busing-Levy B");
        expect_mat_near(cc.BL_M, mat_at(r, 58), 1e-5f, "reciprocal vectors z//c");
        // The table has no inverse matrices, so these are checked through their products with the
        // matrices already compared above. For square matrices M * Minv = 1 also implies Minv * M
        // = 1, so one order is enough.
        for (const Cell_Type *c : {&cc, &ca}) {
            expect_mat_near(c->Cr_Orth_cel * c->Orth_Cr_cel, Mat3::identity(), 2e-6f, "inverse");
            expect_mat_near(c->BL_M * c->BL_Minv, Mat3::identity(), 2e-6f, "B inverse");
        }
        EXPECT_EQ(cc.CartType, 'C');
        EXPECT_EQ(ca.CartType, 'A');
    }
}

// In the x // a frame the columns are the cell vectors. Column b is (6 cos 95, 6 sin 95, 0) =
// (-0.522934, 5.977168, 0) and c starts with 7 cos 85 = 0.610090. The volume is the product of the
// diagonal, 5 * 5.977168 * 6.856081 = 204.8997.
TEST(CellMetrics, ObliqueExampleAndDefaults) {
    const Cell_Type c = make_cell(5, 6, 7, 80, 85, 95, 'A');
    EXPECT_NEAR(c.CellVol, 204.8997f, 1e-4f);
    const float rows[3][3] = {
        {5, -0.522934f, 0.610090f}, {0, 5.977168f, 1.273556f}, {0, 0, 6.856081f}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(c.Cr_Orth_cel(i, j), rows[i][j], 2e-6f);

    // Zero angles stand for right angles.
    const Cell_Type z = make_cell(5, 5, 5, 0, 0, 0);
    // Compared exactly: the zero angles are replaced by 90 in the stored cell, not just treated as
    // 90 in the formulas. The rest follows from a = 5: volume 125, a* = 1/5, and GR entry 1/25 =
    // 0.04.
    EXPECT_EQ(z.ang, (Vec3{90, 90, 90}));
    EXPECT_NEAR(z.CellVol, 125.0f, 1e-4f);
    EXPECT_NEAR(z.rcell[0], 0.2f, 1e-7f);
    EXPECT_NEAR(z.GD(1, 1), 25.0f, 1e-5f);
    EXPECT_NEAR(z.GR(2, 2), 0.04f, 1e-8f);

    // Monoclinic, frame z // c.
    const Cell_Type m = make_cell(5, 6, 7, 90, 100, 90);
    // With c on z and b on y, vector a lies in the xz plane at 100 degrees from c. Its column is
    // therefore (5 sin 100, 0, 5 cos 100), about (4.924, 0, -0.868).
    const float s = std::sin(100.0 * M_PI / 180), co = std::cos(100.0 * M_PI / 180);
    EXPECT_NEAR(m.Cr_Orth_cel(0, 0), 5 * s, 1e-5f);
    EXPECT_NEAR(m.Cr_Orth_cel(1, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(m.Cr_Orth_cel(2, 0), 5 * co, 1e-5f);
    EXPECT_NEAR(m.Cr_Orth_cel(1, 1), 6.0f, 1e-5f);
    EXPECT_NEAR(m.Cr_Orth_cel(2, 2), 7.0f, 1e-6f);
}

TEST(CellMetrics, CubicMatricesInBothFrames) {
    for (char f : {'C', 'A'}) {
        const Cell_Type c = make_cell(4, 4, 4, 90, 90, 90, f);
        // For a cubic cell both frames give the same diagonal matrices. BL_M is 1/a = 0.25 on the
        // diagonal, which fixes the convention that B carries no factor of 2 pi.
        const Mat3 i4 = 4.0f * Mat3::identity(), iq = 0.25f * Mat3::identity();
        expect_mat_near(c.Cr_Orth_cel, i4, 1e-6f, "Cr_Orth_cel");
        expect_mat_near(c.Orth_Cr_cel, iq, 1e-6f, "Orth_Cr_cel");
        expect_mat_near(c.BL_M, iq, 1e-6f, "BL_M");
        expect_mat_near(c.BL_Minv, i4, 1e-6f, "BL_Minv");
    }
    // Any other letter: the z // c matrix but the Busing-Levy form of B.
    const Cell_Type t = make_cell(5, 6, 7, 80, 85, 95, 'x');
    const Cell_Type c = make_cell(5, 6, 7, 80, 85, 95);
    const Cell_Type a = make_cell(5, 6, 7, 80, 85, 95, 'a');
    // Exact comparison is intended: an unknown letter has to give the same bits as the frame it
    // falls back to. CartType still keeps the letter as it was passed.
    EXPECT_EQ(t.Cr_Orth_cel, c.Cr_Orth_cel);
    EXPECT_EQ(t.BL_M, a.BL_M);
    EXPECT_EQ(t.CartType, 'x');
}

TEST(CellMetrics, StandardDeviationsNeedBothTriples) {
    Cell_Type c;
    // The deviations are optional arguments after the optional frame letter, hence the nullopt in
    // the third place from the end. Given both triples, the cell stores them unchanged.
    cm::set_crystal_cell({5, 6, 7}, {90, 90, 90}, c, std::nullopt, Vec3{0.1f, 0.2f, 0.3f},
                         Vec3{0.01f, 0.02f, 0.03f});
    EXPECT_EQ(c.cell_std, (Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(c.ang_std, (Vec3{0.01f, 0.02f, 0.03f}));
    // Non-zero values are planted here so that the zeros expected below must come from the next
    // call.
    c.cell_aux = {1, 2, 3};
    c.ang_aux = {4, 5, 6};
    // Only the length deviations are passed this time. They are not stored on their own: both
    // triples, including those set by the first call, go back to zero, and so do the two auxiliary
    // integer triples.
    cm::set_crystal_cell({5, 6, 7}, {90, 90, 90}, c, std::nullopt, Vec3{0.1f, 0.2f, 0.3f});
    EXPECT_EQ(c.cell_std, Vec3{});
    EXPECT_EQ(c.ang_std, Vec3{});
    EXPECT_EQ(c.cell_aux, (std::array<std::int32_t, 3>{}));
    EXPECT_EQ(c.ang_aux, (std::array<std::int32_t, 3>{}));
}

TEST(CellMetrics, SingularCellKeepsLaterMatrices) {
    Cell_Type c = make_cell(5, 6, 7, 80, 85, 95);
    // Copies of the matrices of a valid cell. Setting a = 0 makes the volume zero, so the call
    // reports an error and these three must still belong to the earlier cell. After a failure the
    // object can thus mix new and old values, and callers have to look at ERR_Crys before using
    // it.
    const Mat3 gd = c.GD, gr = c.GR, bl = c.BL_M;
    cm::set_crystal_cell({0, 6, 7}, {90, 90, 90}, c);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, " Bad cell parameters");
    EXPECT_EQ(c.GD, gd);
    EXPECT_EQ(c.GR, gr);
    EXPECT_EQ(c.BL_M, bl);
    // ERR_Crys and its message are shared by the whole namespace. Resetting them here keeps this
    // deliberate failure from being seen by later tests in the same process.
    cm::init_err_crys();
    EXPECT_FALSE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, "");
}

// Both forms of the volume deviation against central-difference propagation
// through cctbx volumes.
TEST(CellMetrics, VolumeSigmaMatchesNumericPropagation) {
    // Columns of vol_sigma.txt: lengths 0-2, angles 3-5, deviations of the lengths 6-8 and of the
    // angles 9-11, the volume in 12 and its deviation in 13.
    const auto rows = read_table("vol_sigma.txt");
    ASSERT_EQ(rows.size(), 6u);
    for (const auto &r : rows) {
        SCOPED_TRACE("cell " + std::to_string(r[3]) + " " + std::to_string(r[4]) + " " +
                     std::to_string(r[5]));
        const Vec3 l{float(r[0]), float(r[1]), float(r[2])};
        const Vec3 g{float(r[3]), float(r[4]), float(r[5])};
        const Vec3 sl{float(r[6]), float(r[7]), float(r[8])};
        const Vec3 sg{float(r[9]), float(r[10]), float(r[11])};
        float v = 0, sv = 0;
        cm::volume_sigma_from_cell(l, g, sl, sg, v, sv);
        EXPECT_NEAR(v, r[12], 2e-6 * r[12]);
        // The reference deviation is itself a numerical difference, so it gets a bound 100 times
        // wider than the volume.
        EXPECT_NEAR(sv, r[13], 2e-4 * r[13]);
        Cell_Type c;
        // Second route to the same number: the deviations are stored in the cell first and
        // cell_volume_sigma reads them from there. Both triples must be passed, since one alone
        // would be dropped.
        cm::set_crystal_cell(l, g, c, std::nullopt, sl, sg);
        EXPECT_NEAR(cm::cell_volume_sigma(c), r[13], 2e-4 * r[13]);
    }
    // sv starts at 1 so that the expected 0 proves the function wrote it. Without deviations the
    // result is an exact zero, in the direct form and for a cell built without them.
    float v = 0, sv = 1;
    cm::volume_sigma_from_cell({5, 6, 7}, {90, 90, 90}, {}, {}, v, sv);
    EXPECT_EQ(sv, 0.0f);
    EXPECT_EQ(cm::cell_volume_sigma(make_cell(5, 6, 7, 80, 85, 95)), 0.0f);
}

TEST(CellSetting, ChangeOfBasis) {
    const Cell_Type c = make_cell(5, 6, 7, 80, 85, 95);
    Cell_Type n;
    // The identity must return the same cell. The new angles are compared to 2e-3 degrees and not
    // exactly, as they are recomputed in single precision.
    cm::change_setting_cell(c, Mat3::identity(), n);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(n.cell[i], c.cell[i], 1e-5f);
        EXPECT_NEAR(n.ang[i], c.ang[i], 2e-3f);
    }
    // The rows give a' = b, b' = a, c' = -c, with determinant +1, so the volume stays. Reversing c
    // turns the angles with it into their supplements: alpha' = 180 - 85 = 95 and beta' = 180 - 80
    // = 100, while gamma stays 95.
    cm::change_setting_cell(c, Mat3{0, 1, 0, 1, 0, 0, 0, 0, -1}, n);
    const float want[6] = {6, 5, 7, 95, 100, 95};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(n.cell[i], want[i], 1e-5f);
        EXPECT_NEAR(n.ang[i], want[3 + i], 2e-3f);
    }
    EXPECT_NEAR(n.CellVol, c.CellVol, 1e-3f);
    EXPECT_EQ(n.CartType, 'C');

    // A C-centred setting of a tetragonal cell, given by rows or ("IT") by columns.
    const Cell_Type t = make_cell(4, 4, 6, 90, 90, 90);
    // a' = a + b and b' = -a + b are the diagonals of the square base, each 4 * sqrt(2) long and
    // at right angles. The determinant is 2, so the volume doubles from 96 to 192.
    const Mat3 m{1, 1, 0, -1, 1, 0, 0, 0, 1};
    Cell_Type byrows, bycols;
    cm::change_setting_cell(t, m, byrows);
    cm::change_setting_cell(t, transpose(m), bycols, "IT-matrix");
    for (Cell_Type *x : {&byrows, &bycols}) {
        EXPECT_NEAR(x->cell[0], 4 * std::sqrt(2.0f), 1e-5f);
        EXPECT_NEAR(x->cell[1], 4 * std::sqrt(2.0f), 1e-5f);
        EXPECT_NEAR(x->ang[2], 90.0f, 1e-3f);
        EXPECT_NEAR(x->CellVol, 192.0f, 1e-3f);
    }

    // Only "it" or "IT" transposes. With a' = a + b on 3, 4, 5 the two readings
    // differ: rows give 5, 4, 5 and gamma' = acos(16/20), columns 3, 5, 5 and
    // gamma' = acos(9/15).
    const Cell_Type o = make_cell(3, 4, 5, 90, 90, 90);
    const Mat3 ab{1, 1, 0, 0, 1, 0, 0, 0, 1};
    // Each entry holds the matrix handed over and the cell expected from it. The transposed matrix
    // gives 5, 4 only if it is transposed back; the spellings "iT" and "i" must leave it alone,
    // which shows as 3, 5.
    const struct {
        const char *kind;
        Mat3 m;
        float a, b, gamma;
    } kinds[] = {{"it", transpose(ab), 5, 4, 36.869898f},
                 {"IT", transpose(ab), 5, 4, 36.869898f},
                 {"It", ab, 5, 4, 36.869898f},
                 {"iT", transpose(ab), 3, 5, 53.130102f},
                 {"i", transpose(ab), 3, 5, 53.130102f},
                 {"", ab, 5, 4, 36.869898f}};
    for (const auto &k : kinds) {
        cm::change_setting_cell(o, k.m, n, k.kind);
        EXPECT_NEAR(n.cell[0], k.a, 1e-5f) << k.kind;
        EXPECT_NEAR(n.cell[1], k.b, 1e-5f) << k.kind;
        EXPECT_NEAR(n.cell[2], 5.0f, 1e-5f) << k.kind;
        EXPECT_NEAR(n.ang[2], k.gamma, 1e-3f) << k.kind;
    }
}

TEST(CellSetting, TransformationSearch) {
    const Cell_Type cube = make_cell(4, 4, 4, 90, 90, 90);
    Mat3 m;
    bool ok = false;
    // A failure is planted before the search. Both flag and message must survive it, so a search
    // neither clears an earlier error nor reports through these globals here; its own result is in
    // ok.
    cm::ERR_Crys = true;
    cm::ERR_Crys_Mess = " earlier failure";
    cm::get_transfm_matrix(cube, cube, m, ok);
    EXPECT_TRUE(ok);
    // Each of the 48 signed permutation matrices maps the cube onto itself. Comparing with one of
    // them fixes which solution the search returns, so a change in its loop order shows up here
    // even if the new answer is also valid.
    EXPECT_EQ(m, (Mat3{-1, 0, 0, 0, -1, 0, 0, 0, 1}));
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, " earlier failure");
    cm::init_err_crys();

    const Cell_Type a = make_cell(5, 6, 7, 80, 85, 95);
    // This is cell a after the change a' = b, b' = a, c' = -c. The matrix found is not compared
    // itself; it is applied to a and the resulting cell has to match b, so that any correct
    // solution passes.
    const Cell_Type b = make_cell(6, 5, 7, 95, 100, 95);
    cm::get_transfm_matrix(a, b, m, ok);
    ASSERT_TRUE(ok);
    Cell_Type t;
    cm::change_setting_cell(a, m, t);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(t.cell[i], b.cell[i], 1e-3f);
        EXPECT_NEAR(t.ang[i], b.ang[i], 0.1f);
    }
    // ok is true from the previous call, so the false must be written by this one. The volume
    // ratio 729 / 204.9 is not a whole number, so no integer matrix links the two cells.
    cm::get_transfm_matrix(a, make_cell(9, 9, 9, 90, 90, 90), m, ok);
    EXPECT_FALSE(ok);
}

TEST(CellThermal, ConversionsAgreeWithCctbx) {
    // Columns of thermal.txt: the cell in 0-5, U in 6-11, the expected beta in 12-17 and the
    // equivalent isotropic U in 18. The six tensor components put the three diagonal terms first.
    const auto rows = read_table("thermal.txt");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto &r : rows) {
        const Cell_Type c = make_cell(r);
        cm::Tensor6 u;
        for (int i = 0; i < 6; ++i)
            u[i] = float(r[6 + i]);
        const cm::Tensor6 beta = cm::convert_u_betas(u, c);
        // The bound scales with the first beta component and not with each one, because
        // off-diagonal terms can be close to zero. The extra 1e-9 keeps it above zero in any case.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(beta[i], r[12 + i], 2e-6 * std::abs(r[12]) + 1e-9) << i;
        const cm::Tensor6 back = cm::convert_betas_u(beta, c);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(back[i], u[i], 1e-7f);
        EXPECT_NEAR(cm::u_equiv(c, u), r[18], 2e-6 * r[18]);
        // B and beta: the same tensor scaled by 8 pi^2 on the U side.
        const cm::Tensor6 bb = cm::convert_b_betas(cm::convert_u_b(u), c);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(bb[i], beta[i], 2e-6 * std::abs(r[12]) + 1e-9) << i;
        // The way back in two steps, beta to B and B to U, must end at the same U as the direct
        // convert_betas_u above.
        const cm::Tensor6 b = cm::convert_betas_b(beta, c);
        const cm::Tensor6 ub = cm::convert_b_u(b);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(ub[i], u[i], 1e-7f);
    }
    const Cell_Type cube = make_cell(4, 4, 4, 90, 90, 90);
    // For right angles each diagonal beta is B / (4 a^2) = 1 / (4 * 16) = 0.015625 and the
    // off-diagonal terms vanish. Converting back must return B = 1 on the diagonal.
    const cm::Tensor6 beta = cm::get_betas_from_biso(1.0f, cube);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(beta[i], i < 3 ? 0.015625f : 0.0f, 1e-12f);
    const cm::Tensor6 b = cm::convert_betas_b(beta, cube);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(b[i], 1.0f);
    EXPECT_FLOAT_EQ(cm::u_equiv(make_cell(3, 4, 5, 90, 90, 90), {0.01f, 0.01f, 0.01f, 0, 0, 0}),
                    0.01f);
    // 8 pi^2 = 78.95683, so U = 0.01 becomes B = 0.7895683.
    EXPECT_FLOAT_EQ(cm::convert_u_b({0.01f, 0, 0, 0, 0, 0})[0], 0.7895683f);
    // B_iso spread over a triclinic cell: the isotropic U of the result is B/(8 pi^2).
    const Cell_Type tri = make_cell(5, 6, 7, 80, 85, 95);
    EXPECT_NEAR(cm::u_equiv(tri, cm::convert_betas_u(cm::get_betas_from_biso(2.0f, tri), tri)),
                2.0f / 78.95683f, 1e-7f);
}

namespace {

// A newline ends a line and does not start another: "a\n\nb\n" gives "a", "" and "b", with no
// empty entry at the end. An empty text gives no lines.
std::vector<std::string> split_lines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Text without a final newline ends here. Without the break, npos + 1 would wrap to 0 and
        // the loop would start over from the beginning for ever.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

TEST(CellListing, CubicCellLayout) {
    const Cell_Type cube = make_cell(4, 4, 4, 90, 90, 90);
    // Called without a unit, write_crystal_cell prints to standard output, so the output has to be
    // captured around the call.
    testing::internal::CaptureStdout();
    cm::write_crystal_cell(cube);
    const std::vector<std::string> l = split_lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(l.size(), 36u);
    // Line numbers count from 1. The gaps 20-22, 28-30 and 34-36 are the matrix rows, which are
    // compared as numbers further down.
    const std::pair<int, const char *> fixed[] = {
        {1, ""},
        {2, "        Metric information:"},
        {3, "        -------------------"},
        {4, ""},
        {5, " => Direct cell parameters:"},
        {6, ""},
        {7, "         a =       4.0000      b =       4.0000      c =       4.0000"},
        {8, "     alpha =       90.000   beta =       90.000  gamma =       90.000"},
        {9, "                        Direct Cell Volume =      64.0000"},
        {10, ""},
        {11, " => Reciprocal cell parameters:"},
        {12, ""},
        {13, "         a*=     0.250000      b*=     0.250000      c*=     0.250000"},
        {14, "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000"},
        {15, "                    Reciprocal Cell Volume =   0.01562500"},
        {16, ""},
        {17, " => Direct and Reciprocal Metric Tensors:"},
        {18, ""},
        {19, "                   GD                                       GR"},
        {23, ""},
        {24, " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "},
        {25, ""},
        {26, "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix"},
        {27, "              Cr_Orth_cel                               Orth_Cr_cel  "},
        {31, ""},
        {32, "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix"},
        {33, "                BL_M                                      BL_Minv  "},
    };
    for (const auto &[n, text] : fixed)
        EXPECT_EQ(l[n - 1], text) << "line " << n;
    // Matrix rows: three numbers, six blanks, three numbers, 12 columns each.
    // (The zeros may carry the sign of a rounding residue.)
    const struct {
        int first;
        float left, right;
    } blocks[] = {{20, 16.0f, 0.0625f}, {28, 4.0f, 0.25f}, {34, 0.25f, 4.0f}};
    for (const auto &b : blocks)
        for (int i = 0; i < 3; ++i) {
            const std::string &row = l[b.first - 1 + i];
            // 36 + 6 + 36 = 78 characters. The size is asserted first because the substr calls
            // below would throw on a row that is too short.
            ASSERT_EQ(row.size(), 78u) << row;
            EXPECT_EQ(row.substr(36, 6), "      ");
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(std::stof(row.substr(12 * j, 12)), i == j ? b.left : 0.0f, 1e-6f);
                EXPECT_NEAR(std::stof(row.substr(42 + 12 * j, 12)), i == j ? b.right : 0.0f, 1e-6f);
            }
        }
    // The text of two fields is checked as well, since the number of decimals cannot be seen after
    // parsing: four in the left matrix, six in the right.
    EXPECT_EQ(l[20 - 1].substr(0, 12), "     16.0000");
    EXPECT_EQ(l[20 - 1].substr(42, 12), "    0.062500");
}

TEST(CellListing, FrameLineAndChannel) {
    const std::string path = testing::TempDir() + "cell_listing.txt";
    ASSERT_EQ(lkrn_runtime::open_unit(21, path), 0);
    cm::write_crystal_cell(make_cell(5, 6, 7, 80, 85, 95, 'A'), 21);
    lkrn_runtime::close_unit(21);
    // The unit is closed and opened again as an existing file, so the records are read from the
    // start and from what was actually written.
    ASSERT_EQ(lkrn_runtime::open_unit(21, path, {.status = lkrn_runtime::Status::Old}), 0);
    std::vector<std::string> l;
    std::string rec;
    while (lkrn_runtime::read_record(21, rec) == 0)
        l.push_back(rec);
    lkrn_runtime::close_unit(21, false);
    ASSERT_EQ(l.size(), 36u);
    // Indices here count from 0, so l[23] is the line numbered 24 in the cubic layout test.
    EXPECT_EQ(l[23], " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
    EXPECT_EQ(l[7], "     alpha =       80.000   beta =       85.000  gamma =       95.000");
    EXPECT_EQ(l[8], "                        Direct Cell Volume =     204.8997");
    EXPECT_EQ(l[27].substr(0, 36), "      5.0000     -0.5229      0.6101");
}

namespace {

// Unformatted stream files hold just the bytes written, with no record markers around them, which
// is why the offsets below can be counted from byte 0.
const lkrn_runtime::Open_Options stream_new{.status = lkrn_runtime::Status::Replace,
                                            .form = lkrn_runtime::Form::UnformattedStream};
const lkrn_runtime::Open_Options stream_old{.status = lkrn_runtime::Status::Old,
                                            .form = lkrn_runtime::Form::UnformattedStream};

// Builds the number from four little-endian bytes, whatever the byte order of the host. The cast
// to unsigned char matters: where char is signed, a byte of 0x80 or more would be sign-extended
// and set the upper bits.
float float_at(const std::string &b, std::size_t off) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(static_cast<unsigned char>(b[off + i])) << (8 * i);
    float f;
    // Copies the bits; reading the integer through a float pointer would break the aliasing rules.
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

TEST(CellBinary, RecordLayoutAndRoundTrip) {
    const std::string path = testing::TempDir() + "cell_record.bin";
    Cell_Type c;
    cm::set_crystal_cell({5, 6, 7}, {80, 85, 95}, c, 'A', Vec3{0.01f, 0.02f, 0.03f},
                         Vec3{0.1f, 0.2f, 0.3f});
    ASSERT_EQ(lkrn_runtime::open_unit(31, path, stream_new), 0);
    cm::write_bin_crystal_cell(c, 31);
    lkrn_runtime::close_unit(31);

    // 297 bytes: lengths first, Cr_Orth_cel by columns at 144, the frame letter last.
    ASSERT_EQ(lkrn_runtime::open_unit(31, path, stream_old), 0);
    // Six triples of 12 bytes fill 0-71, six matrices of 36 bytes fill 72-287, then two volumes
    // and one letter: 72 + 216 + 8 + 1 = 297.
    std::string bytes(297, '\0');
    ASSERT_EQ(lkrn_runtime::stream_read(31, bytes), 0);
    // One byte more must hit the end of the file, which proves that the record is not longer than
    // 297 bytes.
    std::string more(1, '\0');
    EXPECT_EQ(lkrn_runtime::stream_read(31, more), lkrn_runtime::IOSTAT_END);
    lkrn_runtime::close_unit(31);
    EXPECT_EQ(float_at(bytes, 0), 5.0f);
    EXPECT_EQ(float_at(bytes, 24), 0.01f);
    EXPECT_EQ(float_at(bytes, 36), 0.1f);
    // By columns, element (0,1) is the fourth number of the matrix and (1,0) the second. Stored by
    // rows the two would change places and both checks would fail.
    EXPECT_EQ(float_at(bytes, 144 + 4 * 3), c.Cr_Orth_cel(0, 1)); // b cos(gamma)
    EXPECT_EQ(float_at(bytes, 144 + 4 * 1), 0.0f);                // (2,1) below the diagonal
    EXPECT_EQ(float_at(bytes, 288), c.CellVol);
    EXPECT_EQ(float_at(bytes, 292), c.RCellVol);
    EXPECT_EQ(bytes[296], 'A');

    // The target starts as a different cell with marked auxiliary values. What matches c
    // afterwards came from the record, and the sevens that remain show that the auxiliary triples
    // are not part of it.
    Cell_Type r = make_cell(9, 9, 9, 90, 90, 90);
    r.cell_aux = {7, 7, 7};
    bool ok = false;
    ASSERT_EQ(lkrn_runtime::open_unit(31, path, stream_old), 0);
    cm::read_bin_crystal_cell(r, 31, ok);
    lkrn_runtime::close_unit(31);
    EXPECT_TRUE(ok);
    // Equality is exact throughout, because the values are stored as bits and not recomputed on
    // reading.
    EXPECT_EQ(r.cell, c.cell);
    EXPECT_EQ(r.ang, c.ang);
    EXPECT_EQ(r.cell_std, c.cell_std);
    EXPECT_EQ(r.ang_std, c.ang_std);
    EXPECT_EQ(r.rcell, c.rcell);
    EXPECT_EQ(r.rang, c.rang);
    EXPECT_EQ(r.GD, c.GD);
    EXPECT_EQ(r.GR, c.GR);
    EXPECT_EQ(r.Cr_Orth_cel, c.Cr_Orth_cel);
    EXPECT_EQ(r.Orth_Cr_cel, c.Orth_Cr_cel);
    EXPECT_EQ(r.BL_M, c.BL_M);
    EXPECT_EQ(r.BL_Minv, c.BL_Minv);
    EXPECT_EQ(r.CellVol, c.CellVol);
    EXPECT_EQ(r.RCellVol, c.RCellVol);
    EXPECT_EQ(r.CartType, 'A');
    EXPECT_EQ(r.cell_aux, (std::array<std::int32_t, 3>{7, 7, 7}));

    // A record cut inside GD: the six triples are read, the rest stays.
    ASSERT_EQ(lkrn_runtime::open_unit(31, path, stream_new), 0);
    // 100 bytes cover the six triples (72) and 28 of the 36 bytes of GD. The seven complete
    // numbers of GD must not reach the cell: a matrix is taken over whole or not at all.
    lkrn_runtime::stream_write(31, std::string_view(bytes).substr(0, 100));
    lkrn_runtime::close_unit(31);
    Cell_Type cut = make_cell(9, 9, 9, 90, 90, 90);
    const Mat3 gd = cut.GD;
    ASSERT_EQ(lkrn_runtime::open_unit(31, path, stream_old), 0);
    cm::read_bin_crystal_cell(cut, 31, ok);
    lkrn_runtime::close_unit(31, false);
    EXPECT_FALSE(ok);
    // rang is the last of the six triples, so it shows that all that precedes the cut was
    // accepted. After a failed read the cell is a mixture, and only ok tells the caller so.
    EXPECT_EQ(cut.rang, c.rang);
    EXPECT_EQ(cut.GD, gd);
    EXPECT_EQ(cut.CartType, 'C');
}
