// |F|^2 of one Laue reflection by phase type: domains and their population
// derivatives, the chiral fraction, crystal-and-magnetic phases on
// fundamentals and satellites, and types without a routine.
#include <gtest/gtest.h>

#include <cmath>

#include "../structure_factors/sf_support.h"
#include "../support/capture_roles.h"
#include "engine/model/run_dimensions.h"
#include "engine/reflections/laue_structure_factor.h"

namespace {

using namespace sf_test;
namespace wa = lkrn_work_arrays;
namespace ls = lkrn_laue_structure_factor;

float bk(int iref) {
    const auto &d = lkrn_run_dimensions::Run_Dimensions;
    return wa::Point_Arrays.BK(static_cast<std::size_t>(d.MaxPOINT - d.MaxREFLX + iref - 1), 0);
}

// A magnetic phase (Jbt 1) with moment (a, 0, b): F2 = c b^2 at (1 0 0) with
// the identity, c a^2 with the domain (x,y,z) -> (z,x,y).
void magnetic_phase(float w_identity, float w_rotated) {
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
    t::Atom_Param_Table.value(1, 6) = std::sqrt(w_rotated / c);
    t::Atom_Param_Table.value(1, 8) = std::sqrt(w_identity / c);
    auto &set = t::Magnetic_Domain_Set[0];
    set = {};
    t::Magnetic_Domain_Par[0] = {};
    set.Rot[0] = Mat3i{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    set.Rot[1] = Mat3i{{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}};
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    t::Chiral_Fraction_Switch[0] = false;
    t::Time_Reversal_Flag[0] = false;
    t::Hkl[0] = 0;
    lkrn_run_globals::Refined_Parameter_Count = 6;
    t::No_Refined_Atom_Params[0] = true;
    wa::Work_Arrays.DERIV.fill(0.0f);
}

float laue_sf(int kv = 0, const Vec3 &h = {1, 0, 0}) {
    float F = -7;
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    ls::Laue_Structure_Factor(1, 1, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0,
                              t::Phase_Symmetry[0].Cen, {1, 0, 0}, h, 0.015625f, F, kv);
    return F;
}

class Laue_Sf : public ::testing::Test {
protected:
    void SetUp() override {
        allocate_arrays();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = Max_Refl;
        d.MaxPOINT = 2 * Max_Refl;
        lkrn_test::install_capture_roles();
    }
};

TEST_F(Laue_Sf, DomainsGiveTheirPopulationSumAndDifferences) {
    magnetic_phase(10, 4);
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 2;
    set.Pop[0] = {0.7f, 0};
    set.Pop[1] = {0.3f, 0};
    t::Magnetic_Domain_Par[0][0] = {5.0f, 0};
    t::Magnetic_Domain_Par[0][1] = {6.0f, 0};
    EXPECT_NEAR(laue_sf(), 0.7f * 10.0f + 0.3f * 4.0f, 2e-5f);
    auto &D = wa::Work_Arrays.DERIV;
    EXPECT_NEAR(D(4), 10.0f - 4.0f, 2e-5f); // a1 - a2 for the first population
    EXPECT_EQ(D(5), 0.0f);                  // the last one is the complement
    EXPECT_NEAR(bk(1), 8.2f, 2e-5f);
    EXPECT_EQ(ls::Domain_Mark, 'N');
}

TEST_F(Laue_Sf, ChiralFractionMixesTheTwoValuesWithTheirDifferenceAsDerivative) {
    magnetic_phase(10, 4);
    // This moment gives both chiralities one value: the mix and the
    // derivative (their difference) are checked, not a difference of values.
    t::Atom_Param_Table.value(1, 9) = 2.0f;
    t::Chiral_Fraction_Switch[0] = true;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 39, 1)] = 3;
    auto &D = wa::Work_Arrays.DERIV;
    float v[2], d[2];
    for (int c = 0; c < 2; ++c) {
        t::Phase_Param_Table.value(1, 39, 1) = static_cast<float>(c);
        D.fill(0.0f);
        v[c] = laue_sf();
        d[c] = D(2);
    }
    EXPECT_NEAR(d[0], v[1] - v[0], 1e-4f);
    EXPECT_NEAR(d[1], v[1] - v[0], 1e-4f);
    t::Phase_Param_Table.value(1, 39, 1) = 0.25f;
    EXPECT_NEAR(laue_sf(), 0.75f * v[0] + 0.25f * v[1], 1e-4f);
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 39, 1)] = 0;
    t::Phase_Param_Table.value(1, 39, 1) = 0.0f;
}

TEST_F(Laue_Sf, CrystalAndMagneticPhasesAndTypesWithoutRoutine) {
    magnetic_phase(10, 4);
    t::Phase_Header[0].Jbt = 10;
    add_neutron_species(1, 2, 2.0f);
    t::Species_Index[0][0][0] = 2;
    // No vectors, no matrices: the nuclear value, magnetic part 0.
    t::Phase_Symmetry[0].MagMat = 0;
    wa::Point_Arrays.BK.fill(5.0f);
    EXPECT_NEAR(laue_sf(), 4.0f, 1e-5f); // b^2
    EXPECT_EQ(bk(1), 0.0f);
    // A satellite: the magnetic value only.
    t::Phase_Symmetry[0].MagMat = 1;
    t::Propagation_Vectors[0].Nvk = 1;
    t::Propagation_Vectors[0].k = {Vec3{0.5f, 0, 0}};
    t::Minus_K_Equivalent[0] = {1};
    t::Phase_Header[0].Nvk = 1;
    EXPECT_NEAR(laue_sf(1), 10.0f, 1e-4f);
    EXPECT_NEAR(bk(1), 10.0f, 1e-4f);
    // Types the Laue path does not know: 0 and no derivative.
    for (int jbt : {2, 3, -4, 7}) {
        t::Phase_Header[0].Jbt = jbt;
        wa::Work_Arrays.DERIV.fill(0.0f);
        EXPECT_EQ(laue_sf(), 0.0f) << jbt;
        EXPECT_FALSE(ls::Laue_Phase_Type_Known(jbt));
    }
    EXPECT_TRUE(ls::Laue_Phase_Type_Known(-10));
    t::Phase_Header[0].Nvk = 0;
}

} // namespace
