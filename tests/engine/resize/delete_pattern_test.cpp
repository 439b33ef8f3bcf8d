#include "engine/resize/delete_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

std::uint32_t code(std::size_t k, std::size_t e) {
    return static_cast<std::uint32_t>(500 * (k + 1) + e + 1);
}

class Delete_Pattern_Test : public lkrn_test::Small_Model_Test {};

} // namespace

// Every registered per-pattern table with distinct values per pattern.
TEST_F(Delete_Pattern_Test, EveryStaticTableClosesTheGap) {
    struct Case {
        int npatt, n;
    };
    for (const auto &c : std::vector<Case>{{3, 1}, {3, 2}, {3, 3}}) {
        SCOPED_TRACE(c.n);
        wa::Deallocate_Work_Arrays();
        rd::Run_Dimensions.NPATT = c.npatt;
        wa::Allocate_Work_Arrays();
        const auto tables = tr::Pattern_Tables();
        for (std::size_t k = 0; k < tables.size(); ++k)
            for (std::size_t e = 0; e < 80; ++e)
                tables[k].stamp(e, code(k, e));
        auto &txv = wa::Point_Arrays.TXV;
        for (std::size_t j = 0; j < 3; ++j)
            txv(0, j) = static_cast<float>(j + 1);
        lkrn_delete_pattern::Delete_Pattern(c.n);
        EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
        const std::size_t q = static_cast<std::size_t>(c.n - 1);
        for (std::size_t k = 0; k < tables.size(); ++k)
            for (std::size_t e = 0; e < 80; ++e) {
                const std::size_t s = e >= q && e + 1 < 3 ? e + 1 : e;
                ASSERT_TRUE(tables[k].holds(e, code(k, s))) << tables[k].name << " " << e + 1;
            }
        ASSERT_EQ(txv.extent(1), 2u);
        EXPECT_EQ(txv(0, 0), c.n == 1 ? 2.0f : 1.0f);
        EXPECT_EQ(txv(0, 1), c.n == 3 ? 2.0f : 3.0f);
        EXPECT_EQ(rd::Run_Dimensions.NPATT, 3);
    }
}

TEST_F(Delete_Pattern_Test, RefusalsMoveNothing) {
    struct Case {
        int npatt, n;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1, 1, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
        {2, 3, " => Error deleting the Pattern. There is no Pattern#3"},
        {2, 0, " => Error deleting the Pattern. There is no Pattern#0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        wa::Deallocate_Work_Arrays();
        rd::Run_Dimensions.NPATT = c.npatt;
        wa::Allocate_Work_Arrays();
        rd::Run_Dimensions.NPTS = {};
        rd::Run_Dimensions.NPTS[0] = 11;
        rd::Run_Dimensions.NPTS[1] = 22;
        lkrn_test::Captured_Messages.clear();
        lkrn_delete_pattern::Delete_Pattern(c.n);
        EXPECT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(rd::Run_Dimensions.NPTS[0], 11);
        EXPECT_EQ(rd::Run_Dimensions.NPTS[1], 22);
        EXPECT_EQ(wa::Point_Arrays.TXV.extent(1), static_cast<std::size_t>(c.npatt));
    }
}
