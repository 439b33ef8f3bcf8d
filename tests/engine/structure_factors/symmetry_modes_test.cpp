// Symmetry-mode phases: the displaced structure equals the nuclear structure
// factor of the moved atoms, amplitude derivatives are the coordinate
// derivatives times the polarisation (with the multiplier), refined
// coordinates keep theirs, and the prepared positions follow the mark.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

void clear_mode_marks() {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// P 21/c, two atoms with neutron lengths; modes are added by the tests.
void mode_phase() {
    clear_tables();
    set_phase_group(1, "P 21/c");
    set_phase_cell(1, {5.1f, 6.3f, 7.2f, 90, 103, 90});
    t::Phase_Header[0].Jbt = 6;
    t::Phase_Header[0].Nat = 2;
    add_neutron_species(1, 1, 0.945f);
    add_neutron_species(1, 2, 0.5803f);
    set_atom(1, {"Fe1", "", {0.1f, 0.23f, 0.31f}, 1, 0.4f, {}}, 1);
    set_atom(2, {"O1", "", {0.37f, 0.05f, 0.72f}, 1, 0.6f, {}}, 2);
    t::N_vector_modes[0] = 0;
    t::N_Amplitudes[0] = 0;
    t::Mode_Vector_Table = {};
}

void set_modes(const std::vector<t::Mode_Vector_Type> &v, const std::vector<float> &amp) {
    auto &tab = t::Mode_Vector_Table;
    tab.rows = static_cast<int>(v.size());
    tab.phases = 1;
    tab.records = v;
    t::N_vector_modes[0] = tab.rows;
    t::N_Amplitudes[0] = static_cast<int>(amp.size());
    for (std::size_t k = 0; k < amp.size(); ++k)
        t::Phase_Param_Table.value(1, 98 + static_cast<int>(k), 1) = amp[k];
}

void number_amplitude(int k, int np, float m) {
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 97 + k, 1)] = np;
    t::Phase_Param_Table.code(1, 97 + k, 1) = m;
}

float type6(const Vec3 &h) {
    float F2 = 0;
    sfac::Sf_Type6(1, 1, 1, t::Phase_Symmetry[0].Nsym, 2, 0, t::Phase_Symmetry[0].Cen, h,
                   ss_of(1, h), F2);
    return F2;
}

float mode_nuclear(const Vec3 &h) {
    float F2 = 0;
    sfac::Sf_Nuclear(1, 1, 1, t::Phase_Symmetry[0].Nsym, 2, 0, t::Phase_Symmetry[0].Cen, h,
                     ss_of(1, h), F2);
    return F2;
}

TEST(SymmetryModes, DisplacedAtomsAndAmplitudeDerivatives) {
    allocate_arrays();
    const Vec3 h{1, 2, -3};
    mode_phase();
    const float F_ref = mode_nuclear(h);
    // Amplitudes 0: the reference structure.
    set_modes({{1, "Fe1", "GM1", 1.0f, 0.05f, 0.0f, 0.0f}}, {0.0f});
    clear_mode_marks();
    EXPECT_EQ(type6(h), F_ref);
    // Amplitude 2 moves x by 2 * 0.05: Sf_Nuclear at x 0.2.
    set_modes({{1, "Fe1", "GM1", 1.0f, 0.05f, 0.0f, 0.0f}}, {2.0f});
    number_amplitude(1, 1, -0.5f);
    auto &at = t::Atom_Param_Table;
    auto &D = wa::Work_Arrays.DERIV;
    lkrn_run_globals::Refined_Parameter_Count = 1;
    D.fill(0.0f);
    clear_mode_marks();
    const float F_mode = type6(h);
    const float dA = D(0);
    // Sf_Nuclear at the moved position with x refined (multiplier 1).
    at.value(1, 1) = 0.2f;
    at.param_number(1, 1) = 1;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 1)] = 1.0f;
    D.fill(0.0f);
    const float F_moved = mode_nuclear(h);
    const float dx = D(0);
    at.param_number(1, 1) = 0;
    at.value(1, 1) = 0.1f;
    EXPECT_NEAR(F_mode, F_moved, 1e-6f * F_moved);
    EXPECT_NEAR(dA, -0.5f * 0.05f * dx, 1e-5f * std::abs(dx));
    ASSERT_GT(std::abs(dx), 1e-3f);
    // The positions of the atom table are untouched.
    EXPECT_EQ(at.value(1, 1), 0.1f);
    // Two records of the same mode add up: 0.03 and 0.02 act as 0.05.
    set_modes({{1, "Fe1", "GM1", 1.0f, 0.03f, 0.0f, 0.0f}, {1, "Fe1", "GM1", 2.0f, 0.01f, 0, 0}},
              {2.0f});
    D.fill(0.0f);
    clear_mode_marks();
    EXPECT_NEAR(type6(h), F_moved, 1e-6f * F_moved);
    EXPECT_NEAR(D(0), -0.5f * 0.05f * dx, 1e-5f * std::abs(dx));
    // A refined coordinate keeps its derivative; the amplitude gets nothing from it.
    at.param_number(1, 1) = 2;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 1)] = 1.0f;
    lkrn_run_globals::Refined_Parameter_Count = 2;
    D.fill(0.0f);
    clear_mode_marks();
    type6(h);
    EXPECT_EQ(D(0), 0.0f);
    EXPECT_NEAR(D(1), dx, 1e-5f * std::abs(dx));
    at.param_number(1, 1) = 0;
    lkrn_run_globals::Refined_Parameter_Count = 0;
    number_amplitude(1, 0, 0.0f);
    // The mark keeps the prepared positions until the amplitudes are said to change.
    t::Phase_Param_Table.value(1, 98, 1) = 0.0f;
    EXPECT_NEAR(type6(h), F_moved, 1e-6f * F_moved);
    sfac::Mode_Amplitudes_Changed(1);
    EXPECT_EQ(type6(h), F_ref);
}

// Every amplitude derivative against the central difference of the value,
// modes on both atoms and every coordinate; the second atom's z, which no
// mode moves, refined beside them.
TEST(SymmetryModes, AmplitudeDerivativesEqualCentralDifferences) {
    allocate_arrays();
    mode_phase();
    set_modes({{1, "Fe1", "GM1", 1.0f, 0.05f, -0.02f, 0.03f},
               {2, "O1", "GM2", 0.7f, -0.04f, 0.06f, 0.0f},
               {2, "Fe1", "GM2", 1.3f, 0.02f, 0.01f, -0.05f}},
              {0.8f, -1.1f});
    number_amplitude(1, 1, 1.0f);
    number_amplitude(2, 2, 0.5f);
    auto &at = t::Atom_Param_Table;
    at.param_number(2, 3) = 3;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(2, 3)] = 1.0f;
    const Vec3 h{2, 1, -3};
    lkrn_run_globals::Refined_Parameter_Count = 3;
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    clear_mode_marks();
    const float F0 = type6(h);
    const std::vector<float> got{D(0), D(1), D(2)};
    lkrn_run_globals::Refined_Parameter_Count = 0;
    auto central = [&](float &v, float d) {
        const float v0 = v;
        v = v0 + d;
        clear_mode_marks();
        const double fp = type6(h);
        v = v0 - d;
        clear_mode_marks();
        const double fm = type6(h);
        v = v0;
        return static_cast<float>((fp - fm) / (2.0 * d));
    };
    const float n1 = central(t::Phase_Param_Table.value(1, 98, 1), 2e-3f);
    const float n2 = 0.5f * central(t::Phase_Param_Table.value(1, 99, 1), 2e-3f);
    const float n3 = central(at.value(2, 3), 2e-4f);
    EXPECT_NEAR(got[0], n1, 3e-3f * (std::abs(n1) + F0));
    EXPECT_NEAR(got[1], n2, 3e-3f * (std::abs(n2) + F0));
    EXPECT_NEAR(got[2], n3, 3e-3f * (std::abs(n3) + F0));
    ASSERT_GT(std::abs(n1) + std::abs(n2), 1e-3f);
    at.param_number(2, 3) = 0;
    number_amplitude(1, 0, 0.0f);
    number_amplitude(2, 0, 0.0f);
}

} // namespace
