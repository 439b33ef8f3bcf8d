/*
 * Recomputes the calculated intensity of one phase from the stored reflection list. For each point
 * add_phase unpacks the first and last reflection that reach it, skips those of other phases, and
 * sums reflection_contribution over the rest. That function loads widths, shape parameters and
 * position into the profile module's shared state and then calls Peak_Shape, so the set-up has to
 * be finished before the call. Because this state is shared, two calls must not run at the same
 * time.
 */
#include "engine/output/phase_profile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/shapes/tof_profiles.h"
#include "engine/profiles/tof_peak_span.h"

namespace lkrn_phase_profile {

namespace {

namespace t = lkrn_engine_tables;
namespace ps = lkrn_peak_shape;
using std::size_t;

// Degrees per radian.
constexpr float Deg = 57.29578f;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = t::Phase_Param_Table;

} // namespace

// Integer division truncates toward zero, which makes the negative codes work: 3 * 2^27 + 5 gives
// phase 3, while -2 * 2^27 - 5 gives the quotient -2 and so phase 8 + 2 = 10.
int reflection_phase(int code) {
    const int q = code / 134217728;
    return q >= 0 ? q : 8 - q;
}

float reflection_contribution(int p, int ph, int k, float x, float f2, Rules rules) {
    // Lives until the function returns, so it covers the set-up as well as the Peak_Shape call.
    const ps::Values_Only_Scope values;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const size_t q = ix(p), kk = ix(k);
    const int uni = t::Uni[q];
    const int code = t::Phase_Pattern[ix(ph)][q].Npr;
    const float H = ra.REFS(kk, 0, q);
    const float T0 = ra.REFS(kk, 1, q);
    const float theta = T0 / Deg / 2.0f;
    const float tan_t = std::tan(theta);
    // The asymmetry correction applies to reflections at or below the pattern's limit; uni 1
    // switches it off again further down.
    bool asym = T0 <= t::AsyLim[q];

    cp.IPH = ph;
    cp.FWHM = H;
    // Both sides of the peak start with the same width; code 11 replaces the right one below.
    cp.FWHM_R = H;
    ps::Shape_Values &sv = ps::shape_of(p, ph);
    const bool tof_code7 = rules == Rules::Contributions && uni == 1 && code == 7;
    // Code 7 of a time-of-flight pattern is sent to the branch of codes 9, 10 and 13 under the
    // Contributions rules, while code itself stays 7 for the range test and Peak_Shape.
    switch (tof_code7 ? 9 : code) {
    case 4:
        sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::Eta, p);
        cp.FRAC_LOW = phase_table.value(ph, Phase_Slot::X, p);
        cp.FRAC_HIGH = phase_table.value(ph, Phase_Slot::DL_Asym, p) * tan_t +
                       phase_table.value(ph, Phase_Slot::Y, p);
        cp.SEP_D = phase_table.value(ph, Phase_Slot::SL_Asym, p) * Deg * tan_t;
        break;
    case 5:
        sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::X, p) * T0 +
                       phase_table.value(ph, Phase_Slot::Eta, p);
        break;
    case 6:
        // A series in 1/T0, so T0 must not be 0. With Eta 1, X 0.1, Y 0.01 and T0 50 it gives 1 +
        // 0.2 + 0.04 = 1.24.
        sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::Eta, p) +
                       100.0f * phase_table.value(ph, Phase_Slot::X, p) / T0 +
                       10000.0f * phase_table.value(ph, Phase_Slot::Y, p) / (T0 * T0);
        // Only the pattern number is passed, so SHAPE_PAR has to be stored before this call.
        ps::Pearson_VII_Norm(p);
        break;
    case 7:
        sv.SHAPE_PAR = ra.GAM(kk, q);
        cp.AX_A1 = ra.SL_I(kk, q) + phase_table.value(ph, Phase_Slot::SL_Asym, p);
        cp.AX_A2 = ra.DL_I(kk, q) + phase_table.value(ph, Phase_Slot::DL_Asym, p);
        break;
    case 9:
    case 10:
    case 13:
        cp.TOF_WIDTH = H;
        cp.TOF_ETA = ra.GAM(kk, q);
        if (tof_code7) {
            sv.SHAPE_PAR = ra.GAM(kk, q);
            cp.TOF_ALPHA = cp.TOF_BETA = cp.TOF_KAPPA = 0.0f;
        } else {
            cp.TOF_ALPHA = ra.REFS(kk, 4, q);
            cp.TOF_BETA = ra.REFS(kk, 5, q);
            cp.TOF_KAPPA = phase_table.value(ph, Phase_Slot::Beta1, p) +
                           lkrn_resolution_tables::Irf_Parameters[q].Beta1_i;
        }
        // The profile pass adds the Lorentzian part only where gamma is above 0.001.
        tof_profiles::tof_lorentzian_on = ra.HALFL(kk, q) > 0.001f;
        break;
    case 11:
        sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::X, p) * T0 +
                       phase_table.value(ph, Phase_Slot::Eta, p);
        // The side above the peak has a shape parameter of its own, and its width comes from
        // HALFL.
        sv.SHAPE_PAR_R = phase_table.value(ph, Phase_Slot::X_Right, p) * T0 +
                         phase_table.value(ph, Phase_Slot::Eta_Right, p);
        cp.FWHM_R = ra.HALFL(kk, q);
        break;
    case 12:
        sv.SHAPE_PAR = phase_table.value(ph, Phase_Slot::X, p) * T0 +
                       phase_table.value(ph, Phase_Slot::Eta, p);
        cp.AX_A1 = ra.SL_I(kk, q) + phase_table.value(ph, Phase_Slot::SL_Asym, p);
        cp.AX_A2 = ra.DL_I(kk, q) + phase_table.value(ph, Phase_Slot::DL_Asym, p);
        break;
    // Other codes leave the shape values as they stand.
    default:
        break;
    }

    const float Z = t::Pattern_Globals.value(p, Pattern_Slot::Zero);
    const float dtt2 = t::Pattern_Globals.value(p, Pattern_Slot::Dtt2) +
                       lkrn_resolution_tables::Irf_Parameters[q].Dtt2_i;
    float T = T0;
    if (uni == 1) {
        asym = false;
        const float d = ra.REFS(kk, 3, q);
        cp.TOF_D = d;
        // A plain position is the stored T0 without any shift. Otherwise zero and quadratic terms
        // are added: Z = 5, T0 = 1000, dtt2 = 2, d = 1.5 and Zero_i = 0 give 1009.5.
        const bool plain = rules == Rules::Anomalous ? t::Npr[q] == 10 : code == 10;
        T = plain ? T0 : Z + T0 + dtt2 * d * d + lkrn_resolution_tables::Irf_Parameters[q].Zero_i;
    } else if (uni == 2) {
        const float d = ra.REFS(kk, 3, q);
        cp.TOF_D = 1.0f / d;
        T = Z + T0 + dtt2 * (1.0f / d) * (1.0f / d);
    } else {
        // The cosine shift uses the full angle when Job_Ilo_Flag is set and half of it otherwise;
        // the sine shift uses the full angle in both cases. Pattern and phase shifts add up.
        const float w = t::Job_Ilo_Flag[q] ? std::cos(2.0f * theta) : std::cos(theta);
        T = Z + T0 +
            (t::Pattern_Globals.value(p, Pattern_Slot::SySin) +
             phase_table.value(ph, Phase_Slot::SySin_ph, p)) *
                std::sin(2.0f * theta) +
            phase_table.value(ph, Phase_Slot::Zero_ph, p) +
            (t::Pattern_Globals.value(p, Pattern_Slot::SyCos) +
             phase_table.value(ph, Phase_Slot::SyCos_ph, p)) *
                w;
    }
    cp.ASYM_ON = asym;
    cp.X_POINT = x;
    cp.X_PEAK = T;

    const float delta = x - T;
    cp.DELTA = delta;
    const float X = delta * delta / (H * H);
    // For code 11 the reach above the peak is measured in the right-hand width. With Wdt 10, H 0.1
    // and FWHM_R 0.2 the peak extends 1.0 below its position and 2.0 above. X, passed to
    // Peak_Shape, keeps H on both sides.
    const float side = code == 11 && delta > 0.0f ? cp.FWHM_R : H;
    const float D = delta * delta / (side * side);
    const float R = t::Wdt[q];
    if (uni == 1 && rules == Rules::Contributions) {
        // A phase's share of the calculated profile: the peak reaches the points the point
        // sum has it reach, its exponential tails included.
        if (!lkrn_tof_peak_span::Tof_Peak_Span(p, k, code).holds(x))
            return 0.0f;
    } else if (!(D <= R * R)) {
        // The negated comparison also rejects a NaN, as 0/0 gives for a zero width exactly at the
        // peak position.
        return 0.0f;
    }
    const float tan_2t = std::fabs(T0 - 90.0f) < 1.0E-5f ? 1.0E37f : std::tan(2.0f * theta);
    float a = 1.0f;
    if (asym) {
        float Fa = 0.0f, Fb = 0.0f;
        lkrn_peak_functions::Asym_Fa_Fb(delta / H, Fa, Fb);
        a = 1.0f -
            (phase_table.value(ph, Phase_Slot::Asym1, p) * Fa +
             phase_table.value(ph, Phase_Slot::Asym2, p) * Fb) /
                tan_t -
            (phase_table.value(ph, Phase_Slot::Asym3, p) * Fa +
             phase_table.value(ph, Phase_Slot::Asym4, p) * Fb) /
                tan_2t;
        // Keeps a strong correction from turning the intensity zero or negative: a factor of -0.2
        // becomes 0.0001.
        if (a <= 0.0f)
            a = 1.0E-4f;
    }
    return phase_table.value(ph, Phase_Slot::Scale, p) * ra.REFS(kk, 2, q) * ra.CORR(kk, q) * f2 *
           ps::Peak_Shape(p, code, X, T) * a;
}

void add_phase(int p, int ph, Rules rules, std::span<const float> f2,
               std::span<const unsigned char> use, std::span<float> out) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const size_t q = ix(p);
    const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    // The shorter of the two spans sets the last reflection that can be used.
    const int nref = static_cast<int>(std::min(f2.size(), use.size()));
    if (maxreflx <= 0)
        return;
    // out must not be longer than the columns of KR and TXV, as i is not checked against them.
    for (size_t i = 0; i < out.size(); ++i) {
        const int K = pa.KR(i, q);
        if (K == maxreflx)
            continue;
        // KR packs two reflection numbers as first + maxreflx * last. With maxreflx = 1000, K =
        // 12007 means reflections 7 to 12. A zero in either place means that no reflection reaches
        // the point.
        const int first = K % maxreflx;
        const int last = (K / maxreflx) % maxreflx;
        if (first == 0 || last == 0)
            continue;
        const float x = pa.TXV(i, q);
        float sum = 0.0f;
        for (int k = first; k <= last && k <= nref; ++k) {
            // Peaks of several phases can overlap at a point, so the range from first to last may
            // include reflections of other phases.
            if (!use[ix(k)] || reflection_phase(ra.IREFS(ix(k), q)) != ph)
                continue;
            sum += reflection_contribution(p, ph, k, x, f2[ix(k)], rules);
        }
        out[i] += sum;
    }
}

} // namespace lkrn_phase_profile
