// A move, its cost and its undo allocate nothing once the tables are built,
// for a nuclear, a magnetic (two domains) and a rigid-body phase; and a move
// changes the parameter tables at its own places only.
#include <gtest/gtest.h>

#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/run_globals.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/support/counting_new.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;

// Three atoms in P 21 21 21 and 16 reflections; x of atoms 1 and 2 tied as
// parameter 1 (multipliers 1 and -1), the scale as parameter 2.
void nuclear_phase() {
    reset_search_tables();
    lkrn_test::install_capture_roles();
    sf_test::set_phase_group(1, "P 21 21 21");
    sf_test::set_phase_cell(1, {5, 6, 7, 90, 90, 90});
    set_metric(1, 5, 6, 7);
    t::Phase_Header[0].Nat = 3;
    for (int a = 1; a <= 3; ++a) {
        sf_test::Atom_Model m;
        m.label = "A" + std::to_string(a);
        m.x = {0.1f * static_cast<float>(a), 0.2f, 0.3f};
        sf_test::set_atom(a, m, 1);
    }
    sf_test::add_neutron_species(1, 1, 0.5f);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    std::vector<Obs> obs;
    for (int h = 1; h <= 4; ++h)
        for (int k = 0; k <= 3; ++k)
            obs.push_back({h, k, 1, 1.0f, 0.01f, 0.1f * static_cast<float>(h)});
    set_reflections(obs);
    add_limit(1, 1, 0, 1, 0.1f, 1, "X_A1");
    refine_atom(1, 1, 1);
    refine_atom(2, 1, 1, -1.0f);
    add_limit(2, 2, 0, 5, 0.1f, 0, "Scale");
    refine_phase_slot(1, 1, 2);
}

// The same atoms as magnetic moments of a Jbt 1 phase with two domains.
void magnetic_search_phase() {
    nuclear_phase();
    auto &h = t::Phase_Header[0];
    h.Jbt = 1;
    auto &sy = t::Phase_Symmetry[0];
    sy.MagMat = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    t::Magnetic_Matrices[0] = {};
    for (int s = 0; s < sy.Nsym; ++s)
        t::Magnetic_Matrices[0].code[0][static_cast<std::size_t>(s)] = 1;
    t::Time_Reversal_Symbols[0].fill(1);
    t::Form_Factor_Tables[0][1] = {};
    t::Form_Factor_Tables[0][1].f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
    for (int a = 1; a <= 3; ++a) {
        const auto i = static_cast<std::size_t>(a - 1);
        t::N_t[i] = 1;
        t::Mag[i] = 1;
        t::Species_Index[0][i][1] = 2;
        t::Atom_Param_Table.value(a, 6) = 1.0f;
        t::Atom_Param_Table.value(a, 8) = 0.5f;
    }
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 2;
    set.Rot[0] = lkrn_vec3::Mat3i{1, 0, 0, 0, 1, 0, 0, 0, 1};
    set.Rot[1] = lkrn_vec3::Mat3i{0, -1, 0, 1, 0, 0, 0, 0, 1};
    set.Pop[0][0] = 0.7f;
    set.Pop[1][0] = 0.3f;
}

// A free atom and a rigid group of two (A1, A2) at Cartesian internal
// coordinates; parameter 1 is the group's origin x (slot 12 of A1).
void rigid_search_phase() {
    nuclear_phase();
    t::Phase_Header[0].Jbt = 4;
    auto &at = t::Atom_Param_Table;
    at.param_number(2, 1) = 0;
    at.param_number(1, 1) = 0;
    t::Atom[0] = "A1";
    t::Atom[1] = "A2";
    t::Atom[2] = "O";
    for (int a = 1; a <= 2; ++a) {
        t::KIND[static_cast<std::size_t>(a - 1)] = 1;
        at.value(a, 9) = a == 1 ? 0.0f : 1.2f;
        at.value(a, 10) = a == 1 ? 0.0f : 0.4f;
        at.value(a, 11) = 0.0f;
    }
    at.value(1, 6) = 1.0f;
    at.value(1, 7) = 0.3f;
    at.value(1, 8) = 0.2f;
    at.value(1, 15) = 0.1f;
    for (int k = 12; k <= 14; ++k)
        at.value(1, k) = 0.25f;
    refine_atom(1, 12, 1);
    t::KIND[2] = 0;
    lkrn_rigid_bodies::Ort_Written = true;
    lkrn_rigid_bodies::Banner_Written = true;
    t::Job[0] = 2;
}

TEST(SearchAllocation, MovesAndCostsAllocateNothing) {
    struct Case {
        const char *kind;
        void (*build)();
    };
    const Case cases[] = {{"nuclear", nuclear_phase},
                          {"magnetic, two domains", magnetic_search_phase},
                          {"rigid body", rigid_search_phase}};
    for (const Case &c : cases) {
        c.build();
        const int last = Max_Refl, first = Max_Refl - t::Nref_Int[0][0] + 1;
        lkrn_vec3::Mat3 G{};
        G(0, 0) = 1 / 25.0f;
        G(1, 1) = 1 / 36.0f;
        G(2, 2) = 1 / 49.0f;
        lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, last, first, G);
        std::vector<gs::Parameter_Places> where;
        gs::Locate_Search_Parameters(1, 1, 0, 3, 1, where);
        ASSERT_EQ(where[0].kind, gs::Place_Kind::Atom) << c.kind;
        auto &cycle = lkrn_run_globals::Cycle_Number;
        cycle = 1;
        float cost = 0, before = 0;
        gs::Simulated_Annealing_Cost(1, 1, 0, last, first, 16.0f, before);
        lkrn_test_support::Allocations = 0;
        lkrn_test_support::Counting = true;
        bool moved = false;
        for (int i = 0; i < 20; ++i) {
            // A new cycle per evaluation, as in the annealing: groups rebuild.
            ++cycle;
            float d = 0.01f;
            gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
            gs::Simulated_Annealing_Cost(1, 1, 0, last, first, 16.0f, cost);
            moved = moved || cost != before;
            d = -d;
            gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
        }
        lkrn_test_support::Counting = false;
        EXPECT_EQ(lkrn_test_support::Allocations, 0) << c.kind;
        // The cost saw the moves (the tables are live, not a stale copy).
        EXPECT_TRUE(moved) << c.kind;
    }
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    t::Magnetic_Domain_Set[0] = {};
}

// Every value of the atom and phase tables is compared before and after a
// move: only the move's own places change, and the undo restores all.
TEST(SearchAllocation, AMoveTouchesOnlyItsOwnPlaces) {
    nuclear_phase();
    std::vector<gs::Parameter_Places> where;
    gs::Locate_Search_Parameters(1, 1, 0, 3, 2, where);
    auto &atoms = t::Atom_Param_Table.values;
    auto &phase = t::Phase_Param_Table.values;
    auto changed = [](const auto &now, const auto &then) {
        std::vector<std::size_t> v;
        for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] != then[i])
                v.push_back(i);
        return v;
    };
    using Index = std::vector<std::size_t>;
    const Index x_places{t::Atom_Param_Table_Type::index(1, 1),
                         t::Atom_Param_Table_Type::index(2, 1)};
    const Index scale_place{t::Phase_Param_Table_Type::index(1, 1, 1)};
    struct Case {
        int parameter;
        Index atoms, phase;
    };
    for (const Case &c : {Case{1, x_places, {}}, Case{2, {}, scale_place}}) {
        const auto atoms0 = atoms;
        const auto phase0 = phase;
        float d = 0.05f;
        gs::Apply_Annealing_Shift(1, 1, where[static_cast<std::size_t>(c.parameter - 1)], false, d);
        EXPECT_EQ(changed(atoms, atoms0), c.atoms) << c.parameter;
        EXPECT_EQ(changed(phase, phase0), c.phase) << c.parameter;
        d = -d;
        gs::Apply_Annealing_Shift(1, 1, where[static_cast<std::size_t>(c.parameter - 1)], false, d);
        for (const std::size_t i : c.atoms)
            EXPECT_NEAR(atoms[i], atoms0[i], 1e-6f);
        for (const std::size_t i : c.phase)
            EXPECT_NEAR(phase[i], phase0[i], 1e-6f);
    }
}

} // namespace
