/*
 * Computes the factor CORR that turns scale times |F|^2 into the intensity of one Laue
 * observation, together with the derivatives of ln CORR. Laue_Corrections multiplies a starting
 * factor, extinction, incident flux and detector efficiency in that order, and returns early where
 * the later factors do not apply. The polynomial flux and efficiency models share one Chebyshev
 * series in wavelength, mapped onto the pattern's band. Derivatives are assigned to entries of the
 * shared DERIV array, so a caller has to clear DERIV before the call and add its own terms after
 * it.
 */
#include "engine/reflections/laue_corrections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/data_files/extinction_correction.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/laue_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_laue_corrections {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
namespace it = lkrn_integrated_tables;
namespace lt = lkrn_laue_tables;
namespace wa = lkrn_work_arrays;
namespace rs = lkrn_results_state;
namespace g = lkrn_run_globals;

constexpr float Deg = 3.14159265358979f / 180.0f;
constexpr int Max_Spectrum_Terms = 60;
constexpr int Efficiency_Terms = 12;

// The wavelength (x) and the normalisation wavelength (x0) on a scale where the band's ends are -1
// and 1. For a band of 0.8 to 2.8 normalised at 1.8, lambda = 2.8 gives x = 1 and x0 = 0.
struct Band {
    float x, x0;
};

Band band(int pattern, float lambda) {
    const float lo = t::Lambda_min(pattern), hi = t::Lambda_max(pattern);
    const float m = 0.5f * (lo + hi), w = hi - lo;
    return {2.0f * (lambda - m) / w, 2.0f * (t::Lambda_norm(pattern) - m) / w};
}

// np is 1-based, and 0 (not refined) is passed over. The entry is overwritten, so of two calls
// with the same np the later one wins.
void set_deriv(int np, float d) {
    if (np > 0)
        wa::Work_Arrays.DERIV(static_cast<std::size_t>(np - 1)) = d;
}

// There is one flag and one text: a later reflection replaces the text of an earlier one, and the
// intensity passes print what is left at their end.
void raise_warning(const lkrn_vec3::Vec3 &v) {
    g::Extinction_Warning_Flag = true;
    g::Extinction_Warning_Text = lkrn_runtime::write_fmt(
        "(a,3f8.2,a)", {" ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ",
                        v[0], v[1], v[2], "  Check cell parameters !!!"});
}

} // namespace

// Runs the recurrences for x and x0 side by side; t must hold n entries. For x = 0.5 and x0 = 0
// the first three differences are 0.5, 0.5 and -1.
void Chebyshev_Differences(float x, float x0, int n, std::span<float> t) {
    float a0 = 1.0f, a1 = x, b0 = 1.0f, b1 = x0;
    for (int i = 1; i <= n; ++i) {
        t[static_cast<std::size_t>(i - 1)] = a1 - b1;
        const float a2 = 2.0f * x * a1 - a0, b2 = 2.0f * x0 * b1 - b0;
        a0 = a1;
        a1 = a2;
        b0 = b1;
        b1 = b2;
    }
}

namespace {

// Uses at most Max_Spectrum_Terms terms, the size of tn, and c must hold as many as are used. The
// differences stay in tn because the callers build their derivatives from them.
float series(int pattern, float lambda, int n, std::span<const float> c,
             std::array<float, Max_Spectrum_Terms> &tn) {
    const Band b = band(pattern, lambda);
    const int m = std::min(n, Max_Spectrum_Terms);
    Chebyshev_Differences(b.x, b.x0, m, tn);
    float S = 0.0f;
    for (int i = 0; i < m; ++i)
        S += c[static_cast<std::size_t>(i)] * tn[static_cast<std::size_t>(i)];
    return S;
}

} // namespace

// At the normalisation wavelength each difference is 0, so the curve passes through 1 there
// whatever the coefficients.
void Laue_Norm_Curve(int pattern, float lambda, int n, std::span<const float> c, float &value,
                     float *derivatives) {
    if (n <= 0) {
        value = 1.0f;
        return;
    }
    std::array<float, Max_Spectrum_Terms> tn{};
    value = std::exp(-series(pattern, lambda, n, c, tn));
    if (derivatives)
        for (int i = 0; i < std::min(n, Max_Spectrum_Terms); ++i)
            derivatives[i] = -value * tn[static_cast<std::size_t>(i)];
}

void Laue_Norm_Poly(int pattern, float lambda, int n, std::span<const float> c, float &value,
                    float *derivatives) {
    if (n <= 0) {
        value = 0.0f;
        return;
    }
    std::array<float, Max_Spectrum_Terms> tn{};
    value = series(pattern, lambda, n, c, tn);
    if (derivatives)
        for (int i = 0; i < std::min(n, Max_Spectrum_Terms); ++i)
            derivatives[i] = tn[static_cast<std::size_t>(i)];
}

void Laue_Corrections(int pattern, int e, int phase, const lkrn_vec3::Vec3 &v, float stl,
                      float lambda, float F2, int r, float *dlnF2) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    const auto ei = static_cast<std::size_t>(e - 1);
    const auto ri = static_cast<std::size_t>(r - 1);
    auto &ra = wa::Reflection_Arrays;
    const auto &hdr = t::Phase_Header(phase);
    const int inc = rs::Inc_Spect[ps], abs_model = rs::Abs_Model[ps], det = rs::Det_Eff[ps];
    float &CORR = ra.CORR(ei, ps);
    if (dlnF2)
        *dlnF2 = 0.0f;
    // 1.
    const bool none = inc == 0 && abs_model == 0 && det == 0;
    // The data reader stores 4 d^2 / lambda^2 in this column, which is 1 / sin^2(theta): d = 2 and
    // lambda = 1 give 16. With no flux, absorption or efficiency model chosen the factor is left
    // out.
    float c0 = none ? 1.0f : ra.REFS(ei, 2, ps);
    const float cb = std::cos(ra.BETI(ei, ps) * Deg);
    // Paired vectors of an effective moment count each satellite for all.
    if (hdr.Nvk_Mark == 'Y' && t::Phase_Commands(phase).Eff_Moment && ra.IHKL(ei, ps) != 0)
        c0 *= static_cast<float>(hdr.Nvk);
    // At the origin sin(2 theta) is 0 and the extinction term would divide by it.
    if (std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]) <= 1.0E-5f) {
        CORR = c0;
        return;
    }
    // Extinction.
    const float s = stl * lambda;
    if (hdr.Ext_Model == 1) {
        // s is sin(theta). Beyond 1 asin has no real value and would put NaN into CORR, so
        // extinction is fixed at 1 instead.
        if (std::fabs(s) > 1.0f) {
            CORR = c0;
            raise_warning(v);
        } else {
            const float E = 0.001f * F2 * lambda * lambda * lambda / std::sin(2.0f * std::asin(s));
            // x is a reference into the parameter table, so a negative coefficient is replaced
            // there for good, not just for this reflection.
            float &x = t::Phase_Param_Table.value(phase, Phase_Slot::Ext1, pattern);
            if (x < 0.0f)
                x = 1.0E-5f;
            // From ln y = -0.5 ln(1 + x E) follow the derivatives -0.5 E y^2 by x and -0.5 x E y^2
            // by ln F2. With x E = 3, y is 0.5 and dlnF2 is -0.375.
            const float y = 1.0f / std::sqrt(1.0f + x * E);
            CORR = c0 * y;
            set_deriv(t::Phase_Param_Table.number(phase, Phase_Slot::Ext1, pattern),
                      y < 1.0E-10f
                          ? 0.0f
                          : t::Phase_Param_Table.multiplier(phase, Phase_Slot::Ext1, pattern) *
                                (-0.5f * E * y * y));
            if (dlnF2)
                *dlnF2 = -0.5f * x * E * y * y;
        }
    } else if (hdr.Ext_Model == 4) {
        if (std::fabs(s) > 1.0f) {
            CORR = c0;
            raise_warning(v);
            return;
        }
        const float O =
            (t::Phase_Pattern(phase)[ps].Jtyp == 0 || t::Phase_Pattern(phase)[ps].Jtyp == 2)
                ? 1.0E-6f
                : 0.001f;
        // The last factor, 0.25 / stl^2, is d^2, because stl = 1 / (2 d).
        const float E =
            O * F2 * lambda * lambda * lambda / std::sin(2.0f * std::asin(s)) * 0.25f / (stl * stl);
        // The order hh, kk, ll, hk, hl, kl must match the six coefficient slots from Ext1 on; it
        // differs from the order of the cell terms in the intensity passes.
        const std::array<float, 6> m{v[0] * v[0], v[1] * v[1], v[2] * v[2],
                                     v[0] * v[1], v[0] * v[2], v[1] * v[2]};
        float Q = 0.0f;
        for (int k = 0; k < 6; ++k)
            Q += m[static_cast<std::size_t>(k)] *
                 t::Phase_Param_Table.value(phase, Phase_Slot::Ext1 + k, pattern);
        const float y = 1.0f / std::sqrt(1.0f + Q * E);
        // Q has no lower limit, so 1 + Q E can reach 0 or less, which makes y infinite or NaN.
        if (!std::isfinite(y))
            lkrn_extinction::Note_Extinction_Fault(pattern, phase, 4, {v[0], v[1], v[2]});
        if (ri < lt::CORR_EXT.size())
            lt::CORR_EXT[ri] = y;
        CORR = c0 * y;
        if (dlnF2)
            *dlnF2 = -0.5f * Q * E * y * y;
        std::array<int, 6> numbers{};
        std::array<float, 6> terms{};
        for (int k = 0; k < 6; ++k) {
            const auto i = static_cast<std::size_t>(k);
            numbers[i] = t::Phase_Param_Table.number(phase, Phase_Slot::Ext1 + k, pattern);
            terms[i] = y < 1.0E-10f
                           ? 0.0f
                           : t::Phase_Param_Table.multiplier(phase, Phase_Slot::Ext1 + k, pattern) *
                                 (-0.5f * m[i] * E * y * y);
        }
        // The six terms are handed over together: set_deriv would keep just the last of several
        // coefficients that carry one parameter number.
        lkrn_extinction::Set_Shared_Derivatives(numbers, terms);
    } else {
        CORR = c0;
    }
    // 5.
    if (none)
        return;
    // Incident flux.
    float f = 1.0f;
    if (inc == 1) {
        std::array<float, Max_Spectrum_Terms> coef{}, tn{};
        int N = 0;
        for (int n = 1; n <= Max_Spectrum_Terms; ++n) {
            coef[static_cast<std::size_t>(n - 1)] =
                t::Pattern_Globals.value(pattern, Pattern_Slot::Laue_Flux + n);
            // N grows while the coefficients are unbroken from the first, so the first zero ends
            // the series: 0.3, 0.1, 0, 0.2 gives N = 2.
            if (N == n - 1 && std::fabs(coef[static_cast<std::size_t>(n - 1)]) > 1.0E-10f)
                N = n;
        }
        const float S = series(pattern, lambda, N, coef, tn);
        f = std::exp(-S);
        for (int n = 1; n <= N; ++n)
            set_deriv(t::Pattern_Globals.number(pattern, Pattern_Slot::Laue_Flux + n),
                      f < 1.0E-10f ? 0.0f : -tn[static_cast<std::size_t>(n - 1)]);
    } else if (inc == 2) {
        const auto &hl = it::Hist_Lambda[ps];
        const int nh = std::min<int>(it::Hist_Points[ps], static_cast<int>(hl.size()));
        if (nh >= 2) {
            // The cap at nh - 1 keeps the upper neighbour of the interval inside the table.
            const int j = std::min(lkrn_math_general::locate_r(hl, nh, lambda), nh - 1);
            const auto &bk = wa::Point_Arrays.BK;
            const auto j0 = static_cast<std::size_t>(j - 1);
            f = bk(j0, ps) +
                (bk(j0 + 1, ps) - bk(j0, ps)) * (lambda - hl[j0]) / (hl[j0 + 1] - hl[j0]);
        }
    } else if (inc >= 3) {
        const auto &pos = t::Background_Position[ps];
        const int n = std::min<int>(inc, static_cast<int>(pos.size()));
        // With inc >= 3, inc is itself the number of nodes. Outside them the flux is 1 and no node
        // gets a derivative.
        if (lambda < pos[0] || lambda > pos[static_cast<std::size_t>(n - 1)]) {
            f = 1.0f;
            lkrn_front_end::Write_Screen_Record("  Error in Incident_Spectrum_Interpolate");
        } else {
            const int j = std::min(lkrn_math_general::locate_r(
                                       std::span<const float>(pos.data(), pos.size()), n, lambda),
                                   n - 1);
            const auto j0 = static_cast<std::size_t>(j - 1);
            // For nodes at 1.0 and 1.5 with values 2 and 3, lambda = 1.2 gives tt = 0.4 and f =
            // 2.4, and the logarithmic derivatives are 0.6 / 2.4 = 0.25 and 0.4 / 2.4 = 0.167.
            const float tt = (lambda - pos[j0]) / (pos[j0 + 1] - pos[j0]);
            const float gj = t::Pattern_Globals.value(pattern, Pattern_Slot::Laue_Flux + j);
            const float gj1 = t::Pattern_Globals.value(pattern, Pattern_Slot::Laue_Flux + 1 + j);
            f = gj + (gj1 - gj) * tt;
            set_deriv(t::Pattern_Globals.number(pattern, Pattern_Slot::Laue_Flux + j),
                      f < 1.0E-10f ? 0.0f : (1.0f - tt) / f);
            set_deriv(t::Pattern_Globals.number(pattern, Pattern_Slot::Laue_Flux + 1 + j),
                      f < 1.0E-10f ? 0.0f : tt / f);
        }
    }
    if (ri < lt::CORR_FLUX.size())
        lt::CORR_FLUX[ri] = f;
    const float c = CORR * f;
    // Detector efficiency.
    float eff = 1.0f;
    if (det == 0) {
        eff = 1.0f / cb;
    } else if (det == 1) {
        std::array<float, Max_Spectrum_Terms> coef{}, tn{};
        for (int n = 1; n <= Efficiency_Terms; ++n)
            coef[static_cast<std::size_t>(n - 1)] = t::Pattern_Globals.value(pattern, n);
        const float S = series(pattern, lambda, Efficiency_Terms, coef, tn);
        // S = 0.1 and cb = 0.5 give 1.2. Since eff is a sum and not an exponential, its
        // logarithmic derivatives need the division by eff.
        eff = 1.0f + S / cb;
        for (int n = 1; n <= Efficiency_Terms; ++n)
            set_deriv(t::Pattern_Globals.number(pattern, n),
                      eff < 1.0E-10f ? 0.0f : tn[static_cast<std::size_t>(n - 1)] / cb / eff);
    }
    // 8.
    if (ri < lt::CORR_EFF.size()) {
        lt::CORR_EFF[ri] = eff;
        // The vector is rounded to whole indices, so a satellite at (1, 0, 0.3) is listed as 1 0
        // 0.
        lt::CORR_HKL[ri] = {static_cast<int>(std::lround(v[0])),
                            static_cast<int>(std::lround(v[1])),
                            static_cast<int>(std::lround(v[2]))};
    }
    CORR = c * eff;
}

} // namespace lkrn_laue_corrections
