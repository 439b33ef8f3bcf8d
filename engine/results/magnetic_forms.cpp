/*
 * Prints the magnetic part of an atom's results in five parameter forms: Cartesian, spherical,
 * Mr/Mi, basis-vector coefficients and user-defined. The listing flag sends values, shifts and
 * deviations to unit 7, and the full flag sends values with deviations to unit 8; two of the forms
 * also put records on unit 2. Values are read from the shared atom table when a line is written,
 * so a helical constraint has to be applied before its atom is printed. Shifts and deviations come
 * with the atom record, while deviations of derived quantities are propagated from the global
 * covariance matrix. A separate routine reports the moment restraints of a phase.
 */
#include "engine/results/magnetic_forms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_sums.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/results/result_fields.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_forms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rf = lkrn_result_fields;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using std::size_t;

// Turns a 1-based number into an array index. The argument must be at least 1: zero would wrap to
// a huge unsigned value.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
// Degrees to radians. Multiplying a derivative by it gives the change per degree, the unit in
// which the angles are held in the table.
constexpr float Rad = 0.017453292519943295f;

// Current value of slot k, fetched from the global table at each call, so a change made by
// Apply_Helical_Constraints is seen at once.
float w(const Magnetic_Atom &a, int k) {
    return t::Atom_Param_Table.value(a.atom, k);
}
// Standard deviation of slot k as carried by the atom record. Unlike the value it is a copy held
// there, and Write_Spherical_Atom overwrites its first three entries.
float s(const Magnetic_Atom &a, int k) {
    return a.sigma[ix(k)];
}
float d(const Magnetic_Atom &a, int k) {
    return a.shift[ix(k)];
}

// Covariance of kinds i and j of the atom: m_i m_j RJAC(p_i, p_j).
float covariance(const Magnetic_Atom &a, int i, int j) {
    auto &at = t::Atom_Param_Table;
    const int pi = at.param_number(a.atom, i), pj = at.param_number(a.atom, j);
    const auto &R = lkrn_work_arrays::Work_Arrays.RJAC;
    // A slot without a valid parameter number has no row in the matrix and counts as exactly
    // known. Both numbers are tested against the row count, which relies on a square matrix.
    if (pi < 1 || pj < 1 || static_cast<size_t>(pi) > R.rows() ||
        static_cast<size_t>(pj) > R.rows())
        return 0.0f;
    // The multipliers carry the covariance from the refined parameters to the slots: with
    // multipliers 1 and -0.5 and a matrix element of 0.04, the result is -0.02.
    return at.code(a.atom, i) * at.code(a.atom, j) * R(ix(pi), ix(pj));
}
// Covariances of three consecutive slots starting at k0: 6 selects the real part, 9 the imaginary
// part. The rows keep the slot order, so derivatives combined with the block must follow it too.
std::array<std::array<float, 3>, 3> covariance_block(const Magnetic_Atom &a, int k0) {
    std::array<std::array<float, 3>, 3> V{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            V[static_cast<size_t>(i)][static_cast<size_t>(j)] = covariance(a, k0 + i, k0 + j);
    return V;
}

// G(x, y, z): the metric product of components along the unit vectors.
Vec3 metric(const Vec3 &c, const Vec3 &x) {
    // The cosines come as alpha, beta, gamma, so c[2] couples the first two components. For gamma
    // = 120 and the others 90, x = (1, 1, 0) gives (0.5, 0.5, 0); its product with x is 1, the
    // squared length.
    return {x[0] + x[1] * c[2] + x[2] * c[1], x[0] * c[2] + x[1] + x[2] * c[0],
            x[0] * c[1] + x[1] * c[0] + x[2]};
}
// Variance of a quantity with gradient g, as the full double sum including the cross terms.
// Rounding or an ill-conditioned block can make it negative, so callers take the absolute value
// before the square root.
float quadratic(const Vec3 &g, const std::array<std::array<float, 3>, 3> &V) {
    float q = 0.0f;
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            q += g[i] * g[j] * V[i][j];
    return q;
}
Vec3 mat_vec(const Mat3 &M, const Vec3 &x) {
    Vec3 r{};
    for (size_t i = 0; i < 3; ++i)
        r[i] = M(i, 0) * x[0] + M(i, 1) * x[1] + M(i, 2) * x[2];
    return r;
}
float length(const Vec3 &x) {
    return std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
}
// The moment along the axes of components along the unit vectors.
float moment_of(const Magnetic_Atom &a, const Vec3 &x) {
    Vec3 f{};
    // Components along unit vectors become cell fractions when divided by the axis lengths, the
    // form cr_orth needs to reach orthogonal axes. A zero axis length drops its component instead
    // of dividing by zero.
    for (size_t i = 0; i < 3; ++i)
        f[i] = a.abc[i] != 0.0f ? x[i] / a.abc[i] : 0.0f;
    return length(mat_vec(a.cr_orth, f));
}

// Standard deviations in units of the last printed digit, rounded as an esd is quoted.
int nint_units(float sigma, float scale) {
    // The scale must match the decimals of the value printed beside it: 1000 for f7.3, 10000 for
    // f7.4. A deviation of 0.0123 with scale 10000 gives 123.
    return static_cast<int>(std::lround(sigma * scale));
}
// Unit 2 records need the full output as well as a positive Rpa, so the listing flag alone does
// not produce them.
bool records(const Magnetic_Atom &a) {
    return a.full && t::Rpa > 0;
}
// The imaginary slots 9 to 11 are printed only if the phase has mark 2 and the atom itself is
// flagged; either one alone is not enough.
bool imaginary_part(const Magnetic_Atom &a) {
    return t::Extra_Lines_Mark[ix(a.phase)] == 2 && a.imaginary;
}

// Converts the polar triple starting at slot k0 to components along the cell axes and prints them
// under the polar values on unit 8.
void spherical_components_line(const Magnetic_Atom &a, int k0, bool imaginary) {
    const Components c = Spherical_Components(w(a, k0), w(a, k0 + 1), w(a, k0 + 2),
                                              covariance_block(a, k0), a.abc, a.orth_cr);
    // The four blanks stand in for the atom label. With the spaces around them they fill six
    // columns, the same indent as the 6x of the imaginary layout.
    const rt::OutList o{"    ",     c.value[0], c.sigma[0], c.value[1],
                        c.sigma[1], c.value[2], c.sigma[2]};
    if (!imaginary)
        rt::write_unit(8, "(1x,a,1x,3(f8.3,'(',f6.3,')',1x))", o);
    else
        rt::write_unit(8, "(6x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components',/)",
                       {c.value[0], c.sigma[0], c.value[1], c.sigma[1], c.value[2], c.sigma[2]});
}

} // namespace

// Cosines of alpha, beta and gamma for a 1-based phase. The cell is taken from the first active
// pattern to which the phase contributes, so later patterns with a different cell have no
// influence.
Vec3 Cell_Cosines(int phase) {
    // Clamping keeps the loop inside the pattern tables; a count of zero or less goes straight to
    // the fallback cell.
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, t::Max_Patterns);
    for (int p = 1; p <= npatt; ++p)
        if (t::Pattern_Flag[ix(p)] != 0 && t::Phase_Pattern[ix(phase)][ix(p)].Contr != 0) {
            const auto &c = t::Phase_Cell[ix(phase)][ix(p)];
            return {std::cos(c[3] * Rad), std::cos(c[4] * Rad), std::cos(c[5] * Rad)};
        }
    // A phase in no refined pattern: its own cell.
    const auto &ang = t::Phase_Cell_Type[ix(phase)].ang;
    return {std::cos(ang[0] * Rad), std::cos(ang[1] * Rad), std::cos(ang[2] * Rad)};
}

// Prints the column titles for one parameter form. Titles and atom lines are both laid out in
// fixed columns, so a change to a format in the matching atom writer has to be made here too.
void Write_Headings(Heading h, int phase, bool listing, bool full) {
    const char *title = " => Magnetic moment parameters, shifts, and standard deviations";
    switch (h) {
    case Heading::Cartesian:
        if (listing)
            rt::write_unit(7, "(2(/,/,a))",
                           {title, " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz   "
                                   "  dMz    sMz      M         sM   MPhas dMPhas sMPhas"});
        if (full)
            rt::write_unit(8, "(/,a,/,/,a,/)",
                           {" ==> MAGNETIC MOMENT PARAMETERS:",
                            "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas "
                            "  sMPhas"});
        break;
    case Heading::Spherical:
        if (listing)
            rt::write_unit(7, "(/,/,a,/,/,a)",
                           {title, " Atom         Mom     dMo     sMo      Ph      dPh     sPh     "
                                   "Tet      dTe     sTe   MPhas dMPhas sMPhas "});
        if (full)
            rt::write_unit(
                8, "(/,a,/,/,a,/,a,/)",
                {" ==> MAGNETIC MOMENT PARAMETERS:",
                 "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                 "          Mx      sMx      My      sMy      Mz      sMz"});
        break;
    case Heading::Mr_Mi:
        if (listing)
            rt::write_unit(7, "(/,/,a,/,a,/,a)",
                           {title,
                            "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       "
                            "Chi      dChi      sChi",
                            "          Phi      dPhi      sPhi      Theta     dThet    sTheta      "
                            "Phas    dPhas     sPhas"});
        if (full)
            rt::write_unit(8, "(/,/,a,/,a,/,a)",
                           {" => Magnetic moment parameters and standard deviations",
                            "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                            "             sMr       sMi      sChi      sPhi    sTheta     sPhas"});
        break;
    case Heading::Basis:
        if (listing)
            rt::write_unit(
                7, "(/,5(a,/))",
                {" =>   Coefficients of basis vectors, shifts, and standard deviations:",
                 " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       "
                 "dC3       sC3",
                 "             C4       dC4       sC4       C5       dC5       sC5        C6       "
                 "dC6       sC6",
                 "             C7       dC7       sC7       C8       dC8       sC8        C9       "
                 "dC9       sC9",
                 "          MPhas     dMPhas   sMPhas"});
        if (full) {
            rt::write_unit(8, "(/,/,a,/)", {" ==>  COEFFICIENTS OF BASIS VECTORS: "});
            rt::write_unit(
                8, "(a)",
                {"  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients"});
            // One line for every coefficient (the indices above 9 take their
            // own width).
            const auto &sy = t::Phase_Symmetry[ix(phase)];
            // Builds one text such as "  C1:0    C2:1  ", where 0 marks a real and 1 an imaginary
            // coefficient. The number of entries is clamped to the indicator array, so an
            // excessive N_Bas cannot read past its end.
            std::string line(6, ' ');
            const int nb = std::clamp(sy.N_Bas, 0, static_cast<int>(sy.Basis_Indicator.size()));
            for (int c = 1; c <= nb; ++c)
                line += "  C" + rt::int_text(c) + ":" +
                        rt::write_fmt("(i1)", {sy.Basis_Indicator[ix(c)]}) + "  ";
            rt::write_unit(8, "(a)", {line});
            rt::write_unit(8, "(a)", {" "});
        }
        break;
    case Heading::User:
        if (listing)
            rt::write_unit(7, "(/,5(a,/))",
                           {" =>   User-defined Magnetic Parameters :",
                            " Atom          P6       dP6       sp6        P7       dP7       sp7   "
                            "     P8      "
                            " dP8       sp8",
                            "               P9       dP9       sp9       P10      dP10      sP10   "
                            "    P11     "
                            " dP11      sP11",
                            "              P12      dP12      sP12       P13      dP13      sP13   "
                            "    P14     "
                            " dP14      sP14",
                            "              P15      dP15      sP15"});
        if (full)
            rt::write_unit(8, "(/,a,/,/,4(a,/))",
                           {" ==>  User-defined Magnetic Parameters",
                            " Name       P6       P7        P8        P9       P10       P11",
                            "           sP6      sP7       sP8       sP9      sP10      sP11",
                            "           P12      P13       P14       P15                    ",
                            "          sP12     sP13      sP14      sP15     "});
        break;
    }
}

// Makes the imaginary vector perpendicular to the real one by overwriting one or two imaginary
// slots in the shared table. It acts only if the phase type is 1 or -1 and the real Rz or RPhi,
// respectively, has a parameter number; shifts and deviations are left alone.
void Apply_Helical_Constraints(const Magnetic_Atom &a) {
    const int jbt = t::Phase_Header[ix(a.phase)].Jbt;
    auto &at = t::Atom_Param_Table;
    auto v = [&](int k) -> float & { return at.value(a.atom, k); };
    if (jbt == 1 && at.param_number(a.atom, Atom_Slot::Rz) != 0) {
        const Vec3 c = Cell_Cosines(a.phase);
        // The condition R·I = 0, written with the cell metric, is linear in Iz. This is the factor
        // that multiplies Iz; num below gathers the terms without it.
        const float den = v(Atom_Slot::Rz) + v(Atom_Slot::Rx) * c[1] + v(Atom_Slot::Ry) * c[0];
        // A zero denominator leaves the component as it is.
        if (den != 0.0f) {
            const float num =
                v(Atom_Slot::Rx) * v(Atom_Slot::Ix) + v(Atom_Slot::Ry) * v(Atom_Slot::Iy) +
                (v(Atom_Slot::Rx) * v(Atom_Slot::Iy) + v(Atom_Slot::Ry) * v(Atom_Slot::Ix)) * c[2] +
                v(Atom_Slot::Rz) * (v(Atom_Slot::Ix) * c[1] + v(Atom_Slot::Iy) * c[0]);
            // With right angles, R = (1, 0, 2) and Ix = 4, Iy = 0 give num = 4 and den = 2, so Iz
            // = -2 and the product 1*4 + 2*(-2) is zero. An overflowing quotient is discarded and
            // the old Iz stays.
            const float r = -num / den;
            if (std::isfinite(r))
                v(Atom_Slot::Iz) = r;
        }
    } else if (jbt == -1 && at.param_number(a.atom, Atom_Slot::RPhi) != 0) {
        const float tr = v(Atom_Slot::RThet), ti = v(Atom_Slot::IThet);
        // Polar angles more than 90 degrees apart cannot belong to perpendicular vectors at any
        // phi. The imaginary vector is then placed in the same phi plane, 90 degrees further in
        // theta: 20 and 120 become 20 and 110.
        if (std::fabs(tr - ti) > 90.0f) {
            v(Atom_Slot::IPhi) = v(Atom_Slot::RPhi);
            v(Atom_Slot::IThet) = tr + 90.0f;
            return;
        }
        const float sr = std::sin(tr * Rad), si = std::sin(ti * Rad);
        // No cotangent at 0 or 180 degrees: the value stays.
        if (sr == 0.0f || si == 0.0f)
            return;
        // Perpendicular directions satisfy cos(dphi) = -cot(tr)*cot(ti). For tr = ti = 45 this is
        // -1, so IPhi becomes RPhi + 180. The clamp keeps acos defined when the product falls
        // outside -1 to 1, whether by rounding or because no phi fits.
        const float arg = -(std::cos(tr * Rad) / sr) * (std::cos(ti * Rad) / si);
        v(Atom_Slot::IPhi) = v(Atom_Slot::RPhi) + std::acos(std::clamp(arg, -1.0f, 1.0f)) / Rad;
    }
}

// Converts modulus, phi and theta in degrees to components along the unit cell vectors and
// propagates their deviations. V must be ordered M, phi, theta, with its angular entries in
// degrees.
Components Spherical_Components(float M, float phi, float theta,
                                const std::array<std::array<float, 3>, 3> &V, const Vec3 &abc,
                                const Mat3 &orth_cr) {
    const float sp = std::sin(phi * Rad), cp = std::cos(phi * Rad);
    const float st = std::sin(theta * Rad), ct = std::cos(theta * Rad);
    // Takes an orthogonal vector to cell fractions, then multiplies by the axis lengths to get
    // components along unit vectors. Being linear, it serves for the derivatives as well as for
    // the vector itself.
    auto map = [&](const Vec3 &x) {
        const Vec3 P = mat_vec(orth_cr, x);
        return Vec3{abc[0] * P[0], abc[1] * P[1], abc[2] * P[2]};
    };
    Components c;
    c.value = map({M * st * cp, M * st * sp, M * ct});
    Vec3 dM{};
    // The components are proportional to M, so the derivative is simply value over M. For a
    // vanishing M it is left at zero, which avoids the division; at M = 0 exactly, all three
    // deviations come out as zero.
    if (std::fabs(M) >= 1.0E-12f)
        for (size_t k = 0; k < 3; ++k)
            dM[k] = c.value[k] / M;
    // Derivatives per degree of phi and theta. With M = 2, phi = 0, theta = 90 and right-angled
    // axes, a phi deviation of 1 degree gives the second component a deviation of 2*0.01745 =
    // 0.035.
    const Vec3 dphi = map({-M * st * sp * Rad, M * st * cp * Rad, 0.0f});
    const Vec3 dth = map({M * ct * cp * Rad, M * ct * sp * Rad, -M * st * Rad});
    for (size_t k = 0; k < 3; ++k) {
        const std::array<float, 3> J{dM[k], dphi[k], dth[k]};
        float q = 0.0f;
        for (size_t i = 0; i < 3; ++i)
            for (size_t j = 0; j < 3; ++j)
                q += J[i] * J[j] * V[i][j];
        // The absolute value keeps the root real if the covariances make the variance slightly
        // negative.
        c.sigma[k] = std::sqrt(std::fabs(q));
    }
    return c;
}

// Prints the components along the axes, the total moment and the phase in slot 12. The moment is
// derived, not refined, so it has a deviation but no shift column.
void Write_Cartesian_Atom(Magnetic_Atom &a) {
    const Vec3 cs = Cell_Cosines(a.phase);
    const float M = moment_of(a, {w(a, 6), w(a, 7), w(a, 8)});
    // The moment is M = sqrt(m·Gm), so its gradient is Gm/M. Here q is the variance without the
    // 1/M² factor, which is applied when sM is formed.
    float q = quadratic(metric(cs, {w(a, 6), w(a, 7), w(a, 8)}), covariance_block(a, 6));
    if (q < 0.0f) {
        lkrn_front_end::Write_Message(" Something is going wrong in magnetic moment!");
        q = std::fabs(q);
    }
    // No moment: no standard deviation (the quotient would be undefined).
    float sM = M < 1.0E-12f ? 0.0f : std::sqrt(q) / M;
    // Large or undefined deviations are replaced by 0.9999, which prints as 9999 and so fits the
    // i4 field on unit 8. The replacement also goes into the unit 2 record and the listing.
    if (std::fabs(sM) > 0.9f || !std::isfinite(sM))
        sM = 0.9999f;
    if (a.full)
        rt::write_unit(8, "(1x,a,1x,3(f7.3,'(',i3,')',1x),2x,2(f7.4,'(',i4,')',3x))",
                       {a.label, w(a, 6), nint_units(s(a, 6), 1000.0f), w(a, 7),
                        nint_units(s(a, 7), 1000.0f), w(a, 8), nint_units(s(a, 8), 1000.0f), M,
                        nint_units(sM, 10000.0f), w(a, 12), nint_units(s(a, 12), 10000.0f)});
    if (records(a)) {
        rt::write_unit(2, "(a,a,5f10.5)",
                       {"MOMR ", a.label, w(a, 6), w(a, 7), w(a, 8), M, w(a, 12)});
        // The tag is padded to nine characters, so the deviations line up under the values of the
        // MOMR record when the label has four characters.
        rt::write_unit(2, "(a,5f10.5)", {"SIGM     ", s(a, 6), s(a, 7), s(a, 8), sM, s(a, 12)});
    }
    if (a.listing)
        rt::write_unit(7, "(1x,a,2x,3(3f7.3,1x),2(f8.4,1x),3f7.4)",
                       {a.label, w(a, 6), d(a, 6), s(a, 6), w(a, 7), d(a, 7), s(a, 7), w(a, 8),
                        d(a, 8), s(a, 8), M, sM, w(a, 12), d(a, 12), s(a, 12)});
    if (!imaginary_part(a))
        return;
    float MI = moment_of(a, {w(a, 9), w(a, 10), w(a, 11)});
    float sMI = 0.0f;
    // A vanishing imaginary moment is set to exactly zero with zero deviation. Otherwise the
    // deviation follows the same rule as the real part, but without the warning for a negative
    // variance and without the 0.9999 ceiling.
    if (MI < 1.0E-12f) {
        MI = 0.0f;
    } else {
        const float qi =
            quadratic(metric(cs, {w(a, 9), w(a, 10), w(a, 11)}), covariance_block(a, 9));
        sMI = std::sqrt(std::fabs(qi)) / MI;
    }
    if (a.full)
        rt::write_unit(8, "(6x,3(f7.3,'(',i3,')',1x),2x,f7.4,'(',i4,')',a)",
                       {w(a, 9), nint_units(s(a, 9), 1000.0f), w(a, 10),
                        nint_units(s(a, 10), 1000.0f), w(a, 11), nint_units(s(a, 11), 1000.0f), MI,
                        nint_units(sMI, 10000.0f), "-> Imag. components"});
    if (records(a)) {
        rt::write_unit(2, "(a,a,4f10.5)", {"MOMI ", a.label, w(a, 9), w(a, 10), w(a, 11), MI});
        rt::write_unit(2, "(a,4f10.5)", {"SIGM     ", s(a, 9), s(a, 10), s(a, 11), sMI});
    }
    if (a.listing)
        rt::write_unit(7, "(9x,3(3f7.3,1x),2(f8.4,1x),3f7.4,a)",
                       {w(a, 9), d(a, 9), s(a, 9), w(a, 10), d(a, 10), s(a, 10), w(a, 11), d(a, 11),
                        s(a, 11), MI, sMI, w(a, 12), d(a, 12), s(a, 12),
                        "-> Imaginary components"});
}

// Prints modulus, phi and theta, followed on unit 8 by the equivalent components along the axes.
// The atom is passed by reference to non-const because its deviations are partly overwritten on
// the way.
void Write_Spherical_Atom(Magnetic_Atom &a) {
    if (a.listing)
        rt::write_unit(7, "(1x,a,2x,3(3f8.3,1x),3f7.4)",
                       {a.label, w(a, 6), d(a, 6), s(a, 6), w(a, 7), d(a, 7), s(a, 7), w(a, 8),
                        d(a, 8), s(a, 8), w(a, 12), d(a, 12), s(a, 12)});
    if (a.full) {
        rt::write_unit(8, "(1x,a,1x,3(f8.3,'(',f6.3,')',1x),2x,f7.4,'(',i4,')')",
                       {a.label, w(a, 6), s(a, 6), w(a, 7), s(a, 7), w(a, 8), s(a, 8), w(a, 12),
                        nint_units(s(a, 12), 10000.0f)});
        if (records(a)) {
            rt::write_unit(2, "(a,a,4f10.5)",
                           {"SPHR ", a.label, w(a, 6), w(a, 7), w(a, 8), w(a, 12)});
            rt::write_unit(2, "(a,4f10.5)", {"SIGM     ", s(a, 6), s(a, 7), s(a, 8), s(a, 12)});
        }
        const Components c = Spherical_Components(w(a, 6), w(a, 7), w(a, 8), covariance_block(a, 6),
                                                  a.abc, a.orth_cr);
        // The component deviations go into the first three entries, slots 1 to 3, not into slots 6
        // to 8, which keep the polar deviations. A caller that still needs the old contents must
        // use them before this call; without full output they stay unchanged.
        for (size_t k = 0; k < 3; ++k)
            a.sigma[k] = c.sigma[k];
        spherical_components_line(a, 6, false);
    }
    if (!imaginary_part(a))
        return;
    if (a.listing)
        rt::write_unit(7, "(9x,3(3f8.3,1x),a)",
                       {w(a, 9), d(a, 9), s(a, 9), w(a, 10), d(a, 10), s(a, 10), w(a, 11), d(a, 11),
                        s(a, 11), "-> Imaginary components"});
    // What follows goes to units 8 and 2 only, so a run with just the listing ends here.
    if (!a.full)
        return;
    rt::write_unit(8, "(8x,3(f8.3,'(',f6.3,')',1x),'-> Imag. components')",
                   {w(a, 9), s(a, 9), w(a, 10), s(a, 10), w(a, 11), s(a, 11)});
    if (records(a)) {
        rt::write_unit(2, "(a,a,3f10.5)", {"SPHI ", a.label, w(a, 9), w(a, 10), w(a, 11)});
        rt::write_unit(2, "(a,3f10.5)", {"SIGM     ", s(a, 9), s(a, 10), s(a, 11)});
    }
    spherical_components_line(a, 9, true);
}

// Prints slots 6 to 10 and then 12; slot 11 has no place in this form. The six triples of value,
// shift and deviation fill two listing lines in the order of the titles, and unit 8 puts the
// deviations on a line under the values.
void Write_Mr_Mi_Atom(const Magnetic_Atom &a) {
    if (a.listing)
        rt::write_unit(7, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)",
                       {a.label, w(a, 6), d(a, 6), s(a, 6), w(a, 7), d(a, 7), s(a, 7), w(a, 8),
                        d(a, 8), s(a, 8), w(a, 9), d(a, 9), s(a, 9), w(a, 10), d(a, 10), s(a, 10),
                        w(a, 12), d(a, 12), s(a, 12)});
    if (a.full)
        rt::write_unit(8, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4))",
                       {a.label, w(a, 6), w(a, 7), w(a, 8), w(a, 9), w(a, 10), w(a, 12), s(a, 6),
                        s(a, 7), s(a, 8), s(a, 9), s(a, 10), s(a, 12)});
}

void Write_Basis_Atom(const Magnetic_Atom &a) {
    if (a.listing) {
        rt::OutList o;
        o.add(a.label);
        // Slot 12 holds the phase and lies between the sixth and seventh coefficients. It is moved
        // to the end so that C1 to C9 stay together, with C7 to C9 coming from slots 13 to 15.
        for (int k : {6, 7, 8, 9, 10, 11, 13, 14, 15, 12})
            o.add(w(a, k)).add(d(a, k)).add(s(a, k));
        rt::write_unit(7, "(3x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", o);
    }
    if (!a.full)
        return;
    rt::OutList o;
    o.add(a.label);
    // The printed number is counted separately because it departs from the slot number after C6:
    // slot 13 is C7. Nine coefficients keep it within the i1 field.
    int c = 1;
    for (int k : {6, 7, 8, 9, 10, 11, 13, 14, 15})
        o.add("C")
            .add(c++)
            .add("=")
            .add(w(a, k))
            .add("(")
            .add(nint_units(s(a, k), 10000.0f))
            .add(")");
    o.add("Phase/2pi=").add(w(a, 12)).add("(").add(nint_units(s(a, 12), 10000.0f)).add(")");
    rt::write_unit(8,
                   "(3x,a,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,f9.4,a,i4,a),/,9x,3(1x,a,i1,a,"
                   "f9.4,a,i4,a),/,10x,a,f9.4,a,i4,a)",
                   o);
}

// Prints slots 6 to 15 in their natural order as P6 to P15, with slot 12 treated like the others.
// The ten triples take three listing lines of three and a last line of one.
void Write_User_Atom(const Magnetic_Atom &a) {
    if (a.listing) {
        rt::OutList o;
        o.add(a.label);
        for (int k = 6; k <= 15; ++k)
            o.add(w(a, k)).add(d(a, k)).add(s(a, k));
        rt::write_unit(7, "(1x,a,9f10.6,/,9x,9f10.6,/,9x,9f10.6,/,9x,9f10.6)", o);
    }
    if (!a.full)
        return;
    rt::OutList o;
    o.add(a.label);
    // The item order must follow the format: six values, their six deviations, then the remaining
    // four values and their four deviations. Merging these loops would put numbers under the wrong
    // titles.
    for (int k = 6; k <= 11; ++k)
        o.add(w(a, k));
    for (int k = 6; k <= 11; ++k)
        o.add(s(a, k));
    for (int k = 12; k <= 15; ++k)
        o.add(w(a, k));
    for (int k = 12; k <= 15; ++k)
        o.add(s(a, k));
    rt::write_unit(8, "(1x,a,6(1x,f9.4),/,9x,6(1x,f9.4),/,9x,4(1x,f9.4),/,9x,4(1x,f9.4))", o);
}

// Reports how well the moment restraints of a 1-based phase are met and how their weighted sum
// compares with that of the profile.
void Write_Magnetic_Restraints(int phase, bool listing, bool full) {
    const auto &st = lkrn_restraint_sums::Phase_Restraint_Sums[ix(phase)].Moments;
    const float chi2 = lkrn_run_globals::Global_Chi2;
    const float s2 = lkrn_cycle_state::Weighted_Residual_Total;
    // Mean is the weighted sum divided by the number of restraints, so multiplying by Used
    // restores the sum before it is scaled by chi2. With Used = 10, Mean = 0.5 and chi2 = 2, SM is
    // 10.
    const float sm = static_cast<float>(st.Used) * chi2 * st.Mean;
    rt::OutList o{" => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/", st.Used, " ="};
    // The format grows in step with the item list. Each text or number added to one needs its
    // descriptor at the same position in the other, or the later items would be printed with the
    // wrong descriptors.
    std::string fmt = "(/,a,/,a,i2,a";
    rf::add_real(o, fmt, st.Mean, "e12.3", 12);
    fmt += ",4x,a";
    o.add(" SM/S2 =");
    rf::add_real(o, fmt, rf::quotient(sm, s2), "f12.5", 12);
    fmt += ",/,a";
    o.add("    SM=Chi2*Sum{W(Mobs-Mcal)**2} =");
    rf::add_real(o, fmt, sm, "e12.3", 12);
    fmt += ",/,a";
    o.add("    S2=     Sum{w(yobs-ycal)**2} =");
    rf::add_real(o, fmt, s2, "e12.3", 12);
    fmt += ")";
    rt::OutList r{"   Rms=Sqrt{Sum[Mobs-Mcal]**2/", st.Used, "}="};
    std::string rfmt = "(a,i2,a";
    rf::add_real(r, rfmt, st.Rms, "f10.4", 10);
    rfmt += ")";
    // List and format are built once and written unchanged to each requested unit, so the listing
    // and the full output show identical figures.
    for (int u : {7, 8})
        if ((u == 7 && listing) || (u == 8 && full)) {
            rt::write_unit(u, fmt, o);
            rt::write_unit(u, rfmt, r);
        }
}

} // namespace lkrn_magnetic_forms
