/*
 * Vector, matrix and distance tools: angles, torsions, rotation matrices built from angles, and
 * angles read back from matrices. Helpers in the unnamed namespace do the shared arithmetic, and
 * the exported functions add units, argument types or checks. The functions that turn a matrix
 * into angles, and detail::searchable, report refusals through the shared pair ERR_Geom and
 * ERR_Geom_Mess. They set that pair without clearing it, so a caller runs init_err_geom first and
 * tests the flag afterwards.
 */
#include "library/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry_detail.h"
#include "library/runtime/format.h"

namespace lkrn_geometry {

using lkrn_math_3d::cross_product_sp;
using lkrn_math_general::acosd_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;

namespace {

constexpr double to_rad = 0.017453292519943295;
constexpr double to_deg = 57.29577951308232;

// An absent or empty code means radians, as does any code that does not start with D or d. The
// emptiness test must precede the read of the first character.
bool degrees(const std::optional<std::string_view> &code) {
    return code && !code->empty() && ((*code)[0] == 'D' || (*code)[0] == 'd');
}

float in_radians(float a, const std::optional<std::string_view> &code) {
    return degrees(code) ? static_cast<float>(a * to_rad) : a;
}

float norm(const Vec3 &v) {
    return std::sqrt(lkrn_vec3::dot(v, v));
}

// v must not be null, since its length is used as a divisor without a test.
Vec3 unit(const Vec3 &v) {
    return v / norm(v);
}

// The angle is the one between the normals u x v and v x w, signed by whether their product points
// along v. For u = (1,0,0), v = (0,0,1), w = (0,1,0) the normals are (0,-1,0) and (-1,0,0), their
// product is (0,0,-1), s is -1 and the result is +90 degrees.
float torsion(const Vec3 &u, const Vec3 &v, const Vec3 &w) {
    const Vec3 n1 = cross_product_sp(u, v);
    const Vec3 n2 = cross_product_sp(v, w);
    const float l1 = norm(n1), l2 = norm(n2);
    // When two successive vectors are collinear a normal vanishes; the 0 returned here cannot be
    // told from a true torsion of 0.
    if (l1 < 1.0E-5f || l2 < 1.0E-5f)
        return 0.0f;
    const Vec3 m = cross_product_sp(n1, n2);
    const float s = lkrn_vec3::dot(m, v) < 0.0f ? -1.0f : 1.0f;
    return -s * acosd_sp(lkrn_vec3::dot(n1, n2) / l1 / l2);
}

// Sum of |M^T M - I| over the nine elements.
bool orthogonal(const Mat3 &M) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Dot product of columns i and j. The determinant is not examined, so a reflection
            // passes as well as a rotation.
            float s = M(0, i) * M(0, j) + M(1, i) * M(1, j) + M(2, i) * M(2, j);
            if (i == j)
                s -= 1.0f;
            sum += std::abs(s);
        }
    // The tolerance covers the whole sum, not one element, and a NaN fails the comparison, so such
    // a matrix is rejected.
    return sum <= 5.0E-5f;
}

void to_degrees_if(float &a, float &b, float &c, const std::optional<std::string_view> &code) {
    if (!degrees(code))
        return;
    a = static_cast<float>(a * to_deg);
    b = static_cast<float>(b * to_deg);
    c = static_cast<float>(c * to_deg);
}

template <class T>
float angle_between(std::span<const T> u, std::span<const T> v, const Dense_Matrix<float> *G) {
    // Surplus elements of the longer vector are ignored. When G is given it must be at least n by
    // n.
    const std::size_t n = std::min(u.size(), v.size());
    float uu = 0.0f, vv = 0.0f, uv = 0.0f;
    if (G == nullptr) {
        for (std::size_t i = 0; i < n; ++i) {
            const float a = static_cast<float>(u[i]), b = static_cast<float>(v[i]);
            uu += a * a;
            vv += b * b;
            uv += a * b;
        }
    } else {
        for (std::size_t a = 0; a < n; ++a) {
            float gu = 0.0f, gv = 0.0f;
            for (std::size_t b = 0; b < n; ++b) {
                gu += (*G)(a, b) * static_cast<float>(u[b]);
                gv += (*G)(a, b) * static_cast<float>(v[b]);
            }
            // With the metric G the three sums are u'Gu, v'Gv and u'Gv, so vectors given on
            // oblique axes yield the true angle.
            uu += static_cast<float>(u[a]) * gu;
            vv += static_cast<float>(v[a]) * gv;
            uv += static_cast<float>(u[a]) * gv;
        }
    }
    const float lu = std::sqrt(uu), lv = std::sqrt(vv);
    if (lu < 1.0E-5f || lv < 1.0E-5f)
        return 0.0f;
    return acosd_sp(uv / lu / lv);
}

} // namespace

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_Geom, ERR_Geom_Mess, text);
}

// Along each axis the search spans 2 |dmax| rcell + 1 cells, and the product of the three is
// limited. For the 2 angstrom cube, 2 * 20 * 0.5 + 1 = 21 and 21 cubed is 9261. A NaN fails the
// comparison and is refused too.
bool searchable(float dmax, const Cell_Type &Cell) {
    // A 2 angstrom cubic cell searched to 20 angstroms spans about 9300 cells.
    constexpr double most = 1.0e5;
    double cells = 1.0;
    for (int m = 0; m < 3; ++m)
        cells *= 2.0 * std::abs(static_cast<double>(dmax)) * Cell.rcell[m] + 1.0;
    if (cells <= most)
        return true;
    set_error(lkrn_runtime::write_fmt("(a,f8.4,a)",
                                      {" => The cell is too thin to search distances up to", dmax,
                                       " angstroms: they span more than 100000 cells"}));
    return false;
}

} // namespace detail

void init_err_geom() {
    lkrn_error::clear_error_pair(ERR_Geom, ERR_Geom_Mess);
}

float Get_Torsion_Angle(const Vec3 &x1, const Vec3 &x2, const Vec3 &x3, const Vec3 &x4) {
    return torsion(x2 - x1, x3 - x2, x4 - x3);
}

float Get_Torsion_Angle_Vec(const Vec3 &a, const Vec3 &b, const Vec3 &c) {
    return torsion(a, b, c);
}

// Adding 6 pi makes moderate negative angles positive before fmod. For x = 4 the remainder is 4,
// which exceeds pi and becomes -2.2832. An infinite or NaN input returns NaN.
float Wrap_Angle_Rad(float x) {
    constexpr double six_pi = 18.84955592153876;
    constexpr double two_pi = 6.283185307179586;
    constexpr double pi = 3.141592653589793;
    double r = std::fmod(static_cast<double>(x) + six_pi, two_pi);
    // A negative remainder (inputs below -6 pi) is brought up as well, so that
    // every input lands in (-pi, pi].
    if (r < 0.0)
        r += two_pi;
    if (static_cast<double>(static_cast<float>(r)) > pi && r > pi)
        r -= two_pi;
    return static_cast<float>(r);
}

std::vector<float> Wrap_Angles_Rad(std::span<const float> x) {
    std::vector<float> r(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        r[i] = Wrap_Angle_Rad(x[i]);
    return r;
}

float Angle_Between_Vectors_I(std::span<const int> u, std::span<const int> v,
                              const Dense_Matrix<float> *G) {
    return angle_between(u, v, G);
}

float Angle_Between_Vectors_R(std::span<const float> u, std::span<const float> v,
                              const Dense_Matrix<float> *G) {
    return angle_between(u, v, G);
}

float Modulo_Lat_Scalar(float x) {
    const float u = x + 10.0f;
    return u - std::trunc(u);
}

float Distance_Fract(const Vec3 &x1, const Vec3 &x2, const Cell_Type &Cell) {
    return norm(Cell.Cr_Orth_cel * (x2 - x1));
}

// The arithmetic is in double, but the matrix is widened from single precision and brings no
// further digits.
double Distance_Fract_dp(const Vec3d &x1, const Vec3d &x2, const Cell_Type &Cell) {
    const Vec3d d = lkrn_vec3::mat3_cast<double>(Cell.Cr_Orth_cel) * (x2 - x1);
    return std::sqrt(lkrn_vec3::dot(d, d));
}

float Distance_Cart_Sph(const Vec3 &x0, const Vec3 &x1, std::optional<std::string_view> code) {
    const char c = code && !code->empty() ? (*code)[0] : 'C';
    if (c == 'C' || c == 'c')
        return norm(x1 - x0);
    if (c != 'S' && c != 's')
        return 0.0f;
    auto cart = [](const Vec3 &p) {
        return Vec3{p[0] * sind_sp(p[1]) * cosd_sp(p[2]), p[0] * sind_sp(p[1]) * sind_sp(p[2]),
                    p[0] * cosd_sp(p[1])};
    };
    return norm(cart(x1) - cart(x0));
}

Mat3 Rot_Matrix_X(float angle, std::optional<std::string_view> code) {
    const float a = in_radians(angle, code), c = std::cos(a), s = std::sin(a);
    return Mat3{1, 0, 0, 0, c, -s, 0, s, c};
}

Mat3 Rot_Matrix_Y(float angle, std::optional<std::string_view> code) {
    const float a = in_radians(angle, code), c = std::cos(a), s = std::sin(a);
    return Mat3{c, 0, s, 0, 1, 0, -s, 0, c};
}

Mat3 Rot_Matrix_Z(float angle, std::optional<std::string_view> code) {
    const float a = in_radians(angle, code), c = std::cos(a), s = std::sin(a);
    return Mat3{c, -s, 0, s, c, 0, 0, 0, 1};
}

// The elements are the product Rz(alpha) Ry(beta) Rz(gamma) written out. Get_PhiTheChi reads the
// same three angles back, so the two must change together.
Mat3 Euler_Rotation_Matrix(float alpha, float beta, float gamma,
                           std::optional<std::string_view> code) {
    const float a = in_radians(alpha, code), b = in_radians(beta, code),
                g = in_radians(gamma, code);
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b),
                cg = std::cos(g), sg = std::sin(g);
    Mat3 M;
    M(0, 0) = ca * cb * cg - sa * sg;
    M(0, 1) = -ca * cb * sg - sa * cg;
    M(0, 2) = ca * sb;
    M(1, 0) = sa * cb * cg + ca * sg;
    M(1, 1) = -sa * cb * sg + ca * cg;
    M(1, 2) = sa * sb;
    M(2, 0) = -sb * cg;
    M(2, 1) = sb * sg;
    M(2, 2) = cb;
    return M;
}

// Acting on a column vector, the z turn comes first and the x turn last; the order matters because
// these rotations do not commute.
void Rot_Matrix_XYZ(const Vec3 &ang, Mat3 &R) {
    R = Rot_Matrix_X(ang[0], "D") * Rot_Matrix_Y(ang[1], "D") * Rot_Matrix_Z(ang[2], "D");
}

// When the matrix is refused, phi, theta and chi keep the values they had on entry.
void Get_PhiTheChi(const Mat3 &M, float &phi, float &theta, float &chi,
                   std::optional<std::string_view> code) {
    if (!orthogonal(M)) {
        detail::set_error(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
        return;
    }
    float p, t, c;
    // At theta 0 and pi only phi + chi (or chi - phi) is defined: phi = 0 and
    // chi from both elements of the first column, so that the angles rebuild M.
    if (std::abs(M(2, 2) - 1.0f) < 1.0E-5f) {
        t = 0.0f;
        p = 0.0f;
        c = std::atan2(M(1, 0), M(0, 0));
    } else if (std::abs(M(2, 2) + 1.0f) < 1.0E-5f) {
        t = 3.1415927f;
        p = 0.0f;
        c = std::atan2(M(1, 0), -M(0, 0));
    } else {
        // Here sin(theta) is positive and multiplies both arguments of each atan2, so it cancels
        // without changing the quadrant.
        t = std::acos(M(2, 2));
        p = std::atan2(M(1, 2), M(0, 2));
        c = std::atan2(M(2, 1), -M(2, 0));
    }
    to_degrees_if(p, t, c, code);
    phi = p;
    theta = t;
    chi = c;
}

void Get_OmegaChiPhi(const Mat3 &M, float &omega, float &chi, float &phi,
                     std::optional<std::string_view> code) {
    if (!orthogonal(M)) {
        detail::set_error(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
        return;
    }
    float o, c, p;
    if (std::abs(M(2, 2) - 1.0f) < 1.0E-5f) {
        c = 0.0f;
        o = 0.0f;
        p = std::atan2(M(0, 1), M(0, 0));
    } else if (std::abs(M(2, 2) + 1.0f) < 1.0E-5f) {
        c = 3.1415927f;
        o = 0.0f;
        p = std::atan2(-M(0, 1), M(0, 0));
    } else {
        o = std::atan2(-M(1, 2), M(0, 2));
        p = std::atan2(-M(2, 1), -M(2, 0));
        // A length as first argument keeps chi within 0 to pi, and atan2 stays defined when
        // rounding puts M(2,2) just outside -1..1.
        c = std::atan2(std::sqrt(M(2, 0) * M(2, 0) + M(2, 1) * M(2, 1)), M(2, 2));
    }
    to_degrees_if(o, c, p, code);
    omega = o;
    chi = c;
    phi = p;
}

// Builds a right-handed frame with z along x1 - x3 and y normal to the plane of the three points.
// They must be distinct and not collinear, or unit divides by zero.
void Get_Frame_Angles(const Vec3 &x1, const Vec3 &x2, const Vec3 &x3, const Mat3 &T, float &phi,
                      float &theta, float &chi, Mat3 *frame, std::optional<std::string_view> code) {
    const Vec3 e1 = unit(T * (x1 - x3));
    const Vec3 ep = unit(T * (x2 - x3));
    const Vec3 e3 = unit(cross_product_sp(e1, ep));
    const Vec3 e2 = cross_product_sp(e3, e1);
    const Mat3 F = Mat3::from_cols(e2, e3, e1);
    // Stored before the angles are sought, so the caller gets the frame even if Get_PhiTheChi
    // refuses it.
    if (frame)
        *frame = F;
    Get_PhiTheChi(F, phi, theta, chi, code);
}

// Both vectors must be non-null, as the general branch divides by their lengths. The axis returned
// is a cross product and is not normalised.
void Rot_Matrix_Between_Vectors(const Vec3 &u, const Vec3 &v, Mat3 &R, Vec3 *axis, float *angle) {
    if (angle)
        *angle = 0.0f;
    if (axis)
        *axis = Vec3{};
    auto largest = [](const Vec3 &w) {
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (std::abs(w[i]) > std::abs(w[k]))
                k = i;
        return k;
    };
    const int ku = largest(u), kv = largest(v);
    bool parallel = false;
    // Parallel vectors have their largest component at the same index, so only then is u compared
    // with v scaled by u[k]/v[k].
    if (ku == kv) {
        const int k = ku;
        parallel = std::abs(v[k]) <= 1.0E-5f;
        if (!parallel) {
            parallel = true;
            for (int i = 0; i < 3; ++i)
                if (std::abs(u[i] - v[i] * u[k] / v[k]) > 1.0E-5f)
                    parallel = false;
        }
        if (parallel && u[k] * v[k] < 0.0f) {
            // Antiparallel: a half turn about an axis normal to u (-I would be
            // an inversion, not a rotation).
            int small = 0;
            // The base vector along the smallest component of u cannot be parallel to u, so the
            // cross product is not null. For u = (0,0,2) and v = (0,0,-1), e is (1,0,0) and the
            // axis (0,2,0).
            for (int i = 1; i < 3; ++i)
                if (std::abs(u[i]) < std::abs(u[small]))
                    small = i;
            Vec3 e{};
            e[small] = 1.0f;
            const Vec3 w = cross_product_sp(u, e);
            R = lkrn_crystal_metrics::rot_matrix(w, 180.0f);
            if (axis)
                *axis = w;
            if (angle)
                *angle = 180.0f;
            return;
        }
        if (parallel) {
            R = Mat3::identity();
            return;
        }
    }
    const Vec3 w = cross_product_sp(u, v);
    const float ang = acosd_sp(lkrn_vec3::dot(u, v) / norm(v) / norm(u));
    R = lkrn_crystal_metrics::rot_matrix(w, ang);
    if (axis)
        *axis = w;
    if (angle)
        *angle = ang;
}

void Get_Axis_Angle(const Mat3 &M, Vec3 &axis, float &angle) {
    // The trace of a rotation is 1 + 2 cos(angle); the clamp keeps rounding from pushing the
    // cosine out of range.
    const float c = std::clamp((M(0, 0) - 1.0f + M(1, 1) + M(2, 2)) * 0.5f, -1.0f, 1.0f);
    angle = acosd_sp(c);
    if (std::abs(std::abs(angle) - 180.0f) < 0.001f) {
        // M = 2 n n^T - I: the largest diagonal element gives the best-defined
        // component; the others follow with their signs from its row.
        int p = 0;
        for (int i = 1; i < 3; ++i)
            if (M(i, i) > M(p, p))
                p = i;
        // A half turn about z has diagonal (-1,-1,1), so p = 2 and the axis is (0,0,1.4142): its
        // length is the square root of 2, not 1.
        const float ap = std::sqrt(M(p, p) + 1.0f);
        for (int j = 0; j < 3; ++j)
            axis[j] = j == p ? ap : M(p, j) / ap;
        return;
    }
    // The antisymmetric part of M has length 2 sin(angle), so the axis is null when the angle is
    // 0.
    axis = Vec3{M(1, 2) - M(2, 1), M(2, 0) - M(0, 2), M(0, 1) - M(1, 0)};
}

// Status is 0 on success, 1 for n not positive, with PS untouched, and 2 when memory runs out.
void Allocate_Point_Set(int n, Point_Set &PS, int &status) {
    if (n <= 0) {
        status = 1;
        return;
    }
    status = 0;
    try {
        // Only empty arrays are sized. To change n, call Deallocate_Point_Set first; otherwise the
        // old lengths stay and just the contents are reset.
        if (PS.Point_Name.empty())
            PS.Point_Name.resize(n);
        if (PS.Point_Orbit.empty())
            PS.Point_Orbit.resize(n);
        if (PS.Point_X.empty())
            PS.Point_X.resize(n);
    } catch (const std::bad_alloc &) {
        status = 2;
        return;
    }
    std::fill(PS.Point_Name.begin(), PS.Point_Name.end(), std::string());
    std::fill(PS.Point_Orbit.begin(), PS.Point_Orbit.end(), 0);
    std::fill(PS.Point_X.begin(), PS.Point_X.end(), Vec3{});
    PS.Point_Count = 0;
}

void Deallocate_Point_Set(Point_Set &PS) {
    PS.Point_Name = {};
    PS.Point_Orbit = {};
    PS.Point_X = {};
}

} // namespace lkrn_geometry
