// Zeroed storage: small blocks from the heap, large ones as fresh pages; the
// page-returning zero fill must clear the unaligned ends of a block too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "library/runtime/memory.h"

namespace rt = lkrn_runtime;

namespace {

bool all_zero(const unsigned char *p, std::size_t n) {
    return std::all_of(p, p + n, [](unsigned char c) { return c == 0; });
}

} // namespace

TEST(Zeroed_Block, ReadsZeroWhenSmallOrLarge) {
    for (std::size_t n : {std::size_t{1}, std::size_t{4000}, std::size_t{3} << 20}) {
        rt::Zeroed_Block b(n);
        ASSERT_NE(b.data(), nullptr) << n;
        EXPECT_EQ(b.bytes(), n);
        EXPECT_TRUE(all_zero(static_cast<unsigned char *>(b.data()), n)) << n;
    }
}

TEST(Zeroed_Block, MovesOwnership) {
    rt::Zeroed_Block a(std::size_t{1} << 20);
    void *p = a.data();
    rt::Zeroed_Block b(std::move(a));
    EXPECT_EQ(b.data(), p);
    EXPECT_EQ(a.data(), nullptr);
    rt::Zeroed_Block c;
    c = std::move(b);
    EXPECT_EQ(c.data(), p);
    EXPECT_EQ(c.bytes(), std::size_t{1} << 20);
}

// Written blocks, cleared at offsets that leave partial pages at both ends,
// and bytes just outside the cleared range kept.
TEST(Zero_Bytes, ClearsExactlyTheRange) {
    for (std::size_t n : {std::size_t{100}, (std::size_t{1} << 20) + 123}) {
        const std::size_t total = n + 64;
        rt::Zeroed_Block b(total);
        auto *p = static_cast<unsigned char *>(b.data());
        std::memset(p, 0xA5, total);
        rt::zero_bytes(p + 7, n);
        EXPECT_EQ(p[6], 0xA5) << n;
        EXPECT_TRUE(all_zero(p + 7, n)) << n;
        EXPECT_EQ(p[7 + n], 0xA5) << n;
    }
}

// Sizes read from files: a product past 64 bits or a negative extent is no size; a request
// beyond the machine's memory or the budget is refused, a real one allowed.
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
