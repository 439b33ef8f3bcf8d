// Module state of the three-dimensional mathematics, 3x3 determinants, adjugates and
// inverses, rotations about the axes and Cartesian lengths.
#include "library/foundation/math_3D.h"

#include <cmath>
#include <limits>

#include "library/foundation/math_3D_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/error_pair.h"

namespace lkrn_math_3d {

// The value is stored unchecked and shared by the whole program, so it holds for later coordinate
// conversions until set again.
void set_eps(float neweps) {
    eps = neweps;
}
void set_eps_default() {
    eps = 1.0E-5f;
}
void init_err_math3d() {
    ERR_Math3D = false;
    ERR_Math3D_Mess.assign(1, ' '); // not = " ": GCC 12 -Wrestrict false alarm at -O2
}

namespace detail {

void set_error(std::string_view message) {
    lkrn_error::set_error_pair(ERR_Math3D, ERR_Math3D_Mess, message);
}

// Routines such as matrix_inverse call this on entry, so the error pair describes the latest of
// those calls and not an earlier failure.
void clear_error() {
    init_err_math3d();
}

// Nothing is divided here, so a singular a still gives a valid adjugate. For diag(2, 3, 4) the
// result is diag(12, 8, 6) and det is 24; dividing the one by the other gives the inverse.
template <class T> Mat3_<T> adjugate(const Mat3_<T> &a, T &det) {
    Mat3_<T> b;
    b(0, 0) = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    b(1, 0) = -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0));
    b(2, 0) = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    b(0, 1) = -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1));
    b(1, 1) = a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0);
    b(2, 1) = -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0));
    b(0, 2) = a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1);
    b(1, 2) = -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0));
    b(2, 2) = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    // cofactors C(1,j) sit in column 1 of the adjugate
    det = a(0, 0) * b(0, 0) + a(0, 1) * b(1, 0) + a(0, 2) * b(2, 0);
    return b;
}

// The template body lives in this source file only, and these two instantiations are what other
// source files link against. A further element type needs its own line here and in the detail
// header.
template Mat3 adjugate(const Mat3 &, float &);
template Mat3d adjugate(const Mat3d &, double &);

template <class T> static Mat3_<T> invert(const Mat3_<T> &a) {
    T det{};
    Mat3_<T> b = adjugate(a, det);
    // Written as a negated comparison so that a NaN determinant also ends in the zero matrix.
    if (!(std::abs(det) > std::numeric_limits<T>::min()))
        return Mat3_<T>{};
    for (auto &row : b.e)
        for (auto &x : row)
            x /= det;
    return b;
}

} // namespace detail

int determ_a_i(const Mat3i &a) {
    using W = unsigned long long; // wraps like the 32-bit original, without overflow
    // A negative element becomes a large unsigned value, yet the low 32 bits stay right: -1 times
    // 5 wraps to 2^64 - 5, which narrows to -5.
    auto e = [&a](int i, int j) { return static_cast<W>(a(i, j)); };
    W d = e(0, 0) * (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) -
          e(0, 1) * (e(1, 0) * e(2, 2) - e(2, 0) * e(1, 2)) +
          e(0, 2) * (e(1, 0) * e(2, 1) - e(2, 0) * e(1, 1));
    return static_cast<int>(d);
}

Mat3i adjugate_i(const Mat3i &a) {
    using W = unsigned long long; // wraps like determ_a_i, without overflow
    auto e = [&a](int i, int j) { return static_cast<W>(a(i, j)); };
    auto minor = [&e](int r0, int r1, int c0, int c1) {
        return static_cast<int>(e(r0, c0) * e(r1, c1) - e(r0, c1) * e(r1, c0));
    };
    Mat3i b;
    // b(j, i) is the cofactor of a(i, j)
    b(0, 0) = minor(1, 2, 1, 2);
    // Cofactors with an odd index sum change sign. The subtraction from an unsigned zero keeps the
    // negation defined even for the smallest int.
    b(1, 0) = static_cast<int>(W{0} - static_cast<W>(minor(1, 2, 0, 2)));
    b(2, 0) = minor(1, 2, 0, 1);
    b(0, 1) = static_cast<int>(W{0} - static_cast<W>(minor(0, 2, 1, 2)));
    b(1, 1) = minor(0, 2, 0, 2);
    b(2, 1) = static_cast<int>(W{0} - static_cast<W>(minor(0, 2, 0, 1)));
    b(0, 2) = minor(0, 1, 1, 2);
    b(1, 2) = static_cast<int>(W{0} - static_cast<W>(minor(0, 1, 0, 2)));
    b(2, 2) = minor(0, 1, 0, 1);
    return b;
}

std::optional<Mat3i> inverse_i(const Mat3i &a) {
    const int d = determ_a_i(a);
    if (d != 1 && d != -1)
        return std::nullopt;
    Mat3i b = adjugate_i(a);
    // Dividing by -1 is a change of sign. Exchanging the first two axes has determinant -1 and
    // adjugate element b(2, 2) = -1, which becomes 1 here.
    if (d == -1)
        for (auto &row : b.e)
            for (auto &x : row)
                x = static_cast<int>(0u - static_cast<unsigned>(x));
    return b;
}

std::optional<Mat3> inverse(const Mat3 &a) {
    Mat3 b;
    int ifail = 0;
    // Going through matrix_inverse means that this call clears the module's error pair, and raises
    // it for a singular matrix. The adjugate left in b is then dropped.
    matrix_inverse(a, b, ifail);
    if (ifail != 0)
        return std::nullopt;
    return b;
}

float determ_a_r(const Mat3 &a) {
    // expansion along the first column, grouped as the callers' tolerances expect
    return a(0, 0) * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) +
           (a(1, 0) * (a(2, 1) * a(0, 2) - a(2, 2) * a(0, 1)) +
            a(2, 0) * (a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2)));
}

// Unlike inverse, this leaves the error pair alone, so the zero matrix is the caller's only sign
// of failure.
Mat3 invert_sp(const Mat3 &a) {
    return detail::invert(a);
}
Mat3d invert_dp(const Mat3d &a) {
    return detail::invert(a);
}

// At 90 degrees +y turns into +z.
Vec3 rotate_ox(const Vec3 &x, float angle) {
    float c = lkrn_math_general::cosd_sp(angle), s = lkrn_math_general::sind_sp(angle);
    return {x[0], c * x[1] - s * x[2], s * x[1] + c * x[2]};
}

// The minus sign sits in the last row here, since a positive turn about y carries +z into +x.
Vec3 rotate_oy(const Vec3 &x, float angle) {
    float c = lkrn_math_general::cosd_sp(angle), s = lkrn_math_general::sind_sp(angle);
    return {c * x[0] + s * x[2], x[1], -s * x[0] + c * x[2]};
}

Vec3 rotate_oz(const Vec3 &x, float angle) {
    float c = lkrn_math_general::cosd_sp(angle), s = lkrn_math_general::sind_sp(angle);
    return {c * x[0] - s * x[1], s * x[0] + c * x[1], x[2]};
}

// With a = diag(3, 4, 5) and b = (1, 1, 0) the product is (3, 4, 0) and the length 5.
float veclength(const Mat3 &a, const Vec3 &b) {
    Vec3 v;
    for (int i = 0; i < 3; ++i)
        v[i] = a(i, 0) * b[0] + a(i, 1) * b[1] + a(i, 2) * b[2];
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace lkrn_math_3d
