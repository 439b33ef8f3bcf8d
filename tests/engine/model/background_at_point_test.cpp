/*
 * Checks the background read at a point of a pattern when the position is first shifted and
 * stretched and the result is then scaled and offset. The fixture fills the global point arrays
 * and pattern tables for pattern 2 only, and each test changes the four coefficients or a mode
 * before asking for a point. The expected numbers follow c14 * B(x * (1 + c16) + c17) + c15, with
 * B interpolated linearly between the stored points.
 */
#include "engine/model/background_at_point.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"

namespace et = lkrn_engine_tables;

namespace {

// Pattern 2 of five points from 10 in steps of 0.5 with background 100, 110, ...
class BackgroundAtPoint : public ::testing::Test {
protected:
    // Points and patterns count from 0 in these arrays, so pattern 2 is column 1, while the
    // function under test takes both from 1.
    void SetUp() override {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        pa.TXV.allocate({5, 2, 1});
        pa.BK.allocate({5, 2, 1});
        for (std::size_t i = 0; i < 5; ++i) {
            pa.TXV(i, 1) = 10.0f + 0.5f * static_cast<float>(i);
            pa.BK(i, 1) = 100.0f + 10.0f * static_cast<float>(i);
        }
        lkrn_run_dimensions::Run_Dimensions.NPTS[1] = 5;
        et::Thmin[1] = 10.0f;
        et::Step[1] = 0.5f;
        et::Nba[1] = 1;
        et::BKG_MODE[1] = 1;
        et::Constant_Step[1] = 1;
        coeffs(1, 0, 0, 0);
    }
    // The tables are global, so the arrays are released and the modes zeroed for the tests that
    // follow.
    void TearDown() override {
        lkrn_work_arrays::Point_Arrays.TXV.release();
        lkrn_work_arrays::Point_Arrays.BK.release();
        et::Nba[1] = et::BKG_MODE[1] = et::Constant_Step[1] = 0;
        coeffs(0, 0, 0, 0);
    }
    static void coeffs(float c14, float c15, float c16, float c17) {
        et::Pattern_Globals.value(2, 14) = c14;
        et::Pattern_Globals.value(2, 15) = c15;
        et::Pattern_Globals.value(2, 16) = c16;
        et::Pattern_Globals.value(2, 17) = c17;
    }
    static float at(int i) { return lkrn_profile_background::Background_At_Point(i, 2); }
};

TEST_F(BackgroundAtPoint, IdentityTransformReturnsTheStoredValue) {
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(at(i), 90.0f + 10.0f * static_cast<float>(i));
}

// Point 5 moved to 13 lies two steps beyond 12, hence 140 + 2 * 10 = 160; point 1 moved to 9 gives
// 100 - 20 = 80.
TEST_F(BackgroundAtPoint, ShiftScaleOffsetAndDilation) {
    coeffs(1, 0, 0, 0.25f); // half a step: mean of neighbours
    EXPECT_FLOAT_EQ(at(2), 115.0f);
    coeffs(2, 3, 0, 0); // scale and offset
    EXPECT_FLOAT_EQ(at(3), 2 * 120.0f + 3);
    coeffs(1, 0, 0.05f, 0); // x' = 1.05 x: point 1 at 10.5 reads point 2
    EXPECT_FLOAT_EQ(at(1), 110.0f);
    coeffs(1, 0, 0, 1.0f); // beyond the last point: last interval extended
    EXPECT_FLOAT_EQ(at(5), 160.0f);
    coeffs(1, 0, 0, -1.0f); // before the first: first interval extended
    EXPECT_FLOAT_EQ(at(1), 80.0f);
}

TEST_F(BackgroundAtPoint, VariableStepUsesTheFirstPointAsIs) {
    et::Constant_Step[1] = 0;
    coeffs(1, 0, 0, 0.25f);
    EXPECT_FLOAT_EQ(at(1), 100.0f);
    EXPECT_FLOAT_EQ(at(3), 125.0f); // l = 1 + 2 * 1.25 / 1.0
}

// The coefficients would change the result if they were applied; 130 is the stored value of point
// 4.
TEST_F(BackgroundAtPoint, OtherModesReturnTheStoredValue) {
    coeffs(2, 5, 0.1f, 0.3f);
    et::BKG_MODE[1] = -1;
    EXPECT_EQ(at(4), 130.0f);
    et::BKG_MODE[1] = 1;
    et::Nba[1] = 2;
    EXPECT_EQ(at(4), 130.0f);
}

} // namespace
