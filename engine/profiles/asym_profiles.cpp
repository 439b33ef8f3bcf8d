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
namespace wa = lkrn_work_arrays;
namespace pf = lkrn_peak_functions;
namespace ps = lkrn_peak_shape;

Quantity_Map quantities;
// The map follows the parameter numbers of a run: the next run builds its own.
void reset_quantities() {
    quantities.pattern = 0;
}
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_quantities);

void build_quantities(int q) {
    quantities.reset(q);
    for (int ph = 1; ph <= et::Max_Phases; ++ph) {
        auto slot = [&](int s, Quantity what) {
            quantities.set(ph, phase_table.number(ph, s, q), what);
        };
        for (int s : {Phase_Slot::U, Phase_Slot::V, Phase_Slot::W, Phase_Slot::U_Lam2,
                      Phase_Slot::V_Lam2, Phase_Slot::W_Lam2, Phase_Slot::GSize})
            slot(s, Q_UVW);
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
        for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_F; ++s)
            slot(s, Q_METRIC);
        slot(Phase_Slot::Asym1, Q_ASY_A);
        slot(Phase_Slot::Asym2, Q_ASY_B);
        slot(Phase_Slot::Asym3, Q_ASY_A);
        slot(Phase_Slot::Asym4, Q_ASY_B);
        for (int j = 1; j <= et::Phase_Header(ph).Nvk && j <= et::Max_Kvectors; ++j)
            for (int c = 1; c <= 3; ++c)
                quantities.set(ph, et::Kvec_Param_Table.param_number(ph, j, c), Q_METRIC);
        for (int s :
             {Pattern_Slot::Zero, Pattern_Slot::SyCos, Pattern_Slot::SySin, Pattern_Slot::Lambda})
            quantities.set(ph, pattern_table.number(q, s), Q_POSITION);
    }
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
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    float *D = w.DERIV.data();
    for (std::size_t n = 0; n < w.DERIV.size(); ++n)
        D[n] = 0.0f;
    if (i == 1 || quantities.stale(m))
        build_quantities(m);
    const std::size_t kk = static_cast<std::size_t>(i - 1), qq = static_cast<std::size_t>(m - 1);
    const Decoded r = decode(ra.IREFS(kk, qq));
    const int ph = r.phase;
    const std::size_t pp = static_cast<std::size_t>(ph - 1);
    if (et::Phase_Pattern[pp][qq].Contr == 0)
        return;
    const int kv = ra.IHKL(kk, qq);
    float hv[3] = {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    if (kv != 0)
        for (int c = 0; c < 3; ++c)
            hv[c] += et::Kvec_Param_Table.value(ph, kv, c + 1);
    const float A = phase_table.value(ph, Phase_Slot::Cell_A, m),
                B = phase_table.value(ph, Phase_Slot::Cell_B, m),
                Cc = phase_table.value(ph, Phase_Slot::Cell_C, m),
                Dd = phase_table.value(ph, Phase_Slot::Cell_D, m),
                E = phase_table.value(ph, Phase_Slot::Cell_E, m),
                F = phase_table.value(ph, Phase_Slot::Cell_F, m);
    const float h = hv[0], k = hv[1], l = hv[2];
    const float Q = A * h * h + B * k * k + Cc * l * l + Dd * k * l + E * h * l + F * h * k;
    const float lambda = et::Lambda[qq][r.component == 2 ? 1 : 0];
    const float sin2 = Q * lambda * lambda / 4.0f;
    if (sin2 > 1.0f)
        return;
    const float cos2 = 1.0f - sin2;
    const float tant = std::sqrt(sin2 / cos2);
    const float cost = std::sqrt(cos2);
    const float theta = std::atan(tant);
    const std::size_t s = static_cast<std::size_t>(i % dim.MaxOVERL);
    w.TANN(s) = tant;
    const float sin2t = std::sin(2.0f * theta), cos2t = std::cos(2.0f * theta);
    w.TANN2(s) = sin2t / cos2t;
    ra.REFS(kk, 3, qq) = std::sqrt(1.0f / Q);

    const bool special = (ra.SPEC_REF(kk, qq) & 1) != 0;
    const int c0 = special ? ra.ICOD(kk, qq) : 0;
    auto spec = [&](int j) { return special ? phase_table.value(ph, c0 + j, m) : 0.0f; };
    const float e0 = spec(0), e1 = spec(1), e2 = spec(2), e3 = spec(3), e4 = spec(4);

    lkrn_vec3::Mat3 Qf{};
    Qf(0, 0) = A;
    Qf(1, 1) = B;
    Qf(2, 2) = Cc;
    Qf(1, 2) = Dd;
    Qf(0, 2) = E;
    Qf(0, 1) = F;
    float S = 0.0f, L = 0.0f, shift = 0.0f;
    std::array<float, 21> dS{}, dL{}, dshift{};
    lkrn_strain_broadening::STRAIN(m, i, h, k, l, ph, S, Q, Qf, &dS);
    lkrn_size_broadening::Size_Broadening(m, i, r.component, h, k, l, ph, L, Q, Qf, &dL);
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, i, r.component, h, k, l, ph, tant, shift, Q, Qf,
                                        &dshift);
    const float hss = std::sqrt(std::fabs(S));
    w.HSS(s) = hss;
    const float z = phase_table.value(ph, Phase_Slot::LorStr, m);

    const float tt = e2 + shift + Deg2 * theta;
    lkrn_lorentz_follow::Follow_Lorentz_Factor(i, m, ph, r.component, tt, e2 + shift,
                                               static_cast<int>(s));
    ra.REFS(kk, 1, qq) = tt;
    const bool asym_on = tt <= et::AsyLim[qq];
    const bool l2 = r.component == 2 && et::Lambda2_Widths[qq];
    const int su = l2 ? Phase_Slot::U_Lam2 : Phase_Slot::U;
    const float U = phase_table.value(ph, su, m), V = phase_table.value(ph, su + 1, m),
                W = phase_table.value(ph, su + 2, m);
    const float gausiz = phase_table.value(ph, Phase_Slot::GSize, m);
    const float hg2 = W + ra.GGI(kk, qq) + e0 + gausiz / cos2 +
                      (V + (U + e3 + (1.0f - z) * (1.0f - z) * S) * tant) * tant;
    float HG;
    if (hg2 < 0.0f) {
        HG = 1.0e-10f;
        negative_gaussian = -1;
        negative_width_line(" => Square of FWHM(G) < 0 at 2theta: ", tt, ph,
                            " -> Fixing to HG=1.0e-10");
    } else {
        HG = std::sqrt(hg2);
    }
    ra.HALFG(kk, qq) = HG;
    float HL = e1 + ra.CCI(kk, qq) + (phase_table.value(ph, Phase_Slot::Y, m) + L + e4) / cost +
               (phase_table.value(ph, Phase_Slot::X, m) + z * hss) * tant;
    if (HL < 0.0f) {
        HL = 1.0e-10f;
        negative_lorentzian = -1;
        negative_width_line(" => Lorentzian FWHM < 0 at 2theta: ", tt, ph,
                            " -> Fixing to HL=1.0e-10");
    }
    ra.HALFL(kk, qq) = HL;
    float H, eta;
    pf::Tch_Fwhm_Eta(HG, HL, H, eta);
    ra.GAM(kk, qq) = eta;
    ra.REFS(kk, 0, qq) = H;

    const int jbt = et::Phase_Header[pp].Jbt;
    float F2 = 0.0f;
    const float s2 = Q / 4.0f;
    if (lkrn_cw_profiles::Computed_Phase_Type(jbt)) {
        lkrn_powder_f2::Powder_F2(m, i, ph, hv, s2, F2);
    } else if (jbt == 2 || jbt == 3 || jbt == -2 || jbt == -3) {
        F2 = ra.FF(kk, qq);
    } else {
        stop_phase_type(jbt);
    }
    ra.FF(kk, qq) = F2;
    float I = F2;
    lkrn_preferred_orientation::Pref_Orient_CW(m, r.component, i, ph, Q, s2, hv, Qf, sin2, I, 1);
    if (npar <= 0)
        return;

    auto add = [&](int n, float mu, float value) {
        if (n > 0 && n <= npar)
            D[n - 1] += mu * value;
    };
    auto slot = [&](int sl, float value) {
        add(phase_table.number(ph, sl, m), phase_table.multiplier(ph, sl, m), value);
    };
    auto glob = [&](int sl, float value) {
        add(pattern_table.number(m, sl), pattern_table.multiplier(m, sl), value);
    };
    const float scale = phase_table.value(ph, Phase_Slot::Scale, m);
    if (scale != 0.0f)
        slot(Phase_Slot::Scale, I / scale);
    if (et::Ishif[pp] != 0) {
        for (int j = 0; j < 3; ++j)
            slot(Phase_Slot::Shift1 + j, I * dshift[static_cast<std::size_t>(j)]);
        for (int j = 0; j < 21; ++j)
            slot(Phase_Slot::Shf1 + j, I * dshift[static_cast<std::size_t>(j)]);
    }
    const float Bc = (lambda * lambda / 4.0f) * Deg2 * I / (std::sqrt(sin2) * cost);
    const float mono[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
    for (int j = 0; j < 6; ++j)
        slot(Phase_Slot::Cell_A + j, mono[j] * Bc);
    if (kv != 0) {
        const float dq[3] = {2 * A * h + F * k + E * l, Dd * l + 2 * B * k + F * h,
                             2 * Cc * l + Dd * k + E * h};
        for (int c = 1; c <= 3; ++c)
            add(et::Kvec_Param_Table.param_number(ph, kv, c), et::Kvec_Param_Table.code(ph, kv, c),
                dq[c - 1] * Bc);
    }
    slot(su, I * tant * tant);
    slot(su + 1, I * tant);
    slot(su + 2, I);
    slot(Phase_Slot::GSize, I / cos2);
    for (int j = 0; j < 15; ++j)
        slot(Phase_Slot::Strain1 + j, dS[static_cast<std::size_t>(j)] * I * tant / 2.0f);
    slot(Phase_Slot::LorStr, hss * I * tant);
    slot(Phase_Slot::X, I);
    slot(Phase_Slot::Y, I / cost);
    const auto &hd = et::Phase_Header[pp];
    if (hd.Size_Model != 0 || hd.Str > 1)
        for (int j = 0; j < 9; ++j)
            slot(Phase_Slot::Size1 + j, dL[static_cast<std::size_t>(j)] * I / cost);
    if (asym_on) {
        slot(Phase_Slot::SL_Asym, I);
        slot(Phase_Slot::DL_Asym, I);
    }
    if (special) {
        const float e[5] = {I, I, I, I * tant * tant, I / cost};
        const Quantity what[5] = {Q_UVW, Q_Y, Q_POSITION, Q_UVW, Q_Y};
        for (int j = 0; j < 5; ++j) {
            slot(c0 + j, e[j]);
            quantities.set(ph, phase_table.number(ph, c0 + j, m), what[j]);
        }
    }
    const bool c2t = et::COS2T_SHIFT[qq];
    glob(Pattern_Slot::Zero, I);
    glob(Pattern_Slot::SyCos, I * (c2t ? cos2t : cost));
    glob(Pattern_Slot::SySin, I * sin2t);
    glob(Pattern_Slot::Lambda, I * Deg2 * tant / et::Lambda[qq][0]);
    if (asym_on) {
        slot(Phase_Slot::Asym1, -I / tant);
        slot(Phase_Slot::Asym2, -I / tant);
        slot(Phase_Slot::Asym3, -I / w.TANN2(s));
        slot(Phase_Slot::Asym4, -I / w.TANN2(s));
    }
    float *row = w.DERSTO.data() + s;
    const std::size_t O = static_cast<std::size_t>(dim.MaxOVERL);
    for (int n = 0; n < npar; ++n)
        row[static_cast<std::size_t>(n) * O] = D[n];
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
    if (quantities.stale(m))
        build_quantities(m);
    std::array<float, Q_COUNT> S{};
    if (P * A > 1.0e-10f) {
        const float H = cp.FWHM;
        float dx = 0.0f, dH = 0.0f;
        if (cp.ASYM_ON && A > 1.0e-4f) {
            const float zz = cp.DELTA / H;
            const float dS =
                asym_slope(zz, phase_table.value(ph, Phase_Slot::Asym1, m),
                           phase_table.value(ph, Phase_Slot::Asym2, m),
                           phase_table.value(ph, Phase_Slot::Asym3, m),
                           phase_table.value(ph, Phase_Slot::Asym4, m), wk.TANN(ss), wk.TANN2(ss));
            dx = dS / (H * A);
            dH = zz * dS / (H * A);
        }
        const float HG = ra.HALFG(kk, qq), HL = ra.HALFL(kk, qq);
        float dHG, dHL, deG, deL;
        lkrn_peak_functions::Tch_Derivatives(HG, HL, H, dHG, dHL, deG, deL);
        const float dlnH = cp.DP_DH / P + dH;
        const float PG = HG > 0.0f ? (cp.DP_DETA / P * deG + dlnH * dHG) / HG : 0.0f;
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
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const std::size_t O = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
    const float *row = wk.DERSTO.data() + ss;
    const std::uint8_t *qmap = quantities.row(ph);
    float *D = wk.DERIV.data();
    for (int n = 0; n < npar; ++n) {
        const float e = row[static_cast<std::size_t>(n) * O];
        if (e != 0.0f)
            D[n] += e * w * S[qmap[n]];
    }
}

void Calc_Yi_Asym(int i, int m, float x) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const bool refine = std::abs(et::Job[qq]) < 2 && npar > 0;
    float *D = w.DERIV.data();
    if (std::abs(et::Job[qq]) < 2)
        for (int n = 0; n < npar; ++n)
            D[n] = 0.0f;
    if (refine && quantities.stale(m))
        build_quantities(m);
    cp.X_POINT = x;
    float y = 0.0f;
    const float wdt2 = et::Wdt[qq] * et::Wdt[qq];
    const bool c2t = et::COS2T_SHIFT[qq];
    const float zero = pattern_table.value(m, Pattern_Slot::Zero),
                sycos = pattern_table.value(m, Pattern_Slot::SyCos),
                sysin = pattern_table.value(m, Pattern_Slot::SySin);
    const auto range = lkrn_cw_profiles::Current_Range;
    for (int k = range.first; k >= 1 && k <= range.last; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k - 1);
        const int ph = decode(ra.IREFS(kk, qq)).phase;
        cp.IPH = ph;
        const bool special = (ra.SPEC_REF(kk, qq) & 1) != 0;
        const int kslot = special ? ra.ICOD(kk, qq) : 0;
        const auto &hd = et::Phase_Header(ph);
        const bool no_size_model = hd.Size_Model == 0 && hd.Str < 2;
        const float tt = ra.REFS(kk, 1, qq);
        const float H = ra.REFS(kk, 0, qq);
        const std::size_t s = static_cast<std::size_t>(k % dim.MaxOVERL);
        const float tant = w.TANN(s), tan2t = w.TANN2(s);
        cp.ASYM_ON = tt <= et::AsyLim[qq];
        cp.FWHM = H;
        const float theta = std::atan(tant);
        const float x0 = zero + tt + sysin * std::sin(2.0f * theta) +
                         sycos * (c2t ? std::cos(2.0f * theta) : std::cos(theta));
        cp.X_PEAK = x0;
        const float delta = x - x0;
        cp.DELTA = delta;
        cp.AX_A1 = phase_table.value(ph, Phase_Slot::SL_Asym, m) + ra.SL_I(kk, qq);
        cp.AX_A2 = phase_table.value(ph, Phase_Slot::DL_Asym, m) + ra.DL_I(kk, qq);
        cp.ASYM_PAIRED = cp.AX_A2 < 1.0e-5f;
        if (cp.ASYM_PAIRED)
            cp.AX_A2 = 0.0f;
        if (delta * delta > wdt2 * H * H)
            continue;
        float A = 1.0f, Fa = 0.0f, Fb = 0.0f;
        if (cp.ASYM_ON) {
            pf::Asym_Fa_Fb(delta / H, Fa, Fb);
            const float S_A = (phase_table.value(ph, Phase_Slot::Asym1, m) * Fa +
                               phase_table.value(ph, Phase_Slot::Asym2, m) * Fb) /
                                  tant +
                              (phase_table.value(ph, Phase_Slot::Asym3, m) * Fa +
                               phase_table.value(ph, Phase_Slot::Asym4, m) * Fb) /
                                  tan2t;
            A = 1.0f - S_A;
            if (A <= 0.0f)
                A = 1.0e-4f;
        }
        float P = 0.0f;
        lkrn_powderprofiles_finger::Asymmetry_Slopes = refine && asymmetry_refined(ph, m);
        lkrn_powderprofiles_finger::prof_val(ra.GAM(kk, qq), H, cp.AX_A1, cp.AX_A2, x, x0,
                                             cp.DP_DX0, cp.DP_DH, cp.DP_DETA, cp.DP_DA1, cp.DP_DA2,
                                             P, cp.ASYM_ON, cp.ASYM_PAIRED);
        lkrn_profile_pass::Keep_Peak_Value(i, m, k, A * P);
        const float wt = A * P * phase_table.value(ph, Phase_Slot::Scale, m) * ra.REFS(kk, 2, qq);
        y += wt * ra.FF(kk, qq) * ra.CORR(kk, qq);
        if (refine)
            Tch_Axial_Derivatives(m, k, static_cast<int>(s), kslot, wt, P, Fa, Fb, A, no_size_model,
                                  0.5f, lkrn_lorentz_follow::Slot_Slope(static_cast<int>(s)));
    }
    cp.ASYM_PAIRED = false;
    lkrn_cw_profiles::End_Of_Point_CW(i, m, x, y);
}

} // namespace lkrn_asym_profiles
