#include "editor/model/sections/patterns.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Patterns_Test = lkrn_test::Small_Model_Test;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

// Add grows the model by a pattern of weight 1.0 up to the editor's seven; Delete of a middle
// pattern moves the later ones down, Delete of the last only lowers the count.
TEST_F(Patterns_Test, AddAndDeleteKeepTheOrderAndTheLimit) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 0;
    EXPECT_EQ(v::Patterns_Position_Text(0), "Pattern: 0/0");
    EXPECT_EQ(v::Patterns_Delete(0), 0);
    for (int p = 1; p <= 7; ++p) {
        ASSERT_EQ(v::Patterns_Add(p - 1), p);
        EXPECT_FLOAT_EQ(t::W_PAT(p), 1.0f);
        t::W_PAT(p) = 0.1f * float(p);
    }
    EXPECT_EQ(v::Patterns_Add(7), 7);
    EXPECT_EQ(npatt(), 7);
    EXPECT_FLOAT_EQ(t::W_PAT(7), 0.7f);
    EXPECT_EQ(v::Patterns_Position_Text(2), "Pattern: 2/7");

    EXPECT_EQ(v::Patterns_Delete(2), 2);
    EXPECT_EQ(npatt(), 6);
    EXPECT_FLOAT_EQ(t::W_PAT(2), 0.3f);
    EXPECT_FLOAT_EQ(t::W_PAT(6), 0.7f);
    EXPECT_EQ(v::Patterns_Delete(6), 5);
    EXPECT_EQ(npatt(), 5);
    // The place freed at the end comes back with weight 1.0.
    EXPECT_EQ(v::Patterns_Add(5), 6);
    EXPECT_FLOAT_EQ(t::W_PAT(6), 1.0f);
}

} // namespace
