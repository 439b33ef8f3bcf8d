/*
 * Relates the azimuth psi, the turn about a scattering vector, to the angles omega, chi and phi,
 * and builds flat-cone settings and psi scans on that. Psi is measured between two orthonormal
 * triples made from the same vector and a reference direction, one in the crystal and one in the
 * laboratory. Psi_Of_Setting and Angles_From_Psi are inverses on these triples, and
 * Flat_Cone_Angles calls the first and then the second. The psi scan takes its own route through
 * the geometry module, whose error flag is shared state.
 */
#include "library/sxtal_geometry/sxtal_geometry.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/sxtal_geometry/sxtal_geometry_detail.h"

namespace lkrn_sxtal_geometry {

using detail::whole_turns;
using lkrn_math_general::acosd_sp;
using lkrn_math_general::asind_sp;
using lkrn_math_general::atan2d_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;
using lkrn_vec3::dot;

namespace {

Mat3 goniometer(float omega, float chi, float phi) {
    return Phi_Matrix(omega) * Chi_Matrix(chi) * Phi_Matrix(phi);
}

// The crystal and laboratory reference triples of z1 at a setting; ierr of the second.
void reference_triples(const Vec3 &h, const Vec3 &z1, float omega, float chi, float phi,
                       const Mat3 &m, Mat3 &tc, Mat3 &to, int &ierr) {
    // Copies, because Orthonormal_Triple overwrites both vectors it is given.
    Vec3 z = z1;
    Vec3 l = Z4_From_Z1(z, omega, chi, phi);
    // Both start at zero so that a null h, which leaves them unwritten, makes the triples below
    // fail and ierr come out as -1.
    Vec3 ref{}, zref{};
    Psi_Reference_Vector(h, m, ref, zref, ierr);
    Orthonormal_Triple(z, ref, tc, ierr);
    Orthonormal_Triple(l, zref, to, ierr);
}

} // namespace

void Psi_Reference_Vector(const Vec3 &h, const Mat3 &m, Vec3 &ref, Vec3 &zref, int &ierr) {
    if (std::abs(h[0]) + std::abs(h[1]) + std::abs(h[2]) < 0.0001f) {
        ierr = -1;
        return;
    }
    ierr = 0;
    const Vec3 x = lkrn_math_3d::cross_product_sp(h, Vec3{0.0f, 0.0f, 1.0f});
    const bool along_c = std::abs(x[0]) + std::abs(x[1]) + std::abs(x[2]) <= 0.0001f;
    // The reference is the third reciprocal axis unless h is parallel to it, when no plane would
    // be defined. So h = (1, 0, 0) uses (0, 0, 1), and h = (0, 0, 2) has a null cross product and
    // uses (0, 1, 0).
    const Vec3 w = along_c ? Vec3{0.0f, 1.0f, 0.0f} : Vec3{0.0f, 0.0f, 1.0f};
    ref = m * w;
    zref = Vec3{0.0f, 0.0f, 1.0f};
}

void Psi_Of_Setting(const Vec3 &h, const Vec3 &z1, float omega, float chi, float phi, const Mat3 &m,
                    float &psi, int &ierr) {
    Mat3 tc{}, to{};
    reference_triples(h, z1, omega, chi, phi, m, tc, to, ierr);
    if (ierr != 0)
        return;
    // The goniometer carries the first crystal axis onto the first laboratory axis, so q is a pure
    // turn about that axis and has the form of Psi_Matrix: q(1, 2) is -sin(psi) and q(1, 1) is
    // cos(psi).
    const Mat3 q = transpose(to) * goniometer(omega, chi, phi) * tc;
    psi = atan2d_sp(-q(1, 2), q(1, 1));
}

// omega, chi and phi are read before they are written: the incoming setting fixes the laboratory
// direction that the vector must keep while psi changes.
void Angles_From_Psi(const Vec3 &h, const Vec3 &z1, float psi, const Mat3 &m, float &omega,
                     float &chi, float &phi, int &ierr) {
    Mat3 tc{}, to{};
    reference_triples(h, z1, omega, chi, phi, m, tc, to, ierr);
    if (ierr != 0)
        return;
    const Mat3 tp = tc * transpose(Psi_Matrix(psi));
    const Mat3 r = to * transpose(tp);
    // r is the product Phi(omega) Chi(chi) Phi(phi), whose last column is (cos(omega) sin(chi),
    // -sin(omega) sin(chi), cos(chi)). The positive root picks the solution with chi between 0 and
    // 180.
    if (std::abs(r(2, 2)) < 1.0f) {
        const float o = atan2d_sp(-r(1, 2), r(0, 2));
        const float c = atan2d_sp(std::sqrt(r(0, 2) * r(0, 2) + r(1, 2) * r(1, 2)), r(2, 2));
        const float p = atan2d_sp(-r(2, 1), -r(2, 0));
        omega = o;
        chi = c;
        phi = p;
        return;
    }
    // chi at 0 or 180: only omega + phi (or omega - phi) is fixed; omega is taken from
    // the laboratory vector.
    Vec3 zn = z1;
    int iu = 0;
    Unit_Vector(zn, iu);
    const Vec3 l = Z4_From_Z1(zn, omega, chi, phi);
    const float o = atan2d_sp(-l[1], l[0]) + 90.0f;
    // r(0, 1) and r(1, 1) give omega + phi at chi = 0 but omega - phi at 180, hence the sign. With
    // an angle of 70 and o = 30, phi is 40 in the first case and -40 in the second.
    const float s = r(2, 2) >= 0.0f ? 1.0f : -1.0f;
    omega = o;
    chi = r(2, 2) > 0.0f ? 0.0f : 180.0f;
    phi = whole_turns((atan2d_sp(r(0, 1), r(1, 1)) - o) * s);
}

void Flat_Cone_Angles(float wave, const Vec3 &z1, const Mat3 &ub, Vec3 &uvw, float &psi, float &chi,
                      float &phi, float &mu, float &omega, float &nu, int &ierr) {
    auto fail = [&](int code) {
        ierr = code;
        psi = chi = phi = mu = omega = nu = 0.0f;
    };
    // uvw is a direct-lattice axis, so the inverse transpose of ub takes it to the Cartesian
    // crystal frame.
    Vec3 e = lkrn_math_3d::invert_sp(transpose(ub)) * uvw;
    int iu = 0;
    Unit_Vector(e, iu);
    if (iu != 0)
        return fail(-1);
    // d is the height of the reciprocal plane through z1 along the axis. The axis is reversed to
    // keep it positive, and the caller's uvw changes with it.
    float d = dot(e, z1);
    if (d < 0.0f) {
        e = -e;
        uvw = -uvw;
        d = -d;
    }
    const float zn = detail::norm(z1);
    if (zn <= 0.0001f)
        return fail(1);
    const float s = wave * zn / 2.0f;
    if (std::abs(s) > 1.0f)
        return fail(2);
    ierr = 0;
    const float theta = asind_sp(s);
    const float t = wave * d;
    if (t > 1.0f)
        return fail(-1);
    // sin(mu) = wave * d has two solutions, and the one past 90 degrees is taken when 2 theta
    // exceeds 90: t = 0.5 gives 30 or 150. nu then follows from cos(2 theta) = cos(mu) cos(nu),
    // skipped at t = 1 where cos(mu) is zero.
    mu = std::abs(theta) <= 45.0f ? asind_sp(t) : 180.0f - asind_sp(t);
    if (t < 1.0f) {
        const float c = cosd_sp(2.0f * theta) / cosd_sp(mu);
        if (std::abs(c) > 1.0f)
            return fail(-2);
        nu = acosd_sp(c);
    } else {
        nu = 0.0f;
    }
    Chi_Phi_Of_Vector(e, chi, phi);
    const float omega0 = mu;
    omega = omega0;
    float psi0 = 0.0f;
    Psi_Of_Setting(uvw, e, omega0, chi, phi, ub, psi0, ierr);
    if (ierr != 0)
        return fail(ierr);
    const Vec3 z3 = Z3_From_Z1(z1, chi, phi);
    const float a1 = atan2d_sp(z3[2], z3[1]);
    const Vec3 w = transpose(Phi_Matrix(omega0)) * Z4_From_Gamma_Nu(wave, mu, nu);
    const float a2 = atan2d_sp(w[2], w[1]);
    // a1 is where z1 stands around the first axis at this setting and a2 where diffraction needs
    // it; the difference is added to the azimuth psi0 the setting already has.
    psi = whole_turns(a2 + psi0 - a1);
    Angles_From_Psi(uvw, e, psi, ub, omega, chi, phi, ierr);
    if (ierr != 0)
        fail(ierr);
}

void Psi_Scan_Settings(const Vec3 &z1, float a, float psi1, float psi2, int n,
                       const Dense_Matrix<float> &limits, std::span<float> psi,
                       std::span<float> omega, std::span<float> chi, std::span<float> phi,
                       std::span<bool> ok, Mat3 *rot) {
    std::fill(psi.begin(), psi.end(), 0.0f);
    std::fill(omega.begin(), omega.end(), 0.0f);
    std::fill(chi.begin(), chi.end(), 0.0f);
    std::fill(phi.begin(), phi.end(), 0.0f);
    std::fill(ok.begin(), ok.end(), false);
    // One step gives the one setting at psi1 (the step would be 0/0).
    const float step = n > 1 ? (psi2 - psi1) / static_cast<float>(n - 1) : 0.0f;
    const Vec3 u{0.0f, sind_sp(a), cosd_sp(a)};
    Mat3 r0{};
    lkrn_geometry::Rot_Matrix_Between_Vectors(z1, u, r0);
    if (rot)
        *rot = r0;
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), psi.size(),
                                        omega.size(), chi.size(), phi.size(), ok.size()});
    for (std::size_t i = 0; i < count; ++i) {
        const float p = psi1 + static_cast<float>(i) * step;
        const Mat3 t = lkrn_crystal_metrics::rot_matrix(u, p) * r0;
        float w = 0.0f, c = 0.0f, f = 0.0f;
        // The flag is never cleared by the decomposition: clear it so that this step's
        // verdict is its own.
        lkrn_geometry::init_err_geom();
        lkrn_geometry::Get_OmegaChiPhi(t, w, c, f, "D");
        if (lkrn_geometry::ERR_Geom) {
            lkrn_runtime::write_unit(6, "(a)",
                                     {lkrn_text::trim_right(lkrn_geometry::ERR_Geom_Mess)});
            continue;
        }
        const float first[3] = {w, c, f};
        if (lkrn_math_general::in_limits_sp(3, limits, first)) {
            omega[i] = w;
            chi[i] = c;
            phi[i] = f;
            psi[i] = p;
            ok[i] = true;
            continue;
        }
        // (omega + 180, -chi, phi + 180) is the same rotation. The limits are tested on reduced
        // angles but the unreduced ones are stored: w = 100 is tested as -80 and stored as 280.
        const float other[3] = {Angle_In_180(w + 180.0f), Angle_In_180(-c),
                                Angle_In_180(f + 180.0f)};
        if (lkrn_math_general::in_limits_sp(3, limits, other)) {
            omega[i] = w + 180.0f;
            chi[i] = -c;
            phi[i] = f + 180.0f;
            psi[i] = p;
            ok[i] = true;
            continue;
        }
        // Neither setting is within the limits: the first is still stored, with ok false and psi
        // left at 0.
        omega[i] = w;
        chi[i] = c;
        phi[i] = f;
    }
}

} // namespace lkrn_sxtal_geometry
