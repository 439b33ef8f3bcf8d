// The point routine of the time-of-flight family.
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/tof_peak_span.h"
#include "engine/profiles/tof_peaks.h"
#include "engine/profiles/tof_peaks_detail.h"

namespace lkrn_tof_peaks {

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace tp = tof_profiles;
using namespace detail;

// Thompson-Cox-Hastings coefficients.
constexpr float E1 = 1.36603f, E2 = -0.47719f, E3 = 0.11116f;
constexpr float C1 = 2.69269f, C2 = 2.42843f, C3 = 4.47163f, C4 = 0.07842f;

} // namespace

void Tch_Derivatives_TOF(float sigma2, float gamma, float H, float &dH_dHG, float &dH_dHL,
                         float &deta_dsigma2, float &deta_dgamma, float &deta_dH) {
    const float HG = std::sqrt(5.5451775f * sigma2);
    const float q = gamma / H;
    const float ep = E1 + 2.0f * E2 * q + 3.0f * E3 * q * q;
    const float g = gamma, g2 = g * g, g3 = g2 * g, g4 = g3 * g;
    const float G2 = HG * HG, G3 = G2 * HG, G4 = G3 * HG;
    const float H4 = H * H * H * H;
    dH_dHG =
        (5.0f * G4 + 4.0f * C1 * G3 * g + 3.0f * C2 * G2 * g2 + 2.0f * C3 * HG * g3 + C4 * g4) *
        0.2f / H4;
    dH_dHL =
        (C1 * G4 + 2.0f * C2 * G3 * g + 3.0f * C3 * G2 * g2 + 4.0f * C4 * HG * g3 + 5.0f * g4) *
        0.2f / H4;
    deta_dH = -ep * q / H;
    deta_dsigma2 = -ep * q * 2.7725887f * dH_dHG / H / HG;
    deta_dgamma = ep * (1.0f - q * dH_dHL) / H;
}

void Calc_Yi_TOF(int i, int m, float x) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const std::size_t qq = static_cast<std::size_t>(m - 1);
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const bool refine = std::abs(et::Job(m)) < 2;
    const bool job_tch = std::abs(et::Job(m)) <= 1;
    begin_point(m);
    float y = 0.0f;
    if (refine && npar > 0 && quantities.stale(m))
        Build_Quantity_Map(m);
    const auto &ip = lkrn_resolution_tables::Irf_Parameters[qq];
    const float zero = pattern_table.value(m, Pattern_Slot::Zero) + ip.Zero_i;
    const float dtt2 = et::Dtt2_Effective(m);
    const float twosin = pattern_table.value(m, Pattern_Slot::TOF_2Theta);
    std::array<float, Q_COUNT> S{};
    tp::tof_shape_derivatives sd;
    const auto range = lkrn_cw_profiles::Current_Range;
    for (int k = range.first; k >= 1 && k <= range.last; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k - 1);
        const int ph = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq)).phase;
        const int code = et::Phase_Pattern(ph, m).Npr;
        if (code != 7 && code != 9 && code != 10 && code != 13)
            continue;
        const float H = ra.REFS(kk, 0, qq), T0 = ra.REFS(kk, 1, qq), d = ra.REFS(kk, 3, qq);
        const float alpha = ra.REFS(kk, 4, qq), beta = ra.REFS(kk, 5, qq);
        const float sig2 = ra.HALFG(kk, qq), gam = ra.HALFL(kk, qq), eta = ra.GAM(kk, qq);
        // A reflection without a d, or a rate not above 0 (kept by the reflection routine,
        // which the cycles stop on), has no finite shape; evaluated, its exponentials can take
        // ages to overflow.
        const float kappa =
            code == 13 ? phase_table.value(ph, Phase_Slot::Beta1, m) + ip.Beta1_i : 1.0f;
        if (!(d > 0.0f) || !std::isfinite(d) || !std::isfinite(T0))
            continue;
        if (code != 7 && !(alpha > 0.0f && beta > 0.0f && kappa > 0.0f && std::isfinite(alpha) &&
                           std::isfinite(beta) && std::isfinite(kappa)))
            continue;
        // The point sums the reflection only inside its peak range: the ordering's span may
        // reach the point below the range, or the point below a gap the range lies in.
        if (!lkrn_tof_peak_span::Tof_Peak_Span(m, k, code).holds(x))
            continue;
        const std::size_t s = static_cast<std::size_t>(k % dim.MaxOVERL);
        const bool lor = gam > 0.001f;
        const bool want = refine && npar > 0;
        // The shape at this point, its slopes into *deriv when asked.
        auto shape = [&](float e, tp::tof_shape_derivatives *deriv) {
            switch (code) {
            case 10:
                return tp::tof_jorgensen_vondreele(x - T0, alpha, beta, H, e, deriv);
            case 9:
                return tp::tof_jorgensen_vondreele(x - (zero + T0 + dtt2 * d * d), alpha, beta, H,
                                                   e, deriv);
            case 13:
                return tp::tof_Ikeda_Carpenter(x - (zero + T0 + dtt2 * d * d), d, alpha, beta, H, e,
                                               kappa, twosin, deriv);
            default: {
                float dx0 = 0, dH = 0, deta = 0, da1 = 0, da2 = 0, value = 0;
                lkrn_powderprofiles_finger::prof_val(e, H, 0.0f, 0.0f, x, zero + T0 + dtt2 * d * d,
                                                     dx0, dH, deta, da1, da2, value, false, false);
                if (deriv) {
                    deriv->d_dt = dx0;
                    deriv->d_fwhm = dH;
                    deriv->d_eta = deta;
                    deriv->d_alpha = da1;
                    deriv->d_beta = da2;
                }
                return value;
            }
            }
        };
        tp::tof_lorentzian_on = lor;
        sd = tp::tof_shape_derivatives{};
        const float omega = shape(eta, want ? &sd : nullptr);
        // A Lorentzian width at zero (eta 0) still has a slope: the shape's slope in eta
        // comes from the Lorentzian part taken with weight 0, which leaves the value.
        const bool zero_width = want && !lor && code != 7 && sig2 > 0.0f && H > 0.0f;
        if (zero_width) {
            tp::tof_shape_derivatives sl{};
            tp::tof_lorentzian_on = true;
            shape(0.0f, &sl);
            tp::tof_lorentzian_on = false;
            sd.d_eta = std::isfinite(sl.d_eta) ? sl.d_eta : 0.0f;
        }
        const float ck = phase_table.value(ph, Phase_Slot::Scale, m) * ra.REFS(kk, 2, qq) * omega;
        y += ra.FF(kk, qq) * ra.CORR(kk, qq) * ck;
        if (!want)
            continue;

        S.fill(0.0f);
        S[Q_INTENSITY] = 1.0f;
        if (omega > 1.0e-10f) {
            float dH_dHG = 1.0f, dH_dHL = 0.0f, de_ds2 = 0.0f, de_dg = 0.0f, de_dH = 0.0f;
            const bool width_slopes = sig2 > 0.0f && H > 0.0f;
            if (job_tch && lor) {
                Tch_Derivatives_TOF(sig2, gam, H, dH_dHG, dH_dHL, de_ds2, de_dg, de_dH);
            } else if (job_tch && width_slopes) {
                // Only the slopes in the Lorentzian width: the Gaussian ones stay those of a
                // Gaussian peak.
                float g_H = 0, g_s2 = 0, g_eta = 0;
                Tch_Derivatives_TOF(sig2, gam, H, g_H, dH_dHL, g_s2, de_dg, g_eta);
            }
            const float inv = 1.0f / omega;
            S[Q_POSITION] = sd.d_dt * inv;
            // The metric's entries hold the time's slope with the shape's sign.
            S[Q_METRIC] = S[Q_POSITION] + (code == 7 ? 1.0f : -1.0f) *
                                              lkrn_lorentz_follow::Slot_Slope(static_cast<int>(s));
            S[Q_ALPHA] = sd.d_alpha * inv;
            S[Q_BETA] = sd.d_beta * inv;
            S[Q_KAPPA] = code == 13 ? sd.d_kappa * inv : 0.0f;
            // A variance held at the floor no longer moves with its terms: they get no slope
            // from it, as in constant wavelength, and one held everywhere is singular.
            const float sigma = std::sqrt(sig2);
            const float s_sig =
                lkrn_reflection_context::width_held(sig2)
                    ? 0.0f
                    : (1.17741f / sigma) * dH_dHG * (sd.d_fwhm + de_dH * sd.d_eta) * inv;
            const float s_gam =
                lor || width_slopes ? (de_dg * sd.d_eta + dH_dHL * sd.d_fwhm) * inv : 0.0f;
            S[Q_SIGMA2] = s_sig;
            S[Q_GAMMA] = s_gam;
            const float zeta = phase_table.value(ph, Phase_Slot::LorStr, m);
            const float hs = w.HSS(s);
            if (hs >= 1.0e-10f) {
                const float u = hs / 2.35482f;
                S[Q_STRAIN] =
                    zeta * 2.7725887f * s_gam / hs + s_sig * (1.0f - zeta) * (1.0f - zeta) * d;
                S[Q_LORSTR] = hs * s_gam - (1.0f - zeta) * 2.0f * s_sig * u * u * d;
            }
        }
        add_sensitivities(s, quantities.row(ph), ck, S.data());
    }
    lkrn_cw_profiles::End_Of_Point_TOF(i, m, x, y);
}

} // namespace lkrn_tof_peaks
