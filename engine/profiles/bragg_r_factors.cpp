/*
 * Compares observed and calculated integrated intensities, phase by phase, and turns the
 * differences into percent R-factors. Bragg_R_Factors walks the flagged patterns and their phases,
 * calls Phase_Bragg_Sums for each contributing phase, then stores and reports the ratios. The sums
 * need a finished point pass: they read YC, FF, CORR and the peak values kept from it, and fill
 * the shared Current_Peak for any value that has to be evaluated again. For phases with Jbt 2 or
 * -2 the same loop also rewrites FF, so a second call starts from changed intensities.
 */
#include "engine/profiles/bragg_r_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/tof_peak_span.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/units.h"

namespace lkrn_bragg_r_factors {

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace ps = lkrn_peak_shape;
namespace rt = lkrn_runtime;
using std::size_t;

// Floor of both integrated intensities, so that the ratio of observed to calculated never divides
// by 0.
constexpr float Tiny = 1.0e-8f;
constexpr float Rad = 0.017453292f;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = et::Phase_Param_Table;
const auto &pattern_table = et::Pattern_Globals;

// The three parts packed in one IREFS word: the low 24 bits hold hkl, the next 3 the component,
// the rest the phase.
struct Decoded {
    int hkl = 0, component = 0, phase = 0;
};
// Phases 9-16 are stored as negative words: 8 - trunc(word / 2^27).
Decoded decode(int word) {
    // The sign concerns the phase alone, so hkl and component come from the absolute value.
    // 285212677 = 2 * 2^27 + 1 * 2^24 + 5 gives phase 2, component 1, hkl 5; -134217733 gives p =
    // -1, hence phase 9, component 0, hkl 5.
    const int v = word < 0 ? -word : word;
    Decoded d;
    d.hkl = v % 16777216;
    d.component = (v / 16777216) % 8;
    const int p = word / 134217728;
    d.phase = p < 0 ? 8 - p : p;
    return d;
}

// Point index of x: the interval of x in the pattern's abscissae.
int point_index(int q, float x, int npts) {
    // With a constant step the nearest point is found by truncating after adding 1.5: Thmin 10,
    // step 0.1 and x 10.11 give 2.6, so point 2 at 10.1. The result can lie outside 1..npts, and
    // the caller limits it.
    if (et::Constant_Step(q) != 0) {
        const float step = et::Step(q);
        if (step == 0.0f)
            return 1;
        const float r = (x - et::Thmin(q)) / step + 1.5f;
        // Converting a float beyond the int range is undefined, so such values go to an end of the
        // pattern; NaN fails both comparisons and gives 1.
        if (!(r > -2.0e9f && r < 2.0e9f))
            return r > 0.0f ? npts : 1;
        return static_cast<int>(r);
    }
    const auto &txv = wa::Point_Arrays.TXV;
    const float *col = txv.data() + txv.extent(0) * ix(q);
    return lkrn_math_general::locate_r(std::span<const float>(col, static_cast<size_t>(npts)), npts,
                                       x);
}

} // namespace

// Ratios whatever the scale of the data: only a phase with nothing observed divides by 1 (a
// floor of 1 made the R-factors of normalised data, sums of 0.04, as many times smaller).
float Phase_Sums::R_B() const {
    return static_cast<float>(100.0 * S_dI / (S_Io > 0.0 ? S_Io : 1.0));
}
float Phase_Sums::R_F() const {
    return static_cast<float>(100.0 * S_dF / (S_Fo > 0.0 ? S_Fo : 1.0));
}

// Each observed count above the background is shared among the peaks in proportion to their
// calculated part. P sums the profile over its window, O the same profile weighted by (y - b) /
// yc, and the fixed factor I_int turns both into intensities. Where yc is 200 and y - b is 220,
// each peak there is credited with 1.1 times its calculated share.
Phase_Sums Phase_Bragg_Sums(int q, int ph) {
    const ps::Values_Only_Scope values;
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const auto &dim = lkrn_run_dimensions::Run_Dimensions;
    const size_t qq = ix(q);
    const int uni = et::Uni(q);
    const int code = et::Phase_Pattern(ph, q).Npr;
    const int jbt = et::Phase_Header(ph).Jbt;
    const int npts = std::clamp(dim.NPTS[qq], 0, dim.MaxPOINT);
    const int maxreflx = dim.MaxREFLX;
    int nref = 0;
    // Reflections of all phases share one table per pattern, so the loop has to cover the total
    // and pick out phase ph from the decoded word.
    for (int p = 1; p <= std::clamp(et::Nph, 0, et::Max_Phases); ++p)
        nref += lkrn_reflection_tables::phase_in_pattern(p, q).NREF_PH;
    nref = std::clamp(nref, 0, maxreflx);
    // Relative to the largest observed value, so the test on yc works for counts and for
    // normalised data alike.
    const float thr = 1.0e-6f * et::Ymax_Observed(q);
    const float wdt = et::Wdt(q);
    const float wdt2 = wdt * wdt;
    const float f_excl = et::Dum == 3 ? 1.0f : 0.0f;
    const int nex = std::clamp(et::Nex(q), 0, et::Max_Excluded_Regions);
    const float scale = phase_table.value(ph, Phase_Slot::Scale, q);
    // Without its own zero the phase adds nothing to the pattern's corrections, hence the zeros in
    // the other branch.
    const bool own = et::Phase_Own_Zero(ph, q);
    const float zero = pattern_table.value(q, Pattern_Slot::Zero);
    const float zero_ph = own ? phase_table.value(ph, Phase_Slot::Zero_ph, q) : 0.0f;
    const float sycos = pattern_table.value(q, Pattern_Slot::SyCos) +
                        (own ? phase_table.value(ph, Phase_Slot::SyCos_ph, q) : 0.0f);
    const float sysin = pattern_table.value(q, Pattern_Slot::SySin) +
                        (own ? phase_table.value(ph, Phase_Slot::SySin_ph, q) : 0.0f);
    const float a1 = phase_table.value(ph, Phase_Slot::Asym1, q),
                a2 = phase_table.value(ph, Phase_Slot::Asym2, q),
                a3 = phase_table.value(ph, Phase_Slot::Asym3, q),
                a4 = phase_table.value(ph, Phase_Slot::Asym4, q);
    const float shape1 = phase_table.value(ph, Phase_Slot::Eta, q),
                Xp = phase_table.value(ph, Phase_Slot::X, q),
                Yp = phase_table.value(ph, Phase_Slot::Y, q);
    const float zmix = phase_table.value(ph, Phase_Slot::LorStr, q),
                SL = phase_table.value(ph, Phase_Slot::SL_Asym, q),
                DL = phase_table.value(ph, Phase_Slot::DL_Asym, q);
    // Time of flight: the resolution file's kappa (0 without one). Energy: the effective
    // quadratic term, the refined value plus the resolution file's, as the point sum has it.
    const float dtt2 = et::Dtt2_Effective(q);
    const float beta1_i = lkrn_resolution_tables::Irf_Parameters[qq].Beta1_i;
    // A reference, not a copy: the SHAPE_PAR values written in the loop go to the entry of this
    // pattern and phase.
    ps::Shape_Values &sv = ps::shape_of(q, ph);
    const float *txv = pa.TXV.data() + pa.TXV.extent(0) * qq;
    const float *y = pa.Y.data() + pa.Y.extent(0) * qq;
    const float *yc = pa.YC.data() + pa.YC.extent(0) * qq;
    const int *kr = pa.KR.data() + pa.KR.extent(0) * qq;
    cp.IPH = ph;

    float S_Io = 0.0f, S_dI = 0.0f, S_Fo = 0.0f, S_dF = 0.0f;
    Phase_Sums sums;
    // The empty sums give R-factors of 0, as the divisor then falls back to 1.
    if (npts < 1)
        return sums;
    for (int k = 1; k <= nref; ++k) {
        const size_t kk = ix(k);
        const Decoded r = decode(ra.IREFS(kk, qq));
        if (r.phase != ph)
            continue;
        const float H = ra.REFS(kk, 0, qq);
        // A width below 0: a peak carried beyond the angles of the generation, in no point.
        if (H < 0.0f)
            continue;
        const float x0 = ra.REFS(kk, 1, qq);
        // Reach of the peak on each side; code 11 replaces the right one by its own width, and
        // time of flight replaces both.
        float Ll = wdt * H, Lr = wdt * H;
        cp.FWHM = H;
        cp.FWHM_R = H;
        // Peak_Shape takes its parameters from shared state, so they must be set again for each
        // reflection, before the point loop. Left out, a peak would be evaluated with the shape of
        // the one before it.
        switch (code) {
        case 5:
        case 11:
        case 12:
            sv.SHAPE_PAR = shape1 + Xp * x0 + zmix * H;
            if (code == 11) {
                sv.SHAPE_PAR_R = phase_table.value(ph, Phase_Slot::Eta_Right, q) +
                                 phase_table.value(ph, Phase_Slot::X_Right, q) * x0;
                cp.FWHM_R = ra.HALFL(kk, qq);
                Lr = wdt * ra.HALFL(kk, qq);
            }
            if (code == 12) {
                cp.AX_A1 = SL + ra.SL_I(kk, qq);
                cp.AX_A2 = DL + ra.DL_I(kk, qq);
            }
            break;
        case 6:
            sv.SHAPE_PAR = shape1 + 100.0f * Xp / x0 + 10000.0f * Yp / (x0 * x0);
            // Comes after SHAPE_PAR, which differs from one reflection to the next through x0.
            ps::Pearson_VII_Norm(q);
            break;
        case 7:
            sv.SHAPE_PAR = ra.GAM(kk, qq);
            cp.AX_A1 = SL + ra.SL_I(kk, qq);
            cp.AX_A2 = DL + ra.DL_I(kk, qq);
            break;
        case 4:
            sv.SHAPE_PAR = shape1;
            cp.FRAC_LOW = Xp;
            break;
        default:
            break;
        }

        // Position of the peak by data kind.
        float xk = x0;
        float tant = 0.0f, tan2t = 0.0f;
        if (uni == 0) {
            // The limit is compared with the stored position, before the zero and the sine and
            // cosine corrections are added.
            cp.ASYM_ON = x0 <= et::AsyLim(q);
            const float theta = 0.5f * x0 * Rad;
            const float c = et::COS2T_SHIFT(q) ? std::cos(2.0f * theta) : std::cos(theta);
            // The stored position lacks these corrections. They depend on the angle, so they are
            // worked out per reflection, and xk rather than x0 is what the points are measured
            // from.
            xk = x0 + zero + zero_ph + sysin * std::sin(2.0f * theta) + sycos * c;
            tant = std::tan(theta);
            tan2t = std::tan(2.0f * theta);
            if (code == 4) {
                cp.SEP_D = SL * tant * 57.29578f;
                cp.FRAC_HIGH = Yp + DL * tant;
            }
        } else if (uni == 1) {
            cp.ASYM_ON = false;
            const float d = ra.REFS(kk, 3, qq);
            cp.TOF_ALPHA = ra.REFS(kk, 4, qq);
            cp.TOF_BETA = ra.REFS(kk, 5, qq);
            cp.TOF_WIDTH = H;
            cp.TOF_ETA = ra.GAM(kk, qq);
            cp.TOF_KAPPA = beta1_i + phase_table.value(ph, Phase_Slot::Beta1, q);
            // As in the point routine: the Lorentzian part only where gamma > 0.001.
            tof_profiles::tof_lorentzian_on = ra.HALFL(kk, qq) > 0.001f;
            cp.TOF_D = d;
            // Placed and reached as the point sum places and reaches it.
            const auto span = lkrn_tof_peak_span::Tof_Peak_Span(q, k, code);
            xk = span.centre;
            Ll = span.left;
            Lr = span.right;
        } else {
            cp.ASYM_ON = false;
            const float d = ra.REFS(kk, 3, qq);
            cp.TOF_D = 1.0f / d;
            // The quadratic term falls with the square of d: dtt2 = 0.4 and d = 2 move the peak by
            // 0.1.
            xk = x0 + zero + dtt2 / (d * d);
        }
        cp.X_PEAK = xk;

        // Reflections in (or, with Dum 3, within their range of) an excluded
        // region add nothing.
        bool excluded = false;
        // f_excl is 1 for Dum 3 and 0 otherwise. For a region from 30 to 32 and a reach of 0.8, a
        // peak at 29.5 is kept in the second case, but dropped in the first because 29.5 >= 30 -
        // 0.8.
        for (int e = 0; e < nex && !excluded; ++e)
            excluded = xk >= et::Excluded_Low(q)[static_cast<size_t>(e)] - f_excl * Ll &&
                       xk <= et::Excluded_High(q)[static_cast<size_t>(e)] + f_excl * Lr;
        if (excluded)
            continue;

        // Limits the window to stored points. A peak wholly below the pattern can leave i2 under
        // i1, and the loop then runs over nothing.
        int i1 = std::max(point_index(q, xk - Ll, npts), 1);
        int i2 = point_index(q, xk + Lr, npts);
        i1 = std::min(i1, npts);
        i2 = std::min(i2, npts);

        const float refs3 = ra.REFS(kk, 2, qq);
        // Everything in the calculated intensity apart from the profile, so it multiplies P and O
        // alike.
        const float I_int = ra.FF(kk, qq) * ra.CORR(kk, qq) * scale * refs3;
        float P = 0.0f, O = 0.0f, omega_max = 0.0f;
        for (int i = i1; i <= i2; ++i) {
            const size_t ii = ix(i);
            if (kr[ii] == 0 || kr[ii] == maxreflx)
                continue;
            const float delta = txv[ii] - xk;
            // The last point has no next one: its width is the step before it.
            const float dx = i < npts ? txv[ii + 1] - txv[ii]
                             : i > 1  ? txv[ii] - txv[ii - 1]
                                      : 0.0f;
            // For code 11 the points above the peak are judged by the right-hand width, in step
            // with the separate reach Lr.
            const float hside = code == 11 && delta > 0.0f ? cp.FWHM_R : H;
            const float X = delta * delta / (hside * hside);
            // Written as a negated test so that a NaN, as from a width of 0 at the peak centre, is
            // skipped as well.
            if (!(X <= wdt2))
                continue;
            // The point pass of the cycle worked out most values already; the
            // few it left out (other windows) are evaluated here.
            float omega;
            // A kept value has the asymmetry factor in it, as Calc_Yi_Asym stores A * P; the
            // factor is therefore applied inside this branch alone.
            if (!lkrn_profile_pass::Kept_Peak_Value(i, q, k, omega)) {
                cp.DELTA = delta;
                cp.X_POINT = txv[ii];
                omega = ps::Peak_Shape(q, code, X, xk);
                if (cp.ASYM_ON) {
                    float Fa = 0.0f, Fb = 0.0f;
                    lkrn_peak_functions::Asym_Fa_Fb(delta / H, Fa, Fb);
                    float Af = 1.0f - (a1 * Fa + a2 * Fb) / tant - (a3 * Fa + a4 * Fb) / tan2t;
                    // Strong asymmetry can push the factor to 0 or below; the small positive value
                    // keeps the profile from turning negative, and NaN ends up here too.
                    if (!(Af > 0.0f))
                        Af = 1.0e-4f;
                    omega *= Af;
                }
            }
            P += omega * dx;
            omega_max = std::max(omega_max, omega);
            // Where almost nothing is calculated the quotient would blow up, so the point counts
            // as if observed and calculated agreed.
            if (std::fabs(yc[ii]) > thr) {
                const float b = lkrn_profile_background::Background_At_Point(i, q);
                O += omega * dx * (y[ii] - b) / yc[ii];
            } else {
                O += omega * dx;
            }
        }
        float I_calc = I_int * P;
        // Counts below the background can make the sum negative, so the observed intensity is held
        // at Tiny. If the calculated one is no larger than Tiny, ratio stays 1 and FF is not
        // scaled by a meaningless quotient.
        const float I_obs = std::max(I_int * O, Tiny);
        float ratio = 1.0f;
        if (I_calc > Tiny)
            ratio = I_obs / I_calc;
        else
            I_calc = Tiny;
        // A zero intensity factor or scale leaves the moduli out.
        const float fdiv = refs3 * scale;
        // Dividing out the intensity factor and the scale leaves FF * CORR * P under the root for
        // the calculated modulus; the absolute value covers a negative scale.
        const float F_obs = fdiv != 0.0f ? std::sqrt(std::fabs(I_obs / refs3 / scale)) : 0.0f;
        const float F_calc = fdiv != 0.0f ? std::sqrt(std::fabs(I_calc / refs3 / scale)) : 0.0f;
        S_Io += I_obs;
        S_dI += std::fabs(I_obs - I_calc);
        S_Fo += F_obs;
        S_dF += std::fabs(F_obs - F_calc);
        ++sums.reflections;

        // For these phases FF is itself updated: multiplying it by observed over calculated moves
        // the next calculated intensity towards the observed one.
        if (jbt == 2 || jbt == -2) {
            int from = 0;
            // The second wavelength component takes FF from its partner, the nearest earlier
            // reflection with equal phase, hkl and IHKL. Searching backwards matters: the partner
            // has already been updated in this loop, so both end with the same value.
            if (uni == 0 && r.component == 2)
                for (int j = k - 1; j >= 1 && from == 0; --j) {
                    const Decoded e = decode(ra.IREFS(ix(j), qq));
                    if (e.phase == ph && e.hkl == r.hkl && ra.IHKL(ix(j), qq) == ra.IHKL(kk, qq))
                        from = j;
                }
            // An intensity extracted at next to nothing would stay there: below the threshold
            // at every point, its peak no longer takes a share of the counts. It is kept where
            // its highest point stands at twice the threshold, so that it comes back once the
            // counts above the background show it; a peak whose points hold less than half its
            // profile (the rest beyond the range) has no highest point to go by.
            const float floor = omega_max > 0.0f && P >= 0.5f ? 2.0f * thr / omega_max : 0.0f;
            // Calculated intensity per unit of FF, so floor / per_ff is the FF that yields exactly
            // the floor. With thr 0.01 and omega_max 4 the floor is 0.005, and per_ff 0.5 then
            // sets FF to 0.01.
            const float per_ff = ra.CORR(kk, qq) * scale * refs3 * P;
            if (from != 0) {
                ra.FF(kk, qq) = ra.FF(ix(from), qq);
            } else if (I_obs < floor && per_ff > 0.0f) {
                ra.FF(kk, qq) = floor / per_ff;
                sums.S_Iex += std::fabs(I_obs);
                sums.S_dIex += std::fabs(I_obs - I_calc);
            } else {
                // Copied second components stay out of S_Iex and S_dIex, so the measured change
                // counts a pair once.
                ra.FF(kk, qq) *= ratio;
                sums.S_Iex += std::fabs(I_obs);
                sums.S_dIex += std::fabs(I_obs - I_calc);
            }
        }
    }
    sums.S_Io = S_Io;
    sums.S_dI = S_dI;
    sums.S_Fo = S_Fo;
    sums.S_dF = S_dF;
    return sums;
}

// Bit 0 of listing switches the output to the listing unit; the messages are written either way,
// and the R-factors are computed regardless.
void Bragg_R_Factors(int listing, int cycle) {
    const bool out = (listing & 1) != 0;
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, et::Max_Patterns);
    const int nph = std::clamp(et::Nph, 0, et::Max_Phases);
    const int unit = lkrn_run_globals::Listing_Unit;
    // Starts again at 0 in each call and ends as the largest relative change over all phases:
    // differences of 2 on observed intensities of 100 give 0.02.
    Extracted_Change = 0.0f;
    for (int q = 1; q <= npatt; ++q) {
        if (et::Pattern_Flag(q) == 0)
            continue;
        const char *head = " => ---------> Pattern#";
        if (out)
            rt::write_unit(unit, "(/,a,i3)", {head, q});
        lkrn_front_end::Write_Message_Value(head, q, 0.0f, 1);
        for (int ph = 1; ph <= nph; ++ph) {
            const auto &pp = et::Phase_Pattern(ph, q);
            // These phases bypass the profile sums and go to the Phase_R_Factors hook, if one is
            // set. The test precedes the one on Contr, so with Cry 4 a phase that does not
            // contribute is passed on too.
            if ((std::abs(pp.Irf) == 4 && pp.Contr != 0) || et::Cry == 4) {
                if (Phase_R_Factors != nullptr)
                    Phase_R_Factors(q, ph, 0, cycle);
                continue;
            }
            if (pp.Contr == 0)
                continue;
            const Phase_Sums s = Phase_Bragg_Sums(q, ph);
            // The sum stays 0 for phases without extracted intensities, which must not touch the
            // maximum or divide by 0.
            if (s.S_Iex > 0.0)
                Extracted_Change =
                    std::max(Extracted_Change, static_cast<float>(s.S_dIex / s.S_Iex));
            const float rb = s.R_B(), rf = s.R_F();
            et::R_Bragg(ph, q) = rb;
            const int jbt = std::abs(et::Phase_Header(ph).Jbt);
            const char *phase_text = " => Phase:";
            if (out)
                rt::write_unit(unit, "(a,i3)", {phase_text, ph});
            lkrn_front_end::Write_Message_Value(phase_text, ph, 0.0f, 1);
            // Jbt is compared without its sign. These phases report R_B under the magnetic
            // heading, and their RF-factor is not printed.
            if (jbt == 1 || jbt == 5) {
                const char *mag = " => Magnetic R-factor:";
                if (out)
                    rt::write_unit(unit, "(a,g10.3)", {mag, rb});
                lkrn_front_end::Write_Message_Value(mag, 0, rb, 2);
                continue;
            }
            const char *bragg = " =>    Bragg R-factor:";
            const char *rff = " =>    RF-factor     :";
            if (out) {
                rt::write_unit(unit, "(a,g10.3)", {bragg, rb});
                rt::write_unit(unit, "(a,g10.3)", {rff, rf});
            }
            lkrn_front_end::Write_Message_Value(bragg, 0, rb, 2);
            lkrn_front_end::Write_Message_Value(rff, 0, rf, 2);
        }
    }
}

} // namespace lkrn_bragg_r_factors
