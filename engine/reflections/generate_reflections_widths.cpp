// Starting peak widths of generated reflections, by the phase's profile code
// and the pattern's data kind.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/tof_peaks.h"
#include "engine/reflections/generate_reflections_detail.h"

namespace lkrn_generate_reflections::detail {

namespace {

namespace t = lkrn_engine_tables;

// A sum of squares below zero counts as no width: -0.5 gives 0, 0.25 gives 0.5. Single terms may
// be negative, so the clamp belongs on the finished sum.
float root_or_zero(float x) {
    return x < 0.0f ? 0.0f : std::sqrt(x);
}
// A negative variance gives no width, as a negative squared FWHM does.
float root_abs(float x) {
    return std::sqrt(std::fabs(x));
}

using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;

} // namespace

// Profile code 7 is settled first and returns; other codes go by the pattern's data kind. The
// total width ends in REFS column 0. The pattern number counts from 1, hence the index q, while
// in.n indexes the arrays as it is.
void Store_Widths(const Width_Input &in) {
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t q = static_cast<std::size_t>(in.pattern - 1);
    const std::size_t n = static_cast<std::size_t>(in.n);
    const int p = in.pattern, ph = in.phase;
    const int uni = t::Uni[q];
    const int npr = lkrn_reflection_tables::phase_in_pattern(ph, p).Npr;
    const auto &work = lkrn_reflection_tables::Pattern_Working[q];
    // Component 2 takes the second U, V, W set; any other value takes the first.
    const auto &uvw = work.UVW[in.component == 2 ? 1 : 0];
    const float Ui = uvw[0], Vi = uvw[1], Wi = uvw[2];
    auto slot = [&](int s) { return t::Phase_Param_Table.value(ph, s, p); };
    const float IG = slot(Phase_Slot::GSize), xi = slot(Phase_Slot::LorStr);
    const float ggi = r.GGI(n, q), cci = r.CCI(n, q);
    const float DST = in.DST, SZ = in.SZ;

    if (npr == 7) {
        float HG = 0, HL = 0;
        if (uni == 0) {
            const float lt = in.layer * 114.59156f * in.lambda;
            // The strain term is shared by xi: with DST 4 and xi 0.25 the Gaussian part gets 0.75
            // * 0.75 * 4 = 2.25, a width of 1.5, and the Lorentzian part below gets 0.25 * 2 =
            // 0.5. DST keeps its sign here but enters HL by its modulus.
            const float HG2 = ggi + lt * lt / in.cos2 + Vi * in.t + Wi +
                              ((1.0f - xi) * (1.0f - xi) * DST + Ui) * in.t2 + IG / in.cos2;
            HG = root_or_zero(HG2);
            HL = (SZ + work.Yp) / std::cos(in.theta) + cci + (work.Xp + xi * root_abs(DST)) * in.t;
            r.HALFG(n, q) = HG;
        } else if (uni == 1) {
            const float dtt1 = t::Dtt1_Effective[q];
            const float ld = in.layer * dtt1 * in.d2;
            const lkrn_tof_peaks::Tof_Coefficients e =
                lkrn_tof_peaks::Width_Coefficients(ph, p, npr);
            const float sig2 = e.sg2 + IG, sig1 = e.sg1, sig0 = e.sg0;
            // s2 is a variance, so the layer term, a full width, is divided by 8 ln 2 = 5.5451775
            // before it is added. The product in HG turns the whole sum back into a squared FWHM:
            // s2 = 1 gives HG = 2.355.
            const float s2 = ld * ld / 5.5451775f + sig0 + ggi +
                             (sig2 * in.d2 + sig1 + (1.0f - xi) * (1.0f - xi) * DST) * in.d2;
            HG = root_or_zero(5.5451775f * s2);
            HL = (e.g2 + SZ) * in.d2 + (xi * root_abs(DST) + e.g1 + slot(Phase_Slot::LStr)) * in.d +
                 e.g0 + cci;
            // For time of flight HALFG holds the variance, not clamped, whereas kinds 0 and 2
            // store the FWHM itself.
            r.HALFG(n, q) = s2;
            // Columns 4 and 5 carry the exponential terms of codes 9, 10 and 13, so this profile
            // clears them.
            r.REFS(n, 4, q) = 0.0f;
            r.REFS(n, 5, q) = 0.0f;
        } else if (uni == 2) {
            const float HG2 =
                ggi + Wi + IG + (((1.0f - xi) * (1.0f - xi) * DST + Ui) * in.P + Vi) * in.P;
            HG = root_or_zero(HG2);
            HL = SZ + work.Yp + cci + in.P * (xi * root_abs(DST) + work.Xp);
            r.HALFG(n, q) = HG;
        } else {
            return; // kinds 3 and 4 store no width for this profile
        }
        // As in the cycles, a negative Lorentzian width (a size or strain model started below
        // zero) gives none, not a peak without a width that no point reaches.
        if (HL < 0.0f)
            HL = 0.0f;
        r.HALFL(n, q) = HL;
        float H, eta;
        // Both parts must be final here, since H and eta are derived from the pair.
        lkrn_peak_functions::Tch_Fwhm_Eta(HG, HL, H, eta);
        r.REFS(n, 0, q) = H;
        r.GAM(n, q) = eta;
        return;
    }

    switch (uni) {
    case 0: {
        const float lt = in.layer * 114.59156f * in.lambda;
        float sum = lt * lt / in.cos2 + Vi * in.t + Wi + IG / in.cos2 + (DST + Ui) * in.t2;
        // Code 11 keeps two widths: Shp1 enters the first up to and including 90, Shp2 the second
        // only above 90. Both are divided by in.t2, which must not be zero.
        if (npr == 11 && in.position <= 90.0f)
            sum += slot(Phase_Slot::Shp1) / in.t2;
        r.REFS(n, 0, q) = root_or_zero(sum);
        if (npr == 11) {
            float second = IG / in.cos2 + slot(Phase_Slot::Gam1) * in.t + slot(Phase_Slot::Gam0) +
                           (slot(Phase_Slot::Gam2) + DST) * in.t2;
            if (in.position > 90.0f)
                second += slot(Phase_Slot::Shp2) / in.t2;
            // For code 11 HALFL holds this second width, not a Lorentzian part.
            r.HALFL(n, q) = root_or_zero(second);
        }
        break;
    }
    case 1: {
        // The phase's own code decides which exponentials it has (as below).
        const int code = npr == 9 || npr == 13 ? npr : t::Npr[q];
        // Coefficients and the switch below must use the same code: a phase of code 10 in a
        // pattern of code 13 is treated as 13.
        const lkrn_tof_peaks::Tof_Coefficients e = lkrn_tof_peaks::Width_Coefficients(ph, p, code);
        const float sig2 = e.sg2 + IG, sig1 = e.sg1, sig0 = e.sg0;
        const float ld = in.layer * t::Dtt1_Effective[q] * in.d2;
        const float s2 = ld * ld / 5.5451775f + sig0 + ggi +
                         (sig2 * in.d2 + sig1 + (1.0f - xi) * (1.0f - xi) * DST) * in.d2;
        const float HL =
            std::max((e.g2 + SZ) * in.d2 +
                         (xi * root_abs(DST) + e.g1 + slot(Phase_Slot::LStr)) * in.d + e.g0 + cci,
                     0.0f);
        r.HALFG(n, q) = s2;
        r.HALFL(n, q) = HL;
        float H, eta;
        lkrn_peak_functions::Tch_Fwhm_Eta(root_or_zero(5.5451775f * s2), HL, H, eta);
        r.REFS(n, 0, q) = H;
        r.GAM(n, q) = eta;
        const float d = in.d, ne = in.n_e;
        const float a0 = e.a0, a1 = e.a1, b0 = e.b0, b1 = e.b1;
        // A phase of its own exponential shape (9 or 13) starts from its own alpha and
        // beta, as the cycles compute them: the points each peak reaches follow them, and
        // another code's rates would cut a long tail short.
        switch (code) {
        case 10:
            // in.n_e weighs the two rates before the reciprocal is taken: rates 2 and 6 at 0.5
            // give 1 / (1 + 3) = 0.25.
            r.REFS(n, 4, q) = 1.0f / ((a0 + a1 * d) * ne + (e.a0t - e.a1t / d) * (1.0f - ne));
            r.REFS(n, 5, q) = 1.0f / ((b0 + b1 * d) * ne + (e.b0t - e.b1t / d) * (1.0f - ne));
            break;
        case 9:
            r.REFS(n, 4, q) = a0 + r.ALFI(n, q) + a1 / d;
            // The b1 term falls with the fourth power of d: at d = 2 it is b1 / 16.
            r.REFS(n, 5, q) = b1 / (d * d * d * d) + b0 + r.BETI(n, q);
            break;
        case 13:
            // Only the phase's part is inverted; ALFI and BETI are added afterwards as they stand.
            r.REFS(n, 4, q) =
                1.0f / (a1 * t::Pattern_Globals.value(p, Pattern_Slot::TOF_2Theta) * d + a0) +
                r.ALFI(n, q);
            r.REFS(n, 5, q) = r.BETI(n, q) + 1.0f / b0;
            break;
        default:
            break;
        }
        break;
    }
    case 2:
        // Size and strain go whole into the squared width, with no Lorentzian share.
        r.REFS(n, 0, q) = root_or_zero(SZ + IG + Wi + ((DST + Ui) * in.P + Vi) * in.P);
        break;
    case 3:
        // The polynomial is the width itself, not its square, so no root is taken and a negative
        // sum counts by its modulus. Kind 4 uses the same polynomial without the factor 2 pi: a
        // constant sum of 0.01 gives 0.0628 here and 0.01 there.
        r.REFS(n, 0, q) =
            std::fabs(2.0f * 3.14159265f * (SZ + IG + Wi + (DST + Vi + Ui * in.q) * in.q));
        break;
    case 4:
        r.REFS(n, 0, q) = std::fabs(SZ + IG + Wi + (Ui * in.q + DST + Vi) * in.q);
        break;
    default:
        break;
    }
}

} // namespace lkrn_generate_reflections::detail
