/*
 * Checks invert_normal_matrix, which replaces a matrix by its inverse and the right-hand side by
 * the solution, both in place, and returns a condition number. Small systems are compared with
 * hand results and larger ones with reference values read from a text file. The singular case also
 * checks the exception, the text on unit 7 and the captured messages, which is why the fixture
 * sets up both outputs before each test.
 */
#include "engine/profiles/least_squares/normal_matrix_inversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/run_dimensions.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using lkrn_dense_matrix::Dense_Matrix;
using lkrn_normal_matrix_inversion::invert_normal_matrix;

struct Case {
    std::string name;
    int n = 0;
    std::vector<double> a, b, inv, x; // a and inv by rows
};

// Each record is a leading word that is dropped, the name, the size n, then a, b, inv and x; n
// must come before the arrays because it sets their lengths. A missing file yields an empty list,
// which the test's count of two cases catches.
std::vector<Case> read_cases() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/normal_matrix_inversion.txt");
    std::vector<Case> cases;
    std::string word;
    while (in >> word) {
        Case c;
        in >> c.name >> c.n;
        auto read = [&](std::vector<double> &v, std::size_t count) {
            v.resize(count);
            for (double &x : v)
                in >> x;
        };
        const std::size_t n = static_cast<std::size_t>(c.n);
        read(c.a, n * n);
        read(c.b, n);
        read(c.inv, n * n);
        read(c.x, n);
        cases.push_back(std::move(c));
    }
    return cases;
}

class Inversion_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        lkrn_runtime::open_text_unit(7);
    }
    void TearDown() override { lkrn_runtime::close_unit(7); }
};

} // namespace

TEST_F(Inversion_Test, SmallCasesByHand) {
    {
        Dense_Matrix<double> a{{2, 0}, {0, 4}};
        std::vector<double> b{1, 1};
        float cond = -1;
        invert_normal_matrix(a, b, 2, cond);
        EXPECT_EQ(a(0, 0), 0.5f);
        EXPECT_EQ(a(1, 1), 0.25f);
        EXPECT_EQ(a(0, 1), 0.0f);
        EXPECT_EQ(b[0], 0.5f);
        EXPECT_EQ(b[1], 0.25f);
        EXPECT_EQ(cond, 1.0f); // scaled to unit diagonal, whatever the units
    }
    {
        // The zero diagonal forces a row exchange, since neither diagonal element can be a pivot.
        // The matrix is its own inverse, and the solution is the right-hand side swapped.
        Dense_Matrix<double> a{{0, 1}, {1, 0}};
        std::vector<double> b{3, 5};
        float cond = -1;
        invert_normal_matrix(a, b, 2, cond);
        EXPECT_EQ(a(0, 0), 0.0f);
        EXPECT_EQ(a(0, 1), 1.0f);
        EXPECT_EQ(a(1, 0), 1.0f);
        EXPECT_EQ(a(1, 1), 0.0f);
        EXPECT_EQ(b[0], 5.0f);
        EXPECT_EQ(b[1], 3.0f);
        EXPECT_EQ(cond, 1.0f);
    }
    {
        Dense_Matrix<double> a{{4}};
        std::vector<double> b{2};
        float cond = -1;
        invert_normal_matrix(a, b, 1, cond);
        EXPECT_EQ(a(0, 0), 0.25f);
        EXPECT_EQ(b[0], 0.5f);
        EXPECT_EQ(cond, 1.0f);
    }
    {
        // Size 0 must leave the matrix and vector untouched and still set cond, to 0.
        Dense_Matrix<double> a{{7}};
        std::vector<double> b{2};
        float cond = -1;
        invert_normal_matrix(a, b, 0, cond);
        EXPECT_EQ(a(0, 0), 7.0f);
        EXPECT_EQ(b[0], 2.0f);
        EXPECT_EQ(cond, 0.0f);
    }
}

TEST_F(Inversion_Test, LeadingDimensionLargerThanTheSystem) {
    // The cycle passes the MaxPARAM x MaxPARAM matrix with n refined parameters.
    Dense_Matrix<double> a(5, 5, 99.0f);
    a(0, 0) = 2;
    a(0, 1) = 1;
    a(1, 0) = 1;
    a(1, 1) = 3;
    std::vector<double> b{3, 5, 99, 99, 99};
    float cond = 0;
    invert_normal_matrix(a, b, 2, cond);
    // The determinant is 2 * 3 - 1 * 1 = 5, so the inverse is [[3, -1], [-1, 2]] / 5 and the
    // solution is 0.6 * 3 - 0.2 * 5 = 0.8 and -0.2 * 3 + 0.4 * 5 = 1.4.
    EXPECT_FLOAT_EQ(a(0, 0), 0.6f);
    EXPECT_FLOAT_EQ(a(0, 1), -0.2f);
    EXPECT_FLOAT_EQ(a(1, 1), 0.4f);
    EXPECT_FLOAT_EQ(b[0], 0.8f);
    EXPECT_FLOAT_EQ(b[1], 1.4f);
    EXPECT_EQ(a(2, 2), 99.0f);
    EXPECT_EQ(b[2], 99.0f);
    // Scaled to unit diagonal, [[1, r], [r, 1]] with r = 1/sqrt(6): its row sums
    // 1 + r, its inverse's (1 + r) / (1 - r^2).
    const double r = 1.0 / std::sqrt(6.0);
    // The condition number is the product of the two row sums, (1 + r)^2 / (1 - r^2) = (1 + r) /
    // (1 - r), about 2.38 here.
    EXPECT_FLOAT_EQ(cond, static_cast<float>((1.0 + r) / (1.0 - r)));
}

TEST_F(Inversion_Test, EqualsNumpyInverseAndSolve) {
    const auto cases = read_cases();
    ASSERT_EQ(cases.size(), 2u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = static_cast<std::size_t>(c.n);
        Dense_Matrix<double> a(n, n);
        std::vector<double> b(n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j)
                a(i, j) = static_cast<float>(c.a[i * n + j]);
            b[i] = static_cast<float>(c.b[i]);
        }
        float cond = 0;
        invert_normal_matrix(a, b, c.n, cond);
        // The error bound for the inverse follows its largest element, so small elements are not
        // held to a relative precision of their own. The solution is judged element by element,
        // with an absolute bound below 1.
        double scale = 0;
        for (double v : c.inv)
            scale = std::max(scale, std::fabs(v));
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j)
                ASSERT_NEAR(a(i, j), c.inv[i * n + j], 1e-5 * scale) << i << "," << j;
            ASSERT_NEAR(b[i], c.x[i], 1e-5 * std::max(1.0, std::fabs(c.x[i])));
        }
        EXPECT_GT(cond, 1.0f);
    }
}

TEST_F(Inversion_Test, SingularMatrixStopsAndNamesTheColumn) {
    // Column 2 is zero: its pivot is exactly 0 whatever the rounding.
    Dense_Matrix<double> a{{1, 0, 1}, {0, 0, 1}, {1, 0, 0}};
    std::vector<double> b{1, 1, 1};
    float cond = 0;
    EXPECT_THROW(invert_normal_matrix(a, b, 3, cond), lkrn_runtime::Program_Stop);
    // The column is reported counting from 1. The unit gets the general advice first and the
    // column second, while the captured messages come in the opposite order and end with a third
    // one.
    EXPECT_EQ(lkrn_runtime::unit_text(7).value_or(""),
              " ==> Singular matrix!!, fix some parameters!\n"
              " ==> Singular matrix!!, problem with parameter no.:    2 ->\n");
    // The exact count relies on the message list being empty when the test starts.
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 3u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " ==> Singular matrix!!, problem with parameter no.:");
    EXPECT_EQ(lkrn_test::Captured_Messages[1], " Singular matrix!!, fix some parameters!");
    EXPECT_EQ(lkrn_test::Captured_Messages[2], " Singular Matrix!! ");
}

TEST_F(Inversion_Test, PivotTiesKeepTheEarlierRow) {
    // Both candidates of column 1 scale to 1: the earlier row is the pivot, so
    // the result equals the exact inverse of ((1,1),(1,-1)).
    Dense_Matrix<double> a{{1, 1}, {1, -1}};
    std::vector<double> b{2, 0};
    float cond = 0;
    invert_normal_matrix(a, b, 2, cond);
    EXPECT_EQ(a(0, 0), 0.5f);
    EXPECT_EQ(a(0, 1), 0.5f);
    EXPECT_EQ(a(1, 0), 0.5f);
    EXPECT_EQ(a(1, 1), -0.5f);
    // x + y = 2 and x - y = 0 give x = y = 1; every value here is exact in binary, so equality can
    // be asked for.
    EXPECT_EQ(b[0], 1.0f);
    EXPECT_EQ(b[1], 1.0f);
}
