// Places of the searched parameters, moves and their undo, the domain
// population constraint, the best-configuration store and the codewords.
#include <gtest/gtest.h>

#include "engine/global_opt/search_parameters.h"
#include "library/runtime/random_source.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;

// Checks indices and codewords as plain arithmetic, then runs the search moves on the engine
// tables. The table tests call reset_search_tables first, because the tables are global and keep
// what an earlier test left, and then enter limits lines and parameter numbers by hand.
// Locate_Search_Parameters turns those numbers into places, which Apply_Annealing_Shift needs to
// change the tables. Results are read back from the same tables.
TEST(PackedHkl, NegativeAndLargeIndicesDecodeBack) {
    const auto u = lkrn_packed_hkl::Unpack_Hkl(lkrn_packed_hkl::Pack_Hkl(-3, 5, 127, 0, 1));
    EXPECT_EQ(u.h, -3);
    EXPECT_EQ(u.k, 5);
    EXPECT_EQ(u.l, 127);
}

TEST(Codewords, RoundTripKeepsNumberAndMultiplier) {
    struct Case {
        int n;
        float m, c;
    };
    // A codeword is ten times the number plus the size of the multiplier, and the multiplier's
    // sign covers the whole: 7 with -1 gives -(70 + 1) = -71, and 3 with 0.5 gives 30.5.
    const Case cases[] = {{7, -1.0f, -71.0f}, {12, 1.0f, 121.0f}, {3, 0.5f, 30.5f}, {0, 0, 0}};
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(gs::Encode_Codeword(c.n, c.m), c.c);
        // Start values that no case expects, so a decode that leaves an output untouched fails,
        // also for codeword 0.
        int n = -1;
        float m = 9;
        gs::Decode_Codeword(c.c, n, m);
        EXPECT_EQ(n, c.n);
        EXPECT_FLOAT_EQ(m, c.m);
    }
}

// Two atoms' x tied with multipliers 1 and -1, the same number also on a
// phase slot, and a second parameter only on a phase slot.
TEST(SearchPlaces, AtomPlacesBeatPhasePlacesAndMovesUndo) {
    reset_search_tables();
    t::Phase_Header[0].Nat = 2;
    add_limit(1, 3, 0, 1, 0.1f, 0, "x_A");
    add_limit(2, 4, 0, 2, 0.1f, 0, "Scale");
    refine_atom(1, 1, 3, 1.0f);
    refine_atom(2, 1, 3, -1.0f);
    refine_phase_slot(1, 20, 3);
    refine_phase_slot(1, 1, 4, 0.5f);
    auto &at = t::Atom_Param_Table;
    at.value(1, 1) = 0.2f;
    at.value(2, 1) = 0.8f;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    std::vector<gs::Parameter_Places> where;
    gs::Locate_Search_Parameters(1, 1, 0, 2, 2, where);
    ASSERT_EQ(where.size(), 2u);
    EXPECT_EQ(where[0].kind, gs::Place_Kind::Atom);
    ASSERT_EQ(where[0].places.size(), 2u);
    // An atom place is coded as 65 times the atom plus the slot, here 66 and 131; the phase place
    // below is the bare slot.
    EXPECT_EQ(where[0].places[0].code, 65 * 1 + 1);
    EXPECT_EQ(where[0].places[1].code, 65 * 2 + 1);
    EXPECT_EQ(where[1].kind, gs::Place_Kind::Phase);
    EXPECT_EQ(where[1].places[0].code, 1);

    float d = 0.05f;
    EXPECT_FALSE(gs::Apply_Annealing_Shift(1, 1, where[0], false, d));
    // Each place moves by shift times multiplier, 0.2 + 0.05 and 0.8 - 0.05, so the tied sum stays
    // 1.
    EXPECT_FLOAT_EQ(at.value(1, 1), 0.25f);
    EXPECT_FLOAT_EQ(at.value(2, 1), 0.75f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 20, 1), 0.0f);
    // The undo is the same call with the sign turned. d is set anew because the call takes it by
    // reference and can shorten it.
    d = -0.05f;
    gs::Apply_Annealing_Shift(1, 1, where[0], false, d);
    EXPECT_FLOAT_EQ(at.value(1, 1), 0.2f);
    EXPECT_FLOAT_EQ(at.value(2, 1), 0.8f);
    d = 0.4f;
    gs::Apply_Annealing_Shift(1, 1, where[1], false, d);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 1, 1), 1.2f);

    // The common rule: the first place takes the value, the tied one follows.
    gs::Set_Search_Parameter(1, 1, 0, 2, 3, 0.3f);
    EXPECT_FLOAT_EQ(at.value(1, 1), 0.3f);
    EXPECT_FLOAT_EQ(at.value(2, 1), 0.7f);
}

TEST(SearchPlaces, RandomConfigurationKeepsTiesAndLimits) {
    reset_search_tables();
    lkrn_runtime::random_seed(std::array<int, 2>{5, 7});
    t::Phase_Header[0].Nat = 2;
    add_limit(1, 3, 0.1f, 0.4f, 0.1f, 0, "x_A");
    refine_atom(1, 1, 3, 1.0f);
    refine_atom(2, 1, 3, -1.0f);
    auto &at = t::Atom_Param_Table;
    at.value(1, 1) = 0.2f;
    at.value(2, 1) = 0.8f;
    for (int trial = 0; trial < 20; ++trial) {
        gs::Random_Configuration(1, 1, 0, 2);
        EXPECT_GE(at.value(1, 1), 0.1f);
        EXPECT_LE(at.value(1, 1), 0.4f);
        // Each draw starts from the values the last one left, so rounding can add up over the
        // trials; hence the tolerance.
        EXPECT_NEAR(at.value(1, 1) + at.value(2, 1), 1.0f, 1e-5f);
    }
}

// Two domains without chirality: the second population is the dependent one.
TEST(DomainPopulations, HalvedShiftAndRenormalisation) {
    reset_search_tables();
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 2;
    set.Pop[0][0] = 0.9f;
    set.Pop[1][0] = 0.1f;
    set.Pop_Code[0][0] = 1.0f;
    t::Domain_Population_Numbers[0][0][0] = 5;
    // The negative step marks a domain population: add_limit stores its size 0.1 and sets VX to 1.
    add_limit(1, 5, 0, 1, -0.1f, 0, "Pop1");
    std::vector<gs::Parameter_Places> where;
    gs::Locate_Search_Parameters(1, 1, 0, 0, 1, where);
    ASSERT_EQ(where[0].kind, gs::Place_Kind::Domain);
    float d = 0.3f;
    EXPECT_TRUE(gs::Apply_Annealing_Shift(1, 1, where[0], true, d));
    // Shifts of 0.3 and 0.15 would take the first population to 1.2 and 1.05, so the shift is
    // halved twice. d hands back the 0.075 really used, and the second population gets 1 - 0.975 =
    // 0.025.
    EXPECT_FLOAT_EQ(d, 0.075f);
    EXPECT_NEAR(set.Pop[1][0], 0.025f, 1e-6f);
    EXPECT_NEAR(set.Pop[0][0], 0.975f, 1e-6f);
    EXPECT_TRUE(gs::Populations_In_Range(1));
    set.Pop[1][0] = 1.5f;
    EXPECT_FALSE(gs::Populations_In_Range(1));

    set = {};
    set.Num_Domains = 1;
    set.Chirality = true;
    set.Pop[0] = {0.6f, 0.6f};
    // With chirality one domain has two populations, and both enter the sum: 0.6 / 1.2 = 0.5 each.
    gs::Renormalise_Populations(1);
    EXPECT_FLOAT_EQ(set.Pop[0][0], 0.5f);
    EXPECT_FLOAT_EQ(set.Pop[0][1], 0.5f);
}

// RF2 values 20, 10, 10, 30 into three places; the value of parameter 3
// marks which configuration went where.
TEST(BestStore, AscendingWithEqualValuesAfterTheStoredOne) {
    reset_search_tables();
    lkrn_test::install_capture_roles();
    t::Phase_Header[0].Nat = 1;
    add_limit(1, 3, 0, 1, 0.1f, 0, "x_A");
    refine_atom(1, 1, 3);
    gs::Reset_Phase_Solutions(1, 3, gs::Empty_Cost_Monte_Carlo);
    gs::Set_Insert_Title("TITLE");
    auto &sol = gs::Phase_Solutions(1);
    const float rf2[] = {20, 10, 10, 30};
    for (int trial = 1; trial <= 4; ++trial) {
        t::Atom_Param_Table.value(1, 1) = 0.1f * static_cast<float>(trial);
        // The first place with a strictly larger cost takes the configuration. The second 10
        // passes the equal 10 in place 1 and goes to place 2, and 30 finds no place.
        for (int k = 1; k <= 3; ++k)
            if (sol.Best_RF2_List[static_cast<std::size_t>(k - 1)] > rf2[trial - 1]) {
                gs::Store_Best_Configuration(1, k, trial, 1, 0, 1, rf2[trial - 1], 1);
                break;
            }
    }
    EXPECT_FLOAT_EQ(sol.Best_RF2_List[0], 10.0f);
    EXPECT_FLOAT_EQ(sol.Best_RF2_List[1], 10.0f);
    EXPECT_FLOAT_EQ(sol.Best_RF2_List[2], 20.0f);
    // The store is indexed by parameter number, 3, not by limits line. Trial 1 began in place 1
    // and was pushed down twice, so its 0.1 ends in place 3.
    EXPECT_FLOAT_EQ(sol.value(3, 1), 0.2f);
    EXPECT_FLOAT_EQ(sol.value(3, 2), 0.3f);
    EXPECT_FLOAT_EQ(sol.value(3, 3), 0.1f);
    const auto &m = lkrn_test::Captured_Messages;
    ASSERT_GE(m.size(), 9u);
    EXPECT_EQ(m[1], "TITLE");
    EXPECT_EQ(m[4], " => RF2-Factor for the best 1th solution:   20.000");
    EXPECT_EQ(m[5], "        3");
    EXPECT_EQ(m[6], "   0.1000");
    EXPECT_EQ(m[9], " -> Parameters of configuration no.: ");

    gs::Restore_Best_Configuration(1, 1, 0, 1);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.2f);

    // The RF2 line rounds to three decimals.
    gs::Reset_Phase_Solutions(1, 3, gs::Empty_Cost_Monte_Carlo);
    lkrn_test::Captured_Messages.clear();
    gs::Store_Best_Configuration(1, 1, 1, 1, 0, 1, 12.3456f, 1);
    ASSERT_GE(m.size(), 5u);
    EXPECT_EQ(m[4], " => RF2-Factor for the best 1th solution:   12.346");
}

} // namespace
