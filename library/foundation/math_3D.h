// Three-dimensional mathematics: cross and tensor products, 3x3 determinants
// and inverses, rotations about the axes, coordinate conversions, polyhedra,
// a 3x3 symmetric eigen-solver and small integer linear systems.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_math_3d {

using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3_;
using lkrn_vec3::Mat3c;
using lkrn_vec3::Mat3cd;
using lkrn_vec3::Mat3d;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3_;
using lkrn_vec3::Vec3c;
using lkrn_vec3::Vec3cd;
using lkrn_vec3::Vec3d;
using lkrn_vec3::Vec3i;

// Module state: math_3D.cpp ---------------------------------------------------

inline bool ERR_Math3D = false;
inline std::string ERR_Math3D_Mess = " ";
// Below this a value counts as zero (coordinate conversions, small systems).
inline float eps = 1.0E-5f;

void set_eps(float neweps);
void set_eps_default();
void init_err_math3d();

namespace detail {

// Integer members wrap as 32-bit two's complement: the arithmetic runs on
// unsigned 64-bit values (defined overflow) and is narrowed at the end.
template <class T> struct work_kind { using type = T; };
template <> struct work_kind<int> { using type = unsigned long long; };
template <class T> using work_t = typename work_kind<T>::type;
template <class T> constexpr work_t<T> widen(T x) {
    return static_cast<work_t<T>>(x);
}
template <class T> constexpr T narrow(work_t<T> x) {
    return static_cast<T>(x);
}

template <class T> constexpr Vec3_<T> cross_product(const Vec3_<T> &u, const Vec3_<T> &v) {
    auto u1 = widen(u[0]), u2 = widen(u[1]), u3 = widen(u[2]);
    auto v1 = widen(v[0]), v2 = widen(v[1]), v3 = widen(v[2]);
    return {narrow<T>(u2 * v3 - u3 * v2), narrow<T>(u3 * v1 - u1 * v3),
            narrow<T>(u1 * v2 - u2 * v1)};
}

// M w = w x v and w^T M = v x w.
template <class T> constexpr Mat3_<T> mat_cross(const Vec3_<T> &v) {
    const T z{};
    return {z,
            v[2],
            narrow<T>(-widen(v[1])),
            narrow<T>(-widen(v[2])),
            z,
            v[0],
            v[1],
            narrow<T>(-widen(v[0])),
            z};
}

template <class T> constexpr Mat3_<T> tensor_product(const Vec3_<T> &u, const Vec3_<T> &v) {
    Mat3_<T> m;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            m(i, j) = narrow<T>(widen(u[i]) * widen(v[j]));
    return m;
}

template <class T> constexpr T determ_v(const Vec3_<T> &a, const Vec3_<T> &b, const Vec3_<T> &c) {
    auto a1 = widen(a[0]), a2 = widen(a[1]), a3 = widen(a[2]);
    auto b1 = widen(b[0]), b2 = widen(b[1]), b3 = widen(b[2]);
    auto c1 = widen(c[0]), c2 = widen(c[1]), c3 = widen(c[2]);
    return narrow<T>(a1 * (b2 * c3 - c2 * b3) + a2 * (b3 * c1 - c3 * b1) +
                     a3 * (b1 * c2 - c1 * b2));
}

} // namespace detail

// Products: inline ------------------------------------------------------------

inline Vec3i cross_product_in(const Vec3i &u, const Vec3i &v) {
    return detail::cross_product(u, v);
}
inline Vec3 cross_product_sp(const Vec3 &u, const Vec3 &v) {
    return detail::cross_product(u, v);
}
inline Vec3d cross_product_dp(const Vec3d &u, const Vec3d &v) {
    return detail::cross_product(u, v);
}
inline Vec3c cross_product_cmpl_sp(const Vec3c &u, const Vec3c &v) {
    return detail::cross_product(u, v);
}
inline Vec3cd cross_product_cmpl_dp(const Vec3cd &u, const Vec3cd &v) {
    return detail::cross_product(u, v);
}

inline Mat3i mat_cross_in(const Vec3i &v) {
    return detail::mat_cross(v);
}
inline Mat3 mat_cross_sp(const Vec3 &v) {
    return detail::mat_cross(v);
}
inline Mat3d mat_cross_dp(const Vec3d &v) {
    return detail::mat_cross(v);
}
inline Mat3c mat_cross_cmpl_sp(const Vec3c &v) {
    return detail::mat_cross(v);
}
inline Mat3cd mat_cross_cmpl_dp(const Vec3cd &v) {
    return detail::mat_cross(v);
}

inline Mat3i tensor_product_in(const Vec3i &u, const Vec3i &v) {
    return detail::tensor_product(u, v);
}
inline Mat3 tensor_product_sp(const Vec3 &u, const Vec3 &v) {
    return detail::tensor_product(u, v);
}
inline Mat3d tensor_product_dp(const Vec3d &u, const Vec3d &v) {
    return detail::tensor_product(u, v);
}
inline Mat3c tensor_product_cmpl_sp(const Vec3c &u, const Vec3c &v) {
    return detail::tensor_product(u, v);
}
inline Mat3cd tensor_product_cmpl_dp(const Vec3cd &u, const Vec3cd &v) {
    return detail::tensor_product(u, v);
}

// Determinants and inverses: math_3D.cpp --------------------------------------

int determ_a_i(const Mat3i &a);
float determ_a_r(const Mat3 &a);
inline int determ_v_i(const Vec3i &a, const Vec3i &b, const Vec3i &c) {
    return detail::determ_v(a, b, c);
}
inline float determ_v_r(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
    return detail::determ_v(a, b, c);
}

// The zero matrix for a singular input (|det| not above the smallest normal number).
Mat3 invert_sp(const Mat3 &a);
Mat3d invert_dp(const Mat3d &a);

// Value forms for callers that want a result, not an output argument. determ picks
// the kind by overload. inverse is matrix_inverse's inverse, nothing where
// matrix_inverse reports a singular matrix. Integer matrices (rotations of symmetry
// operators, setting changes) are inverted exactly: adjugate_i is the transposed
// cofactor matrix, so that a^-1 = adjugate_i(a) / determ(a); inverse_i is that
// inverse when it is integral, that is for a determinant of +1 or -1, and nothing
// otherwise. Integer arithmetic wraps as 32-bit arithmetic does, like determ_a_i.
inline int determ(const Mat3i &a) {
    return determ_a_i(a);
}
inline float determ(const Mat3 &a) {
    return determ_a_r(a);
}
inline int determ(const Vec3i &a, const Vec3i &b, const Vec3i &c) {
    return determ_v_i(a, b, c);
}
inline float determ(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
    return determ_v_r(a, b, c);
}
std::optional<Mat3> inverse(const Mat3 &a);
Mat3i adjugate_i(const Mat3i &a);
std::optional<Mat3i> inverse_i(const Mat3i &a);

// Rotations about the Cartesian axes, angle in degrees (right-hand rule).
Vec3 rotate_ox(const Vec3 &x, float angle);
Vec3 rotate_oy(const Vec3 &x, float angle);
Vec3 rotate_oz(const Vec3 &x, float angle);

// Cartesian length of a . b (a crystal-to-Cartesian matrix, b crystal components).
float veclength(const Mat3 &a, const Vec3 &b);

// Coordinate conversions: math_3D_geometry.cpp --------------------------------
// Angles are radians unless mode starts with "D" or "d" (degrees).

Vec3 get_cart_from_spher_sp(float r, float theta, float phi, std::string_view mode = {});
Vec3d get_cart_from_spher_dp(double r, double theta, double phi, std::string_view mode = {});
// ss the length, theta the polar angle from +z (0..pi), phi the azimuth.
void get_spheric_coord_sp(const Vec3 &xo, float &ss, float &theta, float &phi,
                          std::string_view mode = {});
void get_spheric_coord_dp(const Vec3d &xo, double &ss, double &theta, double &phi,
                          std::string_view mode = {});
Vec3 get_cart_from_cylin_sp(float rho, float phi, float zeta, std::string_view mode = {});
Vec3d get_cart_from_cylin_dp(double rho, double phi, double zeta, std::string_view mode = {});
void get_cylindr_coord_sp(const Vec3 &xo, float &rho, float &phi, float &zeta,
                          std::string_view mode = {});
void get_cylindr_coord_dp(const Vec3d &xo, double &rho, double &phi, double &zeta,
                          std::string_view mode = {});

// Geometry: math_3D_geometry.cpp ----------------------------------------------

// Plane a x + b y + c z + d = 0 through three points (normal not normalised).
void get_plane_from_points(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, float &a, float &b,
                           float &c, float &d);
// Centre of the circle (3 vertices) or least-squares sphere (more) through the
// vertices, and their mean.
void get_centroid_coord(std::span<const Vec3> vert, Vec3 &cent, Vec3 &baricen);
// Volume of a convex polyhedron that contains cent.
float polyhedron_volume(std::span<const Vec3> vert, const Vec3 &cent);

// Eigenvalues (unsorted) and eigenvectors (columns) of a symmetric matrix;
// only the diagonal and upper triangle of a are read.
void matrix_diageigen(const Mat3 &a, Vec3 &values, Mat3 &vectors);
// b the inverse and ifail 0; for a singular a, b the adjugate and ifail 1.
void matrix_inverse(const Mat3 &a, Mat3 &b, int &ifail);

// Small integer linear systems W x = t: math_3D_systems.cpp -------------------
// Variable k of the solution set is base(k) + mult(k) * X_par(k), X_1..X_3 free
// parameters (par(k) = 0: the constant base(k)). A plane with no axis-parallel
// direction needs two parameters for one variable: the optional coef then holds
// the full form x = base + coef * X, while base/mult/par keep the X_1 term only.
// coef is filled for every consistent system. Without coef such a plane is
// refused through the error pair ("Inconsistent case ax+by+cz=t (1x3)") and the
// outputs keep their initial values.

void resolv_sist_1x2(const std::array<int, 2> &w, float t, std::array<float, 2> &base,
                     std::array<float, 2> &mult, std::array<int, 2> &par);
void resolv_sist_1x3(const Vec3i &w, float t, Vec3 &base, Vec3 &mult, Vec3i &par,
                     Mat3 *coef = nullptr);
// w[i][j]: row i, column j.
void resolv_sist_2x2(const std::array<std::array<int, 2>, 2> &w, const std::array<float, 2> &t,
                     std::array<float, 2> &base, std::array<float, 2> &mult,
                     std::array<int, 2> &par);
void resolv_sist_2x3(const std::array<Vec3i, 2> &w, const std::array<float, 2> &t, Vec3 &base,
                     Vec3 &mult, Vec3i &par, Mat3 *coef = nullptr);
void resolv_sist_3x3(const Mat3i &w, const Vec3 &t, Vec3 &base, Vec3 &mult, Vec3i &par,
                     Mat3 *coef = nullptr);

} // namespace lkrn_math_3d
