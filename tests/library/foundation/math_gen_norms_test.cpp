// Tests of the norms, extreme positions and table lookups of the general mathematics.
#include "library/foundation/math_gen.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace mg = lkrn_math_general;
using lkrn_dense_matrix::Dense_Matrix;

// Checks metric-weighted norms and products, plain Euclidean norms, traces, triangular copies,
// reduction into the unit cell, extreme positions and table lookups against values worked out by
// hand. Each test builds its own input and shares no state with the others. Positions and interval
// numbers are one-based, so they need one subtracted before they index a C++ container. Exact
// comparison is used where the float result is exact or a fixed return value, and EXPECT_FLOAT_EQ
// where scaling may round.
TEST(MathGenNorms, MetricProducts) {
    const auto g = Dense_Matrix<float>{{25, 0, 0}, {0, 25, 0}, {0, 0, 25}};
    EXPECT_EQ(mg::norm_r(std::vector{1.0f, 0.0f, 0.0f}, g), 5.0f);
    EXPECT_EQ(mg::norm_i(std::vector{0, 1, 1}, g), std::sqrt(50.0f));
    const auto g2 = Dense_Matrix<float>{{1, 0}, {0, 1}};
    // Three components do not fit a 2x2 metric. The mismatch comes back as the smallest positive
    // normal float, so a caller can tell it from a true zero norm.
    EXPECT_EQ(mg::norm_r(std::vector{1.0f, 0.0f, 0.0f}, g2), 1.1754944E-38f);
    EXPECT_EQ(mg::scalar_i(std::vector{1, 2, 3}, std::vector{1, 2}, g), 1.1754944E-38f);
    // Hexagonal metric a = 2, c = 3: a* . b* direction, G(1,2) = -2.
    const auto gh = Dense_Matrix<float>{{4, -2, 0}, {-2, 4, 0}, {0, 0, 9}};
    EXPECT_EQ(mg::scalar_r(std::vector{1.0f, 0.0f, 0.0f}, std::vector{0.0f, 1.0f, 0.0f}, gh),
              -2.0f);
    EXPECT_EQ(mg::scalar_i(std::vector{1, 1, 1}, std::vector{1, 0, 0}, gh), 2.0f);
    // The squared length is 1 * -1 * 1 = -1, so the root is NaN; isnan is needed because NaN never
    // equals itself.
    EXPECT_TRUE(std::isnan(mg::norm_r(std::vector{1.0f}, Dense_Matrix<float>{{-1}})));
}

TEST(MathGenNorms, EuclideanNormScales) {
    EXPECT_EQ(mg::euclidean_norm(2, std::vector{3.0f, 4.0f}), 5.0f);
    // Squared directly, 3.0E-21f gives about 9E-42, a subnormal float with few digits left, and
    // 3.0E19f gives 9E38, above the float maximum of about 3.4E38. Both results must still be
    // accurate.
    EXPECT_FLOAT_EQ(mg::euclidean_norm(2, std::vector{3.0E-21f, 4.0E-21f}), 5.0E-21f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(2, std::vector{3.0E19f, 4.0E19f}), 5.0E19f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(3, std::vector{3.0E19f, 4.0f, 1.0E-25f}), 3.0E19f);
    EXPECT_FLOAT_EQ(mg::euclidean_norm(2, std::vector{1.0E-20f, 1.0E-19f}),
                    static_cast<float>(std::hypot(1.0E-20, 1.0E-19)));
    // The first argument sets how many leading components count, so 0 gives 0 and 1 ignores the 4.
    EXPECT_EQ(mg::euclidean_norm(0, std::vector{3.0f}), 0.0f);
    EXPECT_EQ(mg::euclidean_norm(1, std::vector{3.0f, 4.0f}), 3.0f);
}

TEST(MathGenNorms, TracesAndTriangles) {
    // A non-square matrix is summed along its shorter side: 1 + 5 = 6.
    EXPECT_EQ(mg::trace_r(Dense_Matrix<float>{{1, 2, 3}, {4, 5, 6}}), 6.0f);
    EXPECT_EQ(mg::trace_i(Dense_Matrix<int>{}), 0);
    // Integer traces wrap as 32-bit sums, without undefined behaviour.
    EXPECT_EQ(mg::trace_i(Dense_Matrix<int>{{2147483647, 0}, {0, 1}}), -2147483647 - 1);
    EXPECT_EQ(mg::trace_c(Dense_Matrix<std::complex<float>>{{{1, 2}, {0, 0}}, {{0, 0}, {3, -1}}}),
              std::complex<float>(4, 1));
    const Dense_Matrix<float> a{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const auto lo = mg::lower_triangular_r(a, 4);
    EXPECT_EQ(lo, (Dense_Matrix<float>{{1, 0, 0, 0}, {4, 5, 0, 0}, {7, 8, 9, 0}, {0, 0, 0, 0}}));
    // Only the leading 2x2 block of the 2x3 source is used, so 3 and 6 are dropped even though the
    // result has a third column.
    const auto up = mg::upper_triangular_i(Dense_Matrix<int>{{1, 2, 3}, {4, 5, 6}}, 3);
    EXPECT_EQ(up, (Dense_Matrix<int>{{1, 2, 0}, {0, 5, 0}, {0, 0, 0}}));
    EXPECT_EQ(mg::lower_triangular_i(Dense_Matrix<int>{{1, 2}, {3, 4}}, 1),
              (Dense_Matrix<int>{{1}}));
}

TEST(MathGenNorms, ModuloLattice) {
    EXPECT_EQ(mg::modulo_lat(std::array{0.25f, -0.25f, 1.0f}), (std::array{0.25f, 0.75f, 0.0f}));
    // Adding 1 to -1.0E-7f would give about 0.9999999; values this close to an integer must become
    // 0 instead. -10.5 becomes 0.5.
    EXPECT_EQ(mg::modulo_lat(std::vector{-1.0E-7f, -10.5f, 3.9999999f}),
              (std::vector{0.0f, 0.5f, 0.0f}));
}

TEST(MathGenNorms, ExtremeLocations) {
    EXPECT_EQ(mg::imaxloc_r(std::vector{1.0f, 5.0f, 5.0f, 2.0f}), 2);
    EXPECT_EQ(mg::iminloc_i(std::vector{3, 1, 1}), 2);
    // An empty vector also reports 1, so callers must check the size before using the position.
    EXPECT_EQ(mg::imaxloc_r(std::vector<float>{}), 1);
    EXPECT_EQ(mg::iminloc_i(std::vector<int>{}), 1);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(mg::imaxloc_r(std::vector{-inf, -inf}), 1);
    // NaN entries are passed over, even a leading one: 1.0 at position 2 is beaten by 3.0 at
    // position 4.
    EXPECT_EQ(mg::imaxloc_r(std::vector{nan, 1.0f, nan, 3.0f}), 4);
    EXPECT_EQ(mg::iminloc_r(std::vector{2.0f, nan, -1.0f}), 3);
    EXPECT_EQ(mg::imaxloc_i(std::vector{-2147483647 - 1, 4, 7}), 3);
}

TEST(MathGenNorms, TableLookup) {
    const std::vector<float> xx{1, 2, 3, 4};
    // A value equal to an inner node belongs to the interval below it, so 2.0 gives 1 and 3.0
    // gives 2. Values at or below the first node give 1, and values at or above the last give n,
    // here 4.
    const std::vector<std::pair<float, int>> cases{{0.5f, 1}, {1.0f, 1}, {2.0f, 1}, {2.5f, 2},
                                                   {3.0f, 2}, {4.0f, 4}, {7.0f, 4}};
    for (auto [x, j] : cases) {
        EXPECT_EQ(mg::locate_r(xx, 4, x), j) << x;
        EXPECT_EQ(mg::locate_rb(xx, x), j) << x;
    }
    const std::vector<int> xi{10, 20, 30, 40, 50};
    EXPECT_EQ(mg::locate_i(xi, 5, 35), 3);
    EXPECT_EQ(mg::locate_ib(xi, 40), 3);
    EXPECT_EQ(mg::locate_i(xi, 3, 45), 3); // only the first three entries count
    EXPECT_EQ(mg::locate_i(xi, 0, 45), 0);
}
