/*
 * Works through a pattern one reflection at a time, with a Reflection_Values record carrying the
 * results from step to step. Reflection_In_Range resets that record and places the peak; if it
 * returns true, Reflection_Intensity sums over the points under the peak, and the Store functions
 * then read the finished record. Each pass adds to the Phase_Sums of its phase, which Close_Phase
 * turns into agreement factors at the end. The profile calls also communicate through the shared
 * Current_Peak, so it has to be prepared for a reflection before its shape is evaluated.
 */
#include "engine/results/reflection_intensities.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/end_of_run_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/tof_peak_span.h"
#include "library/foundation/math_gen.h"

namespace lkrn_reflection_intensities {

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace ps = lkrn_peak_shape;
using std::size_t;

constexpr float Deg = 0.017453292f;

// Takes numbers from 1 upwards: a 0 would wrap to a huge unsigned index, so phase numbers read
// from packed data are range-checked before they come here.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = t::Phase_Param_Table;
using lkrn_model_slots::Pattern_Slot;
const auto &pattern_table = t::Pattern_Globals;
// The stored count is limited to the rows YC really has, and is 0 while YC is unallocated, so
// loops up to this number stay inside the array.
int npts(int p) {
    const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[ix(p)];
    const auto &pa = wa::Point_Arrays;
    const int rows = pa.YC.allocated() ? static_cast<int>(pa.YC.extent(0)) : 0;
    return std::clamp(n, 0, rows);
}
bool tof(int p) {
    return t::Uni[ix(p)] == 1;
}
bool energy(int p) {
    return t::Uni[ix(p)] == 2;
}
// True for every job of magnitude 2 or more except 4: 2, 3 and -4 count as calculations, while 0,
// 1, -1 and 4 have observed counts.
bool calculation_job(int p) {
    const int job = t::Job[ix(p)];
    return !(std::abs(job) < 2 || job == 4);
}

// Point index of x: the equal-step formula or a search over TXV, as the
// reflection ordering finds the points of a peak.
int point_of(float x, int p, int n) {
    const size_t q = ix(p);
    if (t::Constant_Step[q] == 1) {
        // The extra 1.5 is 1 for counting from 1 and 0.5 for rounding. With Thmin 10 and Step 0.5,
        // x = 11.2 gives 2.4 + 1.5 = 3.9, cut to point 3, which lies at 11.0. The result may fall
        // outside 1..n, so the caller clamps it.
        float v = (x - t::Thmin[q]) / t::Step[q] + 1.5f;
        // Written as a negation so that a NaN is caught too; with the upper limit below, the value
        // always fits an int before the cast.
        if (!(v > -1.0e9f))
            v = -1.0e9f;
        return static_cast<int>(std::min(v, 1.0e9f));
    }
    const auto &txv = wa::Point_Arrays.TXV;
    const size_t rows = txv.extent(0);
    return lkrn_math_general::locate_r(std::span<const float>(txv.data() + rows * q, rows), n, x);
}

// The profile code's shape values of reflection k, prepared as the point
// routine prepares them, so that the partition sees the calculated shape.
void prepare_shape(int p, int ph, size_t kk, const Reflection_Values &v, int code) {
    // Fills the shared state that Peak_Shape reads, so it must run again for each reflection
    // before the first point is evaluated.
    auto &ra = wa::Reflection_Arrays;
    const size_t qq = ix(p);
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    ps::Shape_Values &sv = ps::shape_of(p, ph);
    const float shape1 = phase_table.value(ph, Phase_Slot::Eta, p),
                Xp = phase_table.value(ph, Phase_Slot::X, p),
                Yp = phase_table.value(ph, Phase_Slot::Y, p);
    const float zmix = phase_table.value(ph, Phase_Slot::LorStr, p),
                SL = phase_table.value(ph, Phase_Slot::SL_Asym, p),
                DL = phase_table.value(ph, Phase_Slot::DL_Asym, p);
    const float tt = v.x;
    cp.IPH = ph;
    switch (code) {
    case 5:
    case 11:
    case 12:
        // The mixing value is linear in the position: with shape1 0.2, Xp 0.005, tt 40 and zmix 0
        // it is 0.4.
        sv.SHAPE_PAR = shape1 + Xp * tt + zmix * v.H;
        if (code == 11)
            sv.SHAPE_PAR_R = phase_table.value(ph, Phase_Slot::Eta_Right, p) +
                             phase_table.value(ph, Phase_Slot::X_Right, p) * tt;
        if (code == 12) {
            cp.AX_A1 = SL + ra.SL_I(kk, qq);
            cp.AX_A2 = DL + ra.DL_I(kk, qq);
        }
        break;
    case 6:
        // Here the angle terms fall off as 1/tt and 1/tt^2: shape1 1, Xp 0.02, Yp 0.01 and tt 50
        // give 1 + 0.04 + 0.04 = 1.08.
        sv.SHAPE_PAR = shape1 + 100.0f * Xp / tt + 10000.0f * Yp / (tt * tt);
        ps::Pearson_VII_Norm(p);
        break;
    case 7:
        sv.SHAPE_PAR = ra.GAM(kk, qq);
        cp.AX_A1 = SL + ra.SL_I(kk, qq);
        cp.AX_A2 = DL + ra.DL_I(kk, qq);
        break;
    case 9:
    case 10:
    case 13:
        // The shape's own alpha, beta and FWHM, as the point routine uses
        // them (ALFI and BETI are only the resolution file's additions).
        cp.TOF_ALPHA = ra.REFS(kk, 4, qq);
        cp.TOF_BETA = ra.REFS(kk, 5, qq);
        cp.TOF_WIDTH = v.H;
        cp.TOF_ETA = ra.GAM(kk, qq);
        cp.TOF_KAPPA = lkrn_resolution_tables::Irf_Parameters[qq].Beta1_i +
                       phase_table.value(ph, Phase_Slot::Beta1, p);
        cp.TOF_D = v.d;
        tof_profiles::tof_lorentzian_on = ra.HALFL(kk, qq) > 0.001f;
        break;
    default:
        sv.SHAPE_PAR = shape1;
        break;
    }
    // The asymmetry correction applies to angle patterns alone, and is decided on the generated
    // position v.x, not on the shifted one.
    cp.ASYM_ON = !tof(p) && !energy(p) && tt <= t::AsyLim[qq];
    cp.ASYM_PAIRED = false;
    cp.FWHM = v.H;
    cp.FWHM_R = v.H_right;
    cp.X_PEAK = v.position;
    if (code == 4) {
        const float tant = std::tan(0.5f * tt * Deg);
        // The factor 57.29578 turns radians into degrees: SL = 0.001 at tt = 90, where the tangent
        // is 1, gives 0.0573.
        cp.SEP_D = SL * tant * 57.29578f;
        cp.FRAC_HIGH = Yp + DL * tant;
        cp.FRAC_LOW = Xp;
    }
}

} // namespace

// The range tests come last, so v holds the position and reach even when the result is false.
bool Reflection_In_Range(int pattern, int k, Reflection_Values &v) {
    auto &ra = wa::Reflection_Arrays;
    const size_t kk = ix(k), qq = ix(pattern);
    v = Reflection_Values{};
    v.H = ra.REFS(kk, 0, qq);
    v.x = ra.REFS(kk, 1, qq);
    v.L = ra.REFS(kk, 2, qq);
    v.d = ra.REFS(kk, 3, qq);
    v.F2 = ra.FF(kk, qq);
    v.C = ra.CORR(kk, qq);
    const int ph = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, qq)).phase;
    // A phase number outside the tables gives code 0 instead of an index out of bounds.
    const int code = ph >= 1 && ph <= t::Max_Phases ? t::Phase_Pattern[ix(ph)][qq].Npr : 0;
    // HALFL holds the right-hand width for code 11 only; prepare_shape reads the same array as a
    // Lorentzian switch for the TOF shapes, so other codes must take H on both sides.
    v.H_right = code == 11 ? ra.HALFL(kk, qq) : v.H;

    // Position: the zero of the pattern and of its resolution file, and the
    // displacement terms the profile code adds.
    const float zero = pattern_table.value(pattern, Pattern_Slot::Zero) +
                       lkrn_resolution_tables::Irf_Parameters[qq].Zero_i;
    float shift = 0.0f;
    if (tof(pattern))
        shift = t::Dtt2_Effective[qq] * v.d * v.d;
    else if (energy(pattern))
        shift = v.d != 0.0f ? t::Dtt2_Effective[qq] / (v.d * v.d) : 0.0f;
    else {
        const float th = 0.5f * v.x * Deg;
        const bool own = ph >= 1 && ph <= t::Max_Phases && t::Phase_Own_Zero[ix(ph)][qq];
        // The flag selects cos(2theta) instead of cos(theta) for the SyCos terms; the SySin terms
        // use sin(2theta) either way.
        const float c = t::COS2T_SHIFT[qq] ? std::cos(2.0f * th) : std::cos(th);
        shift = (own ? phase_table.value(ph, Phase_Slot::Zero_ph, pattern) : 0.0f) +
                (pattern_table.value(pattern, Pattern_Slot::SySin) +
                 (own ? phase_table.value(ph, Phase_Slot::SySin_ph, pattern) : 0.0f)) *
                    std::sin(2.0f * th) +
                (pattern_table.value(pattern, Pattern_Slot::SyCos) +
                 (own ? phase_table.value(ph, Phase_Slot::SyCos_ph, pattern) : 0.0f)) *
                    c;
    }
    v.position = v.x + zero + shift;
    const float wdt = t::Wdt[qq];
    // Wdt counts FWHMs: 5 with a width of 0.2 reaches 1.0 to that side.
    v.reach_left = wdt * v.H;
    v.reach_right = wdt * v.H_right;
    if (tof(pattern)) {
        // Placed and reached as the point sum places and reaches it.
        const auto span = lkrn_tof_peak_span::Tof_Peak_Span(pattern, k, code);
        v.position = span.centre;
        v.reach_left = span.left;
        v.reach_right = span.right;
    }

    // Range: beyond Thmax, or inside an excluded region widened by the
    // margin factor times the reflection's extent.
    if (v.position > t::Thmax[qq])
        return false;
    const float m = lkrn_end_of_run_tables::Excluded_Margin[qq];
    const float left = m * v.reach_left, right = m * v.reach_right;
    // Both ends are inclusive. A region 30 to 32 with margin factor 0.5 and a reach of 1.0 on both
    // sides drops positions from 29.5 to 32.5.
    for (int j = 0; j < std::min(t::Nex[qq], t::Max_Excluded_Regions); ++j) {
        const float lo = t::Excluded_Low[qq][static_cast<size_t>(j)];
        const float hi = t::Excluded_High[qq][static_cast<size_t>(j)];
        if (v.position >= lo - left && v.position <= hi + right)
            return false;
    }
    return true;
}

// Each point's net observed count is split in the ratio of calculated contributions. A reflection
// contributes K*w to the net calculated value, so it receives K*w*(Y - b)/calc; K is constant over
// the peak and is left out of the sums until the end. v must come from Reflection_In_Range for the
// same pattern and k.
void Reflection_Intensity(int pattern, int phase, int k, Reflection_Values &v, Phase_Sums &sums) {
    const ps::Values_Only_Scope values;
    auto &pa = wa::Point_Arrays;
    const size_t kk = ix(k), qq = ix(pattern);
    const auto &pp = t::Phase_Pattern[ix(phase)][qq];
    const int code = pp.Npr;
    const float S = phase_table.value(phase, Phase_Slot::Scale, pattern);
    v.K = std::fabs(S * v.L * v.F2 * v.C);
    const int jbt = t::Phase_Header[ix(phase)].Jbt;

    if (calculation_job(pattern)) {
        // No observed counts: the calculated values stand for both.
        v.Sp = v.Iraw = 1.0f;
        v.q = 1.0f;
        v.Icalc = v.Iobs = S * v.L * v.F2 * v.C;
        v.Fcalc = v.Fobs = v.F2;
        v.sigma_F = 0.5f * std::sqrt(std::fabs(v.F2));
        v.sigma_rel = 0.5f * std::sqrt(std::fabs(v.Icalc));
        v.sigma_I = sums.sigma_I;
        // Assigned, not added: however many reflections pass, Close_Phase divides 0 by 1, giving
        // R-factors of 0 without the empty-phase message.
        sums.Sum_Iobs = 1.0f;
        sums.Sum_Fobs = 1.0f;
        sums.Sum_Abs_dI = 0.0f;
        sums.Sum_Abs_dF = 0.0f;
    } else {
        // The points under the peak.
        const int n = npts(pattern);
        const float wdt = t::Wdt[qq];
        int first = point_of(v.position - v.reach_left, pattern, n);
        int last = point_of(v.position + v.reach_right, pattern, n);
        // With n = 0 this ends as first = 0, which is why the loop also tests n > 0.
        first = std::max(first, 1);
        first = std::min(first, n);
        last = std::min(last, n);
        const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
        // Threshold below which a net calculated value is too small to divide by: a Ymax_Observed
        // of 50000 gives 0.05.
        const float ymin = 1.0E-6f * t::Ymax_Observed[qq];
        prepare_shape(pattern, phase, kk, v, code);
        ps::Current_Peak_Type &cp = ps::Current_Peak;
        const bool asym = cp.ASYM_ON;
        const float th = 0.5f * v.x * Deg;
        const float tant = std::tan(th), tan2t = std::tan(2.0f * th);
        const float P1 = phase_table.value(phase, Phase_Slot::Asym1, pattern),
                    P2 = phase_table.value(phase, Phase_Slot::Asym2, pattern),
                    P3 = phase_table.value(phase, Phase_Slot::Asym3, pattern),
                    P4 = phase_table.value(phase, Phase_Slot::Asym4, pattern);
        const float wdt2 = wdt * wdt;
        float Sp = 0.0f, Iraw = 0.0f, S2 = 0.0f;
        // The partition.
        for (int i = first; i <= last && n > 0; ++i) {
            const size_t ii = ix(i);
            const int kr = pa.KR(ii, qq);
            // Points marked 0 or MaxREFLX in KR take no part in the sums.
            if (kr == 0 || kr == maxreflx)
                continue;
            const float xi = pa.TXV(ii, qq);
            const float delta = xi - v.position;
            // The step of the last point is the one before it: nothing is read
            // beyond the pattern.
            const float step =
                i < n ? pa.TXV(ii + 1, qq) - xi : (i > 1 ? xi - pa.TXV(ii - 1, qq) : 0.0f);
            const float h = code == 11 && delta > 0.0f ? v.H_right : v.H;
            // Squared distance in units of the FWHM: delta 0.3 with h 0.2 gives 2.25, to be
            // compared with Wdt squared.
            const float X = delta * delta / (h * h);
            if (X > wdt2)
                continue;
            // Squaring has lost the side of the peak, so the signed offset travels through the
            // shared state and must be set before the call.
            cp.X_POINT = xi;
            cp.DELTA = delta;
            float omega = ps::Peak_Shape(pattern, code, X, v.position);
            if (asym) {
                float Fa = 0.0f, Fb = 0.0f;
                lkrn_peak_functions::Asym_Fa_Fb(delta / v.H, Fa, Fb);
                float A = 1.0f - (P1 * Fa + P2 * Fb) / tant - (P3 * Fa + P4 * Fb) / tan2t;
                // A strong correction can push the factor to zero or below; the small positive
                // value keeps it from reversing the sign of the weight.
                if (A <= 0.0f)
                    A = 1.0e-4f;
                omega *= A;
            }
            const float w = omega * step;
            Sp += w;
            const float b = lkrn_profile_background::Background_At_Point(i, pattern);
            const float calc = pa.YC(ii, qq) - b;
            // These defaults serve points with almost no net calculated value: the observed count
            // is taken as equal to the calculated one and adds no variance.
            float r = 1.0f, g = 0.0f;
            if (std::fabs(calc) >= ymin) {
                // With Y 340, YC 300 and background 100, r = 240/200 = 1.2; a weight w of 0.1 then
                // adds 0.12 to Iraw against 0.1 to Sp.
                r = (pa.Y(ii, qq) - b) / calc;
                g = w / calc;
            }
            Iraw += w * r;
            // g is the derivative of w*r with respect to Y, so this propagates the point's
            // variance: w 0.1, calc 200 and VAR 340 add 0.0005^2 * 340 = 8.5e-5.
            S2 += g * g * pa.VAR(ii, qq);
        }
        // Guards of the sums.
        Sp = std::max(Sp, 1.0e-8f);
        // Recorded before Iraw is raised to its floor, because q and sigma_rel must not be formed
        // by dividing by that floor.
        const bool no_obs = Iraw <= 1.0e-8f;
        float q = 1.0f;
        if (no_obs)
            Iraw = 1.0e-8f;
        else
            q = std::sqrt(Sp / Iraw);
        // q is the ratio of calculated to observed modulus: Sp 1 and Iraw 1.21 give 0.909.
        v.Sp = Sp;
        v.Iraw = Iraw;
        v.S2 = S2;
        v.q = q;
        // The derived values and the sums.
        v.Icalc = Sp * v.K;
        v.Iobs = Iraw * v.K;
        const float LS = v.L * S;
        v.Fcalc = std::sqrt(std::fabs(v.Icalc / LS));
        v.Fobs = std::sqrt(std::fabs(v.Iobs / LS));
        const float dI = v.Iobs - v.Icalc;
        // Joins the misfit and the counting variance. Iraw 1.2, dI 20, S2 0.0001 and Icalc 100
        // give sqrt(576 + 1) = 24.02.
        v.sigma_I = std::sqrt(Iraw * Iraw * dI * dI + S2 * v.Icalc * v.Icalc);
        if (!std::isfinite(v.sigma_I)) {
            // With counts of 10^5 and more the squares can pass the largest real while the
            // deviation itself is one: they are formed again in double.
            const double rdI = static_cast<double>(Iraw) * dI, Ic = v.Icalc;
            v.sigma_I = static_cast<float>(std::sqrt(rdI * rdI + S2 * Ic * Ic));
        }
        // The rise in the modulus when its square grows by S2/LS: Fcalc 10 and a growth of 4 give
        // sqrt(104) - 10 = 0.198.
        v.sigma_F = std::sqrt(std::fabs(v.Fcalc * v.Fcalc + S2 / LS)) - v.Fcalc;
        v.sigma_rel =
            no_obs ? std::sqrt(std::fabs(S2)) : std::sqrt(std::fabs(S2)) * 0.5f / (Iraw * q);
        sums.sigma_I = v.sigma_I;
        sums.Sum_Iobs += v.Iobs;
        sums.Sum_Fobs += v.Fobs;
        sums.Sum_Abs_dF += std::fabs(v.Fobs - v.Fcalc);
        sums.Sum_Abs_dI += std::fabs(dI);
        // A vanishing deviation would blow up the quotient; such a reflection still counts in the
        // R-factor sums.
        if (v.sigma_I > 1.0e-6f)
            sums.Chi2 += (dI / v.sigma_I) * (dI / v.sigma_I);
    }
    // The magnetic part of a phase with both contributions, from the tail of BK.
    v.Imag = 0.0f;
    if (std::abs(jbt) == 10) {
        const auto &dim = lkrn_run_dimensions::Run_Dimensions;
        // The last MaxREFLX rows of BK hold one value per reflection: with MaxPOINT 1000 and
        // MaxREFLX 200, k = 1 reads row 800 and k = 200 row 999, counted from 0.
        const long at = static_cast<long>(dim.MaxPOINT) - dim.MaxREFLX + k - 1;
        if (at >= 0 && static_cast<size_t>(at) < pa.BK.extent(0))
            v.Imag = pa.BK(static_cast<size_t>(at), qq) * S * v.Sp * v.L * v.C;
    }
    // The pair of a profile-matching phase.
    const float w = 0.5f + static_cast<float>(jbt) / 4.0f;
    // The weight w is 1 for Jbt 2, leaving only K/q, and 0 for Jbt -2, leaving only the modulus;
    // sigma2 uses the same weights so that it matches I2.
    v.I2 = w * std::max(v.K / v.q, 1.0e-6f) + (1.0f - w) * std::sqrt(std::fabs(v.F2 / v.q));
    v.sigma2 = w * v.sigma_I + (1.0f - w) * v.sigma_F;
}

// Needs Iobs from Reflection_Intensity. Since Iobs is Iraw times |S L F2 C|, the quotient is
// Iraw*F2 up to sign: 1.2 and 50 give 60.
void Store_Bsfa(int pattern, int phase, int k, const Reflection_Values &v) {
    const auto &pp = t::Phase_Pattern[ix(phase)][ix(pattern)];
    if (t::Phase_Header[ix(phase)].Isy == 0 || pp.Irf >= 1 || pp.Irf == -4)
        return;
    const float S = phase_table.value(phase, Phase_Slot::Scale, pattern);
    const float div = v.L * S * v.C;
    wa::Reflection_Arrays.BSFA(ix(k), ix(pattern)) = div != 0.0f ? v.Iobs / div : 0.0f;
}

void Store_Fobs(int pattern, int phase, int k, const Reflection_Values &v) {
    if (std::abs(t::Phase_Header[ix(phase)].Jbt) == 2)
        return;
    // Dividing by q scales F^2 by the modulus ratio: 50 with q 0.909 stores 55. Without observed
    // intensity q is 1 and F^2 is stored unchanged.
    wa::Reflection_Arrays.FOBS(ix(k), ix(pattern)) = v.F2 / v.q;
}

// Call once, after the phase's last reflection: the caller's sums are changed for an empty phase,
// and Chi2 is stored as the plain sum, not divided by the number of reflections.
void Close_Phase(int pattern, int phase, Phase_Sums &sums) {
    if (std::fabs(sums.Sum_Iobs) < 1.0e-6f) {
        lkrn_front_end::Write_Message_Value(
            "Sum(Iobs)=0 for one of the phases: have you really reflections?", 0, 0.0f, 0);
        sums.Sum_Iobs = 1.0f;
    }
    // The factors are ratios, whatever the scale of the data: a floor of 1 under the sums
    // made the R-factors of normalised data (a Sum(Iobs) of 0.04) as many times smaller.
    const float RB = 100.0f * sums.Sum_Abs_dI / (sums.Sum_Iobs > 0.0f ? sums.Sum_Iobs : 1.0f);
    // A sum that is not positive is replaced by 1, so a phase without observed moduli gives a
    // finite factor; a Sum_Abs_dF of 4 over 80 gives 5 percent.
    const float RF = 100.0f * sums.Sum_Abs_dF / (sums.Sum_Fobs > 0.0f ? sums.Sum_Fobs : 1.0f);
    auto &a = lkrn_results_state::Phase_Agreement_Tables;
    const size_t n = ix(phase), p = ix(pattern);
    a.R_Bragg[n][p] = RB;
    a.Chi2_Sum[n][p] = sums.Chi2;
    a.Sum_Iobs[n][p] = sums.Sum_Iobs;
    a.RF[n][p] = RF;
    t::R_Bragg[n][p] = RB;
}

} // namespace lkrn_reflection_intensities
