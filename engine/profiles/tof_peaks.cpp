/*
 * Turns one reflection of a time-of-flight pattern into a peak: its time, widths, decay rates and
 * intensity, and the derivative entries of the refined parameters. Calc_Peaks_TOF drives the steps
 * in a fixed order: microstructure first, then position, then widths, with the results left in the
 * shared reflection arrays for later readers such as Tof_Peak_Span. The derivative entries are
 * scaled by intensity and name no quantity themselves; the quantity map records whether a
 * parameter acts through variance, Lorentzian width, position, decay rate, metric or intensity.
 * Peaks that cannot be evaluated are not stopped here but recorded in First_Reflection_Fault,
 * which keeps the first one found.
 */
#include "engine/profiles/tof_peaks.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "engine/profiles/tof_peaks_detail.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_tof_peaks {

namespace detail {

// Holds the quantity of each parameter number per phase, for one pattern at a time. Calc_Peaks_TOF
// hands it to begin_reflection together with its builder.
Quantity_Map quantities;

// Starts with every entry at Q_FREE, lets the rules claim parameter numbers in order, and gives
// what is left to the intensity. Since the first claim wins, the order of the rules matters: a
// number shared by Sig1 and Gam1 stays Q_SIGMA2.
void Build_Quantity_Map(int q) {
    namespace et = lkrn_engine_tables;
    quantities.reset(q, Q_FREE);
    for (int ph = 1; ph <= et::Max_Phases; ++ph) {
        const int code = et::Phase_Pattern(ph, q).Npr;
        // The first rule that names a parameter decides its quantity.
        auto mark = [&](int n, Quantity what) { quantities.set_if_free(ph, n, what, Q_FREE); };
        // Slots are turned into parameter numbers before marking, so slots tied to the same number
        // share one entry.
        auto slot = [&](int s, Quantity what) { mark(phase_table.number(ph, s, q), what); };
        auto glob = [&](int s, Quantity what) { mark(pattern_table.number(q, s), what); };
        for (int s : {Phase_Slot::Sig2, Phase_Slot::Sig1, Phase_Slot::Sig0})
            slot(s, Q_SIGMA2);
        for (int s = Phase_Slot::Strain1; s < Phase_Slot::Strain1 + 15; ++s)
            slot(s, Q_STRAIN);
        slot(Phase_Slot::Z1, Q_SIGMA2);
        for (int s : {Phase_Slot::Gam2, Phase_Slot::Gam1, Phase_Slot::Gam0, Phase_Slot::LStr})
            slot(s, Q_GAMMA);
        // This parameter moves both widths in store_widths, lowering the Gaussian strain share and
        // raising the Lorentzian one, so it has a quantity of its own.
        slot(Phase_Slot::LorStr, Q_LORSTR);
        // One range runs from Z0 through the nine size slots, taking in whatever slots are
        // numbered between them.
        for (int s = Phase_Slot::Z0; s < Phase_Slot::Size1 + 9; ++s)
            slot(s, Q_GAMMA);
        for (int s : {Pattern_Slot::Zero, Pattern_Slot::Dtt1, Pattern_Slot::Dtt2})
            glob(s, Q_POSITION);
        for (int s = Phase_Slot::Shift1; s < Phase_Slot::Shift1 + 3; ++s)
            slot(s, Q_POSITION);
        slot(Phase_Slot::Alpha0, Q_ALPHA);
        slot(Phase_Slot::Alpha1, Q_ALPHA);
        slot(Phase_Slot::Beta0, Q_BETA);
        // Under code 13 this slot is kappa, a parameter of the pulse shape itself and not a term
        // of beta.
        slot(Phase_Slot::Beta1, code == 13 ? Q_KAPPA : Q_BETA);
        if (code == 10) {
            slot(Phase_Slot::Alph0t, Q_ALPHA);
            slot(Phase_Slot::Alph1t, Q_ALPHA);
            slot(Phase_Slot::Beta0t, Q_BETA);
            slot(Phase_Slot::Beta1t, Q_BETA);
            // Relies on the crossover slots being numbered without a break from Ztherm to Wcross;
            // position_derivatives writes entries for them.
            for (int s = Pattern_Slot::Ztherm; s <= Pattern_Slot::Wcross; ++s)
                glob(s, Q_POSITION);
        }
        for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_F; ++s)
            slot(s, Q_METRIC);
        const int nvk = et::Phase_Header(ph).Nvk;
        // Bounded by the table size as well as by the phase's own count, so a larger Nvk cannot
        // index past the table.
        for (int j = 1; j <= nvk && j <= et::Max_Kvectors; ++j)
            for (int c = 1; c <= 3; ++c)
                mark(et::Kvec_Param_Table.param_number(ph, j, c), Q_METRIC);
        if (et::Ishif(ph) != 0)
            for (int s = Phase_Slot::Shf1; s < Phase_Slot::Shf1 + 21; ++s)
                slot(s, Q_POSITION);
    }
    // Has to come after all phases are marked: an entry still free here was named by no rule and
    // can act only through the peak's intensity.
    for (auto &e : quantities.map)
        if (e == Q_FREE)
            e = Q_INTENSITY;
}

} // namespace detail

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace resol = lkrn_resolution_tables;
namespace tp = tof_profiles;
using namespace detail;

// Phase types without an intensity in these profiles; the integrated-intensity
// kinds -4 and 7 to 9 contribute nothing.
void stop_phase_type(int jbt) {
    // The negative types -7 to -9 pass silently too, while a type such as 5 goes on to the stop.
    if (jbt == -4 || (jbt >= 7 && jbt <= 9) || (jbt <= -7 && jbt >= -9))
        return;
    lkrn_front_end::Stop_Warning(" Structure factors of phase type " + lkrn_runtime::int_text(jbt) +
                                     " are not available in the time-of-flight profiles",
                                 1);
}

using Coefficients = Tof_Coefficients;

// The reflection's d-spacing and its microstructure: strain, size, hkl shift
// and layer broadening, with their sensitivities.
struct Microstructure {
    float invd = 0, d = 0, d2 = 0, d4 = 0, lambda = 0;
    // S is the strain's variance term before scaling by d^2, and hss is its FWHM form. dh is a
    // shift in time and tL a layer width in time; both add to quantities of the same unit.
    float S = 0, hss = 0, lsize = 0, dh = 0, tL = 0;
    std::array<float, 21> dstrain{}, dsize{}, dshift{};
};

// Fills every field of u anew, because the caller reuses one object for all reflections. Each
// output is cleared before its helper is called, so a helper that leaves it alone yields zero and
// not the previous reflection's value. Q must be above 0, since d is 1/sqrt(Q).
void microstructure(const Reflection_Context &c, int ir, Microstructure &u) {
    const int m = c.q, ph = c.ph;
    const float h = c.h[0], k = c.h[1], l = c.h[2], Q = c.Q;
    u.invd = std::sqrt(Q);
    u.d = 1.0f / u.invd;
    u.d2 = u.d * u.d;
    u.d4 = u.d2 * u.d2;
    u.lambda = pattern_table.value(m, Pattern_Slot::TOF_2Theta) * u.d;
    u.S = 0.0f;
    u.dstrain = {};
    lkrn_strain_broadening::STRAIN(m, ir, h, k, l, ph, u.S, Q, c.metric, &u.dstrain);
    // 2.35482 is 2 sqrt(2 ln 2), the ratio of FWHM to standard deviation: S = 4 gives 4.70964. The
    // absolute value keeps the root real when refined strain terms make S negative; the sign
    // survives in S for the variance.
    u.hss = 2.35482f * std::sqrt(std::fabs(u.S));
    wa::Work_Arrays.HSS(c.s) = u.hss;
    u.lsize = 0.0f;
    u.dsize = {};
    lkrn_size_broadening::Size_Broadening(m, ir, 1, h, k, l, ph, u.lsize, Q, c.metric, &u.dsize);
    u.dh = 0.0f;
    u.dshift = {};
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, ir, 1, h, k, l, ph, u.d, u.dh, Q, c.metric, &u.dshift);
    // hgg has no value until layer_term returns true, so it is read only inside the branch;
    // otherwise the layer width is 0.
    float f_layer = 0.0f, hgg;
    if (layer_term(c, hgg))
        f_layer = hgg * u.d;
    u.tL = et::Dtt1_Effective(m) * u.d2 * f_layer;
}

// The peak's time and the exponential coefficients of its shape; the
// two-regime code carries the crossover's weight and slope.
struct Position {
    // alpha and beta stay 0 for code 7, and n, delta_x, wx and xc stay 0 for every code but 10.
    float T = 0, alpha = 0, beta = 0, n = 0, delta_x = 0, wx = 0, xc = 0;
};

// Only code 10 returns the full time. For codes 7, 9 and 13, T lacks the zeros and the quadratic
// term, which Tof_Peak_Span adds; adding them here too would count them twice. A code that matches
// no branch gets a Position of zeros.
Position position(const Reflection_Context &c, const resol::Irf_Parameters_Type &ip,
                  const Coefficients &e, const Microstructure &u) {
    const auto &ra = wa::Reflection_Arrays;
    const int m = c.q, code = c.code;
    const float d = u.d;
    const float dtt1 = et::Dtt1_Effective(m);
    const float alfi = ra.ALFI(c.kk, c.qq), beti = ra.BETI(c.kk, c.qq);
    // Three shifts add up in time units: the hkl model's, the one listed for this reflection and
    // the individually refined one.
    const float t_hkl = u.dh + ra.SL_I(c.kk, c.qq) + c.individual[2];
    Position p;
    if (code == 10) {
        p.wx = pattern_table.value(m, Pattern_Slot::Wcross) + ip.wcross_i;
        p.xc = pattern_table.value(m, Pattern_Slot::Xcross) + ip.xcross_i;
        // n is the weight of the first branch, TE. At 1/d = xc the argument is 0 and n = 0.5; with
        // wx positive, n tends to 1 as 1/d grows beyond xc and to 0 as it falls below.
        const float a = p.wx * (p.xc - u.invd);
        p.n = 0.5f * tp::erfcc(a);
        const float TE = pattern_table.value(m, Pattern_Slot::Zero) + ip.Zero_i + dtt1 * d;
        const float TT = pattern_table.value(m, Pattern_Slot::Ztherm) + ip.Zerot_i +
                         et::Dtt1t_Effective(m) * d - et::Dtt2t_Effective(m) / d;
        p.T = t_hkl + p.n * TE + (1.0f - p.n) * TT;
        // Here the coefficients describe decay times, which are blended with n and then inverted
        // to a rate. At n = 1 this is 1 / (a0 + a1 d).
        p.alpha = 1.0f / (p.n * (e.a0 + e.a1 * d) + (1.0f - p.n) * (e.a0t - e.a1t / d));
        p.beta = 1.0f / (p.n * (e.b0 + e.b1 * d) + (1.0f - p.n) * (e.b0t - e.b1t / d));
        // This is dT/da for the crossover argument a, with TE and TT held fixed. Later steps
        // multiply it by da/dxc = wx, da/dwx = xc - 1/d or da/dd = wx/d^2.
        p.delta_x = (TE - TT) * 0.5f * tp::erfccp(a);
    } else if (code == 9) {
        p.T = t_hkl + dtt1 * d;
        // Code 9 sums its terms directly as rates, unlike codes 10 and 13, which invert a sum.
        p.alpha = e.a0 + e.a1 / d + alfi;
        p.beta = e.b0 + e.b1 / u.d4 + beti;
    } else if (code == 13) {
        p.T = t_hkl + dtt1 * d;
        // The listed term is added after the inversion, so exponential_derivatives has to subtract
        // it again before squaring.
        p.alpha = 1.0f / (e.a0 + e.a1 * u.lambda) + alfi;
        p.beta = 1.0f / e.b0 + beti;
    } else if (code == 7) {
        p.T = t_hkl + dtt1 * d;
    }
    return p;
}

// The Gaussian variance and Lorentzian width (each held at 1e-10 with a
// report when negative), the pseudo-Voigt FWHM and mixing, and the REFS
// columns of the peak.
void store_widths(const Reflection_Context &c, const Coefficients &e, const Microstructure &u,
                  const Position &p, int &gauss_flag, int &lorentz_flag) {
    auto &ra = wa::Reflection_Arrays;
    const std::size_t kk = c.kk, qq = c.qq;
    const int ph = c.ph, m = c.q;
    const float d = u.d, d2 = u.d2;
    const float dG = c.individual[0], dL = c.individual[1], dS = c.individual[3],
                dY = c.individual[4];
    const float zeta = phase_table.value(ph, Phase_Slot::LorStr, m);
    const float z1 = phase_table.value(ph, Phase_Slot::Z1, m),
                lstr = phase_table.value(ph, Phase_Slot::LStr, m);
    // Everything here is a variance. Dividing by 5.5451775 = 8 ln 2 converts the squared layer
    // FWHM, so tL = 2.35482 adds 1. zeta splits the strain: at 0.25 the Gaussian part gets 0.5625
    // S and the Lorentzian width gets 0.25 hss.
    const float sig2 = dG + ra.GGI(kk, qq) + e.sg0 + u.tL * u.tL / 5.5451775f +
                       (dS + e.sg1 + (e.sg2 + z1) * d2 + (1.0f - zeta) * (1.0f - zeta) * u.S) * d2;
    const float gam =
        dL + e.g0 + (dY + u.lsize + e.g2) * d2 + (e.g1 + lstr + zeta * u.hss) * d + ra.CCI(kk, qq);
    // Only values strictly below 0 are replaced. An exact 0, or a value that is not a number, is
    // stored as it is, which lets watch_width catch it for code 7.
    if (sig2 < 0.0f) {
        report_negative_width_tof(gauss_flag, " => Square of Gaussian-FWHM <0 :", sig2, ph, p.T,
                                  " Fixing to HG=1.0e-10");
        ra.HALFG(kk, qq) = 1.0e-10f;
    } else {
        ra.HALFG(kk, qq) = sig2;
    }
    if (gam < 0.0f) {
        report_negative_width_tof(lorentz_flag, " => Lorentzian-FWHM <0 :", gam, ph, p.T,
                                  " Fixing to HL=1.0e-10");
        ra.HALFL(kk, qq) = 1.0e-10f;
    } else {
        ra.HALFL(kk, qq) = gam;
    }
    // HALFG holds a variance while HALFL holds a FWHM, so only the Gaussian one needs the root and
    // the factor.
    const float HG = 2.35482f * std::sqrt(ra.HALFG(kk, qq));
    float H = HG, eta = 0.0f;
    // At or below 0.001 the Lorentzian width is ignored and the peak is purely Gaussian, with H =
    // HG and eta = 0. A width held at 1e-10 falls in this case.
    if (ra.HALFL(kk, qq) > 0.001f)
        lkrn_peak_functions::Tch_Fwhm_Eta(HG, ra.HALFL(kk, qq), H, eta);
    ra.GAM(kk, qq) = eta;
    // These column positions are a contract with Tof_Peak_Span, which reads the FWHM, d, alpha and
    // beta back from them. Column 1, the time, is written by Calc_Peaks_TOF.
    ra.REFS(kk, 0, qq) = H;
    ra.REFS(kk, 3, qq) = d;
    ra.REFS(kk, 4, qq) = p.alpha;
    ra.REFS(kk, 5, qq) = p.beta;
}

void width_derivatives(Derivative_Sink &sink, const Reflection_Context &c, const Microstructure &u,
                       float I, float sg) {
    auto slot = [&](int sl, float value) { sink.slot(sl, value); };
    const float d = u.d, d2 = u.d2, d4 = u.d4;
    slot(Phase_Slot::Sig2, I * d4);
    slot(Phase_Slot::Z1, I * d4);
    slot(Phase_Slot::Sig1, I * d2);
    slot(Phase_Slot::Sig0, I);
    for (int j = 0; j < 15; ++j)
        slot(Phase_Slot::Strain1 + j, I * d * u.dstrain[static_cast<std::size_t>(j)]);
    slot(Phase_Slot::LorStr, I * d);
    slot(Phase_Slot::Gam2, I * d2);
    slot(Phase_Slot::Gam1, I * d);
    slot(Phase_Slot::LStr, I * d);
    slot(Phase_Slot::Gam0, I);
    for (int j = 0; j < 9; ++j)
        slot(Phase_Slot::Size1 + j, I * d2 * u.dsize[static_cast<std::size_t>(j)]);
    if (c.special) {
        // The order must match c.individual as position and store_widths read it: variance,
        // Lorentzian width, shift, then the two terms that scale with d^2. The quantities listed
        // below follow the same order.
        const float e[5] = {I, I, sg * I, I * d2, I * d2};
        for (int j = 0; j < 5; ++j)
            slot(c.c0 + j, e[j]);
        const std::uint8_t what[5] = {Q_SIGMA2, Q_GAMMA, Q_POSITION, Q_SIGMA2, Q_GAMMA};
        quantities.mark_individual(c, what);
    }
}

// dT/dd of the peak's time at the reflection's d.
float time_slope(const Reflection_Context &c, const Microstructure &u, const Position &p) {
    const int m = c.q;
    const float d = u.d, d2 = u.d2;
    // Three parts: the slopes of TE and TT with their weights, and the change of the weight itself
    // with d.
    if (c.code == 10)
        return p.n * et::Dtt1_Effective(m) +
               (1.0f - p.n) * (et::Dtt1t_Effective(m) + et::Dtt2t_Effective(m) / d2) +
               p.delta_x * p.wx / d2;
    // The quadratic term counts here although position leaves it out of T, because the peak's
    // final place includes it. With Dtt1 = 5000, Dtt2 = 10 and d = 2 the slope is 5040.
    return et::Dtt1_Effective(m) + 2.0f * et::Dtt2_Effective(m) * d;
}

// Position: the zeros and diffractometer constants, the hkl shifts and, by
// dT/d(1/d^2) = -(d^3/2) dT/dd, the metric.
void position_derivatives(Derivative_Sink &sink, const Reflection_Context &c,
                          const Microstructure &u, const Position &p, float I, float sg) {
    auto glob = [&](int sl, float value) { sink.glob(sl, value); };
    const float d = u.d, d2 = u.d2;
    const float dTdd = time_slope(c, u, p);
    if (c.code == 10) {
        const float n = p.n, one_n = 1.0f - n;
        // TE and its parameters act with weight n, TT and its parameters with 1 - n, just as they
        // are blended in position.
        glob(Pattern_Slot::Zero, sg * I * n);
        glob(Pattern_Slot::Dtt1, sg * I * n * d);
        glob(Pattern_Slot::Ztherm, sg * I * one_n);
        glob(Pattern_Slot::Dtt1t, sg * I * one_n * d);
        // The minus sign comes from TT, where this term is subtracted as Dtt2t / d.
        glob(Pattern_Slot::Dtt2t, -sg * I * one_n / d);
        glob(Pattern_Slot::Xcross, sg * I * p.delta_x * p.wx);
        glob(Pattern_Slot::Wcross, sg * I * p.delta_x * (p.xc - u.invd));
    } else {
        glob(Pattern_Slot::Zero, sg * I);
        glob(Pattern_Slot::Dtt1, sg * I * d);
        glob(Pattern_Slot::Dtt2, sg * I * d2);
    }
    sink.shifts(u.dshift, sg * I);
    // At d = 2 the factor before dT/dd is -0.5 * 8 = -4: a larger 1/d^2 means a smaller d and an
    // earlier peak.
    sink.metric(sg * I * (-0.5f * d2 * d * dTdd));
}

// Differentiates the formulas of position for each code, so a change to either has to be made in
// both. Code 7 has no exponentials and writes nothing.
void exponential_derivatives(Derivative_Sink &sink, const Reflection_Context &c,
                             const Microstructure &u, const Position &p, float I) {
    auto slot = [&](int sl, float value) { sink.slot(sl, value); };
    const auto &ra = wa::Reflection_Arrays;
    const float d = u.d;
    if (c.code == 9) {
        slot(Phase_Slot::Alpha0, I);
        slot(Phase_Slot::Alpha1, I / d);
        slot(Phase_Slot::Beta0, I);
        slot(Phase_Slot::Beta1, I / u.d4);
    } else if (c.code == 13) {
        // alpha = 1/(a0 + a1 lambda) + ALFI, beta = 1/b0 + BETI.
        const float ea = p.alpha - ra.ALFI(c.kk, c.qq), eb = p.beta - ra.BETI(c.kk, c.qq);
        // The derivative of 1/x is -1/x^2, and ea is 1/x without the listed term. If a0 + a1
        // lambda = 4, ea is 0.25 and the entry is -0.0625 I.
        slot(Phase_Slot::Alpha0, -ea * ea * I);
        slot(Phase_Slot::Alpha1, -ea * ea * u.lambda * I);
        slot(Phase_Slot::Beta0, -eb * eb * I);
        // The quantity is kappa itself, so the sensitivity is 1.
        slot(Phase_Slot::Beta1, I);
    } else if (c.code == 10) {
        const float a2 = p.alpha * p.alpha, b2 = p.beta * p.beta, n = p.n, one_n = 1.0f - n;
        slot(Phase_Slot::Alpha0, -a2 * n * I);
        slot(Phase_Slot::Alpha1, -a2 * n * d * I);
        slot(Phase_Slot::Alph0t, -a2 * one_n * I);
        // Positive because a1t enters the decay time with a minus sign, which cancels the one from
        // the inversion.
        slot(Phase_Slot::Alph1t, a2 * one_n * I / d);
        slot(Phase_Slot::Beta0, -b2 * n * I);
        slot(Phase_Slot::Beta1, -b2 * n * d * I);
        slot(Phase_Slot::Beta0t, -b2 * one_n * I);
        slot(Phase_Slot::Beta1t, b2 * one_n * I / d);
    }
}

// Alpha and beta are decay rates, kappa the moderator's: not above 0 (or not a number) the
// shape grows without bound on one side of the peak. Kept for the caller, which stops or
// steps back.
void watch_exponentials(const Reflection_Context &c, const resol::Irf_Parameters_Type &ip,
                        const Microstructure &u, const Position &p) {
    // A nonzero pattern number marks the record as taken, so a later fault does not replace the
    // first.
    if (lkrn_profile_pass::First_Reflection_Fault.pattern != 0)
        return;
    // A value that is not a number fails the comparison, and the infinite rate from a decay time
    // of 0 fails the second test.
    auto fine = [](float v) { return v > 0.0f && std::isfinite(v); };
    if (c.code != 9 && c.code != 10 && c.code != 13)
        return;
    // Codes without kappa get 1, which passes the test.
    const float kappa =
        c.code == 13 ? phase_table.value(c.ph, Phase_Slot::Beta1, c.q) + ip.Beta1_i : 1.0f;
    lkrn_profile_pass::Reflection_Fault f;
    // One fault is reported per reflection, with alpha tested before beta and beta before kappa.
    if (!fine(p.alpha)) {
        f.what = "alpha";
        f.value = p.alpha;
    } else if (!fine(p.beta)) {
        f.what = "beta";
        f.value = p.beta;
    } else if (!fine(kappa)) {
        f.what = "kappa";
        f.value = kappa;
    } else {
        return;
    }
    f.pattern = c.q;
    f.phase = c.ph;
    f.code = c.code;
    f.d = u.d;
    f.tof = p.T;
    // The first letter of what selects the branches from here on, so the names must keep different
    // initials. Code 10 is left out because its rates take no listed terms.
    if (f.what[0] != 'k' && c.code != 10) {
        const auto &ra = wa::Reflection_Arrays;
        f.listed = f.what[0] == 'a' ? ra.ALFI(c.kk, c.qq) : ra.BETI(c.kk, c.qq);
        // A list stands in for the file's terms (set to zero), whatever value it adds here.
        f.from_list = lkrn_resolution_tables::Irf_Given[c.qq].LIST_AB;
    }
    // Records a parameter with the factor it has in the sum: the rate for code 9, its reciprocal
    // for codes 10 and 13. For code 9 at d = 2, beta1 has weight 1/16.
    auto term = [&](int slot, const char *name, float weight) {
        f.terms[static_cast<std::size_t>(f.n_terms++)] = {slot, name, weight};
    };
    const bool beta = f.what[0] == 'b';
    const float n = p.n, d = u.d;
    if (f.what[0] == 'k') {
        term(Phase_Slot::Beta1, "kappa", 1.0f);
    } else if (c.code == 9) {
        if (beta) {
            term(Phase_Slot::Beta0, "beta0", 1.0f);
            term(Phase_Slot::Beta1, "beta1", 1.0f / u.d4);
        } else {
            term(Phase_Slot::Alpha0, "alph0", 1.0f);
            term(Phase_Slot::Alpha1, "alph1", 1.0f / d);
        }
    } else if (c.code == 13) {
        if (beta) {
            term(Phase_Slot::Beta0, "beta0", 1.0f);
        } else {
            term(Phase_Slot::Alpha0, "alph0", 1.0f);
            term(Phase_Slot::Alpha1, "alph1", u.lambda);
        }
    } else if (beta) {
        // Same weights as in position: with n = 0.25 and d = 2, beta1 has 0.5 and beta1t has
        // -0.375.
        term(Phase_Slot::Beta0, "beta0", n);
        term(Phase_Slot::Beta1, "beta1", n * d);
        term(Phase_Slot::Beta0t, "beta0t", 1.0f - n);
        term(Phase_Slot::Beta1t, "beta1t", -(1.0f - n) / d);
    } else {
        term(Phase_Slot::Alpha0, "alph0", n);
        term(Phase_Slot::Alpha1, "alph1", n * d);
        term(Phase_Slot::Alph0t, "alph0t", 1.0f - n);
        term(Phase_Slot::Alph1t, "alph1t", -(1.0f - n) / d);
    }
    // Copied only when complete, so the shared record is never left half filled.
    lkrn_profile_pass::First_Reflection_Fault = f;
}

// A pseudo-Voigt peak without exponentials (code 7) of no width (every width term 0, of the
// phase and of the resolution file) has its whole intensity at one instant that no point
// holds: kept for the caller, which stops, as for the exponentials. With exponentials the
// peak of no Gaussian or Lorentzian width is theirs alone, and is computed.
void watch_width(const Reflection_Context &c, const Microstructure &u, const Position &p) {
    if (lkrn_profile_pass::First_Reflection_Fault.pattern != 0 || c.code != 7)
        return;
    // Reads the width that store_widths has just written, so it must run after it. A negative
    // variance held at 1e-10 still gives H above 0 and is not reported here.
    const float H = wa::Reflection_Arrays.REFS(c.kk, 0, c.qq);
    if (H > 0.0f && std::isfinite(H))
        return;
    lkrn_profile_pass::Reflection_Fault f;
    f.what = "FWHM";
    f.value = H;
    f.pattern = c.q;
    f.phase = c.ph;
    f.code = c.code;
    f.d = u.d;
    f.tof = p.T;
    const float d = u.d;
    // Each weight is the power of d that multiplies the parameter in store_widths.
    const lkrn_profile_pass::Reflection_Fault::Term terms[6] = {
        {Phase_Slot::Sig2, "Sig-2", d * d * d * d},
        {Phase_Slot::Sig1, "Sig-1", d * d},
        {Phase_Slot::Sig0, "Sig-0", 1.0f},
        {Phase_Slot::Gam2, "Gam-2", d * d},
        {Phase_Slot::Gam1, "Gam-1", d},
        {Phase_Slot::Gam0, "Gam-0", 1.0f}};
    for (const auto &term : terms)
        f.terms[static_cast<std::size_t>(f.n_terms++)] = term;
    lkrn_profile_pass::First_Reflection_Fault = f;
}

} // namespace

void Calc_Peaks_TOF(int ir, int m, int &gauss_flag, int &lorentz_flag) {
    // Both objects are static and overwritten on each call, so the function is not reentrant.
    static Reflection_Context c;
    static Microstructure u;
    // When this returns false, nothing is computed or stored for the reflection.
    if (!begin_reflection(ir, m, c, quantities, Build_Quantity_Map))
        return;
    load_individual_terms(c);
    const auto &ip = resol::Irf_Parameters[c.qq];
    // The resolution file's terms are already added in here, so the steps below must not add them
    // again.
    const Coefficients e = Width_Coefficients(c.ph, c.q, c.code);
    microstructure(c, ir, u);
    const Position p = position(c, ip, e, u);
    // The intensity factor (d^4) follows the refined cell.
    lkrn_lorentz_follow::Follow_Intensity_Factor_D(ir, m, c.ph, u.d, p.T, time_slope(c, u, p),
                                                   static_cast<int>(c.s));
    wa::Reflection_Arrays.REFS(c.kk, 1, c.qq) = p.T;
    watch_exponentials(c, ip, u, p);
    store_widths(c, e, u, p, gauss_flag, lorentz_flag);
    watch_width(c, u, p);

    // The squared structure factor comes from the function installed for the phase type;
    // stop_phase_type handles the types that have none.
    const float F2 = phase_f2(c, installed_f2(stop_phase_type));
    const float I = oriented_intensity(c, Data_Kind::Time_Of_Flight, F2);
    Derivative_Sink sink(c);
    // Without free parameters the work ends here; the peak's time, widths and intensity are
    // already done.
    if (sink.npar() <= 0)
        return;
    // The position enters with the sign of the shape's time axis.
    const float sg = c.code == 7 ? 1.0f : -1.0f;
    sink.scale(I);
    width_derivatives(sink, c, u, I, sg);
    position_derivatives(sink, c, u, p, I, sg);
    exponential_derivatives(sink, c, u, p, I);
    // Comes last, once all three groups have put their entries in the sink.
    sink.store();
}

Tof_Coefficients Width_Coefficients(int ph, int m, int code) {
    const auto &ip = resol::Irf_Parameters[static_cast<std::size_t>(m - 1)];
    auto value = [&](int sl) { return phase_table.value(ph, sl, m); };
    Tof_Coefficients e;
    e.sg2 = ip.Sig2_i + value(Phase_Slot::Sig2);
    e.sg1 = ip.Sig1_i + value(Phase_Slot::Sig1);
    e.sg0 = ip.Sig0_i + value(Phase_Slot::Sig0);
    e.g2 = ip.Gamma2_i + value(Phase_Slot::Gam2);
    e.g1 = ip.Gamma1_i + value(Phase_Slot::Gam1);
    e.g0 = ip.Gamma0_i + value(Phase_Slot::Gam0);
    // For lower codes the exponential coefficients keep their default of 0, whatever the file or
    // the phase holds.
    if (code >= 8) {
        e.a0 = ip.Alpha0_i + value(Phase_Slot::Alpha0);
        e.a1 = ip.Alpha1_i + value(Phase_Slot::Alpha1);
        e.b0 = ip.Beta0_i + value(Phase_Slot::Beta0);
        e.b1 = ip.Beta1_i + value(Phase_Slot::Beta1);
        e.a0t = ip.Alpha0t_i + value(Phase_Slot::Alph0t);
        e.b0t = ip.Beta0t_i + value(Phase_Slot::Beta0t);
        e.a1t = ip.Alpha1t_i + value(Phase_Slot::Alph1t);
        e.b1t = ip.Beta1t_i + value(Phase_Slot::Beta1t);
    }
    return e;
}

} // namespace lkrn_tof_peaks
