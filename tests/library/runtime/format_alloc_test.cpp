// The readers and writers sit under every file of the suite: once warm, a
// read of a line or a write under a format used before allocates nothing.
#include "library/runtime/format.h"
#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {
long allocations = 0;
} // namespace

// The replacements pair malloc with free themselves; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void *operator new(std::size_t n) {
    ++allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

namespace rt = lkrn_runtime;

TEST(Allocations, NoneInWarmReadsAndWrites) {
    const std::string line = "  1.5, 2*-3.25e1 7 'a quoted text of some length' 4*0.125 /";
    float a = 0, b = 0, c = 0, e[4] = {};
    int i = 0;
    std::string s;
    std::string out;
    out.reserve(4096);
    auto run = [&] {
        for (int k = 0; k < 100; ++k) {
            ASSERT_EQ(rt::read_list(line, {a, b, c, i, s, e[0], e[1], e[2], e[3]}), 0);
            ASSERT_EQ(rt::read_fmt("  12  3.50abc", "(i4,f6.2,a3)", {i, a, s}), 0);
            out.clear();
            rt::write_fmt_append(out, "(1x,a,i5,2f10.4,g12.4,3x,1pe12.4)",
                                 {s, i, a, b, 12345.678, 1.0e-4f});
        }
    };
    const long cold = allocations;
    run(); // warm: the format cache and the target strings
    ASSERT_GT(allocations, cold) << "the counter sees allocations";
    const long before = allocations;
    run();
    EXPECT_EQ(allocations, before);
    EXPECT_EQ(out, " abc   12    3.5000  -32.5000  0.1235E+05     1.0000E-04");

    // More distinct texts than the parse cache holds, as FindFMT builds them
    // line by line: the evicted entries' storage is reused.
    std::string fmt;
    fmt.reserve(64);
    auto churn = [&] {
        for (int w = 1; w <= 99; ++w) {
            fmt = "(a3,f7.0,f5.0,i";
            fmt += static_cast<char>('0' + w / 10);
            fmt += static_cast<char>('0' + w % 10);
            fmt += ')';
            ASSERT_EQ(rt::read_fmt("Fe1  0.125 0.25   3", fmt, {s, a, b, i}), 0);
        }
    };
    churn();
    const long churned = allocations;
    churn();
    EXPECT_EQ(allocations, churned);

    const std::string path = testing::TempDir() + "alloc_unit.txt";
    ASSERT_EQ(rt::open_unit(60, path, {rt::Status::Replace}), 0);
    for (int k = 0; k < 300; ++k)
        rt::write_unit(60, "(3f12.4,2x,i6)", {1.5f * k, -2.0f, 0.25f, k});
    rt::rewind_unit(60);
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(rt::read_list_unit(60, {x, y, z, i}), 0);
    ASSERT_EQ(rt::read_fmt_unit(60, "(3f12.4,2x,i6)", {x, y, z, i}), 0);
    const long at = allocations;
    for (int k = 2; k < 300; k += 2) {
        ASSERT_EQ(rt::read_list_unit(60, {x, y, z, i}), 0);
        ASSERT_EQ(rt::read_fmt_unit(60, "(3f12.4,2x,i6)", {x, y, z, i}), 0);
    }
    EXPECT_EQ(allocations, at);
    EXPECT_EQ(i, 299);
    rt::close_unit(60, false);
}
