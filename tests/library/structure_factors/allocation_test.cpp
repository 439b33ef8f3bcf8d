// The calculations that run once per reflection or per trial move allocate nothing once their
// tables are set up: this binary counts every operator new while a counter is armed.

#include "tests/library/structure_factors/sf_test_util.h"
#include "tests/support/counting_new.h"

using lkrn_test_support::Allocations;
using lkrn_test_support::Counting;

namespace {

using namespace sf_test;

TEST(Allocation, NoneInTheHotLoops) {
    const Sf_Case &rc = case_named("pbso4_cu");
    const auto g = group(rc.group);
    auto atoms = atoms_of(rc);
    auto refs = refs_of(rc);
    sfac::Init_Structure_Factors(refs, atoms, g, rc.mode, lambda_of(rc));
    sfac::Calc_Structure_Factors(atoms, g, refs);
    const int list[] = {3};
    Allocations = 0;
    Counting = true;
    for (int i = 0; i < 5; ++i) {
        atoms.Atom[2].X[0] += 0.001f;
        sfac::Update_Structure_Factors(refs, atoms, g, list, 1, "CO");
        atoms.Atom[1].Biso += 0.01f;
        sfac::Calc_Structure_Factors(atoms, g, refs);
    }
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    sfac::Init_Hkl_Structure_Factor(atoms, "XRA", 1.5406f);
    std::vector<float> der(20, 0.0f);
    float f2 = 0.0f;
    sfac::Calc_Hkl_Structure_Factor("P", "X", {1, 2, 3}, 0.05f, atoms, g, f2, der);
    Allocations = 0;
    Counting = true;
    for (const auto &r : refs.Ref)
        sfac::Calc_Hkl_Structure_Factor("P", "X", r.H, r.S * r.S, atoms, g, f2, der);
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    // The counter counts (an optimised build may merge the two allocations
    // of a new vector into one).
    Counting = true;
    auto *p = new std::vector<float>(3);
    Counting = false;
    delete p;
    EXPECT_GE(Allocations, 1);
}

} // namespace
