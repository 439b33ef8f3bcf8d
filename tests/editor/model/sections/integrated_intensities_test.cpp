/*
 * Exercises the editing of a phase's scale factors, extinction and cell as one record that is
 * loaded from the engine tables, changed and stored back. The tables are global, so the test seeds
 * them directly and reads them again after each store. A store either writes the whole record and
 * returns true, or returns false and leaves the tables as they were.
 */
#include "editor/model/sections/integrated_intensities.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Intensities_Section_Test = lkrn_test::Small_Model_Test;

TEST_F(Intensities_Section_Test, TitleFields) {
    EXPECT_EQ(v::Integrated_Intensities_Title(3, 2),
              "Integrate Intensities: Phase  3    Pattern  2");
    EXPECT_EQ(v::Integrated_Intensities_Title(12, 7),
              "Integrate Intensities: Phase 12    Pattern  7");
}

// The sixth scale factor is slot 12, past the cell's codewords in 6..11, which stay; a cell
// value missing stores none of the others.
TEST_F(Intensities_Section_Test, SixthScaleInSlotTwelveAndAllOrNothing) {
    t::Phase_Param_Table.value(1, 12, 1) = 0.75f;
    t::Phase_Param_Table.code(1, 6, 1) = 41.0f;
    t::Phase_Cell(1, 1) = {5.64f, 5.64f, 5.64f, 90.f, 90.f, 90.f};
    v::Integrated_Intensities typed = v::Load_Integrated_Intensities(1, 1);
    ASSERT_EQ(typed.scales.size(), 6u);
    ASSERT_EQ(typed.extinction.size(), 7u);
    EXPECT_EQ(typed.scales[5].slot, 12);
    EXPECT_EQ(typed.scales[5].value, 0.75f);
    EXPECT_EQ(typed.extinction[6].slot, 19);
    EXPECT_EQ(typed.cell[0], 5.64f);

    // Two good edits go in beside the missing cell length. Slot 12 still at 0.75 and slot 13 still
    // at 0 show that the refusal comes before the first write.
    typed.scales[5] = {12, 2.5f, 1.0f};
    typed.extinction[0].value = 0.1f;
    typed.cell[1] = std::nullopt;
    EXPECT_FALSE(v::Store_Integrated_Intensities(1, 1, typed));
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 12, 1), 0.75f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 13, 1), 0.0f);
    // Filling the one gap is enough, as the record still carries the earlier edits.
    typed.cell[1] = 5.7f;
    ASSERT_TRUE(v::Store_Integrated_Intensities(1, 1, typed));
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 12, 1), 2.5f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 12, 1), 1.0f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 13, 1), 0.1f);
    EXPECT_FLOAT_EQ(t::Phase_Cell(1, 1)[1], 5.7f);
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.code(1, 6, 1), 41.0f);
}

} // namespace
