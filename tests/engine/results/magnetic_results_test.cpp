/*
 * Exercises the step that moves magnetic atom values and domain populations by their refined
 * shifts, keeps them within bounds and writes the listing (unit 7), the summary (unit 8) and the
 * record file (unit 2). The fixture fills global tables with one magnetic phase of one atom; a
 * test alters these tables, ties values to refined parameters, calls run and then reads back the
 * tables or the units. Because the tables are global, what one run changes is the starting point
 * of the next run in the same test. Tests that compare several runs reopen the units in between,
 * so that a search sees the text of one run. A few tests call the component and cell helpers
 * directly, without a run.
 */
#include "engine/results/magnetic_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/cycle_state.h"
#include "engine/model/restraint_sums.h"
#include "engine/results/magnetic_forms.h"
#include "engine/results/shift_update.h"
#include "library/crystal/crystal_metrics.h"
#include "tests/engine/results/magnetic_results_reference_values.h"
#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace ref = magnetic_results_reference;
namespace mf = lkrn_magnetic_forms;

// The base SetUp comes first and the magnetic defaults are laid over it; TearDown goes the other
// way and clears the magnetic tables before the base takes over.
class Magnetic_Results_Test : public Results_Test {
protected:
    void SetUp() override {
        Results_Test::SetUp();
        t::Nph = 1;
        phase(1, 1, 1);
        t::Atom[0] = "Fe1";
        t::N_t[0] = 1;
        t::Vek[0] = 0;
        t::Typ[0] = "MFE3";
        cell(1, {5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f});
        t::Propagation_Vectors[0] = {};
        t::Minus_K_Equivalent[0].clear();
        t::Magnetic_Domain_Set = {};
        t::Domain_Population_Numbers = {};
        t::Symmetry_Modes_Present = false;
        lkrn_restraint_sums::Reset_Restraint_Sums();
    }
    void TearDown() override {
        t::Magnetic_Domain_Set = {};
        t::Domain_Population_Numbers = {};
        t::Symmetry_Modes_Present = false;
        t::Mode_Vector_Table = {};
        t::Extra_Lines_Mark.fill(0);
        Results_Test::TearDown();
    }
    // ph counts from 1 while the tables count from 0. Mom is not among the fields written, so a
    // test that sets it has to clear it itself.
    static void phase(int ph, int jbt, int nat, int hel = 0, int isy = 0) {
        auto &h = t::Phase_Header[static_cast<std::size_t>(ph - 1)];
        h.Jbt = jbt;
        h.Nat = nat;
        h.Hel = hel;
        h.Isy = isy;
        h.Name = "Magnetic";
        t::Phase_Pattern[static_cast<std::size_t>(ph - 1)][0].Contr = 1;
    }
    // Fills two separate stores, the metric data of the phase and the cell of its first pattern,
    // with the same numbers. Code under test may read either one, so a test that wants them to
    // differ must overwrite one of them after this call.
    static void cell(int ph, lkrn_vec3::Vec3 abc, lkrn_vec3::Vec3 ang) {
        const auto i = static_cast<std::size_t>(ph - 1);
        lkrn_crystal_metrics::set_crystal_cell(abc, ang, t::Phase_Cell_Type[i], 'A');
        t::Phase_Cell[i][0] = {abc[0], abc[1], abc[2], ang[0], ang[1], ang[2]};
    }
    // Here a is the atom number counted from 1 through all phases, not within one phase, and k is
    // the kind of value: 1 to 3 are the positions, 6 and up the magnetic values.
    static void value(int a, int k, float v) { t::Atom_Param_Table.value(a, k) = v; }
    static float value(int a, int k) { return t::Atom_Param_Table.value(a, k); }
    // Ties value k of atom a to parameter n with multiplier m. The parameter gets the shift vx
    // and, as the store holds variances, the square of sigma. The value itself stays as it is
    // until a run adds m times vx.
    static void refine(int a, int k, int n, float vx, float sigma, float m = 1.0f) {
        t::Atom_Param_Table.param_number(a, k) = n;
        t::Atom_Param_Table.code(a, k) = m;
        set_param(n, vx, sigma * sigma);
    }
    // offset is the number of atoms in the phases before ph: with three phases of one atom in
    // front, phase 4 needs offset 3 to reach atom 4. The atom count is taken from the phase
    // header, so phase() has to be called first.
    static void run(bool listing, bool full, int ph = 1, int spherical = 0, int offset = 0) {
        int count = 0;
        lkrn_shift_update::Start_Cycle_Call();
        lkrn_magnetic_results::Write_Magnetic_Results(
            t::Phase_Header[static_cast<std::size_t>(ph - 1)].Nat, ph, offset, count, spherical,
            listing, full, rs::Param_Stored_Mark);
    }
    // Matches a prefix, for lines whose tail a test does not want to fix; has_line is used where
    // the whole line is known.
    static bool starts(const std::vector<std::string> &lines, const std::string &p) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string &l) { return l.rfind(p, 0) == 0; });
    }
};

// Domain 1 moves from 0.69 by 1.0 x 0.01 to 0.70, with sigma 0.02 from the variance 0.0004. Domain
// 2 has no parameter and takes the balance 1 - 0.70 = 0.30, so its starting value 0.5 must not
// show up in the output.
TEST_F(Magnetic_Results_Test, DomainPopulationsShiftRenormaliseAndList) {
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 2;
    set.Pop[0] = {0.69f, 0.0f};
    set.Pop[1] = {0.5f, 0.0f};
    t::Domain_Population_Numbers[0][0][0] = 1.0f;
    set.Pop_Code[0][0] = 1.0f;
    set_param(1, 0.01f, 0.02f * 0.02f);
    run(true, true);
    EXPECT_TRUE(
        has_line(unit_lines(7), "      Domain # 1 Pop:     0.70000     0.01000     0.02000"));
    EXPECT_TRUE(
        has_line(unit_lines(7), "      Domain # 2 Pop:     0.30000     0.00000     0.00000"));
    EXPECT_TRUE(has_line(unit_lines(8), "      Domain # 1 Pop:     0.70000     0.02000"));
    EXPECT_TRUE(has_line(unit_lines(8), " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): "));
}

TEST_F(Magnetic_Results_Test, RenormalisationCasesAndNegativeMultiplier) {
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &set = t::Magnetic_Domain_Set[0];
    // One domain: always 1, while VALX keeps the shifted value.
    set.Num_Domains = 1;
    set.Pop[0] = {0.5f, 0.0f};
    t::Domain_Population_Numbers[0][0][0] = 1.0f;
    set.Pop_Code[0][0] = 1.0f;
    set_param(1, 0.1f, 0.0001f);
    run(false, false);
    // The shift gives 0.5 + 0.1 = 0.6, which goes to the parameter store before the lone
    // population is set back to 1.
    EXPECT_FLOAT_EQ(set.Pop[0][0], 1.0f);
    EXPECT_FLOAT_EQ(valx(1), 0.6f);
    // Chirality: the last chirality population takes the balance of all.
    set.Num_Domains = 2;
    set.Chirality = true;
    set.Pop[0] = {0.3f, 0.1f};
    set.Pop[1] = {0.2f, 0.9f};
    // With multiplier -1 the first population becomes 0.3 - 0.01 = 0.29. The balance is 1 - (0.29
    // + 0.2) - 0.1 = 0.41 and replaces the starting 0.9, although the four numbers did not add up
    // to 1 before.
    set.Pop_Code[0][0] = -1.0f; // negative multiplier: sigma stays positive
    set_param(1, 0.01f, 0.0004f);
    lkrn_test::open_run_units();
    run(true, false);
    EXPECT_FLOAT_EQ(set.Pop[1][1], 1.0f - (0.29f + 0.2f) - 0.1f);
    EXPECT_TRUE(
        has_line(unit_lines(7), "      Domain # 1 Pop:     0.29000    -0.01000     0.02000"));
    EXPECT_TRUE(
        has_line(unit_lines(7), " Chir-Domain # 2 Pop:     0.41000     0.00000     0.00000"));
    // No domains: no step and no block.
    set.Num_Domains = 0;
    // The run before this one listed domain lines, so the units are opened afresh; otherwise the
    // search for the heading would find the older text.
    lkrn_test::open_run_units();
    run(true, true);
    EXPECT_EQ(lkrn_test::unit_contents(7).find("DOMAIN"), std::string::npos);
}

// No value is tied to a parameter here, so a change can come from the bounds alone and not from a
// shift.
TEST_F(Magnetic_Results_Test, GuardsOfTheMagneticKinds) {
    struct Case {
        int jbt, hel, spherical, kind;
        float start, expected;
    };
    // Angles beyond a full turn come back by 360 (365 to 5, -370 to -10) and phases beyond 1 by 1
    // (1.25 to 0.25), while -0.75 stays. Moments too close to 0 are lifted, 0.0004 to 0.001 in the
    // spherical case and -0.00005 to 0.0001 with Hel 2. Which kinds are treated depends on Jbt and
    // Hel: kind 9 is left at 365 for Jbt -1 but wrapped from 400 to 40 for Jbt 5, and kind 12
    // keeps 1.25 for Hel 2 or Jbt 5.
    const Case cases[] = {{-1, 0, 1, 7, 365.0f, 5.0f},    {-1, 0, 1, 8, -370.0f, -10.0f},
                          {-1, 0, 1, 9, 365.0f, 365.0f},  {-1, 0, 1, 12, 1.25f, 0.25f},
                          {1, 0, 0, 12, -0.75f, -0.75f},  {1, 0, 0, 12, 1.25f, 0.25f},
                          {-1, 0, 1, 6, 0.0004f, 0.001f}, {1, 2, 0, 6, -0.00005f, 1.0E-4f},
                          {1, 2, 0, 12, 1.25f, 1.25f},    {5, 0, 0, 12, 1.25f, 1.25f},
                          {5, 0, 0, 9, 400.0f, 40.0f},    {1, 2, 0, 9, 370.0f, 10.0f},
                          {1, 0, 0, 7, 365.0f, 365.0f}};
    for (const Case &c : cases) {
        phase(1, c.jbt, 1, c.hel);
        // Resets the whole magnetic range, as values left by the case before could otherwise reach
        // a bound or a constraint in this one.
        for (int k = 6; k <= 15; ++k)
            value(1, k, 1.0f);
        value(1, c.kind, c.start);
        run(false, false, 1, c.spherical);
        // The smallest step to be told apart is that from -0.00005 to 0.0001, well above the
        // tolerance.
        EXPECT_NEAR(value(1, c.kind), c.expected, 1e-5f)
            << c.jbt << " " << c.hel << " " << c.kind << " " << c.start;
    }
}

// Atoms 1 and 2 share parameter 1 with opposite multipliers: 2.0 - 0.1 = 1.9 and -2.0 + 0.1 =
// -1.9. The parameter store must end with -1.9, the value of the atom whose multiplier is
// positive. Atom 3 has the same parameter, but its N_t is 2, so it is neither shifted nor listed.
TEST_F(Magnetic_Results_Test, SharedNumberRecordsThePositiveMultiplierAndSkippedTypes) {
    phase(1, 1, 3);
    t::Atom[1] = "Fe2";
    t::Atom[2] = "Fe3";
    t::N_t[1] = 1;
    t::N_t[2] = 2;
    value(1, 6, 2.0f);
    value(2, 6, -2.0f);
    value(3, 6, 1.0f);
    refine(1, 6, 1, 0.1f, 0.01f, -1.0f);
    refine(2, 6, 1, 0.1f, 0.01f, 1.0f);
    refine(3, 6, 1, 0.1f, 0.01f, 1.0f);
    run(true, false);
    EXPECT_FLOAT_EQ(value(1, 6), 1.9f);
    EXPECT_FLOAT_EQ(value(2, 6), -1.9f);
    EXPECT_FLOAT_EQ(valx(1), -1.9f);
    EXPECT_FLOAT_EQ(value(3, 6), 1.0f);
    const auto out = unit_lines(7);
    EXPECT_TRUE(starts(out, " Fe2  "));
    EXPECT_FALSE(starts(out, " Fe3  "));
}

TEST_F(Magnetic_Results_Test, ImaginaryLinesFollowTheMarkOfTheVectorSlot) {
    // The mark stays at 2 for the whole table, so the differences between the cases come from the
    // vector slot of the atom and from the Nvk and Mark of the phase.
    t::Extra_Lines_Mark[0] = 2;
    t::Minus_K_Equivalent[0] = {0, 1};
    struct Case {
        int vek, nvk;
        char mark;
        bool listed;
    };
    // Slots 1 and 2 look up the two entries set above: 0 lets the imaginary lines through, 1 holds
    // them back. Slot 0 lists them too. For slot -1 the mark Y is not enough while Nvk is 2; the
    // lines appear with Nvk -4.
    const Case cases[] = {{0, 2, 'N', true},   {1, 2, 'N', true},   {2, 2, 'N', false},
                          {-1, 2, 'Y', false}, {-1, 2, 'N', false}, {-1, -4, 'Y', true}};
    for (const Case &c : cases) {
        lkrn_test::open_run_units();
        t::Vek[0] = c.vek;
        t::Propagation_Vectors[0].Nvk = c.nvk;
        t::Propagation_Vectors[0].Mark = c.mark;
        run(true, false);
        EXPECT_EQ(lkrn_test::unit_contents(7).find("-> Imaginary components") != std::string::npos,
                  c.listed)
            << c.vek << " " << c.nvk << " " << c.mark;
    }
}

// Phase 3 carries the symmetry mode and phase 4 is the magnetic phase that borrows its positions;
// both atoms are named Fe1. The tag must end after its number, so magph31 in the name of phase 3
// does not count as magph3 and phase 4 keeps its zeros.
TEST_F(Magnetic_Results_Test, PartnerTagLendsDisplacedPositions) {
    t::Nph = 4;
    for (int ph = 1; ph <= 3; ++ph)
        phase(ph, 0, 1);
    phase(3, 6, 1);
    phase(4, 1, 1);
    t::Atom[2] = "Fe1";
    t::Atom[3] = "Fe1";
    t::N_t[3] = 1;
    value(3, 1, 0.1f);
    value(3, 2, 0.2f);
    value(3, 3, 0.3f);
    t::Symmetry_Modes_Present = true;
    t::N_vector_modes.fill(0);
    t::N_vector_modes[2] = 1;
    t::Mode_Vector_Table.rows = 1;
    t::Mode_Vector_Table.phases = 4;
    t::Mode_Vector_Table.records.assign(4, {});
    // The displacement is the amplitude 2.0 set below, times 0.5, times the vector: 0.02, 0 and
    // -0.04. Added to 0.1, 0.2 and 0.3 this gives the expected 0.12, 0.2 and 0.26.
    t::Mode_Vector_Table.at(1, 3) = {1, "Fe1", "GM1", 0.5f, 0.02f, 0.0f, -0.04f};
    t::Phase_Param_Table.value(3, t::Fixed_Phase_Slots + 1, 1) = 2.0f;
    for (const char *name : {"Mode phase magph3 x", "Mode phase magph31"}) {
        t::Phase_Header[2].Name = name;
        // The positions go back to 0 for each name, or the second pass would still hold what the
        // first one lent.
        value(4, 1, 0.0f);
        value(4, 2, 0.0f);
        value(4, 3, 0.0f);
        run(false, false, 4, 0, 3);
        const bool lent = std::string(name).find("magph31") == std::string::npos;
        EXPECT_NEAR(value(4, 1), lent ? 0.12f : 0.0f, 1e-6f) << name;
        EXPECT_NEAR(value(4, 2), lent ? 0.2f : 0.0f, 1e-6f) << name;
        EXPECT_NEAR(value(4, 3), lent ? 0.26f : 0.0f, 1e-6f) << name;
    }
}

TEST_F(Magnetic_Results_Test, CartesianLinesRecordsAndCaps) {
    t::Rpa = 1;
    value(1, 6, 3.0f);
    refine(1, 6, 1, 0.0f, 0.05f);
    run(true, true);
    // Sigmas in brackets count units of the last printed decimal: 0.05 shows as 50 beside the
    // components with three decimals and as 500 beside the moment with four.
    EXPECT_TRUE(has_line(unit_lines(8), " Fe1      3.000( 50)   0.000(  0)   0.000(  0)    3.0000( "
                                        "500)    0.0000(   0)"));
    const auto rec = unit_lines(2);
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0], "MOMR Fe1      3.00000   0.00000   0.00000   3.00000   0.00000");
    EXPECT_EQ(rec[1], "SIGM        0.05000   0.00000   0.00000   0.05000   0.00000");
    EXPECT_TRUE(starts(unit_lines(7),
                       " Fe1       3.000  0.000  0.050   0.000  0.000  0.000   0.000  "
                       "0.000  0.000   3.0000   0.0500"));
    // sigma M 1.2 is capped; M 0 gives no division.
    for (const auto &[mx, sigma, shown] :
         {std::tuple{3.0f, 3.6f, " 3.0000(9999)"}, std::tuple{0.0f, 0.05f, "0.0000(   0)"}}) {
        // In the fourth decimal a sigma of 1 would already need five digits, so the field is
        // filled with 9999 instead of overflowing. For a zero moment the sigma would come from a
        // division by M, and 0 is shown.
        lkrn_test::open_run_units();
        value(1, 6, mx);
        refine(1, 6, 1, 0.0f, sigma);
        run(false, true);
        EXPECT_NE(lkrn_test::unit_contents(8).find(shown), std::string::npos) << mx;
    }
    // Phase_Atom_Level 2 without imaginary values: MI 0.
    t::Extra_Lines_Mark[0] = 2;
    lkrn_test::open_run_units();
    run(false, true);
    EXPECT_TRUE(has_line(unit_lines(8), "        0.000(  0)   0.000(  0)   0.000(  0)    0.0000(   "
                                        "0)-> Imag. components"));
    // Unit 2: the real record and its sigmas, then the imaginary ones.
    const auto rec2 = unit_lines(2);
    ASSERT_EQ(rec2.size(), 4u);
    EXPECT_EQ(rec2[0].substr(0, 5), "MOMR ");
    EXPECT_EQ(rec2[1].substr(0, 9), "SIGM     ");
    // The imaginary record holds four numbers, the real one above five.
    EXPECT_EQ(rec2[2], "MOMI Fe1      0.00000   0.00000   0.00000   0.00000");
    EXPECT_EQ(rec2[3], "SIGM        0.00000   0.00000   0.00000   0.00000");
}

TEST_F(Magnetic_Results_Test, CartesianMomentSigmaOnMonoclinicCellAgreesWithNumpy) {
    cell(1, {ref::Mono_Cell[0], ref::Mono_Cell[1], ref::Mono_Cell[2]},
         {ref::Mono_Cell[3], ref::Mono_Cell[4], ref::Mono_Cell[5]});
    for (int i = 0; i < 3; ++i) {
        value(1, 6 + i, ref::Cart_Input[i]);
        // refine ties the component to its parameter with variance 0, and the covariance row is
        // written after it, so the reference values are the ones that stand. All nine entries
        // matter, since on an oblique cell the moment mixes the components.
        refine(1, 6 + i, i + 1, 0.0f, 0.0f);
        for (int j = 0; j < 3; ++j)
            work().RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) =
                ref::Cart_Covariance[3 * i + j];
    }
    run(true, false);
    const auto out = unit_lines(7);
    const auto it = std::find_if(out.begin(), out.end(),
                                 [](const std::string &l) { return l.rfind(" Fe1 ", 0) == 0; });
    ASSERT_NE(it, out.end());
    // The fields at columns 75 and 84 hold the moment and its sigma with four decimals, which is
    // why the tolerance is wider than for values read from the tables.
    EXPECT_NEAR(std::stof(it->substr(75, 8)), ref::Cart_Moment[0], 1.5e-4f);
    EXPECT_NEAR(std::stof(it->substr(84, 8)), ref::Cart_Moment[1], 1.5e-4f);
}

TEST_F(Magnetic_Results_Test, SphericalComponentsAgainstCctbxAndNumpy) {
    // Hexagonal a 4, c 6: M 2 along the Cartesian y.
    cell(1, {4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 120.0f});
    const auto &hx = t::Phase_Cell_Type[0];
    // A zero covariance is enough here, as the hexagonal case checks values and not sigmas.
    const std::array<std::array<float, 3>, 3> none{};
    const mf::Components h =
        mf::Spherical_Components(2.0f, 90.0f, 90.0f, none, hx.cell, hx.Orth_Cr_cel);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(h.value[static_cast<std::size_t>(k)], ref::Hex_Components[k], 2e-5f);
    // Monoclinic: values and the propagated sigmas.
    cell(1, {ref::Mono_Cell[0], ref::Mono_Cell[1], ref::Mono_Cell[2]},
         {ref::Mono_Cell[3], ref::Mono_Cell[4], ref::Mono_Cell[5]});
    std::array<std::array<float, 3>, 3> V{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            V[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                ref::Sph_Covariance[3 * i + j];
    const auto &mc = t::Phase_Cell_Type[0];
    const mf::Components m = mf::Spherical_Components(
        ref::Sph_Input[0], ref::Sph_Input[1], ref::Sph_Input[2], V, mc.cell, mc.Orth_Cr_cel);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.value[static_cast<std::size_t>(k)], ref::Sph_Components[k], 2e-5f);
        EXPECT_NEAR(m.sigma[static_cast<std::size_t>(k)], ref::Sph_Sigmas[k], 2e-5f);
    }
}

TEST_F(Magnetic_Results_Test, SphericalSummaryRowAndRecordOrder) {
    phase(1, -1, 1);
    t::Rpa = 1;
    cell(1, {4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 120.0f});
    value(1, 6, 2.0f);
    value(1, 7, 90.0f);
    value(1, 8, 90.0f);
    value(1, 12, 0.25f);
    refine(1, 6, 1, 0.0f, 0.05f);
    refine(1, 7, 2, 0.0f, 1.5f);
    refine(1, 8, 3, 0.0f, 2.0f);
    // Printed in units of the fourth decimal, 0.00105 is about 10.5 and appears as 11.
    refine(1, 12, 4, 0.0f, 0.00105f);
    run(true, true, 1, 1);
    const auto sum = unit_lines(8);
    EXPECT_TRUE(has_line(sum, " Fe1       2.000( 0.050)   90.000( 1.500)   90.000( 2.000)    "
                              "0.2500(  11)"));
    // A moment of 2 along the Cartesian y needs 2 / cos(30) = 2.309 along b, and half of that,
    // 1.155, along a to cancel the x part of b.
    EXPECT_TRUE(starts(sum, "         1.155("));
    const auto rec = unit_lines(2);
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].substr(0, 15), "SPHR Fe1      2");
    EXPECT_EQ(rec[1].substr(0, 9), "SIGM     ");
}

// The refined values have shift 0, so whatever changes is the work of the constraint that keeps
// the imaginary vector perpendicular to the real one. Kinds 7 and 8 are phi and theta of the real
// vector, 10 and 11 those of the imaginary one.
TEST_F(Magnetic_Results_Test, HelicalConstraints) {
    // Spherical: theta_r 10, theta_i 150.
    phase(1, -1, 1, 1);
    value(1, 7, 30.0f);
    value(1, 8, 10.0f);
    value(1, 11, 150.0f);
    refine(1, 7, 1, 0.0f, 0.1f);
    run(false, false, 1, 1);
    EXPECT_FLOAT_EQ(value(1, 10), 30.0f);
    // A vector perpendicular to one at theta 10 lies at most 10 degrees off the plane, so 150 is
    // pulled back to 90 + 10 = 100. There -cot(10) cot(100) is 1, the arc cosine is 0 and phi of
    // the imaginary vector equals the 30 of the real one.
    EXPECT_FLOAT_EQ(value(1, 11), 100.0f);
    // A cotangent at 0 degrees leaves the value.
    value(1, 8, 0.0f);
    value(1, 10, 7.0f);
    value(1, 11, 20.0f);
    run(false, false, 1, 1);
    EXPECT_FLOAT_EQ(value(1, 10), 7.0f);
    // -cot(20) cot(30) lies below -1: the arc cosine takes -1.
    value(1, 8, 20.0f);
    value(1, 11, 30.0f);
    run(false, false, 1, 1);
    EXPECT_FLOAT_EQ(value(1, 10), 30.0f + 180.0f);
    // Cartesian: the imaginary vector made orthogonal to the real one.
    phase(1, 1, 1, 1);
    cell(1, {ref::Mono_Cell[0], ref::Mono_Cell[1], ref::Mono_Cell[2]},
         {ref::Mono_Cell[3], ref::Mono_Cell[4], ref::Mono_Cell[5]});
    for (int k = 0; k < 3; ++k)
        value(1, 6 + k, ref::Helix_Real[k]);
    // Kind 11 is not set in this part and still holds an angle from the spherical runs, so a match
    // shows that it has been computed.
    value(1, 9, ref::Helix_Imag[0]);
    value(1, 10, ref::Helix_Imag[1]);
    refine(1, 8, 1, 0.0f, 0.1f);
    run(false, false);
    EXPECT_NEAR(value(1, 11), ref::Helix_Imag[2], 2e-5f);
}

TEST_F(Magnetic_Results_Test, CellAnglesFromTheFirstRefinedPatternElseTheOwnCell) {
    cell(1, {5.0f, 6.0f, 7.0f}, {90.0f, 104.5f, 90.0f});
    // Replaces the angle that cell() stored for the pattern, so that 100 and 104.5 tell which
    // store was read. With the pattern flag at 0 the pattern is passed over.
    t::Phase_Cell[0][0] = {5.0f, 6.0f, 7.0f, 90.0f, 100.0f, 90.0f};
    EXPECT_FLOAT_EQ(mf::Cell_Cosines(1)[1], std::cos(100.0f * 0.017453292519943295f));
    t::Pattern_Flag[0] = 0;
    EXPECT_FLOAT_EQ(mf::Cell_Cosines(1)[1], std::cos(104.5f * 0.017453292519943295f));
}

TEST_F(Magnetic_Results_Test, BasisCoefficientsUserParametersAndRestraints) {
    phase(1, 1, 1, 0, -2);
    t::Atom[0] = "Mn1";
    auto &sy = t::Phase_Symmetry[0];
    sy.N_Bas = 3;
    sy.Basis_Indicator = {0, 1, 0};
    value(1, 6, 1.2345f);
    value(1, 8, -0.5f);
    refine(1, 6, 1, 0.0f, 0.00026f);
    // The sigmas 0.00026 and 0.0012 are 2.6 and 12 units of the fourth decimal and print as 3 and
    // 12. The second coefficient has no parameter and shows 0.
    refine(1, 8, 2, 0.0f, 0.0012f);
    run(true, true);
    const auto sum = unit_lines(8);
    auto it = std::find(sum.begin(), sum.end(), "        C1:0    C2:1    C3:0  ");
    ASSERT_NE(it, sum.end());
    ASSERT_NE(it + 1, sum.end());
    EXPECT_EQ(*(it + 1), " ");
    EXPECT_TRUE(
        has_line(sum, "   Mn1    C1=   1.2345(   3) C2=   0.0000(   0) C3=  -0.5000(  12)"));
    sy.N_Bas = 0;
    sy.Basis_Indicator = {};

    phase(1, 5, 1);
    for (int k = 6; k <= 15; ++k)
        value(1, k, static_cast<float>(k));
    t::Phase_Header[0].Mom = 1;
    // Three observations with a mean weighted square of 0.5 make a sum of 1.5. Times Chi2 2.0 this
    // is SM = 3.0, and 3.0 / 150 gives the ratio 0.02.
    lkrn_restraint_sums::Phase_Restraint_Sums[0].Moments = {3, 0.5f, 0.25f};
    rg::Global_Chi2 = 2.0f;
    lkrn_cycle_state::Weighted_Residual_Total = 150.0f;
    lkrn_test::open_run_units();
    run(true, true);
    const auto out = unit_lines(7);
    EXPECT_TRUE(has_line(out, "              P15      dP15      sP15"));
    EXPECT_TRUE(starts(out, "          15.000000  0.000000  0.000000"));
    const auto s2 = unit_lines(8);
    EXPECT_TRUE(starts(s2, "            12.0000   13.0000   14.0000   15.0000"));
    for (const auto &lines : {out, s2}) {
        EXPECT_TRUE(has_line(lines, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =   0.300E+01"));
        EXPECT_TRUE(has_line(lines, "         Sum{W(Mobs-Mcal)**2}/ 3 =   0.500E+00     SM/S2 =   "
                                    "  0.02000"));
        EXPECT_TRUE(has_line(lines, "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 3}=    0.2500"));
    }
    // Both are global and not covered by the resets in the fixture's TearDown, so the test puts
    // them back.
    lkrn_cycle_state::Weighted_Residual_Total = 0.0f;
    t::Phase_Header[0].Mom = 0;
}

} // namespace
