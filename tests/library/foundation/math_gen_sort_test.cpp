// Tests of index sorting, text sorting, partition and median selection.
#include "library/foundation/math_gen.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace mg = lkrn_math_general;
using lkrn_dense_matrix::Dense_Matrix;

namespace {

// Checks the index sorts, string sort, median selection and exchange routines, partly against
// fixed orders and partly against properties of the result. The index sorts leave the keys alone
// and write one-based positions, so this helper first proves that the indices are a permutation of
// 1..n and only then uses them to read the keys. It then requires ascending keys with NaNs at the
// end, without fixing the order of equal keys. A refused call sets the shared error pair, which
// the tests reset afterwards. The string and median routines reorder their input in place.
void expect_sorted_permutation(const std::vector<float> &a, const std::vector<int> &ix) {
    std::vector<int> seen(ix.begin(), ix.end());
    std::sort(seen.begin(), seen.end());
    std::vector<int> all(a.size());
    std::iota(all.begin(), all.end(), 1);
    // This must hold before the loop below, which would otherwise read outside the keys on a bad
    // index. A failed ASSERT leaves only this helper, so the calling test carries on.
    ASSERT_EQ(seen, all);
    for (std::size_t k = 1; k < ix.size(); ++k) {
        const float p = a[ix[k - 1] - 1], q = a[ix[k] - 1];
        // A NaN in second place is fine after a number or another NaN. Only a number following a
        // NaN breaks the order, and that is caught next.
        if (std::isnan(q))
            continue;
        ASSERT_FALSE(std::isnan(p)) << "NaN before a number at " << k;
        ASSERT_LE(p, q) << k;
    }
}

} // namespace

TEST(MathGenSort, SmallCasesAndErrorState) {
    std::vector<int> ix{7, 7, 7};
    // The flag is raised on purpose, to show that a successful sort clears it.
    mg::ERR_MathGen = true;
    mg::sort_r(std::vector{3.0f, 1.0f, 2.0f}, 3, ix);
    EXPECT_EQ(ix, (std::vector{2, 3, 1}));
    EXPECT_FALSE(mg::ERR_MathGen);
    std::vector<int> none{42};
    // With n = 0 the index vector is not written, so 42 stays.
    mg::sort_r(std::vector<float>{}, 0, none);
    EXPECT_EQ(none, std::vector{42});
    mg::sort_r(std::vector{5.0f}, 1, none);
    EXPECT_EQ(none, std::vector{1});
    std::vector<float> down(10);
    std::iota(down.rbegin(), down.rend(), 1.0f);
    std::vector<int> ix10(10);
    mg::sort_r(down, 10, ix10);
    EXPECT_EQ(ix10, (std::vector{10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    std::vector<int> ixi(4);
    mg::sort_i(std::vector{4, -1, 4, 0}, 4, ixi);
    EXPECT_EQ(ixi, (std::vector{2, 4, 1, 3}));
    // n beyond the vectors is refused instead of read.
    mg::sort_r(std::vector{1.0f, 2.0f}, 3, ix);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " SORT: n is larger than the key or the index vector");
    EXPECT_EQ(ix, (std::vector{2, 3, 1})); // untouched on refusal
    mg::init_err_mathgen();
}

TEST(MathGenSort, TieOrderOfThePartitionPath) {
    // Equal keys keep the order the median-of-three partition leaves: worked by hand.
    const std::vector<float> a{2, 1, 2, 1, 2, 1, 2, 1};
    std::vector<int> ix(8);
    mg::sort_r(a, 8, ix);
    // Positions 2, 4, 6 and 8 hold the 1s and come first, but in the order 6, 4, 8, 2. A stable
    // sort would give 2, 4, 6, 8 and fail here, so replacing the algorithm changes this result.
    EXPECT_EQ(ix, (std::vector{6, 4, 8, 2, 5, 3, 7, 1}));
}

TEST(MathGenSort, TieOrdersOfTheReferenceSteps) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/math_gen/sort_ties.txt");
    int n = 0, cases = 0;
    // Each case in the file is a count n, then n integer keys, then the n expected one-based
    // positions. The loop ends when no further count can be read.
    while (in >> n) {
        std::vector<int> keys(static_cast<std::size_t>(n)), ref(keys.size()), ix(keys.size());
        for (auto &k : keys)
            in >> k;
        for (auto &r : ref)
            in >> r;
        // The same keys go through the float and the integer sort, which must leave ties in the
        // same order.
        const std::vector<float> fkeys(keys.begin(), keys.end());
        mg::sort_r(fkeys, n, ix);
        EXPECT_EQ(ix, ref) << "case " << cases;
        mg::sort_i(keys, n, ix);
        EXPECT_EQ(ix, ref) << "case " << cases;
        ++cases;
    }
    // If the data file is absent or cut short the loop simply stops early, so this count is what
    // makes the test fail.
    EXPECT_EQ(cases, 60);
}

TEST(MathGenSort, DescendingListsWithAndWithoutTies) {
    const int n = 3000;
    std::vector<float> strict(n), ties(n);
    for (int k = 0; k < n; ++k) {
        strict[k] = static_cast<float>(n - k);
        // Integer division pairs up neighbours: 3000 / 2 = 1500, then 2999 / 2 and 2998 / 2 both
        // give 1499. The list still never rises, but now has ties.
        ties[k] = static_cast<float>((n - k) / 2);
    }
    std::vector<int> ix(n);
    mg::sort_r(strict, n, ix);
    // The keys run from 3000 down to 1, so the smallest sits at position 3000 and the result is
    // the exact reverse.
    for (int k = 0; k < n; ++k)
        ASSERT_EQ(ix[k], n - k);
    mg::sort_r(ties, n, ix);
    expect_sorted_permutation(ties, ix);
    // A leading NaN is the largest key: still descending, and it goes last.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<int> i3(3);
    mg::sort_r(std::vector{nan, 2.0f, 1.0f}, 3, i3);
    EXPECT_EQ(i3, (std::vector{3, 2, 1}));
}

TEST(MathGenSort, RandomTiesAndNaNs) {
    std::mt19937 gen(11);
    // Only 21 distinct values are drawn, so the longer lists consist mostly of ties.
    std::uniform_int_distribution<int> small(0, 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int n : {8, 50, 1000, 100000}) {
        std::vector<float> a(static_cast<std::size_t>(n));
        for (auto &v : a)
            v = static_cast<float>(small(gen)) * 0.5f;
        // The positions are spread from 0 to n - 1 in at most 21 places, so many writes hit the
        // same element and even the largest list holds no more than 21 NaNs.
        for (int k = 0; k < n / 7 + 1; ++k)
            a[static_cast<std::size_t>(small(gen) * (n - 1) / 20)] = nan;
        std::vector<int> ix(a.size());
        mg::sort_r(a, n, ix);
        EXPECT_FALSE(mg::ERR_MathGen);
        expect_sorted_permutation(a, ix);
    }
    std::vector<float> all_nan(30, nan);
    std::vector<int> ix(30);
    mg::sort_r(all_nan, 30, ix);
    expect_sorted_permutation(all_nan, ix);
}

TEST(MathGenSort, CountingSortOfIndices) {
    std::vector<int> q(4, 0);
    mg::in_sort(std::vector{5, 3, 5, 1}, 4, std::vector{1, 2, 3, 4}, q);
    EXPECT_EQ(q, (std::vector{4, 2, 1, 3}));
    std::vector<int> q2(2, 0);
    // Elements 3 and 1 both have key 5, and the result keeps the order in which they were passed,
    // not their numeric order.
    mg::in_sort(std::vector{5, 3, 5, 1}, 2, std::vector{3, 1}, q2);
    EXPECT_EQ(q2, (std::vector{3, 1}));
    EXPECT_FALSE(mg::ERR_MathGen);
    mg::in_sort(std::vector{5, 3}, 3, std::vector{1, 2}, q);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " in_sort: n is larger than the index vectors");
    // The flag is still set from the previous refusal, so only the new message shows that this
    // call was refused for its own reason: index 3 with two keys.
    mg::in_sort(std::vector{5, 3}, 2, std::vector{1, 3}, q);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " in_sort: index outside the key vector");
    EXPECT_EQ(q, (std::vector{4, 2, 1, 3})); // untouched on refusal
    mg::init_err_mathgen();
}

TEST(MathGenSort, Strings) {
    std::vector<std::string> s{"b", "a", "c"};
    mg::sort_strings(s);
    EXPECT_EQ(s, (std::vector<std::string>{"a", "b", "c"}));
    std::vector<std::string> p{"a", "b"};
    int marker = 0;
    mg::partition(p, marker);
    EXPECT_EQ(marker, 2);
    EXPECT_EQ(p, (std::vector<std::string>{"a", "b"}));
    std::vector<std::string> names{"Fe3+", "O2-", "Ba", "Fe2+", "B", "Ba ", "o", "Zr"};
    mg::sort_strings(names);
    for (std::size_t k = 1; k < names.size(); ++k) {
        std::string a = names[k - 1], b = names[k];
        // Strings compare as if padded with blanks, so "Ba" and "Ba " are equal and may come out
        // in either order. Without the padding, a plain comparison could reject a valid result.
        a.resize(8, ' ');
        b.resize(8, ' ');
        EXPECT_LE(a, b);
    }
    // An ordered list is the worst case of the first-element pivot.
    std::vector<std::string> many(5000);
    // Starting at 1000000 keeps each string seven digits long, so text order agrees with numeric
    // order and the list is already sorted.
    for (std::size_t k = 0; k < many.size(); ++k)
        many[k] = std::to_string(1000000 + k);
    mg::sort_strings(many);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

TEST(MathGenSort, MedianAgainstFullOrder) {
    std::vector<float> x3{5, 1, 3}, x1{7}, x0;
    EXPECT_EQ(mg::median_quickselect(x3, 3), 3.0f);
    std::vector<float> x{4, 1, 3, 2};
    // An even count gives the mean of the two middle values, here (2 + 3) / 2.
    EXPECT_EQ(mg::median_quickselect(x, 4), 2.5f);
    EXPECT_EQ(mg::median_quickselect(x1, 1), 7.0f);
    // An empty list gives 0, which cannot be told from a true median of 0 without checking the
    // count.
    EXPECT_EQ(mg::median_quickselect(x0, 0), 0.0f);
    std::vector<float> two{1, 4};
    EXPECT_EQ(mg::median_quickselect(two, 2), 2.5f);
    std::mt19937 gen(5);
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 1 + trial % 41;
        // Every third trial draws from 0 to 3 only, to force many ties; n runs through 1 to 41,
        // covering odd and even lengths.
        std::uniform_int_distribution<int> d(0, trial % 3 == 0 ? 3 : 1000);
        std::vector<float> v(static_cast<std::size_t>(n));
        for (auto &e : v)
            e = static_cast<float>(d(gen));
        std::vector<float> s = v;
        std::sort(s.begin(), s.end());
        // The values are small whole numbers, so the sum and the half are exact in float and
        // strict equality is justified.
        const float ref = n % 2 ? s[n / 2] : 0.5f * (s[n / 2 - 1] + s[n / 2]);
        // The selection reorders its argument, so it works on a copy; sorting that copy afterwards
        // must give back the same values.
        std::vector<float> w = v;
        ASSERT_EQ(mg::median_quickselect(w, n), ref) << "trial " << trial << " n " << n;
        std::sort(w.begin(), w.end());
        ASSERT_EQ(w, s); // reordered, nothing lost
    }
}

TEST(MathGenSort, Exchanges) {
    int i = 1, j = 2;
    mg::swap_i(i, j);
    EXPECT_EQ(i, 2);
    std::vector<float> a{1, 2}, b{3, 4};
    // Only the elements whose mask is true change places: 1 and 3 are exchanged, 2 and 4 stay.
    mg::masked_swap_rv(a, b, std::vector<bool>{true, false});
    EXPECT_EQ(a, (std::vector<float>{3, 2}));
    EXPECT_EQ(b, (std::vector<float>{1, 4}));
    mg::swap_rv(a, b);
    EXPECT_EQ(a, (std::vector<float>{1, 4}));
    // Overlapping sections exchange as whole values.
    std::vector<int> v{1, 2, 3, 4};
    // The sections hold {1, 2, 3} and {2, 3, 4} and share two elements. Both are taken as they
    // were before the call, and where they overlap the values written to the second section
    // remain, giving {2, 1, 2, 3}. Swapping element by element would give {2, 3, 4, 1}.
    mg::swap_iv(std::span(v).first(3), std::span(v).last(3));
    EXPECT_EQ(v, (std::vector{2, 1, 2, 3}));
    Dense_Matrix<float> m{{1, 2}, {3, 4}}, n{{5, 6}, {7, 8}};
    // The mask is a matrix of char, where nonzero means exchange; here only the off-diagonal
    // elements move.
    mg::masked_swap_rm(m, n, Dense_Matrix<char>{{0, 1}, {1, 0}});
    EXPECT_EQ(m, (Dense_Matrix<float>{{1, 6}, {7, 4}}));
    mg::swap_rm(m, n);
    EXPECT_EQ(m, (Dense_Matrix<float>{{5, 2}, {3, 8}}));
    float r = 1, s = 2;
    mg::masked_swap_r(r, s, false);
    EXPECT_EQ(r, 1.0f);
}
