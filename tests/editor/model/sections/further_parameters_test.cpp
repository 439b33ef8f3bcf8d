#include "editor/model/sections/further_parameters.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Further_Section_Test = lkrn_test::Small_Model_Test;

float value(int k) {
    return t::Phase_Param_Table.value(2, t::Fixed_Phase_Slots + k, 1);
}

TEST_F(Further_Section_Test, TitleFields) {
    EXPECT_EQ(v::Further_Parameters_Title(1, 1), "Futher Parameters: Phase  1   Pattern 1");
    EXPECT_EQ(v::Further_Parameters_Title(12, 3), "Futher Parameters: Phase 12   Pattern 3");
}

// Names are kept at the model's 14 characters and beyond the count, so that a count lowered
// and raised again shows the former parameters; a value missing stores nothing.
TEST_F(Further_Section_Test, StoredAllAtOnceNamesKeptBeyondTheCount) {
    ASSERT_TRUE(v::Store_Further_Parameters(
        2, 1, {{"T11_RGB1", 0.01f, 221.0f}, {"A_NAME_LONGER_THAN_14", -0.5f, 0.0f}}));
    EXPECT_EQ(t::Phase_Header(2).Furth, 2);
    ASSERT_EQ(t::Amplitude_Names(2).size(), 2u);
    EXPECT_EQ(t::Amplitude_Names(2)[0], "T11_RGB1      ");
    EXPECT_EQ(t::Amplitude_Names(2)[1], "A_NAME_LONGER_");
    EXPECT_FLOAT_EQ(value(2), -0.5f);

    EXPECT_FALSE(v::Store_Further_Parameters(2, 1, {{"X", 1.0f, 0.0f}, {"Y", std::nullopt, 0.0f}}));
    EXPECT_EQ(t::Phase_Header(2).Furth, 2);
    EXPECT_FLOAT_EQ(value(1), 0.01f);

    ASSERT_TRUE(v::Store_Further_Parameters(2, 1, {}));
    EXPECT_EQ(t::Phase_Header(2).Furth, 0);
    EXPECT_TRUE(v::Load_Further_Parameters(2, 1).empty());
    const v::Further_Parameter kept = v::Further_Parameter_Slot(2, 1, 2);
    EXPECT_EQ(kept.name, "A_NAME_LONGER_");
    EXPECT_EQ(kept.value, -0.5f);
    t::Phase_Header(2).Furth = 2;
    const auto again = v::Load_Further_Parameters(2, 1);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].name, "T11_RGB1");
    EXPECT_FLOAT_EQ(again[0].code, 221.0f);
    // A third slot was never named.
    EXPECT_EQ(v::Further_Parameter_Slot(2, 1, 3).name, "");
    // A count beyond the phase's slots loads as many as the slots hold.
    t::Phase_Header(2).Furth = v::Max_Further_Shown + 1;
    EXPECT_EQ(v::Load_Further_Parameters(2, 1).size(), std::size_t(v::Max_Further_Shown));
}

} // namespace
