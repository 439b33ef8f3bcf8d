// Sizes read from files: a product past 64 bits or a negative extent is no size; a request
// beyond the machine's memory or the budget is refused, a real one allowed.
#include <gtest/gtest.h>

#include <cstdint>

#include "library/runtime/memory_check.h"

namespace rt = lkrn_runtime;

TEST(Memory_Allows, SizesAgainstTheMachineAndTheBudget) {
    EXPECT_EQ(rt::array_bytes({100000, 100000, 100000}, 12), 12'000'000'000'000'000ULL);
    EXPECT_FALSE(rt::array_bytes({1LL << 40, 1LL << 40}, 4).has_value());
    EXPECT_FALSE(rt::array_bytes({-1, 8}, 4).has_value());
    EXPECT_EQ(rt::array_bytes({}, 8), 8u);
    EXPECT_TRUE(rt::memory_allows(rt::array_bytes({100000, 3}, 4)));
    EXPECT_FALSE(rt::memory_allows(rt::array_bytes({100000, 100000, 100000}, 12)));
    EXPECT_FALSE(rt::memory_allows(rt::array_bytes({-1}, 4)));
    auto &budget = rt::detail::Memory_Budget_Bytes;
    const auto kept = budget;
    budget = 1 << 20;
    EXPECT_TRUE(rt::memory_allows(std::uint64_t{1} << 20));
    EXPECT_FALSE(rt::memory_allows((std::uint64_t{1} << 20) + 1));
    budget = kept;
}
