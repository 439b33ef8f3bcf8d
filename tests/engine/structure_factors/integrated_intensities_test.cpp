// The integrated-intensity driver (dispatch, domains, chirality, the BK store,
// the domain line) and the least-squares pass (weights, groups, the twin and
// lambda/2 forms, the NaCl scale against SHELXL's list).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../support/capture_roles.h"
#include "engine/model/run_dimensions.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

// MaxPOINT is twice MaxREFLX, which leaves a block of MaxREFLX rows at the end of BK for the
// per-reflection values that bk() reads.
void set_dimensions() {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.MaxREFLX = Max_Refl;
    d.MaxPOINT = 2 * Max_Refl;
}

// Reads the value stored for the 1-based reflection iref in the last MaxREFLX rows of BK. With the
// sizes of set_dimensions, reflection 1 is row Max_Refl.
float bk(int iref) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + iref - 1), 0);
}

// A magnetic phase (Jbt 1) whose moment (a, 0, b) gives F2 = c b^2 at h (1 0 0)
// with the identity and c a^2 with the domain (x,y,z) -> (z,x,y).
void two_domain_phase(float w_identity, float w_rotated) {
    // The tables are globals shared by the tests, so each setup starts by clearing them. The
    // preparation marks are zeroed as well, and tests that alter the phase between two driver
    // calls zero them again, so that no phase counts as already prepared.
    clear_tables();
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    set_phase_group(1, "P 1");
    set_phase_cell(1, {4, 4, 4, 90, 90, 90});
    t::Phase_Header[0].Jbt = 1;
    t::Phase_Header[0].Nat = 1;
    t::Phase_Symmetry[0].Nsym = 1;
    t::Phase_Symmetry[0].Cen = 1;
    t::Phase_Symmetry[0].MagMat = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    t::Phase_Header[0].Isy = 0;
    t::Phase_Header[0].Hel = 0;
    t::Propagation_Vectors[0] = {};
    t::Magnetic_Matrices[0].code[0][0] = 1;
    t::Time_Reversal_Symbols[0].fill(1);
    auto &rec = t::Form_Factor_Tables[0][0];
    rec = {};
    rec.f[6] = 1.0f;
    set_atom(1, {"M1", "", {0, 0, 0}, 1, 0, {}}, 0);
    t::N_t[0] = 1;
    t::Mag[0] = 1;
    t::Species_Index[0][0][1] = 1;
    const float c = 0.269542f * 0.269542f;
    auto &at = t::Atom_Param_Table;
    // The weights are turned back into moment components, so the arguments are the F2 values
    // themselves. For (10, 4) the x component is sqrt(4 / c), about 7.42, and the z component
    // sqrt(10 / c), about 11.73.
    at.value(1, 6) = std::sqrt(w_rotated / c);
    at.value(1, 8) = std::sqrt(w_identity / c);
    auto &set = t::Magnetic_Domain_Set[0];
    set = {};
    t::Magnetic_Domain_Par[0] = {};
    // Only the moment perpendicular to h scatters. With h along x the identity leaves the z
    // component b, while the rotation turns (a, 0, b) into (b, a, 0) and leaves a.
    set.Rot[0] = Mat3i{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    set.Rot[1] = Mat3i{{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}};
    // The slot is 1-based. Tests that want the phase without a domain set put 0 here after this
    // setup.
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    t::Chiral_Fraction_Switch[0] = false;
    t::Hkl[0] = 0;
}

// Runs the driver on phase 1 with the state as it stands. The default ss is 1 / (4 * 16) =
// 0.015625, which belongs to h = (1 0 0) in the cell of edge 4, so a different h needs its own ss.
float driver(int iref = 1, const Vec3 &h = {1, 0, 0}, float ss = 0.015625f) {
    // The start value -7 shows that the driver really writes its result, which matters where a
    // test expects 0.
    float F = -7;
    sfac::Calc_Structure_Factor(1, iref, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0,
                                t::Phase_Symmetry[0].Cen, {1, 0, 0}, h, ss, F);
    return F;
}

// Common setup of the driver and pass tests: arrays, dimensions and the message capture are
// renewed before each test, while the phase tables are left to the setup functions.
class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        allocate_arrays();
        set_dimensions();
        lkrn_test::install_capture_roles();
    }
};

TEST_F(Driver, DomainsPopulationsAndTheirDerivatives) {
    two_domain_phase(10, 4);
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 2;
    // The second entry of a population belongs to the other chirality and stays 0 here. The sum is
    // 0.7 * 10 + 0.3 * 4 = 8.2.
    set.Pop[0] = {0.7f, 0};
    set.Pop[1] = {0.3f, 0};
    // These values are 1-based parameter numbers, so parameter 5 lands in D(4) and parameter 6 in
    // D(5). The derivative of the first population is 10 - 4 = 6, because raising it lowers the
    // last one by the same amount.
    t::Magnetic_Domain_Par[0][0] = {5.0f, 0};
    t::Magnetic_Domain_Par[0][1] = {6.0f, 0};
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    lkrn_run_globals::Refined_Parameter_Count = 6;
    t::No_Refined_Atom_Params[0] = true;
    EXPECT_NEAR(driver(), 8.2f, 2e-5f);
    EXPECT_NEAR(sfac::Domain_F2()[0][0], 10.0f, 2e-5f);
    EXPECT_NEAR(sfac::Domain_F2()[1][0], 4.0f, 2e-5f);
    EXPECT_NEAR(D(4), 6.0f, 2e-5f); // the last population is the dependent one
    EXPECT_EQ(D(5), 0.0f);
    EXPECT_NEAR(bk(1), 8.2f, 2e-5f);

    // One domain with chirality: W1(1) - W2(1); the moment has no imaginary
    // part, so both evaluations agree.
    set.Num_Domains = 1;
    set.Chirality = true;
    // With a single domain the two chiralities share the population, and the second one takes the
    // role of the dependent fraction. Parameter 5 therefore gets the difference of the two
    // evaluations.
    set.Pop[0] = {0.6f, 0.4f};
    // This component is parallel to h, so it drops out of the part perpendicular to h that
    // scatters.
    t::Atom_Param_Table.value(1, 9) = 2.0f; // an imaginary part along x
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    D.fill(0.0f);
    const float F = driver();
    const auto &W = sfac::Domain_F2();
    // The expectation is built from the stored per-domain values, so it checks the weighting and
    // not the size of the two evaluations.
    EXPECT_NEAR(F, 0.6f * W[0][0] + 0.4f * W[0][1], 1e-5f);
    EXPECT_NEAR(D(4), W[0][0] - W[0][1], 1e-5f);

    // A set without domains gives 0 and no derivative.
    set.Num_Domains = 0;
    // D(4) was written by the previous call, so it has to be cleared before a 0 there can show
    // that no derivative was added.
    D.fill(0.0f);
    EXPECT_EQ(driver(), 0.0f);
    EXPECT_EQ(D(4), 0.0f);
}

TEST_F(Driver, ChiralFractionWithoutDomains) {
    two_domain_phase(10, 4);
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    t::Chiral_Fraction_Switch[0] = true;
    // A refined phase parameter needs three entries: its value, its 1-based number and its
    // multiplier. Number 3 makes the derivative appear in D(2).
    t::Phase_Param_Table.value(1, 39, 1) = 0.25f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 39, 1)] = 3;
    t::Phase_Param_Table.code(1, 39, 1) = 1.0f; // its multiplier
    lkrn_run_globals::Refined_Parameter_Count = 3;
    t::No_Refined_Atom_Params[0] = true;
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    // Without an imaginary part both chiralities give the plain value.
    EXPECT_NEAR(driver(), 10.0f, 2e-5f);
    // The fraction weights two equal values, 0.25 * 10 + 0.75 * 10 = 10, and its derivative is
    // their difference, 0.
    EXPECT_NEAR(D(2), 0.0f, 1e-5f);
    // The number and multiplier are taken back because the phase table is global and would keep
    // this parameter refined for later tests.
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 39, 1)] = 0;
    t::Phase_Param_Table.code(1, 39, 1) = 0.0f; // its multiplier
}

TEST_F(Driver, PhaseTypesWithoutStructureFactor) {
    two_domain_phase(10, 4);
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    // Each of these types must write 0 over the start value of driver() and return normally.
    for (int jbt : {-4, 2, -3, 7}) {
        t::Phase_Header[0].Jbt = jbt;
        EXPECT_EQ(driver(), 0.0f) << jbt;
    }
}

TEST_F(Driver, CrystalAndMagneticPhaseOnFundamentalsAndSatellites) {
    two_domain_phase(10, 4);
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    t::Phase_Header[0].Jbt = 10;
    add_neutron_species(1, 2, 2.0f);
    // Index 0 names the nuclear species and index 1 the magnetic one set by two_domain_phase. The
    // two parts can thus be told apart: 2 * 2 = 4 for the nuclear one, 10 for the magnetic one.
    t::Species_Index[0][0][0] = 2;
    auto &ra = wa::Reflection_Arrays;
    // Fundamental, no magnetic contribution asked (Nvk 0 but MagMat 0).
    t::Phase_Symmetry[0].MagMat = 0;
    ra.ICOD(0, 0) = 1;
    EXPECT_NEAR(driver(), 4.0f, 1e-5f); // b^2
    // With code 0 the reflection gets no nuclear part, and as the magnetic part is off too, the
    // total is 0.
    ra.ICOD(0, 0) = 0;
    EXPECT_EQ(driver(), 0.0f);
    // With the magnetic part: N + M, M kept in BK.
    t::Phase_Symmetry[0].MagMat = 1;
    ra.ICOD(0, 0) = 1;
    // The driver returns the sum 4 + 10, while BK holds the magnetic share alone, so a caller can
    // separate the two.
    EXPECT_NEAR(driver(), 14.0f, 1e-4f);
    EXPECT_NEAR(bk(1), 10.0f, 1e-4f);
    // A satellite: the magnetic evaluation only.
    ra.IHKL(0, 0) = 1;
    t::Propagation_Vectors[0].Nvk = 1;
    t::Propagation_Vectors[0].k = {Vec3{0.5f, 0, 0}};
    // The vectors k = (1/2 0 0) and -k differ by the reciprocal lattice vector (1 0 0), hence the
    // flag for their equivalence.
    t::Minus_K_Equivalent[0] = {1};
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    // The nuclear 4 must be missing here although the code is still 1.
    EXPECT_NEAR(driver(), 10.0f, 1e-4f);
}

TEST_F(Driver, DomainLineRevertsAfterFortyEightValues) {
    two_domain_phase(10, 4);
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 24;
    set.Chirality = true;
    // Twenty-four domains with two chiralities give 48 values. All rotations are the identity, so
    // each value is 10, and populations of 1/48 keep their sum at 1.
    for (int d = 0; d < 24; ++d) {
        set.Rot[static_cast<std::size_t>(d)] = Mat3i{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
        set.Pop[static_cast<std::size_t>(d)] = {1.0f / 48, 1.0f / 48};
    }
    const auto file = std::filesystem::temp_directory_path() / "sf_test_mdom.hkl";
    ASSERT_EQ(lkrn_runtime::open_unit(sfac::Domain_Contribution_Unit, file.string()), 0);
    // The domain line is written for this Hkl value; two_domain_phase sets it to 0, so it has to
    // be set after that call.
    t::Hkl[0] = 10;
    lkrn_run_globals::Cycle_Number = 1;
    driver(1, {1, 0, 0});
    lkrn_run_globals::Cycle_Number = 2;
    driver(1, {1, 0, 0}); // only in the first cycle
    // The unit is closed before the file is read back, so that all records are on disk.
    lkrn_runtime::close_unit(sfac::Domain_Contribution_Unit);
    lkrn_run_globals::Cycle_Number = 0;
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    std::filesystem::remove(file);
    // 3 + 1 + 48 values: the first record takes 3 + 48, the last value goes
    // to a new record under F7.2.
    ASSERT_EQ(lines.size(), 2u);
    // The first record is three fields of 7 characters and 48 of 10, that is 21 + 480. When the
    // format runs out, it starts again on a new record with its first field, which prints the last
    // value with width 7 and two decimals.
    EXPECT_EQ(lines[0].size(), 21u + 480u);
    EXPECT_EQ(lines[0].substr(0, 31), "   1.00   0.00   0.00   10.0000");
    EXPECT_EQ(lines[1], "  10.00");
}

// --- the least-squares pass ---------------------------------------------------

// Phase 1: one neutron atom at the origin (b 10, Biso 1) in P 1; reflections
// (1 0 0), (0 1 0), (0 0 1) with metric A, B, C chosen so that F2 is f2[i].
void pass_phase(const std::array<float, 3> &f2, const std::array<float, 3> &fobs,
                const std::array<float, 3> &sig) {
    // Each f2 must lie above 0 and not above 100: at 0 the logarithm below diverges, and above 100
    // ss would turn negative. The function sets up a complete one-phase pass, so tests change
    // single settings only after calling it.
    clear_tables();
    set_phase_group(1, "P 1");
    t::Nph = 1;
    t::Phase_Header[0].Jbt = 0;
    t::Phase_Header[0].Nat = 1;
    t::Phase_Symmetry[0].Nsym = 1;
    t::Phase_Symmetry[0].Cen = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    add_neutron_species(1, 1, 10.0f);
    set_atom(1, {"A", "", {0, 0, 0}, 1, 1.0f, {}}, 1);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Nref_Int[0][0] = 3;
    t::N_Sigma[0][0] = 0;
    t::Sigma_Scaling[0][0] = 0;
    t::Weight_Factor[0][0] = 1;
    t::W_PAT[0] = 1;
    t::Iwg[0] = 0;
    t::Phase_Header[0].N_Domains = 0;
    // Clearing all 40 slots keeps a twin fraction (slot 2) or a lambda/2 fraction (slot 35) of an
    // earlier test out of this pass.
    for (int s = 1; s <= 40; ++s) {
        t::Phase_Param_Table.value(1, s, 1) = 0;
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
        t::Phase_Param_Table.code(1, s, 1) = 0.0f; // its multiplier
    }
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f; // scale 1
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 1, 1)] = 1;
    t::Phase_Param_Table.code(1, 1, 1) = 1.0f; // its multiplier
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    const std::array<std::array<int, 3>, 3> hkl{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Processing runs from the last index down: observation i at MaxREFLX - i.
    for (int i = 0; i < 3; ++i) {
        const auto ri = static_cast<std::size_t>(Max_Refl - 1 - i);
        const auto &m = hkl[static_cast<std::size_t>(i)];
        // The indices are packed in base 256 with an offset of 128, so each must lie in -128..127.
        // (1 0 0) becomes 129 * 65536 + 128 * 256 + 128 = 8487040.
        ra.IREFS(ri, 0) = (m[0] + 128) * 65536 + (m[1] + 128) * 256 + (m[2] + 128);
        ra.IHKL(ri, 0) = 0;
        ra.ICOD(ri, 0) = 1;
        pa.IWW(ri, 0) = 0;
        ra.FOBS(ri, 0) = fobs[static_cast<std::size_t>(i)];
        ra.SIGM(ri, 0) = sig[static_cast<std::size_t>(i)];
        // F2 = 100 exp(-2 ss) = f2 gives ss, and 4 ss = A (B, C) for the axis.
        const double ss =
            -0.5 * std::log(static_cast<double>(f2[static_cast<std::size_t>(i)]) / 100.0);
        // Slots 6, 7 and 8 hold A, B and C. For f2 = 90, ss = -0.5 * ln(0.9) = 0.05268 and A =
        // 0.2107.
        t::Phase_Param_Table.value(1, 6 + i, 1) = static_cast<float>(4.0 * ss);
    }
    // The normal matrix and the right-hand side start from zero, so the sums asserted later belong
    // to one pass.
    wa::Work_Arrays.VX.fill(0.0f);
    wa::Work_Arrays.RJAC.assign(200, 200, 0.0f);
}

class Pass : public Driver {};

TEST_F(Pass, ScaleOnlyAgainstTheAnalyticLeastSquaresScale) {
    pass_phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
    sfac::Calc_Integrated_Intensities(1, 1);
    auto &W = wa::Work_Arrays;
    // The derivative with respect to the scale is the calculated F2 itself: 90^2 / 100 + 55^2 / 25
    // + 25^2 / 25 = 81 + 121 + 25 = 227. The right-hand side is 10 * 90 / 100 - 5 * 55 / 25 + 0 =
    // 9 - 11 = -2.
    EXPECT_NEAR(W.RJAC(0, 0), 227.0f, 1e-3f);
    EXPECT_NEAR(W.VX(0), -2.0f, 1e-4f);
    // shift = 225/227 - 1
    EXPECT_NEAR(W.VX(0) / W.RJAC(0, 0), 225.0 / 227.0 - 1.0, 1e-6);
    EXPECT_NEAR(wa::Reflection_Arrays.FF(Max_Refl - 1, 0), 90.0f, 1e-3f);
    EXPECT_EQ(wa::Reflection_Arrays.CORR(Max_Refl - 1, 0), 1.0f);
    // Variances scaled by Chi2 only above 0.9.
    for (float scaling : {0.91f, 0.9f}) {
        // The setup resets Sigma_Scaling and the sums, so it runs first in each round. With Chi2 =
        // 4 the variances grow fourfold and both sums shrink to a quarter, 227 / 4 = 56.75;
        // exactly 0.9 leaves them alone.
        pass_phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
        t::Sigma_Scaling[0][0] = scaling;
        t::Chi2_Intens[0][0] = 4.0f;
        sfac::Calc_Integrated_Intensities(1, 1);
        EXPECT_NEAR(W.RJAC(0, 0), scaling > 0.9f ? 56.75f : 227.0f, 1e-3f);
        EXPECT_NEAR(W.VX(0), scaling > 0.9f ? -0.5f : -2.0f, 1e-4f);
    }
}

TEST_F(Pass, GroupsOfObservations) {
    // FOBS -1, -1, 150 in processing order: one observation of 50 + 40 + 55 for the F^2 of
    // a twinned crystal (iPow 1); a single crystal's (iPow 0) -1 are weak observations of
    // their own.
    auto &W = wa::Work_Arrays;
    for (int ipow : {0, 1}) {
        pass_phase({50, 40, 55}, {-1, -1, 150}, {10, 10, 10});
        // pass_phase does not touch this setting, so it is put back to 0 by hand after the loop.
        t::Int_Data_Type[0][0] = ipow;
        sfac::Calc_Integrated_Intensities(1, 1);
        // As one group the calculated values add up to 50 + 40 + 55 = 145, compared with 150. For
        // a single crystal the two observations of -1 add nothing to the sums, and only 55 is
        // left.
        const float calc = ipow == 0 ? 55.0f : 145.0f;
        EXPECT_NEAR(W.RJAC(0, 0), calc * calc / 100.0f, 2e-3f) << ipow;
        EXPECT_NEAR(W.VX(0), (150.0f - calc) * calc / 100.0f, 1e-3f) << ipow;
    }
    t::Int_Data_Type[0][0] = 0;
    // A weak observation drops the group built before it.
    pass_phase({50, 40, 55}, {-1, 3, 150}, {10, 10, 10});
    // At a limit of 1 sigma the 3 is weak, being below 1 * 10. Neither it nor the -1 before it
    // adds its calculated value to the 150, which is compared with 55 alone.
    t::N_Sigma[0][0] = 1;
    sfac::Calc_Integrated_Intensities(1, 1);
    EXPECT_NEAR(W.RJAC(0, 0), 55.0f * 55.0f / 100.0f, 1e-3f);
    EXPECT_NEAR(W.VX(0), 95.0f * 55.0f / 100.0f, 1e-3f);
    // Iwg 2: sigma^2 + 0.04 P^2 with P = (o + 2 calc) / 3.
    pass_phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
    t::Iwg[0] = 2;
    sfac::Calc_Integrated_Intensities(1, 1);
    double rj = 0;
    // The first observation gives P = (100 + 180) / 3 = 93.33 and a variance of 100 + 0.04 * 8711
    // = 448.4, so it contributes 8100 / 448.4 = 18.06. The weight depends on the calculated value,
    // which is why the scale stays at 1 here.
    for (auto [o, c, s] : {std::array<double, 3>{100, 90, 10}, {50, 55, 5}, {25, 25, 5}}) {
        const double P = (o + 2 * c) / 3;
        rj += c * c / (s * s + 0.04 * P * P);
    }
    EXPECT_NEAR(W.RJAC(0, 0), rj, 1e-4 * rj);
}

TEST_F(Pass, TwinDomainsAndHalfWavelength) {
    // Twin: one scale s0 = 2 and fractions f1 = 0.6, f2 = 1 - f1; observation
    // 1 of domain 2, observation 2 of domain 1.
    pass_phase({90, 55, 25}, {100, 50, -1}, {10, 5, 5});
    auto &ra = wa::Reflection_Arrays;
    t::Phase_Header[0].N_Domains = 2;
    t::Phase_Param_Table.value(1, 1, 1) = 2.0f;
    // With two domains slot 2 holds the first fraction and the second one follows as 1 - 0.6 =
    // 0.4. This is why the derivative by f1 is negative for an observation of domain 2.
    t::Phase_Param_Table.value(1, 2, 1) = 0.6f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 2, 1)] = 2;
    t::Phase_Param_Table.code(1, 2, 1) = 1.0f; // its multiplier
    // ICOD names the twin domain of a reflection in this pass, not a nuclear contribution.
    ra.ICOD(Max_Refl - 1, 0) = 2;
    ra.ICOD(Max_Refl - 2, 0) = 1;
    ra.ICOD(Max_Refl - 3, 0) = 0;
    ra.FOBS(Max_Refl - 3, 0) = 10; // closes nothing: code 0, calc 0
    sfac::Calc_Integrated_Intensities_Opt(1, 2);
    auto &W = wa::Work_Arrays;
    // obs 1: calc 2 * 0.4 * 90 = 72, d/ds0 = 36, d/df1 = -180;
    // obs 2: calc 2 * 0.6 * 55 = 66, d/ds0 = 33, d/df1 = 110.
    EXPECT_NEAR(W.RJAC(0, 0), 36.0f * 36 / 100 + 33.0f * 33 / 25, 1e-3f);
    EXPECT_NEAR(W.RJAC(0, 1), -36.0f * 180 / 100 + 33.0f * 110 / 25, 1e-3f);
    EXPECT_NEAR(W.RJAC(1, 1), 180.0f * 180 / 100 + 110.0f * 110 / 25, 1e-2f);
    EXPECT_EQ(W.RJAC(1, 0), 0.0f); // upper triangle only
    // The residuals are 100 - 72 = 28 and 50 - 66 = -16, each multiplied by its scale derivative
    // and divided by its variance.
    EXPECT_NEAR(W.VX(0), 28.0f * 36 / 100 - 16.0f * 33 / 25, 1e-3f);
    // A domain code above N_Domains, and no domains at all, stop naming the phase.
    pass_phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
    t::Phase_Header[0].N_Domains = 2;
    ra.ICOD(Max_Refl - 1, 0) = 3;
    // The stop arrives as an exception, and the text is read from the messages captured by the
    // fixture.
    EXPECT_THROW(sfac::Calc_Integrated_Intensities_Opt(1, 1), lkrn_runtime::Program_Stop);
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " Twin-domain code 3 above N_Domains = 2. Phase: 1");
    t::Phase_Header[0].N_Domains = 0;
    // The code 3 from the previous check is still in place, so the message about missing domains
    // has to come before the one about the code.
    EXPECT_THROW(sfac::Calc_Integrated_Intensities_Opt(1, 1), lkrn_runtime::Program_Stop);
    EXPECT_EQ(lkrn_test::Captured_Messages.back(),
              " Twin-domain fractions without domains (N_Domains = 0). Phase: 1");

    // lambda/2: x = 0.1 refined (parameter 2); observation 1 carries the
    // companion 2h, F2(2 0 0) = 100 exp(-8 ss) = 90^4 / 100^3.
    pass_phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
    t::Phase_Param_Table.value(1, 35, 1) = 0.1f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 35, 1)] = 2;
    t::Phase_Param_Table.code(1, 35, 1) = 1.0f; // its multiplier
    // Only observation 1 is marked for a companion, so the other two keep their plain calculated
    // values and contribute 121 and 25 as before.
    wa::Point_Arrays.IWW(Max_Refl - 1, 0) = 1;
    sfac::Calc_Integrated_Intensities(1, 2);
    // Doubling h multiplies ss by 4, so the companion is 100 * 0.9^4 = 65.61 and the first
    // calculated value becomes 90 + 0.1 * 65.61 = 96.561.
    const double f2c = std::pow(0.9, 4) * 100.0;
    // The companion sits below all phases' reflections, in this phase's block.
    EXPECT_NEAR(ra.FF(Max_Refl - 3 - 1 - 1, 0), f2c, 1e-3);
    const double calc1 = 90 + 0.1 * f2c;
    EXPECT_NEAR(W.RJAC(0, 0), calc1 * calc1 / 100 + 121 + 25, 1e-2);
    // At scale 1 the derivative by the lambda/2 fraction is the companion's F2 itself, and
    // observation 1 is the only one to contribute.
    EXPECT_NEAR(W.RJAC(1, 1), f2c * f2c / 100, 1e-3);
    EXPECT_NEAR(W.VX(1), (100 - calc1) * f2c / 100, 1e-3);
}

// The NaCl list of SHELXL: the scale shift from 1 and R1 at the new scale.
TEST_F(Pass, NaClScaleAgainstShelxl) {
    clear_tables();
    set_phase_group(1, "F m -3 m");
    const float a = 5.641087f;
    set_phase_cell(1, {a, a, a, 90, 90, 90});
    t::Nph = 1;
    t::Phase_Header[0].Nat = 2;
    add_xray_species(1, 1, "cl", 4);
    add_xray_species(1, 2, "na", 4);
    // Displacement parameters are converted with B = 8 pi^2 U.
    const float b_cl = 8.0f * 9.8696044f * 0.01793f, b_na = 8.0f * 9.8696044f * 0.02129f;
    // The occupancy is the site multiplicity over the order of the general position, 4 / 192 =
    // 1/48 for both atoms.
    set_atom(1, {"Cl1", "cl", {0, 0, 0}, 1.0f / 48.0f, b_cl, {}}, 1);
    set_atom(2, {"Na1", "na", {0.5f, 0, 0}, 1.0f / 48.0f, b_na, {}}, 2);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Weight_Factor[0][0] = 1;
    t::W_PAT[0] = 1;
    t::Iwg[0] = 0;
    t::N_Sigma[0][0] = 0;
    for (int s = 1; s <= 40; ++s) {
        t::Phase_Param_Table.value(1, s, 1) = 0;
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
        t::Phase_Param_Table.code(1, s, 1) = 0.0f; // its multiplier
    }
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 1, 1)] = 1;
    t::Phase_Param_Table.code(1, 1, 1) = 1.0f; // its multiplier
    // In a cubic cell A = B = C = 1 / a^2, and the other metric slots stay 0.
    const float g = 1.0f / (a * a);
    for (int i = 0; i < 3; ++i)
        t::Phase_Param_Table.value(1, 6 + i, 1) = g;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/single_crystal/NaCl.fcf");
    auto &ra = wa::Reflection_Arrays;
    std::string line;
    bool data = false;
    int n = 0;
    std::vector<double> fo2;
    while (std::getline(in, line)) {
        // This tag closes the list header, so rows are taken only after it. Lines that do not
        // start with six numbers are then skipped by the failed extraction.
        if (line.find("_refln_observed_status") != std::string::npos) {
            data = true;
            continue;
        }
        std::istringstream s(line);
        int h, k, l;
        double fc2, o, sg;
        if (!data || !(s >> h >> k >> l >> fc2 >> o >> sg))
            continue;
        // Reflections are stored from the top row down, in the same order as in pass_phase.
        const auto ri = static_cast<std::size_t>(Max_Refl - 1 - n);
        ra.IREFS(ri, 0) = (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
        ra.ICOD(ri, 0) = 1;
        ra.FOBS(ri, 0) = static_cast<float>(o);
        ra.SIGM(ri, 0) = static_cast<float>(sg);
        fo2.push_back(o);
        ++n;
    }
    // A missing or shortened data file ends the test here, before a pass over too few reflections
    // could give a misleading scale.
    ASSERT_EQ(n, 111);
    t::Nref_Int[0][0] = n;
    auto &W = wa::Work_Arrays;
    W.VX.fill(0.0f);
    W.RJAC.assign(200, 200, 0.0f);
    sfac::Calc_Integrated_Intensities(1, 1);
    // The scale is the only parameter and the calculated F2 is linear in it, so a single step from
    // 1 gives the least-squares scale.
    const double scale = 1.0 + W.VX(0) / W.RJAC(0, 0);
    EXPECT_NEAR(scale, 1.006, 0.0015);
    double num = 0, den = 0;
    for (int i = 0; i < n; ++i) {
        const auto ri = static_cast<std::size_t>(Max_Refl - 1 - i);
        // A measured F^2 can be negative; it counts as 0, since the square root would otherwise be
        // NaN and spoil both sums.
        const double fo = std::sqrt(std::max(fo2[static_cast<std::size_t>(i)], 0.0));
        // FF was calculated with the scale 1, so the new scale is applied here before the root is
        // taken.
        num += std::abs(fo - std::sqrt(scale * ra.FF(ri, 0)));
        den += fo;
    }
    EXPECT_LT(num / den, 0.0105);
}

} // namespace

namespace {

// No listed operators: F2 = 0 and Mhv = 0.
TEST_F(Driver, MagneticWithoutOperators) {
    two_domain_phase(10, 4);
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    // The start value -1 makes sure that the 0 is written and not just left over.
    float F2 = -1;
    sfac::Magnetic_Sf_Components(1, 1, 1, 0, 1, 0, 1, Vec3{1, 0, 0}, 0.015625f, F2);
    EXPECT_EQ(F2, 0.0f);
    EXPECT_EQ(wa::Reflection_Arrays.Mhv(2, 0), std::complex<float>(0, 0));
}

} // namespace

namespace {

// Every special description reaches its own routine: the driver's value equals
// the routine's, called directly on the same state.
TEST_F(Driver, SpecialDescriptionsReachTheirRoutines) {
    // Called before the driver and again before the direct routine, so that both start without any
    // phase marked as prepared.
    auto clear_marks = [] {
        for (auto &r : t::Phase_Preparation_Marks)
            r.fill(0);
    };
    auto &bf = t::Basis_Functions;
    const Vec3 h{1, 0, 0};
    const float ss = 0.015625f;
    struct Case {
        const char *what;
        int jbt, isy, hel;
        // The routine behind the description, called on the same tables; it returns what the
        // driver is expected to give.
        std::function<float()> direct;
    };
    const std::vector<Case> cases{
        {"basis functions", 1, -2, 0,
         [&] {
             float F = 0;
             sfac::Magnetic_Sf_Basis(1, 1, 1, 1, 1, 0, 1, h, ss, F);
             return F;
         }},
        {"plane amplitudes", 1, 0, 2,
         [&] {
             float F = 0;
             sfac::Magnetic_Sf_Mr_Mi(1, 1, 1, 1, 1, 0, 1, h, ss, F);
             return F;
         }},
        {"magnetic space group", 10, 2, 0,
         [&] {
             float F = 0, M = 0;
             sfac::Sf_Nuclear_Magnetic_Mode2(1, 1, 1, 1, 0, 1, h, ss, F, M);
             // BK still holds what the driver stored just before, so the direct call must come
             // after the driver. The driver returns the sum of both parts, which this routine
             // delivers separately.
             EXPECT_NEAR(bk(1), M, 1e-6f);
             return F + M;
         }},
        {"symmetry modes", 6, 0, 0,
         [&] {
             float F = 0;
             sfac::Sf_Type6(1, 1, 1, 1, 1, 0, 1, h, ss, F);
             return F;
         }},
        {"conical model", 5, 0, 0,
         [&] {
             float F = 0;
             sfac::Sf_Type5_P1(1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, h, ss, F);
             return F;
         }},
        {"modulated", 15, 0, 0,
         [&] {
             float F = 0;
             sfac::Sf_Commensurate_Modulated(1, 1, 1, 1, 1, 0, 1, h, ss, F);
             return F;
         }},
    };
    for (const Case &c : cases) {
        // The full setup runs for each case and resets what the previous one changed. It also sets
        // Jbt, Isy, Hel and the domain slot, so the case values have to follow it.
        two_domain_phase(10, 4);
        t::Phase_Commands[0].Domain_Set_Slot = 0;
        t::Phase_Header[0].Jbt = c.jbt;
        t::Phase_Header[0].Isy = c.isy;
        t::Phase_Header[0].Hel = c.hel;
        auto &sy = t::Phase_Symmetry[0];
        sy.N_Bas = 3;
        sy.Basis_Place = 0;
        sy.Basis_Indicator.fill(0);
        // The storage is sized and zeroed before it is indexed.
        bf.re.assign(bf.Entries, 0.0f);
        bf.im.assign(bf.Entries, 0.0f);
        // The three basis functions become the unit vectors along the axes, with no imaginary
        // part.
        for (int j = 1; j <= 3; ++j)
            bf.re[bf.index(j, j, 1, 1)] = 1.0f;
        sy.Magnetic_Group = {};
        // The group has the identity as its single operator, so Multip and both operator lists
        // have to agree on one entry.
        sy.Magnetic_Group.Multip = 1;
        sy.Magnetic_Group.SymOp = {sy.Space_Group.SymOp[0]};
        sy.Magnetic_Group.MSymOp = {{Mat3i{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}}, 1.0f}};
        add_neutron_species(1, 2, 0.945f);
        t::Species_Index[0][0][0] = 2;
        auto &at = t::Atom_Param_Table;
        at.value(1, 7) = 1.5f; // Mi, or the cone half-angle
        t::Propagation_Vectors[0].k = {Vec3{0.5f, 0, 0}};
        wa::Reflection_Arrays.IHKL(0, 0) = c.jbt == 10 ? 2 : 0;
        wa::Reflection_Arrays.ICOD(0, 0) = 1;
        clear_marks();
        const float F = driver(1, h, ss);
        clear_marks();
        const float ref = c.direct();
        // Two zeros would agree with each other, so the reference must be clearly nonzero for the
        // comparison to prove anything.
        EXPECT_GT(std::abs(ref), 1e-4f) << c.what;
        EXPECT_NEAR(F, ref, 1e-6f * std::abs(ref)) << c.what;
    }
}

} // namespace
