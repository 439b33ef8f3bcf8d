// Small fixed-size vectors and 3x3 matrices shared by the whole library: cell
// metrics, symmetry operators (integer rotations), Cartesian frames.
// Plain aggregates over std::array so that they brace-initialise, copy by value
// and work in constant expressions:
//   Vec3i v{1, 0, -1};   Mat3i r{0, -1, 0,  1, 0, 0,  0, 0, 1};   (row by row)
// Indices are 0-based; element m(i, j) is row i, column j.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <type_traits>

namespace lkrn_vec3 {

// Has no constructor, which keeps it an aggregate: the brace lists returned by the operators below
// fill e directly, and a user-declared constructor would end that. A default vector is zero
// because e is value-initialised.
template <class T> struct Vec3_ {
    std::array<T, 3> e{};

    static constexpr std::size_t size() { return 3; }
    // Not range-checked, as with std::array: i must be 0, 1 or 2.
    constexpr T &operator[](std::size_t i) { return e[i]; }
    constexpr const T &operator[](std::size_t i) const { return e[i]; }
    constexpr T *data() { return e.data(); }
    constexpr const T *data() const { return e.data(); }
    constexpr auto begin() { return e.begin(); }
    constexpr auto end() { return e.end(); }
    constexpr auto begin() const { return e.begin(); }
    constexpr auto end() const { return e.end(); }

    constexpr Vec3_ &operator+=(const Vec3_ &o) {
        for (std::size_t i = 0; i < 3; ++i)
            e[i] += o.e[i];
        return *this;
    }
    constexpr Vec3_ &operator-=(const Vec3_ &o) {
        for (std::size_t i = 0; i < 3; ++i)
            e[i] -= o.e[i];
        return *this;
    }
    // s is read again for each element, so it must not refer to an element of this vector. The
    // free operator* works on a copy of the vector and has no such limit.
    constexpr Vec3_ &operator*=(const T &s) {
        for (auto &x : e)
            x *= s;
        return *this;
    }
    // Compares exactly, with no tolerance: reals that went through arithmetic may differ in the
    // last bits, and a NaN element makes the vectors unequal.
    friend constexpr bool operator==(const Vec3_ &, const Vec3_ &) = default;
};

// The rows lie one after the other in e, which is why a flat list of nine values fills the matrix
// row by row. Like Vec3_ it is an aggregate and starts as zero.
template <class T> struct Mat3_ {
    std::array<std::array<T, 3>, 3> e{}; // e[row][column]

    static constexpr std::size_t rows() { return 3; }
    static constexpr std::size_t cols() { return 3; }
    constexpr T &operator()(std::size_t i, std::size_t j) { return e[i][j]; }
    constexpr const T &operator()(std::size_t i, std::size_t j) const { return e[i][j]; }
    // m[i][j] as well as m(i, j)
    constexpr std::array<T, 3> &operator[](std::size_t i) { return e[i]; }
    constexpr const std::array<T, 3> &operator[](std::size_t i) const { return e[i]; }

    // Returns a copy, as col does, so writing to the result leaves the matrix unchanged; set_row
    // and set_col change it.
    constexpr Vec3_<T> row(std::size_t i) const { return {e[i][0], e[i][1], e[i][2]}; }
    constexpr Vec3_<T> col(std::size_t j) const { return {e[0][j], e[1][j], e[2][j]}; }
    constexpr void set_row(std::size_t i, const Vec3_<T> &v) {
        for (std::size_t j = 0; j < 3; ++j)
            e[i][j] = v[j];
    }
    constexpr void set_col(std::size_t j, const Vec3_<T> &v) {
        for (std::size_t i = 0; i < 3; ++i)
            e[i][j] = v[i];
    }

    // Setting the diagonal is enough, since m starts as zero. T(1) also serves the complex kinds.
    static constexpr Mat3_ identity() {
        Mat3_ m;
        for (std::size_t i = 0; i < 3; ++i)
            m.e[i][i] = T(1);
        return m;
    }
    static constexpr Mat3_ from_rows(const Vec3_<T> &a, const Vec3_<T> &b, const Vec3_<T> &c) {
        Mat3_ m;
        m.set_row(0, a);
        m.set_row(1, b);
        m.set_row(2, c);
        return m;
    }
    // Gives the transpose of from_rows for the same three vectors: a fills e[0][0], e[1][0] and
    // e[2][0].
    static constexpr Mat3_ from_cols(const Vec3_<T> &a, const Vec3_<T> &b, const Vec3_<T> &c) {
        Mat3_ m;
        m.set_col(0, a);
        m.set_col(1, b);
        m.set_col(2, c);
        return m;
    }

    constexpr Mat3_ &operator+=(const Mat3_ &o) {
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                e[i][j] += o.e[i][j];
        return *this;
    }
    constexpr Mat3_ &operator-=(const Mat3_ &o) {
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                e[i][j] -= o.e[i][j];
        return *this;
    }
    constexpr Mat3_ &operator*=(const T &s) {
        for (auto &r : e)
            for (auto &x : r)
                x *= s;
        return *this;
    }
    friend constexpr bool operator==(const Mat3_ &, const Mat3_ &) = default;
};

using Vec3 = Vec3_<float>;
using Vec3d = Vec3_<double>;
using Vec3i = Vec3_<int>;
using Vec3c = Vec3_<std::complex<float>>;
using Vec3cd = Vec3_<std::complex<double>>;
using Mat3 = Mat3_<float>;
using Mat3d = Mat3_<double>;
using Mat3i = Mat3_<int>;
using Mat3c = Mat3_<std::complex<float>>;
using Mat3cd = Mat3_<std::complex<double>>;

// Vector arithmetic -----------------------------------------------------------

template <class T> constexpr Vec3_<T> operator+(Vec3_<T> a, const Vec3_<T> &b) {
    return a += b;
}
template <class T> constexpr Vec3_<T> operator-(Vec3_<T> a, const Vec3_<T> &b) {
    return a -= b;
}
template <class T> constexpr Vec3_<T> operator-(const Vec3_<T> &a) {
    return {-a[0], -a[1], -a[2]};
}
// type_identity_t keeps s out of the deduction of T, so the vector alone decides the kind and s is
// converted to it. A Vec3 can thus be multiplied by the literal 2, but a Vec3i times 0.5 is
// multiplied by 0.
template <class T> constexpr Vec3_<T> operator*(Vec3_<T> a, const std::type_identity_t<T> &s) {
    return a *= s;
}
template <class T> constexpr Vec3_<T> operator*(const std::type_identity_t<T> &s, Vec3_<T> a) {
    return a *= s;
}
// Divides each element instead of multiplying by 1 / s, which would be 0 for most integers.
// Integer quotients are cut towards zero: (7, -7, 2) / 2 gives (3, -3, 1). An integer s must not
// be 0.
template <class T>
constexpr Vec3_<T> operator/(const Vec3_<T> &a, const std::type_identity_t<T> &s) {
    return {a[0] / s, a[1] / s, a[2] / s};
}

// Plain (unconjugated) products, as the library's formulas want them.
template <class T> constexpr T dot(const Vec3_<T> &a, const Vec3_<T> &b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// The order of the arguments sets the sign: (1, 0, 0) and (0, 1, 0) give (0, 0, 1), swapped they
// give (0, 0, -1). The result is the geometric normal only for components on orthonormal axes.
template <class T> constexpr Vec3_<T> cross(const Vec3_<T> &u, const Vec3_<T> &v) {
    return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// Matrix arithmetic -----------------------------------------------------------

template <class T> constexpr Mat3_<T> operator+(Mat3_<T> a, const Mat3_<T> &b) {
    return a += b;
}
template <class T> constexpr Mat3_<T> operator-(Mat3_<T> a, const Mat3_<T> &b) {
    return a -= b;
}
template <class T> constexpr Mat3_<T> operator-(Mat3_<T> a) {
    for (auto &r : a.e)
        for (auto &x : r)
            x = -x;
    return a;
}
template <class T> constexpr Mat3_<T> operator*(Mat3_<T> a, const std::type_identity_t<T> &s) {
    return a *= s;
}
template <class T> constexpr Mat3_<T> operator*(const std::type_identity_t<T> &s, Mat3_<T> a) {
    return a *= s;
}

// Matrix times column vector. The rows (0, -1, 0), (1, 0, 0), (0, 0, 1) applied to (1, 0, -1) give
// (0, 1, -1).
template <class T> constexpr Vec3_<T> operator*(const Mat3_<T> &m, const Vec3_<T> &v) {
    Vec3_<T> w;
    for (std::size_t i = 0; i < 3; ++i)
        w[i] = m.e[i][0] * v[0] + m.e[i][1] * v[1] + m.e[i][2] * v[2];
    return w;
}
// Row vector times matrix: v^T m.
template <class T> constexpr Vec3_<T> operator*(const Vec3_<T> &v, const Mat3_<T> &m) {
    // Equals transpose(m) * v. The matrix and vector of the example above give (0, -1, -1) in this
    // order, so swapping the operands compiles but changes the result.
    Vec3_<T> w;
    for (std::size_t j = 0; j < 3; ++j)
        w[j] = v[0] * m.e[0][j] + v[1] * m.e[1][j] + v[2] * m.e[2][j];
    return w;
}
// In a * b the right factor acts first on a column vector: (a * b) * v is a * (b * v), apart from
// rounding.
template <class T> constexpr Mat3_<T> operator*(const Mat3_<T> &a, const Mat3_<T> &b) {
    Mat3_<T> c;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            c.e[i][j] = a.e[i][0] * b.e[0][j] + a.e[i][1] * b.e[1][j] + a.e[i][2] * b.e[2][j];
    return c;
}

// An integer rotation applied to a real vector (x' = R x): the integers are
// converted to the real kind first, as in mixed-kind Fortran arithmetic.
template <class T, class U>
requires(std::is_arithmetic_v<T> &&std::is_arithmetic_v<U> &&
         !std::is_same_v<T, U>) constexpr Vec3_<std::common_type_t<T, U>>
operator*(const Mat3_<T> &m, const Vec3_<U> &v) {
    using R = std::common_type_t<T, U>;
    // A Mat3i times a Vec3 gives a Vec3. Equal kinds are excluded by the constraint and go to the
    // plain product above; complex kinds are excluded too, as they are not arithmetic types. Only
    // this order, matrix times vector, accepts mixed kinds.
    Vec3_<R> w;
    for (std::size_t i = 0; i < 3; ++i)
        w[i] = R(m.e[i][0]) * R(v[0]) + R(m.e[i][1]) * R(v[1]) + R(m.e[i][2]) * R(v[2]);
    return w;
}

// Filled into a new matrix, so m = transpose(m) works. For a rotation on orthonormal axes this is
// also the inverse.
template <class T> constexpr Mat3_<T> transpose(const Mat3_<T> &m) {
    Mat3_<T> t;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            t.e[i][j] = m.e[j][i];
    return t;
}
// For a proper rotation this is 1 + 2 cos(angle) on any basis: the example matrix above has 0 + 0
// + 1 = 1, a turn of 90 degrees.
template <class T> constexpr T trace(const Mat3_<T> &m) {
    return m.e[0][0] + m.e[1][1] + m.e[2][2];
}

// Kind conversions (int -> float for the real copy of an integer matrix, ...).
template <class U, class T> constexpr Vec3_<U> vec3_cast(const Vec3_<T> &v) {
    return {static_cast<U>(v[0]), static_cast<U>(v[1]), static_cast<U>(v[2])};
}
// Converts element by element under the same rules as vec3_cast, including the cut towards zero
// from real to integer.
template <class U, class T> constexpr Mat3_<U> mat3_cast(const Mat3_<T> &m) {
    Mat3_<U> r;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            r.e[i][j] = static_cast<U>(m.e[i][j]);
    return r;
}

} // namespace lkrn_vec3
