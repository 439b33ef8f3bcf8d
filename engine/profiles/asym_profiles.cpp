/*
 * Prepares the widths, mixing, position, intensity and derivative factors of a reflection, then
 * sums the profiles of the reflections in range at one point. Calc_Peaks_Asym has to run for a
 * reflection before Calc_Yi_Asym reaches it, because the point sum and its derivatives read GAM,
 * HALFG, HALFL and HSS from the shared work arrays. Each derivative is split in two: the
 * reflection pass stores the part that is constant over the peak, and Tch_Axial_Derivatives
 * supplies the part that changes from point to point. The shared table quantities links parameter
 * slots to those point factors, so both halves must agree with it.
 */
#include "engine/profiles/asym_profiles.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/pv_family_common.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"

namespace lkrn_asym_profiles {

namespace {

using namespace lkrn_pv_family;

Quantity_Map quantities;

// Tags each slot with the quantity through which it acts on the profile. The 15 strain slots, for
// instance, share one point factor and differ just in their stored dS. Moving a slot to another
// quantity needs matching changes in the sink entries of Calc_Peaks_Asym and in the S values of
// Tch_Axial_Derivatives.
void build_quantities(int q) {
    quantities.rebuild(q, Q_INTENSITY, [&](int ph, auto slot) {
        mark_widths(quantities, ph, q);
        for (int s = Phase_Slot::Strain1; s <= Phase_Slot::Strain1 + 14; ++s)
            slot(s, Q_STRAIN);
        slot(Phase_Slot::LorStr, Q_Z);
        slot(Phase_Slot::X, Q_X);
        slot(Phase_Slot::Y, Q_Y);
        for (int s = Phase_Slot::Size1; s <= Phase_Slot::Size1 + 8; ++s)
            slot(s, Q_SIZE);
        slot(Phase_Slot::SL_Asym, Q_SL);
        slot(Phase_Slot::DL_Asym, Q_DL);
        if (et::Ishif(ph) != 0) {
            for (int s = Phase_Slot::Shift1; s <= Phase_Slot::Shift1 + 2; ++s)
                slot(s, Q_POSITION);
            for (int s = Phase_Slot::Shf1; s <= Phase_Slot::Shf1 + 20; ++s)
                slot(s, Q_POSITION);
        }
        mark_metric_and_position(quantities, ph, q);
    });
}

using lkrn_front_end::Stop_Run;

void stop_phase_type(int jbt) {
    Stop_Run(" Structure factors of phase type " + lkrn_runtime::int_text(jbt) +
             " are not available in the asymmetric profiles");
}

} // namespace

void Calc_Peaks_Asym(int i, int m, int &negative_gaussian, int &negative_lorentzian) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    // One context serves all calls, so its contents belong to the latest reflection and calls must
    // not overlap.
    static Reflection_Context c;
    Cw_Angles a;
    if (!begin_cw_reflection(i, m, c, a, quantities, build_quantities))
        return;
    const std::size_t kk = c.kk, qq = c.qq, s = c.s;
    const int ph = c.ph;
    const float h = c.h[0], k = c.h[1], l = c.h[2], Q = c.Q;
    const float tant = a.tant, cost = a.cost, cos2 = a.cos2;
    const float *e = c.individual;

    float S = 0.0f, L = 0.0f, shift = 0.0f;
    std::array<float, 21> dS{}, dL{}, dshift{};
    lkrn_strain_broadening::STRAIN(m, i, h, k, l, ph, S, Q, c.metric, &dS);
    lkrn_size_broadening::Size_Broadening(m, i, c.component, h, k, l, ph, L, Q, c.metric, &dL);
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, i, c.component, h, k, l, ph, tant, shift, Q, c.metric,
                                        &dshift);
    const float hss = std::sqrt(std::fabs(S));
    w.HSS(s) = hss;
    const float z = phase_table.value(ph, Phase_Slot::LorStr, m);

    // The individual shift e[2] and the hkl shift are part of the stored position, so the
    // asymmetry limit below is tested on the shifted angle.
    const float tt = e[2] + shift + Deg2 * a.theta;
    lkrn_lorentz_follow::Follow_Lorentz_Factor(i, m, ph, c.component, tt, e[2] + shift, shift,
                                               static_cast<int>(s));
    ra.REFS(kk, 1, qq) = tt;
    const bool asym_on = tt <= et::AsyLim(m);
    const bool l2 = c.component == 2 && et::Lambda2_Widths(m);
    // U, V and W sit in consecutive slots, so su switches all three together; the derivatives
    // further down must go to the same su.
    const int su = l2 ? Phase_Slot::U_Lam2 : Phase_Slot::U;
    const float U = phase_table.value(ph, su, m), V = phase_table.value(ph, su + 1, m),
                W = phase_table.value(ph, su + 2, m);
    const float gausiz = phase_table.value(ph, Phase_Slot::GSize, m);
    // z divides the strain between the two widths: the square of the Gaussian one takes (1 - z)^2
    // S tan^2, the Lorentzian one z sqrt|S| tan. With S = 0.04 and z = 0.25 this gives 0.0225
    // tan^2 here and 0.05 tan in HL.
    const float hg2 = W + ra.GGI(kk, qq) + e[0] + gausiz / cos2 +
                      (V + (U + e[3] + (1.0f - z) * (1.0f - z) * S) * tant) * tant;
    float HG;
    // Without the floor a negative square would make the root NaN and spoil every point under the
    // peak.
    if (hg2 < 0.0f) {
        HG = Width_Floor;
        report_negative_width(negative_gaussian, " => Square of FWHM(G) < 0 at 2theta: ", tt, ph,
                              " -> Fixing to HG=1.0e-10");
    } else {
        HG = std::sqrt(hg2);
    }
    ra.HALFG(kk, qq) = HG;
    float HL = e[1] + ra.CCI(kk, qq) + (phase_table.value(ph, Phase_Slot::Y, m) + L + e[4]) / cost +
               (phase_table.value(ph, Phase_Slot::X, m) + z * hss) * tant;
    if (HL < 0.0f) {
        HL = Width_Floor;
        report_negative_width(negative_lorentzian, " => Lorentzian FWHM < 0 at 2theta: ", tt, ph,
                              " -> Fixing to HL=1.0e-10");
    }
    ra.HALFL(kk, qq) = HL;
    float H, eta;
    // HG and HL stay stored next to the combined H and eta, because the derivatives go back
    // through them by the chain rule.
    pf::Tch_Fwhm_Eta(HG, HL, H, eta);
    ra.GAM(kk, qq) = eta;
    ra.REFS(kk, 0, qq) = H;

    const float F2 = phase_f2(c, installed_f2(stop_phase_type));
    const float I = oriented_intensity(c, Data_Kind::Constant_Wavelength, F2, a.sin2);
    // The widths, eta and position are already stored here, so leaving early skips just the
    // derivative entries.
    Derivative_Sink sink(c);
    if (sink.npar() <= 0)
        return;
    sink.scale(I);
    sink.shifts(dshift, I);
    // From sin^2 = lambda^2 Q / 4 the slope of 2theta in Q is lambda^2 / (4 sin cos). Deg2 already
    // turns theta into 2theta in degrees, so the entry is twice the slope; the metric_factor of
    // 0.5 passed by Calc_Yi_Asym halves it.
    sink.metric((a.lambda * a.lambda / 4.0f) * Deg2 * I / (std::sqrt(a.sin2) * cost));
    sink.slot(su, I * tant * tant);
    sink.slot(su + 1, I * tant);
    sink.slot(su + 2, I);
    sink.slot(Phase_Slot::GSize, I / cos2);
    // The 1/2 belongs to both shares of the strain: the slope of HG in HG^2 and that of sqrt|S| in
    // S each bring one. The point factor S[Q_STRAIN] therefore carries none.
    for (int j = 0; j < 15; ++j)
        sink.slot(Phase_Slot::Strain1 + j, dS[static_cast<std::size_t>(j)] * I * tant / 2.0f);
    sink.slot(Phase_Slot::LorStr, hss * I * tant);
    sink.slot(Phase_Slot::X, I);
    sink.slot(Phase_Slot::Y, I / cost);
    const auto &hd = et::Phase_Header(ph);
    // Must stay the exact opposite of no_size_model in Calc_Yi_Asym, which picks the point factor
    // for these same slots.
    if (hd.Size_Model != 0 || hd.Str > 1 || lkrn_size_broadening::Quadratic_Size_Form(ph))
        for (int j = 0; j < 9; ++j)
            sink.slot(Phase_Slot::Size1 + j, dL[static_cast<std::size_t>(j)] * I / cost);
    if (asym_on) {
        sink.slot(Phase_Slot::SL_Asym, I);
        sink.slot(Phase_Slot::DL_Asym, I);
    }
    if (c.special) {
        // Same order as e[0] to e[4] in the width and position sums above: constant Gaussian,
        // constant Lorentzian, position, tan^2 Gaussian, 1/cos Lorentzian.
        const float entry[5] = {I, I, I, I * tant * tant, I / cost};
        for (int j = 0; j < 5; ++j)
            sink.slot(c.c0 + j, entry[j]);
        const std::uint8_t what[5] = {Q_UVW, Q_Y, Q_POSITION, Q_UVW, Q_Y};
        quantities.mark_individual(c, what);
    }
    sink.cw_position(a, I);
    if (asym_on)
        sink.cw_asymmetry(a, I);
    sink.store();
}

void Tch_Axial_Derivatives(int m, int i, int s, int k, float w, float P, float Fa, float Fb,
                           float A, bool no_size_model, float metric_factor, float lorentz_slope) {
    (void)k; // the special slots are in the quantity table since the reflection was prepared
    auto &wk = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    const std::size_t kk = static_cast<std::size_t>(i - 1), qq = static_cast<std::size_t>(m - 1);
    const std::size_t ss = static_cast<std::size_t>(s);
    const int ph = cp.IPH;
    // A caller that has not gone through begin_point for this pattern still gets a table that fits
    // it.
    if (quantities.stale(m))
        build_quantities(m);
    std::array<float, Q_COUNT> S{};
    // The factors are logarithmic slopes, divided by P or A, because w already contains A P. Where
    // P A is 1.0e-10 or less they stay 0, which also avoids dividing by a vanishing profile.
    if (P * A > 1.0e-10f) {
        const float H = cp.FWHM;
        const Asym_Logs al = asym_logs(m, ph, ss, A);
        const float dx = al.dx, dH = al.dH;
        const float HG = ra.HALFG(kk, qq), HL = ra.HALFL(kk, qq);
        float dHG, dHL, deG, deL;
        lkrn_peak_functions::Tch_Derivatives(HG, HL, H, dHG, dHL, deG, deL);
        // H acts on the profile and on the asymmetry factor, so both slopes are added before the
        // chain rule passes them to HG and HL.
        const float dlnH = cp.DP_DH / P + dH;
        // The extra division by HG makes PG / 2 the slope in HG^2, the quantity in which U, V and
        // W are linear. A width held at the floor no longer follows its parameters, so its
        // Gaussian term is 0.
        const float PG = width_held(HG) ? 0.0f : (cp.DP_DETA / P * deG + dlnH * dHG) / HG;
        const float PL = cp.DP_DETA / P * deL + dlnH * dHL;
        const float hss = wk.HSS(ss);
        const float PS = hss > 0.0f ? PL / hss : 0.0f;
        const float z = phase_table.value(ph, Phase_Slot::LorStr, m);
        const float tant = wk.TANN(ss);
        S[Q_INTENSITY] = 1.0f;
        S[Q_UVW] = PG / 2.0f;
        S[Q_STRAIN] = z * PS + PG * tant * (1.0f - z) * (1.0f - z);
        S[Q_Z] = (z - 1.0f) * hss * PG * tant + PL;
        S[Q_X] = PL * tant;
        S[Q_Y] = PL;
        S[Q_SIZE] = no_size_model ? 1.0f : PL;
        const float pos = cp.DP_DX0 / P + dx;
        S[Q_POSITION] = pos;
        S[Q_METRIC] = (pos + lorentz_slope) * metric_factor;
        S[Q_SL] = cp.ASYM_ON ? cp.DP_DA1 / P : 1.0f;
        S[Q_DL] = cp.ASYM_ON ? cp.DP_DA2 / P : 1.0f;
        S[Q_ASY_A] = cp.ASYM_ON ? Fa / A : 1.0f;
        S[Q_ASY_B] = cp.ASYM_ON ? Fb / A : 1.0f;
    }
    add_sensitivities(ss, quantities.row(ph), w, S.data());
}

void Calc_Yi_Asym(int i, int m, float x) {
    auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    const bool refine = begin_point(m, quantities, build_quantities);
    cp.X_POINT = x;
    float y = 0.0f;
    const float wdt2 = et::Wdt(m) * et::Wdt(m);
    const auto range = lkrn_cw_profiles::Current_Range;
    // A first index below 1 means no reflection reaches this point; y then stays 0.
    for (int k = range.first; k >= 1 && k <= range.last; ++k) {
        const Point_Peak p = point_peak(m, k, x);
        const std::size_t kk = p.kk, s = p.s;
        const int ph = p.ph;
        const float H = p.H, x0 = p.x0, delta = p.delta;
        // A width below 0: a peak carried beyond the angles of the generation.
        if (H < 0.0f)
            continue;
        const auto &hd = et::Phase_Header(ph);
        const bool no_size_model =
            hd.Size_Model == 0 && hd.Str < 2 && !lkrn_size_broadening::Quadratic_Size_Form(ph);
        // Below 1.0e-5 D_L pairs with S_L: prof_val takes one parameter.
        cp.ASYM_PAIRED = cp.AX_A2 < 1.0e-5f;
        if (cp.ASYM_PAIRED)
            cp.AX_A2 = 0.0f;
        // The window on delta^2 itself, not on (delta/H)^2 as the others.
        if (delta * delta > wdt2 * H * H)
            continue;
        float A = 1.0f, Fa = 0.0f, Fb = 0.0f, S_A = 0.0f;
        if (cp.ASYM_ON)
            A = asymmetry_factor(ph, m, delta / H, p.tant, p.tan2t, Fa, Fb, S_A);
        float P = 0.0f;
        // Set before prof_val, and for each peak anew, since the answer depends on the phase.
        lkrn_powderprofiles_finger::Asymmetry_Slopes = refine && asymmetry_refined(ph, m);
        lkrn_powderprofiles_finger::prof_val(ra.GAM(kk, qq), H, cp.AX_A1, cp.AX_A2, x, x0,
                                             cp.DP_DX0, cp.DP_DH, cp.DP_DETA, cp.DP_DA1, cp.DP_DA2,
                                             P, cp.ASYM_ON, cp.ASYM_PAIRED);
        // The asymmetry factor is kept inside the value, so a reader must not apply it again.
        lkrn_profile_pass::Keep_Peak_Value(i, m, k, A * P);
        const float wt = A * P * phase_table.value(ph, Phase_Slot::Scale, m) * ra.REFS(kk, 2, qq);
        y += wt * ra.FF(kk, qq) * ra.CORR(kk, qq);
        if (refine)
            Tch_Axial_Derivatives(m, k, static_cast<int>(s), 0, wt, P, Fa, Fb, A, no_size_model,
                                  0.5f, lkrn_lorentz_follow::Slot_Slope(static_cast<int>(s)));
    }
    // Current_Peak is shared with other profile code, which would otherwise inherit the pairing of
    // the last peak.
    cp.ASYM_PAIRED = false;
    lkrn_cw_profiles::End_Of_Point_CW(i, m, x, y);
}

} // namespace lkrn_asym_profiles
