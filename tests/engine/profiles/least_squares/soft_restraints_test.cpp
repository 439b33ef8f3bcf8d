/*
 * Checks the soft restraints on distances, angles and magnetic moments, first as bare geometry and
 * then as additions to the normal equations. The geometry tests compare values and derivatives
 * with references from a text file. The fixture tests fill the global atom, parameter and
 * restraint tables of phase 1, call Soft_Constraints with Chi2 and the number of refined
 * parameters, and read VX, RJAC and the per-phase restraint statistics. Since the tables are
 * global and the equations accumulate, both are cleared between runs.
 */
#include "engine/profiles/least_squares/soft_restraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/crystal_metrics.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace soft = lkrn_soft_restraints;
using lkrn_vec3::Vec3;

// cctbx distances and angles with central differences, numpy moments
// (scripts/fixtures/make_soft_restraint_fixture.py).
const std::map<std::string, std::vector<double>> &references() {
    static const auto refs = [] {
        std::map<std::string, std::vector<double>> m;
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/soft_restraint_references.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            double v;
            while (s >> v)
                m[key].push_back(v);
        }
        return m;
    }();
    return refs;
}

// With no right angle in the cell, the cross terms between the axes contribute, so a formula valid
// only for orthogonal axes would fail.
lkrn_crystal_metrics::Cell_Type triclinic() {
    lkrn_crystal_metrics::Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell({5, 6, 7}, {80, 95, 100}, c);
    return c;
}

const Vec3 X1{0.1f, 0.2f, 0.3f}, X2{0.4f, 0.1f, 0.25f}, X3{0.3f, 0.35f, 0.1f};

// The bound is relative for references above 1 in size and absolute below, so a derivative near
// zero does not demand an impossible precision.
void expect_near_rel(float got, double want, double rel, const std::string &what) {
    EXPECT_NEAR(got, want, rel * std::max(1.0, std::fabs(want))) << what;
}

class Soft_Restraints_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(10, 10, 1);
        clear_equations();
        t::Nph = 1;
        t::Phase_Header.fill({});
        for (auto &s : t::Soft_Restraint_Table)
            s = {};
        lkrn_restraint_sums::Reset_Restraint_Sums();
        t::Phase_Cell_Type[0] = triclinic();
        // Parameter number 0 means not refined, so no atom enters the equations until a test gives
        // it numbers. With multipliers of 1 a parameter shift acts on its coordinate unchanged.
        std::fill(t::Atom_Param_Table.param_numbers.begin(),
                  t::Atom_Param_Table.param_numbers.end(), 0);
        std::fill(t::Atom_Param_Multipliers.begin(), t::Atom_Param_Multipliers.end(), 1.0f);
        t::N_t.fill(1);
        // Cleared last, so that a test counting messages sees only those raised after the setup.
        lkrn_test::Captured_Messages.clear();
    }
    void TearDown() override {
        t::Phase_Header.fill({});
        for (auto &s : t::Soft_Restraint_Table)
            s = {};
        lkrn_test::end_small_run();
    }
    static void clear_equations() {
        auto &w = lkrn_work_arrays::Work_Arrays;
        w.VX.fill(0.0f);
        for (std::size_t j = 0; j < w.RJAC.cols(); ++j)
            for (std::size_t i = 0; i < w.RJAC.rows(); ++i)
                w.RJAC(i, j) = 0.0f;
    }
    // Unlike a reference accessor this returns a copy: the tests here only read the equations,
    // with parameter numbers starting at 1.
    static float VX(int n) {
        return lkrn_work_arrays::Work_Arrays.VX(static_cast<std::size_t>(n - 1));
    }
    static float RJAC(int n, int m) {
        return lkrn_work_arrays::Work_Arrays.RJAC(static_cast<std::size_t>(n - 1),
                                                  static_cast<std::size_t>(m - 1));
    }
    // Atom a at x with its coordinates refined as parameters first..first+2.
    static void atom(int a, const Vec3 &x, int first) {
        // Columns 1 to 3 of the atom table are x, y and z. With first = 4 they get parameters 4, 5
        // and 6; with first = 0 all three stay fixed, though the atom can still be an end of a
        // restraint.
        for (int i = 0; i < 3; ++i) {
            t::Atom_Param_Table.value(a, i + 1) = x[static_cast<std::size_t>(i)];
            t::Atom_Param_Table.param_number(a, i + 1) = first == 0 ? 0 : first + i;
        }
    }
    static void distance(int a1, int a2, int code, Vec3 tr, float value, float sigma) {
        t::Distance_Restraint_Type d;
        d.Dis_Atoms = {a1, a2};
        d.Dis_Symop = code;
        d.Dis_Trans = {tr[0], tr[1], tr[2]};
        d.Dis_Value = value;
        d.Dis_Sigma = sigma;
        t::Soft_Restraint_Table[0].Distances.push_back(d);
        // The header count has to match the list, so it is updated with every entry; a test that
        // empties the list must also set Dis back to 0.
        t::Phase_Header[0].Dis = static_cast<int>(t::Soft_Restraint_Table[0].Distances.size());
    }
};

} // namespace

TEST(Restraint_Geometry, DistancesAndAngleEqualCctbx) {
    const auto cell = triclinic();
    struct Case {
        std::string key;
        int code;
        Vec3 tr;
    };
    // A reference row holds the distance at index 0, the derivatives for the first atom at 1 to 3
    // and those for the second at 4 to 6. The second case applies a symmetry code and a
    // translation to one end.
    for (const Case &c : {Case{"dist", 1, {0, 0, 0}}, Case{"dist_m2", -2, {0, 0, 1}}}) {
        const auto &ref = references().at(c.key);
        float d = 0;
        Vec3 g1{}, g2{};
        ASSERT_TRUE(soft::Restraint_Distance(X1, X2, c.code, c.tr, cell, d, g1, g2));
        expect_near_rel(d, ref[0], 2e-6, c.key);
        for (std::size_t i = 0; i < 3; ++i) {
            expect_near_rel(g1[i], ref[1 + i], 2e-5, c.key + " g1");
            expect_near_rel(g2[i], ref[4 + i], 2e-5, c.key + " g2");
        }
    }
    const auto &ref = references().at("angle");
    float a = 0;
    std::array<Vec3, 3> g{};
    ASSERT_TRUE(soft::Restraint_Angle(X1, X2, X3, 1, {0, 0, 0}, 1, {0, 0, 0}, cell, a, g));
    expect_near_rel(a, ref[0], 2e-6, "angle");
    // The nine derivatives are stored atom by atom: i = 5 is atom 2, component z, compared with
    // ref[6].
    for (std::size_t i = 0; i < 9; ++i)
        expect_near_rel(g[i / 3][i % 3], ref[1 + i], 5e-5, "angle derivative");
    // The same angle with atom 3 given by its image under code -2 and t (0, 0, 1).
    ASSERT_TRUE(soft::Restraint_Angle(X1, X2, {X3[0], X3[1], 1.0f - X3[2]}, 1, {0, 0, 0}, -2,
                                      {0, 0, 1}, cell, a, g));
    expect_near_rel(a, ref[0], 2e-6, "angle of the image");
    EXPECT_NEAR(g[2][2], -ref[9], 5e-5 * std::fabs(ref[9]));
}

TEST(Restraint_Geometry, DegenerateGeometryHasNoDerivative) {
    const auto cell = triclinic();
    float d = 1, a = 1;
    Vec3 g1{}, g2{};
    std::array<Vec3, 3> g{};
    // At zero distance the direction between the atoms is undefined, so the call returns false,
    // yet the distance itself is still delivered as 0. Code 37 is refused in the same way.
    EXPECT_FALSE(soft::Restraint_Distance(X1, X1, 1, {0, 0, 0}, cell, d, g1, g2));
    EXPECT_EQ(d, 0.0f);
    EXPECT_FALSE(soft::Restraint_Distance(X1, X2, 37, {0, 0, 0}, cell, d, g1, g2));
    // x1, x2 and x3 on one line: 180 degrees.
    EXPECT_FALSE(soft::Restraint_Angle({0, 0, 0}, {0.1f, 0, 0}, {0.3f, 0, 0}, 1, {0, 0, 0}, 1,
                                       {0, 0, 0}, cell, a, g));
    EXPECT_EQ(a, 180.0f);
    EXPECT_FALSE(soft::Restraint_Angle(X2, X2, X3, 1, {0, 0, 0}, 1, {0, 0, 0}, cell, a, g));
}

// One distance, weight Chi2/sigma^2 = 20000: each atom's block in both orders,
// no coupling between the two atoms; the statistic is (r/sigma)^2 and |r|.
TEST_F(Soft_Restraints_Test, DistanceEntersEachAtomsBlock) {
    const auto &ref = references().at("dist");
    // Atom 1 gets parameters 1 to 3 and atom 2 gets 4 to 6, so parameter i and reference index i
    // name the same derivative.
    atom(1, X1, 1);
    atom(2, X2, 4);
    t::Phase_Header[0].Nat = 2;
    distance(1, 2, 1, {0, 0, 0}, 1.8f, 0.01f);
    soft::Soft_Constraints(2.0f, 6);
    const float w = 20000.0f, r = 1.8f - static_cast<float>(ref[0]);
    // This is a reference into the global sums, so the checks after the second call see that
    // call's results.
    const auto &out = lkrn_restraint_sums::Phase_Restraint_Sums[0];
    ASSERT_EQ(out.Dis_Calc.size(), 1u);
    EXPECT_NEAR(out.Dis_Calc[0], ref[0], 2e-6);
    EXPECT_EQ(out.Dis_Applied[0], 1);
    EXPECT_EQ(out.Distances.Used, 1);
    EXPECT_NEAR(out.Distances.Mean, (r / 0.01f) * (r / 0.01f), 1e-2);
    EXPECT_NEAR(out.Distances.Rms, std::fabs(r), 1e-6);
    for (int i = 1; i <= 6; ++i) {
        const double gi = ref[static_cast<std::size_t>(i)];
        // The distance is about 1.79 against a target of 1.8, so the residual loses digits to
        // cancellation; that is why VX has a wider bound than RJAC.
        EXPECT_NEAR(VX(i), w * r * gi, 1e-3 * std::fabs(w * r * gi) + 1e-3) << i;
        for (int j = 1; j <= 6; ++j) {
            // True when both parameters belong to the same atom: i = 2, j = 5 gives false, and the
            // expected 0 then has a bound of 0, so the element must be exactly zero.
            const bool same_atom = (i <= 3) == (j <= 3);
            const double want = same_atom ? w * gi * ref[static_cast<std::size_t>(j)] : 0.0;
            EXPECT_NEAR(RJAC(i, j), want, 1e-4 * std::fabs(want)) << i << " " << j;
        }
    }
    // Doubling Chi2 doubles the equations, not the statistic.
    clear_equations();
    soft::Soft_Constraints(4.0f, 6);
    EXPECT_NEAR(RJAC(1, 1), 2.0 * w * ref[1] * ref[1], 1e-4 * w * ref[1] * ref[1] * 2);
    EXPECT_NEAR(out.Distances.Mean, (r / 0.01f) * (r / 0.01f), 1e-2);
}

// x and y of atom 1 share parameter 1 with multipliers 1 and -0.5:
// RJAC(1,1) = w (g_x - 0.5 g_y)^2.
TEST_F(Soft_Restraints_Test, SharedParameterSumsItsTerms) {
    const auto &ref = references().at("dist");
    atom(1, X1, 0);
    atom(2, X2, 0);
    t::Atom_Param_Table.param_number(1, 1) = 1;
    t::Atom_Param_Table.param_number(1, 2) = 1;
    // Multipliers sit in a flat array, so the atom and column are turned into a position by the
    // table's own index function.
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 2)] = -0.5f;
    t::Phase_Header[0].Nat = 2;
    distance(1, 2, 1, {0, 0, 0}, 1.8f, 0.1f);
    soft::Soft_Constraints(1.0f, 3);
    // The weight is 1 / 0.1^2 = 100. The two terms must be added before squaring; squaring them
    // separately would lose the cross term -g_x g_y.
    const double w = 100.0, gm = ref[1] - 0.5 * ref[2];
    EXPECT_NEAR(RJAC(1, 1), w * gm * gm, 1e-4 * w * gm * gm);
    EXPECT_NEAR(VX(1), w * (1.8 - ref[0]) * gm, 1e-3 * std::fabs(w * (1.8 - ref[0]) * gm));
    EXPECT_EQ(RJAC(2, 2), 0.0f);
}

// An atom that enters a restraint twice moves both of its ends: its block is
// built from the sum of the two derivatives. Distance of X1 to its image
// (x, y, 1 - z) under code -2 and t (0, 0, 1): d = c (1 - 2z), so dd/dz = -2c
// by hand; the angle X1-X2-image of X1 by central differences of the angle.
TEST_F(Soft_Restraints_Test, AtomEnteringTwiceTakesItsSummedDerivative) {
    atom(1, X1, 1);
    atom(2, X2, 4);
    t::Phase_Header[0].Nat = 2;
    const float c = triclinic().cell[2];
    distance(1, 1, -2, {0, 0, 1}, 2.7f, 0.1f);
    soft::Soft_Constraints(1.0f, 6);
    // With c = 7 and z = 0.3 the distance is 2.8 and the derivative -14, so RJAC(3,3) is 100 * 196
    // = 19600 and VX(3) is 100 * -0.1 * -14 = 140. Each end alone contributes -7; squaring the
    // ends separately would give only 9800.
    const double w = 100.0, d = c * (1.0 - 2.0 * X1[2]), g = -2.0 * c;
    EXPECT_NEAR(lkrn_restraint_sums::Phase_Restraint_Sums[0].Dis_Calc[0], d, 1e-5);
    EXPECT_NEAR(RJAC(3, 3), w * g * g, 1e-4 * w * g * g);
    EXPECT_NEAR(VX(3), w * (2.7 - d) * g, 1e-3 * std::fabs(w * (2.7 - d) * g));
    // The image shares x and y with the atom, so moving along x changes nothing.
    EXPECT_NEAR(RJAC(1, 1), 0.0, 1e-6 * w * g * g);

    clear_equations();
    // Both the list and its count are emptied so that the distance does not mix with the angle's
    // equations.
    t::Soft_Restraint_Table[0].Distances.clear();
    t::Phase_Header[0].Dis = 0;
    t::Angle_Restraint_Type ang;
    ang.Ang_Atoms = {1, 2, 1};
    ang.Ang_Symop = {1, -2};
    ang.Ang_Trans[0] = {0, 0, 0};
    ang.Ang_Trans[1] = {0, 0, 1};
    ang.Ang_Value = 60.0f;
    ang.Ang_Sigma = 1.0f;
    t::Soft_Restraint_Table[0].Angles.push_back(ang);
    t::Phase_Header[0].Ang = 1;
    soft::Soft_Constraints(1.0f, 6);
    const auto cell = triclinic();
    // Both ends follow x1, so differences of this function give the summed derivative that the
    // equations should contain.
    auto angle_at = [&](const Vec3 &x1) {
        float a = 0;
        std::array<Vec3, 3> unused_g{};
        soft::Restraint_Angle(x1, X2, x1, 1, {0, 0, 0}, -2, {0, 0, 1}, cell, a, unused_g);
        return static_cast<double>(a);
    };
    const double a0 = lkrn_restraint_sums::Phase_Restraint_Sums[0].Ang_Calc[0];
    EXPECT_NEAR(a0, angle_at(X1), 1e-4);
    std::array<double, 3> gs{};
    for (std::size_t i = 0; i < 3; ++i) {
        // The step balances two errors: the angle is a float, so a much smaller step would drown
        // the difference in rounding. What remains explains the bounds of 2 percent below.
        const float h = 1e-3f;
        Vec3 up = X1, down = X1;
        up[i] += h;
        down[i] -= h;
        gs[i] = (angle_at(up) - angle_at(down)) / (2.0 * static_cast<double>(h));
    }
    for (int i = 1; i <= 3; ++i) {
        // Chi2 and sigma are both 1, so the weight is 1 and drops out: VX is residual times
        // derivative, RJAC the product of two derivatives.
        const double gi = gs[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(VX(i), (60.0 - a0) * gi, 2e-2 * std::fabs((60.0 - a0) * gi) + 1e-2) << i;
        for (int j = 1; j <= 3; ++j) {
            const double want = gi * gs[static_cast<std::size_t>(j - 1)];
            EXPECT_NEAR(RJAC(i, j), want, 2e-2 * std::fabs(want) + 1.0) << i << " " << j;
        }
    }
}

TEST_F(Soft_Restraints_Test, UnresolvedAndDegenerateRestraintsAddNothing) {
    atom(1, X1, 1);
    atom(2, X1, 4); // coincident with atom 1
    t::Phase_Header[0].Nat = 2;
    distance(1, 2, 1, {0, 0, 0}, 1.8f, 0.01f);
    // Atom number 0 stands for an unresolved atom. Only this restraint raises a warning, naming it
    // as number 2 counting from 1; the coincident pair before it is left out silently.
    distance(1, 0, 1, {0, 0, 0}, 1.8f, 0.01f);
    soft::Soft_Constraints(2.0f, 6);
    const auto &m = lkrn_test::Captured_Messages;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0], " => Warning distance constraint:   2 not applied!");
    const auto &out = lkrn_restraint_sums::Phase_Restraint_Sums[0];
    // With no restraint used, the mean and rms must be 0 and not the result of dividing by a count
    // of zero. Both restraints still keep their places in Dis_Applied.
    EXPECT_EQ(out.Distances.Used, 0);
    EXPECT_EQ(out.Distances.Mean, 0.0f);
    EXPECT_EQ(out.Distances.Rms, 0.0f);
    EXPECT_EQ(out.Dis_Applied, (std::vector<int>{0, 0}));
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(VX(i), 0.0f);
    EXPECT_EQ(RJAC(1, 1), 0.0f);
}

// The key "Fe" restrains Fe1 and Fe2 (N_t 1) but not Fe3 (N_t 0), Fe4 (N_t 2)
// or O1; moments along the axes use the cell's cosines (numpy), type -1 the
// first component directly.
TEST_F(Soft_Restraints_Test, MomentRestraintsByLabel) {
    const auto &ref = references().at("moment");
    const std::array<std::string, 5> labels{"Fe1", "Fe2", "Fe3", "Fe4", "O1"};
    // O1 has the accepted value 1 but the wrong label, Fe3 and Fe4 the right label but other
    // values, so each condition is tested on its own.
    const std::array<int, 5> nt{1, 1, 0, 2, 1};
    for (int a = 1; a <= 5; ++a) {
        t::Atom[static_cast<std::size_t>(a - 1)] = labels[static_cast<std::size_t>(a - 1)];
        t::N_t[static_cast<std::size_t>(a - 1)] = nt[static_cast<std::size_t>(a - 1)];
        for (int s = 6; s <= 8; ++s)
            t::Atom_Param_Table.param_number(a, s) = 3 * (a - 1) + s - 5;
        t::Atom_Param_Table.value(a, 6) = 1.5f;
        t::Atom_Param_Table.value(a, 7) = -0.5f;
        t::Atom_Param_Table.value(a, 8) = 2.0f;
    }
    t::Phase_Header[0].Nat = 5;
    t::Phase_Header[0].Mom = 1;
    t::Soft_Restraint_Table[0].Moments.push_back({"Fe", 2.5f, 0.1f});
    for (int jbt : {1, -1}) {
        SCOPED_TRACE(jbt);
        clear_equations();
        t::Phase_Header[0].Jbt = jbt;
        soft::Soft_Constraints(1.0f, 15);
        const auto &st = lkrn_restraint_sums::Phase_Restraint_Sums[0].Moments;
        EXPECT_EQ(st.Used, 2);
        // For type -1 the moment is the first component, 1.5, so the residual is 2.5 - 1.5 = 1 and
        // only that component has a derivative. VX for it is 100 * 1 * 1 = 100.
        const double r = jbt == 1 ? 2.5 - ref[0] : 1.0;
        // Both restrained atoms carry the same moment, so the rms equals the size of a single
        // residual.
        EXPECT_NEAR(st.Rms, std::fabs(r), 1e-5);
        for (int a = 1; a <= 5; ++a) {
            const bool applied = a <= 2;
            for (int i = 0; i < 3; ++i) {
                const int n = 3 * (a - 1) + i + 1;
                const double g = jbt == 1 ? ref[static_cast<std::size_t>(1 + i)] : (i == 0 ? 1 : 0);
                const double want = applied ? 100.0 * r * g : 0.0;
                EXPECT_NEAR(VX(n), want, 1e-4 * std::fabs(want) + 1e-6) << a << " " << i;
            }
        }
    }
}
