#include "editor/model/sections/instrumental.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "engine/model/engine_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Instrumental_Section_Test = lkrn_test::Small_Model_Test;

// 2-theta shows zero, displacement, transparency and the wavelength slot 9; time of flight
// and energy show the bank angle in its place, and the thermal branch with Npr 10 only.
TEST_F(Instrumental_Section_Test, SlotsByDataKind) {
    const struct {
        int uni, npr;
        std::array<int, 4> upper;
        bool thermal;
    } cases[] = {{0, 10, {1, 2, 3, 9}, false},
                 {1, 10, {1, 2, 3, 0}, true},
                 {1, 9, {1, 2, 3, 0}, false},
                 {2, 10, {1, 2, 3, 0}, false}};
    for (const auto &c : cases) {
        t::Uni(2) = c.uni;
        t::Npr(2) = c.npr;
        EXPECT_EQ(v::Instrumental_Upper_Slots(2), c.upper) << c.uni;
        EXPECT_EQ(v::Instrumental_Thermal(2), c.thermal) << c.uni << " " << c.npr;
    }
}

// The bank angle has no code; a value missing stores nothing, the angle included.
TEST_F(Instrumental_Section_Test, AllOrNothingWithTheBankAngle) {
    t::Bank_Two_Theta(1) = 90.0f;
    t::Pattern_Globals.value(1, 1) = -9.0f;
    t::Pattern_Globals.code(1, 1) = 31.0f;
    EXPECT_FALSE(v::Store_Instrumental_Parameters(
        1, {{1, 2.0f, 1.0f}, {2, std::nullopt, 0.0f}, {0, 145.0f, 0.0f}}));
    EXPECT_FLOAT_EQ(t::Bank_Two_Theta(1), 90.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 1), -9.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 1), 31.0f);
    ASSERT_TRUE(
        v::Store_Instrumental_Parameters(1, {{1, 2.0f, 1.0f}, {2, 3.5f, 0.0f}, {0, 145.0f, 0.0f}}));
    EXPECT_FLOAT_EQ(t::Bank_Two_Theta(1), 145.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.code(1, 1), 1.0f);
    EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 2), 3.5f);
    const v::Coded_Slot angle = v::Instrumental_Slot(1, 0), zero = v::Instrumental_Slot(1, 1);
    EXPECT_EQ(angle.value, 145.0f);
    EXPECT_EQ(angle.code, 0.0f);
    EXPECT_EQ(zero.value, 2.0f);
    EXPECT_EQ(zero.code, 1.0f);
}

} // namespace
