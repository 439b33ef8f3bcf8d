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
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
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

Quantity_Map quantities;

void Build_Quantity_Map(int q) {
    namespace et = lkrn_engine_tables;
    quantities.reset(q, Q_FREE);
    for (int ph = 1; ph <= et::Max_Phases; ++ph) {
        const int code = et::Phase_Pattern(ph, q).Npr;
        // The first rule that names a parameter decides its quantity.
        auto mark = [&](int n, Quantity what) { quantities.set_if_free(ph, n, what, Q_FREE); };
        auto slot = [&](int s, Quantity what) { mark(phase_table.number(ph, s, q), what); };
        auto glob = [&](int s, Quantity what) { mark(pattern_table.number(q, s), what); };
        for (int s : {Phase_Slot::Sig2, Phase_Slot::Sig1, Phase_Slot::Sig0})
            slot(s, Q_SIGMA2);
        for (int s = Phase_Slot::Strain1; s < Phase_Slot::Strain1 + 15; ++s)
            slot(s, Q_STRAIN);
        slot(Phase_Slot::Z1, Q_SIGMA2);
        for (int s : {Phase_Slot::Gam2, Phase_Slot::Gam1, Phase_Slot::Gam0, Phase_Slot::LStr})
            slot(s, Q_GAMMA);
        slot(Phase_Slot::LorStr, Q_LORSTR);
        for (int s = Phase_Slot::Z0; s < Phase_Slot::Size1 + 9; ++s)
            slot(s, Q_GAMMA);
        for (int s : {Pattern_Slot::Zero, Pattern_Slot::Dtt1, Pattern_Slot::Dtt2})
            glob(s, Q_POSITION);
        for (int s = Phase_Slot::Shift1; s < Phase_Slot::Shift1 + 3; ++s)
            slot(s, Q_POSITION);
        slot(Phase_Slot::Alpha0, Q_ALPHA);
        slot(Phase_Slot::Alpha1, Q_ALPHA);
        slot(Phase_Slot::Beta0, Q_BETA);
        slot(Phase_Slot::Beta1, code == 13 ? Q_KAPPA : Q_BETA);
        if (code == 10) {
            slot(Phase_Slot::Alph0t, Q_ALPHA);
            slot(Phase_Slot::Alph1t, Q_ALPHA);
            slot(Phase_Slot::Beta0t, Q_BETA);
            slot(Phase_Slot::Beta1t, Q_BETA);
            for (int s = Pattern_Slot::Ztherm; s <= Pattern_Slot::Wcross; ++s)
                glob(s, Q_POSITION);
        }
        for (int s = Phase_Slot::Cell_A; s <= Phase_Slot::Cell_F; ++s)
            slot(s, Q_POSITION);
        const int nvk = et::Phase_Header(ph).Nvk;
        for (int j = 1; j <= nvk && j <= et::Max_Kvectors; ++j)
            for (int c = 1; c <= 3; ++c)
                mark(et::Kvec_Param_Table.param_number(ph, j, c), Q_POSITION);
        if (et::Ishif(ph) != 0)
            for (int s = Phase_Slot::Shf1; s < Phase_Slot::Shf1 + 21; ++s)
                slot(s, Q_POSITION);
    }
    for (auto &e : quantities.map)
        if (e == Q_FREE)
            e = Q_INTENSITY;
}

} // namespace detail

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_resolution_tables;
namespace tp = tof_profiles;
using namespace detail;

// Phase types without an intensity in these profiles; the integrated-intensity
// kinds -4 and 7 to 9 contribute nothing.
void stop_phase_type(int jbt) {
    if (jbt == -4 || (jbt >= 7 && jbt <= 9) || (jbt <= -7 && jbt >= -9))
        return;
    lkrn_front_end::Stop_Warning(" Structure factors of phase type " + lkrn_runtime::int_text(jbt) +
                                     " are not available in the time-of-flight profiles",
                                 1);
}

} // namespace

void Calc_Peaks_TOF(int ir, int m, int &gauss_flag, int &lorentz_flag) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    static Reflection_Context c;
    if (!begin_reflection(ir, m, c, quantities, Build_Quantity_Map))
        return;
    load_individual_terms(c);
    const std::size_t kk = c.kk, qq = c.qq, s = c.s;
    const int ph = c.ph, code = c.code;
    const auto &ip = rt::Irf_Parameters[qq];

    const float h = c.h[0], k = c.h[1], l = c.h[2], Q = c.Q;
    const float invd = std::sqrt(Q);
    const float d = 1.0f / invd;
    const float d2 = d * d, d4 = d2 * d2;
    const float twosin = pattern_table.value(m, Pattern_Slot::TOF_2Theta);
    const float lambda = twosin * d;

    const float dG = c.individual[0], dL = c.individual[1], dT = c.individual[2],
                dS = c.individual[3], dY = c.individual[4];

    // Instrumental plus refined coefficients.
    const float sg2 = ip.Sig2_i + phase_table.value(ph, Phase_Slot::Sig2, m),
                sg1 = ip.Sig1_i + phase_table.value(ph, Phase_Slot::Sig1, m),
                sg0 = ip.Sig0_i + phase_table.value(ph, Phase_Slot::Sig0, m);
    const float g2 = ip.Gamma2_i + phase_table.value(ph, Phase_Slot::Gam2, m),
                g1 = ip.Gamma1_i + phase_table.value(ph, Phase_Slot::Gam1, m),
                g0 = ip.Gamma0_i + phase_table.value(ph, Phase_Slot::Gam0, m);
    float a0 = 0, a1 = 0, b0 = 0, b1 = 0, a0t = 0, a1t = 0, b0t = 0, b1t = 0;
    if (code >= 8) {
        a0 = ip.Alpha0_i + phase_table.value(ph, Phase_Slot::Alpha0, m);
        a1 = ip.Alpha1_i + phase_table.value(ph, Phase_Slot::Alpha1, m);
        b0 = ip.Beta0_i + phase_table.value(ph, Phase_Slot::Beta0, m);
        b1 = ip.Beta1_i + phase_table.value(ph, Phase_Slot::Beta1, m);
        a0t = ip.Alpha0t_i + phase_table.value(ph, Phase_Slot::Alph0t, m);
        b0t = ip.Beta0t_i + phase_table.value(ph, Phase_Slot::Beta0t, m);
        a1t = ip.Alpha1t_i + phase_table.value(ph, Phase_Slot::Alph1t, m);
        b1t = ip.Beta1t_i + phase_table.value(ph, Phase_Slot::Beta1t, m);
    }

    // Microstructure.
    float S = 0.0f;
    std::array<float, 21> dstrain{};
    lkrn_strain_broadening::STRAIN(m, ir, h, k, l, ph, S, Q, c.metric, &dstrain);
    const float hss = 2.35482f * std::sqrt(std::fabs(S));
    w.HSS(s) = hss;
    float lsize = 0.0f;
    std::array<float, 21> dsize{};
    lkrn_size_broadening::Size_Broadening(m, ir, 1, h, k, l, ph, lsize, Q, c.metric, &dsize);
    float dh = 0.0f;
    std::array<float, 21> dshift{};
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, ir, 1, h, k, l, ph, d, dh, Q, c.metric, &dshift);
    const float dtt1 = et::Dtt1_Effective(m);
    float f_layer = 0.0f, hgg;
    if (layer_term(c, hgg))
        f_layer = hgg * d;
    const float tL = dtt1 * d2 * f_layer;

    // Position and exponential coefficients.
    float T = 0.0f, alpha = 0.0f, beta = 0.0f, n = 0.0f, delta_x = 0.0f, wx = 0.0f;
    float xc = 0.0f, TE = 0.0f, TT = 0.0f;
    const float alfi = ra.ALFI(kk, qq), beti = ra.BETI(kk, qq);
    const float t_hkl = dh + ra.SL_I(kk, qq) + dT;
    if (code == 10) {
        wx = pattern_table.value(m, Pattern_Slot::Wcross) + ip.wcross_i;
        xc = pattern_table.value(m, Pattern_Slot::Xcross) + ip.xcross_i;
        const float a = wx * (xc - invd);
        n = 0.5f * tp::erfcc(a);
        TE = pattern_table.value(m, Pattern_Slot::Zero) + ip.Zero_i + dtt1 * d;
        TT = pattern_table.value(m, Pattern_Slot::Ztherm) + ip.Zerot_i +
             et::Dtt1t_Effective(m) * d - et::Dtt2t_Effective(m) / d;
        T = t_hkl + n * TE + (1.0f - n) * TT;
        alpha = 1.0f / (n * (a0 + a1 * d) + (1.0f - n) * (a0t - a1t / d));
        beta = 1.0f / (n * (b0 + b1 * d) + (1.0f - n) * (b0t - b1t / d));
        delta_x = (TE - TT) * 0.5f * tp::erfccp(a);
    } else if (code == 9) {
        T = t_hkl + dtt1 * d;
        alpha = a0 + a1 / d + alfi;
        beta = b0 + b1 / d4 + beti;
    } else if (code == 13) {
        T = t_hkl + dtt1 * d;
        alpha = 1.0f / (a0 + a1 * lambda) + alfi;
        beta = 1.0f / b0 + beti;
    } else if (code == 7) {
        T = t_hkl + dtt1 * d;
    }
    ra.REFS(kk, 1, qq) = T;

    // Widths.
    const float zeta = phase_table.value(ph, Phase_Slot::LorStr, m);
    const float z1 = phase_table.value(ph, Phase_Slot::Z1, m),
                lstr = phase_table.value(ph, Phase_Slot::LStr, m);
    const float sig2 = dG + ra.GGI(kk, qq) + sg0 + tL * tL / 5.5451775f +
                       (dS + sg1 + (sg2 + z1) * d2 + (1.0f - zeta) * (1.0f - zeta) * S) * d2;
    const float gam =
        dL + g0 + (dY + lsize + g2) * d2 + (g1 + lstr + zeta * hss) * d + ra.CCI(kk, qq);
    if (sig2 < 0.0f) {
        report_negative_width_tof(gauss_flag, " => Square of Gaussian-FWHM <0 :", sig2, ph, T,
                                  " Fixing to HG=1.0e-10");
        ra.HALFG(kk, qq) = 1.0e-10f;
    } else {
        ra.HALFG(kk, qq) = sig2;
    }
    if (gam < 0.0f) {
        report_negative_width_tof(lorentz_flag, " => Lorentzian-FWHM <0 :", gam, ph, T,
                                  " Fixing to HL=1.0e-10");
        ra.HALFL(kk, qq) = 1.0e-10f;
    } else {
        ra.HALFL(kk, qq) = gam;
    }
    const float HG = 2.35482f * std::sqrt(ra.HALFG(kk, qq));
    float H = HG, eta = 0.0f;
    if (ra.HALFL(kk, qq) > 0.001f)
        lkrn_peak_functions::Tch_Fwhm_Eta(HG, ra.HALFL(kk, qq), H, eta);
    ra.GAM(kk, qq) = eta;
    ra.REFS(kk, 0, qq) = H;
    ra.REFS(kk, 3, qq) = d;
    ra.REFS(kk, 4, qq) = alpha;
    ra.REFS(kk, 5, qq) = beta;

    const float F2 = phase_f2(c, installed_f2(stop_phase_type));
    const float I = oriented_intensity(c, Data_Kind::Time_Of_Flight, F2);
    Derivative_Sink sink(c);
    if (sink.npar() <= 0)
        return;
    auto slot = [&](int sl, float value) { sink.slot(sl, value); };
    auto glob = [&](int sl, float value) { sink.glob(sl, value); };
    // The position enters with the sign of the shape's time axis.
    const float sg = code == 7 ? 1.0f : -1.0f;
    sink.scale(I);
    slot(Phase_Slot::Sig2, I * d4);
    slot(Phase_Slot::Z1, I * d4);
    slot(Phase_Slot::Sig1, I * d2);
    slot(Phase_Slot::Sig0, I);
    for (int j = 0; j < 15; ++j)
        slot(Phase_Slot::Strain1 + j, I * d * dstrain[static_cast<std::size_t>(j)]);
    slot(Phase_Slot::LorStr, I * d);
    slot(Phase_Slot::Gam2, I * d2);
    slot(Phase_Slot::Gam1, I * d);
    slot(Phase_Slot::LStr, I * d);
    slot(Phase_Slot::Gam0, I);
    for (int j = 0; j < 9; ++j)
        slot(Phase_Slot::Size1 + j, I * d2 * dsize[static_cast<std::size_t>(j)]);
    if (c.special) {
        const float e[5] = {I, I, sg * I, I * d2, I * d2};
        for (int j = 0; j < 5; ++j)
            slot(c.c0 + j, e[j]);
        const std::uint8_t what[5] = {Q_SIGMA2, Q_GAMMA, Q_POSITION, Q_SIGMA2, Q_GAMMA};
        quantities.mark_individual(c, what);
    }
    // Position: dT/d(1/d^2) = -(d^3/2) dT/dd.
    float dTdd;
    const float dtt2 = et::Dtt2_Effective(m);
    if (code == 10) {
        const float one_n = 1.0f - n;
        glob(Pattern_Slot::Zero, sg * I * n);
        glob(Pattern_Slot::Dtt1, sg * I * n * d);
        glob(Pattern_Slot::Ztherm, sg * I * one_n);
        glob(Pattern_Slot::Dtt1t, sg * I * one_n * d);
        glob(Pattern_Slot::Dtt2t, -sg * I * one_n / d);
        glob(Pattern_Slot::Xcross, sg * I * delta_x * wx);
        glob(Pattern_Slot::Wcross, sg * I * delta_x * (xc - invd));
        dTdd = n * dtt1 + one_n * (et::Dtt1t_Effective(m) + et::Dtt2t_Effective(m) / d2) +
               delta_x * wx / d2;
    } else {
        glob(Pattern_Slot::Zero, sg * I);
        glob(Pattern_Slot::Dtt1, sg * I * d);
        glob(Pattern_Slot::Dtt2, sg * I * d2);
        dTdd = dtt1 + 2.0f * dtt2 * d;
    }
    sink.shifts(dshift, sg * I);
    sink.metric(sg * I * (-0.5f * d2 * d * dTdd));
    // Exponential coefficients.
    if (code == 9) {
        slot(Phase_Slot::Alpha0, I);
        slot(Phase_Slot::Alpha1, I / d);
        slot(Phase_Slot::Beta0, I);
        slot(Phase_Slot::Beta1, I / d4);
    } else if (code == 13) {
        // alpha = 1/(a0 + a1 lambda) + ALFI, beta = 1/b0 + BETI.
        const float ea = alpha - alfi, eb = beta - beti;
        slot(Phase_Slot::Alpha0, -ea * ea * I);
        slot(Phase_Slot::Alpha1, -ea * ea * lambda * I);
        slot(Phase_Slot::Beta0, -eb * eb * I);
        slot(Phase_Slot::Beta1, I);
    } else if (code == 10) {
        const float a2 = alpha * alpha, b2 = beta * beta, one_n = 1.0f - n;
        slot(Phase_Slot::Alpha0, -a2 * n * I);
        slot(Phase_Slot::Alpha1, -a2 * n * d * I);
        slot(Phase_Slot::Alph0t, -a2 * one_n * I);
        slot(Phase_Slot::Alph1t, a2 * one_n * I / d);
        slot(Phase_Slot::Beta0, -b2 * n * I);
        slot(Phase_Slot::Beta1, -b2 * n * d * I);
        slot(Phase_Slot::Beta0t, -b2 * one_n * I);
        slot(Phase_Slot::Beta1t, b2 * one_n * I / d);
    }
    sink.store();
}

} // namespace lkrn_tof_peaks
