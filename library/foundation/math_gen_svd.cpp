// Singular-value decomposition, rank, outer products and the linear-dependence tests.
#include "library/foundation/math_gen.h"

#include <cmath>
#include <limits>

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace {

// The size of p with the sign of q, where a zero q counts as positive: 3 and -2 give -3.
template <class T> T sgn(T p, T q) {
    return q >= T(0) ? std::abs(p) : -std::abs(p);
}

// Square root of a * a + b * b found from the ratio of the smaller to the larger, so that large
// values are not squared. For 3 and 4 the ratio is 0.75 and the result 4 * 1.25 = 5.
template <class T> T pythag(T a, T b) {
    const T p = std::abs(a), q = std::abs(b);
    if (p > q) {
        const T r = q / p;
        return p * std::sqrt(T(1) + r * r);
    }
    // Here q is the larger of the two, so both are negligible and the division by q is avoided.
    if (q < std::numeric_limits<T>::min())
        return T(0);
    const T r = p / q;
    return q * std::sqrt(T(1) + r * r);
}

// Element (i, j) is a[i] * b[j]: 1, 2 with 3, 4, 5 gives the rows 3, 4, 5 and 6, 8, 10.
template <class T> Dense_Matrix<T> outer_product(std::span<const T> a, std::span<const T> b) {
    Dense_Matrix<T> r(a.size(), b.size());
    for (std::size_t j = 0; j < b.size(); ++j)
        for (std::size_t i = 0; i < a.size(); ++i)
            r(i, j) = a[i] * b[j];
    return r;
}

// Golub-Reinsch. Kept whole: the stages hand g, l and the work vectors
// on to each other as the method is written. Indices are 1-based.
template <class T>
void svd(Dense_Matrix<T> &am, std::span<T> wv, Dense_Matrix<T> &vm, const char *size_message,
         const char *convergence_message) {
    // On success am holds the left vectors, wv the singular values and vm the right vectors by
    // column, not transposed, so the input equals am * diag(wv) * transpose(vm). The values are
    // not negative, but they are not sorted.
    init_err_mathgen();
    const int m = static_cast<int>(am.rows());
    const int n = static_cast<int>(am.cols());
    const auto un = static_cast<std::size_t>(n);
    // Tested before anything is written, so on a size error the arguments keep their contents.
    if (wv.size() != un || vm.rows() != un || vm.cols() != un) {
        detail::set_error(size_message);
        return;
    }
    constexpr T tiny = std::numeric_limits<T>::min();
    auto a = [&](int i, int j) -> T & {
        return am(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1));
    };
    auto v = [&](int i, int j) -> T & {
        return vm(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(j - 1));
    };
    auto w = [&](int i) -> T & { return wv[static_cast<std::size_t>(i - 1)]; };
    std::vector<T> ev(un), tv(un), uv(static_cast<std::size_t>(m));
    auto e = [&](int i) -> T & { return ev[static_cast<std::size_t>(i - 1)]; };
    auto t = [&](int i) -> T & { return tv[static_cast<std::size_t>(i - 1)]; };
    auto u = [&](int i) -> T & { return uv[static_cast<std::size_t>(i - 1)]; };

    T g = 0, scale = 0;
    int l = 1;
    // Reduces the matrix to two diagonals, w and the e above it, by a reflection on column i and
    // then one on row i. The reflection vectors stay in am, where the two later stages read them.
    for (int i = 1; i <= n; ++i) {
        l = i + 1;
        // g and scale still come from the row step of the previous turn, so e(i) must be taken
        // before they are reset. For i = 1 both are zero, which makes e(1) zero.
        e(i) = scale * g;
        g = 0;
        scale = 0;
        if (i <= m) {
            // The column is divided by this sum before squaring, to keep the squares in range, and
            // multiplied back after the reflection.
            for (int k = i; k <= m; ++k)
                scale += std::abs(a(k, i));
            if (std::abs(scale) > tiny) {
                T s = 0;
                for (int k = i; k <= m; ++k) {
                    a(k, i) /= scale;
                    s += a(k, i) * a(k, i);
                }
                const T f = a(i, i);
                // g takes the sign opposite to f, so f - g adds two sizes and loses no digits. For
                // the column 3, 4 the scale is 7, f is 3/7, g is -5/7 and w becomes -5; signs are
                // put right at the end.
                g = -sgn(std::sqrt(s), f);
                const T h = f * g - s;
                a(i, i) = f - g;
                for (int j = l; j <= n; ++j) {
                    T sum = 0;
                    for (int k = i; k <= m; ++k)
                        sum += a(k, i) * a(k, j);
                    t(j) = sum / h;
                }
                for (int j = l; j <= n; ++j)
                    for (int k = i; k <= m; ++k)
                        a(k, j) += a(k, i) * t(j);
                for (int k = i; k <= m; ++k)
                    a(k, i) *= scale;
            }
        }
        w(i) = scale * g;
        g = 0;
        scale = 0;
        if (i <= m && i != n) {
            for (int j = l; j <= n; ++j)
                scale += std::abs(a(i, j));
            if (std::abs(scale) > tiny) {
                T s = 0;
                for (int j = l; j <= n; ++j) {
                    a(i, j) /= scale;
                    s += a(i, j) * a(i, j);
                }
                const T f = a(i, l);
                g = -sgn(std::sqrt(s), f);
                const T h = f * g - s;
                a(i, l) = f - g;
                // e serves as scratch for the row here. Each of these entries receives its final
                // value at the start of its own later turn.
                for (int j = l; j <= n; ++j)
                    e(j) = a(i, j) / h;
                for (int r = l; r <= m; ++r) {
                    T sum = 0;
                    for (int j = l; j <= n; ++j)
                        sum += a(r, j) * a(i, j);
                    u(r) = sum;
                }
                for (int j = l; j <= n; ++j)
                    for (int r = l; r <= m; ++r)
                        a(r, j) += u(r) * e(j);
                for (int j = l; j <= n; ++j)
                    a(i, j) *= scale;
            }
        }
    }
    // Upper bound on the size of the two diagonals, against which the iteration judges what counts
    // as zero.
    T nrm = 0;
    for (int i = 1; i <= n; ++i)
        nrm = std::max(nrm, std::abs(w(i)) + std::abs(e(i)));
    // Negligible against the norm bound; relies on strict IEEE addition.
    auto negligible = [&nrm](T x) { return std::abs(x) + nrm == nrm; };

    // Builds the right vectors in vm from the last column back. g and l carry over from the turn
    // before, so at column i they hold e(i + 1) and i + 1.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (std::abs(g) > tiny) {
                // Divides twice instead of by the product a(i, l) * g, which could underflow.
                for (int j = l; j <= n; ++j)
                    v(j, i) = (a(i, j) / a(i, l)) / g;
                for (int j = l; j <= n; ++j) {
                    T sum = 0;
                    for (int k = l; k <= n; ++k)
                        sum += a(i, k) * v(k, j);
                    t(j) = sum;
                }
                for (int j = l; j <= n; ++j)
                    for (int k = l; k <= n; ++k)
                        v(k, j) += v(k, i) * t(j);
            }
            // Row and column i are cleared beside the block already built, which together with the
            // one on the diagonal borders it like an identity matrix.
            for (int j = l; j <= n; ++j) {
                v(i, j) = 0;
                v(j, i) = 0;
            }
        }
        v(i, i) = 1;
        g = e(i);
        l = i;
    }

    // Builds the left vectors over am itself, also backwards. It has to follow the stage above:
    // the loop on a(i, j) clears the row vectors that stage has just used.
    for (int i = std::min(m, n); i >= 1; --i) {
        l = i + 1;
        g = w(i);
        for (int j = l; j <= n; ++j)
            a(i, j) = 0;
        if (std::abs(g) > tiny) {
            g = T(1) / g;
            for (int j = l; j <= n; ++j) {
                T sum = 0;
                for (int k = l; k <= m; ++k)
                    sum += a(k, i) * a(k, j);
                t(j) = (sum / a(i, i)) * g;
            }
            for (int j = l; j <= n; ++j)
                for (int k = i; k <= m; ++k)
                    a(k, j) += a(k, i) * t(j);
            for (int k = i; k <= m; ++k)
                a(k, i) *= g;
        } else {
            // A zero w(i) means that no reflection is applied; with the one added below, the
            // column becomes a unit vector.
            for (int k = i; k <= m; ++k)
                a(k, i) = 0;
        }
        a(i, i) += 1;
    }

    // Turns columns p and q by one plane rotation. The same rotation is applied to the two
    // diagonals, so the product of the three factors is kept.
    auto rotate = [](auto &&col, int rows, int p, int q, T c, T s) {
        for (int r = 1; r <= rows; ++r) {
            const T x = col(r, p), y = col(r, q);
            col(r, p) = x * c + y * s;
            col(r, q) = -x * s + y * c;
        }
    };

    // Works from the last singular value to the first; each k is repeated until e(k) has become
    // negligible, and then w(k) is final.
    for (int k = n; k >= 1; --k) {
        for (int its = 1;; ++its) {
            bool cancel = false;
            // Looks upward for the start of the block that ends at k. e(1) is zero, so the scan
            // stops at l = 1 before w(0) could be read.
            for (l = k; l >= 1; --l) {
                if (negligible(e(l)))
                    break;
                if (negligible(w(l - 1))) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                // w(l - 1) is negligible, so rotations against column l - 1 can remove e(l). The
                // first has c = 0 and s = 1: it takes all of e(l) into f and leaves zero in its
                // place.
                T c = 0, s = 1;
                for (int i = l; i <= k; ++i) {
                    const T f = s * e(i);
                    e(i) = c * e(i);
                    if (negligible(f))
                        break;
                    g = w(i);
                    T h = pythag(f, g);
                    w(i) = h;
                    h = T(1) / h;
                    c = g * h;
                    s = -f * h;
                    rotate(a, m, l - 1, i, c, s);
                }
            }
            T z = w(k);
            if (l == k) {
                // The block has shrunk to one value. A negative one changes sign together with its
                // column in v, which leaves the product as it was.
                if (z < 0) {
                    w(k) = -z;
                    for (int r = 1; r <= n; ++r)
                        v(r, k) = -v(r, k);
                }
                break;
            }
            // Giving up here leaves the three arguments half rotated, so the error flag has to be
            // read before they are used.
            if (its == 500) {
                detail::set_error(convergence_message);
                return;
            }
            T x = w(l);
            const int nm = k - 1;
            T y = w(nm);
            g = e(nm);
            T h = e(k);
            // Shift taken from the last two rows of the block; it speeds up the decay of e(k). sgn
            // gives the root the sign of f, so that their sum does not cancel.
            T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
            g = pythag(f, T(1));
            f = ((x - z) * (x + z) + h * ((y / (f + sgn(g, f))) - h)) / x;
            T c = 1, s = 1;
            // One sweep down the block. Each turn makes a rotation for v and then one for a,
            // moving the unwanted element one place on until it leaves at the end.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = e(i);
                y = w(i);
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                e(j) = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = -x * s + g * c;
                h = y * s;
                y = y * c;
                rotate(v, n, j, i, c, s);
                z = pythag(f, h);
                w(j) = z;
                // With z near zero any rotation will do, so c and s keep their values and the
                // division is skipped.
                if (std::abs(z) > tiny) {
                    z = T(1) / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = -s * g + c * y;
                rotate(a, m, j, i, c, s);
            }
            // f is what remains of e(k) after the sweep; the next turn tests whether it has become
            // negligible.
            e(l) = 0;
            e(k) = f;
            w(k) = x;
        }
    }
}

template <class T>
int rank(const Dense_Matrix<T> &a, T tol,
         void (*decompose)(Dense_Matrix<T> &, std::span<T>, Dense_Matrix<T> &)) {
    if (a.cols() < 1) {
        init_err_mathgen();
        return 0;
    }
    // The decomposition overwrites its argument, so it works on a copy and a stays unchanged.
    Dense_Matrix<T> u = a;
    std::vector<T> w(a.cols());
    Dense_Matrix<T> v(a.cols(), a.cols());
    decompose(u, w, v);
    // decompose clears the flag when it starts, so a set flag belongs to this call. The 0 returned
    // then looks like a rank of 0, and only the flag tells them apart.
    if (ERR_MathGen)
        return 0;
    int r = 0;
    // tol is an absolute limit, not one relative to the largest value; a value equal to tol is not
    // counted.
    for (T x : w)
        if (x > tol)
            ++r;
    return r;
}

// Stacks a onto the rows or the columns of b (in their real form for complex
// data) and compares the rank with full rank.
template <class E>
void linear_dependent(std::span<const E> a, int na, const Dense_Matrix<E> &b, int nrow, int ncol,
                      bool &info, const char *name) {
    init_err_mathgen();
    // Dependent until full rank is shown, so each early return, with or without an error, leaves
    // info true.
    info = true;
    if (na < 0 || nrow < 0 || ncol < 0 || b.rows() < static_cast<std::size_t>(nrow) ||
        b.cols() < static_cast<std::size_t>(ncol) || a.size() < static_cast<std::size_t>(na)) {
        detail::set_error(std::string(" ") + name +
                          ": Error in dimension of input matrix or vector");
        return;
    }
    constexpr bool cplx = !std::is_arithmetic_v<E>;
    auto re = [](const E &x) {
        if constexpr (cplx)
            return static_cast<double>(x.real());
        else
            return static_cast<double>(static_cast<float>(x));
    };
    auto im = [](const E &x) {
        if constexpr (cplx)
            return static_cast<double>(x.imag());
        else
            return 0.0;
    };
    // a is matched with the rows of b first; for a square b it is therefore taken as a further
    // row, not as a column.
    const bool rows = na == ncol;
    if (!rows && na != nrow) {
        detail::set_error(std::string(" ") + name +
                          ": input dimension of vector incompatible with matrix");
        return;
    }
    // More vectors than their length: dependent without computation.
    if (rows ? nrow >= ncol : ncol >= nrow)
        return;
    const auto nr = static_cast<std::size_t>(nrow), nc = static_cast<std::size_t>(ncol);
    // The matrix is square with zero padding, which adds nothing to the rank. A real 2 by 3 b with
    // a as third row gives order 4 and a full rank of 3.
    const std::size_t order = (std::max(nr, nc) + 1) * (cplx ? 2 : 1);
    Dense_Matrix<double> w(order, order, 0.0);
    // put(i, j, x) places element (i, j) of the stacked matrix, transposed in
    // the column case so that one pattern serves both.
    auto put = [&](std::size_t i, std::size_t j, double x) {
        if (rows)
            w(i, j) = x;
        else
            w(j, i) = x;
    };
    const std::size_t nv = rows ? nr : nc; // vectors of b
    const std::size_t len = rows ? nc : nr;
    auto bel = [&](std::size_t vec, std::size_t k) -> const E & {
        return rows ? b(vec, k) : b(k, vec);
    };
    for (std::size_t q = 0; q < nv; ++q)
        for (std::size_t k = 0; k < len; ++k) {
            const E &x = bel(q, k);
            put(q, k, re(x));
            // A complex x + iy becomes the block x, y over -y, x. The rank of this real form is
            // twice the complex rank, so full doubles too.
            if constexpr (cplx) {
                put(q, len + k, im(x));
                put(nv + q, k, -im(x));
                put(nv + q, len + k, re(x));
            }
        }
    const std::size_t last = cplx ? 2 * nv : nv;
    for (std::size_t k = 0; k < len; ++k) {
        put(last, k, re(a[k]));
        if constexpr (cplx) {
            put(last, len + k, im(a[k]));
            put(last + 1, k, -im(a[k]));
            put(last + 1, len + k, re(a[k]));
        }
    }
    const int full = static_cast<int>((nv + 1) * (cplx ? 2 : 1));
    // A failed decomposition gives rank 0, so info stays true and the error flag is set.
    if (rank_dp(w, 1.0E-6) == full)
        info = false;
}

} // namespace

// Overwrites a with the left vectors; w needs one entry for each column of a, and v is square of
// that order.
void SVDcmp_sp(Dense_Matrix<float> &a, std::span<float> w, Dense_Matrix<float> &v) {
    svd(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
        " => SVDcmp_sp: convergence not reached ! ");
}
void SVDcmp_dp(Dense_Matrix<double> &a, std::span<double> w, Dense_Matrix<double> &v) {
    svd(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
        " => SVDcmp_dp: convergence not reached ! ");
}
// Returns 0 for a matrix without columns, and also when the decomposition fails.
int rank_sp(const Dense_Matrix<float> &a, float tol) {
    return rank(a, tol, &SVDcmp_sp);
}
int rank_dp(const Dense_Matrix<double> &a, double tol) {
    return rank(a, tol, &SVDcmp_dp);
}
float pythag_sp(float a, float b) {
    return pythag(a, b);
}
double pythag_dp(double a, double b) {
    return pythag(a, b);
}
Dense_Matrix<float> outerprod_sp(std::span<const float> a, std::span<const float> b) {
    return outer_product(a, b);
}
Dense_Matrix<double> outerprod_dp(std::span<const double> a, std::span<const double> b) {
    return outer_product(a, b);
}

// Sets info to true if a depends linearly on the rows of b (na equal to ncol) or on its columns
// (na equal to nrow).
void Linear_DependentC(std::span<const std::complex<float>> a, int na,
                       const Dense_Matrix<std::complex<float>> &b, int nrow, int ncol, bool &info) {
    linear_dependent(a, na, b, nrow, ncol, info, "Linear_DependentC");
}
void Linear_DependentI(std::span<const int> a, int na, const Dense_Matrix<int> &b, int nrow,
                       int ncol, bool &info) {
    linear_dependent(a, na, b, nrow, ncol, info, "Linear_DependentI");
}
// With the single row 2, 0 in b, the vector 1, 0 gives info true and 0, 1 gives false.
void Linear_DependentR(std::span<const float> a, int na, const Dense_Matrix<float> &b, int nrow,
                       int ncol, bool &info) {
    linear_dependent(a, na, b, nrow, ncol, info, "Linear_DependentR");
}

} // namespace lkrn_math_general
