/*
 * Builds the UB matrix, which takes reflection indices to Cartesian coordinates, from a cell plus
 * two reflections or one reflection and a zone axis, and recovers the cell from a given UB. Both
 * builders compute observed directions from the wavelength and omega and hand them to
 * UB_From_Vector_Pairs, which matches two orthonormal triples. Lengths and angles between
 * reflections come from the reciprocal metric tensor in the cell. Failures come back in ierr, or
 * in ok with a message.
 */
#include "library/sxtal_geometry/sxtal_geometry.h"

#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/sxtal_geometry/sxtal_geometry_detail.h"

namespace lkrn_sxtal_geometry {

using lkrn_math_general::acosd_sp;
using lkrn_math_general::asind_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;
using lkrn_vec3::dot;

namespace {

// acosd of g / (l1 l2); a zero length (singular UB) gives the cosine 0 rather than 0/0.
float angle_of(float g, float l1, float l2) {
    const float l = l1 * l2;
    return acosd_sp(l != 0.0f ? g / l : 0.0f);
}

// Lengths and angles of a metric tensor.
std::array<float, 6> cell_of(const Mat3 &g) {
    std::array<float, 6> c{};
    // Clamped at zero, because rounding in a nearly singular tensor can leave a small negative
    // diagonal that would turn into NaN.
    for (int i = 0; i < 3; ++i)
        c[i] = std::sqrt(std::max(g(i, i), 0.0f));
    c[3] = angle_of(g(1, 2), c[1], c[2]);
    c[4] = angle_of(g(2, 0), c[2], c[0]);
    c[5] = angle_of(g(0, 1), c[0], c[1]);
    return c;
}

// The observed vector of a reflection in the equatorial plane at omega.
Vec3 observed(float d, float theta, float omega) {
    // d is a reciprocal length, 2 sin(theta) / wave, not a spacing. q then equals Z4_From_Gamma_Nu
    // at gamma = 2 theta and nu = 0, and undoing omega leaves it at the in-plane angle omega -
    // theta.
    const Vec3 q{d * cosd_sp(theta), -d * sind_sp(theta), 0.0f};
    return transpose(Phi_Matrix(omega)) * q;
}

float metric_length(const Mat3 &gr, const Vec3 &h) {
    return std::sqrt(dot(h, gr * h));
}

void write_report(int lun, const Mat3 &ub, const std::array<float, 6> &dc,
                  const std::array<float, 6> &rc) {
    using lkrn_runtime::write_unit;
    write_unit(lun, "(/,a)", {" => Parameters deduced from the UB matrix "});
    write_unit(lun, "(a,3f12.5,4x,3f9.4)",
               {" => Direct     cell dimensions: ", dc[0], dc[1], dc[2], dc[3], dc[4], dc[5]});
    write_unit(lun, "(a,3f12.8,4x,3f9.4)",
               {" => Reciprocal cell dimensions: ", rc[0], rc[1], rc[2], rc[3], rc[4], rc[5]});
    write_unit(lun, "(/,a,/)", {" =>  Inverse of UB-Matrix "});
    write_unit(lun, "(a)", {"             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)"});
    const Mat3 inv = lkrn_math_3d::invert_sp(ub);
    const char *labels[3] = {"          H", "          K", "          L"};
    for (int i = 0; i < 3; ++i)
        write_unit(lun, "(a,3f14.8)", {labels[i], inv(i, 0), inv(i, 1), inv(i, 2)});
    Mat3 ang{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Column j of ub is a reciprocal axis, so dividing by its length gives direction
            // cosines against X, Y and Z. A zero length gives 0, which prints as 90 degrees.
            const float x = rc[j] != 0.0f ? ub(i, j) / rc[j] : 0.0f;
            if (x > 1.0f)
                write_unit(lun, "(a,3e12.4)",
                           {" Error x >1.0! Values of x,ub,acal: ", x, ub(i, j), dc[i]});
            ang(i, j) = acosd_sp(x);
        }
    write_unit(lun, "(/,a)",
               {"    With all diffractometer angles set to 0, the angles between the "});
    write_unit(lun, "(a)", {"    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ..."});
    const char *rows[3] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (",
                           "    (A*-Z  B*-Z  C*-Z)  ("};
    for (int i = 0; i < 3; ++i)
        write_unit(lun, "(a,3f12.4,a)", {rows[i], ang(i, 0), ang(i, 1), ang(i, 2), ")"});
}

} // namespace

void Get_Cell_From_UB(const Mat3 &ub, std::optional<int> lun, std::array<float, 6> *dcell,
                      std::array<float, 6> *rcell) {
    // The orientation cancels in this product, leaving the reciprocal metric tensor; its inverse
    // is the direct one. With ub = diag(0.25, 0.2, 0.1), gs starts with 0.0625, so the first
    // reciprocal length is 0.25 and the direct one 4.
    const Mat3 gs = transpose(ub) * ub;
    const std::array<float, 6> rc = cell_of(gs);
    const std::array<float, 6> dc = cell_of(lkrn_math_3d::invert_sp(gs));
    if (dcell)
        *dcell = dc;
    if (rcell)
        *rcell = rc;
    if (lun)
        write_report(*lun, ub, dc, rc);
}

// Upper triangular: the first reciprocal axis lies along x and the second in the xy plane. The
// last column mixes reciprocal angles with the direct angle ang[0] and the direct length cell[2],
// so the cell's direct and reciprocal parts must agree. With right angles the matrix is diagonal.
Mat3 B_Matrix_From_Cell(const Cell_Type &cell) {
    const Vec3 &r = cell.rcell;
    Mat3 b{};
    b(0, 0) = r[0];
    b(0, 1) = r[1] * cosd_sp(cell.rang[2]);
    b(0, 2) = r[2] * cosd_sp(cell.rang[1]);
    b(1, 1) = r[1] * sind_sp(cell.rang[2]);
    b(1, 2) = -r[2] * sind_sp(cell.rang[1]) * cosd_sp(cell.ang[0]);
    b(2, 2) = 1.0f / cell.cell[2];
    return b;
}

// Overwrites both vectors: first becomes a unit vector and second its perpendicular partner in the
// same plane. For (2, 0, 0) and (1, 3, 0) the columns of t are x, y and z.
void Orthonormal_Triple(Vec3 &first, Vec3 &second, Mat3 &t, int &ierr) {
    float n = dot(first, first);
    if (n > 0.0f) {
        first = first / std::sqrt(n);
        ierr = 0;
    } else {
        ierr = -1;
    }
    Vec3 w = lkrn_math_3d::cross_product_sp(first, second);
    n = dot(w, w);
    if (n > 0.0f) {
        w = w / std::sqrt(n);
        ierr = 0;
    } else {
        ierr = -1;
    }
    const Vec3 u = lkrn_math_3d::cross_product_sp(w, first);
    n = dot(u, u);
    // This test decides ierr, whatever the steps above put in it: a null first or a parallel
    // second makes both cross products zero and ends here. t is then not written.
    if (n <= 0.0f) {
        second = u;
        ierr = -1;
        return;
    }
    second = u / std::sqrt(n);
    ierr = 0;
    t = Mat3::from_cols(first, second, w);
}

void UB_From_Vector_Pairs(const Mat3 &b, const Vec3 &h1, const Vec3 &h2, const Vec3 &h1o,
                          const Vec3 &h2o, Mat3 &ub, int &ierr) {
    Vec3 h1c = b * h1, h2c = b * h2;
    Vec3 o1 = h1o, o2 = h2o;
    Mat3 tc{}, to{};
    Orthonormal_Triple(h1c, h2c, tc, ierr);
    if (ierr != 0) {
        ub = Mat3{};
        return;
    }
    Orthonormal_Triple(o1, o2, to, ierr);
    if (ierr != 0) {
        ub = Mat3{};
        return;
    }
    // to * transpose(tc) is the rotation from crystal to laboratory axes. It matches the direction
    // of h1 exactly, while h2 just fixes the plane, so an error in the angle between the observed
    // vectors falls on h2.
    ub = to * transpose(tc) * b;
    ierr = 0;
}

void UB_From_Two_Reflections(float wave, const Cell_Type &cell, const Vec3 &h1, const Vec3 &h2,
                             float omega, Mat3 &ub, bool &ok, std::string &mess) {
    ok = true;
    mess.clear();
    if (lkrn_math_general::co_linear_r(h1, h2, 3)) {
        ok = false;
        mess = "The two provided reflections are co-linear, no UB-matrix can be calculated";
        return;
    }
    const float d1 = metric_length(cell.GR, h1), d2 = metric_length(cell.GR, h2);
    const float theta1 = asind_sp(wave * d1 / 2.0f), theta2 = asind_sp(wave * d2 / 2.0f);
    const float phi12 = acosd_sp(dot(h1, cell.GR * h2) / (d1 * d2));
    const Vec3 h2o = observed(d2, theta2, omega);
    // omega belongs to h2; this offset puts h1 ahead of it by phi12. With theta1 = 10, theta2 =
    // 15, phi12 = 90 and omega = 30, h1 gets omega 115, and the in-plane angles 115 - 10 = 105 and
    // 30 - 15 = 15 differ by 90.
    const Vec3 h1o = observed(d1, theta1, omega + phi12 + theta1 - theta2);
    int ierr = 0;
    UB_From_Vector_Pairs(cell.BL_M, h1, h2, h1o, h2o, ub, ierr);
    if (ierr != 0) {
        ok = false;
        mess = "Error in the calculation of UB-matrix ";
    }
}

void UB_From_Reflection_And_Zone(float wave, const Cell_Type &cell, Zone_Basis_Type &zone,
                                 const Vec3 &h, float omega, Mat3 &ub, bool &ok,
                                 std::string &mess) {
    ok = true;
    mess.clear();
    const Vec3 uvw{static_cast<float>(zone.axis[0]), static_cast<float>(zone.axis[1]),
                   static_cast<float>(zone.axis[2])};
    // A reflection lies in the zone when its product with the axis is zero; the tolerance allows
    // for indices that are not exact integers.
    if (std::abs(dot(uvw, h)) > 0.01f) {
        ok = false;
        mess = lkrn_runtime::write_fmt("(a,3f8.3,a,3f8.3)",
                                       {"The given reflection: ", h[0], h[1], h[2],
                                        " is not perpendicular to: ", uvw[0], uvw[1], uvw[2]});
        return;
    }
    // Copied first, because zone is also handed to the call, which fills in its basis.
    const lkrn_vec3::Vec3i axis = zone.axis;
    lkrn_crystal_metrics::get_basis_from_uvw(1.0f, axis, cell, zone, ok);
    if (!ok) {
        mess = "Error in the calculation of reflection plane ";
        return;
    }
    auto real_of = [](const lkrn_vec3::Vec3i &v) {
        return Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    };
    Vec3 hv = real_of(zone.basis_1);
    // The second vector must not be parallel to h, or the triples could not be formed. The two
    // basis vectors cannot both be parallel to h.
    if (lkrn_math_general::co_linear_r(h, hv, 3))
        hv = real_of(zone.basis_2);
    const float dh = metric_length(cell.GR, h), dv = metric_length(cell.GR, hv);
    const float theta_h = asind_sp(wave * dh / 2.0f), theta_v = asind_sp(wave * dv / 2.0f);
    const float phi = acosd_sp(dot(h, cell.GR * hv) / (dh * dv));
    const Vec3 h_o = observed(dh, theta_h, omega);
    // Here omega belongs to h, and hv is placed ahead of it by phi: the in-plane angles are omega
    // - theta_h and omega - theta_h + phi.
    const Vec3 hv_o = observed(dv, theta_v, omega + phi - theta_h + theta_v);
    int ierr = 0;
    UB_From_Vector_Pairs(cell.BL_M, h, hv, h_o, hv_o, ub, ierr);
    if (ierr != 0) {
        ok = false;
        mess = "Error in the calculation of UB-matrix ";
    }
}

} // namespace lkrn_sxtal_geometry
