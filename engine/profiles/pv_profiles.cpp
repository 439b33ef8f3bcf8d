/*
 * Pseudo-Voigt profiles for constant wavelength, with the nuclear structure factors that feed
 * them. Calc_Peaks_PV turns one reflection into position, widths, mixing parameter and intensity,
 * and stores the derivatives of its parameters with the intensity already multiplied in.
 * Calc_Yi_PV then sums the reflections in the range of a point and weighs those derivatives by how
 * the peak value there reacts to position, width and shape. A reflection must therefore be
 * prepared before any point that holds it. The two meet in Reflection_Arrays and in overlap slots
 * numbered k modulo MaxOVERL, while Current_Peak carries the peak in hand between the shape and
 * derivative functions.
 */
#include "engine/profiles/pv_profiles.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/pv_family_common.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pv_profiles {

namespace {

using namespace lkrn_pv_family;

// Maps each refined parameter of a phase to the quantity it moves. Both the reflection and the
// point routine hand it over with build_quantities, so the two work from the same table.
Quantity_Map quantities;

void build_quantities(int q) {
    quantities.rebuild(q, Q_INTENSITY, [&](int ph, auto slot) {
        mark_widths(quantities, ph, q);
        slot(Phase_Slot::X, Q_X);
        slot(Phase_Slot::Y, Q_Y);
        slot(Phase_Slot::Eta, Q_SHAPE1);
        slot(Phase_Slot::SL_Asym, Q_SL);
        slot(Phase_Slot::DL_Asym, Q_DL);
        mark_metric_and_position(quantities, ph, q);
    });
}

using lkrn_front_end::Stop_Run;

// The operators, centre flag and first atom that the structure factors of a
// phase take, as the run set-up fixes them.
struct Sf_Phase {
    // iat0 is the number of atoms in the phases before this one: with 3 and 5 atoms in phases 1
    // and 2, phase 2 has iat0 = 3 and its atoms are 4 to 8.
    int nsym, icent, iat0, nat;
};
Sf_Phase sf_phase(int ph) {
    const auto &s = et::Phase_Symmetry(ph);
    Sf_Phase r{};
    r.nsym = et::Phase_Sum_Operators(et::Phase_Header(ph), s, s.Nsym);
    r.icent = s.Cen == 2 ? 2 : 1;
    for (int p = 1; p < ph; ++p)
        r.iat0 += et::Phase_Header(p).Nat;
    r.nat = et::Phase_Header(ph).Nat;
    return r;
}

// Per-atom sums of one structure-factor call: cosine and sine sums and their
// derivative sums (x, y, z, then the six beta products), sine- and
// cosine-weighted. Sized once for the largest phase.
constexpr int Sum_Slots = 9;
struct Sf_Scratch {
    std::array<float, et::Max_Atoms> C{}, S{}, w{}, wpp{}, f{}, fpp{}, D{};
    std::array<std::array<float, et::Max_Atoms>, Sum_Slots> ds{}, dc{};
};
// One static instance serves every call, so nuclear_sum is not reentrant. A call overwrites the
// entries of its own atoms only; those beyond nat hold leftovers.
Sf_Scratch &sf_scratch() {
    static Sf_Scratch s;
    return s;
}

void scattering(int m, int ph, int iat, float s2, float &f, float &fpp) {
    const int sp = et::Species_Index(m, iat)[0];
    if (sp < 0)
        Stop_Run(" => Form-factor options are not available in the pseudo-Voigt structure factor: "
                 "atom " +
                 et::Atom(iat) + " of phase " + lkrn_runtime::int_text(ph));
    // Index 0 or one past the tables means no species: the atom then scatters with f = 1 and no
    // imaginary part.
    if (sp < 1 || sp > et::Max_Species) {
        f = 1.0f;
        fpp = 0.0f;
        return;
    }
    const auto &c = et::Form_Factor_Tables(m, sp).f;
    // c[8] is the constant term; c[0] to c[7] are four pairs of amplitude and exponent, each
    // adding a * exp(-b * s2).
    f = c[8];
    for (std::size_t k = 0; k < 4; ++k)
        f += c[2 * k] * std::exp(-c[2 * k + 1] * s2);
    f += et::Dfp(m, sp);
    fpp = et::Dfpp(m, sp);
    // Applied after the real dispersion term has been added, so that term is converted along with
    // f, while fpp stays as read. The division needs s2 above 0.
    if (std::abs(et::Phase_Pattern(ph, m).Jtyp) == 4)
        f = 0.023934f * (c[10] - f) / s2;
}

} // namespace

namespace {

// Linear interpolation in the user table of species t of pattern m at x; the
// end values outside the table.
float table_value(int m, int t, float x) {
    // Needs at least one pair, which the caller checks, and x values in rising order. Between (10,
    // 8.0) and (20, 6.0), x = 12.5 gives 8.0 + 2.5 * (-2.0) / 10 = 7.5.
    const auto &rec = et::Form_Factor_Tables(m, t);
    const int n = rec.count < et::Max_Form_Factor_Pairs ? rec.count : et::Max_Form_Factor_Pairs;
    if (x <= rec.x[0])
        return rec.f[0];
    const auto last = static_cast<std::size_t>(n - 1);
    if (x >= rec.x[last])
        return rec.f[last];
    for (std::size_t j = 0; j < last; ++j)
        if (rec.x[j] <= x && x < rec.x[j + 1])
            return rec.f[j] +
                   (x - rec.x[j]) * (rec.f[j + 1] - rec.f[j]) / (rec.x[j + 1] - rec.x[j]);
    // Reached when no interval holds x, for instance when x is not a number.
    return 1.0f;
}

// The variant's scattering factor: 1 without a species, the user table of a
// negative Nsc, else as the family's own.
void scattering_options(int m, int ph, int iat, float s2, float &f, float &fpp) {
    const int t = et::Species_Index(m, iat)[0];
    if (t < 0)
        Stop_Run(" => Form-factor options are not available in the structure factor: atom " +
                 et::Atom(iat) + " of phase " + lkrn_runtime::int_text(ph));
    if (t < 1 || t > et::Max_Species) {
        f = 1.0f;
        fpp = 0.0f;
        return;
    }
    const int nsc = et::Nsc(m);
    // With Nsc = -2 only species 1 and 2 can take a user table; a species with an empty table
    // falls through to the analytic factor.
    if (nsc < 0 && t <= -nsc && et::Form_Factor_Tables(m, t).count > 0) {
        // The table is read at 2000 * sqrt(s2), which is 1000 / d: for d = 2, s2 is 0.0625 and x
        // is 500.
        f = table_value(m, t, 2000.0f * std::sqrt(s2)) + et::Dfp(m, t);
        fpp = et::Dfpp(m, t);
        return;
    }
    scattering(m, ph, iat, s2, f, fpp);
}

// The sum of both routines; the variant takes the per-atom operator ranges
// and no phase factors.
void nuclear_sum(bool variant, int m, int i, int p, int nsym, int nat, int iat0, int icent,
                 const float h[3], float s2, float &intensity) {
    // Builds F = (A - Bpp) + i(B + App): A and B are the cosine and sine sums weighted by the real
    // scattering factor, App and Bpp the same sums weighted by the imaginary one. The first loop
    // over the atoms forms the sums and keeps each atom's share in the scratch arrays; the second
    // turns those shares into derivatives, which need the finished totals and so cannot be formed
    // in the first.
    constexpr float Two_Pi = 6.2831853f;
    Sf_Scratch &w = sf_scratch();
    const auto qq = static_cast<std::size_t>(m - 1);
    const auto &ops = et::Phase_Symmetry(p).Space_Group.SymOp;
    const int ns = nsym < static_cast<int>(ops.size()) ? nsym : static_cast<int>(ops.size());
    const bool acentric = icent == 1;
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    // The derivative sums are skipped when nothing is refined, and for settings of Cry that differ
    // between the two callers.
    const bool deriv = npar > 0 && (variant ? std::abs(et::Cry) < 2 : std::abs(et::Cry) != 2);
    const auto &at = et::Atom_Param_Table;
    double A = 0, B = 0, App = 0, Bpp = 0;
    for (int j = 0; j < nat; ++j) {
        const auto ja = static_cast<std::size_t>(j);
        const int iat = iat0 + j + 1;
        const float x = at.value(iat, Atom_Slot::X), y = at.value(iat, Atom_Slot::Y),
                    z = at.value(iat, Atom_Slot::Z);
        float b[6];
        for (int k = 0; k < 6; ++k)
            b[k] = at.value(iat, Atom_Slot::Beta11 + k);
        float f, fpp;
        if (variant)
            scattering_options(m, p, iat, s2, f, fpp);
        else
            scattering(m, p, iat, s2, f, fpp);
        // A variant atom may use only operators In to Fin (1-based, both included, Fin cut at the
        // operator count). If either is 0 the atom takes them all.
        int from = 0, to = ns - 1;
        if (variant) {
            const int in = et::In(iat), fin = et::Fin(iat);
            if (in != 0 && fin != 0) {
                from = in - 1;
                to = (fin < ns ? fin : ns) - 1;
            }
        }
        const float D = std::exp(-at.value(iat, Atom_Slot::Biso) * s2);
        const float occ = at.value(iat, Atom_Slot::Occ);
        w.f[ja] = f;
        w.fpp[ja] = fpp;
        w.D[ja] = D;
        w.w[ja] = f * occ * D;
        w.wpp[ja] = fpp * occ * D;
        float C = 0, S = 0;
        float ds[Sum_Slots] = {}, dc[Sum_Slots] = {};
        for (int n = from; n <= to; ++n) {
            const auto &op = ops[static_cast<std::size_t>(n)];
            const auto &R = op.Rot;
            // The indices are multiplied by the rotation from the left, so h.(Rx + t) becomes a.x
            // + h.t and the atom's coordinates need not be transformed for each operator.
            const float a1 = h[0] * R(0, 0) + h[1] * R(1, 0) + h[2] * R(2, 0);
            const float a2 = h[0] * R(0, 1) + h[1] * R(1, 1) + h[2] * R(2, 1);
            const float a3 = h[0] * R(0, 2) + h[1] * R(1, 2) + h[2] * R(2, 2);
            // The order 11, 22, 33, 12, 13, 23 must match the atom slots from Beta11 on, since b
            // is read, and the derivatives are later looked up, by the same index.
            const float q6[6] = {a1 * a1, a2 * a2, a3 * a3, a1 * a2, a1 * a3, a2 * a3};
            const float arg = b[0] * q6[0] + b[1] * q6[1] + b[2] * q6[2] +
                              2.0f * (b[3] * q6[3] + b[4] * q6[4] + b[5] * q6[5]);
            const float T = std::exp(-arg);
            const float phi = Two_Pi * (a1 * x + a2 * y + a3 * z + h[0] * op.Tr[0] +
                                        h[1] * op.Tr[1] + h[2] * op.Tr[2]);
            // With a centre of symmetry the sine parts of x and -x cancel, so S stays 0 and only
            // cosines are summed.
            const float tc = T * std::cos(phi), ts = acentric ? T * std::sin(phi) : 0.0f;
            C += tc;
            S += ts;
            if (!deriv)
                continue;
            const float hh[3] = {a1, a2, a3};
            for (int k = 0; k < 3; ++k) {
                // The sine is taken afresh here because ts is 0 for a centric phase, while the
                // derivative of the cosine sum by a coordinate still needs it. The cosine
                // counterpart feeds the derivative of S and is dropped when S is 0.
                ds[k] += hh[k] * T * std::sin(phi);
                if (acentric)
                    dc[k] += hh[k] * tc;
            }
            for (int k = 0; k < 6; ++k) {
                dc[3 + k] += q6[k] * tc;
                ds[3 + k] += q6[k] * ts;
            }
        }
        w.C[ja] = C;
        w.S[ja] = S;
        for (std::size_t k = 0; k < Sum_Slots; ++k) {
            w.ds[k][ja] = ds[k];
            w.dc[k][ja] = dc[k];
        }
        A += static_cast<double>(w.w[ja] * C);
        B += static_cast<double>(w.w[ja] * S);
        App += static_cast<double>(w.wpp[ja] * C);
        Bpp += static_cast<double>(w.wpp[ja] * S);
    }
    auto &ra = wa::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(i - 1);
    const float cM = variant ? 1.0f : et::Afact(p);
    const int irf = et::Phase_Pattern(p, m).Irf;
    // In these modes ASFA and BSFA are input: a partial structure factor, divided by cM to bring
    // it to the scale of the sums, joins A and B and so enters intensity and derivatives.
    // Otherwise they are output and receive the F just computed.
    if (irf == 3 || (!variant && irf == -4)) {
        A += static_cast<double>(ra.ASFA(ri, qq) / cM);
        B += static_cast<double>(ra.BSFA(ri, qq) / cM);
    } else {
        ra.ASFA(ri, qq) = static_cast<float>(A - Bpp) * cM;
        ra.BSFA(ri, qq) = static_cast<float>(B + App) * cM;
    }
    const float a = static_cast<float>(A), bb = static_cast<float>(B), ap = static_cast<float>(App),
                bp = static_cast<float>(Bpp);
    // The cross term is the part of |F|^2 that changes sign between hkl and -h-k-l. Without it F2
    // is the mean of the two, as suits data that do not tell them apart.
    const bool exact = std::abs(irf) == 4 && std::abs(et::Int_Data_Type(m, p)) < 2;
    float F2 = a * a + bb * bb + ap * ap + bp * bp;
    if (exact)
        F2 += 2.0f * (ap * bb - bp * a);
    if (variant && (et::Fou(m) != 0 || et::Rpa == -1)) {
        // From the real-scatterer parts alone.
        const float m2 = a * a + bb * bb;
        float sigma = m2 >= 1.0e-5f ? bb / std::sqrt(m2) : 0.0f;
        // Rounding can push the ratio just past 1, where asin has no value.
        sigma = sigma < -1.0f ? -1.0f : (sigma > 1.0f ? 1.0f : sigma);
        float phase = m2 >= 1.0e-6f ? std::asin(sigma) : 0.0f;
        // asin covers only the half circle with a positive real part; the two corrections bring
        // the phase to 0 to 2 pi. For a = -3, bb = 4: asin(0.8) = 0.927, then 3.142 - 0.927 =
        // 2.214. For a = 3, bb = -4: -0.927 + 6.283 = 5.356.
        if (a < 0.0f)
            phase = 3.14159265f - phase;
        if (phase < 0.0f)
            phase += 2.0f * 3.14159265f;
        ra.PHASEN(ri, qq) = phase;
    } else if (!variant && et::Fou(m) != 0) {
        // The phase belongs to the full F with both imaginary sums, so its modulus needs the cross
        // term; it is added here only when F2 does not hold it yet.
        const float Fp2 = F2 + (exact ? 0.0f : 2.0f * (ap * bb - bp * a));
        float sigma = Fp2 >= 1.0e-5f ? (bb + ap) / std::sqrt(Fp2) : 0.0f;
        sigma = sigma < -1.0f ? -1.0f : (sigma > 1.0f ? 1.0f : sigma);
        float phase = Fp2 >= 1.0e-7f ? std::asin(sigma) : 0.0f;
        if (a - bp < 0.0f)
            phase = 3.14159265f - phase;
        if (phase < 0.0f)
            phase += 2.0f * 3.14159265f;
        ra.PHASEN(ri, qq) = phase;
    }
    const float M = variant ? 1.0f : static_cast<float>(et::Nfact(p));
    intensity = F2 * M;
    if (!deriv)
        return;
    // d|F|^2 from the changes of the four sums.
    auto dF2 = [&](float dA, float dB, float dAp, float dBp) {
        // First-order change of F2, term by term as F2 was formed above; the cross term has to
        // appear in both under the same condition, or derivatives and intensity disagree.
        float v = 2.0f * (a * dA + bb * dB + ap * dAp + bp * dBp);
        if (exact)
            v += 2.0f * (dAp * bb + ap * dB - dBp * a - bp * dA);
        return v;
    };
    float *Dv = wa::Work_Arrays.DERIV.data();
    for (int j = 0; j < nat; ++j) {
        const auto ja = static_cast<std::size_t>(j);
        const int iat = iat0 + j + 1;
        // The anisotropic slots are visited only for atoms with N_t above 1; the slots between Occ
        // and Beta11 are passed over.
        const int last_slot = et::N_t(iat) > 1 ? Atom_Slot::Beta23 : Atom_Slot::Occ;
        const float wj = w.w[ja], wpj = w.wpp[ja], C = w.C[ja], S = w.S[ja];
        for (int slot = 1; slot <= last_slot; ++slot) {
            if (slot > Atom_Slot::Occ && slot < Atom_Slot::Beta11)
                continue;
            // A number below 1 means the parameter is not refined. The upper bound keeps the index
            // within the refined columns of DERIV.
            const int n = at.number(iat, slot);
            if (n < 1 || n > npar)
                continue;
            const float mult = et::Atom_Param_Table.sf_multiplier(iat, slot);
            float d;
            if (slot <= Atom_Slot::Z) {
                const auto k = static_cast<std::size_t>(slot - 1);
                // A coordinate shifts the phase angle: the cosine sum changes by -2 pi times the
                // index-weighted sine sum, the sine sum by +2 pi times the cosine one.
                const float dC = -Two_Pi * w.ds[k][ja], dS = Two_Pi * w.dc[k][ja];
                d = dF2(wj * dC, wj * dS, wpj * dC, wpj * dS);
            } else if (slot == Atom_Slot::Biso) {
                // Biso acts only through exp(-B * s2), common to all four of the atom's sums, so
                // its derivative is -s2 times the atom's own contribution.
                d = -s2 * dF2(wj * C, wj * S, wpj * C, wpj * S);
            } else if (slot == Atom_Slot::Occ) {
                // Per unit of occupancy, so that an empty site still has its column.
                const float f0 = w.f[ja] * w.D[ja], fp0 = w.fpp[ja] * w.D[ja];
                d = dF2(f0 * C, f0 * S, fp0 * C, fp0 * S);
            } else {
                const auto k = static_cast<std::size_t>(slot - Atom_Slot::Beta11 + 3);
                // Off-diagonal betas enter the exponent twice, so their derivatives carry the
                // factor 2.
                const float g = slot >= Atom_Slot::Beta12 ? 2.0f : 1.0f;
                const float dC = -g * w.dc[k][ja], dS = -g * w.ds[k][ja];
                d = dF2(wj * dC, wj * dS, wpj * dC, wpj * dS);
            }
            // Added, not assigned: one refined parameter may drive several atoms or slots, and
            // their contributions collect in the same column.
            Dv[n - 1] += mult * M * d;
        }
    }
}

} // namespace

void Sf_Nuclear_Pv(int m, int i, int p, int nsym, int nat, int iat0, int icent, const float h[3],
                   float s2, float &intensity) {
    nuclear_sum(false, m, i, p, nsym, nat, iat0, icent, h, s2, intensity);
}

void Sf_Nuclear_Options(int m, int i, int p, int nsym, int nat, int iat0, int icent,
                        const float h[3], float s2, float &F2) {
    nuclear_sum(true, m, i, p, nsym, nat, iat0, icent, h, s2, F2);
}

namespace {

// The computed-F2 callback for phase_f2; it finds the phase's operators and atom range before
// entering the common sum.
void pv_nuclear(const Reflection_Context &c, float &F2) {
    const Sf_Phase sp = sf_phase(c.ph);
    Sf_Nuclear_Pv(c.q, c.k, c.ph, sp.nsym, sp.nat, sp.iat0, sp.icent, c.h, c.s2, F2);
}
bool pv_computed(int jbt) {
    return jbt == 0;
}
void stop_phase_type(int jbt) {
    Stop_Run(" => Phase type " + lkrn_runtime::int_text(jbt) +
             " has no intensity in the pseudo-Voigt profiles");
}

} // namespace

// Prepares one reflection: position, then widths and mixing, then intensity, then the derivative
// of each profile parameter times the intensity. If the reflection context or its angles cannot be
// formed, it returns without writing widths or position.
void Calc_Peaks_PV(int i, int m, int &negative_gaussian, int &negative_lorentzian) {
    auto &ra = wa::Reflection_Arrays;
    static Reflection_Context c;
    Cw_Angles a;
    // This family has no individual reflection terms.
    if (!begin_reflection(i, m, c, quantities, build_quantities) || !cw_angles(c, a))
        return;
    const std::size_t kk = c.kk, qq = c.qq, s = c.s;
    const int ph = c.ph, code = c.code;
    const float tant = a.tant, cos2 = a.cos2;
    const float tt = Deg2 * a.theta;
    lkrn_lorentz_follow::Follow_Lorentz_Factor(i, m, ph, c.component, tt, 0.0f, 0.0f,
                                               static_cast<int>(s));
    // Stored without the zero shift and the sine and cosine displacement terms; point_peak adds
    // those when the reflection is used.
    ra.REFS(kk, 1, qq) = tt;

    // The second wavelength may have its own U, V, W. The code reaches V and W as su + 1 and su +
    // 2, so the three slots must stay consecutive in both sets.
    const bool l2 = c.component == 2 && et::Lambda2_Widths(m);
    const int su = l2 ? Phase_Slot::U_Lam2 : Phase_Slot::U;
    const float U = phase_table.value(ph, su, m), V = phase_table.value(ph, su + 1, m),
                W = phase_table.value(ph, su + 2, m);
    // The squared Gaussian width is U tan^2 + V tan + W plus the instrument term and the size term
    // over cos^2. For U = 0.04, V = -0.02, W = 0.01, tan = 0.5 and no other terms, it is 0.01 and
    // HG is 0.1.
    const float gausiz = phase_table.value(ph, Phase_Slot::GSize, m);
    // The instrument's Gaussian term GGI as in the other families.
    const float hg2 = W + ra.GGI(kk, qq) + gausiz / cos2 + (V + U * tant) * tant;
    float HG;
    if (hg2 < 0.0f) {
        // The floor avoids the root of a negative number; the point routine recognises a held
        // width with width_held and then gives U, V, W and the size term no slope.
        HG = Width_Floor;
        report_negative_width(negative_gaussian, " => Square of FWHM(G) < 0 at 2theta: ", tt, ph,
                              "  Fixing to HG=1.0e-10");
    } else {
        HG = std::sqrt(hg2);
    }
    ra.HALFG(kk, qq) = HG;
    float H = HG;
    // Code 7 combines a Gaussian and a Lorentzian width into one H and a mixing parameter. The
    // root of tan^2 + 1 is 1 / cos: tan = 0.75 gives 1.25. For the other codes H is the Gaussian
    // width alone.
    if (code == 7) {
        float HL = phase_table.value(ph, Phase_Slot::X, m) * tant + ra.CCI(kk, qq) +
                   phase_table.value(ph, Phase_Slot::Y, m) * std::sqrt(tant * tant + 1.0f);
        if (HL < 0.0f) {
            HL = Width_Floor;
            report_negative_width(negative_lorentzian, " => Lorentzian FWHM <0 at 2theta: ", tt, ph,
                                  "  Fixing to HL=1.0e-10");
        }
        ra.HALFL(kk, qq) = HL;
        float eta;
        pf::Tch_Fwhm_Eta(HG, HL, H, eta);
        ra.GAM(kk, qq) = eta;
    }
    ra.REFS(kk, 0, qq) = H;

    const float F2 = phase_f2(c, {pv_computed, pv_nuclear, stop_phase_type});
    const float I = oriented_intensity(c, Data_Kind::Constant_Wavelength, F2, a.sin2);
    Derivative_Sink sink(c);
    if (sink.npar() <= 0)
        return;
    sink.scale(I);
    // From sin^2(theta) = lambda^2 / 4 * (1/d^2), the slope of 2theta has 2 sin cos in its
    // denominator. The 2 is left out here and comes back as the division by 2 in Q_METRIC at the
    // point.
    sink.metric((a.lambda * a.lambda / 4.0f) * Deg2 * I / (std::sqrt(a.sin2) * a.cost));
    // These are slopes of the squared width, not of the width; the step from squared width to
    // width, 1 / (2 H), is part of Q_UVW.
    sink.slot(su, I * tant * tant);
    sink.slot(su + 1, I * tant);
    sink.slot(su + 2, I);
    sink.slot(Phase_Slot::GSize, I / cos2);
    if (code == 7) {
        // The width chain is formed at the point from prof_val's derivatives.
        sink.slot(Phase_Slot::X, I * tant);
        sink.slot(Phase_Slot::Y, I * std::sqrt(tant * tant + 1.0f));
    } else {
        // The mixing parameter of these codes is Eta + X * 2theta, hence the factors 1 and tt.
        sink.slot(Phase_Slot::Eta, I);
        sink.slot(Phase_Slot::X, I * tt);
    }
    // The same limit as ASYM_ON in point_peak, so that reflection and point agree on where the
    // asymmetry acts.
    const bool asym_on = tt <= et::AsyLim(m);
    if (asym_on) {
        sink.slot(Phase_Slot::SL_Asym, I);
        sink.slot(Phase_Slot::DL_Asym, I);
    }
    sink.cw_position(a, I);
    if (asym_on)
        sink.cw_asymmetry(a, I);
    sink.store();
}

// Returns the peak value per unit x and leaves its slopes in Current_Peak. The caller must first
// have set the phase, width, point, position and axial terms there and SHAPE_PAR for the phase.
// Codes 7 and 12 take the distance from X_POINT and X_PEAK and ignore X; code 5 uses X alone.
float Pv_Family_Shape(int m, int code, float X) {
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const float eta = ps::shape_of(m, cp.IPH).SHAPE_PAR;
    switch (code) {
    case 5: {
        const float pv = pf::Pv_Value(eta, X);
        // A relative slope; a vanishing peak value gives 0 in place of a division by 0.
        cp.DPRDT = pv != 0.0f ? pf::Pv_Slope(eta, X) / pv : 0.0f;
        return pv / cp.FWHM;
    }
    case 7:
    case 12: {
        float value = 0.0f;
        cp.DPRDT = 0.0f;
        lkrn_powderprofiles_finger::prof_val(eta, cp.FWHM, cp.AX_A1, cp.AX_A2, cp.X_POINT,
                                             cp.X_PEAK, cp.DP_DX0, cp.DP_DH, cp.DP_DETA, cp.DP_DA1,
                                             cp.DP_DA2, value, cp.ASYM_ON, cp.ASYM_PAIRED);
        return value;
    }
    default:
        // An unknown code adds nothing to the pattern: with a peak value of 0 its derivatives are
        // skipped as well.
        lkrn_front_end::Stop_Warning(" Illegal profile function request", 1);
        return 0.0f;
    }
}

// Fills the relative change of peak value times asymmetry for each quantity and adds it, weighted
// by w, to the derivatives of the refined parameters. It reads the slopes that Pv_Family_Shape has
// just left in Current_Peak, so it must run before the next shape is evaluated. Peaks below the
// threshold keep all sensitivities at 0, which also keeps P and A out of the denominators.
void Pv_Axial_Derivatives(int m, int s, int special_slot, float w, float P, float Fa, float Fb,
                          float S_A, float A) {
    (void)S_A;
    (void)special_slot; // this family carries no special reflections
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    const int ph = cp.IPH;
    const std::size_t ss = static_cast<std::size_t>(s);
    std::array<float, Q_COUNT> S{};
    if (P * A > 1.0e-10f) {
        const Asym_Logs al = asym_logs(m, ph, ss, A);
        const float H = cp.FWHM;
        S[Q_INTENSITY] = 1.0f;
        const float sh2 = (cp.DP_DH / P + al.dH) / (2.0f * H);
        S[Q_UVW] = sh2;
        const float e = cp.DP_DETA / P;
        S[Q_SHAPE1] = S[Q_X] = e;
        const float pos = cp.DP_DX0 / P + al.dx;
        S[Q_POSITION] = pos;
        // The intensity factor moves with the Bragg angle too.
        S[Q_METRIC] = (pos + lkrn_lorentz_follow::Slot_Slope(s)) / 2.0f;
        S[Q_ASY_A] = cp.ASYM_ON ? Fa / A : 1.0f;
        S[Q_ASY_B] = cp.ASYM_ON ? Fb / A : 1.0f;
        S[Q_SL] = cp.ASYM_ON ? cp.DP_DA1 / P : 1.0f;
        S[Q_DL] = cp.ASYM_ON ? cp.DP_DA2 / P : 1.0f;
        S[Q_Y] = 1.0f;
    }
    add_sensitivities(ss, quantities.row(ph), w, S.data());
}

// Sums the reflections of Current_Range at the point x and passes the total to End_Of_Point_CW. A
// point without reflections has first = 0, so the loop does not run and y stays 0.
void Calc_Yi_PV(int i, int m, float x) {
    auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    const bool refine = begin_point(m, quantities, build_quantities);
    cp.X_POINT = x;
    cp.ASYM_PAIRED = false;
    float y = 0.0f;
    const float wdt2 = et::Wdt(m) * et::Wdt(m);
    const auto range = lkrn_cw_profiles::Current_Range;
    std::array<float, Q_COUNT> S{};
    for (int k = range.first; k >= 1 && k <= range.last; ++k) {
        const Point_Peak p = point_peak(m, k, x);
        const std::size_t kk = p.kk, s = p.s;
        const int ph = p.ph;
        const int code = et::Phase_Pattern(ph, m).Npr;
        const float tt = p.tt, H = p.H, delta = p.delta;
        // A width below 0: a peak carried beyond the angles of the generation.
        if (H < 0.0f)
            continue;
        ps::Shape_Values &sv = ps::shape_of(m, ph);
        sv.SHAPE_PAR = code == 7 ? ra.GAM(kk, qq)
                                 : phase_table.value(ph, Phase_Slot::Eta, m) +
                                       phase_table.value(ph, Phase_Slot::X, m) * tt;
        // Squared distance in units of H, compared with the squared cutoff to save a root: with
        // Wdt = 8, H = 0.1 and delta = 0.9, X is 81, above 64, and the reflection is skipped. It
        // then keeps no peak value either.
        const float X = delta * delta / (H * H);
        if (X > wdt2)
            continue;
        float A = 1.0f, Fa = 0.0f, Fb = 0.0f, S_A = 0.0f;
        if (cp.ASYM_ON)
            A = asymmetry_factor(ph, m, delta / H, p.tant, p.tan2t, Fa, Fb, S_A);
        // Has to be set before the shape is evaluated, since prof_val forms its axial slopes
        // during that call.
        lkrn_powderprofiles_finger::Asymmetry_Slopes = refine && asymmetry_refined(ph, m);
        const float P = Pv_Family_Shape(m, code, X);
        lkrn_profile_pass::Keep_Peak_Value(i, m, k, A * P);
        // The intensity FF * CORR is left out of wt and multiplied in only for y, because the
        // stored derivatives already carry the intensity.
        const float wt = A * ra.REFS(kk, 2, qq) * phase_table.value(ph, Phase_Slot::Scale, m) * P;
        y += ra.FF(kk, qq) * ra.CORR(kk, qq) * wt;
        if (!refine)
            continue;
        if (code == 12) {
            Pv_Axial_Derivatives(m, static_cast<int>(s), 0, wt, P, Fa, Fb, S_A, A);
            continue;
        }
        S.fill(0.0f);
        if (P * A > 1.0e-10f) {
            const Asym_Logs al = asym_logs(m, ph, s, A);
            S[Q_INTENSITY] = 1.0f;
            S[Q_ASY_A] = cp.ASYM_ON ? Fa / A : 1.0f;
            S[Q_ASY_B] = cp.ASYM_ON ? Fb / A : 1.0f;
            S[Q_Y] = 1.0f;
            float pos;
            if (code == 5) {
                // Both formulas take sigma as minus the relative slope of the shape in X. Raising
                // x0 lowers X when delta is positive, which gives 2 delta sigma / H^2; raising H^2
                // lowers X by X / H^2, and the factor 1 / H in the peak value adds -1 / (2 H^2).
                const float sigma = cp.DPRDT;
                S[Q_UVW] = width_held(ra.HALFG(kk, qq))
                               ? 0.0f
                               : (2.0f * X * sigma - 1.0f) / (2.0f * H * H) + al.dH / (2.0f * H);
                pos = 2.0f * delta * sigma / (H * H);
                S[Q_SHAPE1] = S[Q_X] = pf::Pv_Eta_Derivative(X) / H / P;
                // S_L and D_L do not move a code-5 peak.
                S[Q_SL] = S[Q_DL] = 0.0f;
            } else {
                const float HG = ra.HALFG(kk, qq), HL = ra.HALFL(kk, qq);
                float dHG, dHL, deG, deL;
                // Both widths move H and the mixing parameter together, so each slope is a chain
                // of two terms. G is further divided by HG and by 2 because U, V and W act on the
                // squared width; X and Y act on HL directly and share L.
                pf::Tch_Derivatives(HG, HL, H, dHG, dHL, deG, deL);
                const float dlnH = cp.DP_DH / P + al.dH;
                const float G = width_held(HG) ? 0.0f : (cp.DP_DETA / P * deG + dlnH * dHG) / HG;
                const float L = cp.DP_DETA / P * deL + dlnH * dHL;
                S[Q_UVW] = G / 2.0f;
                S[Q_X] = S[Q_Y] = L;
                pos = cp.DP_DX0 / P;
                S[Q_SL] = cp.ASYM_ON ? cp.DP_DA1 / P : 1.0f;
                S[Q_DL] = cp.ASYM_ON ? cp.DP_DA2 / P : 1.0f;
            }
            // The asymmetry factor depends on the peak position too, so its shift is added for
            // both codes before position and metric take the value.
            pos += al.dx;
            S[Q_POSITION] = pos;
            S[Q_METRIC] = (pos + lkrn_lorentz_follow::Slot_Slope(static_cast<int>(s))) / 2.0f;
        }
        add_sensitivities(s, quantities.row(ph), wt, S.data());
    }
    // Called for each point, with or without reflections, once the sum and the derivative
    // contributions are complete.
    lkrn_cw_profiles::End_Of_Point_CW(i, m, x, y);
}

} // namespace lkrn_pv_profiles
