// Oriented objects of finite size: spheroids of up to three shells, hollow
// cylinders and pairs of boxes, their per-cycle set-up and listing.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/form_factors/form_factors.h"
#include "engine/form_factors/form_factors_detail.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_form_factors {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;

constexpr int Listing_Unit = 7;
// The volume factor of a sphere, 4 pi / 3; the constant below is 4 pi / 4, that is pi, for the
// area of a circle.
constexpr float Four_Pi_Third = 4.1887903f;
constexpr float Pi_Cyl = 12.566371f / 4.0f;

// 2 J1(x) / x and its derivative, series near 0 where the quotients lose digits.
double jinc(double x) {
    // At x = 0 the quotient would be 0/0, while the series gives the limit 1. The first dropped
    // term, x^8/737280, is about 1.4e-14 at the switch point 0.1, far below float precision.
    if (std::abs(x) < 1.0e-1) {
        const double x2 = x * x;
        return 1.0 - x2 / 8.0 + x2 * x2 / 192.0 - x2 * x2 * x2 / 9216.0;
    }
    return 2.0 * lkrn_math_general::bessj1(static_cast<float>(x)) / x;
}
double djinc(double x) {
    if (std::abs(x) < 1.0e-1) {
        const double x2 = x * x;
        return x * (-0.25 + x2 / 48.0 - x2 * x2 / 1536.0);
    }
    // Follows from J1' = J0 - J1/x: the derivative of 2 J1/x is 2 J0/x - 4 J1/x^2, which is 2/x
    // times (J0 - jinc).
    return 2.0 / x * (lkrn_math_general::bessj0(static_cast<float>(x)) - jinc(x));
}

// Derivatives of F by the polar angle and azimuth of the scattering vector in the object frame.
// The shape functions fill them and angle_slots turns them into derivatives by the rotation
// angles. Spheroid and cylinder leave F_beta at 0, as they are symmetric about their axis.
struct Angle_Derivatives {
    float F_alpha = 0.0f, F_beta = 0.0f;
};

// Superposes three full spheroids with a common axis ratio, each weighted by its density and
// volume, so densities add where the bodies overlap. At Q = 0 a single one with R = 1, eps = 2 and
// density 1 gives 4.18879 * 2 = 8.378. A radius of 0 contributes nothing.
void ellipsoid(float Q, const std::array<float, 6> &p, float eps, const std::array<float, 3> &dens,
               float alpha, int deriv, float &F, Object_Slots &s, Angle_Derivatives &ad) {
    float sum = 0.0f, sum_e = 0.0f, sum_a = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) {
        const float R = p[i], D = dens[i];
        float Phi = 1.0f, dR = 0.0f, de = 0.0f, da = 0.0f;
        Spheroid_Shell_Factor(Phi, Q, R, eps, alpha, dR, de, da, deriv);
        const float R3 = R * R * R;
        sum += D * R3 * Phi;
        if (deriv != 0) {
            // The radius enters through the volume R^3 and through Phi, hence two terms. Slots 3
            // to 5 belong to the radii, 6 to eps and 9 to 11 to the densities.
            s[3 + i] = Four_Pi_Third * eps * D * (3.0f * R * R * Phi + R3 * dR);
            s[9 + i] = Four_Pi_Third * eps * R3 * Phi;
            sum_e += D * R3 * de;
            sum_a += D * R3 * da;
        }
    }
    F = Four_Pi_Third * eps * sum;
    if (deriv != 0) {
        // eps is both a factor in front of the sum and an argument of Phi, so the plain sum
        // appears beside its derivative.
        s[6] = Four_Pi_Third * (sum + eps * sum_e);
        ad.F_alpha = Four_Pi_Third * eps * sum_a;
    }
}

// F = pi H sinc(Q H cos a) (D1 Rint^2 L(Q Rint sin a) + D2 Rext^2 L(Q Rext sin a)),
// L(x) = 2 J1(x) / x: regular along the axis, across it and at Q = 0.
void cylinder(float Q, const std::array<float, 6> &p, const std::array<float, 3> &dens, float alpha,
              int deriv, float &F, Object_Slots &s, Angle_Derivatives &ad) {
    const double sa = std::sin(static_cast<double>(alpha)),
                 ca = std::cos(static_cast<double>(alpha));
    const double H = p[2], q = Q;
    const double y = q * H * ca, sy = detail::sinc(y);
    double sum = 0.0, sum_a = 0.0;
    std::array<double, 2> L{}, dL{}, Rr{p[0], p[1]};
    for (std::size_t i = 0; i < 2; ++i) {
        // The disc factor sees only the part of Q across the axis, Q sin(alpha). Its derivative by
        // alpha, q R cos(alpha), is the chain factor in sum_a.
        const double x = q * Rr[i] * sa;
        L[i] = jinc(x);
        dL[i] = djinc(x);
        sum += dens[i] * Rr[i] * Rr[i] * L[i];
        sum_a += dens[i] * Rr[i] * Rr[i] * dL[i] * q * Rr[i] * ca;
    }
    F = static_cast<float>(Pi_Cyl * H * sy * sum);
    if (deriv == 0)
        return;
    for (std::size_t i = 0; i < 2; ++i) {
        const double R = Rr[i];
        // The product rule on R^2 L(q R sin(alpha)). The form 2 R L + R^2 dL q sin(alpha) has no
        // division by R, so a zero inner radius is allowed.
        s[3 + i] = static_cast<float>(Pi_Cyl * H * sy * dens[i] *
                                      (2.0 * R * L[i] + R * R * dL[i] * q * sa));
        s[9 + i] = static_cast<float>(Pi_Cyl * H * sy * R * R * L[i]);
    }
    const double dsy = detail::dsinc(y);
    s[5] = static_cast<float>(Pi_Cyl * (sy + H * dsy * q * ca) * sum);
    ad.F_alpha = static_cast<float>(Pi_Cyl * H * (-dsy * q * H * sa * sum + sy * sum_a));
}

// Adds the amplitudes of two boxes with the same centre and axes, each times its density. The
// sizes p[0] to p[2] belong to the first box and p[3] to p[5] to the second.
void boxes(float Q, const std::array<float, 6> &p, const std::array<float, 3> &dens, float alpha,
           float beta, int deriv, float &F, Object_Slots &s, Angle_Derivatives &ad) {
    float B1 = 0, a1 = 0, b1 = 0, c1 = 0, al1 = 0, be1 = 0;
    float B2 = 0, a2 = 0, b2 = 0, c2 = 0, al2 = 0, be2 = 0;
    Box_Form_Factor(B1, Q, p[0], p[1], p[2], alpha, beta, a1, b1, c1, al1, be1, deriv);
    Box_Form_Factor(B2, Q, p[3], p[4], p[5], alpha, beta, a2, b2, c2, al2, be2, deriv);
    const float D1 = dens[0], D2 = dens[1];
    F = D1 * B1 + D2 * B2;
    if (deriv == 0)
        return;
    // The box derivatives carry no density yet, so each takes that of its own box. The derivative
    // by a density is the box amplitude itself.
    s[3] = D1 * a1;
    s[4] = D1 * b1;
    s[5] = D1 * c1;
    s[6] = D2 * a2;
    s[7] = D2 * b2;
    s[8] = D2 * c2;
    s[9] = B1;
    s[10] = B2;
    ad.F_alpha = D1 * al1 + D2 * al2;
    ad.F_beta = D1 * be1 + D2 * be2;
    // The azimuth in the object frame falls as chi grows.
    s[2] = -ad.F_beta;
}

// Slots 1 and 2 from dF/dalpha and dF/dbeta through v' = R^T w.
void angle_slots(const Vec3 &w, const Mat3 &R, const Mat3 &dRp, const Mat3 &dRt,
                 const Angle_Derivatives &ad, Object_Slots &s) {
    const float norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    // Written as a negation so that NaN is turned away as well. A zero vector has no direction,
    // and the angle slots then keep the zeros set by the caller.
    if (!(norm > 0.0f))
        return;
    const Vec3 u = w * (1.0f / norm);
    // A row vector times a matrix equals the transposed matrix times the column, so v is the
    // direction in object axes, and vp and vt are its changes with phi and theta.
    const Vec3 v = u * R, vp = u * dRp, vt = u * dRt;
    const float rho2 = v[0] * v[0] + v[1] * v[1];
    // On the object axis the azimuth is undefined and the divisions below would blow up. The limit
    // on the unit vector corresponds to about 1e-4 rad from the axis.
    if (!(rho2 > 1.0e-8f))
        return;
    const float rho = std::sqrt(rho2);
    auto slot = [&](const Vec3 &dv) {
        // For a unit vector cos(alpha) = v[2] and sin(alpha) = rho, which gives -dv[2]/rho; the
        // next line is the derivative of atan2(v[1], v[0]).
        const float da = -dv[2] / rho;
        const float db = (v[0] * dv[1] - v[1] * dv[0]) / rho2;
        return ad.F_alpha * da + ad.F_beta * db;
    };
    s[0] = slot(vp);
    s[1] = slot(vt);
}

void write_banner() {
    namespace rt = lkrn_runtime;
    rt::write_record(Listing_Unit, "");
    rt::write_record(Listing_Unit, std::string(33, ' ') + "Form factor option");
    rt::write_record(Listing_Unit, "");
    rt::write_record(Listing_Unit,
                     std::string(15, ' ') + "Shells, spheres and oriented objects of finite size");
    rt::write_record(Listing_Unit, std::string(15, ' ') + std::string(52, '='));
    rt::write_record(Listing_Unit, "");
}

// Prints the parameters straight from the atom table. The value list must follow the format field
// by field; theta is printed before phi, so position 27 stands ahead of 26. Another keyword prints
// nothing.
void write_description(int n, std::string_view key) {
    auto &at = t::Atom_Param_Table;
    auto v = [&](int pos) { return at.value(n, pos); };
    const std::string label = lkrn_text::fit(t::Atom(n), 6);
    if (key == "ELLI")
        lkrn_runtime::write_unit(
            Listing_Unit,
            "(/,' ==> ',A,'    ',3F8.5,/,'       R1=',F6.3,'   R2=',F6.3,'   R3=',F6.3,'   "
            "Exc.=',F7.3,/,'       Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'       "
            "D.sh1.=',F8.3,'   D.sh2=',F8.3,'   D.sh3=',F8.3)",
            {label, v(1), v(2), v(3), v(19), v(20), v(21), v(22), v(27), v(26), v(28), v(29), v(30),
             v(31)});
    else if (key == "CYLI")
        lkrn_runtime::write_unit(
            Listing_Unit,
            "(/,' ==> ',A,'    ',3F8.5,/,'         Rint.=',F7.3,'   Rext.=',F7.3,'   "
            "Height=',F7.3,/,'         Th.=',F6.3,'   Phi=',F6.3,'   Chi=',F6.3,/,'         "
            "D.Sh1=',F8.3,'   D.sh2=',F8.3)",
            {label, v(1), v(2), v(3), v(19), v(20), v(21), v(27), v(26), v(28), v(29), v(30)});
    else if (key == "PARA")
        lkrn_runtime::write_unit(
            Listing_Unit,
            "(/,' ==> ',A,'    ',3F8.5,/,'         XL1=',F6.3,'   YL1=',F6.3,'   ZL1=',F6.3,/,'"
            "         XL2=',F6.3,'   YL2=',F6.3,'   ZL2=',F6.3,/,'         Th.=',F6.3,'   "
            "Phi=',F6.3,'   Chi=',F6.3,/,'         D.Sh1=',F8.3,'   D.sh2=',F8.3)",
            {label, v(1), v(2), v(3), v(19), v(20), v(21), v(22), v(23), v(24), v(27), v(26), v(28),
             v(29), v(30)});
}

} // namespace

// Forms Rz(phi) Ry(theta) Rz(chi) with angles in radians. The third column is the object axis in
// the outer frame, (cos phi sin theta, sin phi sin theta, cos theta), and does not depend on chi.
// Either derivative pointer may be null.
Mat3 Object_Rotation(float phi, float theta, float chi, Mat3 *dphi, Mat3 *dtheta) {
    const float cp = std::cos(phi), sp = std::sin(phi), ct = std::cos(theta), st = std::sin(theta),
                cc = std::cos(chi), sc = std::sin(chi);
    using lkrn_vec3::Vec3;
    const Mat3 R = Mat3::from_rows(Vec3{cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st},
                                   Vec3{sp * ct * cc + cp * sc, cp * cc - sp * ct * sc, sp * st},
                                   Vec3{-st * cc, st * sc, ct});
    // A turn about z mixes only the first two rows: differentiating by phi turns row 0 into minus
    // row 1 and row 1 into row 0, while row 2 contains no phi.
    if (dphi != nullptr)
        *dphi = Mat3::from_rows(-R.row(1), R.row(0), Vec3{});
    if (dtheta != nullptr)
        *dtheta = Mat3::from_rows(Vec3{-cp * st * cc, cp * st * sc, cp * ct},
                                  Vec3{-sp * st * cc, sp * st * sc, sp * ct},
                                  Vec3{-ct * cc, ct * sc, -st});
    return R;
}

// Computes the amplitude of a homogeneous box centred at the origin, with a, b and c as half
// edges: for 1, 2 and 3 the value at Q = 0 is the volume, 8 * 6 = 48. The amplitude is a product
// of one sinc for each edge direction.
void Box_Form_Factor(float &F, float Q, float a, float b, float c, float alpha, float beta,
                     float &dFa, float &dFb, float &dFc, float &dFalpha, float &dFbeta, int deriv) {
    using detail::dsinc;
    using detail::sinc;
    const double q = Q, sa = std::sin(static_cast<double>(alpha)),
                 ca = std::cos(static_cast<double>(alpha)),
                 sb = std::sin(static_cast<double>(beta)), cb = std::cos(static_cast<double>(beta));
    const double u1 = q * a * sa * cb, u2 = q * b * sa * sb, u3 = q * c * ca;
    const double s1 = sinc(u1), s2 = sinc(u2), s3 = sinc(u3);
    const double V = 8.0 * static_cast<double>(a) * b * c;
    F = static_cast<float>(V * s1 * s2 * s3);
    // Cleared ahead of the early return, so the outputs are defined even when no derivatives are
    // requested.
    dFa = dFb = dFc = dFalpha = dFbeta = 0.0f;
    if (deriv == 0)
        return;
    // a sinc(q a t) equals sin(q a t)/(q t), whose derivative by a is cos(q a t). The edge
    // derivative thus needs neither dsinc nor a division, and stays finite for a = 0.
    dFa = static_cast<float>(8.0 * b * c * std::cos(u1) * s2 * s3);
    dFb = static_cast<float>(8.0 * a * c * s1 * std::cos(u2) * s3);
    dFc = static_cast<float>(8.0 * a * b * s1 * s2 * std::cos(u3));
    const double d1 = dsinc(u1), d2 = dsinc(u2), d3 = dsinc(u3);
    // alpha moves all three arguments, while beta leaves u3 unchanged; that is why the derivative
    // by beta has only two terms.
    dFalpha = static_cast<float>(V * (d1 * q * a * ca * cb * s2 * s3 +
                                      s1 * d2 * q * b * ca * sb * s3 - s1 * s2 * d3 * q * c * sa));
    dFbeta =
        static_cast<float>(V * (-d1 * q * a * sa * sb * s2 * s3 + s1 * d2 * q * b * sa * cb * s3));
}

// Reduces a spheroid to a sphere of effective radius R mu, where mu depends on the direction.
// Along the axis mu = eps, so R = 3 and eps = 2 act like a sphere of radius 6; across it mu = 1
// and the radius is R.
void Spheroid_Shell_Factor(float &Phi, float Q, float R, float eps, float alpha, float &dR,
                           float &deps, float &dalpha, int deriv) {
    dR = deps = dalpha = 0.0f;
    const double sa = std::sin(static_cast<double>(alpha)),
                 ca = std::cos(static_cast<double>(alpha));
    const double e = eps, mu = std::sqrt(sa * sa + e * e * ca * ca);
    const double x = static_cast<double>(Q) * R * mu;
    // Here Phi has its limit 1 and its slope vanishes, so the zero derivatives are right. The exit
    // also covers mu = 0, reached for eps = 0 along the axis, by which the lines below would
    // divide.
    if (std::abs(x) <= 1.0e-8) {
        Phi = 1.0f;
        return;
    }
    Phi = static_cast<float>(detail::sphere(x));
    if (deriv == 0)
        return;
    const double d = detail::dsphere(x), qR = static_cast<double>(Q) * R;
    dR = static_cast<float>(d * Q * mu);
    // From mu^2 = sin^2 + eps^2 cos^2 come dmu/deps = eps cos^2/mu and dmu/dalpha = (1 - eps^2)
    // sin cos/mu. For eps = 1 the second is 0, as a sphere has no orientation.
    deps = static_cast<float>(d * qR * e * ca * ca / mu);
    dalpha = static_cast<float>(d * qR * (1.0 - e * e) * sa * ca / mu);
}

namespace detail {

void object_form_factor(std::string_view keyword, float Q, const std::array<float, 6> &p19_24,
                        float eps, const std::array<float, 3> &dens, float alpha, float beta,
                        int deriv, const Vec3 &w, const Mat3 &R, const Mat3 &dR_phi,
                        const Mat3 &dR_theta, float &F, Object_Slots &slots) {
    // Slots a shape does not use must read 0, for example the chi slot of spheroid and cylinder.
    // With an unknown keyword the slots are still cleared, but F keeps the caller's value.
    slots.fill(0.0f);
    Angle_Derivatives ad;
    if (keyword == "ELLI")
        ellipsoid(Q, p19_24, eps, dens, alpha, deriv, F, slots, ad);
    else if (keyword == "CYLI")
        cylinder(Q, p19_24, dens, alpha, deriv, F, slots, ad);
    else if (keyword == "PARA")
        boxes(Q, p19_24, dens, alpha, beta, deriv, F, slots, ad);
    else
        return;
    // Has to follow the shape function, which supplies the two derivatives in ad that are
    // converted here.
    if (deriv != 0)
        angle_slots(w, R, dR_phi, dR_theta, ad, slots);
}

} // namespace detail

// Builds the rotation and its derivatives anew from the three angles on each call, then evaluates
// the shape with them. alpha and beta are not derived from w here, so the caller must pass the
// angles of this same w in the object frame.
void Object_Form_Factor(std::string_view keyword, float phi, float theta, float chi, float Q,
                        const std::array<float, 6> &p19_24, float eps,
                        const std::array<float, 3> &dens, float alpha, float beta, int deriv,
                        const Vec3 &w, float &F, Object_Slots &slots) {
    Mat3 dp, dt;
    const Mat3 R = Object_Rotation(phi, theta, chi, &dp, &dt);
    detail::object_form_factor(keyword, Q, p19_24, eps, dens, alpha, beta, deriv, w, R, dp, dt, F,
                               slots);
}

// Copies the parameters of atom n into the object cache, with the rotation and its derivatives
// ready for use. It must be run again when sizes, densities or angles change, since the cache
// holds copies.
void Object_Set_Up(int n, std::string_view keyword) {
    if (Banner_Flag == 0) {
        write_banner();
        Banner_Flag = 1;
    }
    // The atom number is also the cache index, so it is checked before n - 1 is used, and the
    // return keeps the cache untouched if the stop routine comes back.
    if (n > Max_Objects || n < 1) {
        lkrn_front_end::Write_Message(lkrn_runtime::write_fmt(
            "(A,I3)", {" => Number of objects greater than the maximum:", Max_Objects}));
        lkrn_front_end::Stop_Warning(" Too many form factors ", 1);
        return;
    }
    auto &c = Object_Cache;
    const auto i = static_cast<std::size_t>(n - 1);
    auto &at = t::Atom_Param_Table;
    c.flag[i] = 1;
    // Stored in the order phi, theta, chi, which Object_Rotation expects below.
    c.angles[i] = {at.value(n, Atom_Slot::FF1 + 7), at.value(n, Atom_Slot::FF1 + 8),
                   at.value(n, Atom_Slot::FF1 + 9)};
    // The remaining sizes, like the densities below, are reset so that values from an earlier
    // set-up of another shape cannot survive.
    c.p19_24[i] = {
        at.value(n, Atom_Slot::FF1), at.value(n, Atom_Slot::FF2), 0.0f, 0.0f, 0.0f, 0.0f};
    c.dens[i] = {0.0f, 0.0f, 0.0f};
    c.rotation[i] = Object_Rotation(c.angles[i][0], c.angles[i][1], c.angles[i][2],
                                    &c.rotation_dphi[i], &c.rotation_dtheta[i]);
    if (keyword == "CYLI" || keyword == "PARA" || keyword == "ELLI") {
        c.p19_24[i][2] = at.value(n, Atom_Slot::FF1 + 2);
        c.dens[i][0] = at.value(n, Atom_Slot::FF1 + 10);
        c.dens[i][1] = at.value(n, Atom_Slot::FF1 + 11);
    }
    // The second box has its sizes in positions 22 to 24, which land at indices 3 to 5: FF1 + 4
    // goes to index 4.
    if (keyword == "PARA")
        for (int pos = Atom_Slot::FF1 + 3; pos <= Atom_Slot::FF1 + 5; ++pos)
            c.p19_24[i][static_cast<std::size_t>(pos - Atom_Slot::FF1)] = at.value(n, pos);
    if (keyword == "ELLI") {
        // For a spheroid this entry is the axis ratio, not a size. ellipsoid() reads only the
        // first three entries and takes eps as an argument of its own.
        c.p19_24[i][3] = at.value(n, Atom_Slot::FF1 + 3);
        c.dens[i][2] = at.value(n, Atom_Slot::FF1 + 12);
    }
    write_description(n, keyword);
}

} // namespace lkrn_form_factors
