/*
 * Checks that sorting reflections by position moves whole rows, within one phase or across all of
 * them. Before a sort, put fills a row so that its carried values all derive from one tag.
 * Afterwards tag_of recovers the tag from IREFS and compares the other arrays with it, so one list
 * of tags both states the new order and shows that no array was left behind. Each test sets the
 * reflection counts of its phases before sorting, because they decide which rows belong to which
 * phase.
 */
#include "engine/model/sort_reflections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace refl = lkrn_reflection_tables;
using lkrn_sort_reflections::Sort_Reflections;

class Sort_Reflections_Test : public testing::Test {
protected:
    void SetUp() override { lkrn_test::start_small_run(); }
    void TearDown() override { lkrn_test::end_small_run(); }

    // Row n (0-based) of pattern 1 gets position x and values derived from its
    // tag, distinct in every carried array.
    static void put(int n, float x, int tag) {
        auto &r = lkrn_work_arrays::Reflection_Arrays;
        const std::size_t i = static_cast<std::size_t>(n);
        r.IREFS(i, 0) = 1000 + tag;
        // Column 1 of REFS is the sort position and carries no tag. Tag 3 gives 30, x, 32, 33, 34,
        // 35.
        for (std::size_t k = 0; k < 6; ++k)
            r.REFS(i, k, 0) = k == 1 ? x : static_cast<float>(tag * 10 + static_cast<int>(k));
        r.MLT(i, 0) = 2000 + tag;
        r.IHKL(i, 0) = 3000 + tag;
        r.ICOD(i, 0) = 4000 + tag;
        // The running offset keeps the arrays of one row apart: tag 3 stores 3.01 in GAM and 3.14
        // in PHASEN, so two arrays exchanged with each other would show too.
        int m = 0;
        for (auto *a : {&r.GAM, &r.HALFL, &r.HALFG, &r.CCI, &r.GGI, &r.SL_I, &r.DL_I, &r.ALFI,
                        &r.BETI, &r.FF, &r.CORR, &r.ASFA, &r.BSFA, &r.PHASEN})
            (*a)(i, 0) = static_cast<float>(tag) + 0.01f * static_cast<float>(++m);
        r.SPEC_REF(i, 0) = static_cast<char>(tag % 2 == 0 ? -1 : 0);
    }
    // The tag of row n, checked in every carried array.
    static int tag_of(int n) {
        auto &r = lkrn_work_arrays::Reflection_Arrays;
        const std::size_t i = static_cast<std::size_t>(n);
        const int tag = r.IREFS(i, 0) - 1000;
        EXPECT_EQ(r.MLT(i, 0), 2000 + tag);
        EXPECT_EQ(r.IHKL(i, 0), 3000 + tag);
        EXPECT_EQ(r.ICOD(i, 0), 4000 + tag);
        // Column 1 is left out because the position cannot be derived from the tag.
        for (std::size_t k : {0u, 2u, 3u, 4u, 5u})
            EXPECT_EQ(r.REFS(i, k, 0), static_cast<float>(tag * 10 + static_cast<int>(k)));
        // The array list must keep the same order as in put, since m rebuilds each offset from the
        // place in the list.
        int m = 0;
        for (auto *a : {&r.GAM, &r.HALFL, &r.HALFG, &r.CCI, &r.GGI, &r.SL_I, &r.DL_I, &r.ALFI,
                        &r.BETI, &r.FF, &r.CORR, &r.ASFA, &r.BSFA, &r.PHASEN})
            EXPECT_EQ((*a)(i, 0), static_cast<float>(tag) + 0.01f * static_cast<float>(++m));
        EXPECT_EQ(r.SPEC_REF(i, 0), static_cast<char>(tag % 2 == 0 ? -1 : 0));
        return tag;
    }
    static std::vector<int> tags(int from, int count) {
        std::vector<int> v;
        for (int n = from; n < from + count; ++n)
            v.push_back(tag_of(n));
        return v;
    }
};

} // namespace

TEST_F(Sort_Reflections_Test, EqualPositionsKeepTheirOrderAndEveryArrayFollows) {
    // Profile class 0 and no resolution file: every array must still move.
    refl::phase_in_pattern(1, 1).NREF_PH = 6;
    refl::phase_in_pattern(1, 1).Npr = 0;
    const float x[] = {30.0f, 10.0f, 20.0f, 10.0f, 5.0f, 20.0f};
    for (int n = 0; n < 6; ++n)
        put(n, x[n], n + 1);
    // Tags 2 and 4 share position 10, tags 3 and 6 share 20, and each pair must keep its input
    // order. Six rows need at most three passes of two stages, so the limit of 400 does not cut
    // the sort short.
    Sort_Reflections(1, 400, 1);
    EXPECT_EQ(tags(0, 6), (std::vector<int>{5, 2, 4, 3, 6, 1}));
}

TEST_F(Sort_Reflections_Test, AllPhasesInterleaveAndAnEmptyPhaseIsUntouched) {
    lkrn_engine_tables::Nph = 3;
    refl::phase_in_pattern(1, 1).NREF_PH = 3;
    refl::phase_in_pattern(2, 1).NREF_PH = 0;
    refl::phase_in_pattern(3, 1).NREF_PH = 3;
    const float x[] = {10.0f, 30.0f, 50.0f, 20.0f, 40.0f, 60.0f};
    for (int n = 0; n < 6; ++n)
        put(n, x[n], n + 1);
    Sort_Reflections(1, 400, 2); // no reflections: nothing moves
    EXPECT_EQ(tags(0, 6), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Phase 1 holds 10, 30, 50 and phase 3 holds 20, 40, 60, so the merged order takes rows from
    // each in turn and phase membership no longer follows row ranges.
    Sort_Reflections(1, 400, lkrn_sort_reflections::All_Phases);
    EXPECT_EQ(tags(0, 6), (std::vector<int>{1, 4, 2, 5, 3, 6}));
}

TEST_F(Sort_Reflections_Test, SortsOnlyThePhaseRangeAfterTheEarlierPhases) {
    lkrn_engine_tables::Nph = 2;
    refl::phase_in_pattern(1, 1).NREF_PH = 2;
    refl::phase_in_pattern(2, 1).NREF_PH = 3;
    const float x[] = {9.0f, 1.0f, 7.0f, 3.0f, 5.0f};
    for (int n = 0; n < 5; ++n)
        put(n, x[n], n + 1);
    // Phase 2 starts at row 2, after the two rows of phase 1. Its positions 7, 3, 5 become 3, 5,
    // 7, while 9 and 1 stay out of order in front.
    Sort_Reflections(1, 400, 2);
    EXPECT_EQ(tags(0, 5), (std::vector<int>{1, 2, 4, 5, 3}));
}

TEST_F(Sort_Reflections_Test, PassLimitAndUndefinedPositionsFollowTheTranspositions) {
    // Reversed list, one pass: odd stage then even stage only.
    refl::phase_in_pattern(1, 1).NREF_PH = 4;
    for (int n = 0; n < 4; ++n)
        put(n, static_cast<float>(4 - n), n + 1);
    // The odd stage turns 4, 3, 2, 1 into 3, 4, 1, 2, and the even stage swaps the middle pair to
    // give 3, 1, 4, 2.
    Sort_Reflections(1, 1, 1);
    EXPECT_EQ(tags(0, 4), (std::vector<int>{2, 4, 1, 3}));

    // A NaN moves against both neighbours each time it is compared; the pass
    // limit ends the sort.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float x[] = {3.0f, nan, 1.0f, 2.0f};
    for (int n = 0; n < 4; ++n)
        put(n, x[n], n + 1);
    Sort_Reflections(1, 1, 1);
    // Pass 1, odd stage: (3, NaN) swap, (1, 2) stay; even stage: (3, 1) swap.
    EXPECT_EQ(tags(0, 4), (std::vector<int>{2, 3, 1, 4}));
}
