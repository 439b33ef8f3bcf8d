/*
 * Checks Copy_Pattern on the registered pattern tables, the allocated work arrays and the model's
 * slot tables. The first two tests stamp a distinct code into the pattern tables, so the code
 * found after the call tells which entry it came from. NPATT is set before the arrays are
 * allocated because their pattern extent follows it. A copy fills the slot behind the last pattern
 * but leaves NPATT unchanged.
 */
#include "engine/resize/resize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/small_model.h"

namespace tr = lkrn_table_registry;
namespace wa = lkrn_work_arrays;
namespace rd = lkrn_run_dimensions;

namespace {

// Each table has a band of 100 codes and e + 1 stays at or below 80, so no two entries share one:
// table 2, entry 4 gives 7000 + 200 + 5 = 7205.
std::uint32_t copy_code(std::size_t k, std::size_t e) {
    return static_cast<std::uint32_t>(7000 + 100 * k + e + 1);
}

class Pattern_Copy_Test : public lkrn_test::Small_Model_Test {
protected:
    static void stamp_all() { stamp_pattern_tables(copy_code); }
};

} // namespace

// Pattern 5 of 79 into slot 80: every copied table and every array column;
// the tables a copy leaves to the new pattern's own settings stay.
TEST_F(Pattern_Copy_Test, CopyFillsTheLastSlotAndColumn) {
    rd::Run_Dimensions.NPATT = 79;
    wa::Allocate_Work_Arrays();
    stamp_all();
    auto &txv = wa::Point_Arrays.TXV;
    auto &refs = wa::Reflection_Arrays.REFS;
    auto &sx = wa::Reflection_Arrays.extraSXinfo;
    // Pattern 5 is column 4 counted from 0; its copy belongs in column 79, which exists only once
    // the arrays have grown.
    txv(3, 4) = 12.5f;
    refs(2, 5, 4) = 3.0f;
    sx.set(2, 4, std::string(59, 'x') + "y");
    wa::Reflection_Arrays.WGHT(4).coefficients[2] = 9.0f;
    lkrn_resize::Copy_Pattern(5);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    const auto tables = tr::Pattern_Tables();
    int excluded = 0;
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const auto &table = tables[k];
        excluded += table.copied_with_pattern ? 0 : 1;
        for (std::size_t e = 0; e < 80; ++e) {
            // In a copied table entry 79 must carry the code of entry 4, for table 0 that is 7005
            // instead of 7080.
            const std::size_t s = e == 79 && table.copied_with_pattern ? 4 : e;
            ASSERT_TRUE(table.holds(e, copy_code(k, s))) << table.name << " " << e + 1;
        }
    }
    // With no excluded table the loop would not have tested that such tables stay.
    EXPECT_GT(excluded, 0);
    EXPECT_EQ(rd::Run_Dimensions.NPTS[79], rd::Run_Dimensions.NPTS[4]);
    EXPECT_EQ(rd::Run_Dimensions.NPATT, 79);
    EXPECT_EQ(txv.extent(1), 80u);
    EXPECT_EQ(txv(3, 79), 12.5f);
    EXPECT_EQ(refs(2, 5, 79), 3.0f);
    EXPECT_EQ(sx(2, 79), std::string(59, 'x') + "y");
    ASSERT_EQ(wa::Reflection_Arrays.WGHT.size(), 80u);
    EXPECT_EQ(wa::Reflection_Arrays.WGHT(79).coefficients[2], 9.0f);
}

TEST_F(Pattern_Copy_Test, RefusalsAndAFailedGrowth) {
    struct Case {
        int npatt, p;
        std::int64_t limit;
        std::string message;
        bool statics_copied;
    };
    // No slot is free, the pattern does not exist, or the 40-byte limit makes the array growth
    // fail after the registered tables were copied.
    const std::vector<Case> cases = {
        {80, 1, INT64_MAX,
         " => Error copying the Pattern. You already have the maximum number of patterns allowed!",
         false},
        {3, 4, INT64_MAX, " => Error copying the Pattern. There is no Pattern#4", false},
        {3, 1, 40, " => Error allocating Temporal Arrays", true},
    };
    EXPECT_EQ(cases[0].message.size(), 87u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        wa::Deallocate_Work_Arrays();
        rd::Run_Dimensions.NPATT = c.npatt;
        wa::Allocate_Work_Arrays();
        stamp_all();
        lkrn_test::Captured_Messages.clear();
        const auto bytes = wa::Allocated_Bytes;
        // Set after the allocation so that it affects the growth alone, and lifted right after the
        // call so that the next case can allocate.
        wa::detail::Allocation_Limit_Bytes = c.limit;
        lkrn_resize::Copy_Pattern(c.p);
        wa::detail::Allocation_Limit_Bytes = INT64_MAX;
        EXPECT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(wa::Allocated_Bytes, bytes);
        EXPECT_EQ(wa::Point_Arrays.KR.extent(1), static_cast<std::size_t>(c.npatt));
        const auto tables = tr::Pattern_Tables();
        // The 0-based slot a copy would fill, 3 for three patterns; with 80 patterns that would
        // lie past the end, so the last entry is checked.
        const std::size_t slot = static_cast<std::size_t>(c.npatt < 80 ? c.npatt : 79);
        for (std::size_t k = 0; k < tables.size(); ++k) {
            const bool moved = c.statics_copied && tables[k].copied_with_pattern;
            ASSERT_TRUE(tables[k].holds(slot, copy_code(k, moved ? 0 : slot))) << tables[k].name;
        }
    }
}

// The slot tables through the model's own index functions.
TEST_F(Pattern_Copy_Test, SlotTablesCopyByTheModelsOwnIndex) {
    namespace t = lkrn_engine_tables;
    rd::Run_Dimensions.NPATT = 2;
    wa::Allocate_Work_Arrays();
    // These accessors count phase, slot and pattern from 1, so the copy of pattern 2 is read back
    // as pattern 3.
    t::Phase_Param_Table.value(16, 1800, 2) = 4.0f;
    t::Phase_Param_Table.code(1, 3, 2) = 21.0f;
    t::Phase_Param_Numbers[t::Phase_Param_Table.index(7, 9, 2)] = 5;
    t::Pattern_Globals.value(2, 300) = 6.0f;
    lkrn_resize::Copy_Pattern(2);
    EXPECT_EQ(t::Phase_Param_Table.value(16, 1800, 3), 4.0f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 3, 3), 21.0f);
    EXPECT_EQ(t::Phase_Param_Numbers[t::Phase_Param_Table.index(7, 9, 3)], 5);
    EXPECT_EQ(t::Pattern_Globals.value(3, 300), 6.0f);
}
