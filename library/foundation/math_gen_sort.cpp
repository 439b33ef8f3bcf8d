// Index sorting of reals and integers, sorting of texts, partition and median selection.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace {

// NaN compares above every number and equal to another NaN, so that the
// partition scans keep their sentinels.
inline bool key_less(float a, float b) {
    // With a tested first, two NaN give false both ways round and so tie, while a number against
    // NaN gives true.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a < b;
}
inline bool key_less(int a, int b) {
    return a < b;
}

// Fills indx with 1-based positions so that arr read through them ascends; arr itself is not
// moved. Long ranges are split by quicksort with an explicit stack, short ones finished by
// insertion. Keys 30, 10, 20 give indx 2, 3, 1.
template <class T> void sort_index(std::span<const T> arr, int n, std::span<int> indx) {
    init_err_mathgen();
    if (n <= 0)
        return;
    if (static_cast<std::size_t>(n) > arr.size() || static_cast<std::size_t>(n) > indx.size()) {
        detail::set_error(" SORT: n is larger than the key or the index vector");
        return;
    }
    // A range reaches the partition only with 8 entries or more, so l, l + 1, the middle and ir
    // are four different places there.
    constexpr int insertion_limit = 7;
    // Each waiting range takes two entries, so 25 can wait. The shorter section is worked on
    // first, which keeps their number near log2 of n.
    constexpr int nstack = 50;
    int istack[nstack];
    int jstack = 0;
    // 1-based views, as the positions stored in indx are.
    auto ix = [&](int k) -> int & { return indx[static_cast<std::size_t>(k - 1)]; };
    auto key = [&](int k) { return arr[static_cast<std::size_t>(ix(k) - 1)]; };
    // The median-of-three partition degrades to quadratic time on a strictly
    // descending list; its order is then the only possible one, so give it
    // at once. Lists with ties still take the partition path, whose tie
    // order callers rely on.
    bool descending = true;
    for (std::size_t k = 1; descending && k < static_cast<std::size_t>(n); ++k)
        descending = key_less(arr[k], arr[k - 1]);
    // A single key also ends here, since the loop above never runs for n = 1. Keys 9, 5, 2 give 3,
    // 2, 1.
    if (descending) {
        for (int k = 1; k <= n; ++k)
            ix(k) = n - k + 1;
        return;
    }
    for (int k = 1; k <= n; ++k)
        ix(k) = k;
    int l = 1, ir = n;
    for (;;) {
        if (ir - l < insertion_limit) {
            for (int j = l + 1; j <= ir; ++j) {
                const int t = ix(j);
                // The position and its key are both held aside, because the shift below overwrites
                // ix(j).
                const T a = arr[static_cast<std::size_t>(t - 1)];
                int i = j - 1;
                for (; i >= l; --i) {
                    // Only a strictly smaller key moves past its neighbour, so equal keys keep
                    // their present order within the range.
                    if (!key_less(a, key(i)))
                        break;
                    ix(i + 1) = ix(i);
                }
                ix(i + 1) = t;
            }
            if (jstack == 0)
                return;
            // Popped in the reverse of the push: the upper bound lies on top, the lower one
            // beneath it.
            ir = istack[jstack - 1];
            l = istack[jstack - 2];
            jstack -= 2;
        } else {
            // The middle entry goes to l + 1, then three exchanges leave key(l + 1) <= key(l) <=
            // key(ir). The median at l is the pivot, and the other two stop the scans below, which
            // have no bounds test of their own.
            const int k = (l + ir) / 2;
            std::swap(ix(k), ix(l + 1));
            if (key_less(key(ir), key(l + 1)))
                std::swap(ix(l + 1), ix(ir));
            if (key_less(key(ir), key(l)))
                std::swap(ix(l), ix(ir));
            if (key_less(key(l), key(l + 1)))
                std::swap(ix(l + 1), ix(l));
            int i = l + 1, j = ir;
            const int t = ix(l);
            const T a = arr[static_cast<std::size_t>(t - 1)];
            for (;;) {
                // Both scans also stop at keys equal to the pivot, so a run of ties is shared
                // between the two sections.
                do
                    ++i;
                while (key_less(key(i), a));
                do
                    --j;
                while (key_less(a, key(j)));
                if (j < i)
                    break;
                std::swap(ix(i), ix(j));
            }
            // The pivot lands in its final place j; l to j - 1 holds nothing above it and i to ir
            // nothing below it.
            ix(l) = ix(j);
            ix(j) = t;
            jstack += 2;
            if (jstack > nstack) {
                detail::set_error(" NSTACK too small in SORT");
                return;
            }
            // The longer section waits on the stack. With l = 1, j = 5, i = 6 and ir = 20, 15
            // entries stand against 4, so 6 to 20 is pushed and 1 to 4 comes next.
            if (ir - i + 1 >= j - l) {
                istack[jstack - 1] = ir;
                istack[jstack - 2] = i;
                ir = j - 1;
            } else {
                istack[jstack - 1] = j - 1;
                istack[jstack - 2] = l;
                l = i;
            }
        }
    }
}

// Compares two texts as if the shorter were padded with blanks.
int compare_padded(const std::string &a, const std::string &b) {
    // Bytes compare as unsigned values. "ab" equals "ab  ", and "a" ranks above "a" followed by a
    // tab, since the blank that pads it is greater than a tab.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t k = 0; k < n; ++k) {
        const auto ca = static_cast<unsigned char>(k < a.size() ? a[k] : ' ');
        const auto cb = static_cast<unsigned char>(k < b.size() ? b[k] : ' ');
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return 0;
}

} // namespace

// The positions written to indx start at 1, and NaN keys come last.
void sort_r(std::span<const float> arr, int n, std::span<int> indx) {
    sort_index(arr, n, indx);
}
void sort_i(std::span<const int> arr, int n, std::span<int> indx) {
    sort_index(arr, n, indx);
}

// Counting sort of the positions listed in p by their keys in id; ties keep their order in p. For
// id 5, 3, 5, 4 and p 1, 2, 3, 4 the counts 1, 1, 2 become starts 0, 1, 2, and q is 2, 4, 1, 3.
void in_sort(std::span<const int> id, int n, std::span<const int> p, std::span<int> q) {
    init_err_mathgen();
    if (n <= 0)
        return;
    if (static_cast<std::size_t>(n) > p.size() || static_cast<std::size_t>(n) > q.size()) {
        detail::set_error(" in_sort: n is larger than the index vectors");
        return;
    }
    // Passing this test also proves that id is not empty, which the dereference of lo and hi below
    // needs.
    for (int k = 0; k < n; ++k)
        if (p[k] < 1 || static_cast<std::size_t>(p[k]) > id.size()) {
            detail::set_error(" in_sort: index outside the key vector");
            return;
        }
    const auto [lo, hi] = std::minmax_element(id.begin(), id.end());
    // Held in 64 bits so that the difference of two distant keys, such as -2000000000 and
    // 2000000000, does not overflow an int.
    const std::int64_t mn = *lo;
    // One counter for each value between the smallest and largest key of the whole id, including
    // keys p does not name: keys 3 and 1000 take 998 counters.
    std::vector<int> c(static_cast<std::size_t>(static_cast<std::int64_t>(*hi) - mn + 1), 0);
    auto slot = [&](int k) -> int & {
        return c[static_cast<std::size_t>(id[static_cast<std::size_t>(p[k] - 1)] - mn)];
    };
    for (int k = 0; k < n; ++k)
        ++slot(k);
    // Turns each count into the number of entries with a smaller key: exchange stores the running
    // sum and hands back the old count to add to it.
    int below = 0;
    for (int &v : c)
        below += std::exchange(v, below);
    // Reading p from the front is what keeps ties in order. q must not overlap p, since q is
    // filled out of sequence while p is still being read.
    for (int k = 0; k < n; ++k) {
        int &v = slot(k);
        ++v;
        q[static_cast<std::size_t>(v - 1)] = p[k];
    }
}

// Splits arr around its first text; marker is the 1-based start of the right section. M, C, T, A
// becomes A, C, T, M with marker 3. For two texts or more both sections are non-empty.
void partition(std::span<std::string> arr, int &marker) {
    if (arr.empty()) {
        marker = 1;
        return;
    }
    // A copy, because the exchanges below move the first element.
    const std::string x = arr[0];
    const int size = static_cast<int>(arr.size());
    int i = 0, j = size + 1;
    auto at = [&](int k) -> std::string & { return arr[static_cast<std::size_t>(k - 1)]; };
    for (;;) {
        do
            --j;
        while (compare_padded(at(j), x) > 0);
        do
            ++i;
        while (compare_padded(at(i), x) < 0);
        if (i < j)
            std::swap(at(i), at(j));
        else
            break;
    }
    // When the scans meet on one element it belongs to the left section, so the right one begins
    // just after it.
    marker = (i == j) ? i + 1 : i;
}

void sort_strings(std::span<std::string> arr) {
    // The larger section is sorted in the loop, the smaller by recursion, so an
    // already ordered list does not recurse once per element.
    while (arr.size() >= 2) {
        int marker = 0;
        partition(arr, marker);
        // Each section is shorter than arr, so the loop and the recursion both come to an end.
        auto left = arr.first(static_cast<std::size_t>(marker - 1));
        auto right = arr.subspan(static_cast<std::size_t>(marker - 1));
        if (left.size() < right.size()) {
            sort_strings(left);
            arr = right;
        } else {
            sort_strings(right);
            arr = left;
        }
    }
}

// Reorders xs in place while it narrows lo to hi around the middle. An even n averages the two
// middle values: 4, 1, 3, 2 gives 2.5. An n below 1 gives 0.
float median_quickselect(std::span<float> xs, int n) {
    n = std::min(n, static_cast<int>(xs.size()));
    if (n < 1)
        return 0.0f;
    auto x = [&](int k) -> float & { return xs[static_cast<std::size_t>(k - 1)]; };
    if (n == 1)
        return x(1);
    if (n == 2)
        return 0.5f * (x(1) + x(2));
    const int h = n / 2, h1 = h + 1;
    const bool even = n % 2 == 0;
    int lo = 1, hi = n;
    int i = 0, j = 0;
    for (;;) {
        const int m = (lo + hi) / 2;
        const float mx = std::max(x(lo), x(hi));
        // The median of the first, middle and last value: 7, 1, 5 gives 5.
        const float p = x(m) > mx ? mx : std::max(std::min(x(lo), x(hi)), x(m));
        i = lo;
        j = hi;
        for (;;) {
            while (i < hi && x(i) < p)
                ++i;
            while (j > lo && x(j) > p)
                --j;
            if (i < j) {
                std::swap(x(i), x(j));
                ++i;
                --j;
                if (i <= j)
                    continue;
            }
            break;
        }
        const int lo0 = lo, hi0 = hi;
        if (even) {
            // The scans parted exactly at the middle, so the result is the mean of the largest
            // value of the lower half and the smallest of the upper half.
            if (j == h && i == h1) {
                float xmax = x(1), xmin = x(n);
                for (int k = lo; k <= j; ++k)
                    xmax = std::max(xmax, x(k));
                for (int k = i; k <= hi; ++k)
                    xmin = std::min(xmin, x(k));
                return 0.5f * (xmax + xmin);
            }
            if (j < h)
                lo = i;
            if (i > h1)
                hi = j;
            // The scans met on one element. If it is one of the middle pair, the range is cut
            // there so that the pair stays inside.
            if (i == j) {
                if (i == h)
                    lo = h;
                if (j == h1)
                    hi = h1;
            }
        } else {
            if (j < h1)
                lo = i;
            if (i > h1)
                hi = j;
            if (i == j && i == h1)
                return p;
        }
        // A pass that narrows nothing would repeat itself for ever.
        if (lo < hi - 1 && (lo != lo0 || hi != hi0))
            continue;
        break;
    }
    // The sum does not depend on the order of the pair; the odd case reads a single slot and must
    // order lo and hi first.
    if (even)
        return 0.5f * (x(h) + x(h1));
    if (x(lo) > x(hi))
        std::swap(x(lo), x(hi));
    return x(h1);
}

} // namespace lkrn_math_general
