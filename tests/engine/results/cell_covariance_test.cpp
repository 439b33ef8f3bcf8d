#include "engine/profiles/least_squares/cell_covariance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/results/results_reference_values.h"

namespace {

namespace cc = lkrn_cell_covariance;

TEST(Cell_Covariance, MonoclinicAndHexagonalCells) {
    struct Case {
        cc::Vector_6 metric;
        cc::Vector_6 cell;
    };
    const Case cases[] = {
        {{0.04083677f, 0.02601457f, 0.01993178f, 0.0f, 0.01380397f, 0.0f},
         {5.1f, 6.2f, 7.3f, 90.0f, 104.0f, 90.0f}},
        {{0.13020833f, 0.13020833f, 0.03698225f, 0.0f, 0.0f, 0.13020833f},
         {3.2f, 3.2f, 5.2f, 90.0f, 90.0f, 120.0f}},
        {{0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}},
    };
    for (const Case &c : cases) {
        cc::Covariance_6 V{};
        cc::Vector_6 cell{};
        cc::Cell_From_Metric(c.metric, V, cell);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(cell[i], c.cell[i], 5e-5f) << i;
        for (std::size_t i = 3; i < 6; ++i)
            EXPECT_NEAR(cell[i], c.cell[i], 1e-3f) << i;
        // Nothing refined: every deviation is 0.
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(V[i][i], 0.0f);
    }
}

TEST(Cell_Covariance, HexagonalAxesShareOneDeviation) {
    // A and B (and F) are one parameter, C another.
    const float sa = 1e-5f, sc = 2e-6f;
    cc::Covariance_6 V{};
    for (std::size_t i : {0u, 1u, 5u})
        for (std::size_t j : {0u, 1u, 5u})
            V[i][j] = sa * sa;
    V[2][2] = sc * sc;
    cc::Vector_6 cell{};
    cc::Cell_From_Metric({0.13020833f, 0.13020833f, 0.03698225f, 0.0f, 0.0f, 0.13020833f}, V, cell);
    EXPECT_GT(V[0][0], 0.0f);
    EXPECT_EQ(V[0][0], V[1][1]);
}

TEST(Cell_Covariance, DeviationsMatchAJacobianPropagation) {
    namespace rref = results_reference;
    cc::Covariance_6 V{};
    cc::Vector_6 m{};
    for (std::size_t i = 0; i < 6; ++i) {
        m[i] = rref::Tri_Metric[i];
        for (std::size_t j = 0; j < 6; ++j)
            V[i][j] = rref::Tri_Covariance[i][j];
    }
    cc::Vector_6 cell{};
    cc::Cell_From_Metric(m, V, cell);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(cell[i], rref::Tri_Cell[i], 2e-4 * rref::Tri_Cell[i]) << i;
        EXPECT_NEAR(V[i][i], rref::Tri_Sigma[i], 3e-3 * rref::Tri_Sigma[i]) << i;
    }
}

// The volume's deviation by the whole covariance: a triclinic cell, and a hexagonal one
// whose A, B and F are one parameter (the sum of the axes' relative variances would take
// a and b as independent).
TEST(Cell_Covariance, VolumeDeviationMatchesAJacobianPropagation) {
    namespace rref = results_reference;
    cc::Covariance_6 V{};
    cc::Vector_6 m{};
    for (std::size_t i = 0; i < 6; ++i) {
        m[i] = rref::Tri_Metric[i];
        for (std::size_t j = 0; j < 6; ++j)
            V[i][j] = rref::Tri_Covariance[i][j];
    }
    EXPECT_NEAR(cc::Volume_Sigma(V, m), rref::Tri_Volume_Sigma, 3e-3 * rref::Tri_Volume_Sigma);
    cc::Covariance_6 H{};
    for (std::size_t i : {0u, 1u, 5u})
        for (std::size_t j : {0u, 1u, 5u})
            H[i][j] = 1e-10f;
    H[2][2] = 4e-12f;
    EXPECT_NEAR(
        cc::Volume_Sigma(H, {0.13020833f, 0.13020833f, 0.03698225f, 0.0f, 0.0f, 0.13020833f}),
        rref::Hex_Volume_Sigma, 3e-3 * rref::Hex_Volume_Sigma);
    // Nothing refined: no deviation.
    EXPECT_EQ(cc::Volume_Sigma(cc::Covariance_6{}, m), 0.0f);
}

TEST(Cell_Covariance, NegativeVarianceGivesZero) {
    cc::Covariance_6 V{};
    V[0][0] = -1e-6f;
    EXPECT_EQ(cc::Sigma_From_Covariance(V, {1, 0, 0, 0, 0, 0}), 0.0f);
    V[0][0] = 4e-6f;
    V[0][1] = V[1][0] = 1e-6f;
    EXPECT_FLOAT_EQ(cc::Sigma_From_Covariance(V, {1, 1, 0, 0, 0, 0}), std::sqrt(6e-6f));
}

} // namespace
