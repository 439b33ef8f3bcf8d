// A move, its cost and its undo allocate nothing once the tables are built.
#include <gtest/gtest.h>

#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "search_support.h"
#include "tests/support/counting_new.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;

TEST(SearchAllocation, MovesAndCostsAllocateNothing) {
    reset_search_tables();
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
            obs.push_back({h, k, 1, 1.0f, 0.01f, 0.1f});
    set_reflections(obs);
    add_limit(1, 1, 0, 1, 0.1f, 1, "X_A1");
    refine_atom(1, 1, 1);
    refine_atom(2, 1, 1, -1.0f);
    const int last = Max_Refl, first = Max_Refl - static_cast<int>(obs.size()) + 1;
    lkrn_vec3::Mat3 G{};
    G(0, 0) = 1 / 25.0f;
    G(1, 1) = 1 / 36.0f;
    G(2, 2) = 1 / 49.0f;
    lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, last, first, G);
    std::vector<gs::Parameter_Places> where;
    gs::Locate_Search_Parameters(1, 1, 0, 3, 1, where);
    float cost = 0;
    gs::Simulated_Annealing_Cost(1, 1, 0, last, first, 16.0f, cost);
    lkrn_test_support::Allocations = 0;
    lkrn_test_support::Counting = true;
    for (int i = 0; i < 20; ++i) {
        float d = 0.01f;
        gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
        gs::Simulated_Annealing_Cost(1, 1, 0, last, first, 16.0f, cost);
        d = -d;
        gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
    }
    lkrn_test_support::Counting = false;
    EXPECT_EQ(lkrn_test_support::Allocations, 0);
}

} // namespace
