#include "library/foundation/math_gen.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace mg = lkrn_math_general;
using lkrn_dense_matrix::Dense_Matrix;
using C = std::complex<float>;

namespace {

struct Record {
    std::string tag;
    std::size_t rows = 0, cols = 0;
    std::vector<double> v; // row by row; complex as re, im pairs
    template <class T> Dense_Matrix<T> real() const {
        Dense_Matrix<T> m(rows, cols);
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j)
                m(i, j) = static_cast<T>(v[i * cols + j]);
        return m;
    }
    Dense_Matrix<C> complex() const {
        Dense_Matrix<C> m(rows, cols);
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j)
                m(i, j) = C(static_cast<float>(v[2 * (i * cols + j)]),
                            static_cast<float>(v[2 * (i * cols + j) + 1]));
        return m;
    }
};

std::vector<Record> read_all() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/math_gen/linalg.txt");
    std::vector<Record> all;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Record r;
        s >> r.tag >> r.rows >> r.cols;
        double x;
        while (s >> x)
            r.v.push_back(x);
        all.push_back(r);
    }
    return all;
}

// Pairs of (input, next record) with the given input tag.
std::vector<std::pair<Record, Record>> fixture(const std::string &tag, std::size_t skip = 1) {
    const auto all = read_all();
    std::vector<std::pair<Record, Record>> out;
    for (std::size_t k = 0; k + skip < all.size(); ++k)
        if (all[k].tag == tag)
            out.emplace_back(all[k], all[k + skip]);
    return out;
}

template <class T> double max_abs(const Dense_Matrix<T> &m) {
    double r = 0;
    for (std::size_t j = 0; j < m.cols(); ++j)
        for (std::size_t i = 0; i < m.rows(); ++i)
            r = std::max(r, static_cast<double>(std::abs(m(i, j))));
    return r;
}

} // namespace

// ---------------------------------------------------------------- LU, inverse

TEST(MathGenLU, DeterminantsAndInversesAgainstNumpy) {
    const auto cases = fixture("matrix");
    ASSERT_EQ(cases.size(), 6u);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const auto a = cases[k].first.real<float>();
        const double det = cases[k].second.v[0];
        EXPECT_NEAR(mg::determinant_r(a, 6), det, 2E-5 * std::max(1.0, std::abs(det))) << k;
    }
    int checked = 0;
    for (const auto &[in, inv] : fixture("matrix", 2)) {
        const auto a = in.real<float>();
        const auto ref = inv.real<double>();
        const double scale = max_abs(ref);
        Dense_Matrix<float> b;
        bool singular = true;
        std::vector<int> perm;
        mg::invert_matrix(a, b, singular, &perm);
        ASSERT_FALSE(singular);
        EXPECT_EQ(perm.size(), 6u);
        Dense_Matrix<float> g = a;
        mg::matinv(g, 6);
        EXPECT_FALSE(mg::ERR_MathGen);
        for (std::size_t i = 0; i < 6; ++i)
            for (std::size_t j = 0; j < 6; ++j) {
                EXPECT_NEAR(b(i, j), ref(i, j), 1E-4 * scale) << checked << " " << i << j;
                EXPECT_NEAR(g(i, j), ref(i, j), 1E-4 * scale) << checked << " " << i << j;
            }
        // The factors solve a system: A x = column 0 of A gives e1.
        Dense_Matrix<float> lu = a;
        float d;
        std::vector<int> indx;
        mg::lu_decomp(lu, d, singular, &indx);
        std::vector<float> rhs(a.col(0).begin(), a.col(0).end());
        mg::lu_backsub(lu, indx, rhs);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(rhs[i], i == 0 ? 1.0f : 0.0f, 2E-5);
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}

TEST(MathGenLU, PivotsAndSingularVerdicts) {
    float d = 0;
    bool singular = true;
    Dense_Matrix<float> empty;
    mg::lu_decomp(empty, d, singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_FALSE(singular);
    EXPECT_EQ(mg::determinant_r(empty, 0), 1.0f);
    EXPECT_EQ(mg::determinant_c(Dense_Matrix<C>{}, 0), 1.0f);

    Dense_Matrix<float> swap{{0, 1}, {1, 0}};
    std::vector<int> indx;
    mg::lu_decomp(swap, d, singular, &indx);
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(indx, (std::vector{2, 2}));
    EXPECT_EQ(mg::determinant_r(Dense_Matrix<float>{{0, 1}, {1, 0}}, 2), -1.0f);

    Dense_Matrix<float> tie{{1, 0}, {1, 1}};
    mg::lu_decomp(tie, d, singular, &indx);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(indx, (std::vector{1, 2}));
    EXPECT_EQ(tie, (Dense_Matrix<float>{{1, 0}, {1, 1}}));

    Dense_Matrix<float> rank1{{1, 2}, {2, 4}};
    mg::lu_decomp(rank1, d, singular, &indx);
    EXPECT_TRUE(singular);
    EXPECT_EQ(rank1(1, 1), 1.0E-20f);
    EXPECT_EQ(rank1(1, 0), 2.0f); // row 1 stayed the pivot row
    EXPECT_EQ(mg::determinant_r(Dense_Matrix<float>{{1, 2}, {2, 4}}, 2), 0.0f);

    const Dense_Matrix<float> zero_row{{1, 2}, {0, 0}};
    Dense_Matrix<float> z = zero_row;
    mg::lu_decomp(z, d, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(z, zero_row);
    Dense_Matrix<float> b;
    mg::invert_matrix(zero_row, b, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(b, zero_row);

    const Dense_Matrix<float> tinyd{{1.0E-18f, 0}, {0, 1.0E-19f}};
    mg::invert_matrix(tinyd, b, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(b, tinyd);

    EXPECT_FLOAT_EQ(mg::determinant_c(Dense_Matrix<C>{{C(3, 4)}}, 1), 25.0f);
    // Leading block only.
    EXPECT_NEAR(mg::determinant_r(Dense_Matrix<float>{{2, 1, 9}, {1, 3, 9}, {9, 9, 9}}, 2), 5.0f,
                1E-5);
}

TEST(MathGenLU, GaussJordanAndItsSingularVerdict) {
    Dense_Matrix<float> a{{0, 2}, {3, 0}};
    mg::matinv(a, 2);
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_FLOAT_EQ(a(0, 1), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(a(1, 0), 0.5f);
    EXPECT_EQ(a(0, 0), 0.0f);
    EXPECT_EQ(a(1, 1), 0.0f);
    Dense_Matrix<float> n0{{5}};
    mg::matinv(n0, 0);
    EXPECT_EQ(n0(0, 0), 5.0f);
    // Only the leading block is inverted.
    Dense_Matrix<float> lead{{4, 7}, {7, 7}};
    mg::matinv(lead, 1);
    EXPECT_EQ(lead, (Dense_Matrix<float>{{0.25f, 7}, {7, 7}}));
    const Dense_Matrix<float> sing{{1, 2}, {2, 4}};
    Dense_Matrix<float> s = sing;
    mg::matinv(s, 2);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " matinv: singular matrix");
    EXPECT_EQ(s, sing);
    mg::init_err_mathgen();
}
