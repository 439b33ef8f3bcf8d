// Sf_Nuclear_Magnetic_Mode2: nuclear and magnetic structure factor of a phase
// given by its magnetic space group, in one pass over atoms and the group's
// full operator list (centring and anti-centring translations included). The
// sums already run over every operator of the group, so neither a centring
// nor an inversion factor is applied (Nfact = Afact = 1 here). Derivatives are
// exact: they differentiate the same sums that form the values.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/data_files/scattering_species.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/magnetic_support.h"
#include "engine/structure_factors/sf_vector_math.h"
#include "engine/structure_factors/special_structure_factors.h"

namespace lkrn_structure_factors {
namespace {

namespace msup = magnetic_support;
namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

// Evaluates one reflection in stages that hand on a Mode2_Reflection. begin_mode2 settles the
// indices and the parts wanted, prepared_cache supplies moments and cell, fill_mode2_operators
// loads the columns, and mode2_atom adds each atom to the nuclear sums and to the magnetic vectors
// F and G. The two store functions turn the totals into intensities, and only then can
// mode2_atom_derivatives run, since it needs An, Bn and the gradients of the totals. It rereads
// what the earlier stages left in the static atom_terms, products and scratch, so calls must not
// overlap.
constexpr int Max_Ops = t::Max_Phase_Operators;

// The phase cache: the cell of the first pattern of the cycle and, per atom,
// the moment along the cell axes, its value per unit modulus and its angle
// derivatives (per degree), all in the same components.
struct Mode2_Cache {
    // Kept beside the moments because they are scaled by these lengths; dividing M by another
    // pattern's cell would change the moment.
    std::array<float, 6> cell{};
    // M_unit and the angle derivatives are filled for spherical input only, and atoms without a
    // moment get no entry at all. Readers therefore go by Atom_Terms::magnetic and by the sign of
    // Jbt.
    std::array<Vec3, t::Max_Atoms> M{}, M_unit{}, dM_phi{}, dM_theta{};
};

Mode2_Cache &cache() {
    static Mode2_Cache c;
    return c;
}

void fill_cache(int ipat, int iph, int nat, int iat0) {
    Mode2_Cache &c = cache();
    // Has to be set before axes is first called, because the lambda reads the lengths through c.
    c.cell = t::Phase_Cell(iph, ipat);
    // The tables in t take numbers counted from 1 in parentheses and from 0 in brackets:
    // Phase_Cell_Type(iph) here, but Nsc[ps] with ps = ipat - 1 in nuclear_factor.
    const auto &O = t::Phase_Cell_Type(iph).Orth_Cr_cel;
    auto axes = [&](const Vec3 &u) {
        const Vec3 f = msup::mat_vec(O, u);
        return Vec3{f[0] * c.cell[0], f[1] * c.cell[1], f[2] * c.cell[2]};
    };
    auto &at = t::Atom_Param_Table;
    const bool spherical = t::Phase_Header(iph).Jbt <= 0;
    for (int j = 0; j < nat; ++j) {
        const int iat = iat0 + j + 1;
        const auto ia = static_cast<std::size_t>(iat - 1);
        // mode2_atom uses the same two values to call an atom magnetic. Widening one test without
        // the other would make it read moments that were not filled.
        if (t::N_t[ia] != 1 && t::N_t[ia] != 3)
            continue;
        // With Jbt above 0 the parameters already are components along the cell axes and are
        // copied unchanged. Otherwise they are modulus, Phi and Theta and need the conversion.
        if (!spherical) {
            c.M[ia] = {at.value(iat, Atom_Slot::Rx), at.value(iat, Atom_Slot::Ry),
                       at.value(iat, Atom_Slot::Rz)};
            continue;
        }
        const float r = at.value(iat, Atom_Slot::Rmom),
                    phi = msup::Deg * at.value(iat, Atom_Slot::RPhi),
                    th = msup::Deg * at.value(iat, Atom_Slot::RThet);
        const float sp = std::sin(phi), cp = std::cos(phi), st = std::sin(th), ct = std::cos(th);
        // Theta is measured from the Cartesian z axis and Phi from x, so Theta 90 and Phi 0 point
        // along x. The unit vector is also the derivative by the modulus, which stays defined at
        // modulus 0.
        c.M_unit[ia] = axes(Vec3{st * cp, st * sp, ct});
        c.M[ia] = {r * c.M_unit[ia][0], r * c.M_unit[ia][1], r * c.M_unit[ia][2]};
        const float k = msup::Deg * r;
        // Vanishes at Theta 0, where the moment lies along z and a turn by Phi does not move it.
        c.dM_phi[ia] = axes(Vec3{-k * st * sp, k * st * cp, 0.0f});
        c.dM_theta[ia] = axes(Vec3{k * ct * cp, k * ct * sp, -k * st});
    }
}

// Per-call operator columns: rotated indices, shifts and the nine entries of
// every magnetic matrix as used, zero past the last operator.
struct Scratch {
    std::array<std::array<float, Max_Ops>, 3> hc{};
    std::array<float, Max_Ops> tau{};
    // Entry e stands for row e / 3 and column e % 3, so e = 5 is row 1, column 2. One array per
    // entry lets a vector load take the same entry of neighbouring operators.
    std::array<std::array<float, Max_Ops>, 9> Mk{};
};

Scratch &scratch() {
    static Scratch w;
    return w;
}

// Per atom: weights and sums of the value, and the per-operator products the
// derivatives read.
struct Atom_Terms {
    // wf and wfpp are occupancy times the isotropic factor times f or f''; w_unit is the isotropic
    // factor alone. pm and pm_unit are the magnetic weight with and without occupancy; like C and
    // S they are refreshed only for a magnetic atom.
    float wf = 0, wfpp = 0, w_unit = 0, pm = 0, pm_unit = 0, Crr = 0, Srr = 0;
    Mat3 C{}, S{};
    bool magnetic = false;
};

std::array<Atom_Terms, t::Max_Atoms> &atom_terms() {
    static std::array<Atom_Terms, t::Max_Atoms> a;
    return a;
}

// Row j starts at j * Max_Ops. mode2_atom writes it only when derivatives are wanted, so weighted
// may be called only then. The stored cosines and sines already contain the anisotropic factor.
std::vector<float> &products(bool sine) {
    static std::vector<float> c(static_cast<std::size_t>(t::Max_Atoms) * Max_Ops),
        s(static_cast<std::size_t>(t::Max_Atoms) * Max_Ops);
    return sine ? s : c;
}

float nuclear_factor(int ipat, int s, float ss, float x_tab, float &fpp) {
    const auto ps = static_cast<std::size_t>(ipat - 1);
    fpp = 0.0f;
    // A species number outside the table scatters nothing: both parts come back as 0 and the
    // caller needs no test of its own.
    if (s < 1 || s > t::Max_Species)
        return 0.0f;
    const auto si = static_cast<std::size_t>(s - 1);
    fpp = t::Dfpp[ps][si];
    const int nsc = t::Nsc[ps];
    // A negative Nsc gives the number of tabulated species: -2 sends species 1 and 2 to the table
    // and species 3 to the analytic form.
    if (nsc < 0 && s <= -nsc) {
        float f = 0.0f;
        lkrn_scattering_species::Form_Factor_Table_Interp(ipat, x_tab, s, f);
        return f + t::Dfp[ps][si];
    }
    // Amplitudes and exponents alternate in c[0] to c[7] and c[8] is the constant. At ss = 0 the
    // result is the four amplitudes plus the constant plus Dfp.
    const auto &c = t::Form_Factor_Tables[ps][si].f;
    float f = t::Dfp[ps][si] + c[8];
    for (std::size_t i = 0; i < 4; ++i)
        f += c[2 * i] * std::exp(-c[2 * i + 1] * ss);
    return f;
}

// Chooses between table and analytic form as nuclear_factor does, but adds no dispersion terms,
// and its analytic form has three exponentials and the constant c[6].
float magnetic_factor(int ipat, int m, float ss, float x_tab) {
    if (m < 1 || m > t::Max_Species)
        return 0.0f;
    const int nsc = t::Nsc(ipat);
    if (nsc < 0 && m <= -nsc) {
        float f = 0.0f;
        lkrn_scattering_species::Form_Factor_Table_Interp(ipat, x_tab, m, f);
        return f;
    }
    const auto &c = t::Form_Factor_Tables(ipat, m).f;
    return c[0] * std::exp(-c[1] * ss) + c[2] * std::exp(-c[3] * ss) + c[4] * std::exp(-c[5] * ss) +
           c[6];
}

// Gives an angle in radians from 0 to 2 pi. The arcsine covers only A >= 0, so a negative A is
// reflected through pi - alpha, and a negative angle gets a full turn: A = 1, B = -1 gives -0.785,
// then 5.498, while A = B = -1 gives 3.927.
float phase_angle(float A, float B) {
    const float m = A * A + B * B;
    // A nearly vanishing amplitude is not divided by; the angle then becomes 0, or pi when A is
    // negative.
    float v = m >= 1.0E-5f ? B / std::sqrt(m) : 0.0f;
    // Rounding can push the ratio just past 1 in size, where asin would return a NaN.
    v = std::clamp(v, -1.0f, 1.0f);
    const float alpha = m >= 1.0E-6f ? std::asin(v) : 0.0f;
    float angle = A >= 0.0f ? alpha : 3.14159265f - alpha;
    if (angle < 0.0f)
        angle += 2.0f * 3.14159265f;
    return angle;
}

} // namespace

namespace {

// One reflection of the phase: its indices in the domain's frame, what it
// takes (nuclear, magnetic, derivatives) and the sums the atoms add to.
struct Mode2_Reflection {
    int ipat = 0, iref = 0, iph = 0, nat = 0, iat0 = 0, ICENT = 0;
    std::size_t ps = 0, ph = 0, ri = 0;
    Vec3 h{};
    float ss = 0, x_tab = 0;
    bool nuclear = false, magnetic = false, deriv = false, exact = false;
    int nops = 0, n4 = 0;
    // P1 and Q2 sum the cosines with f and f'', Q3 and P4 the sines with f and f''. Since (f + i
    // f'')(C + iS) has the real part fC - f''S, An is P1 - P4 and Bn is Q2 + Q3.
    float P1 = 0, P4 = 0, Q2 = 0, Q3 = 0, An = 0, Bn = 0;
    Vec3 F{}, G{};
};

Mode2_Reflection begin_mode2(int ipat, int iref, int iph, int nat, int iat0, int ICENT,
                             const Vec3 &hr, float ss, const Magnetic_Options &opt) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    Mode2_Reflection r;
    r.ipat = ipat;
    r.iref = iref;
    r.iph = iph;
    r.nat = nat;
    r.iat0 = iat0;
    r.ICENT = ICENT;
    r.ps = static_cast<std::size_t>(ipat - 1);
    r.ph = static_cast<std::size_t>(iph - 1);
    r.ri = static_cast<std::size_t>(iref - 1);
    r.ss = ss;
    const char mark = opt.domain && opt.mark ? *opt.mark : 'N';
    r.h = opt.domain && mark == 'T' ? msup::row_times(hr, *opt.domain) : hr;
    const int code = ra.IHKL(r.ri, r.ps);
    // Code 0 means nuclear only, 2 means both parts, and any other value magnetic only.
    r.nuclear = code == 0 || code == 2;
    r.magnetic = code != 0;
    r.deriv = msup::derivatives_wanted(iph);
    r.x_tab = 2000.0f * std::sqrt(ss);
    const auto &pp = t::Phase_Pattern(iph, ipat);
    // Selects how the four nuclear sums are squared in store_nuclear_part, and with it the
    // matching derivative in nuclear_d.
    r.exact = std::abs(pp.Irf) == 4 && std::abs(t::Int_Data_Type(ipat, iph)) < 2;
    return r;
}

// The phase's cached moments and cell, formed once per preparation.
const Mode2_Cache &prepared_cache(int ipat, int iph, int nat, int iat0) {
    int &ready =
        t::Phase_Preparation_Marks[t::Mark_Magnetic_Moments][static_cast<std::size_t>(iph - 1)];
    // The first pattern to arrive after the mark is cleared sets the cell and the moments, and
    // later patterns of the phase reuse them. Magnetic_Sf_Mr_Mi reads the same mark for a cache of
    // its own, so a phase has to stay with one of the two routines between resets.
    if (ready == 0) {
        fill_cache(ipat, iph, nat, iat0);
        ready = 1;
    }
    return cache();
}

// The operator columns: rotated indices, phase shifts and the magnetic
// matrices (times a domain that does not turn the indices), zero past the
// last operator.
void fill_mode2_operators(Mode2_Reflection &rr, const Magnetic_Options &opt) {
    Scratch &w = scratch();
    const auto &grp = t::Phase_Symmetry(rr.iph).Magnetic_Group;
    const char mark = opt.domain && opt.mark ? *opt.mark : 'N';
    const Vec3 &h = rr.h;
    // Limited by the shorter of the two operator lists, so that one index serves both. A Multip of
    // 0 or less leaves no operators and all sums at 0.
    const int nops = rr.nops = std::clamp(grp.Multip, 0,
                                          std::min({Max_Ops, static_cast<int>(grp.SymOp.size()),
                                                    static_cast<int>(grp.MSymOp.size())}));
    const int n4 = rr.n4 = (nops + detail::Lanes - 1) / detail::Lanes * detail::Lanes;
    const bool rotate_moments = opt.domain && mark != 'T';
    const Mat3 Dr = opt.domain ? msup::to_real(*opt.domain) : Mat3{};
    for (int u = 0; u < n4; ++u) {
        const auto uu = static_cast<std::size_t>(u);
        Vec3 hu{};
        float tau = 0.0f;
        Mat3 M{};
        if (u < nops) {
            // Because h.(R x + t) = (h R).x + h.t, the operator can be moved onto the indices once
            // per reflection, and each atom then needs only its own position.
            hu = msup::row_times(h, grp.SymOp[uu].Rot);
            tau = msup::dot(h, grp.SymOp[uu].Tr);
            M = msup::to_real(grp.MSymOp[uu].Rot);
            if (rotate_moments)
                M = msup::mat_mul(M, Dr);
        }
        for (std::size_t m = 0; m < 3; ++m)
            w.hc[m][uu] = hu[m];
        w.tau[uu] = tau;
        for (std::size_t e = 0; e < 9; ++e)
            w.Mk[e][uu] = M(e / 3, e % 3);
    }
}

// The atom's weights, its operator sums of cos and sin (with the magnetic
// matrices for a magnetic atom) four operators at a time, and its share of
// the nuclear sums and of F and G.
void mode2_atom(Mode2_Reflection &rr, const Mode2_Cache &cc, int j, const Magnetic_Options &opt) {
    using detail::load;
    using detail::splat;
    using detail::vf;
    Scratch &w = scratch();
    auto &terms = atom_terms();
    auto &at = t::Atom_Param_Table;
    auto &cu = products(false);
    auto &su = products(true);
    const int ipat = rr.ipat, iat0 = rr.iat0, ICENT = rr.ICENT, nops = rr.nops, n4 = rr.n4;
    const float ss = rr.ss, x_tab = rr.x_tab;
    const bool nuclear = rr.nuclear, magnetic = rr.magnetic, deriv = rr.deriv;
    const auto ps = rr.ps;
    const auto &cell = cc.cell;
    // References into rr, so the additions at the end of this function carry over from atom to
    // atom.
    float &P1 = rr.P1, &P4 = rr.P4, &Q2 = rr.Q2, &Q3 = rr.Q3;
    Vec3 &F = rr.F, &G = rr.G;
    const int iat = iat0 + j + 1;
    const auto ia = static_cast<std::size_t>(iat - 1);
    Atom_Terms &A = terms[static_cast<std::size_t>(j)];
    A.magnetic = magnetic && (t::N_t[ia] == 1 || t::N_t[ia] == 3);
    Vec3 x{at.value(iat, Atom_Slot::X), at.value(iat, Atom_Slot::Y), at.value(iat, Atom_Slot::Z)};
    // A translation acts here even without a domain, but a domain without a translation leaves the
    // position alone.
    if (opt.translation) {
        const Vec3 xd = opt.domain ? msup::mat_vec(*opt.domain, x) : x;
        x = {xd[0] + (*opt.translation)[0], xd[1] + (*opt.translation)[1],
             xd[2] + (*opt.translation)[2]};
    }
    const float iso = std::exp(-at.value(iat, Atom_Slot::Biso) * ss);
    const float occ = at.value(iat, Atom_Slot::Occ);
    A.w_unit = iso;
    float f = 0, fpp = 0;
    // For a purely magnetic reflection f and fpp stay 0, and the atom then adds nothing to the
    // nuclear sums.
    if (nuclear)
        f = nuclear_factor(ipat, t::Species_Index[ps][ia][0], ss, x_tab, fpp);
    A.wf = occ * iso * f;
    A.wfpp = occ * iso * fpp;
    if (A.magnetic) {
        const float j0 = magnetic_factor(ipat, t::Species_Index[ps][ia][1], ss, x_tab);
        A.pm_unit =
            static_cast<float>(msup::K_Full * static_cast<double>(iso) * static_cast<double>(j0));
        A.pm = static_cast<float>(msup::K_Full * static_cast<double>(occ) *
                                  static_cast<double>(iso) * static_cast<double>(j0));
    }
    std::array<float, 6> b{};
    bool aniso = false;
    for (std::size_t k = 0; k < 6; ++k) {
        b[k] = at.value(iat, Atom_Slot::Beta11 + static_cast<int>(k));
        aniso = aniso || b[k] != 0.0f;
    }
    float *cp = cu.data() + static_cast<std::size_t>(j) * Max_Ops;
    float *sp = su.data() + static_cast<std::size_t>(j) * Max_Ops;
    const vf x0 = splat(x[0]), x1 = splat(x[1]), x2 = splat(x[2]);
    vf crr = splat(0.0f), srr = splat(0.0f);
    std::array<vf, 9> vc, vs;
    vc.fill(splat(0.0f));
    vs.fill(splat(0.0f));
    for (int u = 0; u < n4; u += detail::Lanes) {
        const auto uu = static_cast<std::size_t>(u);
        const vf h1 = load(&w.hc[0][uu]), h2 = load(&w.hc[1][uu]), h3 = load(&w.hc[2][uu]);
        const vf arg = ((h1 * x0 + h2 * x1) + h3 * x2) + load(&w.tau[uu]);
        vf Sv, Cv;
        detail::sincos_turns(arg, Sv, Cv);
        if (aniso) {
            const vf q = splat(b[0]) * h1 * h1 + splat(b[1]) * h2 * h2 + splat(b[2]) * h3 * h3 +
                         splat(2.0f * b[3]) * h1 * h2 + splat(2.0f * b[4]) * h1 * h3 +
                         splat(2.0f * b[5]) * h2 * h3;
            const vf T = detail::vexp(-q);
            Cv = Cv * T;
            Sv = Sv * T;
        }
        // Lanes past the last operator add nothing.
        if (u + detail::Lanes > nops)
            for (int l = 0; l < detail::Lanes; ++l)
                if (u + l >= nops) {
                    // A padded column is all zero, which means angle 0 and cosine 1. With nops = 6
                    // and n4 = 8, the last two lanes would otherwise add 2 to Crr.
                    Cv[l] = 0.0f;
                    Sv[l] = 0.0f;
                }
        crr = crr + Cv;
        srr = srr + Sv;
        if (A.magnetic)
            for (std::size_t e = 0; e < 9; ++e) {
                // The matrices differ between operators, so each has to be weighted by its own
                // cosine and sine before the sum is taken.
                const vf m = load(&w.Mk[e][uu]);
                vc[e] = vc[e] + Cv * m;
                vs[e] = vs[e] + Sv * m;
            }
        if (deriv) {
            detail::store(cp + uu, Cv);
            detail::store(sp + uu, Sv);
        }
    }
    // Adds exactly four lanes, so it has to change together with detail::Lanes.
    auto hsum = [](vf v) { return (v[0] + v[1]) + (v[2] + v[3]); };
    A.Crr = hsum(crr);
    // Unless ICENT is 1 the sine sum is left out of the nuclear part. The single sines stay in
    // products, because the derivative of a cosine needs them.
    A.Srr = ICENT == 1 ? hsum(srr) : 0.0f;
    P1 += A.wf * A.Crr;
    Q2 += A.wfpp * A.Crr;
    P4 += A.wfpp * A.Srr;
    Q3 += A.wf * A.Srr;
    if (A.magnetic) {
        for (std::size_t e = 0; e < 9; ++e) {
            A.C(e / 3, e % 3) = hsum(vc[e]);
            A.S(e / 3, e % 3) = hsum(vs[e]);
        }
        const Vec3 &M = cc.M[ia];
        // The matrices act on components in units of the cell lengths, so M is divided by them
        // first and the result multiplied back. With a length of 4, a component of 2 becomes 0.5
        // and returns as 2 under a unit matrix.
        const Vec3 m{M[0] / cell[0], M[1] / cell[1], M[2] / cell[2]};
        const Vec3 R = msup::mat_vec(A.C, m), I = msup::mat_vec(A.S, m);
        for (std::size_t i = 0; i < 3; ++i) {
            F[i] += A.pm * cell[i] * R[i];
            G[i] += A.pm * cell[i] * I[i];
        }
    }
}

// |F_N|^2 of the nuclear part, with its A, B and phase kept.
float store_nuclear_part(Mode2_Reflection &r) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    r.An = r.P1 - r.P4;
    r.Bn = r.Q2 + r.Q3;
    if (!r.nuclear)
        return 0.0f;
    ra.ASFA(r.ri, r.ps) = r.An;
    ra.BSFA(r.ri, r.ps) = r.Bn;
    if (t::Fou(r.ipat) != 0 || t::Rpa == -1)
        ra.PHASEN(r.ri, r.ps) = phase_angle(r.An, r.Bn);
    // The second form drops the cross terms and equals the mean over h and -h, for which P4 and Q3
    // change sign. P1 = 3, P4 = 1, Q2 = 1, Q3 = 2 gives 13 for h, 17 for -h and 15 as the sum of
    // squares.
    return r.exact ? r.An * r.An + r.Bn * r.Bn
                   : (r.P1 * r.P1 + r.P4 * r.P4) + (r.Q2 * r.Q2 + r.Q3 * r.Q3);
}

// |F_M perp|^2 with the metric of the cached cell; F and G kept as the
// reflection's magnetic vector (zero for a nuclear reflection).
float store_magnetic_part(const Mode2_Reflection &r, const msup::Interaction_Metric &metric) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    if (!r.magnetic) {
        // Without these zeros the reflection's column would keep whatever was stored there before.
        for (std::size_t i = 0; i < 3; ++i)
            ra.Mhv(i, r.ri) = {0.0f, 0.0f};
        return 0.0f;
    }
    for (std::size_t i = 0; i < 3; ++i)
        ra.Mhv(i, r.ri) = {r.F[i], r.G[i]};
    // G is stored for any ICENT but counts in the intensity only when ICENT is 1; the caller sets
    // gG by the same rule.
    return metric.perp2(r.F) + (r.ICENT == 1 ? metric.perp2(r.G) : 0.0f);
}

// Sums weighted per operator by wt(u): the Crr, Srr and matrix sums.
struct Weighted {
    float c = 0, s = 0;
    Mat3 C{}, S{};
};
// Repeats the sums of mode2_atom with one more factor per operator, the one that differentiation
// brings down. wt gets the operator index counted from 0 and may read the rotated indices in
// scratch. The sine sums come back whatever ICENT is, so the caller has to apply sc.
template <class Wt> Weighted weighted(const Mode2_Reflection &rr, int j, bool mag, Wt &&wt) {
    const Scratch &w = scratch();
    const auto &cu = products(false);
    const auto &su = products(true);
    Weighted r;
    const float *cp = cu.data() + static_cast<std::size_t>(j) * Max_Ops;
    const float *sp = su.data() + static_cast<std::size_t>(j) * Max_Ops;
    for (int u = 0; u < rr.nops; ++u) {
        const auto uu = static_cast<std::size_t>(u);
        const float q = wt(uu);
        const float c = q * cp[uu], s = q * sp[uu];
        r.c += c;
        r.s += s;
        if (mag)
            for (std::size_t e = 0; e < 9; ++e) {
                r.C(e / 3, e % 3) += c * w.Mk[e][uu];
                r.S(e / 3, e % 3) += s * w.Mk[e][uu];
            }
    }
    return r;
}

// The derivatives of F2 + FM2 by the refined parameters of atom j: position,
// B, occupancy, moment and anisotropic factors.
void mode2_atom_derivatives(const Mode2_Reflection &rr, const Mode2_Cache &cc, int j,
                            const Vec3 &gF, const Vec3 &gG, const Magnetic_Options &opt) {
    const Scratch &w = scratch();
    const auto &terms = atom_terms();
    auto &at = t::Atom_Param_Table;
    const int ipat = rr.ipat, iat0 = rr.iat0, ICENT = rr.ICENT;
    const float ss = rr.ss, x_tab = rr.x_tab;
    const bool nuclear = rr.nuclear, exact = rr.exact;
    const float An = rr.An, Bn = rr.Bn, P1 = rr.P1, P4 = rr.P4, Q2 = rr.Q2, Q3 = rr.Q3;
    const auto ps = rr.ps;
    const auto &cell = cc.cell;
    const bool spherical = t::Phase_Header(rr.iph).Jbt <= 0;
    auto nuclear_d = [&](float dP1, float dP4, float dQ2, float dQ3) {
        // Takes the changes of the four sums and has to follow the same formula as
        // store_nuclear_part, or the derivative would no longer belong to F2.
        if (!nuclear)
            return 0.0f;
        return exact ? 2.0f * (An * (dP1 - dP4) + Bn * (dQ2 + dQ3))
                     : 2.0f * ((P1 * dP1 + P4 * dP4) + (Q2 * dQ2 + Q3 * dQ3));
    };
    // Magnetic part of the atom from its weight, sums and moment.
    auto magnetic_d = [&](const Atom_Terms &A, float pm, const Mat3 &C, const Mat3 &S,
                          const Vec3 &M) {
        if (!A.magnetic)
            return 0.0f;
        // The expression is linear in the weight, in the pair C and S, and in the moment.
        // Replacing one of these by its derivative and keeping the others gives the derivative of
        // FM2.
        const Vec3 m{M[0] / cell[0], M[1] / cell[1], M[2] / cell[2]};
        const Vec3 R = msup::mat_vec(C, m), I = msup::mat_vec(S, m);
        float d = 0.0f;
        for (std::size_t i = 0; i < 3; ++i)
            d += gF[i] * pm * cell[i] * R[i] + gG[i] * pm * cell[i] * I[i];
        return d;
    };
    const int iat = iat0 + j + 1;
    const auto ia = static_cast<std::size_t>(iat - 1);
    const Atom_Terms &A = terms[static_cast<std::size_t>(j)];
    const Vec3 &M = cc.M[ia];
    // Where Srr was set to 0 it does not vary either, so its change is multiplied by 0. The
    // magnetic dS needs no such factor, because gG is zero in that case.
    const float sc = ICENT == 1 ? 1.0f : 0.0f;
    // Position derivatives with respect to the moved position x'.
    std::array<float, 3> dpos{};
    // Each position derivative costs a pass over all operators, so the three are skipped when no
    // coordinate of the atom is refined.
    bool any_pos = false;
    for (int s = Atom_Slot::X; s <= Atom_Slot::Z; ++s)
        any_pos = any_pos || at.param_number(iat, s) != 0;
    if (any_pos)
        for (std::size_t k = 0; k < 3; ++k) {
            const Weighted r =
                weighted(rr, j, A.magnetic, [&](std::size_t u) { return w.hc[k][u]; });
            // d(c_u) = -2 pi h' s_u, d(s_u) = 2 pi h' c_u.
            Mat3 dC{}, dS{};
            for (std::size_t e = 0; e < 9; ++e) {
                dC(e / 3, e % 3) = -msup::Two_Pi * r.S(e / 3, e % 3);
                dS(e / 3, e % 3) = msup::Two_Pi * r.C(e / 3, e % 3);
            }
            const float dCrr = -msup::Two_Pi * r.s, dSrr = sc * msup::Two_Pi * r.c;
            // Argument order matters: the cosine change goes with wf into P1 and with wfpp into
            // Q2, the sine change with wfpp into P4 and with wf into Q3.
            dpos[k] = nuclear_d(A.wf * dCrr, A.wfpp * dSrr, A.wfpp * dCrr, A.wf * dSrr) +
                      magnetic_d(A, A.pm, dC, dS, M);
        }
    // Slots 13 to 18 are the six betas, visited only for N_t above 1. Slots 9 to 12 are passed
    // over in the loop.
    const int top = t::N_t[ia] > 1 ? 18 : 8;
    for (int slot = 1; slot <= top; ++slot) {
        const int np = at.param_number(iat, slot);
        if (np == 0 || (slot >= 9 && slot <= 12))
            continue;
        float d = 0.0f;
        if (slot <= 3) {
            const auto q = static_cast<std::size_t>(slot - 1);
            // dpos refers to the moved position, so column q of the domain brings it back to the
            // atom's own coordinate. A translation alone only shifts x and leaves dpos as it is.
            d = opt.translation && opt.domain
                    ? static_cast<float>((*opt.domain)(0, q)) * dpos[0] +
                          static_cast<float>((*opt.domain)(1, q)) * dpos[1] +
                          static_cast<float>((*opt.domain)(2, q)) * dpos[2]
                    : dpos[q];
        } else if (slot == 4) {
            // Every weight of the atom contains exp(-B ss), so its whole share of the sums changes
            // by -ss times itself.
            d = -ss * (nuclear_d(A.wf * A.Crr, A.wfpp * A.Srr, A.wfpp * A.Crr, A.wf * A.Srr) +
                       magnetic_d(A, A.pm, A.C, A.S, M));
        } else if (slot == 5) {
            // Weights per unit occupancy, formed directly (finite at 0).
            float f = 0, fpp = 0;
            // Evaluated again because Atom_Terms keeps f only multiplied by the occupancy, which
            // cannot be divided out at 0.
            if (nuclear)
                f = nuclear_factor(ipat, t::Species_Index[ps][ia][0], ss, x_tab, fpp);
            const float wu = A.w_unit * f, wpu = A.w_unit * fpp;
            d = nuclear_d(wu * A.Crr, wpu * A.Srr, wpu * A.Crr, wu * A.Srr) +
                magnetic_d(A, A.pm_unit, A.C, A.S, M);
        } else if (slot <= 8) {
            if (!A.magnetic)
                continue;
            // dM is the change of the moment per unit of the parameter. For components it is a
            // unit vector, slot 7 giving (0, 1, 0); for spherical input the slots are modulus, Phi
            // and Theta, with the angles per degree.
            Vec3 dM{};
            if (!spherical)
                dM[static_cast<std::size_t>(slot - 6)] = 1.0f;
            else
                dM = slot == 6 ? cc.M_unit[ia] : slot == 7 ? cc.dM_phi[ia] : cc.dM_theta[ia];
            d = magnetic_d(A, A.pm, A.C, A.S, dM);
        } else {
            // Anisotropic factors: d(T)/d(beta) = -q(h') T.
            const int k = slot - 13;
            // The products already contain T, so weighting them by -q is enough, also when all
            // betas are 0 and T was not applied. For h' = (2, 1, 0) the weight is -4 for the first
            // beta and, with the factor 2 of a mixed term, -4 for the fourth.
            const Weighted r = weighted(rr, j, A.magnetic, [&](std::size_t u) {
                const float a1 = w.hc[0][u], a2 = w.hc[1][u], a3 = w.hc[2][u];
                switch (k) {
                case 0:
                    return -a1 * a1;
                case 1:
                    return -a2 * a2;
                case 2:
                    return -a3 * a3;
                case 3:
                    return -2.0f * a1 * a2;
                case 4:
                    return -2.0f * a1 * a3;
                default:
                    return -2.0f * a2 * a3;
                }
            });
            const float dCrr = r.c, dSrr = sc * r.s;
            d = nuclear_d(A.wf * dCrr, A.wfpp * dSrr, A.wfpp * dCrr, A.wf * dSrr) +
                magnetic_d(A, A.pm, r.C, r.S, M);
        }
        msup::add_deriv(np, t::Atom_Param_Table.sf_multiplier(iat, slot) * d);
    }
}

} // namespace

void Sf_Nuclear_Magnetic_Mode2(int ipat, int iref, int iph, int nat, int iat0, int ICENT,
                               const Vec3 &hr, float ss, float &F2, float &FM2,
                               const Magnetic_Options &opt) {
    Mode2_Reflection r = begin_mode2(ipat, iref, iph, nat, iat0, ICENT, hr, ss, opt);
    const Mode2_Cache &cc = prepared_cache(ipat, iph, nat, iat0);
    fill_mode2_operators(r, opt);
    for (int j = 0; j < nat; ++j)
        mode2_atom(r, cc, j, opt);
    F2 = store_nuclear_part(r);
    // Built from the cached cell, not from the current pattern's own, so that the perpendicular
    // part is taken in the same cell as the moments.
    const msup::Interaction_Metric metric(cc.cell, r.h, ss);
    FM2 = store_magnetic_part(r, metric);
    if (!r.deriv)
        return;
    // A zero gradient switches off a part that does not count in FM2, so the atom routine needs no
    // test of ICENT for its magnetic terms.
    const Vec3 gF = r.magnetic ? metric.grad(r.F) : Vec3{};
    const Vec3 gG = r.magnetic && ICENT == 1 ? metric.grad(r.G) : Vec3{};
    for (int j = 0; j < nat; ++j)
        mode2_atom_derivatives(r, cc, j, gF, gG, opt);
}

} // namespace lkrn_structure_factors
