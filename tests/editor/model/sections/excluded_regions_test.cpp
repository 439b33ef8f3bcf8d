#include "editor/model/sections/excluded_regions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/model/engine_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Excluded_Regions_Test = lkrn_test::Small_Model_Test;

void put(int p, std::vector<float> low, std::vector<float> high) {
    t::Nex(p) = static_cast<int>(low.size());
    for (std::size_t i = 0; i < low.size(); ++i) {
        t::Excluded_Low(p)[i] = low[i];
        t::Excluded_High(p)[i] = high[i];
    }
}

TEST_F(Excluded_Regions_Test, LoadsWhatThePatternHoldsAndStoresItBack) {
    put(2, {5.f, 140.f}, {10.5f, 160.f});
    const v::Excluded_Regions r = v::Load_Excluded_Regions(2);
    ASSERT_EQ(r.low.size(), 2u);
    EXPECT_EQ(r.low[1], 140.f);
    EXPECT_EQ(r.high[0], 10.5f);
    EXPECT_TRUE(v::Load_Excluded_Regions(1).low.empty());

    v::Excluded_Regions fewer;
    fewer.low = {1.f};
    fewer.high = {2.f};
    ASSERT_TRUE(v::Store_Excluded_Regions(2, fewer));
    EXPECT_EQ(t::Nex(2), 1);
    EXPECT_EQ(t::Excluded_High(2)[0], 2.f);
}

// A region with a limit missing stores nothing: the regions held before stay whole.
TEST_F(Excluded_Regions_Test, AMissingLimitStoresNothing) {
    put(1, {5.f}, {10.f});
    for (const auto &typed :
         {v::Excluded_Regions{{1.f, 3.f}, {2.f, std::nullopt}},
          v::Excluded_Regions{{std::nullopt}, {2.f}}, v::Excluded_Regions{{1.f, 3.f}, {2.f}}}) {
        EXPECT_FALSE(v::Store_Excluded_Regions(1, typed));
        EXPECT_EQ(t::Nex(1), 1);
        EXPECT_EQ(t::Excluded_Low(1)[0], 5.f);
        EXPECT_EQ(t::Excluded_High(1)[0], 10.f);
    }
}

// The model holds a fixed number of regions: more typed are dropped, a count read out of
// range gives no more than the model holds and never a negative one.
TEST_F(Excluded_Regions_Test, CountsBeyondTheModelAreCut) {
    v::Excluded_Regions many;
    for (int i = 0; i < t::Max_Excluded_Regions + 5; ++i) {
        many.low.emplace_back(float(i));
        many.high.emplace_back(float(i) + 0.5f);
    }
    ASSERT_TRUE(v::Store_Excluded_Regions(1, many));
    EXPECT_EQ(t::Nex(1), t::Max_Excluded_Regions);
    EXPECT_EQ(v::Load_Excluded_Regions(1).low.size(), std::size_t(t::Max_Excluded_Regions));
    t::Nex(1) = -3;
    EXPECT_TRUE(v::Load_Excluded_Regions(1).low.empty());
    t::Nex(1) = t::Max_Excluded_Regions + 9;
    EXPECT_EQ(v::Load_Excluded_Regions(1).high.size(), std::size_t(t::Max_Excluded_Regions));
}

} // namespace
