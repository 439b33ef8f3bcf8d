#include "editor/model/sections/background.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Background_Section_Test = lkrn_test::Small_Model_Test;

// The model keeps Nba's magnitude and sign apart; the signed kind goes in and out whole.
TEST_F(Background_Section_Test, SignedKindSplitIntoMagnitudeAndSign) {
    for (int nba : {-10, -5, -2, 0, 1, 7}) {
        v::Store_Signed_Nba(2, nba);
        EXPECT_EQ(t::Nba(2), std::abs(nba));
        EXPECT_EQ(t::Background_Sign(2), nba < 0 ? -1 : 1);
        EXPECT_EQ(v::Signed_Nba(2), nba);
        EXPECT_EQ(v::Load_Background(2).nba, nba);
    }
    EXPECT_EQ(v::Signed_Nba(1), 0);
}

// A value that did not read keeps the stored one; the window is Fourier filtering's only.
TEST_F(Background_Section_Test, UnreadValuesKeptAndWindowForFilteringOnly) {
    t::Bkpos(1) = 40.0f;
    t::Fourier_Window(1) = 12.5f;
    v::Store_Background(1, {-3, std::nullopt, 99.0f});
    EXPECT_EQ(v::Signed_Nba(1), -3);
    EXPECT_FLOAT_EQ(t::Bkpos(1), 40.0f);
    EXPECT_FLOAT_EQ(t::Fourier_Window(1), 12.5f);
    v::Store_Background(1, {-2, 25.5f, std::nullopt});
    EXPECT_FLOAT_EQ(t::Bkpos(1), 25.5f);
    EXPECT_FLOAT_EQ(t::Fourier_Window(1), 12.5f);
    v::Store_Background(1, {-2, 25.5f, 40.5f});
    const v::Background_Kind now = v::Load_Background(1);
    EXPECT_EQ(now.nba, -2);
    EXPECT_EQ(now.origin, 25.5f);
    EXPECT_EQ(now.window, 40.5f);
}

} // namespace
