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

// The kind shown for each Nba, and the Nba each kind stores given the one held.
TEST_F(Background_Section_Test, KindOfEachNbaAndNbaOfEachKind) {
    using enum v::Background_Mode;
    const struct {
        int held;
        v::Background_Mode shown, chosen;
        int stored;
    } cases[] = {
        {7, Linear, Linear, 7},
        {0, Polynomial_6, Linear, 10},
        {0, Polynomial_6, Splines, -10},
        {-4, Fourier_Cosine, Splines, -10},
        {-6, Splines, Splines, -6},
        {-3, Polynomial_12, Debye, -1},
        {1, File, Fourier_Filter, -2},
        {12, Linear, Polynomial_6, 0},
        {-2, Fourier_Filter, Fourier_Cosine, -4},
        {2, Linear, Polynomial_12, -3},
        {-5, Chebyshev, File, 1},
        // Nba -5 is the Chebyshev series, as the refinement reads it; splines begin at -6.
        {-5, Chebyshev, Splines, -10},
        {-6, Splines, Chebyshev, -5},
        {0, Polynomial_6, Chebyshev, -5},
        {-5, Chebyshev, Chebyshev, -5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(v::Background_Mode_For(c.held), c.shown) << c.held;
        EXPECT_EQ(v::Background_Nba_For(c.chosen, c.held), c.stored) << c.held;
    }
}

// The pattern slots of each kind's coefficients: the polynomial's from 14, the twelve after
// it for the Debye-like function, from 14 for the others; the Chebyshev series' 24 in slots
// 14 to 37, as the refinement reads them.
TEST_F(Background_Section_Test, CoefficientSlotsByKind) {
    const struct {
        int nba;
        int first[4], count[4];
    } cases[] = {{0, {14, 0, 0, 0}, {6, 0, 0, 0}},     {1, {14, 0, 0, 0}, {4, 0, 0, 0}},
                 {-3, {0, 14, 20, 0}, {0, 6, 6, 0}},   {-4, {0, 14, 20, 0}, {0, 6, 6, 0}},
                 {-1, {14, 26, 32, 0}, {6, 6, 6, 0}},  {-2, {0, 0, 0, 0}, {0, 0, 0, 0}},
                 {-5, {14, 20, 26, 32}, {6, 6, 6, 6}}, {-6, {0, 0, 0, 0}, {0, 0, 0, 0}},
                 {5, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    for (const auto &c : cases) {
        const auto s = v::Background_Coefficients_For(c.nba);
        const v::Slot_Run runs[4] = {s.polynomial, s.twelve_low, s.twelve_high, s.last_six};
        for (int g = 0; g < 4; ++g) {
            EXPECT_EQ(runs[g].count, c.count[g]) << c.nba << " " << g;
            EXPECT_EQ(runs[g].first, c.first[g]) << c.nba << " " << g;
        }
    }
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
