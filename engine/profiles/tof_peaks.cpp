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

std::vector<std::uint8_t> quantity_map;
int map_pattern = 0;

namespace {

// The map follows the parameter numbers of a run: the next run builds its own.
void reset_quantity_map() {
    map_pattern = 0;
}
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset(reset_quantity_map);

void set_if_free(int ph, int n, Quantity what) {
    const int P = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    if (n < 1 || n > P)
        return;
    auto &e = quantity_map[static_cast<std::size_t>(ph - 1) * static_cast<std::size_t>(P) +
                           static_cast<std::size_t>(n - 1)];
    if (e == Q_FREE)
        e = what;
}

} // namespace

void Build_Quantity_Map(int q) {
    namespace et = lkrn_engine_tables;
    const int P = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    quantity_map.assign(static_cast<std::size_t>(et::Max_Phases) * static_cast<std::size_t>(P),
                        Q_FREE);
    map_pattern = q;
    for (int ph = 1; ph <= et::Max_Phases; ++ph) {
        const int code = et::Phase_Pattern(ph, q).Npr;
        // The first rule that names a parameter decides its quantity.
        auto slot = [&](int s, Quantity what) {
            set_if_free(ph, phase_table.number(ph, s, q), what);
        };
        auto glob = [&](int s, Quantity what) {
            set_if_free(ph, pattern_table.number(q, s), what);
        };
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
                set_if_free(ph, et::Kvec_Param_Table.param_number(ph, j, c), Q_POSITION);
        if (et::Ishif(ph) != 0)
            for (int s = Phase_Slot::Shf1; s < Phase_Slot::Shf1 + 21; ++s)
                slot(s, Q_POSITION);
    }
    for (auto &e : quantity_map)
        if (e == Q_FREE)
            e = Q_INTENSITY;
}

void Mark_Individual(int ph, int n, Quantity what) {
    const int P = lkrn_run_dimensions::Run_Dimensions.MaxPARAM;
    if (n >= 1 && n <= P)
        quantity_map[static_cast<std::size_t>(ph - 1) * static_cast<std::size_t>(P) +
                     static_cast<std::size_t>(n - 1)] = what;
}

} // namespace detail

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rt = lkrn_resolution_tables;
namespace tp = tof_profiles;
using namespace detail;

void stop_phase_type(int jbt) {
    lkrn_front_end::Stop_Warning(" Structure factors of phase type " + lkrn_runtime::int_text(jbt) +
                                     " are not available in the time-of-flight profiles",
                                 1);
}

void negative_width_line(const char *what, float v, int ph, float tof, const char *fix) {
    lkrn_runtime::write_unit(lkrn_run_globals::Listing_Unit, "(a,f8.3,a,i4,a,f14.4,a)",
                             {what, v, " for phase no. ", ph, " at TOF:", tof, fix});
}

} // namespace

void Calc_Peaks_TOF(int ir, int m, int &gauss_flag, int &lorentz_flag) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    float *D = w.DERIV.data();
    for (std::size_t n = 0; n < w.DERIV.size(); ++n)
        D[n] = 0.0f;
    if (ir == 1 || map_pattern != m ||
        quantity_map.size() !=
            static_cast<std::size_t>(et::Max_Phases) * static_cast<std::size_t>(dim.MaxPARAM))
        Build_Quantity_Map(m);

    const std::size_t kk = static_cast<std::size_t>(ir - 1), qq = static_cast<std::size_t>(m - 1);
    const Decoded r = decode(ra.IREFS(kk, qq));
    const int ph = r.phase;
    const std::size_t pp = static_cast<std::size_t>(ph - 1);
    if (et::Phase_Pattern[pp][qq].Contr == 0)
        return;
    const int code = et::Phase_Pattern[pp][qq].Npr;
    const auto &ip = rt::Irf_Parameters[qq];

    // Indices and metric.
    const int kv = ra.IHKL(kk, qq);
    float hv[3] = {static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    if (kv != 0)
        for (int c = 0; c < 3; ++c)
            hv[c] += et::Kvec_Param_Table.value(ph, kv, c + 1);
    const float h = hv[0], k = hv[1], l = hv[2];
    const float A = phase_table.value(ph, Phase_Slot::Cell_A, m),
                B = phase_table.value(ph, Phase_Slot::Cell_B, m),
                C = phase_table.value(ph, Phase_Slot::Cell_C, m),
                Dm = phase_table.value(ph, Phase_Slot::Cell_D, m),
                E = phase_table.value(ph, Phase_Slot::Cell_E, m),
                F = phase_table.value(ph, Phase_Slot::Cell_F, m);
    const float Q = A * h * h + B * k * k + C * l * l + Dm * k * l + E * h * l + F * h * k;
    const float invd = std::sqrt(Q);
    const float d = 1.0f / invd;
    const float d2 = d * d, d4 = d2 * d2;
    const float s2 = 0.25f * Q;
    const float twosin = pattern_table.value(m, Pattern_Slot::TOF_2Theta);
    const float lambda = twosin * d;

    // Individual parameters of the reflection.
    const bool special = (ra.SPEC_REF(kk, qq) & 1) != 0;
    const int c0 = special ? ra.ICOD(kk, qq) : 0;
    auto spec = [&](int j) { return special ? phase_table.value(ph, c0 + j, m) : 0.0f; };
    const float dG = spec(0), dL = spec(1), dT = spec(2), dS = spec(3), dY = spec(4);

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
    lkrn_vec3::Mat3 Qf{};
    Qf(0, 0) = A;
    Qf(1, 1) = B;
    Qf(2, 2) = C;
    Qf(1, 2) = Dm;
    Qf(0, 2) = E;
    Qf(0, 1) = F;
    float S = 0.0f;
    std::array<float, 21> dstrain{};
    lkrn_strain_broadening::STRAIN(m, ir, h, k, l, ph, S, Q, Qf, &dstrain);
    const std::size_t s = static_cast<std::size_t>(ir % dim.MaxOVERL);
    const float hss = 2.35482f * std::sqrt(std::fabs(S));
    w.HSS(s) = hss;
    float lsize = 0.0f;
    std::array<float, 21> dsize{};
    lkrn_size_broadening::Size_Broadening(m, ir, 1, h, k, l, ph, lsize, Q, Qf, &dsize);
    float dh = 0.0f;
    std::array<float, 21> dshift{};
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(m, ir, 1, h, k, l, ph, d, dh, Q, Qf, &dshift);
    const float dtt1 = et::Dtt1_Effective[qq];
    float f_layer = 0.0f;
    const int axis = et::Layer_Axis[pp];
    if (axis >= 1 && axis <= 3) {
        const int o1 = static_cast<int>(std::lround(hv[axis % 3]));
        const int o2 = static_cast<int>(std::lround(hv[(axis + 1) % 3]));
        if (o1 != 0 || o2 != 0) {
            const float g = et::Layer_Reciprocal[pp][static_cast<std::size_t>(axis - 1)];
            f_layer = hv[axis - 1] * g * g * d;
        }
    }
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
             et::Dtt1t_Effective[qq] * d - et::Dtt2t_Effective[qq] / d;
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
        negative_width_line(" => Square of Gaussian-FWHM <0 :", sig2, ph, T,
                            " Fixing to HG=1.0e-10");
        gauss_flag = -1;
        ra.HALFG(kk, qq) = 1.0e-10f;
    } else {
        ra.HALFG(kk, qq) = sig2;
    }
    if (gam < 0.0f) {
        negative_width_line(" => Lorentzian-FWHM <0 :", gam, ph, T, " Fixing to HL=1.0e-10");
        lorentz_flag = -1;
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

    // Intensity.
    const int jbt = et::Phase_Header[pp].Jbt;
    float F2 = 0.0f;
    if (lkrn_cw_profiles::Computed_Phase_Type(jbt)) {
        lkrn_powder_f2::Powder_F2(m, ir, ph, hv, s2, F2);
    } else if (jbt == 2 || jbt == 3 || jbt == -2 || jbt == -3) {
        F2 = ra.FF(kk, qq);
    } else if (!(jbt == -4 || (jbt >= 7 && jbt <= 9) || (jbt <= -7 && jbt >= -9))) {
        stop_phase_type(jbt);
    }
    ra.FF(kk, qq) = F2;
    float I = F2;
    lkrn_preferred_orientation::Pref_Orient_TOF(m, ir, ph, Q, s2, hv, Qf, I, npar != 0 ? 1 : 0);
    if (npar <= 0)
        return;

    // Entries I * d(peak quantity)/d(value), each times the value's multiplier.
    auto add = [&](int num, float mult, float value) {
        if (num > 0 && num <= npar)
            D[num - 1] += mult * value;
    };
    auto slot = [&](int sl, float value) {
        add(phase_table.number(ph, sl, m), phase_table.multiplier(ph, sl, m), value);
    };
    auto glob = [&](int sl, float value) {
        add(pattern_table.number(m, sl), pattern_table.multiplier(m, sl), value);
    };
    const float c = code == 7 ? 1.0f : -1.0f;
    const float scale = phase_table.value(ph, Phase_Slot::Scale, m);
    if (scale != 0.0f)
        slot(Phase_Slot::Scale, I / scale);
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
    if (special) {
        const float e[5] = {I, I, c * I, I * d2, I * d2};
        const Quantity what[5] = {Q_SIGMA2, Q_GAMMA, Q_POSITION, Q_SIGMA2, Q_GAMMA};
        for (int j = 0; j < 5; ++j) {
            slot(c0 + j, e[j]);
            Mark_Individual(ph, phase_table.number(ph, c0 + j, m), what[j]);
        }
    }
    // Position: dT/d(1/d^2) = -(d^3/2) dT/dd.
    float dTdd;
    const float dtt2 = et::Dtt2_Effective[qq];
    if (code == 10) {
        const float one_n = 1.0f - n;
        glob(Pattern_Slot::Zero, c * I * n);
        glob(Pattern_Slot::Dtt1, c * I * n * d);
        glob(Pattern_Slot::Ztherm, c * I * one_n);
        glob(Pattern_Slot::Dtt1t, c * I * one_n * d);
        glob(Pattern_Slot::Dtt2t, -c * I * one_n / d);
        glob(Pattern_Slot::Xcross, c * I * delta_x * wx);
        glob(Pattern_Slot::Wcross, c * I * delta_x * (xc - invd));
        dTdd = n * dtt1 + one_n * (et::Dtt1t_Effective[qq] + et::Dtt2t_Effective[qq] / d2) +
               delta_x * wx / d2;
    } else {
        glob(Pattern_Slot::Zero, c * I);
        glob(Pattern_Slot::Dtt1, c * I * d);
        glob(Pattern_Slot::Dtt2, c * I * d2);
        dTdd = dtt1 + 2.0f * dtt2 * d;
    }
    if (et::Ishif[pp] != 0) {
        for (int j = 0; j < 3; ++j)
            slot(Phase_Slot::Shift1 + j, c * I * dshift[static_cast<std::size_t>(j)]);
        for (int j = 0; j < 21; ++j)
            slot(Phase_Slot::Shf1 + j, c * I * dshift[static_cast<std::size_t>(j)]);
    }
    const float Bc = c * I * (-0.5f * d2 * d * dTdd);
    const float mono[6] = {h * h, k * k, l * l, k * l, h * l, h * k};
    for (int j = 0; j < 6; ++j)
        slot(Phase_Slot::Cell_A + j, Bc * mono[j]);
    if (kv != 0) {
        const float dq[3] = {2 * A * h + F * k + E * l, F * h + 2 * B * k + Dm * l,
                             E * h + Dm * k + 2 * C * l};
        for (int cc = 1; cc <= 3; ++cc)
            add(et::Kvec_Param_Table.param_number(ph, kv, cc),
                et::Kvec_Param_Table.code(ph, kv, cc), Bc * dq[cc - 1]);
    }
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
    float *row = w.DERSTO.data() + s;
    const std::size_t O = static_cast<std::size_t>(dim.MaxOVERL);
    for (int num = 0; num < npar; ++num)
        row[static_cast<std::size_t>(num) * O] = D[num];
}

} // namespace lkrn_tof_peaks
