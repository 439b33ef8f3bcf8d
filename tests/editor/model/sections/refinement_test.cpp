#include "editor/model/sections/refinement.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Refinement_Test = lkrn_test::Small_Model_Test;

// What did not read keeps the model's value; the Bragg exclusion overrides the stop entry,
// which otherwise is stored less one; weights outside the three radios keep the pattern's.
TEST_F(Refinement_Test, StoreKeepsWhatDidNotRead) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::NCY = 30;
    t::R_pr = 1.0f;
    t::Iwg(2) = 1;
    t::Ste(2) = 4;
    v::Refinement_Settings s = v::Load_Refinement();
    ASSERT_EQ(s.patterns.size(), 2u);
    EXPECT_EQ(s.patterns[1].weighting, 1);
    s.cycles.reset();
    s.eps = 0.2f;
    s.r_pr.reset();
    s.each_cycle = true;
    s.stop = 3;
    s.patterns[0] = {3, 2};
    s.patterns[1] = {std::nullopt, -1};
    v::Store_Refinement(s);
    EXPECT_EQ(t::NCY, 30);
    EXPECT_FLOAT_EQ(t::Eps, 0.2f);
    EXPECT_FLOAT_EQ(t::R_pr, 1.0f);
    EXPECT_EQ(t::Ias, 1);
    EXPECT_EQ(t::Dum, 2);
    EXPECT_EQ(t::Ste(1), 3);
    EXPECT_EQ(t::Iwg(1), 2);
    EXPECT_EQ(t::Ste(2), 4);
    EXPECT_EQ(t::Iwg(2), 1);

    s.bragg_excluded = true;
    v::Store_Refinement(s);
    EXPECT_EQ(t::Dum, 3);
    const v::Refinement_Settings back = v::Load_Refinement();
    EXPECT_TRUE(back.bragg_excluded);
    EXPECT_EQ(back.stop, 3);
    EXPECT_TRUE(back.each_cycle);
}

// Values the lists cannot show load as their nearest entry.
TEST_F(Refinement_Test, OutOfRangeCodesLoadAsTheNearestEntry) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    t::Dum = -1;
    t::Iwg(1) = 5;
    const v::Refinement_Settings s = v::Load_Refinement();
    EXPECT_EQ(s.stop, 1);
    EXPECT_FALSE(s.bragg_excluded);
    EXPECT_EQ(s.patterns[0].weighting, 2);
}

} // namespace
