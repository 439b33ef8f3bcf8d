/*
 * Finds the instrument angles that bring a reciprocal vector into diffraction, for four-circle,
 * normal-beam and lifted-detector settings, and converts between the first two. The solvers given
 * a wavelength and a vector or indices take theta from sin theta = wave |z| / 2, give up when that
 * exceeds 1, and then solve the rotations in closed form. The white-beam routine goes the other
 * way and derives the wavelength from the vector. Only Angles_From_Hkl reads shared state, the
 * current orientation and instrument, and only when it lacks an argument. What the outputs hold
 * after a failure differs between routines, so ierr has to be tested first.
 */
#include "library/sxtal_geometry/sxtal_geometry.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/sxtal_geometry/sxtal_geometry_detail.h"

namespace lkrn_sxtal_geometry {

using detail::sign_of;
using detail::whole_turns;
using lkrn_math_general::acosd_sp;
using lkrn_math_general::asind_sp;
using lkrn_math_general::atan2d_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;

namespace {

// Once -360 above 180, then once +360 below -180.
float once_into_180(float x) {
    // One step is enough for the callers' sums, which stay between -180 and 360: 350 becomes -10.
    if (x > 180.0f)
        x -= 360.0f;
    if (x < -180.0f)
        x += 360.0f;
    return x;
}

} // namespace

void Chi_Phi_Of_Vector(const Vec3 &z, float &chi, float &phi) {
    if (z[0] != 0.0f || z[1] != 0.0f) {
        phi = atan2d_sp(z[1], z[0]);
        // The second argument is never negative, so chi stays within -90 to 90; (1, 0, 1) gives
        // phi 0 and chi 45.
        chi = atan2d_sp(z[2], std::sqrt(z[0] * z[0] + z[1] * z[1]));
    } else {
        phi = 0.0f;
        chi = z[2] >= 0.0f ? 90.0f : -90.0f;
    }
}

void Bisecting_Angles(float wave, const Vec3 &z1, float &tth, float &omega, float &chi, float &phi,
                      int &ierr) {
    // A null vector comes back with chi 90 here; the length test below replaces that by zeros.
    Chi_Phi_Of_Vector(z1, chi, phi);
    const float zn = detail::norm(z1);
    if (zn <= 0.0001f) {
        ierr = 1;
        tth = omega = chi = phi = 0.0f;
        return;
    }
    // With |z| = 1/d this is Bragg's law: wave 1.5 and d = 2 give 0.375, theta 22.02.
    const float s = wave * zn / 2.0f;
    if (std::abs(s) > 1.0f) {
        ierr = 2;
        tth = omega = chi = phi = 0.0f;
        return;
    }
    ierr = 0;
    omega = asind_sp(s);
    tth = 2.0f * omega;
}

void Angles_From_Hkl(const Vec3 &h, float &tth, float &omega, float &chi, float &phi, int &ierr,
                     std::optional<float> wave, std::optional<Mat3> ub, std::optional<int> mode) {
    float w = 0.0f, tth_lo = 0.0f, tth_hi = 0.0f, chi_hi = 0.0f;
    Mat3 m{};
    int md = 0;
    // A wave or ub given without the other two arguments is ignored, not combined with the current
    // values; a mode given alone still counts.
    if (wave && ub && mode) {
        w = *wave;
        m = *ub;
        md = *mode;
        tth_lo = 0.0f;
        tth_hi = 180.0f;
        chi_hi = md == 2 ? 200.0f : 170.0f;
    } else {
        const auto &orient = lkrn_raw_data::Current_Orient;
        const auto &instr = lkrn_raw_data::Current_Instrm;
        w = orient.wave;
        m = orient.ub;
        tth_lo = instr.ang_limits[0][0];
        tth_hi = instr.ang_limits[0][1];
        chi_hi = instr.ang_limits[2][1];
        md = mode ? *mode : instr.geom_code;
    }
    const Vec3 z = m * h;
    const float s = w * detail::norm(z) / 2.0f;
    // The four angles keep the caller's values on this failure.
    if (std::abs(s) > 1.0f) {
        ierr = 1;
        return;
    }
    ierr = 0;
    const float theta = asind_sp(s);
    omega = theta;
    tth = 2.0f * theta;
    // On this failure tth and omega are already the new ones, while chi and phi are still the
    // caller's.
    if (tth < tth_lo || tth > tth_hi) {
        ierr = 1;
        return;
    }
    const float rho = std::sqrt(z[0] * z[0] + z[1] * z[1]);
    switch (md) {
    case 1:
    case 2: {
        float p = atan2d_sp(z[1], z[0]);
        float c = atan2d_sp(z[2], rho);
        // Turning phi by 180 and replacing chi by 180 - chi points the same vector in the same
        // direction.
        if (md == 2) {
            p += 180.0f;
            c = 180.0f - c;
        }
        p = once_into_180(p);
        c = once_into_180(c);
        // Lets chi run past 180 where the upper limit allows it. In mode 2 with limit 200, an
        // elevation of -10 gives 190, folded to -170; that is below -160, so it returns to 190.
        if (chi_hi > 180.0f && c >= -180.0f && c < chi_hi - 360.0f)
            c += 360.0f;
        phi = p;
        chi = c;
        break;
    }
    case 3:
        // With chi at -90 the elevation of z adds to 90 + theta (the sign that brings the
        // vector onto the bisecting direction; subtracting it gives the chi = +90 branch).
        chi = -90.0f;
        // phi brings the vector to +y and chi = -90 then lays it in the equatorial plane as (-z,
        // rho, 0); omega turns it from there to -theta.
        phi = -atan2d_sp(z[0], z[1]);
        omega = theta + 90.0f + atan2d_sp(z[2], rho);
        break;
    case 4:
        chi = 90.0f;
        // The mirror case: phi brings the vector to -y, and chi = +90 lays it down as (z, -rho,
        // 0).
        phi = atan2d_sp(z[0], -z[1]);
        omega = theta + atan2d_sp(-rho, z[2]);
        break;
    // chi and phi stay as the caller passed them, with omega at theta and ierr 0.
    default:
        break;
    }
}

void Normal_Beam_Angles(float wave, const Vec3 &z3, float &gamma, float &omega, float &nu,
                        int &ierr) {
    const float zn = detail::norm(z3);
    if (zn <= 0.0001f) {
        ierr = 1;
        gamma = omega = nu = 0.0f;
        return;
    }
    const float s = wave * zn / 2.0f;
    if (std::abs(s) > 1.0f) {
        ierr = 2;
        gamma = omega = nu = 0.0f;
        return;
    }
    ierr = 0;
    const float theta = asind_sp(s);
    // Cleared before the next two tests, so that ierr -1 and -2 also leave zeros.
    gamma = omega = nu = 0.0f;
    const float rho = std::sqrt(z3[0] * z3[0] + z3[1] * z3[1]);
    if (rho <= 1.0E-10f) {
        ierr = -1;
        return;
    }
    const float st = sind_sp(theta);
    // Omega must bring the y component to -2 sin^2(theta) / wave; a is that depth as a fraction of
    // rho, and above 1 no rotation reaches it.
    const float a = 2.0f * st * st / (wave * rho);
    if (a > 1.0f) {
        ierr = -2;
        return;
    }
    const float psi = atan2d_sp(z3[1], -z3[0]);
    float w = -asind_sp(a) - psi;
    const Vec3 v = Phi_Matrix(w) * z3;
    // Two omegas give the right y. The one with positive x is needed, because gamma comes from an
    // arc cosine and is never negative. For z3 = (0.5, 0, 0) and wave 1, w goes from -194.48 to
    // -345.52, the same as 14.48.
    if (v[0] <= 0.0f)
        w -= 2.0f * atan2d_sp(-v[0], -v[1]);
    omega = whole_turns(w);
    nu = asind_sp(wave * z3[2]);
    // Uses cos 2theta = cos gamma cos nu.
    gamma = acosd_sp(cosd_sp(2.0f * theta) / cosd_sp(nu));
}

void Normal_Beam_Angles_Chi_Phi(float wave, const Vec3 &z1, float chi, float phi, float &gamma,
                                float &omega, float &nu, int &ierr) {
    Normal_Beam_Angles(wave, Z3_From_Z1(z1, chi, phi), gamma, omega, nu, ierr);
}

void Normal_Beam_Angles_From_Hkl(float wave, const Mat3 &ub, const Vec3 &h, int &sense,
                                 std::span<float> angles, int &ierr, std::optional<Vec3> offsets,
                                 std::optional<int> nu_sign) {
    std::fill(angles.begin(), angles.end(), 0.0f);
    const float f = nu_sign ? static_cast<float>(*nu_sign) : 1.0f;
    if (sense == 0)
        sense = 1;
    // A factor on the angles and not just a sign, so sense has to be 1 or -1.
    const float n = static_cast<float>(sense);
    const Vec3 z = ub * h;
    const float rho2 = z[0] * z[0] + z[1] * z[1];
    const float zn = detail::norm(z);
    if (zn < 1.0E-6f) {
        ierr = 4;
        return;
    }
    const float s = wave * zn / 2.0f;
    if (std::abs(s) > 1.0f) {
        ierr = 1;
        return;
    }
    ierr = 0;
    const float theta = asind_sp(s);
    const float t = z[2] * f * wave;
    // Written as a negated condition so that a NaN, which passes the Bragg test above, also ends
    // here.
    if (!(std::abs(t) <= 1.0f && rho2 >= 1.0E-5f)) {
        ierr = 2;
        return;
    }
    const float c = std::sqrt(1.0f - t * t);
    // Cosine rule in the horizontal plane, with sides 1, cos nu and wave rho. Wave 1 and z = (0.5,
    // 0, 0) give 0.875, gamma 28.96. The sign of nu does not matter here, as only its square
    // enters.
    const float cg = ((1.0f - wave * wave * rho2) + c * c) / (2.0f * c);
    if (std::abs(cg) > 1.0f) {
        ierr = 3;
        return;
    }
    // The sense signs sin(gamma) once: a = c sin(gamma), and omega solves
    // Omega(omega) (z1, z2) = (a, c cos(gamma) - 1) / wave for either sense.
    const float a = n * c * std::sqrt(1.0f - cg * cg);
    const float b = 1.0f - c * cg;
    // x and y are proportional to the cosine and sine of the angle from the target direction (a,
    // -b) to z, which is omega.
    const float x = z[0] * a - z[1] * b;
    const float y = z[1] * a + z[0] * b;
    angles[0] = n * acosd_sp(cg);
    angles[1] = atan2d_sp(y, x);
    angles[2] = asind_sp(t);
    angles[3] = n * theta;
    // The offsets go to gamma, omega and nu; theta stays the true Bragg angle.
    if (offsets)
        for (int i = 0; i < 3; ++i)
            angles[static_cast<std::size_t>(i)] += (*offsets)[static_cast<std::size_t>(i)];
}

void Fixed_Nu_Angles(float wave, const Vec3 &z1, float nu, float &chi, float &phi, float &gamma,
                     float &omega, int &ierr) {
    float chi_v = 0.0f;
    const float rho = std::sqrt(z1[0] * z1[0] + z1[1] * z1[1]);
    if (z1[0] != 0.0f || z1[1] != 0.0f) {
        ierr = 0;
        phi = atan2d_sp(z1[1], z1[0]);
        chi_v = atan2d_sp(z1[2], rho);
    } else {
        phi = 0.0f;
        chi_v = z1[2] >= 0.0f ? 90.0f : -90.0f;
    }
    const float zn = detail::norm(z1);
    const float s = wave * zn / 2.0f;
    if (zn <= 0.0001f || std::abs(s) > 1.0f) {
        ierr = zn <= 0.0001f ? 1 : 2;
        phi = chi = gamma = omega = 0.0f;
        return;
    }
    ierr = 0;
    const float theta = asind_sp(s);
    const float cn = cosd_sp(nu);
    if (std::abs(cn) > 0.0001f) {
        // No gamma exists when the arm is lifted beyond 2theta: 2theta 20 with nu 30 gives 1.085.
        const float c = cosd_sp(2.0f * theta) / cn;
        if (std::abs(c) > 1.0f) {
            ierr = -2;
            phi = chi = gamma = omega = 0.0f;
            return;
        }
        gamma = acosd_sp(c);
        const Vec3 z4 = Z4_From_Gamma_Nu(wave, gamma, nu);
        omega = atan2d_sp(-z4[1], z4[0]);
        // phi has put the vector in the xz plane at elevation chi_v; chi makes up the difference
        // to the elevation of z4, whose length is 2 sin(theta) / wave.
        chi = whole_turns(chi_v - asind_sp(wave * z4[2] / (2.0f * sind_sp(theta))));
        return;
    }
    // With the arm vertical cos 2theta must be 0, so only theta 45 diffracts, and gamma, which no
    // longer matters, is set to 90.
    if (theta > 44.99f && theta < 45.01f) {
        gamma = 90.0f;
        omega = 90.0f;
        chi = whole_turns(chi_v - 45.0f * sign_of(nu));
        return;
    }
    ierr = -1;
    phi = chi = gamma = omega = 0.0f;
}

void Laue_Wave_Gamma_Nu(const Vec3 &z4, float &wave, float &gamma, float &nu, int &ierr) {
    const float zz = lkrn_vec3::dot(z4, z4);
    if (-2.0f * z4[1] <= 0.0f || zz <= 0.0f) {
        wave = gamma = nu = 0.0f;
        ierr = 1;
        return;
    }
    // The diffracted beam must be as long as the incident one: (0.5, -0.5, 0) gives wave 2 and
    // gamma 90.
    wave = -2.0f * z4[1] / zz;
    const float sn = z4[2] * wave;
    // With this wavelength the sine exceeds 1 only by rounding; wave keeps its value on this
    // failure and on the one below.
    if (std::abs(sn) > 1.0f) {
        ierr = 1;
        gamma = nu = 0.0f;
        return;
    }
    // Written on success too, so that a reused variable does not keep an old failure.
    ierr = 0;
    if (std::abs(sn) < 1.0f) {
        nu = asind_sp(sn);
        const float cn = std::sqrt(1.0f - sn * sn);
        const float sg = z4[0] * wave / cn;
        if (std::abs(sg) > 1.0f) {
            ierr = 1;
            gamma = nu = 0.0f;
            return;
        }
        const float cg = (z4[1] * wave + 1.0f) / cn;
        gamma = atan2d_sp(sg, cg);
    } else {
        // The beam goes straight up or down, where gamma has no meaning.
        nu = 90.0f * sign_of(sn);
        gamma = 0.0f;
    }
}

void Four_Circle_To_Normal_Beam(const std::array<float, 4> &a4, std::array<float, 3> &anb,
                                int &ierr) {
    const float tth = a4[0], chi = a4[2], phi = a4[3];
    ierr = 0;
    const float s = sind_sp(tth / 2.0f);
    const float sn = 2.0f * sind_sp(chi) * s;
    if (std::abs(sn) > 1.0f) {
        // On ierr 1 the nu slot holds the sine that was out of range, and on ierr 2 the gamma slot
        // holds the cosine, not angles.
        ierr = 1;
        anb[2] = sn;
        return;
    }
    // The elevation of the scattering vector itself: a negative 2theta (detector on the other
    // side) turns the vector over, and with it the sign that chi alone would give nu.
    anb[2] = asind_sp(sn);
    const float cg = cosd_sp(tth) / cosd_sp(anb[2]);
    if (std::abs(cg) > 1.0f) {
        ierr = 2;
        anb[0] = cg;
        return;
    }
    anb[0] = acosd_sp(cg) * sign_of(tth);
    const float sv = sind_sp(anb[2]);
    const float c = 2.0f * s * s / std::sqrt(4.0f * s * s - sv * sv);
    if (std::abs(c) > 1.0f) {
        ierr = 3;
        return;
    }
    // acos(c) - 90 is -asin(c): 2theta 28.96 with chi = phi = 0 gives c = 0.25 and omega 14.48.
    anb[1] = phi - (acosd_sp(c) - 90.0f) * sign_of(tth);
}

std::array<float, 4> Normal_Beam_To_Four_Circle(const std::array<float, 3> &anb) {
    const float gamma = anb[0], omega_nb = anb[1], nu = anb[2];
    std::array<float, 4> a4{};
    a4[0] = acosd_sp(cosd_sp(gamma) * cosd_sp(nu)) * sign_of(gamma);
    a4[1] = a4[0] / 2.0f;
    // A divisor below, so gamma and nu must not both be 0; no error code reports it.
    const float s = sind_sp(a4[1]);
    const float sv = sind_sp(nu);
    // s carries the sign of gamma: on the other side of the beam chi and nu differ in sign.
    a4[2] = asind_sp(sv / (2.0f * s));
    // Undoes the omega step of Four_Circle_To_Normal_Beam, so the two formulas have to change
    // together.
    a4[3] = (acosd_sp(2.0f * s * s / std::sqrt(4.0f * s * s - sv * sv)) - 90.0f) * sign_of(gamma) +
            omega_nb;
    return a4;
}

} // namespace lkrn_sxtal_geometry
