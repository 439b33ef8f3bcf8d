// Tests of the dense linear algebra: LU, eigenproblems, singular values and linear dependence.
#include "library/foundation/math_gen.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace mg = lkrn_math_general;
using lkrn_dense_matrix::Dense_Matrix;
using C = std::complex<float>;

namespace {

// Holds one line of the data table. The numbers stay in double, as read, until real() or complex()
// arranges them in a matrix, so the same record can serve as float input and as double reference.
// Neither conversion checks the length of v: it must hold rows * cols numbers, or twice that for
// complex data.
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
    // Real and imaginary parts lie side by side, so the flat index is doubled: in a 2 x 2 record
    // element (1, 0) takes v[4] and v[5], from 2 * (1 * 2 + 0) = 4.
    Dense_Matrix<C> complex() const {
        Dense_Matrix<C> m(rows, cols);
        for (std::size_t i = 0; i < rows; ++i)
            for (std::size_t j = 0; j < cols; ++j)
                m(i, j) = C(static_cast<float>(v[2 * (i * cols + j)]),
                            static_cast<float>(v[2 * (i * cols + j) + 1]));
        return m;
    }
};

// Reads the whole table, one record per line, taking numbers until the extraction fails. A file
// that cannot be opened gives an empty list rather than an error, which is why the tests assert
// the number of cases before or after their loops.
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
    // The sum k + skip is compared instead of subtracting skip from the size, because all.size() -
    // skip would wrap round to a huge unsigned value for an empty table. With skip = 1 a "matrix"
    // record at index 0 pairs with record 1, its determinant; with skip = 2 it pairs with record
    // 2, its inverse.
    for (std::size_t k = 0; k + skip < all.size(); ++k)
        if (all[k].tag == tag)
            out.emplace_back(all[k], all[k + skip]);
    return out;
}

// Largest modulus in the matrix, used to turn a relative tolerance into an absolute one. An empty
// matrix gives 0, and a NaN element is passed over, since std::max keeps r when the comparison is
// false.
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
        // The tolerance is relative above |det| = 1 and absolute below it: a determinant of 200
        // may be off by 4E-3, one of 0.1 by 2E-5. Without the floor of 1 a determinant near zero
        // would demand more digits than float cancellation leaves.
        EXPECT_NEAR(mg::determinant_r(a, 6), det, 2E-5 * std::max(1.0, std::abs(det))) << k;
    }
    int checked = 0;
    for (const auto &[in, inv] : fixture("matrix", 2)) {
        const auto a = in.real<float>();
        const auto ref = inv.real<double>();
        const double scale = max_abs(ref);
        Dense_Matrix<float> b;
        // Starts at the opposite of the expected verdict, so the assertion below also proves that
        // invert_matrix wrote the flag.
        bool singular = true;
        std::vector<int> perm;
        mg::invert_matrix(a, b, singular, &perm);
        ASSERT_FALSE(singular);
        EXPECT_EQ(perm.size(), 6u);
        // matinv replaces its argument by the inverse, so it works on a copy and a stays intact
        // for the linear system solved below.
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
        // lu_decomp overwrites lu with the factors and records the row exchanges in indx.
        // lu_backsub needs both from the same call, because it must exchange the elements of rhs
        // in the same way, and it leaves the solution in rhs.
        mg::lu_decomp(lu, d, singular, &indx);
        std::vector<float> rhs(a.col(0).begin(), a.col(0).end());
        mg::lu_backsub(lu, indx, rhs);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_NEAR(rhs[i], i == 0 ? 1.0f : 0.0f, 2E-5);
        ++checked;
    }
    // Guards against a loop that never ran: with no matching records the checks above would pass
    // without testing anything.
    EXPECT_EQ(checked, 6);
}

TEST(MathGenLU, PivotsAndSingularVerdicts) {
    float d = 0;
    bool singular = true;
    Dense_Matrix<float> empty;
    // A matrix of order 0 has the empty product 1 as its determinant and is not singular. Both
    // outputs start at other values, so the checks show that they are set even when there is
    // nothing to factorise.
    mg::lu_decomp(empty, d, singular);
    EXPECT_EQ(d, 1.0f);
    EXPECT_FALSE(singular);
    EXPECT_EQ(mg::determinant_r(empty, 0), 1.0f);
    EXPECT_EQ(mg::determinant_c(Dense_Matrix<C>{}, 0), 1.0f);

    // The first column has its only nonzero element in row 2, so the rows are exchanged once and d
    // turns to -1. The record counts rows from 1: step 1 took row 2, step 2 stayed on row 2, hence
    // {2, 2}.
    Dense_Matrix<float> swap{{0, 1}, {1, 0}};
    std::vector<int> indx;
    mg::lu_decomp(swap, d, singular, &indx);
    EXPECT_EQ(d, -1.0f);
    EXPECT_EQ(indx, (std::vector{2, 2}));
    EXPECT_EQ(mg::determinant_r(Dense_Matrix<float>{{0, 1}, {1, 0}}, 2), -1.0f);

    // Both candidates for the first pivot are equal, and the earlier row must win. Taking row 2
    // instead would give d = -1 and a record beginning with 2. The multiplier is 1 and the second
    // pivot 1 - 1 * 0 = 1, so the factors look just like the input.
    Dense_Matrix<float> tie{{1, 0}, {1, 1}};
    mg::lu_decomp(tie, d, singular, &indx);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(indx, (std::vector{1, 2}));
    EXPECT_EQ(tie, (Dense_Matrix<float>{{1, 0}, {1, 1}}));

    // Measured against the largest element of its row, the pivot candidates tie, 1/2 against 2/4,
    // so row 1 stays although 2 is larger than 1. The multiplier is then 2 and the second pivot 4
    // - 2 * 2 = 0, in whose place 1.0E-20 is stored while the flag reports the singularity.
    Dense_Matrix<float> rank1{{1, 2}, {2, 4}};
    mg::lu_decomp(rank1, d, singular, &indx);
    EXPECT_TRUE(singular);
    EXPECT_EQ(rank1(1, 1), 1.0E-20f);
    EXPECT_EQ(rank1(1, 0), 2.0f); // row 1 stayed the pivot row
    EXPECT_EQ(mg::determinant_r(Dense_Matrix<float>{{1, 2}, {2, 4}}, 2), 0.0f);

    // A row of zeros is detected before the elimination starts, so the matrix comes back
    // unchanged. Still, d is reset to 1 from its earlier 5, and the 7s in kept are markers that
    // would reveal a write to the record.
    const Dense_Matrix<float> zero_row{{1, 2}, {0, 0}};
    Dense_Matrix<float> z = zero_row;
    d = 5.0f;
    std::vector<int> kept{7, 7};
    mg::lu_decomp(z, d, singular, &kept);
    EXPECT_TRUE(singular);
    EXPECT_EQ(z, zero_row);
    EXPECT_EQ(d, 1.0f);
    EXPECT_EQ(kept, (std::vector{7, 7})); // the row test writes no record
    // A pivot failure at step 2 writes the record up to that step only.
    Dense_Matrix<float> r1{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}};
    std::vector<int> part{7, 7, 7};
    mg::lu_decomp(r1, d, singular, &part);
    EXPECT_TRUE(singular);
    // Steps 1 and 2 kept their rows, giving 1 and 2. The second pivot is 1 - 1 * 1 = 0, the work
    // stops there, and the 7 in the third place shows that step 3 was never reached.
    EXPECT_EQ(part, (std::vector{1, 2, 7}));
    EXPECT_EQ(r1(1, 1), 1.0E-20f);
    Dense_Matrix<float> b;
    mg::invert_matrix(zero_row, b, singular);
    EXPECT_TRUE(singular);
    // For a singular matrix the output receives a copy of the input, not zeros or a partial
    // inverse, so callers must look at the flag before using b.
    EXPECT_EQ(b, zero_row);

    // The rows are nonzero and independent, but the product of the diagonal is only 1.0E-37. The
    // verdict is singular all the same, and the input is handed back as above.
    const Dense_Matrix<float> tinyd{{1.0E-18f, 0}, {0, 1.0E-19f}};
    mg::invert_matrix(tinyd, b, singular);
    EXPECT_TRUE(singular);
    EXPECT_EQ(b, tinyd);

    // The result is a real number even for complex input: for the single element 3 + 4i it is 3 *
    // 3 + 4 * 4 = 25, the squared modulus of the determinant.
    EXPECT_FLOAT_EQ(mg::determinant_c(Dense_Matrix<C>{{C(3, 4)}}, 1), 25.0f);
    // Leading block only.
    EXPECT_NEAR(mg::determinant_r(Dense_Matrix<float>{{2, 1, 9}, {1, 3, 9}, {9, 9, 9}}, 2), 5.0f,
                1E-5);
}

TEST(MathGenLU, GaussJordanAndItsSingularVerdict) {
    // The zero at (0, 0) cannot serve as a pivot, so this inverse exists only if the elimination
    // picks another element and undoes the exchange afterwards.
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
    // On failure the matrix must come back as it was passed, although matinv works in place; a
    // half-eliminated matrix would be useless to the caller.
    EXPECT_EQ(s, sing);
    // The error pair is shared by the whole namespace, so it is cleared here to keep the failure
    // provoked above out of later tests.
    mg::init_err_mathgen();
}

// ------------------------------------------------------------------- eigen

TEST(MathGenEigen, SymmetricAgainstEigvalsh) {
    const auto cases = fixture("symmetric");
    ASSERT_EQ(cases.size(), 4u);
    for (const auto &[in, ref] : cases) {
        const auto a = in.real<float>();
        const std::size_t n = a.rows();
        std::vector<float> w(n), w2(n);
        Dense_Matrix<float> v;
        mg::Diagonalize_SYMM(a, static_cast<int>(n), w, &v);
        EXPECT_FALSE(mg::ERR_MathGen);
        mg::Diagonalize_SYMM(a, static_cast<int>(n), w2);
        for (std::size_t j = 0; j < n; ++j) {
            // The values are compared position by position, so this also checks the descending
            // order of the output. The call without a vector argument must give the same
            // eigenvalues within the same tolerance.
            EXPECT_NEAR(w[j], ref.v[j], 1E-5 * std::abs(ref.v[0])) << j;
            EXPECT_NEAR(w2[j], ref.v[j], 1E-5 * std::abs(ref.v[0])) << j;
        }
        // A v = w v and V orthonormal.
        for (std::size_t j = 0; j < n; ++j)
            for (std::size_t i = 0; i < n; ++i) {
                double av = 0, dot = 0;
                for (std::size_t k = 0; k < n; ++k) {
                    // Eigenvectors are the columns of v: av is element i of A times column j, and
                    // dot is the product of columns i and j. The sums run in double so that the
                    // rounding of the check itself does not use up the tolerance.
                    av += a(i, k) * v(k, j);
                    dot += v(k, i) * v(k, j);
                }
                EXPECT_NEAR(av, w[j] * v(i, j), 2E-5 * std::abs(ref.v[0]));
                EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 2E-6);
            }
    }
}

TEST(MathGenEigen, HermitianAgainstEigvalsh) {
    const auto cases = fixture("hermitian");
    ASSERT_EQ(cases.size(), 4u);
    for (const auto &[in, ref] : cases) {
        const auto a = in.complex();
        const std::size_t n = a.rows();
        std::vector<float> w(n);
        Dense_Matrix<C> v;
        mg::Diagonalize_HERM(a, static_cast<int>(n), w, &v);
        EXPECT_FALSE(mg::ERR_MathGen);
        for (std::size_t j = 0; j < n; ++j) {
            EXPECT_NEAR(w[j], ref.v[j], 1E-5 * std::abs(ref.v[0])) << j;
            double norm = 0;
            for (std::size_t i = 0; i < n; ++i) {
                std::complex<double> av = 0;
                for (std::size_t k = 0; k < n; ++k)
                    av += std::complex<double>(a(i, k)) * std::complex<double>(v(k, j));
                // An eigenvector of a Hermitian matrix is fixed only up to a phase factor, so
                // comparing components with a reference would fail for correct results. The
                // residual A v - w v and the unit length do not depend on that phase.
                EXPECT_NEAR(
                    std::abs(av - static_cast<double>(w[j]) * std::complex<double>(v(i, j))), 0.0,
                    2E-5 * std::abs(ref.v[0]));
                norm += std::norm(std::complex<double>(v(i, j)));
            }
            EXPECT_NEAR(norm, 1.0, 2E-6);
        }
    }
}

TEST(MathGenEigen, SmallCasesOrderAndTies) {
    std::vector<float> w(2);
    Dense_Matrix<float> v;
    // The input is already diagonal but in ascending order, so sorting must exchange the values
    // and the columns of v together: 3 comes first, with the second unit vector as its column.
    mg::Diagonalize_SYMM(Dense_Matrix<float>{{1, 0}, {0, 3}}, 2, w, &v);
    EXPECT_EQ(w, (std::vector<float>{3, 1}));
    EXPECT_EQ(v, (Dense_Matrix<float>{{0, 1}, {1, 0}}));
    std::vector<float> w1(1);
    mg::Diagonalize_SYMM(Dense_Matrix<float>{{-2.5f}}, 1, w1, &v);
    EXPECT_EQ(w1[0], -2.5f);
    EXPECT_EQ(v(0, 0), 1.0f);
    // The zero matrix converges at once (no 0/0).
    std::vector<float> w3(3, 9.0f);
    Dense_Matrix<float> v3;
    mg::Diagonalize_SYMM(Dense_Matrix<float>(3, 3), 3, w3, &v3);
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_EQ(w3, (std::vector<float>{0, 0, 0}));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_FALSE(std::isnan(v3(i, j)));

    Dense_Matrix<C> hv;
    mg::Diagonalize_HERM(Dense_Matrix<C>{{C(2, 0)}}, 1, w1, &hv);
    EXPECT_EQ(w1[0], 2.0f);
    // The unit vector of a 1 x 1 Hermitian matrix comes out as i, not 1. Its modulus is 1, so it
    // is a valid eigenvector, but callers must not count on a real phase.
    EXPECT_EQ(hv(0, 0), C(0, 1));
    mg::Diagonalize_HERM(Dense_Matrix<C>{{C(2, 0), C(0, -1)}, {C(0, 1), C(2, 0)}}, 2, w);
    EXPECT_FLOAT_EQ(w[0], 3.0f);
    EXPECT_FLOAT_EQ(w[1], 1.0f);
}

TEST(MathGenEigen, OnlyTheLowerTriangleIsRead) {
    // Symmetric: eigenvalues 3, 1, -1 (numpy eigvalsh of the full matrix).
    const Dense_Matrix<float> full{{1, 2, 0}, {2, 1, 0}, {0, 0, 1}};
    const Dense_Matrix<float> junk{{1, 99, -7}, {2, 1, 55}, {0, 0, 1}};
    std::vector<float> w(3), wj(3);
    mg::Diagonalize_SYMM(full, 3, w);
    mg::Diagonalize_SYMM(junk, 3, wj);
    // Exact equality is intended: if the junk above the diagonal is never used, both calls do
    // identical arithmetic, while even one read of 99, -7 or 55 would show up.
    EXPECT_EQ(w, wj);
    EXPECT_NEAR(w[0], 3.0f, 2E-6);
    EXPECT_NEAR(w[1], 1.0f, 2E-6);
    EXPECT_NEAR(w[2], -1.0f, 2E-6);
    // Hermitian: real parts below the diagonal, imaginary parts everywhere.
    const Dense_Matrix<C> h{{C(2, 0), C(0, -1)}, {C(0, 1), C(2, 0)}};
    // Only the real part above the diagonal is spoilt, 40 in place of 0. The imaginary part -1 has
    // to stay, because it is read on both sides of the diagonal.
    const Dense_Matrix<C> hj{{C(2, 0), C(40, -1)}, {C(0, 1), C(2, 0)}};
    std::vector<float> e(2), ej(2);
    mg::Diagonalize_HERM(h, 2, e);
    mg::Diagonalize_HERM(hj, 2, ej);
    EXPECT_EQ(e, ej);
}

TEST(MathGenEigen, IterationLimitIsReportedAndTheResultStillSorted) {
    // A NaN never passes the splitting test, so the QL loop runs to its limit.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> d{nan, 1.0f}, e{0.0f, 1.0f};
    mg::TQLI1(d, e, 2);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " Too many iterations in TQLI1");
    // Fresh arrays, since TQLI1 works in place on its diagonal and sub-diagonal. The first element
    // of the sub-diagonal array is a filler: the coupling of rows 1 and 2 sits in the second.
    std::vector<float> d2{nan, 1.0f}, e2{0.0f, 1.0f};
    Dense_Matrix<float> z = Dense_Matrix<float>::identity(2);
    mg::TQLI2(d2, e2, 2, z);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " Too many iterations in TQLI2");
    std::vector<float> w(3, 5.0f);
    Dense_Matrix<float> v;
    mg::Diagonalize_SYMM(Dense_Matrix<float>{{nan, 1, 0}, {1, 1, 0}, {0, 0, 2}}, 3, w, &v);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " Too many iterations in TQLI2");
    EXPECT_EQ(v.rows(), 3u);
    // A clean call afterwards starts with a clear state.
    mg::TQLI1(d, e, 0);
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, "");
}

TEST(MathGenEigen, DimensionErrorsAndSorting) {
    std::vector<float> w(3, 5.0f);
    mg::Diagonalize_SYMM(Dense_Matrix<float>(2, 2, 1.0f), 3, w);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
    // The dimension error also zeroes the eigenvalues, overwriting the 5s, so no stale numbers can
    // pass for results.
    EXPECT_EQ(w, (std::vector<float>{0, 0, 0}));
    mg::Diagonalize_HERM(Dense_Matrix<C>(2, 2), 3, w);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
    // Order 0 fits any matrix: the call does nothing except clear the error left by the previous
    // one.
    mg::Diagonalize_SYMM(Dense_Matrix<float>(2, 2, 1.0f), 0, w);
    EXPECT_FALSE(mg::ERR_MathGen);

    std::vector<float> d{1, 3, 2};
    Dense_Matrix<float> v{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const auto v0 = v;
    // With 0 as last argument just the values are sorted and the columns stay put; with 1, as
    // below, the columns move along with their values.
    mg::eigsrt(d, v, 3, 0);
    EXPECT_EQ(d, (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(v, v0);
    std::vector<float> tie{1, 1};
    Dense_Matrix<float> vt{{1, 2}, {3, 4}};
    mg::eigsrt(tie, vt, 2, 1);
    // Equal values are exchanged too, so the columns of a degenerate pair swap places. Changing
    // how ties are compared would alter the order of the eigenvectors.
    EXPECT_EQ(vt, (Dense_Matrix<float>{{2, 1}, {4, 3}}));

    // Tridiagonal input keeps its diagonal; the Householder sign rule turns the
    // sub-diagonal negative. TQLI1 finds 2 -/+ sqrt(2) and 2.
    Dense_Matrix<float> t{{2, 1, 0}, {1, 2, 1}, {0, 1, 2}};
    std::vector<float> dd(3), ee(3);
    mg::tred1(t, 3, dd, ee);
    EXPECT_EQ(dd, (std::vector<float>{2, 2, 2}));
    EXPECT_EQ(ee, (std::vector<float>{0, -1, -1}));
    mg::TQLI1(dd, ee, 3);
    // The test relies on no particular order from TQLI1. The negative signs left by tred1 do not
    // matter, as the eigenvalues of a tridiagonal matrix depend on the squares of its off-diagonal
    // elements.
    std::sort(dd.begin(), dd.end());
    EXPECT_NEAR(dd[0], 2 - std::sqrt(2.0), 2E-6);
    EXPECT_NEAR(dd[1], 2.0, 2E-6);
    EXPECT_NEAR(dd[2], 2 + std::sqrt(2.0), 2E-6);
}

// --------------------------------------------------------------------- SVD

namespace {

// Checks A = U diag(w) V^T element by element, so neither the order of the singular values nor a
// joint sign change of a column in U and V matters. Callers name T explicitly because it cannot be
// deduced from a vector passed as a span.
template <class T>
void expect_reconstructs(const Dense_Matrix<T> &a, const Dense_Matrix<T> &u, std::span<const T> w,
                         const Dense_Matrix<T> &v, double tol) {
    for (std::size_t i = 0; i < a.rows(); ++i)
        for (std::size_t j = 0; j < a.cols(); ++j) {
            double s = 0;
            for (std::size_t k = 0; k < w.size(); ++k)
                s += static_cast<double>(u(i, k)) * w[k] * v(j, k);
            EXPECT_NEAR(s, a(i, j), tol) << i << "," << j;
        }
}

} // namespace

TEST(MathGenSVD, SingularValuesAgainstNumpy) {
    const auto cases = fixture("rect");
    ASSERT_EQ(cases.size(), 4u);
    for (const auto &[in, ref] : cases) {
        for (int kind = 0; kind < 2; ++kind) {
            const auto a = in.real<double>();
            const std::size_t n = a.cols();
            std::vector<double> w(n), sorted;
            if (kind == 0) {
                // The decomposition replaces its input by U, so a copy is handed over and a is
                // kept for the reconstruction.
                auto u = a;
                Dense_Matrix<double> v(n, n);
                mg::SVDcmp_dp(u, w, v);
                EXPECT_FALSE(mg::ERR_MathGen);
                expect_reconstructs<double>(a, u, w, v, 1E-12);
                // V is orthogonal.
                for (std::size_t i = 0; i < n; ++i)
                    for (std::size_t j = 0; j < n; ++j) {
                        double d = 0;
                        for (std::size_t k = 0; k < n; ++k)
                            d += v(k, i) * v(k, j);
                        EXPECT_NEAR(d, i == j ? 1.0 : 0.0, 1E-12);
                    }
                sorted = w;
            } else {
                auto af = in.real<float>();
                const auto a0 = af;
                std::vector<float> wf(n);
                Dense_Matrix<float> v(n, n);
                mg::SVDcmp_sp(af, wf, v);
                EXPECT_FALSE(mg::ERR_MathGen);
                expect_reconstructs<float>(a0, af, wf, v, 1E-5);
                sorted.assign(wf.begin(), wf.end());
            }
            for (double x : sorted)
                EXPECT_GE(x, 0.0);
            // The routine returns the singular values unsorted. Sorting through reverse iterators
            // puts the largest first, to match the reference.
            std::sort(sorted.rbegin(), sorted.rend());
            // Beyond min(m, n) the values are zeros.
            for (std::size_t k = 0; k < n; ++k)
                EXPECT_NEAR(sorted[k], k < ref.v.size() ? ref.v[k] : 0.0, kind ? 1E-5 : 1E-12)
                    << kind << " " << k;
        }
    }
}

TEST(MathGenSVD, SmallCasesAndSignRule) {
    Dense_Matrix<double> z(2, 2), v(2, 2);
    std::vector<double> w(2, 9.0);
    mg::SVDcmp_dp(z, w, v);
    EXPECT_EQ(w, (std::vector<double>{0, 0}));
    EXPECT_EQ(z, Dense_Matrix<double>::identity(2));
    EXPECT_EQ(v, Dense_Matrix<double>::identity(2));

    // Singular values are never negative, so the sign of -2 moves into the vectors: -1 * 2 * 1 =
    // -2 for the first element and -1 * 3 * -1 = 3 for the second.
    Dense_Matrix<double> d{{-2, 0}, {0, 3}};
    mg::SVDcmp_dp(d, w, v);
    EXPECT_EQ(w, (std::vector<double>{2, 3}));
    EXPECT_EQ(d, (Dense_Matrix<double>{{-1, 0}, {0, -1}}));
    EXPECT_EQ(v, (Dense_Matrix<double>{{1, 0}, {0, -1}}));

    Dense_Matrix<double> row{{3, 4, 0}}, v3(3, 3);
    std::vector<double> w3(3);
    mg::SVDcmp_dp(row, w3, v3);
    // The single nonzero value, sqrt(9 + 16) = 5, lands in the second place, so code that takes
    // w[0] for the largest value would read 0 here.
    EXPECT_NEAR(w3[1], 5.0, 1E-14);
    EXPECT_NEAR(w3[0], 0.0, 1E-14);
    EXPECT_NEAR(w3[2], 0.0, 1E-14);

    Dense_Matrix<double> col{{3}, {4}, {0}}, v1(1, 1);
    std::vector<double> w1(1);
    mg::SVDcmp_dp(col, w1, v1);
    EXPECT_NEAR(w1[0], 5.0, 1E-14);
    // Both U and V carry a minus sign, which cancels in the product: -0.6 * 5 * -1 = 3.
    EXPECT_NEAR(col(0, 0), -0.6, 1E-14);
    EXPECT_NEAR(col(1, 0), -0.8, 1E-14);
    EXPECT_NEAR(v1(0, 0), -1.0, 1E-14);

    Dense_Matrix<double> none(0, 2), v2(2, 2);
    mg::SVDcmp_dp(none, w, v2);
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_EQ(w, (std::vector<double>{0, 0}));
    EXPECT_EQ(v2, Dense_Matrix<double>::identity(2));
    EXPECT_EQ(mg::rank_dp(none, 0.0), 0);
    EXPECT_EQ(mg::rank_dp(Dense_Matrix<double>(2, 0), 0.0), 0);
}

TEST(MathGenSVD, SizeMismatchAndRank) {
    Dense_Matrix<float> a{{1, 2}, {3, 4}}, v(2, 2, 7.0f);
    const auto a0 = a, v0 = v;
    // The matrix has two columns but w has three places. The sizes are checked before anything is
    // written, so a, v and w must all keep their contents.
    std::vector<float> w(3, 5.0f);
    mg::SVDcmp_sp(a, w, v);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " => Physical dimensions of arguments in SVDcmp_sp are not compatible");
    EXPECT_EQ(a, a0);
    EXPECT_EQ(v, v0);
    EXPECT_EQ(w, (std::vector<float>(3, 5.0f)));
    std::vector<float> w2(2);
    mg::SVDcmp_sp(a, w2, v);
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, "");

    EXPECT_EQ(mg::rank_dp(Dense_Matrix<double>{{1, 2}, {2, 4}}, 1.0E-6), 1);
    // The rank counts singular values strictly above the tolerance: the three 1s of the identity
    // do not pass 1.0, yet all pass 0.999.
    EXPECT_EQ(mg::rank_dp(Dense_Matrix<double>::identity(3), 1.0), 0);
    EXPECT_EQ(mg::rank_dp(Dense_Matrix<double>::identity(3), 0.999), 3);
    EXPECT_EQ(mg::rank_sp(Dense_Matrix<float>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 1.0E-4f), 2);

    // A NaN never passes the negligibility test: the decomposition gives up.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A failed decomposition returns rank 0, which is also a legitimate result, as for the
    // identity above; the error pair alone tells them apart.
    EXPECT_EQ(mg::rank_sp(Dense_Matrix<float>{{1, nan}, {0, 1}}, 0.5f), 0);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess, " => SVDcmp_sp: convergence not reached !");
    mg::init_err_mathgen();
}

TEST(MathGenSVD, HypotenuseAndOuterProduct) {
    EXPECT_EQ(mg::pythag_sp(3, 4), 5.0f);
    EXPECT_EQ(mg::pythag_dp(0, 0), 0.0);
    EXPECT_EQ(mg::pythag_dp(-7.5, 0), 7.5);
    // The value 1.0E-39 lies below the smallest normal float, and the order of arguments matters
    // there: in second place it gives 0, in first place it is returned unchanged.
    EXPECT_EQ(mg::pythag_sp(0, 1.0E-39f), 0.0f);
    EXPECT_EQ(mg::pythag_sp(1.0E-39f, 0), 1.0E-39f);
    // Squaring 4E30 would overflow float, whose limit is near 3.4E38. Scaling by the larger
    // argument avoids it: 4E30 * sqrt(1 + 0.75 * 0.75) = 5E30.
    EXPECT_FLOAT_EQ(mg::pythag_sp(3E30f, 4E30f), 5E30f);
    EXPECT_EQ(mg::outerprod_sp(std::vector<float>{1, 2}, std::vector<float>{3, 4, 5}),
              (Dense_Matrix<float>{{3, 4, 5}, {6, 8, 10}}));
    EXPECT_EQ(mg::outerprod_dp(std::vector<double>{}, std::vector<double>{1}).size(), 0u);
}

// -------------------------------------------------------- linear dependence

TEST(MathGenLinearDependence, RowAndColumnCases) {
    bool info = false;
    // Square block, row case: dependent without computation.
    mg::Linear_DependentR(std::vector<float>{1, 0}, 2, Dense_Matrix<float>{{1, 0}, {0, 1}}, 2, 2,
                          info);
    EXPECT_TRUE(info);
    EXPECT_FALSE(mg::ERR_MathGen);
    // Its columns span the vectors whose third component is the sum of the first two. So (0, 0, 1)
    // lies outside, while (1, 0, 1) is the first column and (2, 3, 5) is twice the first plus
    // three times the second.
    const Dense_Matrix<float> b{{1, 0}, {0, 1}, {1, 1}}; // 3 x 2, independent columns
    mg::Linear_DependentR(std::vector<float>{0, 0, 1}, 3, b, 3, 2, info);
    EXPECT_FALSE(info);
    mg::Linear_DependentR(std::vector<float>{1, 0, 1}, 3, b, 3, 2, info);
    EXPECT_TRUE(info);
    mg::Linear_DependentR(std::vector<float>{2, 3, 5}, 3, b, 3, 2, info);
    EXPECT_TRUE(info);
    // No columns: only a itself counts.
    mg::Linear_DependentR(std::vector<float>{0, 2E-6f}, 2, Dense_Matrix<float>(2, 0), 2, 0, info);
    EXPECT_FALSE(info);
    mg::Linear_DependentR(std::vector<float>{0, 0}, 2, Dense_Matrix<float>(2, 0), 2, 0, info);
    EXPECT_TRUE(info);
    // Row case with two equal rows: dependent whatever a is.
    mg::Linear_DependentI(std::vector<int>{0, 0, 1}, 3, Dense_Matrix<int>{{1, 2, 3}, {1, 2, 3}}, 2,
                          3, info);
    // The verdict concerns the vector and the matrix rows taken together. Here (0, 0, 1) is no
    // multiple of (1, 2, 3), but the three rows have rank 2 and so count as dependent.
    EXPECT_TRUE(info);
    mg::Linear_DependentI(std::vector<int>{0, 1, 0}, 3, Dense_Matrix<int>{{1, 2, 3}, {1, 2, 4}}, 2,
                          3, info);
    EXPECT_FALSE(info);
    mg::Linear_DependentI(std::vector<int>{2, 4, 7}, 3, Dense_Matrix<int>{{1, 2, 3}, {1, 2, 4}}, 2,
                          3, info);
    EXPECT_TRUE(info);
}

TEST(MathGenLinearDependence, ComplexSpan) {
    using V = std::vector<C>;
    // The first vector tried is i times this column: i * (1, i) = (i, -1), so complex coefficients
    // must be allowed. The second, (1, -i), is its conjugate and is independent, which would
    // expose a stray conjugation.
    const Dense_Matrix<C> b{{C(1, 0)}, {C(0, 1)}};
    bool info = false;
    mg::Linear_DependentC(V{C(0, 1), C(-1, 0)}, 2, b, 2, 1, info);
    EXPECT_TRUE(info);
    mg::Linear_DependentC(V{C(1, 0), C(0, -1)}, 2, b, 2, 1, info);
    EXPECT_FALSE(info);
    EXPECT_FALSE(mg::ERR_MathGen);
}

TEST(MathGenLinearDependence, ErrorsAndFailedDecomposition) {
    bool info = false;
    const Dense_Matrix<float> b(3, 2, 1.0f);
    // After bad dimensions info is true, the same value as a verdict of dependence, so callers
    // have to test the error pair first.
    mg::Linear_DependentR(std::vector<float>(4), 4, b, 3, 2, info);
    EXPECT_TRUE(info);
    EXPECT_TRUE(mg::ERR_MathGen);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " Linear_DependentR: input dimension of vector incompatible with matrix");
    mg::Linear_DependentC(std::vector<C>(2), 2, Dense_Matrix<C>(2, 2), 3, 2, info);
    EXPECT_TRUE(info);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " Linear_DependentC: Error in dimension of input matrix or vector");
    mg::Linear_DependentI(std::vector<int>(2), 3, Dense_Matrix<int>(3, 2), 3, 2, info);
    EXPECT_EQ(mg::ERR_MathGen_Mess,
              " Linear_DependentI: Error in dimension of input matrix or vector");
    // The next call starts clean.
    mg::Linear_DependentR(std::vector<float>{0, 0, 1}, 3,
                          Dense_Matrix<float>{{1, 0}, {0, 1}, {1, 1}}, 3, 2, info);
    EXPECT_FALSE(mg::ERR_MathGen);
    EXPECT_FALSE(info);
    // A failed decomposition is told apart from a verdict by the error pair.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mg::Linear_DependentR(std::vector<float>{0, 0, 1}, 3,
                          Dense_Matrix<float>{{1, 0}, {0, nan}, {1, 1}}, 3, 2, info);
    EXPECT_TRUE(info);
    EXPECT_TRUE(mg::ERR_MathGen);
    // The message names the double precision routine although the input is float: the dependence
    // test converts its data before computing the rank.
    EXPECT_EQ(mg::ERR_MathGen_Mess, " => SVDcmp_dp: convergence not reached !");
    mg::init_err_mathgen();
}
