// Once the groups of a cycle are built, a reflection allocates nothing: this
// binary counts every operator new while a counter is armed.

#include <gtest/gtest.h>

#include "rb_support.h"
#include "tests/support/counting_new.h"

using lkrn_test_support::Allocations;
using lkrn_test_support::Counting;

namespace {

using namespace rb_test;

TEST(RigidBodyAllocation, NoneInTheReflectionLoop) {
    fresh_run();
    sf_test::add_neutron_species(1, 1, 0.66f);
    t::Dfpp[0][0] = 0.1f;
    set_phase(1, 0, {5, 6, 7, 90, 100, 90}, "P 1 21 1",
              {{"Fe", "C", {{1, 0.1f}, {13, 0.004f}, {16, 0.0003f}}},
               {"A1", "C", {{6, 1}, {7, 0.3f}, {12, 0.2f}, {9, 0.1f}}, 1},
               {"A2", "C", {{9, 1.2f}, {10, 0.3f}}, 1},
               {"T1", "C", {{6, 5.01f}, {8, 0.4f}, {12, 0.5f}}, 1},
               {"T2", "C", {{9, 1.1f}, {10, 0.9f}, {11, 0.3f}}, 0},
               {"S1", "C", {{6, 2.01f}, {16, 3.0f}}, 1},
               {"S2", "C", {{9, 0.7f}}, 1}});
    t::N_t[0] = 2;
    for (int a = 1; a <= 7; ++a)
        for (int s : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
            t::Atom_Param_Table.param_number(a, s) = 1 + (a * 16 + s) % 150;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] = 1.0f;
        }
    for (int m = 1; m <= 21; ++m)
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, 97 + m, 1)] = 150 + m % 40;
    lkrn_run_globals::Refined_Parameter_Count = 190;
    float F2 = 0;
    const Vec3 h0{1, 2, 3};
    // The first call of the cycle builds the groups and writes the .ort file.
    rb::Sf_Rigid_Body(1, 1, 1, 2, 7, 0, 1, h0, sf_test::ss_of(1, h0), F2);
    Allocations = 0;
    Counting = true;
    for (int k = 0; k < 20; ++k) {
        const Vec3 h{static_cast<float>(k % 5), static_cast<float>(1 + k % 3),
                     static_cast<float>(k - 10)};
        rb::Sf_Rigid_Body(1, 1, 1, 2, 7, 0, 1, h, sf_test::ss_of(1, h), F2);
        rb::Sf_Rigid_Body_Fast(1, 1, 1, 2, 7, 0, 1, h, sf_test::ss_of(1, h), F2);
    }
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(F2, 0.0f);
}

} // namespace
