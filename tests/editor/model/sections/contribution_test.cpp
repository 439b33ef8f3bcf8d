#include "editor/model/sections/contribution.h"

#include <gtest/gtest.h>

#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Contribution_Section_Test = lkrn_test::Small_Model_Test;

// What is stored follows what the page offers: nothing past the contribution flag for a phase
// that does not contribute, no special control without More, Rmua for Irf 4 only.
TEST_F(Contribution_Section_Test, StoredAsThePageOffersIt) {
    auto &pp = t::Phase_Pattern(1, 2);
    pp = {};
    pp.Npr = 5;
    pp.Brind = 1.0f;
    pp.Rmua = 0.5f;
    v::Phase_Contribution typed = v::Load_Contribution(1, 2);
    EXPECT_FALSE(typed.contributes);
    EXPECT_EQ(typed.npr, 5);
    typed.npr = 7;
    v::Store_Contribution(1, 2, typed);
    EXPECT_EQ(pp.Npr, 5);

    typed.contributes = true;
    typed.special = false;
    typed.brind = 2.0f;
    v::Store_Contribution(1, 2, typed);
    EXPECT_EQ(pp.Contr, 1);
    EXPECT_EQ(pp.Npr, 7);
    EXPECT_EQ(t::Phase_Header(1).More, 0);
    EXPECT_FLOAT_EQ(pp.Brind, 1.0f);

    typed.special = true;
    typed.irf = 1;
    typed.rmua = 3.0f;
    typed.rmuc = 4.0f;
    v::Store_Contribution(1, 2, typed);
    EXPECT_EQ(t::Phase_Header(1).More, 1);
    EXPECT_FLOAT_EQ(pp.Brind, 2.0f);
    EXPECT_FLOAT_EQ(pp.Rmua, 0.5f);
    EXPECT_FLOAT_EQ(pp.Rmuc, 4.0f);
    typed.irf = 4;
    v::Store_Contribution(1, 2, typed);
    EXPECT_FLOAT_EQ(pp.Rmua, 3.0f);
    const v::Phase_Contribution again = v::Load_Contribution(1, 2);
    EXPECT_TRUE(again.contributes);
    EXPECT_TRUE(again.special);
    EXPECT_EQ(again.irf, 4);
}

} // namespace
