// Coordinate conversions, planes, centroids, polyhedron volumes and the 3x3
// symmetric eigen-decomposition.
#include "library/foundation/math_3D.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_3D_detail.h"
#include "library/foundation/math_gen.h"

namespace lkrn_math_3d {

namespace {

// Kept in double so that the single precision routines round once, after the product.
constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;
constexpr double pi = 3.141592653589793;

bool degrees(std::string_view mode) {
    // Only the first character counts, and the test for an empty mode must come first because the
    // default mode has no character to read.
    return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd');
}

// Products in double, converted back to the routine's kind.
template <class T> T scaled(T x, double f) {
    return static_cast<T>(static_cast<double>(x) * f);
}

template <class T> Vec3_<T> cart_from_spher(T r, T theta, T phi, std::string_view mode) {
    if (degrees(mode)) {
        theta = scaled(theta, to_rad);
        phi = scaled(phi, to_rad);
    }
    T st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    return {cp * r * st, sp * r * st, r * ct};
}

template <class T>
void spheric_coord(const Vec3_<T> &xo, T &ss, T &theta, T &phi, std::string_view mode) {
    ss = std::sqrt(xo[2] * xo[2] + (xo[1] * xo[1] + xo[0] * xo[0]));
    theta = 0;
    phi = 0;
    if (ss > 0) {
        // Rounding can carry the quotient just past 1, where acos would give NaN, hence the clamp
        // below.
        T q = xo[2] / ss;
        if (std::abs(q) > 1)
            q = q > 0 ? T(1) : T(-1);
        theta = std::acos(q);
        // eps is an angle in radians here. Within it of either pole the azimuth has no meaning and
        // phi stays 0, so the test has to come before the conversion to degrees. For (0, 2, 0) in
        // degree mode theta and phi both come out as 90.
        double th = theta, e = eps;
        if (std::abs(th) >= e && std::abs(th - pi) >= e)
            phi = std::atan2(xo[1], xo[0]);
    }
    if (degrees(mode)) {
        theta = scaled(theta, to_deg);
        phi = scaled(phi, to_deg);
    }
}

template <class T> Vec3_<T> cart_from_cylin(T rho, T phi, T zeta, std::string_view mode) {
    if (degrees(mode))
        phi = scaled(phi, to_rad);
    return {rho * std::cos(phi), rho * std::sin(phi), zeta};
}

template <class T>
void cylindr_coord(const Vec3_<T> &xo, T &rho, T &phi, T &zeta, std::string_view mode) {
    zeta = xo[2];
    rho = std::sqrt(xo[0] * xo[0] + xo[1] * xo[1]);
    phi = 0;
    // Here eps is a length: with x and y both within it of the axis phi stays 0, while rho keeps
    // its computed value.
    double e = eps;
    if (std::abs(static_cast<double>(xo[1])) > e || std::abs(static_cast<double>(xo[0])) > e)
        phi = std::atan2(xo[1], xo[0]);
    if (degrees(mode))
        phi = scaled(phi, to_deg);
}

float norm3(const Vec3 &v) {
    return lkrn_math_general::euclidean_norm(3, std::span<const float>(v.e));
}

// Cramer's rule with every determinant from determ_a_r.
Vec3 cramer(const Mat3 &a, const Vec3 &rhs, float det) {
    // Callers check det, the determinant of a, against zero first, as it is the divisor for each
    // component. Each turn starts from a fresh copy of a, so just column j is replaced.
    Vec3 x;
    for (int j = 0; j < 3; ++j) {
        Mat3 aj = a;
        aj.set_col(j, rhs);
        x[j] = determ_a_r(aj) / det;
    }
    return x;
}

} // namespace

Vec3 get_cart_from_spher_sp(float r, float theta, float phi, std::string_view mode) {
    return cart_from_spher(r, theta, phi, mode);
}
Vec3d get_cart_from_spher_dp(double r, double theta, double phi, std::string_view mode) {
    return cart_from_spher(r, theta, phi, mode);
}
void get_spheric_coord_sp(const Vec3 &xo, float &ss, float &theta, float &phi,
                          std::string_view mode) {
    spheric_coord(xo, ss, theta, phi, mode);
}
void get_spheric_coord_dp(const Vec3d &xo, double &ss, double &theta, double &phi,
                          std::string_view mode) {
    spheric_coord(xo, ss, theta, phi, mode);
}
Vec3 get_cart_from_cylin_sp(float rho, float phi, float zeta, std::string_view mode) {
    return cart_from_cylin(rho, phi, zeta, mode);
}
Vec3d get_cart_from_cylin_dp(double rho, double phi, double zeta, std::string_view mode) {
    return cart_from_cylin(rho, phi, zeta, mode);
}
void get_cylindr_coord_sp(const Vec3 &xo, float &rho, float &phi, float &zeta,
                          std::string_view mode) {
    cylindr_coord(xo, rho, phi, zeta, mode);
}
void get_cylindr_coord_dp(const Vec3d &xo, double &rho, double &phi, double &zeta,
                          std::string_view mode) {
    cylindr_coord(xo, rho, phi, zeta, mode);
}

void get_plane_from_points(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, float &a, float &b,
                           float &c, float &d) {
    // Points on one line give a zero normal and so no plane, and no error is raised. For (0, 0,
    // 1), (1, 0, 1) and (0, 1, 1) the normal is (0, 0, 1) and d is -1, the plane z = 1.
    Vec3 n = cross_product_sp(p2 - p1, p3 - p1);
    a = n[0];
    b = n[1];
    c = n[2];
    d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

void get_centroid_coord(std::span<const Vec3> vert, Vec3 &cent, Vec3 &baricen) {
    detail::clear_error();
    // Both outputs are zeroed before any check and filled only at the end, so a refused input
    // leaves them at zero.
    cent = Vec3{};
    baricen = Vec3{};
    const std::size_t n = vert.size();
    if (n < 3) {
        detail::set_error("Centroid calculation needs 3 vertives as minimum");
        return;
    }
    if (n == 3) {
        const Vec3 &p1 = vert[0], &p2 = vert[1], &p3 = vert[2];
        Vec3 m = cross_product_sp(p2 - p1, p3 - p1);
        float d = -lkrn_vec3::dot(m, p2);
        // The length of m is twice the area of the triangle, so this refuses points on one line as
        // well as coinciding ones.
        if (norm3(m) <= 1.0E-4f) {
            detail::set_error("Imposible to define a Plane with the three given points ");
            return;
        }
        float l2 = norm3(p2 - p1), l3 = norm3(p3 - p1);
        if (l2 <= 1.0E-4f || l3 <= 1.0E-4f) {
            detail::set_error("Check your points! Seems that two of them are equal");
            return;
        }
        Vec3 u = (p2 - p1) / l2, v = (p3 - p1) / l3;
        Vec3 h = p1 + 0.5f * (p2 - p1), k = p1 + 0.5f * (p3 - p1);
        // The centre is where three planes meet: the plane of the points and the perpendicular
        // bisectors of two sides, through the midpoints h and k. For (0, 0, 0), (2, 0, 0) and (0,
        // 2, 0) the right-hand side is (0, 1, 1) and the centre (1, 1, 0), while the mean is (2/3,
        // 2/3, 0).
        Mat3 a = Mat3::from_rows(m, u, v);
        Vec3 rhs{-d, lkrn_vec3::dot(u, h), lkrn_vec3::dot(v, k)};
        float det = determ_a_r(a);
        if (std::abs(det) <= 1.0E-4f) {
            detail::set_error("Determinant is singular to calculate Centroid point");
            return;
        }
        cent = cramer(a, rhs, det);
        baricen = (p1 + p2 + p3) / 3.0f;
        return;
    }
    // Least-squares sphere: |v - c|^2 = R^2 in the mean.
    Vec3 s1{};
    Mat3 s2{};
    Mat3 s3{}; // s3(p, q) = sum p * q^2
    for (const Vec3 &v : vert)
        for (int p = 0; p < 3; ++p) {
            s1[p] += v[p];
            for (int q = 0; q < 3; ++q) {
                s2(p, q) += v[p] * v[q];
                s3(p, q) += v[p] * v[q] * v[q];
            }
        }
    const float fn = static_cast<float>(n);
    const float sr2 = s2(0, 0) + s2(1, 1) + s2(2, 2);
    Mat3 a;
    Vec3 b;
    // Normal equations of the sphere fit with the radius term eliminated, which is what
    // subtracting the products of s1 over fn does. The matrix a is then the scatter of the
    // vertices about their mean.
    for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 3; ++q)
            a(p, q) = s2(p, q) - s1[p] * s1[q] / fn;
        b[p] = 0.5f * ((s3(p, 0) + s3(p, 1) + s3(p, 2)) - s1[p] * sr2 / fn);
    }
    float det = determ_a_r(a);
    // Vertices lying in one plane have no scatter along its normal, so more than three coplanar
    // points end here.
    if (std::abs(det) <= 1.0E-4f) {
        detail::set_error("Determinant is singular to calculate Centroid point");
        return;
    }
    cent = cramer(a, b, det);
    baricen = s1 / fn;
}

float polyhedron_volume(std::span<const Vec3> vert, const Vec3 &cent) {
    detail::clear_error();
    const std::size_t nv = vert.size();
    if (nv < 4) {
        detail::set_error("The number of vertices for polyhedron volume is less than 4");
        return 0;
    }
    // Vertices relative to the centre, without a copy of the list.
    auto at = [&](std::size_t i) { return vert[i] - cent; };
    float volume = 0;
    // Every triple of vertices is tried as part of a face, and the pyramids from the centre to the
    // accepted triangles are summed.
    for (std::size_t i = 0; i + 2 < nv; ++i)
        for (std::size_t j = i + 1; j + 1 < nv; ++j)
            for (std::size_t k = j + 1; k < nv; ++k) {
                Vec3 vi = at(i);
                Vec3 n = cross_product_sp(at(j) - vi, at(k) - vi);
                float nn = std::sqrt(lkrn_vec3::dot(n, n));
                float area = 0.5f * nn;
                // Signed distance from the centre to the plane of the triple. A plane through the
                // centre adds no volume and is skipped.
                float h = lkrn_vec3::dot(vi, n) / nn;
                if (!(std::abs(h) >= 1.0E-5f)) // also drops a degenerate triangle (nn = 0)
                    continue;
                // 3 is the divisor of a pyramid's volume. The four triples of a four-cornered face
                // cover it twice, so a further vertex in the plane makes it 6. A cube of edge 2
                // has four triangles of area 2 at height 1 on each face, 4 * 2 / 6 = 4/3, and six
                // faces give 8.
                float dd = 3;
                bool face = true;
                for (std::size_t m = 0; m < nv && face; ++m) {
                    if (m == i || m == j || m == k)
                        continue;
                    // Positive when vertex m lies on the centre's side of the plane. The direction
                    // of n depends on the order of the vertices, but it enters both factors and
                    // cancels. A vertex clearly beyond the plane means that the triple cuts
                    // through the body.
                    float e = (lkrn_vec3::dot(vi - at(m), n) / nn) * h;
                    if (e < -0.001f)
                        face = false;
                    else if (std::abs(e) < 0.001f)
                        dd = 6;
                }
                if (face)
                    volume += area * std::abs(h) / dd;
            }
    return volume;
}

void matrix_diageigen(const Mat3 &a, Vec3 &values, Mat3 &vectors) {
    detail::clear_error();
    // The lower triangle of w is left unset, so each read and write below must keep row <= column.
    Mat3 w; // upper triangle and diagonal only
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            w(i, j) = a(i, j);
    vectors = Mat3::identity();
    // The zero tests are relative to the largest element below 1 (a U in A**2 has elements of
    // 0.01): absolute, they left off-diagonals of 1E-7 standing and turned the axes of such a
    // tensor by up to 1E-3 rad. Above 1 they stay absolute, already at the float's rounding.
    float big = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = i; j < 3; ++j)
            big = std::max(big, std::abs(w(i, j)));
    const float zero = 1.0E-7f * std::min(big, 1.0f);
    // A rotation keeps the sum of squares over the full matrix, so whatever leaves the
    // off-diagonal elements raises this diagonal sum. Its relative growth over a sweep is the
    // measure of convergence.
    float s_old = w(0, 0) * w(0, 0) + w(1, 1) * w(1, 1) + w(2, 2) * w(2, 2);
    bool converged = false;
    constexpr int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 0; sweep < 50 && !converged; ++sweep) {
        for (const auto &pr : pairs) {
            const int i = pr[0], j = pr[1];
            float delta = w(i, i) - w(j, j);
            float c, s;
            if (std::abs(delta) <= zero) {
                // Equal diagonal elements call for a turn of 45 degrees, and the general formula
                // below would divide by delta.
                c = s = 0.70710677f;
            } else if (std::abs(w(i, j)) <= zero) {
                w(i, j) = 0;
                continue;
            } else {
                // Half-angle form of tan(2 angle) = 2 w(i, j) / delta. With diagonal elements 3
                // and 0 and off-diagonal 2, t is 4 and r is 5, so c = 0.894 and s = 0.447, and the
                // diagonal becomes 4 and -1.
                float t = 2 * w(i, j) * std::abs(delta) / delta;
                float r = std::sqrt(delta * delta + t * t);
                c = std::sqrt((std::abs(delta) / r + 1) * 0.5f);
                s = t / (r * 2 * c);
            }
            for (int k = 0; k < 3; ++k) {
                // J has determinant -1, so the columns of vectors may form a left-handed set.
                float vi = vectors(k, i), vj = vectors(k, j);
                vectors(k, i) = c * vi + s * vj;
                vectors(k, j) = s * vi - c * vj;
            }
            // J^T W J with J = [c s; s -c] on rows and columns i, j; the
            // full symmetric matrix is read through its upper triangle.
            auto sym = [&w](int p, int q) { return p <= q ? w(p, q) : w(q, p); };
            // The third index, as the three sum to 3. The old elements are copied before any is
            // overwritten, since each new one mixes several of them.
            const int k = 3 - i - j;
            float wki = sym(k, i), wkj = sym(k, j);
            float wii = w(i, i), wjj = w(j, j), wij = w(i, j);
            float nki = c * wki + s * wkj, nkj = s * wki - c * wkj;
            w(i, i) = c * (c * wii + s * wij) + s * (c * wij + s * wjj);
            w(j, j) = s * (s * wii - c * wij) - c * (s * wij - c * wjj);
            w(i, j) = 0;
            (k < i ? w(k, i) : w(i, k)) = nki;
            (k < j ? w(k, j) : w(j, k)) = nkj;
        }
        float s_new = w(0, 0) * w(0, 0) + w(1, 1) * w(1, 1) + w(2, 2) * w(2, 2);
        if (1 - s_old / s_new <= 1.0E-7f)
            converged = true;
        else
            s_old = s_new;
    }
    // Set even without convergence, when they are the estimates of the last sweep.
    values = {w(0, 0), w(1, 1), w(2, 2)};
    if (!converged)
        detail::set_error(" Convergence not reached in diagonalization ");
}

void matrix_inverse(const Mat3 &a, Mat3 &b, int &ifail) {
    detail::clear_error();
    ifail = 0;
    float det = 0;
    // The adjugate is complete before b is assigned, so a and b may be the same matrix.
    b = detail::adjugate(a, det);
    // An absolute limit, far above the one in invert_sp: 1E-7 times the identity has determinant
    // 1E-21 and counts as singular here, but is inverted there.
    if (std::abs(det) < 1.0E-20f) {
        ifail = 1;
        detail::set_error("Singular Matrix: inversion imposible");
        return;
    }
    for (auto &row : b.e)
        for (auto &x : row)
            x /= det;
}

} // namespace lkrn_math_3d
