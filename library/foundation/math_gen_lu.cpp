// LU decomposition, back-substitution, determinants and inverses of dense single-precision
// matrices.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <utility>

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace {

// Absolute limit, applied both to the largest element of a row and to a chosen pivot.
constexpr float tiny_pivot = 1.0E-20f;
constexpr float tiny_det = 1.0E-36f;

// Determinant from LU factors by a sum of logarithms, free of intermediate
// overflow and underflow.
float factor_determinant(const Dense_Matrix<float> &w, std::size_t m, float d) {
    // d carries the parity of the row interchanges and each negative diagonal element flips it.
    // For the diagonal (2, -3) and d = 1, logs = ln 6 and the result is -6. With m = 0 it returns
    // d. The final exponential can still leave the float range.
    float sign = d, logs = 0.0f;
    for (std::size_t i = 0; i < m; ++i) {
        const float u = w(i, i);
        if (u < 0.0f)
            sign = -sign;
        logs += std::log(std::abs(u));
    }
    return sign * std::exp(logs);
}

// Singular-or-not LU of a square work matrix, as lu_decomp, with the record in
// a caller's vector.
void decompose(Dense_Matrix<float> &a, float &d, bool &singular, std::vector<int> *indx) {
    // Scaled partial pivoting in place: the multipliers of the unit lower factor end up below the
    // diagonal, the upper factor on and above it. On a singular verdict a may be only partly
    // factored.
    d = 1.0f;
    singular = false;
    const std::size_t n = a.rows();
    // Entries of steps not reached on a singular verdict keep what they held.
    if (indx && indx->size() != n)
        indx->resize(n, 0);
    if (a.cols() < n) {
        singular = true;
        return;
    }
    std::vector<float> s(n);
    // The largest magnitude of each row becomes its scale. A negligible row ends the work here,
    // before a has been changed.
    for (std::size_t i = 0; i < n; ++i) {
        float big = 0.0f;
        for (std::size_t j = 0; j < a.cols(); ++j)
            big = std::max(big, std::abs(a(i, j)));
        if (big <= tiny_pivot) {
            singular = true;
            return;
        }
        s[i] = big;
    }
    for (auto &v : s)
        v = 1.0f / v;
    for (std::size_t j = 0; j < n; ++j) {
        std::size_t p = j;
        float big = s[j] * std::abs(a(j, j));
        // Candidates are compared relative to the size of their row. For rows (1, 1000) and (1, 1)
        // the scaled values are 0.001 and 1, so the second row is chosen although the raw entries
        // tie. Equal values keep the upper row.
        for (std::size_t k = j + 1; k < n; ++k) {
            const float t = s[k] * std::abs(a(k, j));
            if (t > big) {
                big = t;
                p = k;
            }
        }
        if (p != j) {
            // Whole rows move, including multipliers already stored to the left, so the lower
            // factor stays consistent with the final row order. The row pushed down to p takes its
            // scale along; s[j] is not needed again.
            for (std::size_t c = 0; c < a.cols(); ++c)
                std::swap(a(p, c), a(j, c));
            d = -d;
            s[p] = s[j];
        }
        // Stores the 1-based row swapped with j at this step. It is a sequence of interchanges to
        // replay in order, not a permutation vector.
        if (indx)
            (*indx)[j] = static_cast<int>(p) + 1;
        if (std::abs(a(j, j)) <= tiny_pivot) {
            a(j, j) = tiny_pivot;
            singular = true;
            return;
        }
        const float piv = a(j, j);
        for (std::size_t k = j + 1; k < n; ++k)
            a(k, j) /= piv;
        for (std::size_t l = j + 1; l < n; ++l)
            for (std::size_t k = j + 1; k < n; ++k)
                a(k, l) -= a(k, j) * a(j, l);
    }
}

// Overwrites b with the solution, using factors and interchanges from decompose. The first pass
// replays the interchanges while solving with the unit lower factor, so it needs no division; the
// second solves with the upper factor from the bottom up.
void backsub(const Dense_Matrix<float> &a, std::span<const int> indx, std::span<float> b) {
    const std::size_t n = std::min({a.rows(), indx.size(), b.size()});
    std::size_t ii = 0; // 1-based first non-zero of the permuted right-hand side
    for (std::size_t i = 1; i <= n; ++i) {
        const auto p = static_cast<std::size_t>(indx[i - 1]);
        if (p < 1 || p > n)
            return; // a record from a singular decomposition
        float t = b[p - 1];
        b[p - 1] = b[i - 1];
        // While the leading values are zero ii stays 0 and the sums are skipped, which saves work
        // for the unit vectors invert_matrix passes in.
        if (ii != 0) {
            float sum = 0.0f;
            for (std::size_t j = ii; j < i; ++j)
                sum += a(i - 1, j - 1) * b[j - 1];
            t -= sum;
        } else if (t != 0.0f || std::isnan(t)) {
            ii = i;
        }
        b[i - 1] = t;
    }
    // Counting from 1 lets the unsigned index stop at 0 instead of wrapping round.
    for (std::size_t i = n; i >= 1; --i) {
        float sum = 0.0f;
        for (std::size_t j = i + 1; j <= n; ++j)
            sum += a(i - 1, j - 1) * b[j - 1];
        b[i - 1] = (b[i - 1] - sum) / a(i - 1, i - 1);
    }
}

} // namespace

// Replaces a by its factors and sets d to 1 or -1 for an even or odd number of interchanges. Check
// singular before passing a and indx to lu_backsub.
void lu_decomp(Dense_Matrix<float> &a, float &d, bool &singular, std::vector<int> *indx) {
    decompose(a, d, singular, indx);
}

// The factors are only read, so one decomposition serves any number of right-hand sides.
void lu_backsub(const Dense_Matrix<float> &a, std::span<const int> indx, std::span<float> b) {
    backsub(a, indx, b);
}

// Factors a copy of the leading n x n block. A matrix smaller than n gives 0 just as a singular
// one does, with no error raised; n <= 0 gives 1, the empty product.
float determinant_r(const Dense_Matrix<float> &a, int n) {
    const std::size_t un = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (a.rows() < un || a.cols() < un)
        return 0.0f;
    Dense_Matrix<float> w(un, un);
    for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i)
            w(i, j) = a(i, j);
    float d;
    bool singular;
    decompose(w, d, singular, nullptr);
    return singular ? 0.0f : factor_determinant(w, un, d);
}

// The determinant of the doubled real matrix is the squared modulus of the complex one, so the
// phase is not returned. For n = 1 and a = 3 + 4i the block is (3, -4; 4, 3) and the result is 25.
float determinant_c(const Dense_Matrix<std::complex<float>> &a, int n) {
    const std::size_t un = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (a.rows() < un || a.cols() < un)
        return 0.0f;
    Dense_Matrix<float> m(2 * un, 2 * un);
    for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i) {
            m(i, j) = a(i, j).real();
            m(un + i, un + j) = a(i, j).real();
            m(un + i, j) = a(i, j).imag();
            m(i, un + j) = -a(i, j).imag();
        }
    float d;
    bool singular;
    decompose(m, d, singular, nullptr);
    return singular ? 0.0f : factor_determinant(m, 2 * un, d);
}

// Everything is computed from the copy w, so b may be the same object as a. perm receives the
// interchanges even on a singular verdict, with 0 for steps not reached.
void invert_matrix(const Dense_Matrix<float> &a, Dense_Matrix<float> &b, bool &singular,
                   std::vector<int> *perm) {
    const std::size_t n = a.rows();
    Dense_Matrix<float> w = a;
    std::vector<int> indx;
    float d;
    decompose(w, d, singular, &indx);
    if (perm)
        *perm = indx;
    // Passing the pivot tests is not enough: a determinant of negligible size also counts as
    // singular.
    if (!singular && std::abs(factor_determinant(w, n, d)) <= tiny_det)
        singular = true;
    if (singular) {
        // In the singular case b receives the work matrix as decompose left it, not an inverse.
        b = w;
        return;
    }
    b.assign(n, n, 0.0f);
    // Each column of the inverse solves the system for one unit vector, which is set up in b
    // itself and overwritten by its solution.
    for (std::size_t j = 0; j < n; ++j) {
        b(j, j) = 1.0f;
        backsub(w, indx, b.col(j));
    }
}

// Gauss-Jordan inversion in place with full pivoting, confined to the leading n x n block. On a
// singular matrix a is put back from saved, so the caller finds it unchanged.
void matinv(Dense_Matrix<float> &a, int n) {
    init_err_mathgen();
    if (n < 1)
        return;
    const auto un = static_cast<std::size_t>(n);
    if (a.rows() < un || a.cols() < un) {
        detail::set_error(" matinv: the matrix is smaller than n x n");
        return;
    }
    const Dense_Matrix<float> saved = a;
    std::vector<std::size_t> r(un), c(un);
    for (std::size_t k = 0; k < un; ++k) {
        float amax = 0.0f;
        bool found = false;
        for (std::size_t i = k; i < un; ++i)
            for (std::size_t j = k; j < un; ++j)
                if (std::abs(amax) - std::abs(a(i, j)) <= 0.0f) {
                    amax = a(i, j);
                    r[k] = i;
                    c[k] = j;
                    found = true;
                }
        // A zero pivot would fill the block with Inf and NaN.
        if (!found || amax == 0.0f) {
            a = saved;
            detail::set_error(" matinv: singular matrix");
            return;
        }
        // The pivot is brought to (k, k) by a row and a column exchange, each negating the line
        // that moves away. The closing loop has to undo these signs too.
        if (r[k] > k)
            for (std::size_t j = 0; j < un; ++j) {
                const float t = a(k, j);
                a(k, j) = a(r[k], j);
                a(r[k], j) = -t;
            }
        if (c[k] > k)
            for (std::size_t i = 0; i < un; ++i) {
                const float t = a(i, k);
                a(i, k) = a(i, c[k]);
                a(i, c[k]) = -t;
            }
        // The order matters: column k is divided by the negated pivot first, the update then needs
        // row k still undivided, and the pivot's reciprocal goes in last. For (4, 2; 2, 3) the
        // step k = 0 gives (0.25, 0.5; -0.5, 2) and k = 1 gives (0.375, -0.25; -0.25, 0.5), the
        // inverse.
        for (std::size_t i = 0; i < un; ++i)
            if (i != k)
                a(i, k) /= -amax;
        for (std::size_t i = 0; i < un; ++i)
            for (std::size_t j = 0; j < un; ++j)
                if (i != k && j != k)
                    a(i, j) += a(i, k) * a(k, j);
        for (std::size_t j = 0; j < un; ++j)
            if (j != k)
                a(k, j) /= amax;
        a(k, k) = 1.0f / amax;
    }
    // Undoes the exchanges in reverse order. A row exchange of the matrix corresponds to a column
    // exchange of its inverse and the other way round, so r now drives columns and c rows.
    for (std::size_t k = un; k-- > 0;) {
        if (r[k] > k)
            for (std::size_t i = 0; i < un; ++i) {
                const float t = a(i, k);
                a(i, k) = -a(i, r[k]);
                a(i, r[k]) = t;
            }
        if (c[k] > k)
            for (std::size_t j = 0; j < un; ++j) {
                const float t = a(k, j);
                a(k, j) = -a(c[k], j);
                a(c[k], j) = t;
            }
    }
}

} // namespace lkrn_math_general
