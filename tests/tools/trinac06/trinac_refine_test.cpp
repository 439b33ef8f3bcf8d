// Cell conversions, least-squares refinement and reduced cells against cctbx and numpy.
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/number_table.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;
using lkrn_trinac::Hkl;
using lkrn_trinac::Observation;
using lkrn_trinac::Refine_Outcome;
using lkrn_trinac::Refined_State;

// Returns one row of doubles per table line. The columns depend on the table: h, k, l and 2theta
// for the refine_ tables, and for the cell tables six parameters of the given cell followed by six
// of the expected one.
std::vector<std::vector<double>> line_table(const std::string &name) {
    return test_support::read_number_table("trinac06/" + name);
}

// Observations of exact lines, weighted as a uniform 0.03 deg error makes them.
std::vector<Observation> lines(const std::string &name, float shift = 0) {
    std::vector<Observation> obs;
    for (const auto &r : line_table(name)) {
        // The shift is added before d and the weight are computed, so they belong to the moved
        // line, as they would for a measured one.
        const float tt = static_cast<float>(r[3]) + shift;
        const float th = tt / 2 * lkrn_trinac::deg_to_rad;
        const float d = 1.5406f / (2 * std::sin(th));
        // Half of the 0.03 deg error in 2theta, 0.015 deg in theta, becomes an error in d through
        // d / tan(theta).
        const float dtol = d * lkrn_trinac::deg_to_rad * 0.015f / std::tan(th);
        // The weight is the inverse of the Q error 2 dtol / d^3, so lines with a sharper Q count
        // more.
        obs.push_back({Hkl{int(r[0]), int(r[1]), int(r[2])}, 1 / (2 * dtol / (d * d * d)), tt});
    }
    return obs;
}

TEST(TrinacRefine, ReciprocalCellRoundTripMatchesCctbx) {
    Trinac_Run run;
    for (const auto &r : line_table("reciprocal_cells.txt")) {
        int system = 6, np = 6;
        // Three right angles must be tested first, because such a row also meets the two-angle
        // condition of the monoclinic branch. Exact comparison works since the angles come from
        // the table as written.
        if (r[3] == 90 && r[4] == 90 && r[5] == 90)
            system = 4, np = 3;
        else if (r[3] == 90 && r[5] == 90)
            system = 5, np = 4;
        std::array<float, 7> p{};
        std::array<float, 6> d{}, back{};
        // A monoclinic cell has four parameters with beta in the fourth place, so column 4 moves
        // to p[3]. The other systems keep the column order, and for the orthorhombic ones only the
        // first three results are compared.
        if (system == 5)
            p = {float(r[0]), float(r[1]), float(r[2]), float(r[4])};
        else
            for (int i = 0; i < 6; ++i)
                p[i] = float(r[i]);
        // The function returns true for a cell it cannot convert, so false is the good result.
        ASSERT_FALSE(lkrn_trinac::Reciprocal_Cell(run, system, np, p, d));
        if (system == 5) {
            EXPECT_NEAR(d[0], r[6], 1e-5 * r[6]);
            EXPECT_NEAR(d[1], r[7], 1e-5 * r[7]);
            EXPECT_NEAR(d[2], r[8], 1e-5 * r[8]);
            // The reciprocal beta is in column 10: the expected cell starts at column 6, and its
            // alpha, column 9, is passed over.
            EXPECT_NEAR(d[3], r[10], 1e-5 * r[10]);
        } else {
            for (int i = 0; i < np; ++i)
                EXPECT_NEAR(d[i], r[6 + i], 1e-5 * r[6 + i]) << i;
        }
        // The conversion is its own inverse, so a second call on the result must give back the
        // start cell. The copy is needed because the input array has seven places and the output
        // six.
        std::array<float, 7> q{};
        std::copy(d.begin(), d.end(), q.begin());
        ASSERT_FALSE(lkrn_trinac::Reciprocal_Cell(run, system, np, q, back));
        for (int i = 0; i < np; ++i)
            EXPECT_NEAR(back[i], p[i], 1e-5 * p[i]) << i;
    }
}

TEST(TrinacRefine, InvalidCellsAreDivergent) {
    struct Case {
        int system, np;
        std::array<float, 7> p;
        bool failed;
    };
    // The refused angles describe flat cells. With 60, 50 and 110 the three axes lie in one plane
    // and the volume is 0, while 109 leaves a small volume and passes. In the same way a
    // monoclinic beta of 0 or 180 fails and 179.9 is accepted.
    const Case cases[] = {
        {6, 6, {5, 6, 7, 60, 50, 110}, true}, // alpha' + beta' = gamma'
        {6, 6, {5, 6, 7, 60, 50, 109}, false},
        {6, 6, {5, 6, 7, 60, 70, 10}, true}, // gamma' = |alpha' - beta'|
        {6, 6, {5, 6, 7, -1, 90, 90}, true},
        {5, 4, {5, 6, 7, 0}, true},
        {5, 4, {5, 6, 7, 180}, true},
        {5, 4, {5, 6, 7, 179.9f}, false},
    };
    for (const Case &c : cases) {
        Trinac_Run run;
        // Starts at 1 so that the reset to 0 shows. A refused cell clears this count and sets the
        // verdict to review_rejected; a good one leaves both as they were.
        run.accepted_reviews = 1;
        std::array<float, 6> d{};
        EXPECT_EQ(lkrn_trinac::Reciprocal_Cell(run, c.system, c.np, c.p, d), c.failed);
        EXPECT_EQ(run.accepted_reviews, c.failed ? 0 : 1);
        EXPECT_EQ(run.review_verdict, c.failed ? lkrn_trinac::review_rejected : 0);
    }
}

TEST(TrinacRefine, ExactLinesGiveTheCell) {
    Trinac_Run run;
    // Has to agree with the 1.5406 used in lines, or the angles would lead to another cell than
    // the expected one.
    run.in.half_wavelength = 0.5f * 1.5406f;
    Refined_State out;
    // The start values 4.6 and 2.95 are slightly off the true 4.594 and 2.959, so the refinement
    // has to move both to pass.
    ASSERT_EQ(lkrn_trinac::Refine_Cell(run, 2, 2, false, {4.6f, 2.95f}, 0,
                                       lines("refine_tetragonal.txt"), out),
              Refine_Outcome::Converged);
    EXPECT_NEAR(out.d[0], 4.594f, 1e-4f);
    EXPECT_NEAR(out.d[1], 2.959f, 1e-4f);
    EXPECT_LT(out.sd[0], 1e-4f);
    ASSERT_EQ(lkrn_trinac::Refine_Cell(run, 5, 4, false, {7.52f, 9.18f, 10.63f, 107.3f}, 0,
                                       lines("refine_monoclinic.txt"), out),
              Refine_Outcome::Converged);
    EXPECT_NEAR(out.d[0], 7.5f, 1e-4f);
    EXPECT_NEAR(out.d[1], 9.2f, 1e-4f);
    EXPECT_NEAR(out.d[2], 10.6f, 1e-4f);
    EXPECT_NEAR(out.d[3], 107.5f, 1e-3f);
    // Lines 0.05 deg low: the refined zero 2z puts them back.
    ASSERT_EQ(lkrn_trinac::Refine_Cell(run, 5, 4, true, {7.52f, 9.18f, 10.63f, 107.3f}, 0,
                                       lines("refine_monoclinic.txt", -0.05f), out),
              Refine_Outcome::Converged);
    // With the zero refined, p[4] follows the four cell parameters and is a theta shift in
    // radians. Doubled and turned into degrees it is +0.05, the opposite of the shift given to the
    // lines.
    EXPECT_NEAR(2 * out.p[4] * lkrn_trinac::rad_to_deg, 0.05f, 0.002f);
    EXPECT_NEAR(out.d[3], 107.5f, 2e-3f);
    // Too few lines for the unknowns: a singular matrix.
    std::vector<Observation> one = lines("refine_tetragonal.txt");
    // One line gives one equation for the two unknowns a and c, so they cannot be told apart.
    one.resize(1);
    EXPECT_EQ(lkrn_trinac::Refine_Cell(run, 2, 2, false, {4.6f, 2.95f}, 0, one, out),
              Refine_Outcome::Singular);
}

// The pairs (edge, edge, |cos| of their angle) of a cell, sorted, and its volume.
struct Lattice {
    std::array<std::array<double, 3>, 3> pairs;
    double volume;
};

// Makes two settings of one lattice comparable: sorting removes the order of the axes, and |cos|
// removes the choice between an angle and its supplement. Each angle stays with the two edges that
// enclose it, alpha with b and c for example, so a cell with its angles swapped still differs.
Lattice lattice(const double *c) {
    const double r = M_PI / 180;
    const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
    std::array<std::array<double, 3>, 3> p{
        {{std::min(c[1], c[2]), std::max(c[1], c[2]), std::fabs(ca)},
         {std::min(c[0], c[2]), std::max(c[0], c[2]), std::fabs(cb)},
         {std::min(c[0], c[1]), std::max(c[0], c[1]), std::fabs(cg)}}};
    std::sort(p.begin(), p.end());
    // The volume uses the signed cosines. The term 2 ca cb cg changes sign between all-acute and
    // all-obtuse angles, a difference that the pairs above no longer show.
    return {p, c[0] * c[1] * c[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)};
}

TEST(TrinacRefine, ReducedCellIsTheNiggliLattice) {
    int monoclinic = 0;
    for (const auto &r : line_table("niggli_cells.txt")) {
        float out[7];
        // The first six arguments are the given cell; the results come back by reference, the
        // reduced cell in out[0] to out[5] and its volume in out[6].
        lkrn_trinac::Reduced_Cell(float(r[0]), float(r[1]), float(r[2]), float(r[3]), float(r[4]),
                                  float(r[5]), out[0], out[1], out[2], out[3], out[4], out[5],
                                  out[6]);
        const double ours[6] = {out[0], out[1], out[2], out[3], out[4], out[5]};
        const Lattice a = lattice(ours), b = lattice(&r[6]);
        SCOPED_TRACE(::testing::Message()
                     << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << " " << r[4] << " "
                     << r[5] << " -> " << out[0] << " " << out[1] << " " << out[2] << " " << out[3]
                     << " " << out[4] << " " << out[5] << " niggli " << r[6] << " " << r[7] << " "
                     << r[8] << " " << r[9] << " " << r[10] << " " << r[11]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.pairs[i][0], b.pairs[i][0], 1e-3 * b.pairs[i][0]);
            EXPECT_NEAR(a.pairs[i][1], b.pairs[i][1], 1e-3 * b.pairs[i][1]);
            EXPECT_NEAR(std::acos(a.pairs[i][2]), std::acos(b.pairs[i][2]), 0.1 * M_PI / 180);
        }
        // Checks the volume computed from the returned edges and angles, and the next line the
        // volume that the function reports, so the two must also agree with each other.
        EXPECT_NEAR(a.volume, b.volume, 1e-3 * b.volume);
        EXPECT_NEAR(out[6], b.volume, 1e-3 * b.volume);
        const bool right_angles = std::fabs(out[3] - 90) < 0.15f &&
                                  std::fabs(out[4] - 90) < 0.15f && std::fabs(out[5] - 90) < 0.15f;
        // A monoclinic cell can reduce to one with three right angles, which has no oblique angle
        // to place, so such rows are left out.
        if (r[3] == 90 && r[5] == 90 && !right_angles) {
            // One non-right angle: it is beta, obtuse.
            ++monoclinic;
            EXPECT_NEAR(out[3], 90, 0.15);
            EXPECT_NEAR(out[5], 90, 0.15);
            EXPECT_GT(out[4], 90);
        }
    }
    // Makes sure that the branch above was taken for at least 12 rows; without it the beta checks
    // could pass by never running.
    EXPECT_GE(monoclinic, 12);
    // A metrically tetragonal primitive cell comes back unchanged, shortest edges first.
    float o[7];
    lkrn_trinac::Reduced_Cell(4.0f, 4.0f, 6.0f, 90, 90, 90, o[0], o[1], o[2], o[3], o[4], o[5],
                              o[6]);
    EXPECT_FLOAT_EQ(o[0], 4.0f);
    EXPECT_FLOAT_EQ(o[2], 6.0f);
    // 4 x 4 x 6 = 96.
    EXPECT_NEAR(o[6], 96.0f, 1e-3f);
}

} // namespace
