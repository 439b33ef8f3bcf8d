#include "engine/resize/resize.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "tests/engine/support/capture_roles.h"

namespace wa = lkrn_work_arrays;
namespace rd = lkrn_run_dimensions;

namespace {

constexpr int R = 3, P = 4;      // small dimensions for the contents
constexpr std::size_t N = P + 1; // rows of a point column

// The 30 per-pattern arrays, listed here on their own so that an array the
// resizing forgets shows.
template <class F> void each_array(F &&f) {
    auto &r = wa::Reflection_Arrays;
    auto &p = wa::Point_Arrays;
    int k = 0;
    f(++k, r.SPEC_REF, std::size_t(R));
    f(++k, r.IREFS, std::size_t(R));
    f(++k, r.extraSXinfo, std::size_t(R));
    for (auto *a : {&r.MLT, &r.ICOD, &r.IHKL})
        f(++k, *a, std::size_t(R));
    for (auto *a : {&r.FF, &r.PHASEN, &r.HALFL, &r.HALFG, &r.GAM, &r.GGI, &r.CCI, &r.ALFI, &r.BETI,
                    &r.SL_I, &r.DL_I, &r.ASFA, &r.BSFA, &r.FOBS, &r.SIGM, &r.CORR})
        f(++k, *a, std::size_t(R));
    f(++k, r.REFS, std::size_t(6 * R));
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        f(++k, *a, N);
    for (auto *a : {&p.KR, &p.IWW})
        f(++k, *a, N);
}

// Value of row i of column c (0-based) of array k, as the column held it.
int mark(int k, std::size_t c, std::size_t i) {
    return 100 * k + 10 * static_cast<int>(c) + static_cast<int>(i) + 1;
}
// A 60-character record in which every byte depends on the record.
std::string record(int k, std::size_t c, std::size_t i) {
    std::string s;
    for (int j = 0; j < 60; ++j)
        s += static_cast<char>(33 + (mark(k, c, i) * 7 + j * 13) % 90);
    return s;
}

template <class T> std::size_t columns(const wa::Work_Array<T> &a, std::size_t rows) {
    return a.allocated() ? a.size() / rows : 0;
}
std::size_t columns(const wa::Text_Array &a, std::size_t rows) {
    return a.allocated() ? a.size() / rows : 0;
}

template <class T> void put(wa::Work_Array<T> &a, int k, std::size_t c, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i)
        a(c * rows + i) = static_cast<T>(mark(k, c, i) % (sizeof(T) == 1 ? 127 : 100000));
}
void put(wa::Text_Array &a, int k, std::size_t c, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i)
        a.set(c * rows + i, record(k, c, i));
}
// Column c of the array holds what old column s held.
template <class T>
bool holds(const wa::Work_Array<T> &a, int k, std::size_t c, std::size_t s, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i)
        if (a(c * rows + i) != static_cast<T>(mark(k, s, i) % (sizeof(T) == 1 ? 127 : 100000)))
            return false;
    return true;
}
bool holds(const wa::Text_Array &a, int k, std::size_t c, std::size_t s, std::size_t rows) {
    for (std::size_t i = 0; i < rows; ++i)
        if (a(c * rows + i) != record(k, s, i))
            return false;
    return true;
}

class Pattern_Arrays_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        wa::Deallocate_Work_Arrays();
        wa::Allocated_Bytes = wa::Static_Table_Bytes;
        rd::Run_Dimensions = {};
    }
    void TearDown() override {
        wa::Deallocate_Work_Arrays();
        wa::detail::Allocation_Limit_Bytes = INT64_MAX;
        rd::Run_Dimensions = {};
    }
    // The arrays at npatt patterns with every column marked.
    void allocate_marked(int npatt) {
        rd::Run_Dimensions.MaxREFLX = R;
        rd::Run_Dimensions.MaxPOINT = P;
        rd::Run_Dimensions.NPATT = npatt;
        wa::Allocate_Work_Arrays();
        each_array([](int k, auto &a, std::size_t rows) {
            for (std::size_t c = 0; c < columns(a, rows); ++c)
                put(a, k, c, rows);
        });
        auto &w = wa::Reflection_Arrays.WGHT;
        for (std::size_t j = 0; j < w.size(); ++j)
            w(j).coefficients[0] = static_cast<float>(j + 1);
    }
};

} // namespace

TEST_F(Pattern_Arrays_Test, GrowthKeepsEveryColumnAndAddsOne) {
    allocate_marked(1);
    const auto *mhv = wa::Reflection_Arrays.Mhv.data();
    const auto *code_ph = wa::Reflection_Arrays.Code_ph.data();
    wa::Reflection_Arrays.Mhv(1) = {7.0f, 8.0f};
    wa::Reflection_Arrays.Code_ph(2) = 5;
    const auto bytes = wa::Allocated_Bytes;
    lkrn_resize::Increase_Number_Patterns();
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    each_array([](int k, auto &a, std::size_t rows) {
        SCOPED_TRACE(k);
        EXPECT_EQ(columns(a, rows), 2u);
        EXPECT_TRUE(holds(a, k, 0, 0, rows));
    });
    // VAR held two columns: both come back.
    EXPECT_TRUE(holds(wa::Point_Arrays.VAR, 26, 1, 1, N));
    EXPECT_EQ(wa::Allocated_Bytes - bytes, 121 * R + 24 * P);
    // WGHT gets a default record for the new pattern; Mhv and Code_ph stay.
    const auto &w = wa::Reflection_Arrays.WGHT;
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w(0).coefficients[0], 1.0f);
    EXPECT_EQ(w(1).coefficients[0], 0.2f);
    EXPECT_EQ(wa::Reflection_Arrays.Mhv.data(), mhv);
    EXPECT_EQ(wa::Reflection_Arrays.Mhv(1), std::complex<float>(7.0f, 8.0f));
    EXPECT_EQ(wa::Reflection_Arrays.Code_ph.data(), code_ph);
    EXPECT_EQ(wa::Reflection_Arrays.Code_ph(2), 5);
}

TEST_F(Pattern_Arrays_Test, GrowthAtThreePatternsAndAgainWithoutRaising) {
    allocate_marked(3);
    lkrn_resize::Increase_Number_Patterns();
    // Marks in the new column, then a second growth at the same count.
    each_array([](int k, auto &a, std::size_t rows) { put(a, k, 3, rows); });
    const auto bytes = wa::Allocated_Bytes;
    lkrn_resize::Increase_Number_Patterns();
    each_array([](int k, auto &a, std::size_t rows) {
        SCOPED_TRACE(k);
        EXPECT_EQ(columns(a, rows), 4u);
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_TRUE(holds(a, k, c, c, rows));
        EXPECT_FALSE(holds(a, k, 3, 3, rows)); // the unraised column is dropped
    });
    EXPECT_EQ(wa::Allocated_Bytes - bytes, 121 * R + 28 * P);
}

TEST_F(Pattern_Arrays_Test, AnArrayNotAllocatedEndsAllocatedEmpty) {
    allocate_marked(1);
    wa::Reflection_Arrays.FF.release();
    lkrn_resize::Increase_Number_Patterns();
    const auto &ff = wa::Reflection_Arrays.FF;
    ASSERT_EQ(columns(ff, R), 2u);
    for (float v : ff.span())
        EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(holds(wa::Reflection_Arrays.FOBS, 20, 0, 0, R));
}

TEST_F(Pattern_Arrays_Test, LimitAndFailedAllocationChangeNothing) {
    struct Case {
        int npatt;
        std::int64_t limit;
        std::string message;
    };
    const std::vector<Case> cases = {
        {80, INT64_MAX,
         " => Error increasing the number of Patterns. You have the maximum possible!"},
        {2, 40, " => Error allocating Temporal Arrays"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        wa::Deallocate_Work_Arrays();
        allocate_marked(c.npatt);
        lkrn_test::Captured_Messages.clear();
        const auto *txv = wa::Point_Arrays.TXV.data();
        const auto bytes = wa::Allocated_Bytes;
        wa::detail::Allocation_Limit_Bytes = c.limit;
        lkrn_resize::Increase_Number_Patterns();
        wa::detail::Allocation_Limit_Bytes = INT64_MAX;
        ASSERT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(wa::Allocated_Bytes, bytes);
        EXPECT_EQ(wa::Point_Arrays.TXV.data(), txv);
        EXPECT_EQ(wa::Reflection_Arrays.WGHT.size(), static_cast<std::size_t>(c.npatt));
        each_array([&](int k, auto &a, std::size_t rows) {
            SCOPED_TRACE(k);
            const std::size_t n = columns(a, rows);
            EXPECT_EQ(n, static_cast<std::size_t>(k == 26 ? std::max(c.npatt, 2) : c.npatt));
            for (std::size_t col = 0; col < n; ++col)
                EXPECT_TRUE(holds(a, k, col, col, rows));
        });
    }
}

TEST_F(Pattern_Arrays_Test, ShrinkingDropsOneColumn) {
    struct Case {
        int npatt, p;
        std::vector<std::size_t> kept, kept_y; // old columns, in order
        int point_bytes;
    };
    const std::vector<Case> cases = {
        {3, 2, {0, 2}, {0, 2}, 28}, {3, 1, {1, 2}, {1, 2}, 28}, {3, 3, {0, 1}, {0, 1}, 28},
        {2, 1, {1}, {0, 1}, 24}, // Y and VAR keep both columns at two patterns
        {2, 2, {0}, {0, 1}, 24},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.npatt << " " << c.p);
        wa::Deallocate_Work_Arrays();
        allocate_marked(c.npatt);
        const auto bytes = wa::Allocated_Bytes;
        lkrn_resize::Decrease_Number_Patterns(c.p);
        EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(bytes - wa::Allocated_Bytes, 121 * R + c.point_bytes * P);
        EXPECT_EQ(rd::Run_Dimensions.NPATT, c.npatt);
        each_array([&](int k, auto &a, std::size_t rows) {
            SCOPED_TRACE(k);
            const auto &kept = (k == 25 || k == 26) ? c.kept_y : c.kept;
            ASSERT_EQ(columns(a, rows), kept.size());
            for (std::size_t col = 0; col < kept.size(); ++col)
                EXPECT_TRUE(holds(a, k, col, kept[col], rows));
        });
        const auto &w = wa::Reflection_Arrays.WGHT;
        ASSERT_EQ(w.size(), c.kept.size());
        for (std::size_t j = 0; j < c.kept.size(); ++j)
            EXPECT_EQ(w(j).coefficients[0], static_cast<float>(c.kept[j] + 1));
    }
}

TEST_F(Pattern_Arrays_Test, ShrinkingRefusals) {
    struct Case {
        int npatt, p;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1, 1, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!"},
        {3, 0, " => Error decreasing the number of Patterns. There is no Pattern#0"},
        {3, 4, " => Error decreasing the number of Patterns. There is no Pattern#4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        wa::Deallocate_Work_Arrays();
        allocate_marked(c.npatt);
        lkrn_test::Captured_Messages.clear();
        const auto bytes = wa::Allocated_Bytes;
        const auto *y = wa::Point_Arrays.Y.data();
        lkrn_resize::Decrease_Number_Patterns(c.p);
        EXPECT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(wa::Allocated_Bytes, bytes);
        EXPECT_EQ(wa::Point_Arrays.Y.data(), y);
    }
}

// The byte figures at the default dimensions (the arrays are left unallocated
// so that nothing is copied).
TEST_F(Pattern_Arrays_Test, ByteFiguresAtTheDefaultDimensions) {
    struct Case {
        int npatt;
        bool grow;
        std::int64_t change;
    };
    const std::vector<Case> cases = {
        {1, true, 4100000}, {79, true, 4380000}, {2, false, -4100000}, {80, false, -4380000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.npatt);
        wa::Deallocate_Work_Arrays();
        rd::Run_Dimensions = {};
        rd::Run_Dimensions.NPATT = c.npatt;
        const auto bytes = wa::Allocated_Bytes;
        if (c.grow)
            lkrn_resize::Increase_Number_Patterns();
        else
            lkrn_resize::Decrease_Number_Patterns(1);
        EXPECT_EQ(wa::Allocated_Bytes - bytes, c.change);
        EXPECT_EQ(wa::Point_Arrays.IWW.extent(1),
                  static_cast<std::size_t>(c.npatt + (c.grow ? 1 : -1)));
    }
}

// Y given two columns for the annealing run keeps both through a growth at
// one pattern.
TEST_F(Pattern_Arrays_Test, GrowthKeepsBothColumnsOfATwoColumnY) {
    allocate_marked(1);
    wa::Realloc_Y_SimAnneal();
    auto &y = wa::Point_Arrays.Y;
    put(y, 25, 0, N);
    put(y, 25, 1, N);
    lkrn_resize::Increase_Number_Patterns();
    ASSERT_EQ(columns(y, N), 2u);
    EXPECT_TRUE(holds(y, 25, 0, 0, N));
    EXPECT_TRUE(holds(y, 25, 1, 1, N));
}
