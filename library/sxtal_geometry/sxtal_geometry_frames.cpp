/*
 * Moves scattering vectors between the crystal frame z1 and the laboratory frame z4, and derives
 * spacings and Bragg angles from them. The forward chain applies phi, then chi, then omega, giving
 * z2, z3 and z4 in turn; the way back applies the transposes in reverse order, a transpose being
 * the inverse of a rotation. The functions keep no state, and those that can fail report through
 * ierr.
 */
#include "library/sxtal_geometry/sxtal_geometry.h"

#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/sxtal_geometry/sxtal_geometry_detail.h"

namespace lkrn_sxtal_geometry {

using lkrn_math_general::asind_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;
using lkrn_vec3::dot;

// Rotation about the third axis, used for omega as well as phi. Its sense matters to the angle
// extraction elsewhere: at 90 degrees it takes (1, 0, 0) to (0, -1, 0).
Mat3 Phi_Matrix(float a) {
    const float c = cosd_sp(a), s = sind_sp(a);
    return Mat3::from_rows({c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f});
}

Mat3 Chi_Matrix(float a) {
    const float c = cosd_sp(a), s = sind_sp(a);
    return Mat3::from_rows({c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c});
}

Mat3 Psi_Matrix(float a) {
    const float c = cosd_sp(a), s = sind_sp(a);
    return Mat3::from_rows({1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c});
}

Vec3 Z2_From_Z1(const Vec3 &z1, float phi) {
    return Phi_Matrix(phi) * z1;
}

Vec3 Z1_From_Z2(const Vec3 &z2, float phi) {
    return transpose(Phi_Matrix(phi)) * z2;
}

Vec3 Z3_From_Z1(const Vec3 &z1, float chi, float phi) {
    return Chi_Matrix(chi) * (Phi_Matrix(phi) * z1);
}

Vec3 Z1_From_Z3(const Vec3 &z3, float chi, float phi) {
    return transpose(Phi_Matrix(phi)) * (transpose(Chi_Matrix(chi)) * z3);
}

Vec3 Z4_From_Z1(const Vec3 &z1, float omega, float chi, float phi) {
    return Phi_Matrix(omega) * Z3_From_Z1(z1, chi, phi);
}

Vec3 Z1_From_Z4(const Vec3 &z4, float omega, float chi, float phi) {
    return Z1_From_Z3(transpose(Phi_Matrix(omega)) * z4, chi, phi);
}

// Difference of the scattered and incident unit vectors, the beam running along the second axis,
// divided by the wavelength. At gamma = 90, nu = 0 and wave = 1 it is (1, -1, 0), whose length
// 1.414 equals 2 sin(45) / wave.
Vec3 Z4_From_Gamma_Nu(float wave, float gamma, float nu) {
    const float cn = cosd_sp(nu);
    return Vec3{sind_sp(gamma) * cn, cosd_sp(gamma) * cn - 1.0f, sind_sp(nu)} / wave;
}

Vec3 Z1_From_Angles(float wave, float tth, float omega, float chi, float phi) {
    const Vec3 z4{sind_sp(tth) / wave, (cosd_sp(tth) - 1.0f) / wave, 0.0f};
    return Z1_From_Z3(transpose(Phi_Matrix(omega)) * z4, chi, phi);
}

// The product in Z1_From_Angles multiplied out, with ds the vector's length. Since a is the
// departure of omega from theta, the sa terms vanish in the bisecting position, omega = theta.
Vec3 Z1_From_Four_Circle(float wave, float tth, float omega, float chi, float phi) {
    const float theta = tth / 2.0f;
    const float ds = 2.0f * sind_sp(theta) / wave;
    const float a = omega - theta;
    const float ca = cosd_sp(a), sa = sind_sp(a), cc = cosd_sp(chi), sc = sind_sp(chi);
    const float cp = cosd_sp(phi), sp = sind_sp(phi);
    return Vec3{ds * (cp * cc * ca - sa * sp), ds * (sp * cc * ca + sa * cp), ds * ca * sc};
}

Vec3 Z1_From_Normal_Beam(float wave, float gamma, float omega, float nu) {
    return transpose(Phi_Matrix(omega)) * Z4_From_Gamma_Nu(wave, gamma, nu);
}

Vec3 Z1_From_Normal_Beam_Chi_Phi(float wave, float chi, float phi, float gamma, float omega,
                                 float nu) {
    return Z1_From_Z3(Z1_From_Normal_Beam(wave, gamma, omega, nu), chi, phi);
}

void D_Spacing_From_Z(float wave, const Vec3 &z, float &ds, float &theta, int &ierr) {
    const float zn = detail::norm(z);
    if (zn <= 0.0001f) {
        ierr = 1;
        ds = 0.0f;
        theta = 0.0f;
        return;
    }
    // ds is the spacing 1 / |z|, and it stays valid when ierr is 2, where the wavelength is too
    // long for the reflection to diffract. For wave = 1 and |z| = 0.5, ds = 2 and sin(theta) =
    // 0.25.
    ds = 1.0f / zn;
    const float s = wave * zn / 2.0f;
    if (std::abs(s) <= 1.0f) {
        ierr = 0;
        theta = asind_sp(s);
    } else {
        ierr = 2;
        theta = 0.0f;
    }
}

void D_Spacing_From_Cell(float wave, const Vec3 &h, const std::array<float, 6> &cell, float &ds,
                         float &theta, int &ierr) {
    const float x = h[0] / cell[0], y = h[1] / cell[1], z = h[2] / cell[2];
    const float ca = cosd_sp(cell[3]), cb = cosd_sp(cell[4]), cg = cosd_sp(cell[5]);
    const float d = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    if (d == 0.0f) {
        ierr = -1;
        ds = 0.0f;
        theta = 0.0f;
        return;
    }
    // q is 1 / d squared in the general triclinic form. With right angles the cross terms drop
    // out: cell[0] = 4 and h = (2, 0, 0) give x = 0.5, q = 0.25 and ds = 2. The cell lengths must
    // not be zero.
    const float q = (x * x * (1.0f - ca * ca) + y * y * (1.0f - cb * cb) +
                     z * z * (1.0f - cg * cg) + 2.0f * x * y * (ca * cb - cg) +
                     2.0f * x * z * (ca * cg - cb) + 2.0f * y * z * (cb * cg - ca)) /
                    d;
    if (q <= 0.0f) {
        // h = 0 ends here; ds then carries q itself, not a spacing.
        ds = q;
        ierr = 1;
        theta = 0.0f;
        return;
    }
    ds = 1.0f / std::sqrt(q);
    const float s = wave / (2.0f * ds);
    if (std::abs(s) > 1.0f) {
        ierr = 2;
        theta = 0.0f;
        return;
    }
    // Written on success too: a caller reusing its variable must not see an old failure.
    ierr = 0;
    theta = asind_sp(s);
}

float Angle_In_180(float x) {
    // fmod is exact, as the steps of 360 were, and ends for any angle; an infinite one has
    // no reduced value and comes back as NaN.
    if (x > 180.0f || x < -180.0f) {
        x = std::fmod(x, 360.0f);
        // fmod keeps the sign of x, so one correction is enough: 190 becomes -170, while 540
        // becomes 180 and stays there.
        if (x > 180.0f)
            x -= 360.0f;
        else if (x < -180.0f)
            x += 360.0f;
    }
    return x;
}

void Unit_Vector(Vec3 &v, int &ierr) {
    const float n = dot(v, v);
    if (n > 0.0f) {
        v = v / std::sqrt(n);
        ierr = 0;
    } else {
        // A null vector is left unchanged.
        ierr = -1;
    }
}

} // namespace lkrn_sxtal_geometry
