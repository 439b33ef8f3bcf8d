// Tests of the tolerance predicates, co-primality and divisors, and the shared tolerance.
#include "library/foundation/math_gen.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace mg = lkrn_math_general;
using lkrn_dense_matrix::Dense_Matrix;
using Complex_Float = std::complex<float>;

// Checks the tolerance-based comparisons, the collinearity and limit tests, and the integer
// divisor routines, at and just beyond their bounds. The tolerance epsg and the error pair
// ERR_MathGen and ERR_MathGen_Mess are variables of the namespace, so a test that changes them has
// to put them back before the next one runs. Where a routine takes a count, only that many leading
// elements, or that leading square block, are compared. The integer tests cover zeros, signs and
// numbers beyond the prime table.
TEST(MathGenState, ToleranceAndErrorPair) {
    // 9.99999975E-6f and 1.0E-5f round to the same float, so this check and the one after the
    // reset demand the same value.
    EXPECT_EQ(mg::epsg, 9.99999975E-6f);
    mg::set_epsg(1.0E-3f);
    EXPECT_TRUE(mg::negligibler(5.0E-4f));
    // Without this reset the wider 1.0E-3 would stay in force for later tests in the same process,
    // whose figures assume 1.0E-5.
    mg::set_epsg_default();
    EXPECT_EQ(mg::epsg, 1.0E-5f);
    EXPECT_FALSE(mg::negligibler(5.0E-4f));
    mg::ERR_MathGen = true;
    mg::ERR_MathGen_Mess = "x";
    mg::init_err_mathgen();
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, "");
}

TEST(MathGenPredicates, NegligibleAndIntegral) {
    // The bound itself counts as negligible; the next float above it does not.
    EXPECT_TRUE(mg::negligibler(mg::epsg));
    EXPECT_FALSE(mg::negligibler(std::nextafter(mg::epsg, 1.0f)));
    EXPECT_TRUE(mg::negligibler(-mg::epsg));
    // The modulus decides, not the separate parts: (6, 8) gives 10, on the bound, while (6, 8.1)
    // gives about 10.08 although both parts are below 10 (in units of 1.0E-6).
    EXPECT_TRUE(mg::negligiblec(Complex_Float(6.0E-6f, 8.0E-6f)));
    EXPECT_FALSE(mg::negligiblec(Complex_Float(6.0E-6f, 8.1E-6f)));
    EXPECT_TRUE(mg::zbelongn(2.000009f));
    EXPECT_FALSE(mg::zbelongn(2.00002f));
    EXPECT_TRUE(mg::zbelongn(-3.000005f));
    EXPECT_FALSE(mg::zbelongn(2.5f));
    // 3.0E9 exceeds the 32-bit integer range, so the test for a whole number must not depend on a
    // conversion to int.
    EXPECT_TRUE(mg::zbelongn(3.0E9f));
    EXPECT_TRUE(mg::zbelongv(std::vector<float>{}));
    EXPECT_TRUE(mg::zbelongv(std::vector<float>{1.0f, -2.000001f, 0.0f}));
    EXPECT_FALSE(mg::zbelongv(std::vector<float>{1.0f, 0.5f}));
    EXPECT_TRUE(mg::zbelongm(Dense_Matrix<float>{}));
    EXPECT_TRUE(mg::zbelongm(Dense_Matrix<float>{{1, 0}, {0, -1}}));
    EXPECT_FALSE(mg::zbelongm(Dense_Matrix<float>{{1, 0}, {0.25f, -1}}));
}

TEST(MathGenPredicates, EqualVectorsAndMatrices) {
    const std::vector<float> a{1.0f, 2.0f}, b{1.000005f, 2.5f};
    EXPECT_TRUE(mg::equal_vector_r(a, b, 0));
    // With n = 1 only the difference of about 5E-6 is seen, which is within tolerance; n = 2
    // brings in 2.0 against 2.5.
    EXPECT_TRUE(mg::equal_vector_r(a, b, 1));
    EXPECT_FALSE(mg::equal_vector_r(a, b, 2));
    EXPECT_FALSE(mg::equal_vector_r(a, b, 3)); // longer than the vectors
    EXPECT_TRUE(mg::equal_vector_i(std::vector{1, 2, 3}, std::vector{1, 2, 4}, 2));
    Dense_Matrix<int> m1{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    Dense_Matrix<int> m2{{1, 2, 0}, {4, 5, 0}, {0, 0, 0}};
    // The matrices differ in the third row and column, which order 2 leaves out and order 3
    // includes.
    EXPECT_TRUE(mg::equal_matrix_i(m1, m2, 2));
    EXPECT_FALSE(mg::equal_matrix_i(m1, m2, 3));
    Dense_Matrix<float> r1{{1, 2}, {3, 4}}, r2{{1.000005f, 2}, {3, 4}};
    EXPECT_TRUE(mg::equal_matrix_r(r1, r2, 2));
    r2(1, 0) = 3.1f;
    EXPECT_FALSE(mg::equal_matrix_r(r1, r2, 2));
}

TEST(MathGenPredicates, CoLinear) {
    using V = std::vector<int>;
    EXPECT_TRUE(mg::co_linear_i(V{0, 2, 4}, V{0, 1, 2}, 3));
    EXPECT_FALSE(mg::co_linear_i(V{0, 2, 4}, V{1, 1, 2}, 3));
    // Two null vectors count as collinear, but a null vector against a non-null one does not,
    // unlike the usual convention of linear algebra.
    EXPECT_TRUE(mg::co_linear_i(V{0, 0, 0}, V{0, 0, 0}, 3));
    EXPECT_FALSE(mg::co_linear_i(V{2, 4}, V{1, 3}, 2));
    EXPECT_FALSE(mg::co_linear_i(V{0, 0, 0}, V{0, 0, 1}, 3));
    EXPECT_TRUE(mg::co_linear_i(V{2, 4}, V{1, 3}, 0));
    EXPECT_TRUE(mg::co_linear_r(std::vector{1.0f, 2.0f}, std::vector{-0.5f, -1.0f}, 2));
    EXPECT_FALSE(mg::co_linear_r(std::vector{1.0f, 2.0f}, std::vector{-0.5f, -1.1f}, 2));
    // Complex ratio i: (1, i) and (i, -1).
    EXPECT_TRUE(mg::co_linear_c(std::vector{Complex_Float(1, 0), Complex_Float(0, 1)},
                                std::vector{Complex_Float(0, 1), Complex_Float(-1, 0)}, 2));
    // Multiplying (1, i) by i gives -1 as second component, so +1 breaks the common ratio.
    EXPECT_FALSE(mg::co_linear_c(std::vector{Complex_Float(1, 0), Complex_Float(0, 1)},
                                 std::vector{Complex_Float(0, 1), Complex_Float(1, 0)}, 2));
}

TEST(MathGenPredicates, InLimitsInclusive) {
    Dense_Matrix<float> lim{{0.0f, -1.0f}, {1.0f, 1.0f}}; // row 0 low, row 1 high
    EXPECT_TRUE(mg::in_limits_sp(2, lim, std::vector{0.0f, 1.0f}));
    EXPECT_TRUE(mg::in_limits_sp(2, lim, std::vector{1.0f, -1.0f}));
    EXPECT_FALSE(mg::in_limits_sp(2, lim, std::vector{1.0f, 1.01f}));
    EXPECT_TRUE(mg::in_limits_sp(0, lim, std::vector<float>{}));
    Dense_Matrix<int> li{{0, 0, 0}, {2, 2, 2}};
    EXPECT_TRUE(mg::in_limits_int(3, li, std::vector{0, 1, 2}));
    EXPECT_FALSE(mg::in_limits_int(3, li, std::vector{0, 3, 2}));
    Dense_Matrix<double> ld{{-0.5}, {0.5}};
    EXPECT_TRUE(mg::in_limits_dp(1, ld, std::vector{0.5}));
    // The excess of 1E-8 is lost in single precision, where 0.50000001 rounds to 0.5; the check
    // fails as expected only if the values stay double.
    EXPECT_FALSE(mg::in_limits_dp(1, ld, std::vector{0.50000001}));
}

TEST(MathGenIntegers, CoPrime) {
    using V = std::vector<int>;
    EXPECT_FALSE(mg::co_prime(V{2, 4, 6}));
    EXPECT_TRUE(mg::co_prime(V{2, 3}));
    // Zeros share every divisor, so the other entries decide: a 1 makes the set co-prime and a 2
    // does not. All zeros, or no entries, count as not co-prime.
    EXPECT_TRUE(mg::co_prime(V{0, 0, 1}));
    EXPECT_FALSE(mg::co_prime(V{0, 0, 0}));
    EXPECT_FALSE(mg::co_prime(V{0, 0, 2}));
    EXPECT_FALSE(mg::co_prime(V{}));
    EXPECT_TRUE(mg::co_prime(V{-3, 5}));
    // 7927 is the first prime after the table: its multiples share it.
    EXPECT_FALSE(mg::co_prime(V{7927, 2 * 7927}));
    // Both numbers are odd and differ by 2, so they can have no common factor.
    EXPECT_TRUE(mg::co_prime(V{7927, 7929}));
    // A bound limits the primes tried: 13 is not reached with bound 10.
    EXPECT_TRUE(mg::co_prime(V{13, 26}, 10));
    // The bound is inclusive: 13 itself is tried and found in both numbers.
    EXPECT_FALSE(mg::co_prime(V{13, 26}, 13));
}

TEST(MathGenIntegers, CoPrimeVector) {
    // v is the input, cop the expected reduced vector and f the expected common factor. Signs and
    // zeros survive the division: {-12, 18, 0} over 6 gives {-2, 3, 0}. An all-zero vector comes
    // back unchanged with factor 1, not 0.
    struct Case {
        std::vector<int> v, cop;
        int f;
    };
    for (const auto &c : std::vector<Case>{{{2, 4, 6}, {1, 2, 3}, 2},
                                           {{0, 0, 5}, {0, 0, 1}, 5},
                                           {{3, 5}, {3, 5}, 1},
                                           {{1, 0, 0}, {1, 0, 0}, 1},
                                           {{-12, 18, 0}, {-2, 3, 0}, 6},
                                           {{0, 0, 0}, {0, 0, 0}, 1},
                                           // beyond the prime table
                                           {{2, 8000}, {1, 4000}, 2},
                                           {{7927, -15854}, {1, -2}, 7927},
                                           {{7927, 7929}, {7927, 7929}, 1}}) {
        // The fill values 99 and -1 match no expected result, so an output left unwritten fails
        // the comparison.
        std::vector<int> cop(c.v.size(), 99);
        int f = -1;
        mg::co_prime_vector(c.v, cop, &f);
        EXPECT_EQ(cop, c.cop);
        EXPECT_EQ(f, c.f);
    }
    std::array<int, 3> cop{};
    // The factor argument may be omitted when only the reduced vector is wanted.
    mg::co_prime_vector(std::array{4, 8, 12}, cop);
    EXPECT_EQ(cop, (std::array{1, 2, 3}));
}

TEST(MathGenIntegers, GcdAndLcm) {
    EXPECT_EQ(mg::pgcd(12, 8), 4);
    EXPECT_EQ(mg::pgcd(3, 2), 1);
    EXPECT_EQ(mg::pgcd(8, 12), 4);
    // With one zero the result is the absolute value of the other number; only two zeros give 0.
    EXPECT_EQ(mg::pgcd(7, 0), 7);
    EXPECT_EQ(mg::pgcd(0, -7), 7);
    EXPECT_EQ(mg::pgcd(0, 0), 0);
    EXPECT_EQ(mg::pgcd(-4, 6), 2);
    EXPECT_EQ(mg::ppcm(2, 3), 6);
    EXPECT_EQ(mg::ppcm(6, 10), 30);
    EXPECT_EQ(mg::ppcm(4, 6), 12);
    EXPECT_EQ(mg::ppcm(1, 7), 7);
    // A zero argument gives 0. The pair (0, 0) is the delicate case, since its greatest common
    // divisor is 0 and cannot be divided by.
    EXPECT_EQ(mg::ppcm(7, 0), 0);
    EXPECT_EQ(mg::ppcm(0, 0), 0);
    EXPECT_EQ(mg::ppcm(12, 18), 36);
    EXPECT_EQ(mg::ppcm(-4, 6), 12);
}
