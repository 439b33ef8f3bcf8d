// General mathematics of the library: degree trigonometry, special functions,
// the shared tolerance and predicates, norms, sorting, splines, dense linear
// algebra, eigenproblems and singular values.
//
// Vectors are taken as spans (std::vector, std::array and Vec3 all convert);
// routines over small matrices are templates over any type with rows(), cols()
// and m(i, j) (Dense_Matrix, Mat3). Indices are 0-based; the numbers the
// routines return as positions (sort permutations, table positions, extreme
// locations) are 1-based, as callers store them.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "library/foundation/dense_matrix.h"

namespace lkrn_math_general {

using lkrn_dense_matrix::Dense_Matrix;

// ---------------------------------------------------------------------------
// Module state: math_gen_state.cpp

inline bool ERR_MathGen = false;
inline std::string ERR_MathGen_Mess;
inline float epsg = 1.0E-5f;

void init_err_mathgen();
void set_epsg(float a);
void set_epsg_default();

// ---------------------------------------------------------------------------
// Degree trigonometry and special functions: math_gen_trig.cpp (value forms inline)

float acosd_sp(float x);
double acosd_dp(double x);
float asind_sp(float x);
double asind_dp(double x);
float atan2d_sp(float y, float x);
double atan2d_dp(double y, double x);
float atand_sp(float x);
double atand_dp(double x);
float cosd_sp(float x);
double cosd_dp(double x);
float sind_sp(float x);
double sind_dp(double x);
float tand_sp(float x);
double tand_dp(double x);

// The same by overload, for code written once for either kind.
inline float acosd(float x) {
    return acosd_sp(x);
}
inline double acosd(double x) {
    return acosd_dp(x);
}
inline float asind(float x) {
    return asind_sp(x);
}
inline double asind(double x) {
    return asind_dp(x);
}
inline float atan2d(float y, float x) {
    return atan2d_sp(y, x);
}
inline double atan2d(double y, double x) {
    return atan2d_dp(y, x);
}
inline float atand(float x) {
    return atand_sp(x);
}
inline double atand(double x) {
    return atand_dp(x);
}
inline float cosd(float x) {
    return cosd_sp(x);
}
inline double cosd(double x) {
    return cosd_dp(x);
}
inline float sind(float x) {
    return sind_sp(x);
}
inline double sind(double x) {
    return sind_dp(x);
}
inline float tand(float x) {
    return tand_sp(x);
}
inline double tand(double x) {
    return tand_dp(x);
}

// Nearest integer, halves away from zero (Fortran's NINT), range-safe: a value
// beyond the int range, an infinity included, is clamped to the nearest end of
// the range, and NaN gives 0; no conversion ever leaves the int range. Callers
// that must refuse such a value test the range first.
inline int nint(double x) {
    if (std::isnan(x))
        return 0;
    const double r = std::round(x);
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// Full-circle arc tangent; degrees whenever deg is given, whatever it holds.
float rtan_sp(float y, float x, std::optional<std::string> deg = std::nullopt);
double rtan_dp(double y, double x, std::optional<std::string> deg = std::nullopt);

float bessj0(float x);
float bessj1(float x);
float bessj(int n, float x);
float erf(float x);
// |n|! ; for |n| > 12 (beyond 32 bits) sets the error pair and returns 0.
int factorial(int n);

// ---------------------------------------------------------------------------
// Predicates under epsg, integer divisors: math_gen_predicates.cpp

namespace detail {
template <class M>
concept matrix_like = requires(const M &m) {
    m.rows();
    m.cols();
    m(0, 0);
};
inline int extent(std::size_t s) {
    return static_cast<int>(s);
}
} // namespace detail

bool negligibler(float x);
bool negligiblec(std::complex<float> z);
bool zbelongn(float x);
bool zbelongv(std::span<const float> v);
template <detail::matrix_like M> bool zbelongm(const M &m) {
    for (std::size_t j = 0; j < m.cols(); ++j)
        for (std::size_t i = 0; i < m.rows(); ++i)
            if (!zbelongn(static_cast<float>(m(i, j))))
                return false;
    return true;
}

// Vectors and matrices shorter than n are not equal.
bool equal_vector_i(std::span<const int> a, std::span<const int> b, int n);
bool equal_vector_r(std::span<const float> a, std::span<const float> b, int n);

namespace detail {
template <class M, class Eq> bool equal_block(const M &a, const M &b, int n, Eq eq) {
    if (n <= 0)
        return true;
    const auto un = static_cast<std::size_t>(n);
    if (a.rows() < un || a.cols() < un || b.rows() < un || b.cols() < un)
        return false;
    for (std::size_t j = 0; j < un; ++j)
        for (std::size_t i = 0; i < un; ++i)
            if (!eq(a(i, j), b(i, j)))
                return false;
    return true;
}
} // namespace detail

template <detail::matrix_like M> bool equal_matrix_i(const M &a, const M &b, int n) {
    return detail::equal_block(a, b, n, [](int x, int y) { return x == y; });
}
template <detail::matrix_like M> bool equal_matrix_r(const M &a, const M &b, int n) {
    return detail::equal_block(a, b, n, [](float x, float y) { return std::abs(x - y) <= epsg; });
}

bool co_linear_i(std::span<const int> a, std::span<const int> b, int n);
bool co_linear_r(std::span<const float> a, std::span<const float> b, int n);
bool co_linear_c(std::span<const std::complex<float>> a, std::span<const std::complex<float>> b,
                 int n);

namespace detail {
template <class M, class V> bool in_limits(int n, const M &limits, const V &v) {
    if (n <= 0)
        return true;
    const auto un = static_cast<std::size_t>(n);
    if (limits.rows() < 2 || limits.cols() < un || v.size() < un)
        return false;
    for (std::size_t i = 0; i < un; ++i)
        if (v[i] < limits(0, i) || v[i] > limits(1, i))
            return false;
    return true;
}
} // namespace detail

// limits is 2 x n: row 0 the lower, row 1 the upper bounds, both inclusive.
template <detail::matrix_like M>
bool in_limits_int(int n, const M &limits, std::span<const int> v) {
    return detail::in_limits(n, limits, v);
}
template <detail::matrix_like M>
bool in_limits_sp(int n, const M &limits, std::span<const float> v) {
    return detail::in_limits(n, limits, v);
}
template <detail::matrix_like M>
bool in_limits_dp(int n, const M &limits, std::span<const double> v) {
    return detail::in_limits(n, limits, v);
}

bool co_prime(std::span<const int> v, std::optional<int> bound = std::nullopt);
// cop must be as long as v.
void co_prime_vector(std::span<const int> v, std::span<int> cop, int *f = nullptr);
int pgcd(int a, int b);
int ppcm(int a, int b);

// ---------------------------------------------------------------------------
// Norms, metric products, traces, triangles, lattice reduction, table lookup:
// math_gen_norms.cpp (templates inline)

// Returned by the metric routines when the sizes do not match.
inline constexpr float metric_error_value = 1.1754944E-38f;

namespace detail {
template <class V, class M>
std::optional<float> metric_product(const V &x, const V &y, const M &g) {
    const std::size_t n = x.size();
    if (y.size() != n || g.rows() * g.cols() != n * n)
        return std::nullopt;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float t = 0.0f;
        for (std::size_t j = 0; j < n; ++j)
            t += static_cast<float>(g(i, j)) * static_cast<float>(y[j]);
        sum += static_cast<float>(x[i]) * t;
    }
    return sum;
}
template <class M> auto trace(const M &a) {
    using T = std::remove_cvref_t<decltype(a(0, 0))>;
    // Integer sums wrap as 32-bit arithmetic does: accumulate wide, narrow once.
    using Acc = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;
    Acc s{};
    const std::size_t m = std::min(a.rows(), a.cols());
    for (std::size_t i = 0; i < m; ++i)
        s += a(i, i);
    return static_cast<T>(s);
}
template <class T, class M> Dense_Matrix<T> triangular(const M &a, int n, bool lower) {
    const std::size_t un = n > 0 ? static_cast<std::size_t>(n) : 0;
    Dense_Matrix<T> r(un, un);
    const std::size_t m = std::min({un, a.rows(), a.cols()});
    for (std::size_t j = 0; j < m; ++j)
        for (std::size_t i = lower ? j : 0; i < (lower ? m : j + 1); ++i)
            r(i, j) = a(i, j);
    return r;
}
} // namespace detail

template <detail::matrix_like M> float norm_i(std::span<const int> x, const M &g) {
    const auto s = detail::metric_product(x, x, g);
    return s ? std::sqrt(*s) : metric_error_value;
}
template <detail::matrix_like M> float norm_r(std::span<const float> x, const M &g) {
    const auto s = detail::metric_product(x, x, g);
    return s ? std::sqrt(*s) : metric_error_value;
}
template <detail::matrix_like M>
float scalar_i(std::span<const int> x, std::span<const int> y, const M &g) {
    return detail::metric_product(x, y, g).value_or(metric_error_value);
}
template <detail::matrix_like M>
float scalar_r(std::span<const float> x, std::span<const float> y, const M &g) {
    return detail::metric_product(x, y, g).value_or(metric_error_value);
}

float euclidean_norm(int n, std::span<const float> x);

template <detail::matrix_like M> int trace_i(const M &a) {
    return detail::trace(a);
}
template <detail::matrix_like M> float trace_r(const M &a) {
    return detail::trace(a);
}
template <detail::matrix_like M> std::complex<float> trace_c(const M &a) {
    return detail::trace(a);
}

template <detail::matrix_like M> Dense_Matrix<int> lower_triangular_i(const M &a, int n) {
    return detail::triangular<int>(a, n, true);
}
template <detail::matrix_like M> Dense_Matrix<float> lower_triangular_r(const M &a, int n) {
    return detail::triangular<float>(a, n, true);
}
template <detail::matrix_like M> Dense_Matrix<int> upper_triangular_i(const M &a, int n) {
    return detail::triangular<int>(a, n, false);
}
template <detail::matrix_like M> Dense_Matrix<float> upper_triangular_r(const M &a, int n) {
    return detail::triangular<float>(a, n, false);
}

// Each component reduced to [0, 1); V is any float vector (Vec3, std::array,
// std::vector), returned by value so that the hot callers do not allocate.
template <class V> V modulo_lat(const V &u) {
    V r = u;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const float w = static_cast<float>(u[i]) + 10.0f;
        r[i] = w - std::floor(w);
    }
    return r;
}

int imaxloc_i(std::span<const int> arr);
int imaxloc_r(std::span<const float> arr);
int iminloc_i(std::span<const int> arr);
int iminloc_r(std::span<const float> arr);

int locate_i(std::span<const int> xx, int n, int x);
int locate_ib(std::span<const int> xx, int x);
int locate_r(std::span<const float> xx, int n, float x);
int locate_rb(std::span<const float> xx, float x);

// ---------------------------------------------------------------------------
// Index sorting, text sorting, median selection, exchanges: math_gen_sort.cpp

// indx(1..n) becomes the ascending permutation of arr (1-based positions);
// NaN keys go last. Clears the error pair; sets it on a range-stack overflow
// or when n exceeds arr or indx.
void sort_r(std::span<const float> arr, int n, std::span<int> indx);
void sort_i(std::span<const int> arr, int n, std::span<int> indx);
// q(1..n) = p(1..n) ordered by ascending key id(p(k)) (1-based), stable.
// Clears the error pair; sets it when n or an index of p is out of range.
void in_sort(std::span<const int> id, int n, std::span<const int> p, std::span<int> q);
// Texts compare as if blank-padded to a common length.
void sort_strings(std::span<std::string> arr);
void partition(std::span<std::string> arr, int &marker);
// Median of x(1..n); x is left partly reordered.
float median_quickselect(std::span<float> x, int n);

namespace detail {
template <class A, class B> void swap_through_copy(A &&a, B &&b) {
    using T = std::remove_cvref_t<decltype(a[0])>;
    const std::vector<T> ta(a.begin(), a.end()), tb(b.begin(), b.end());
    std::copy(tb.begin(), tb.begin() + static_cast<std::ptrdiff_t>(std::min(ta.size(), tb.size())),
              a.begin());
    std::copy(ta.begin(), ta.begin() + static_cast<std::ptrdiff_t>(std::min(ta.size(), tb.size())),
              b.begin());
}
template <class M> void swap_matrix(M &a, M &b) {
    using T = std::remove_cvref_t<decltype(a(0, 0))>;
    const std::size_t r = std::min(a.rows(), b.rows()), c = std::min(a.cols(), b.cols());
    std::vector<T> t(r * c);
    for (std::size_t j = 0; j < c; ++j)
        for (std::size_t i = 0; i < r; ++i)
            t[i + j * r] = a(i, j);
    for (std::size_t j = 0; j < c; ++j)
        for (std::size_t i = 0; i < r; ++i) {
            a(i, j) = b(i, j);
            b(i, j) = t[i + j * r];
        }
}
} // namespace detail

inline void swap_i(int &a, int &b) {
    std::swap(a, b);
}
inline void swap_r(float &a, float &b) {
    std::swap(a, b);
}
inline void swap_c(std::complex<float> &a, std::complex<float> &b) {
    std::swap(a, b);
}
inline void swap_iv(std::span<int> a, std::span<int> b) {
    detail::swap_through_copy(a, b);
}
inline void swap_rv(std::span<float> a, std::span<float> b) {
    detail::swap_through_copy(a, b);
}
inline void swap_cv(std::span<std::complex<float>> a, std::span<std::complex<float>> b) {
    detail::swap_through_copy(a, b);
}
template <detail::matrix_like M> void swap_im(M &a, M &b) {
    detail::swap_matrix(a, b);
}
template <detail::matrix_like M> void swap_rm(M &a, M &b) {
    detail::swap_matrix(a, b);
}
template <detail::matrix_like M> void swap_cm(M &a, M &b) {
    detail::swap_matrix(a, b);
}

inline void masked_swap_r(float &a, float &b, bool mask) {
    if (mask)
        std::swap(a, b);
}
// mask: any container of logicals of the same length (std::vector<bool> too).
template <class Mask>
void masked_swap_rv(std::span<float> a, std::span<float> b, const Mask &mask) {
    const std::size_t n = std::min({a.size(), b.size(), static_cast<std::size_t>(mask.size())});
    for (std::size_t i = 0; i < n; ++i)
        if (mask[i])
            std::swap(a[i], b[i]);
}
template <detail::matrix_like M, detail::matrix_like Mask>
void masked_swap_rm(M &a, M &b, const Mask &mask) {
    const std::size_t r = std::min({a.rows(), b.rows(), mask.rows()});
    const std::size_t c = std::min({a.cols(), b.cols(), mask.cols()});
    for (std::size_t j = 0; j < c; ++j)
        for (std::size_t i = 0; i < r; ++i)
            if (mask(i, j))
                std::swap(a(i, j), b(i, j));
}

// ---------------------------------------------------------------------------
// Determinants, LU decomposition, inversion (single precision): math_gen_lu.cpp
//
// Interchange records hold 1-based row numbers: entry j is the row exchanged
// with row j at step j.

// a (n x n, n = rows) is replaced by its L and U factors. indx, when given, is
// resized to n (new entries 0); entries of steps not reached on a singular
// verdict are not written.
void lu_decomp(Dense_Matrix<float> &a, float &d, bool &singular, std::vector<int> *indx = nullptr);
void lu_backsub(const Dense_Matrix<float> &a, std::span<const int> indx, std::span<float> b);
// Determinant of the leading n x n block.
float determinant_r(const Dense_Matrix<float> &a, int n);
// Determinant of the real form of order 2n, that is |det A|^2.
float determinant_c(const Dense_Matrix<std::complex<float>> &a, int n);
void invert_matrix(const Dense_Matrix<float> &a, Dense_Matrix<float> &b, bool &singular,
                   std::vector<int> *perm = nullptr);
// In-place Gauss-Jordan inverse of the leading n x n block. Clears the error
// pair; on a zero pivot sets it and leaves a unchanged.
void matinv(Dense_Matrix<float> &a, int n);

// ---------------------------------------------------------------------------
// Eigenvalues and eigenvectors of symmetric and Hermitian matrices: math_gen_eigen.cpp

void Diagonalize_SYMM(const Dense_Matrix<float> &a, int n, std::span<float> e_val,
                      Dense_Matrix<float> *e_vect = nullptr);
void Diagonalize_HERM(const Dense_Matrix<std::complex<float>> &a, int n, std::span<float> e_val,
                      Dense_Matrix<std::complex<float>> *e_vect = nullptr);
void tred1(Dense_Matrix<float> &a, int n, std::span<float> d, std::span<float> e);
void tred2(Dense_Matrix<float> &a, int n, std::span<float> d, std::span<float> e);
void TQLI1(std::span<float> d, std::span<float> e, int n);
void TQLI2(std::span<float> d, std::span<float> e, int n, Dense_Matrix<float> &z);
void eigsrt(std::span<float> d, Dense_Matrix<float> &v, int n, int io);

// ---------------------------------------------------------------------------
// Singular-value decomposition and rank: math_gen_svd.cpp

// a (m x n) becomes U; w (n) the singular values, unsorted; v (n x n) V itself.
void SVDcmp_sp(Dense_Matrix<float> &a, std::span<float> w, Dense_Matrix<float> &v);
void SVDcmp_dp(Dense_Matrix<double> &a, std::span<double> w, Dense_Matrix<double> &v);
// Number of singular values strictly above tol; 0 when the decomposition fails.
int rank_sp(const Dense_Matrix<float> &a, float tol);
int rank_dp(const Dense_Matrix<double> &a, double tol);
float pythag_sp(float a, float b);
double pythag_dp(double a, double b);
Dense_Matrix<float> outerprod_sp(std::span<const float> a, std::span<const float> b);
Dense_Matrix<double> outerprod_dp(std::span<const double> a, std::span<const double> b);

// ---------------------------------------------------------------------------
// Linear dependence of a vector on the rows or columns of a matrix: math_gen_svd.cpp

void Linear_DependentC(std::span<const std::complex<float>> a, int na,
                       const Dense_Matrix<std::complex<float>> &b, int nrow, int ncol, bool &info);
void Linear_DependentI(std::span<const int> a, int na, const Dense_Matrix<int> &b, int nrow,
                       int ncol, bool &info);
void Linear_DependentR(std::span<const float> a, int na, const Dense_Matrix<float> &b, int nrow,
                       int ncol, bool &info);

// ---------------------------------------------------------------------------
// Cubic splines, derivatives, smoothing, points on a segment: math_gen_spline.cpp

// An end slope above 1.0E30 means a free (natural) end.
void spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
            std::span<float> y2);
float splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a,
             int n, float x);
void second_derivative(std::span<const float> x, std::span<const float> y, int n,
                       std::span<float> d2y);
// Clears the error pair; with fewer than two points or a repeated abscissa
// sets it and writes nothing.
void first_derivative(std::span<const float> x, std::span<const float> y,
                      std::span<const float> d2y, int n, std::span<float> d1y);
// ys, when given, is resized to n and receives one pass; y is then kept.
// Clears the error pair; needs 6 <= n: a shorter table sets it and is kept.
void smoothingvec(std::span<float> y, int n, int niter, std::vector<float> *ys = nullptr);
// xp becomes 2 x n, column k holding point k.
void points_in_line2d(std::span<const float> x1, std::span<const float> xn, int n,
                      Dense_Matrix<float> &xp);

} // namespace lkrn_math_general
