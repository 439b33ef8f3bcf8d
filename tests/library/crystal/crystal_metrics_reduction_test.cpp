// Tests of the Niggli reduction and its transformation, primitive cells and zone bases.
#include "library/crystal/crystal_metrics.h"

#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/foundation/math_3D.h"
#include "tests/support/cell_test_util.h"

namespace cm = lkrn_crystal_metrics;
using cell_test::make_cell;
using cell_test::read_table;
using cm::Cell_Type;
using cm::Mat3;
using cm::Vec3;
using cm::Vec3i;

namespace {

void expect_reduced_params(const Cell_Type &c, std::initializer_list<float> p, float tl, float ta) {
    const float *w = p.begin();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c.cell[i], w[i], tl) << "length " << i;
        EXPECT_NEAR(c.ang[i], w[3 + i], ta) << "angle " << i;
    }
}

// Metric of a cell in double, from its six parameters.
std::array<std::array<double, 3>, 3> metric(const double *p) {
    const double d = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cg = std::cos(p[5] * d);
    return {{{p[0] * p[0], p[0] * p[1] * cg, p[0] * p[2] * cb},
             {p[0] * p[1] * cg, p[1] * p[1], p[1] * p[2] * ca},
             {p[0] * p[2] * cb, p[1] * p[2] * ca, p[2] * p[2]}}};
}

// Checks that m is integral with determinant 1 and that m G(in) m^T = G(out),
// every element within 2 parts in 10^4 of the lengths involved and the
// rounding of the terms summed.
void expect_maps(const Mat3 &m, const double *in, const double *out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ASSERT_EQ(m(i, j), std::round(m(i, j))) << "element " << i << j;
    ASSERT_EQ(lkrn_math_3d::determ(m), 1.0f);
    const auto gi = metric(in), go = metric(out);
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j) {
            double g = 0, size = 0;
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    g += m(i, k) * gi[k][l] * m(j, l);
                    size += std::abs(m(i, k) * gi[k][l] * m(j, l));
                }
            EXPECT_NEAR(g, go[i][j], 2e-4 * std::sqrt(go[i][i] * go[j][j]) + 1e-5 * size)
                << "metric element " << i << j;
        }
}

} // namespace

// 2,000 random cells, half of them scrambled by a unimodular matrix, against
// cctbx's niggli_cell() and spglib's niggli_reduce()
// (scripts/fixtures/make_niggli_transform_fixture.py): the transformation must
// take every input cell onto the reduced cell reported, also where it needs
// elements beyond the -2..2 search.
TEST(NiggliReduction, TransformationMapsEveryCellOntoTheReducedCell) {
    const auto rows = read_table("niggli_transform.txt");
    ASSERT_EQ(rows.size(), 2000u);
    int n = 0, clear = 0, beyond = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE("row " + std::to_string(n++));
        std::array<float, 6> p;
        for (int i = 0; i < 6; ++i)
            p[i] = float(r[i]);
        cm::init_err_crys();
        Cell_Type nc;
        Mat3 tr;
        cm::niggli_cell_abc(p, nullptr, &nc, &tr);
        ASSERT_FALSE(cm::ERR_Crys) << cm::ERR_Crys_Mess;
        const double out[6] = {nc.cell[0], nc.cell[1], nc.cell[2], nc.ang[0], nc.ang[1], nc.ang[2]};
        expect_maps(tr, r.data(), out);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (std::abs(tr(i, j)) > 2.0f) {
                    ++beyond;
                    i = j = 3;
                }
        if (r[18] == 1) {
            ++clear;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(nc.cell[i], r[6 + i], 2e-5 * r[6 + i]) << "cctbx length " << i;
                EXPECT_NEAR(nc.ang[i], r[9 + i], 5e-3) << "cctbx angle " << i;
                EXPECT_NEAR(nc.cell[i], r[12 + i], 2e-5 * r[12 + i]) << "spglib length " << i;
                EXPECT_NEAR(nc.ang[i], r[15 + i], 5e-3) << "spglib angle " << i;
            }
        }
    }
    EXPECT_GT(clear, 1500); // the comparison with the peers ran on most cells
    EXPECT_GT(beyond, 0);   // the tracked matrix was needed
}

TEST(NiggliReduction, TransformationOfTheCellsThatOnceFailed) {
    // The needed matrix has an element outside the search range: once the identity.
    std::array<float, 6> p{14.1796f, 7.4665f, 3.7243f, 117.0679f, 64.7009f, 80.6166f};
    Cell_Type nc;
    Mat3 tr;
    cm::niggli_cell_abc(p, nullptr, &nc, &tr);
    EXPECT_EQ(tr, (Mat3{0, 0, 1, 0, 1, 1, -1, 1, 3}));
    // a and b differ by less than the distance tolerance: once the a/b swap.
    const double in[6] = {11.2425, 11.2877, 11.9523, 105.188, 74.9094, 75.4277};
    p = {11.2425f, 11.2877f, 11.9523f, 105.188f, 74.9094f, 75.4277f};
    cm::niggli_cell_abc(p, nullptr, &nc, &tr);
    const double out[6] = {nc.cell[0], nc.cell[1], nc.cell[2], nc.ang[0], nc.ang[1], nc.ang[2]};
    expect_maps(tr, in, out);
    EXPECT_NEAR(nc.cell[0], 11.2425f, 1e-4f);
    // The same search through get_transfm_matrix.
    const Cell_Type start = make_cell(11.2425f, 11.2877f, 11.9523f, 105.188f, 74.9094f, 75.4277f);
    bool ok = false;
    Mat3 m;
    cm::get_transfm_matrix(start, nc, m, ok);
    ASSERT_TRUE(ok);
    expect_maps(m, in, out);
}

// 200 random cells against cctbx's niggli_cell(); a few also through the
// transformation, which must take the input cell to the reduced one.
TEST(NiggliReduction, AgreesWithCctbxOnRandomCells) {
    const auto rows = read_table("niggli.txt");
    ASSERT_EQ(rows.size(), 200u);
    int n = 0, transformed = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE("row " + std::to_string(n));
        std::array<float, 6> p;
        for (int i = 0; i < 6; ++i)
            p[i] = float(r[i]);
        cm::init_err_crys();
        Cell_Type nc;
        cm::Niggli_Point np;
        Mat3 tr;
        const bool with_tr = n % 25 == 0;
        cm::niggli_cell_abc(p, &np, &nc, with_tr ? &tr : nullptr);
        ASSERT_FALSE(cm::ERR_Crys) << cm::ERR_Crys_Mess;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(p[i], r[6 + i], 2e-5 * r[6 + i]);
            EXPECT_NEAR(p[3 + i], r[9 + i], 5e-3);
            EXPECT_NEAR(nc.cell[i], p[i], 1e-5f * p[i]);
        }
        EXPECT_NEAR(np[0], r[6] * r[6] / (r[8] * r[8]), 1e-4);
        EXPECT_NEAR(np[1], r[7] * r[7] / (r[8] * r[8]), 1e-4);
        if (with_tr) {
            const Cell_Type in = make_cell(r);
            Cell_Type t;
            cm::change_setting_cell(in, tr, t);
            if (tr != Mat3::identity()) {
                ++transformed;
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(t.cell[i], nc.cell[i], 0.01f);
                    EXPECT_NEAR(t.ang[i], nc.ang[i], 0.2f);
                }
            }
        }
        ++n;
    }
    EXPECT_GE(transformed, 3);
}

TEST(NiggliReduction, EntryForms) {
    // Already reduced: unchanged, and the first metric-preserving matrix.
    std::array<float, 6> p{3, 4, 5, 90, 90, 90};
    Mat3 tr;
    Cell_Type nc;
    cm::niggli_cell_abc(p, nullptr, &nc, &tr);
    EXPECT_EQ(tr, (Mat3{-1, 0, 0, 0, -1, 0, 0, 0, 1}));
    expect_reduced_params(nc, {3, 4, 5, 90, 90, 90}, 1e-5f, 1e-3f);
    // Only the inversion: the identity.
    std::array<float, 6> q{5, 6, 7, 100, 95, 95};
    cm::niggli_cell_abc(q, nullptr, &nc, &tr);
    EXPECT_EQ(tr, Mat3::identity());
    // Primitive fcc keeps its all-acute form.
    std::array<float, 6> f{5, 5, 5, 60, 60, 60};
    cm::niggli_cell_abc(f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f[i], 5.0f, 1e-5f);
        EXPECT_NEAR(f[3 + i], 60.0f, 1e-3f);
    }

    // Vectors of a sheared basis of the cube.
    cm::niggli_cell_vect({4, 0, 0}, {4, 4, 0}, {0, 0, 4}, nullptr, &nc);
    EXPECT_FALSE(cm::ERR_Crys);
    expect_reduced_params(nc, {4, 4, 4, 90, 90, 90}, 1e-5f, 1e-3f);

    // params: the cell argument takes the result and the six numbers stay;
    // without it the numbers take the reduced cell (a + b is shorter than a).
    float a = 5, b = 5, c = 10, al = 90, be = 90, ga = 150;
    cm::niggli_cell_params(a, b, c, al, be, ga, nullptr, &nc);
    EXPECT_EQ(ga, 150.0f);
    expect_reduced_params(nc, {2.588190f, 5, 10, 90, 90, 105}, 1e-4f, 1e-3f);
    cm::niggli_cell_params(a, b, c, al, be, ga);
    EXPECT_NEAR(a, 2.588190f, 1e-4f);
    EXPECT_NEAR(ga, 105.0f, 1e-3f);

    // type: replaces the cell unless a separate one is given.
    Cell_Type cell = make_cell(5, 5, 10, 90, 90, 150);
    cm::niggli_cell_type(cell, nullptr, &nc);
    EXPECT_NEAR(cell.ang[2], 150.0f, 1e-4f);
    EXPECT_NEAR(nc.cell[0], 2.588190f, 1e-4f);
    cm::niggli_cell_type(cell);
    EXPECT_NEAR(cell.cell[0], 2.588190f, 1e-4f);
}

TEST(NiggliReduction, Failures) {
    float a = 5, b = 5, c = 5, al = 50, be = 50, ga = 120;
    cm::niggli_cell_params(a, b, c, al, be, ga);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, " The provided angles cannot set a unit cell!");
    EXPECT_EQ(ga, 120.0f);

    // A cell that cannot be built stops before the reduction.
    a = 0, b = 5, c = 5, al = 90, be = 90, ga = 90;
    cm::niggli_cell_params(a, b, c, al, be, ga);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, " Bad cell parameters");
    EXPECT_EQ(b, 5.0f);

    Cell_Type nc = make_cell(1, 1, 1, 90, 90, 90);
    cm::niggli_cell_vect({4, 0, 0}, {0, 4, 0}, {4, 4, 0}, nullptr, &nc);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess, " The three input vectors are nor linearly independent!");
    EXPECT_EQ(nc.cell[0], 1.0f);

    // A basis so sheared that a hundred passes cannot reduce it.
    cm::init_err_crys();
    cm::niggli_cell_vect({1, 0, 0}, {300, 1, 0}, {0, 0, 1}, nullptr, &nc);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_EQ(cm::ERR_Crys_Mess,
              " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
    EXPECT_EQ(nc.cell[0], 1.0f);
    cm::Niggli_Matrix n{{{1, 90001, 1}, {0, 0, 300}}};
    cm::Niggli_Cell_NiggliMat(n);
    EXPECT_TRUE(cm::ERR_Crys);
    EXPECT_LT(n[0][1], 90001.0f) << "the partly reduced values are written back";
}

TEST(PrimitiveCell, CentredLattices) {
    const Cell_Type cube = make_cell(4, 4, 4, 90, 90, 90);
    Cell_Type p;
    Mat3 t;
    cm::get_primitive_cell(" I", cube, p, t);
    expect_reduced_params(p, {4, 4, 3.4641016f, 54.73561f, 54.73561f, 90}, 1e-5f, 1e-3f);
    EXPECT_EQ(t, (Mat3{1, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0.5f}));
    cm::get_primitive_cell("F", cube, p, t);
    expect_reduced_params(p, {2.828427f, 2.828427f, 2.828427f, 60, 60, 60}, 1e-5f, 1e-3f);
    EXPECT_NEAR(p.CellVol, 16.0f, 1e-4f);
    // Volumes shrink by the centring's multiplicity.
    const Cell_Type hex = make_cell(5, 5, 12, 90, 90, 120);
    cm::get_primitive_cell("r", hex, p, t);
    EXPECT_NEAR(p.CellVol, hex.CellVol / 3, 1e-3f);
    EXPECT_NEAR(p.cell[0], p.cell[1], 1e-5f);
    EXPECT_NEAR(p.ang[0], p.ang[1], 1e-3f);
    const Cell_Type mono = make_cell(6, 7, 8, 90, 105, 90);
    for (const char *s : {"A", "b", "C"}) {
        cm::get_primitive_cell(s, mono, p, t);
        EXPECT_NEAR(p.CellVol, mono.CellVol / 2, 1e-3f) << s;
    }
    // The centring vectors of each lattice, row by row (either case of the letter).
    const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
    const std::pair<const char *, Mat3> rows[] = {
        {"a", {1, 0, 0, 0, h, h, 0, -h, h}},
        {"B", {h, 0, h, 0, 1, 0, -h, 0, h}},
        {"c", {h, h, 0, -h, h, 0, 0, 0, 1}},
        {"i", {1, 0, 0, 0, 1, 0, h, h, h}},
        {"R", {t2, t1, t1, -t1, t1, t1, -t1, -t2, t1}},
        {"f", {h, 0, h, h, h, 0, 0, h, h}},
    };
    for (const auto &[s, m] : rows) {
        cm::get_primitive_cell(s, mono, p, t);
        EXPECT_EQ(t, m) << s;
    }
    // B-centred monoclinic by hand: a' = |a + c|/2, b' = b, c' = |c - a|/2.
    cm::get_primitive_cell("B", mono, p, t);
    const float ac = 2 * 6 * 8 * std::cos(105.0f * float(M_PI) / 180);
    EXPECT_NEAR(p.cell[0], std::sqrt(36 + 64 + ac) / 2, 1e-5f);
    EXPECT_NEAR(p.cell[1], 7.0f, 1e-5f);
    EXPECT_NEAR(p.cell[2], std::sqrt(36 + 64 - ac) / 2, 1e-5f);
    cm::get_primitive_cell("P", mono, p, t);
    EXPECT_EQ(p.cell, mono.cell);
    EXPECT_EQ(p.GD, mono.GD);
    EXPECT_EQ(t, Mat3::identity());
}

TEST(ZoneBasis, ShortestVectorsOfAZone) {
    const Cell_Type cube = make_cell(5, 5, 5, 90, 90, 90);
    cm::Zone_Basis_Type z;
    bool ok = false;
    cm::get_basis_from_uvw(1.0f, {0, 0, 1}, cube, z, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(z.layer, 0);
    EXPECT_EQ(z.axis, (Vec3i{0, 0, 1}));
    EXPECT_EQ(z.basis_1, (Vec3i{1, 0, 0}));
    EXPECT_EQ(z.basis_2, (Vec3i{0, 1, 0}));

    // Every result lies in the zone and the two are not collinear.
    const Cell_Type tri = make_cell(5, 6, 7, 80, 85, 95);
    for (const Vec3i &uvw : {Vec3i{1, 1, 1}, Vec3i{-1, 2, 0}, Vec3i{2, -1, 3}}) {
        for (bool direct : {false, true}) {
            cm::get_basis_from_uvw(direct ? 15.0f : 0.5f, uvw, tri, z, ok,
                                   direct ? std::optional<int>(1) : std::nullopt);
            ASSERT_TRUE(ok);
            EXPECT_EQ(lkrn_vec3::dot(uvw, z.basis_1), 0);
            EXPECT_EQ(lkrn_vec3::dot(uvw, z.basis_2), 0);
            EXPECT_NE(lkrn_vec3::cross(z.basis_1, z.basis_2), Vec3i{});
            // The plane lattice they span is the zone's: its area is |uvw| in index units.
            const Vec3i n = lkrn_vec3::cross(z.basis_1, z.basis_2);
            EXPECT_TRUE(n == uvw || n == -uvw) << n[0] << n[1] << n[2];
        }
    }
    // The zero row has no zone.
    cm::get_basis_from_uvw(1.0f, {0, 0, 0}, cube, z, ok);
    EXPECT_FALSE(ok);
    // Nothing short enough: not ok.
    cm::get_basis_from_uvw(0.01f, {0, 0, 1}, cube, z, ok, 1);
    EXPECT_FALSE(ok);
}
