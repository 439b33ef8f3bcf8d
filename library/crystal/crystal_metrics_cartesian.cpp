// Cartesian components of crystal vectors, rotations, and the derivatives of
// the orthogonalisation matrix with respect to the cell parameters.
#include "library/crystal/crystal_metrics.h"

#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_crystal_metrics {

using lkrn_math_general::cosd;
using lkrn_math_general::sind;

// "d" and "r" end in the frame of Cr_Orth_cel, "bl" and "bld" in that of BL_M. The metric in "r"
// and "bld" first changes the components to the other basis: with right angles and a = 2, "r" on
// (1, 0, 0) gives 0.25 along a, then a length of 0.5, which is a*.
Vec3 cart_vector(std::string_view code, const Vec3 &v, const Cell_Type &Cell) {
    const std::string_view c = lkrn_text::trim_right(code);
    if (c == "d" || c == "D")
        return Cell.Cr_Orth_cel * v;
    if (c == "r" || c == "R")
        return Cell.Cr_Orth_cel * (Cell.GR * v);
    if (c == "bl" || c == "BL")
        return Cell.BL_M * v;
    if (c == "bld" || c == "BLD")
        return Cell.BL_M * (Cell.GD * v);
    return Vec3{};
}

Vec3 cart_u_vector(std::string_view code, const Vec3 &v, const Cell_Type &Cell) {
    Vec3 u = cart_vector(code, v, Cell);
    const float len = std::sqrt(lkrn_vec3::dot(u, u));
    // A null vector, including the one from an unknown code, is returned as zeros instead of being
    // divided by zero.
    if (len > 0.0f)
        u = u / len;
    return u;
}

// The axis-angle formula (1 - c) u u^T + c I + s [u]x, with phi in degrees. With a cell, U is
// given on the direct axes and the matrix acts in the frame of Cr_Orth_cel; without one U is
// already Cartesian. Axis (0, 0, 1) and phi = 90 turn x into y.
Mat3 rot_matrix(const Vec3 &U, float phi, const std::optional<Cell_Type> &celda) {
    Vec3 u = celda ? celda->Cr_Orth_cel * U : U;
    const float len = std::sqrt(lkrn_vec3::dot(u, u));
    // Below the smallest normal float there is no usable direction, so z is taken as the axis.
    if (len < 1.1754944E-38f)
        u = Vec3{0.0f, 0.0f, 1.0f};
    else
        u = u / len;
    const float c = cosd(phi), s = sind(phi);
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = (1.0f - c) * u[i] * u[j] + (i == j ? c : 0.0f);
    // The antisymmetric part; flipping these signs would reverse the sense of rotation.
    r(0, 1) -= s * u[2];
    r(0, 2) += s * u[1];
    r(1, 0) += s * u[2];
    r(1, 2) -= s * u[0];
    r(2, 0) -= s * u[1];
    r(2, 1) += s * u[0];
    return r;
}

// Differentiates the matrix of get_cryst_orthog_matrix by hand, so a change of frame there must be
// repeated here. The frame follows the cartype argument, not cellp.CartType. Angle derivatives are
// per radian and need a factor pi/180 for steps in degrees.
void get_deriv_orth_cell(const Cell_Type &cellp, Orth_Derivatives &de_Orthcell,
                         std::optional<char> cartype) {
    const float a = cellp.cell[0], b = cellp.cell[1], c = cellp.cell[2];
    const Vec3 &ang = cellp.ang;
    const float ca = cosd(ang[0]), cb = cosd(ang[1]), cg = cosd(ang[2]);
    const float sa = sind(ang[0]), sb = sind(ang[1]), sg = sind(ang[2]);
    for (Mat3 &m : de_Orthcell)
        m = Mat3{};
    // d[k](i, j): k = a, b, c, alpha, beta, gamma
    auto &d = de_Orthcell;
    if (cartype && (*cartype == 'A' || *cartype == 'a')) {
        // h and q are the y and z components of c divided by its length, and h^2 + q^2 =
        // sin^2(beta).
        const float h = (ca - cb * cg) / sg;
        const float q = std::sqrt(sb * sb - h * h);
        const float dh[3] = {-sa / sg, sb * cg / sg, (cb - ca * cg) / (sg * sg)};
        float dq[3];
        // From q^2 = sin^2(beta) - h^2; the first term exists only for beta, which is x == 1. q
        // must not be zero, so the cell has to span a volume.
        for (int x = 0; x < 3; ++x)
            dq[x] = ((x == 1 ? sb * cb : 0.0f) - h * dh[x]) / q;
        d[0](0, 0) = 1.0f;
        d[1](0, 1) = cg;
        d[1](1, 1) = sg;
        d[2](0, 2) = cb;
        d[2](1, 2) = h;
        d[2](2, 2) = q;
        d[3](1, 2) = c * dh[0];
        d[3](2, 2) = c * dq[0];
        d[4](0, 2) = -c * sb;
        d[4](1, 2) = c * dh[1];
        d[4](2, 2) = c * dq[1];
        d[5](0, 1) = -b * sg;
        d[5](1, 1) = b * cg;
        d[5](1, 2) = c * dh[2];
        d[5](2, 2) = c * dq[2];
    } else {
        // The counterpart for the other frame: f and g are the y and x components of a divided by
        // its length.
        const float f = (cg - ca * cb) / sa;
        const float g = std::sqrt(sb * sb - f * f);
        const float df[3] = {(cb - ca * cg) / (sa * sa), ca * sb / sa, -sg / sa};
        float dg[3];
        for (int x = 0; x < 3; ++x)
            dg[x] = ((x == 1 ? sb * cb : 0.0f) - f * df[x]) / g;
        d[0](0, 0) = g;
        d[0](1, 0) = f;
        d[0](2, 0) = cb;
        d[1](1, 1) = sa;
        d[1](2, 1) = ca;
        d[2](2, 2) = 1.0f;
        d[3](0, 0) = a * dg[0];
        d[3](1, 0) = a * df[0];
        d[3](1, 1) = b * ca;
        d[3](2, 1) = -b * sa;
        d[4](0, 0) = a * dg[1];
        d[4](1, 0) = a * df[1];
        d[4](2, 0) = -a * sb;
        d[5](0, 0) = a * dg[2];
        d[5](1, 0) = a * df[2];
    }
}

} // namespace lkrn_crystal_metrics
