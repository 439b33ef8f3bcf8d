// Eigenvalues and eigenvectors of symmetric and Hermitian matrices: Householder tridiagonalisation
// and the implicit QL method.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <utility>

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace {

// An absolute threshold, shared by the reduction, the split test and the zero-rotation test. It
// does not scale with the matrix, so entries at or below this size count as zero whatever the rest
// looks like.
constexpr float tol = 1.0E-12f;
constexpr int max_iterations = 40;

// 1-based views over the leading block and the vectors, as the recurrences
// are written.
struct M1 {
    // The view only refers to the matrix, so the matrix must outlive it and writes through the
    // view change it. Indices are not checked: an index of 0 wraps to a huge std::size_t.
    Dense_Matrix<float> &m;
    float &operator()(int i, int j) const {
        return m(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1));
    }
};
struct V1 {
    std::span<float> v;
    float &operator()(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
};

bool fits(const Dense_Matrix<float> &a, int n, std::span<float> d, std::span<float> e) {
    const auto un = static_cast<std::size_t>(n);
    return a.rows() >= un && a.cols() >= un && d.size() >= un && e.size() >= un;
}

// Works from the last row up, reading only the lower triangle. On return d holds the diagonal and
// e(i) the element coupling i-1 and i, with e(1) = 0. With Accumulate the upper triangle stores
// the reflection vectors divided by h, and a ends as the orthogonal matrix that ql_implicit goes
// on rotating. Bad sizes return with nothing written.
template <bool Accumulate>
void householder(Dense_Matrix<float> &am, int n, std::span<float> dv, std::span<float> ev) {
    if (n < 1 || !fits(am, n, dv, ev))
        return;
    const M1 a{am};
    const V1 d{dv}, e{ev};
    for (int i = n; i >= 2; --i) {
        const int l = i - 1;
        float h = 0.0f;
        if (l > 1) {
            float scale = 0.0f;
            for (int k = 1; k <= l; ++k)
                scale += std::abs(a(i, k));
            // A row that is already negligible left of the diagonal needs no reflection. h stays
            // 0, and the accumulation pass later reads that from d(i) as "skip".
            if (scale <= tol) {
                e(i) = a(i, l);
            } else {
                // Dividing by scale first keeps the squares summed in h from overflowing or
                // underflowing. The factor returns only in e(i).
                for (int k = 1; k <= l; ++k) {
                    a(i, k) /= scale;
                    h += a(i, k) * a(i, k);
                }
                float f = a(i, l);
                // g takes the sign opposite to f, so f - g adds magnitudes and cannot cancel. For
                // the row (3, 4): scale = 7, h = 25/49, g = -5/7, so e(i) = -5, h becomes 45/49
                // and the last component 9/7. h is then half the squared length of the reflection
                // vector.
                float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
                e(i) = scale * g;
                h -= f * g;
                a(i, l) = f - g;
                f = 0.0f;
                for (int j = 1; j <= l; ++j) {
                    if constexpr (Accumulate)
                        a(j, i) = a(i, j) / h;
                    // g is row j of the matrix times the reflection vector. The product is split
                    // at the diagonal because only the lower triangle is current. e(1..l) serves
                    // as scratch here; its final values are set by later, smaller i.
                    float s1 = 0.0f, s2 = 0.0f;
                    for (int k = 1; k <= j; ++k)
                        s1 += a(j, k) * a(i, k);
                    for (int k = j + 1; k <= l; ++k)
                        s2 += a(k, j) * a(i, k);
                    g = s1 + s2;
                    e(j) = g / h;
                    f += e(j) * a(i, j);
                }
                const float hh = f / (h + h);
                for (int j = 1; j <= l; ++j) {
                    f = a(i, j);
                    g = e(j) - hh * f;
                    // e(j) must be updated before the inner loop, which reads e(k) up to k = j for
                    // the symmetric rank-two update of row j.
                    e(j) = g;
                    for (int k = 1; k <= j; ++k)
                        a(j, k) = a(j, k) - f * e(k) - g * a(i, k);
                }
            }
        } else {
            e(i) = a(i, l);
        }
        d(i) = h;
    }
    if constexpr (!Accumulate) {
        e(1) = 0.0f;
        for (int i = 1; i <= n; ++i)
            d(i) = a(i, i);
    } else {
        d(1) = 0.0f;
        e(1) = 0.0f;
        // Builds the transformation in a growing leading block. d(i) still holds h from the
        // reduction, so it has to be tested before it is replaced by the diagonal element, and
        // that element must be saved before a(i, i) becomes 1. Clearing the rest of row and column
        // i extends the block by an identity row for the next step.
        for (int i = 1; i <= n; ++i) {
            const int l = i - 1;
            if (std::abs(d(i)) > tol)
                for (int j = 1; j <= l; ++j) {
                    float g = 0.0f;
                    for (int k = 1; k <= l; ++k)
                        g += a(i, k) * a(k, j);
                    for (int k = 1; k <= l; ++k)
                        a(k, j) -= g * a(k, i);
                }
            d(i) = a(i, i);
            a(i, i) = 1.0f;
            for (int j = 1; j <= l; ++j) {
                a(i, j) = 0.0f;
                a(j, i) = 0.0f;
            }
        }
    }
}

// Takes d and e as householder leaves them and destroys e. Eigenvalues come out in d in no
// particular order; with Vectors the columns of zm are rotated along with them, so zm must hold
// the matrix from tred2, or the identity if the input was tridiagonal to begin with.
template <bool Vectors>
void ql_implicit(std::span<float> dv, std::span<float> ev, int n, Dense_Matrix<float> *zm,
                 const char *message) {
    init_err_mathgen();
    const auto un = static_cast<std::size_t>(std::max(n, 0));
    if (n < 1 || dv.size() < un || ev.size() < un)
        return;
    if constexpr (Vectors)
        if (zm->rows() < un || zm->cols() < un)
            return;
    const V1 d{dv}, e{ev};
    // Renumbers the couplings so that e(i) joins i and i+1; e(n) becomes a spare slot that a sweep
    // may write to.
    for (int i = 1; i < n; ++i)
        e(i) = e(i + 1);
    e(n) = 0.0f;
    for (int l = 1; l <= n; ++l) {
        int iter = 0;
        for (;;) {
            int m = l;
            for (; m <= n - 1; ++m) {
                const float dd = std::abs(d(m)) + std::abs(d(m + 1));
                // Adding and subtracting dd makes the test relative to the neighbouring diagonal:
                // with dd = 2, a coupling of 1e-8 is lost in float rounding and the difference is
                // 0. For very small dd, tol decides. The matrix splits at the first such m, and m
                // == l means d(l) has converged.
                if (std::abs((std::abs(e(m)) + dd) - dd) <= tol)
                    break;
            }
            if (m == l)
                break;
            // Raising the error ends the work on this l only; d(l) stays as it is and the outer
            // loop moves on to l + 1.
            if (iter == max_iterations) {
                detail::set_error(message);
                break;
            }
            ++iter;
            // The shift comes from the 2x2 block at l, and e(l) is non-zero because the split test
            // just failed. The sign choice avoids cancellation. For d = (2, 2) and e(l) = 1: g =
            // 0, r = 1, the shift is 1, and one sweep gives d = (1, 3) with a zero coupling.
            float g = (d(l + 1) - d(l)) / (2.0f * e(l));
            float r = std::abs(std::sqrt(g * g + 1.0f));
            g = d(m) - d(l) + e(l) / (g >= 0.0f ? g + r : g - r);
            float s = 1.0f, c = 1.0f, p = 0.0f;
            bool restarted = false;
            for (int i = m - 1; i >= l; --i) {
                float f = s * e(i);
                const float b = c * e(i);
                r = std::sqrt(f * f + g * g);
                e(i + 1) = r;
                // A vanishing r would be divided by just below. The pending p is taken off d(i +
                // 1), the coupling at m is cleared and the split search starts again; the
                // abandoned sweep still counts in iter.
                if (std::abs(r) <= tol) {
                    d(i + 1) -= p;
                    e(m) = 0.0f;
                    restarted = true;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d(i + 1) - p;
                r = (d(i) - g) * s + 2.0f * c * b;
                p = s * r;
                d(i + 1) = g + p;
                g = c * r - b;
                if constexpr (Vectors) {
                    const M1 z{*zm};
                    for (int k = 1; k <= n; ++k) {
                        // f is free for reuse here, as s and c already hold the rotation. It keeps
                        // the old column i + 1 while both columns are overwritten.
                        f = z(k, i + 1);
                        z(k, i + 1) = s * z(k, i) + c * f;
                        z(k, i) = c * z(k, i) - s * f;
                    }
                }
            }
            if (restarted)
                continue;
            d(l) -= p;
            e(l) = g;
            e(m) = 0.0f;
        }
    }
}

// Straight selection, descending; equal values take the later one.
void sort_descending(std::span<float> dv, Dense_Matrix<float> *vm, int n) {
    if (n < 1 || dv.size() < static_cast<std::size_t>(n))
        return;
    // With a vector matrix that is too small, the values are still sorted and the columns stay
    // where they are.
    if (vm &&
        (vm->rows() < static_cast<std::size_t>(n) || vm->cols() < static_cast<std::size_t>(n)))
        vm = nullptr;
    const V1 d{dv};
    for (int i = 1; i < n; ++i) {
        int k = i;
        float p = d(i);
        for (int j = i + 1; j <= n; ++j)
            if (d(j) >= p) {
                k = j;
                p = d(j);
            }
        if (k != i) {
            d(k) = d(i);
            d(i) = p;
            if (vm) {
                const M1 v{*vm};
                for (int r = 1; r <= n; ++r)
                    std::swap(v(r, i), v(r, k));
            }
        }
    }
}

} // namespace

// Destroys the lower triangle of a; only d and e are meaningful afterwards. This is the cheaper
// partner of TQLI1.
void tred1(Dense_Matrix<float> &a, int n, std::span<float> d, std::span<float> e) {
    householder<false>(a, n, d, e);
}
void tred2(Dense_Matrix<float> &a, int n, std::span<float> d, std::span<float> e) {
    householder<true>(a, n, d, e);
}
void TQLI1(std::span<float> d, std::span<float> e, int n) {
    ql_implicit<false>(d, e, n, nullptr, " Too many iterations in TQLI1");
}
void TQLI2(std::span<float> d, std::span<float> e, int n, Dense_Matrix<float> &z) {
    ql_implicit<true>(d, e, n, &z, " Too many iterations in TQLI2");
}
// Columns of v follow their eigenvalues only when io is 1; with other values d alone is reordered.
void eigsrt(std::span<float> d, Dense_Matrix<float> &v, int n, int io) {
    sort_descending(d, io == 1 ? &v : nullptr, n);
}

// Leaves a untouched by working on a copy. Eigenvalues come out in descending order and column j
// of e_vect belongs to e_val[j]; elements of e_val past n are zero. On a dimension error e_val is
// all zero and e_vect is not written.
void Diagonalize_SYMM(const Dense_Matrix<float> &a, int n, std::span<float> e_val,
                      Dense_Matrix<float> *e_vect) {
    std::fill(e_val.begin(), e_val.end(), 0.0f);
    init_err_mathgen();
    const auto un = static_cast<std::size_t>(std::max(n, 0));
    if (a.rows() < un || a.cols() < un || e_val.size() < un) {
        detail::set_error(
            " Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n");
        return;
    }
    if (n < 1)
        return;
    Dense_Matrix<float> w(un, un);
    for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i)
            w(i, j) = a(i, j);
    std::vector<float> e(un);
    if (e_vect) {
        tred2(w, n, e_val, e);
        TQLI2(e_val, e, n, w);
        sort_descending(e_val, &w, n);
        // The result matrix is only ever enlarged; a bigger one keeps its shape and just its
        // leading n x n block is written.
        if (e_vect->rows() < un || e_vect->cols() < un)
            e_vect->assign(std::max(un, e_vect->rows()), std::max(un, e_vect->cols()));
        for (std::size_t j = 0; j < un; ++j)
            for (std::size_t i = 0; i < un; ++i)
                (*e_vect)(i, j) = w(i, j);
    } else {
        tred1(w, n, e_val, e);
        TQLI1(e_val, e, n);
        sort_descending(e_val, nullptr, n);
    }
}

void Diagonalize_HERM(const Dense_Matrix<std::complex<float>> &a, int n, std::span<float> e_val,
                      Dense_Matrix<std::complex<float>> *e_vect) {
    std::fill(e_val.begin(), e_val.end(), 0.0f);
    init_err_mathgen();
    const auto un = static_cast<std::size_t>(std::max(n, 0));
    if (a.rows() < un || a.cols() < un || e_val.size() < un) {
        detail::set_error(
            " Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n");
        return;
    }
    if (n < 1)
        return;
    const std::size_t n2 = 2 * un;
    Dense_Matrix<float> m(n2, n2);
    // A Hermitian matrix R + iS becomes the real symmetric matrix with rows (R, -S) and (S, R), of
    // order 2n. Each eigenvalue then appears twice: for n = 1 and a = 5 the doubled matrix is
    // diag(5, 5).
    for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i) {
            m(i, j) = a(i, j).real();
            m(un + i, un + j) = a(i, j).real();
            m(un + i, j) = a(i, j).imag();
            m(i, un + j) = -a(i, j).imag();
        }
    std::vector<float> w(n2), e(n2);
    const int nn = 2 * n;
    if (e_vect) {
        tred2(m, nn, w, e);
        TQLI2(w, e, nn, m);
        sort_descending(w, &m, nn);
        if (e_vect->rows() < un || e_vect->cols() < un)
            e_vect->assign(std::max(un, e_vect->rows()), std::max(un, e_vect->cols()));
        // If (x, y) is an eigenvector of the doubled matrix, x + iy is one of the Hermitian
        // matrix, so the upper half gives real parts and the lower half imaginary parts.
        for (std::size_t j = 0; j < un; ++j)
            for (std::size_t k = 0; k < un; ++k)
                (*e_vect)(k, j) = {m(k, 2 * j), m(un + k, 2 * j)};
    } else {
        tred1(m, nn, w, e);
        TQLI1(w, e, nn);
        sort_descending(w, nullptr, nn);
    }
    // Sorting puts the doubled eigenvalues next to each other, so every second one is taken: w =
    // (7, 7, 2, 2) gives (7, 2).
    for (std::size_t j = 0; j < un; ++j)
        e_val[j] = w[2 * j];
}

} // namespace lkrn_math_general
