// Predicates under the shared tolerance (negligible, integral, equal, collinear, within limits),
// co-primality and divisors.
#include "library/foundation/math_gen.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace lkrn_math_general {

namespace {

// The first 1000 primes, 2 ... 7919, built once at compile time. A sieve keeps
// the evaluation well inside every compiler's constant-evaluation step limit.
constexpr std::array<int, 1000> make_primes() {
    constexpr int top = 7919;
    std::array<bool, top + 1> composite{};
    std::array<int, 1000> p{};
    std::size_t count = 0;
    for (int c = 2; c <= top && count < p.size(); ++c) {
        if (composite[static_cast<std::size_t>(c)])
            continue;
        p[count++] = c;
        // Starting at c * c is enough, since smaller multiples have a smaller prime factor and are
        // already struck out. The largest square, 7919 * 7919, fits in an int.
        for (int m = c * c; m <= top; m += c)
            composite[static_cast<std::size_t>(m)] = true;
    }
    return p;
}
constexpr std::array<int, 1000> primes = make_primes();
// Also proves the table was filled to its last slot, which the code below relies on when it reads
// primes.back().
static_assert(primes[999] == 7919);

// Uses 64 bits because the magnitude of INT32_MIN does not fit in an int. An empty span gives a
// negative result, which co_prime_vector treats like any value up to 1.
std::int64_t largest_magnitude(std::span<const int> v) {
    std::int64_t m = INT32_MIN;
    for (int c : v)
        m = std::max(m, std::abs(static_cast<std::int64_t>(c)));
    return m;
}

// Compares the first n elements and ignores the rest. n <= 0 counts as equal, while a span shorter
// than n makes the vectors unequal.
template <class T> bool equal_vector(std::span<const T> a, std::span<const T> b, int n, auto eq) {
    if (n <= 0)
        return true;
    const auto un = static_cast<std::size_t>(n);
    if (a.size() < un || b.size() < un)
        return false;
    for (std::size_t i = 0; i < un; ++i)
        if (!eq(a[i], b[i]))
            return false;
    return true;
}

// Widened to double, where the square of any finite float stays in range.
double modulus(std::complex<float> z) {
    return std::abs(std::complex<double>(z.real(), z.imag()));
}

// These overloads, with ratio and off_line below, supply the type-specific steps that let
// co_linear be a single template for int, float and complex.
bool significant(int x) {
    return x != 0;
}
bool significant(float x) {
    return std::abs(x) > epsg;
}
bool significant(std::complex<float> z) {
    return modulus(z) > static_cast<double>(epsg);
}

float ratio(int a, int b) {
    return static_cast<float>(a) / static_cast<float>(b);
}
float ratio(float a, float b) {
    return a / b;
}
std::complex<float> ratio(std::complex<float> a, std::complex<float> b) {
    const std::complex<double> q =
        std::complex<double>(a.real(), a.imag()) / std::complex<double>(b.real(), b.imag());
    return {static_cast<float>(q.real()), static_cast<float>(q.imag())};
}

bool off_line(int a, int b, float c) {
    return std::abs(static_cast<float>(a) - c * static_cast<float>(b)) > epsg;
}
bool off_line(float a, float b, float c) {
    return std::abs(a - c * b) > epsg;
}
bool off_line(std::complex<float> a, std::complex<float> b, std::complex<float> c) {
    return modulus(a - c * b) > static_cast<double>(epsg);
}

// Takes the factor c from the first significant component and checks a = c * b everywhere. For (0,
// 2, 4) and (0, 1, 2) both start at position 2, c = 2 and the answer is true. If the first
// significant positions differ, including when just one vector has none, the answer is false. The
// tolerance is absolute and applied to a, so swapping the arguments can change a borderline
// result.
template <class T> bool co_linear(std::span<const T> a, std::span<const T> b, int n) {
    if (n <= 0)
        return true;
    const auto un = static_cast<std::size_t>(n);
    if (a.size() < un || b.size() < un)
        return false;
    auto first = [un](std::span<const T> v) {
        for (std::size_t k = 0; k < un; ++k)
            if (significant(v[k]))
                return k + 1;
        return std::size_t{0};
    };
    const std::size_t ia = first(a);
    const std::size_t ib = first(b);
    if (ia != ib)
        return false;
    // Two vectors with nothing significant lie on any line.
    if (ia == 0)
        return true;
    // b[ib - 1] is significant by construction, so the division is never by zero.
    const auto c = ratio(a[ia - 1], b[ib - 1]);
    for (std::size_t k = 0; k < un; ++k)
        if (off_line(a[k], b[k], c))
            return false;
    return true;
}

} // namespace

bool negligibler(float x) {
    return std::abs(x) <= epsg;
}

bool negligiblec(std::complex<float> z) {
    return static_cast<float>(modulus(z)) <= epsg;
}

bool zbelongn(float x) {
    // Nearest integer with halves away from zero; rounding in floating point
    // keeps magnitudes beyond 32 bits integral instead of wrapping.
    return std::abs(std::round(x) - x) <= epsg;
}

// An empty vector counts as integral.
bool zbelongv(std::span<const float> v) {
    for (float x : v)
        if (!zbelongn(x))
            return false;
    return true;
}

bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n) {
    return equal_vector(a, b, n, [](int x, int y) { return x == y; });
}
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n) {
    return equal_vector(a, b, n, [](float x, float y) { return std::abs(x - y) <= epsg; });
}

bool co_linear_i(std::span<const int> a, std::span<const int> b, int n) {
    return co_linear(a, b, n);
}
bool co_linear_r(std::span<const float> a, std::span<const float> b, int n) {
    return co_linear(a, b, n);
}
bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b,
                 int n) {
    return co_linear(a, b, n);
}

// Tries the primes up to the limit as common divisors. Without a bound the limit is the largest
// magnitude. A smaller bound narrows the test: (22, 33) with bound 5 tries only 2, 3 and 5 and
// returns true. An empty or all-zero vector is not co-prime.
bool co_prime(std::span<const int> v, std::optional<int> bound) {
    if (v.empty())
        return false;
    const std::int64_t m = largest_magnitude(v);
    const std::int64_t lim = bound ? *bound : m;
    if (m == 1)
        return true;
    if (m == 0)
        return false;
    std::size_t np = primes.size();
    if (lim <= primes.back()) {
        // Counts the primes up to and including the first one not below lim: for lim = 6 that is
        // 7, so np = 4. The test on primes.back() guarantees the search stops inside the table.
        np = 0;
        while (primes[np] < lim)
            ++np;
        ++np;
    }
    for (std::size_t k = 0; k < np; ++k) {
        const int p = primes[k];
        bool all = true;
        for (int c : v)
            if (c % p != 0) {
                all = false;
                break;
            }
        if (all)
            return false;
    }
    // A common factor above the prime table would pass the loop unseen.
    if (np == primes.size()) {
        std::int64_t g = 0;
        for (int c : v)
            g = std::gcd(g, static_cast<std::int64_t>(c));
        if (g > 1)
            return false;
    }
    return true;
}

// Writes v divided by its greatest common divisor to cop and, if f is given, the divisor to *f.
// Only the length common to both spans is handled. Vectors with no magnitude above 1 are copied
// unchanged with *f = 1.
void co_prime_vector(std::span<const int> v, std::span<int> cop, int *f) {
    const std::size_t n = std::min(v.size(), cop.size());
    for (std::size_t i = 0; i < n; ++i)
        cop[i] = v[i];
    if (f)
        *f = 1;
    const std::int64_t m = largest_magnitude(v.first(n));
    if (m <= 1)
        return;
    // Finds the first prime above m. Reaching the end of the table means m is at least 7919, and
    // the k <= last loop below would then read past it, hence the separate branch.
    std::size_t last = 0;
    while (last < primes.size() && primes[last] <= m)
        ++last;
    if (last == primes.size()) {
        // Components beyond the prime table: divide by the common divisor
        // itself rather than hand the vector back unreduced.
        std::int64_t g = 0;
        for (std::size_t i = 0; i < n; ++i)
            g = std::gcd(g, static_cast<std::int64_t>(v[i]));
        // A divisor of 2 to the power 31, possible when the components are only INT32_MIN and 0,
        // does not fit in *f; the copy is then left unreduced.
        if (g <= 1 || g > INT32_MAX)
            return;
        for (std::size_t i = 0; i < n; ++i)
            cop[i] = static_cast<int>(v[i] / g);
        if (f)
            *f = static_cast<int>(g);
        return;
    }
    for (std::size_t k = 0; k <= last; ++k) {
        const int p = primes[k];
        // Repeats each prime until it no longer divides everything, so powers are removed too.
        // (12, 18) becomes (6, 9), then (2, 3), with *f = 6. The loop ends because m > 1
        // guarantees a non-zero component; zeros alone would be divisible forever.
        for (;;) {
            bool all = true;
            for (std::size_t i = 0; i < n; ++i)
                if (cop[i] % p != 0) {
                    all = false;
                    break;
                }
            if (!all)
                break;
            for (std::size_t i = 0; i < n; ++i)
                cop[i] /= p;
            if (f)
                *f *= p;
        }
    }
}

// The result carries no sign: pgcd(-12, 18) is 6, and pgcd(0, 0) is 0.
int pgcd(int a, int b) {
    // On magnitudes, in 64 bits: pgcd(a, 0) = |a| and no sign of the divisor leaks.
    return static_cast<int>(std::gcd(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b)));
}

// The multiple is never negative while it fits, as in ppcm(4, -6) = 12. Two 32-bit magnitudes
// cannot overflow the 64-bit intermediate.
int ppcm(int a, int b) {
    if (a == 0 || b == 0)
        return 0;
    // Wraps like 32-bit arithmetic when the multiple does not fit.
    return static_cast<int>(std::lcm(static_cast<std::int64_t>(a), static_cast<std::int64_t>(b)));
}

} // namespace lkrn_math_general
