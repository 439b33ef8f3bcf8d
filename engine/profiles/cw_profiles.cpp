/*
 * Computes constant-wavelength powder profiles and their least-squares contributions in two
 * stages. Calc_Peaks_CW runs once per reflection and leaves its position, widths, mixing and a row
 * of intensity-scaled parameter derivatives in arrays shared by overlap slot. Calc_Yi_CW then runs
 * once per profile point, sums the reflections whose window reaches the point and multiplies each
 * stored row by the shape's logarithmic slopes there. The end-of-point routines add the background
 * slopes, store the calculated value and update the normal equations, for time-of-flight points as
 * well. A derivative is thus split in two factors, one per stage, and a change to either needs the
 * matching change in the other. The current peak, the shape values and the pass caches are global,
 * so one peak has to be finished before the next is begun.
 */
#include "engine/profiles/cw_profiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/point_weight.h"
#include "engine/model/profile_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_pass_caches.h"
#include "engine/profiles/hkl_peak_shift.h"
#include "engine/profiles/lorentz_follow.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/preferred_orientation.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/reflection_context.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "engine/profiles/size_broadening.h"
#include "engine/profiles/strain_broadening.h"
#include "library/foundation/vec3.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_cw_profiles {

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace pf = lkrn_peak_functions;
namespace ps = lkrn_peak_shape;
using namespace lkrn_reflection_context;
using namespace detail;

// The smallest normal float, about 1.18e-38. Calc_Yi_CW compares omega times the width with it
// before forming ratios to omega.
constexpr float tiny_value = std::numeric_limits<float>::min();

Cw_Pass_Caches &caches = Pass_Caches;
// Initialising this constant is what registers the reset, so its value is not read afterwards.
// Without it a second run in the same process would start with the first run's cached intervals,
// rows and slopes.
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset([] { caches.reset(); });

// Tells the point loop which shape slope each parameter needs. Slots are put together when a point
// sees them through the same quantity: U, V and W all act on the squared Gaussian width, and their
// different factors tan^2, tan and 1 are already in the stored row.
void build_quantity_map(int q) {
    caches.quantities.rebuild(q, Q_INTENSITY, [&](int ph, auto slot) {
        for (int s : {Phase_Slot::U, Phase_Slot::V, Phase_Slot::W, Phase_Slot::U_Lam2,
                      Phase_Slot::V_Lam2, Phase_Slot::W_Lam2})
            slot(s, Q_UVW);
        for (int s : {Phase_Slot::U_Right, Phase_Slot::V_Right, Phase_Slot::W_Right})
            slot(s, Q_UVW_RIGHT);
        // Relies on the 15 strain slots being numbered consecutively; width_derivatives fills the
        // same range as Strain1 + 0 to 14. The nine size slots below are treated in the same way.
        for (int s = Phase_Slot::Strain1; s <= Phase_Slot::Strain1 + 14; ++s)
            slot(s, Q_STRAIN);
        slot(Phase_Slot::LorStr, Q_Z);
        slot(Phase_Slot::GSize, Q_GAUSIZ);
        slot(Phase_Slot::X, Q_X);
        slot(Phase_Slot::Y, Q_Y);
        slot(Phase_Slot::Eta, Q_SHAPE1);
        for (int s = Phase_Slot::Size1; s <= Phase_Slot::Size1 + 8; ++s)
            slot(s, Q_SIZE);
        slot(Phase_Slot::Eta_Right, Q_ETA_RIGHT);
        // Shares the quantity of Eta_Right because the right-hand mixing is Eta_Right + X_Right *
        // 2theta: the factor 2theta is in the stored entry, which leaves one slope for both.
        slot(Phase_Slot::X_Right, Q_ETA_RIGHT);
        slot(Phase_Slot::SL_Asym, Q_SL);
        slot(Phase_Slot::DL_Asym, Q_DL);
        for (int s = Phase_Slot::Shift1; s <= Phase_Slot::Shift1 + 2; ++s)
            slot(s, Q_POSITION);
        for (int s : {Phase_Slot::Zero_ph, Phase_Slot::SyCos_ph, Phase_Slot::SySin_ph})
            slot(s, Q_POSITION);
        for (int s = Phase_Slot::Shf1; s <= Phase_Slot::Shf1 + 20; ++s)
            slot(s, Q_POSITION);
        mark_metric_and_position(caches.quantities, ph, q, Q_METRIC, Q_ASY_A, Q_ASY_B, Q_POSITION);
    });
}

// Handed to installed_f2 as the action for a phase type it cannot serve, so the run stops with a
// message naming the type.
void stop_phase_type(int jbt) {
    lkrn_front_end::Stop_Warning(" Structure factors of phase type " + lkrn_runtime::int_text(jbt) +
                                     " are not available in the constant-wavelength profiles",
                                 1);
}

// The entries of the shape parameters by profile code, with the right-hand
// side of code 11 and the axial terms below the asymmetry limit.
void shape_entries(Derivative_Sink &sink, int code, float I, float tt, float cost, float tant,
                   bool asym_on) {
    switch (code) {
    case 7:
        sink.slot(Phase_Slot::X, I);
        sink.slot(Phase_Slot::Y, I / cost);
        break;
    case 5:
    case 11:
    case 12:
        sink.slot(Phase_Slot::X, I * tt);
        break;
    case 6:
        // The same scaled inverse powers as in the Pearson exponent: at 2theta 50 the factors are
        // 100/50 = 2 for X and 10000/2500 = 4 for Y.
        sink.slot(Phase_Slot::X, 100.0f * I / tt);
        sink.slot(Phase_Slot::Y, 1.0e4f * I / (tt * tt));
        break;
    case 4:
        sink.slot(Phase_Slot::X, I);
        sink.slot(Phase_Slot::Y, I);
        break;
    default:
        break;
    }
    if (code == 4 || code == 5 || code == 6 || code == 11 || code == 12)
        sink.slot(Phase_Slot::Eta, I);
    if (code == 11) {
        sink.slot(Phase_Slot::U_Right, I * tant * tant);
        sink.slot(Phase_Slot::V_Right, I * tant);
        sink.slot(Phase_Slot::W_Right, I);
        sink.slot(Phase_Slot::Eta_Right, I);
        sink.slot(Phase_Slot::X_Right, I * tt);
        // Both 1/tan^2 entries are written at every angle. Which of them counts is decided at the
        // point, where split_sensitivities sets the slope of SL to zero above 90 degrees and that
        // of DL to zero up to 90.
        sink.slot(Phase_Slot::SL_Asym, I / (tant * tant));
        sink.slot(Phase_Slot::DL_Asym, I / (tant * tant));
    } else if (code == 4 || ((code == 7 || code == 12) && asym_on)) {
        sink.slot(Phase_Slot::SL_Asym, I);
        sink.slot(Phase_Slot::DL_Asym, I);
    }
}

// The reflection's broadening models: layer term, strain, hkl shift and (for
// code 7) size, with their sensitivities.
struct Broadening {
    // hlay is a width that enters the Gaussian width squared; dst2 is a squared width multiplying
    // tan^2(theta); shift is in degrees of 2theta; lsize adds to the Lorentzian Y term. The arrays
    // hold the slopes of the last three models in their own coefficients.
    float hlay = 0, dst2 = 0, shift = 0, lsize = 0;
    std::array<float, 21> dstrain{}, dshift{}, dsize{};
};

void broadening(const Reflection_Context &c, const Cw_Angles &a, Broadening &b) {
    const int k = c.k, q = c.q, ph = c.ph;
    const float h = c.h[0], kk2 = c.h[1], l = c.h[2], Q = c.Q;
    // Everything in b is cleared before its model is called, because the caller keeps one
    // Broadening for all reflections. Otherwise a reflection to which a model adds nothing would
    // inherit the values of the one before.
    b.hlay = 0.0f;
    float hgg;
    if (layer_term(c, hgg))
        b.hlay = Deg2 * a.lambda * (hgg / std::sqrt(Q)) / a.cost;
    b.dst2 = 0.0f;
    b.dstrain = {};
    lkrn_strain_broadening::STRAIN(q, k, h, kk2, l, ph, b.dst2, Q, c.metric, &b.dstrain);
    b.shift = 0.0f;
    b.dshift = {};
    lkrn_hkl_peak_shift::Hkl_Peak_Shift(q, k, c.component, h, kk2, l, ph, a.tant, b.shift, Q,
                                        c.metric, &b.dshift);
    b.lsize = 0.0f;
    b.dsize = {};
    // Size goes into the Lorentzian width, which code 7 alone has. For the other codes lsize and
    // its slopes stay at the zeros just set.
    if (c.code == 7)
        lkrn_size_broadening::Size_Broadening(q, k, c.component, h, kk2, l, ph, b.lsize, Q,
                                              c.metric, &b.dsize);
}

// The Caglioti terms of the component (the second wavelength's own when it
// has them) and, for code 7, the Lorentzian ones with the strain mixed in.
struct Width_Terms {
    // V and W are read from the two slots after this one, and width_derivatives writes their
    // entries at su + 1 and su + 2. Keeping the slot here makes the derivatives go to the same set
    // of widths that the value came from.
    int su = 0; // slot of U
    float V = 0, W = 0, Uq = 0, Xq = 0, Yq = 0, zmix = 0;
};

// Also writes HSS for the reflection's slot under code 7; width_derivatives and later
// tch_sensitivities read it, so this has to run before either of them.
Width_Terms width_terms(const Reflection_Context &c, const Broadening &b) {
    const int q = c.q, ph = c.ph;
    // The second wavelength uses its own U, V, W only when the pattern provides them; otherwise
    // both components read, and add their derivatives to, the same three parameters.
    const bool l2 = c.component == 2 && et::Lambda2_Widths(q);
    Width_Terms t;
    t.su = l2 ? Phase_Slot::U_Lam2 : Phase_Slot::U;
    const float U = phase_table.value(ph, t.su, q);
    t.V = phase_table.value(ph, t.su + 1, q);
    t.W = phase_table.value(ph, t.su + 2, q);
    t.zmix = phase_table.value(ph, Phase_Slot::LorStr, q);
    if (c.code == 7) {
        auto &hss = wa::Work_Arrays.HSS(c.s);
        // The modulus keeps the root real when the strain model returns a negative squared width.
        // The Gaussian term below takes dst2 with its sign.
        hss = std::sqrt(std::fabs(b.dst2));
        t.Xq = phase_table.value(ph, Phase_Slot::X, q) + t.zmix * hss;
        t.Yq = phase_table.value(ph, Phase_Slot::Y, q) + c.individual[4] + b.lsize;
        // Strain is shared so that the two parts add up linearly in width. With dst2 0.04 and
        // LorStr 0.25, hss is 0.2: the Lorentzian part is 0.25 * 0.2 = 0.05 and the Gaussian
        // square 0.5625 * 0.04 = 0.0225, a width of 0.15, and 0.05 + 0.15 gives 0.2 again.
        t.Uq = U + c.individual[3] + (1.0f - t.zmix) * (1.0f - t.zmix) * b.dst2;
    } else {
        t.Uq = U + b.dst2;
    }
    return t;
}

// The peak's 2theta (REFS column 2), followed by the intensity factor.
float store_position(const Reflection_Context &c, const Cw_Angles &a, const Broadening &b) {
    const float dShift = c.individual[2];
    // Holds the reflection's own shifts but not the zero or the displacements, which place_peak
    // adds at each point. Code comparing REFS with a measured angle has to add those too.
    const float tt = dShift + b.shift + Deg2 * a.theta;
    lkrn_lorentz_follow::Follow_Lorentz_Factor(c.k, c.q, c.ph, c.component, tt, dShift + b.shift,
                                               b.shift, static_cast<int>(c.s));
    wa::Reflection_Arrays.REFS(c.kk, 1, c.qq) = tt;
    return tt;
}

// The Gaussian and (code 7) Lorentzian widths, each held at 1e-10 with a
// report when negative, the FWHM and mixing, and code 11's right-hand width.
// Returns the FWHM; cdisp is the displacement's angular factor.
float store_widths(const Reflection_Context &c, const Cw_Angles &a, const Broadening &b,
                   const Width_Terms &t, float tt, float &cdisp, int &negative_gaussian,
                   int &negative_lorentzian) {
    auto &ra = wa::Reflection_Arrays;
    const std::size_t kk = c.kk, qq = c.qq;
    const int q = c.q, ph = c.ph, code = c.code;
    const float tant = a.tant, cos2 = a.cos2;
    const float gausiz = phase_table.value(ph, Phase_Slot::GSize, q);
    // Everything here adds in squares, with the Caglioti part nested as (V + U tan) tan + W. With
    // U 0.04, V -0.02, W 0.01 and tan 0.5 the bracket is 0, the square 0.01 and the width 0.1.
    float hg2 = t.W + ra.GGI(kk, qq) + c.individual[0] + gausiz / cos2 + b.hlay * b.hlay +
                (t.V + t.Uq * tant) * tant;
    cdisp = et::COS2T_SHIFT(q) ? a.cos2t : a.cost;
    // The angle that decides between the low-angle and high-angle term of code 11. It carries the
    // pattern's displacements but not its zero; split_sensitivities forms the same sum, so that
    // value and derivative switch at the same place.
    const float ttc = tt + pattern_table.value(q, Pattern_Slot::SyCos) * cdisp +
                      pattern_table.value(q, Pattern_Slot::SySin) * a.sin2t;
    if (code == 11 && ttc <= 90.0f)
        hg2 += phase_table.value(ph, Phase_Slot::SL_Asym, q) / (tant * tant);
    float HG;
    // A negative square has no real width, so the floor stands in for it and the value is counted
    // and reported. The point routines test the stored width with width_held and then give the
    // Gaussian parameters no slope, since the floor does not move with them.
    if (hg2 < 0.0f) {
        HG = Width_Floor;
        report_negative_width(negative_gaussian, " => Square of FWHM(G) < 0 at 2theta: ", tt, ph,
                              " -> Fixing to HG=1.0e-10");
    } else {
        HG = std::sqrt(hg2);
    }
    ra.HALFG(kk, qq) = HG;
    float H = HG, HL = 0.0f;
    if (code == 7) {
        HL = c.individual[1] + ra.CCI(kk, qq) + t.Xq * tant + t.Yq / a.cost;
        if (HL < 0.0f) {
            HL = Width_Floor;
            report_negative_width(negative_lorentzian, " => Lorentzian FWHM < 0 at 2theta: ", tt,
                                  ph, " -> Fixing to HL=1.0e-10");
        }
        ra.HALFL(kk, qq) = HL;
        float eta;
        // Combines both widths into the total FWHM H and the mixing eta. HALFG, HALFL and GAM are
        // all kept, because the point stage takes eta as its shape parameter and needs the two
        // separate widths for the slopes.
        pf::Tch_Fwhm_Eta(HG, HL, H, eta);
        ra.GAM(kk, qq) = eta;
    }
    ra.REFS(kk, 0, qq) = H;
    if (code == 11) {
        // The right-hand width of the split shape, from its own U, V, W with the strain and size
        // terms of the left side. It is stored in HALFL, which holds the Lorentzian width under
        // code 7, so a reader must look at the code first.
        float hr2 = gausiz / cos2 +
                    tant * ((b.dst2 + phase_table.value(ph, Phase_Slot::U_Right, q)) * tant +
                            phase_table.value(ph, Phase_Slot::V_Right, q)) +
                    phase_table.value(ph, Phase_Slot::W_Right, q);
        if (ttc > 90.0f)
            hr2 += phase_table.value(ph, Phase_Slot::DL_Asym, q) / (tant * tant);
        ra.HALFL(kk, qq) = hr2 < 0.0f ? Width_Floor : std::sqrt(hr2);
    }
    return H;
}

void width_derivatives(Derivative_Sink &sink, const Reflection_Context &c, const Cw_Angles &a,
                       const Broadening &b, int su, float H, float I) {
    const int code = c.code;
    const float tant = a.tant, cost = a.cost;
    sink.slot(su, I * tant * tant);
    sink.slot(su + 1, I * tant);
    sink.slot(su + 2, I);
    sink.slot(Phase_Slot::GSize, I / a.cos2);
    if (code == 7)
        for (int j = 0; j < 9; ++j)
            sink.slot(Phase_Slot::Size1 + j, I * b.dsize[static_cast<std::size_t>(j)] / cost);
    sink.shifts(b.dshift, I);
    // For code 7 the strain moves both widths, and tan/2 is the factor their derivatives have in
    // common; the rest is in S[Q_STRAIN] of tch_sensitivities. For the other codes dst2 enters the
    // squared width alone, with factor tan^2.
    for (int j = 0; j < 15; ++j)
        sink.slot(Phase_Slot::Strain1 + j, (code == 7 ? I * tant / 2.0f : I * tant * tant) *
                                               b.dstrain[static_cast<std::size_t>(j)]);
    // For code 7 this is the derivative of the Lorentzian strain width in LorStr; the loss of
    // Gaussian width is allowed for in S[Q_Z]. Elsewhere LorStr multiplies H in the mixing, hence
    // the factor H.
    if (code == 7)
        sink.slot(Phase_Slot::LorStr, I * tant * wa::Work_Arrays.HSS(c.s));
    else
        sink.slot(Phase_Slot::LorStr, I * H);
}

void individual_derivatives(Derivative_Sink &sink, const Reflection_Context &c, const Cw_Angles &a,
                            float I) {
    if (!c.special)
        return;
    // The order is that of c.individual: squared Gaussian width, Lorentzian width, shift, U term,
    // Y term. The array of quantities below has to keep the same order, or an entry would be
    // multiplied by the slope of another quantity.
    const float e[5] = {I, I, I, I * a.tant * a.tant, I / a.cost};
    for (int j = 0; j < 5; ++j)
        sink.slot(c.c0 + j, e[j]);
    const std::uint8_t what[5] = {Q_SPECIAL_HG2, Q_SPECIAL_HL, Q_SPECIAL_SHIFT, Q_SPECIAL_U,
                                  Q_SPECIAL_Y};
    caches.quantities.mark_individual(c, what);
}

void position_derivatives(Derivative_Sink &sink, const Reflection_Context &c, const Cw_Angles &a,
                          float cdisp, bool asym_on, float I) {
    sink.cw_position(a, I);
    // Tested with the same flag as in peak_offsets, so a phase's own zero has derivatives exactly
    // when it moves the peak. cdisp is the factor store_widths chose, cos(2theta) or cos(theta).
    if (et::Phase_Own_Zero(c.ph, c.q)) {
        sink.slot(Phase_Slot::Zero_ph, I);
        sink.slot(Phase_Slot::SyCos_ph, I * cdisp);
        sink.slot(Phase_Slot::SySin_ph, I * a.sin2t);
    }
    if (asym_on)
        sink.cw_asymmetry(a, I);
}

} // namespace

// Prepares reflection k of pattern q for the point stage. The order of the calls matters: the
// broadening models feed both position and widths, and the position must be known before the
// widths, which use it for the 90-degree test and in their reports.
void Calc_Peaks_CW(int k, int q, int &negative_gaussian, int &negative_lorentzian) {
    // Static storage is reused from call to call, so two calls cannot run at the same time, and
    // whatever a helper leaves unset still has the value of the previous reflection.
    static Reflection_Context c;
    static Broadening b;
    Cw_Angles a;
    if (!begin_cw_reflection(k, q, c, a, caches.quantities, build_quantity_map))
        return;
    broadening(c, a, b);
    const Width_Terms t = width_terms(c, b);
    const float tt = store_position(c, a, b);
    // The same test, on the same stored position, as ASYM_ON in set_shape_parameters. The two must
    // agree, since asymmetry entries are written here when it holds and the slopes that multiply
    // them are formed there.
    const bool asym_on = tt <= et::AsyLim(q);
    float cdisp;
    const float H = store_widths(c, a, b, t, tt, cdisp, negative_gaussian, negative_lorentzian);

    const float F2 = phase_f2(c, installed_f2(stop_phase_type));
    const float I = oriented_intensity(c, Data_Kind::Constant_Wavelength, F2, a.sin2);
    Derivative_Sink sink(c);
    if (sink.npar() <= 0)
        return;
    sink.scale(I);
    // From sin^2(theta) = lambda^2 Q / 4, the derivative of theta in Q is lambda^2 / (8 sin cos).
    // The entry leaves out one factor 1/2, and S[Q_METRIC] supplies it by halving the sum of the
    // position and intensity slopes.
    sink.metric((a.lambda * a.lambda / 4.0f) * Deg2 * I / (std::sqrt(a.sin2) * a.cost));
    width_derivatives(sink, c, a, b, t.su, H, I);
    shape_entries(sink, c.code, I, tt, a.cost, a.tant, asym_on);
    individual_derivatives(sink, c, a, I);
    position_derivatives(sink, c, a, cdisp, asym_on, I);
    // Writes the finished row to the reflection's slot. ordered_row compares the stamp from
    // stored_at with the one it kept, and so notices when a slot has been filled again.
    sink.store();
}

namespace {

// The axis of a pattern's background polynomial and Debye-like terms.
enum class Axis { Two_Theta, Energy, Time_Of_Flight };

// Adds the background's slope in each refined coefficient to D, which already holds the peaks'
// part of the point. Coefficient sets, height points, the transformed background file and the
// added profiles are handled in turn, each under its own condition.
void background_derivatives(int i, int q, float x, float *D, int npar, Axis axis) {
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    // Parameter numbers count from 1 and D from 0. A number of 0 means not refined, and one above
    // npar is outside the normal matrix; both are passed over. Several coefficients may carry one
    // number, so their slopes add up, each with its multiplier.
    auto glob = [&](int sl, float value) {
        int n = pattern_table.number(q, sl);
        if (n > 0 && n <= npar)
            D[n - 1] += pattern_table.multiplier(q, sl) * value;
    };
    // The cosine terms of coefficients not refined would be thrown away.
    auto refined = [&](int sl) {
        const int n = pattern_table.number(q, sl);
        return n > 0 && n <= npar;
    };
    const int nba = et::Nba(q);
    const int mode = et::BKG_MODE(q);
    if (et::Background_Refined(q) && !et::BKG_POINTS(q)) {
        glob(Pattern_Slot::Background, 1.0f);
        if (nba == 4 && mode == -1) {
            // For energy and time-of-flight axes x is rescaled so that Thmax stands for 180
            // degrees; in 2theta it is used as it is. With Thmax 20000, x 5000 becomes 45 degrees
            // and the second cosine is cos(90) = 0.
            float f =
                et::Uni(q) == 1 || axis == Axis::Time_Of_Flight ? 180.0f / et::Thmax(q) : 1.0f;
            for (int n = 1; n <= 17; ++n)
                if (refined(Pattern_Slot::Background + n))
                    glob(Pattern_Slot::Background + n,
                         std::cos(static_cast<float>(n) * f * x * 0.017453292f));
        } else if (nba == 5 && mode == -1) {
            // Chebyshev polynomials written as cos(n acos t), with the range mapped to -1..1. For
            // a range of 10 to 110 and x 85, t is 0.5, acos t is 60 degrees and the second term
            // cos(120) = -0.5, the same as 2 t^2 - 1.
            float t =
                2.0f * (x - (et::Thmin(q) + et::Thmax(q)) / 2.0f) / (et::Thmax(q) - et::Thmin(q));
            // A point outside the range, or at its end after rounding, would make acos return NaN
            // and spoil the whole derivative row.
            t = t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
            float a = std::acos(t);
            for (int n = 1; n <= 23; ++n)
                if (refined(Pattern_Slot::Background + n))
                    glob(Pattern_Slot::Background + n, std::cos(static_cast<float>(n) * a));
        } else {
            // The slopes of the background as it is computed, for every data kind: eight
            // powers and three inverse ones, of x held at 0.1 or more.
            const bool dispersive = et::Uni(q) == 2 || axis == Axis::Time_Of_Flight;
            const float xb = std::max(x, 0.1f);
            // The powers are of the relative distance from the origin Bkpos and are built up by
            // repeated multiplication. With x 60 and Bkpos 40, rr is 0.5 and the slopes run 0.5,
            // 0.25, 0.125 and so on.
            float rr = xb / et::Bkpos(q) - 1.0f, pw = 1.0f;
            for (int n = 1; n <= 8; ++n) {
                pw *= rr;
                glob(Pattern_Slot::Background + n, pw);
            }
            glob(Pattern_Slot::Background + 9, 1.0f / xb);
            glob(Pattern_Slot::Background + 10, 1.0f / (xb * xb));
            glob(Pattern_Slot::Background + 11, 1.0f / (xb * xb * xb));
            if (nba == 1 && mode == -1) {
                // 2 pi/d at the energy x, E0 = StE1/d.
                float Qd = axis == Axis::Time_Of_Flight ? 6.2831855f * et::Dtt1_Effective(q) / x
                           : dispersive                 ? 6.2831855f * x / et::Dtt1_Effective(q)
                                        : 12.566371f * std::sin(x / 114.59156f) / et::Lambda(q)[0];
                // Six terms a sin(Qr)/(Qr), the amplitudes in slots 12 to 17 after Background and
                // the distances in 18 to 23. With u = Qr the slope in a is sin(u)/u and that in r
                // is a (u cos u - sin u)/(u r).
                for (int j = 1; j <= 6; ++j) {
                    float aj = pattern_table.value(q, Pattern_Slot::Background + 11 + j),
                          rj = pattern_table.value(q, Pattern_Slot::Background + 17 + j);
                    float u = Qd * rj;
                    glob(Pattern_Slot::Background + 11 + j, std::sin(u) / u);
                    glob(Pattern_Slot::Background + 17 + j,
                         aj * (u * std::cos(u) - std::sin(u)) / u / rj);
                }
            }
        }
    }
    if (et::Background_Refined(q) && et::BKG_POINTS(q)) {
        int &j = caches.bkg_interval[qq];
        // The interval found for the last point is where the search resumes, which is right while
        // the points go forward. An earlier point, or an interval not yet set, starts again from 1
        // because the loop below moves only upward.
        if (j < 1 || i < caches.bkg_last_point[qq])
            j = 1;
        const auto &pos = et::Background_Position(q);
        // As the background takes it: the interval of the first point beyond x, however many
        // points (two at one position among them) lie between this x and the last.
        while (static_cast<std::size_t>(j + 1) < pos.size() &&
               !(x < pos[static_cast<std::size_t>(j)]))
            ++j;
        caches.bkg_last_point[qq] = i;
        // The position array may be longer than the number of points in use, or shorter than Nba
        // suggests; the clamp keeps the last point within both.
        const int last = std::clamp(nba, 1, static_cast<int>(pos.size()) - 1);
        // Before the first point and from the last one on the background is flat: its
        // height alone moves it.
        if (x < pos[0]) {
            glob(Pattern_Slot::Background, 1.0f);
        } else if (!(x < pos[static_cast<std::size_t>(last - 1)])) {
            glob(Pattern_Slot::Background - 1 + last, 1.0f);
        } else {
            float p0 = pos[static_cast<std::size_t>(j - 1)], p1 = pos[static_cast<std::size_t>(j)];
            // Two points at one position make a step, not a slope.
            float f = std::fabs(p1 - p0) <= 0.0001f ? 0.0f : (x - p0) / (p1 - p0);
            // Linear interpolation between heights j and j + 1, whose slopes are their weights.
            // For points at 20 and 30 and x 23, f is 0.3: the left height gets 0.7 and the right
            // 0.3. At a step f is 0 and the left height takes all.
            glob(Pattern_Slot::Background - 1 + j, 1.0f - f);
            glob(Pattern_Slot::Background + j, f);
        }
    }
    if (et::BKG_FILE_TRANSFORM(q)) {
        const auto &pa = wa::Point_Arrays;
        const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[qq];
        float c14 = pattern_table.value(q, Pattern_Slot::Background),
              c15 = pattern_table.value(q, Pattern_Slot::Background + 1),
              c16 = pattern_table.value(q, Pattern_Slot::Background + 2);
        float b = lkrn_profile_background::Background_At_Point(i, q);
        // Forward difference, backward at the last point; b already holds the
        // scale c14 and the dilation.
        int i0 = i < npts ? i : i - 1;
        float bi = lkrn_profile_background::Background_At_Point(i0, q);
        float bn = lkrn_profile_background::Background_At_Point(i0 + 1, q);
        float dx =
            pa.TXV(static_cast<std::size_t>(i0), qq) - pa.TXV(static_cast<std::size_t>(i0 - 1), qq);
        // Dividing by 1 + c16 turns the slope in x into the slope in the dilated coordinate of the
        // file's profile. The offset moves that coordinate by 1 per unit and the dilation by x per
        // unit, which gives g17 and x * g17 below.
        float g17 = (bn - bi) / dx / (1.0f + c16);
        glob(Pattern_Slot::Background, (b - c15) / c14);
        glob(Pattern_Slot::Background + 1, 1.0f);
        glob(Pattern_Slot::Background + 2, x * g17);
        glob(Pattern_Slot::Background + 3, g17);
    }
    const int nadd = et::Background_Profile_Count(q);
    if ((et::MORE(q) == 2 || et::MORE(q) == 3) && nadd > 0) {
        const auto &bp = lkrn_setup_tables::Background_Profiles;
        // Profiles the set-up has not stored give no entry.
        if (bp.allocated() && static_cast<std::size_t>(i) <= bp.points &&
            static_cast<std::size_t>(q) <= bp.patterns)
            for (int j = 1; j <= nadd && j <= lkrn_setup_tables::Max_Background_Profiles &&
                            static_cast<std::size_t>(j) <= bp.profiles;
                 ++j)
                glob(Pattern_Slot::Background_Profile_Scale + j, bp.values[bp.index(i, j, q)]);
    }
}

// Adds the phase's own zero and displacements to the pattern's, once per phase and point. They are
// terms of one sum, so both kinds of parameter share the position slope of the peak.
inline Peak_Offsets peak_offsets(int q, int ph) {
    const bool own = et::Phase_Own_Zero(ph, q);
    return {pattern_table.value(q, Pattern_Slot::Zero) +
                (own ? phase_table.value(ph, Phase_Slot::Zero_ph, q) : 0.0f),
            pattern_table.value(q, Pattern_Slot::SySin) +
                (own ? phase_table.value(ph, Phase_Slot::SySin_ph, q) : 0.0f),
            pattern_table.value(q, Pattern_Slot::SyCos) +
                (own ? phase_table.value(ph, Phase_Slot::SyCos_ph, q) : 0.0f)};
}

inline Phase_Terms phase_terms(int q, int ph, bool refine) {
    Phase_Terms f;
    f.code = et::Phase_Pattern(ph, q).Npr;
    f.shape1 = phase_table.value(ph, Phase_Slot::Eta, q);
    f.Xp = phase_table.value(ph, Phase_Slot::X, q);
    f.Yp = phase_table.value(ph, Phase_Slot::Y, q);
    f.zmix = phase_table.value(ph, Phase_Slot::LorStr, q);
    f.SL = phase_table.value(ph, Phase_Slot::SL_Asym, q);
    f.DL = phase_table.value(ph, Phase_Slot::DL_Asym, q);
    f.a1 = phase_table.value(ph, Phase_Slot::Asym1, q);
    f.a2 = phase_table.value(ph, Phase_Slot::Asym2, q);
    f.a3 = phase_table.value(ph, Phase_Slot::Asym3, q);
    f.a4 = phase_table.value(ph, Phase_Slot::Asym4, q);
    f.scale = phase_table.value(ph, Phase_Slot::Scale, q);
    f.offsets = peak_offsets(q, ph);
    // The pointer leads to storage that set_shape_parameters overwrites for each reflection; it
    // does not hold a copy. The values are good until the next reflection of the phase is set up.
    f.sv = &ps::shape_of(q, ph);
    f.asymmetry_slopes = refine && (phase_table.number(ph, Phase_Slot::SL_Asym, q) > 0 ||
                                    phase_table.number(ph, Phase_Slot::DL_Asym, q) > 0);
    f.short_way = f.code != 6 && f.code != 11;
    return f;
}

// One reflection at the point: what its shape, asymmetry and sensitivities
// read. The steps of the point loop are inlined as the loop had them.
struct Peak_At_Point {
    int ph = 0, code = 0;
    std::size_t kk = 0, s = 0;
    float tt = 0, H = 0, tant = 0, tan2t = 0, lslope = 0;
    float shape1 = 0, Xp = 0, Yp = 0, zmix = 0, SL = 0, DL = 0;
    // hside is the FWHM of the side the point lies on, different from H on the right of a split
    // peak only. X is the squared offset in units of hside, and N4 the area of the split peak at
    // unit height, left at 0 for the other codes.
    float cdisp = 0, sin2t = 0, delta = 0, hside = 0, N4 = 0, X = 0;
    bool right = false;
    ps::Shape_Values *sv = nullptr;
    const Phase_Terms *f = nullptr;
};

[[gnu::always_inline]] inline void read_peak(int k, std::size_t s, int q, int ph,
                                             const Phase_Terms &f, Peak_At_Point &p) {
    const auto &ra = wa::Reflection_Arrays;
    const auto &w = wa::Work_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    p.kk = static_cast<std::size_t>(k - 1);
    p.ph = ph;
    ps::Current_Peak.IPH = p.ph;
    p.f = &f;
    p.code = f.code;
    p.tt = ra.REFS(p.kk, 1, qq);
    p.H = ra.REFS(p.kk, 0, qq);
    p.s = s;
    p.tant = w.TANN(p.s);
    p.tan2t = w.TANN2(p.s);
    p.sv = f.sv;
    // The intensity factor moves with the Bragg angle too.
    p.lslope = lkrn_lorentz_follow::Slot_Slope(static_cast<int>(p.s));
    p.shape1 = f.shape1;
    p.Xp = f.Xp;
    p.Yp = f.Yp;
    p.zmix = f.zmix;
    p.SL = f.SL;
    p.DL = f.DL;
}

// The shape parameters of the profile code and the axial terms.
[[gnu::always_inline]] inline void set_shape_parameters(const Peak_At_Point &p, int q) {
    const auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    ps::Shape_Values &sv = *p.sv;
    const std::size_t qq = static_cast<std::size_t>(q - 1), kk = p.kk;
    // Has to run between read_peak, which supplies position and width, and place_peak, which for
    // code 11 uses both mixings and the left FWHM set here. Code 4 gets its parameters in
    // Calc_Yi_CW, after the window test.
    switch (p.code) {
    case 5:
    case 11:
    case 12:
        // The mixing varies linearly with angle and, through LorStr, with the width. Eta 0.2 and X
        // 0.005 at 2theta 60 give 0.5 when LorStr is 0.
        sv.SHAPE_PAR = p.shape1 + p.Xp * p.tt + p.zmix * p.H;
        if (p.code == 11)
            sv.SHAPE_PAR_R = phase_table.value(p.ph, Phase_Slot::Eta_Right, q) +
                             phase_table.value(p.ph, Phase_Slot::X_Right, q) * p.tt;
        if (p.code == 12) {
            cp.AX_A1 = p.SL + ra.SL_I(kk, qq);
            cp.AX_A2 = p.DL + ra.DL_I(kk, qq);
        }
        break;
    case 6:
        sv.SHAPE_PAR = p.shape1 + 100.0f * p.Xp / p.tt + 10000.0f * p.Yp / (p.tt * p.tt);
        ps::Pearson_VII_Norm(q);
        break;
    case 7:
        sv.SHAPE_PAR = ra.GAM(kk, qq);
        cp.AX_A1 = p.SL + ra.SL_I(kk, qq);
        cp.AX_A2 = p.DL + ra.DL_I(kk, qq);
        break;
    default:
        break;
    }
    cp.ASYM_ON = p.tt <= et::AsyLim(q);
    cp.ASYM_PAIRED = false;
    cp.FWHM = p.H;
}

// The peak's position with the zeros and displacements of the pattern (and
// the phase's own), then the offset of the point and the width of its side.
[[gnu::always_inline]] inline void place_peak(Peak_At_Point &p, int q, float x) {
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const float tant = p.tant;
    // cos(theta), cos(2theta) and sin(2theta) from tan(theta) alone: no
    // trigonometric call per point and reflection (a third of the pass).
    const float c2 = 1.0f / (1.0f + tant * tant);
    // With tan(theta) 0.5, c2 is 0.8, cos(2theta) is 0.75 * 0.8 = 0.6, cos(theta) is the root of
    // 0.8, 0.894, and sin(2theta) is 2 * 0.5 * 0.8 = 0.8.
    p.cdisp = et::COS2T_SHIFT(q) ? (1.0f - tant * tant) * c2 : std::sqrt(c2);
    p.sin2t = 2.0f * tant * c2;
    const float xk = p.f->offsets.at(p.tt, p.sin2t, p.cdisp);
    cp.X_PEAK = xk;
    p.delta = x - xk;
    cp.DELTA = p.delta;
    p.hside = p.H;
    p.N4 = 0.0f;
    p.right = p.delta > 0.0f;
    if (p.code == 11) {
        const ps::Shape_Values &sv = *p.sv;
        cp.FWHM_R = wa::Reflection_Arrays.HALFL(p.kk, static_cast<std::size_t>(q - 1));
        // Half a pseudo-Voigt of unit height holds the area H/4 (2.128934 + 1.0126586 eta); the
        // bracket goes from sqrt(pi/ln 2) for a Gaussian to pi for a Lorentzian. Sides of 0.1 and
        // 0.2 with both mixings 0 give 0.25 * 0.3 * 2.128934 = 0.1597.
        p.N4 = 0.25f * (cp.FWHM * (1.0126586f * sv.SHAPE_PAR + 2.128934f) +
                        cp.FWHM_R * (1.0126586f * sv.SHAPE_PAR_R + 2.128934f));
        if (p.right) {
            p.hside = cp.FWHM_R;
        }
    }
    // At half height X is 0.25. An offset of 0.3 with a width of 0.1 gives 9, which lies inside a
    // window of 8 widths, whose limit is 64.
    p.X = p.delta * p.delta / (p.hside * p.hside);
}

// The asymmetry factor and its slopes.
struct Asymmetry {
    // The starting values are those of a symmetric peak, so a peak above the asymmetry limit
    // passes through every later formula unchanged.
    float Af = 1.0f, Fa = 0.0f, Fb = 0.0f, dlnA_dH = 0.0f, dlnA_dx = 0.0f;
};

[[gnu::always_inline]] inline Asymmetry asymmetry(const Peak_At_Point &p, bool refined) {
    Asymmetry a;
    const float a1 = p.f->a1, a2 = p.f->a2, a3 = p.f->a3, a4 = p.f->a4;
    // With the four coefficients zero and none refined, A = 1 and its slopes
    // vanish: the two exponentials per point would give nothing.
    const bool flat = a1 == 0.0f && a2 == 0.0f && a3 == 0.0f && a4 == 0.0f && !refined;
    if (ps::Current_Peak.ASYM_ON && !flat) {
        const float H = p.H, delta = p.delta;
        const float z = delta / H;
        float P;
        a.Af = asymmetry_factor(a1, a2, a3, a4, z, p.tant, p.tan2t, a.Fa, a.Fb, P);
        // Here the slopes are formed whenever 1 - P is positive, and
        // d ln A/dH as dP delta/(H^2 A): not the other families' floor and
        // z dP/(H A).
        if (1.0f - P > 0.0f) {
            // A_f = 1 - P(z), z = (x - x_k)/H: its exact slopes.
            const float dP = asym_slope(z, a1, a2, a3, a4, p.tant, p.tan2t);
            // The slope is in the peak's position, not in x: A = 1 - P and dz/dx_k = -1/H bring
            // two minus signs that cancel. It can therefore be added directly to the position
            // slope of the shape.
            a.dlnA_dx = dP / (H * a.Af);
            a.dlnA_dH = dP * delta / (H * H * a.Af);
        }
    }
    return a;
}

[[gnu::always_inline]] inline const Tch_Slopes &tch_slopes(std::size_t s, float HG, float HL,
                                                           float H) {
    Tch_Slopes &t = caches.tch[s];
    const std::uint32_t g = std::bit_cast<std::uint32_t>(HG), l = std::bit_cast<std::uint32_t>(HL),
                        h = std::bit_cast<std::uint32_t>(H);
    // The three widths make a sufficient key, without a reflection number, because Tch_Derivatives
    // takes nothing else. Comparing bits means that any change of a width, however small, brings
    // new slopes.
    if (!t.ready || t.HG != g || t.HL != l || t.H != h) {
        pf::Tch_Derivatives(HG, HL, H, t.dHG, t.dHL, t.deG, t.deL);
        t.HG = g;
        t.HL = l;
        t.H = h;
        t.ready = true;
    }
    return t;
}

// Sensitivities of the Thompson-Cox-Hastings (7) and split-axial (12) shapes.
[[gnu::always_inline]] inline void tch_sensitivities(float *S, const Peak_At_Point &p,
                                                     const Asymmetry &a, float omega, int q) {
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    const auto &ra = wa::Reflection_Arrays;
    const float H = p.H, tt = p.tt, tant = p.tant, zmix = p.zmix;
    // Such small values would make the ratios below meaningless, so the whole set is cleared,
    // including the intensity and asymmetry slopes set by the caller. The point still counts the
    // peak in y but gets no derivative from it.
    if (omega <= 1.0e-10f) {
        std::fill(S, S + Q_COUNT, 0.0f);
        return;
    }
    const float pos = cp.DP_DX0 / omega + a.dlnA_dx;
    S[Q_POSITION] = pos;
    S[Q_SPECIAL_SHIFT] = pos;
    S[Q_METRIC] = (pos + p.lslope) / 2.0f;
    if (cp.ASYM_ON) {
        S[Q_SL] = cp.DP_DA1 / omega;
        S[Q_DL] = cp.DP_DA2 / omega;
    }
    if (p.code == 12) {
        // Dividing by 2H turns a slope in the width into one in its square, the quantity to which
        // U, V, W, strain and size add.
        const float sh2 = (cp.DP_DH / omega + a.dlnA_dH) / (2.0f * H);
        const float e = cp.DP_DETA / omega;
        S[Q_UVW] = S[Q_STRAIN] = S[Q_GAUSIZ] = S[Q_SPECIAL_HG2] = sh2;
        S[Q_SHAPE1] = e;
        S[Q_X] = e * tt;
        S[Q_Z] = e * H;
        return;
    }
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    const float HG = ra.HALFG(p.kk, qq), HL = ra.HALFL(p.kk, qq);
    const Tch_Slopes &t = tch_slopes(p.s, HG, HL, H);
    const float dHG = t.dHG, dHL = t.dHL, deG = t.deG, deL = t.deL;
    const float dlnH = cp.DP_DH / omega + a.dlnA_dH;
    // G is the slope in the Gaussian width divided by that width, so that G/2 is the slope in its
    // square. It comes both through the mixing and through the total FWHM. A width held at the
    // floor gets 0, which also avoids dividing by that tiny number.
    const float G = width_held(HG) ? 0.0f : (cp.DP_DETA / omega * deG + dlnH * dHG) / HG;
    const float L = cp.DP_DETA / omega * deL + dlnH * dHL;
    const float hss = wa::Work_Arrays.HSS(p.s);
    S[Q_UVW] = S[Q_GAUSIZ] = S[Q_SPECIAL_HG2] = S[Q_SPECIAL_U] = G / 2.0f;
    S[Q_STRAIN] = (hss > 0.0f ? zmix * L / hss : 0.0f) + G * tant * (1.0f - zmix) * (1.0f - zmix);
    S[Q_Z] = (zmix - 1.0f) * hss * G * tant + L;
    S[Q_X] = L * tant;
    S[Q_Y] = S[Q_SIZE] = S[Q_SPECIAL_HL] = S[Q_SPECIAL_Y] = L;
}

// The tripled pseudo-Voigt (4): its own slopes of the three peaks.
[[gnu::always_inline]] inline void tripled_sensitivities(float *S, const Peak_At_Point &p,
                                                         float &sh2, float &spos, int q) {
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    const ps::Shape_Values &sv = *p.sv;
    const float H = p.H, X = p.X, tant = p.tant;
    // Offsets in units of H: the point's from the middle peak and the side peaks' at -c and +c.
    // With delta 0.05, separation 0.02 and H 0.1, t is 0.5 and c 0.2, giving squares of 0.49 for
    // the low peak, 0.25 for the middle and 0.09 for the high one.
    const float t = p.delta / H, c = cp.SEP_D / H;
    const float Xa = (t + c) * (t + c), Xb = (t - c) * (t - c);
    const float A4 = cp.FRAC_LOW, B4 = cp.FRAC_HIGH;
    const float T = A4 * pf::Pv_Value(sv.SHAPE_PAR, Xa) +
                    (1 - A4 - B4) * pf::Pv_Value(sv.SHAPE_PAR, X) +
                    B4 * pf::Pv_Value(sv.SHAPE_PAR, Xb);
    const float sa = A4 * pf::Pv_Slope(sv.SHAPE_PAR, Xa),
                s0 = (1 - A4 - B4) * pf::Pv_Slope(sv.SHAPE_PAR, X),
                sb = B4 * pf::Pv_Slope(sv.SHAPE_PAR, Xb);
    // Slope in the squared width. The -1 comes from the 1/H that keeps the area constant, the sums
    // from the three squared offsets shrinking as H grows while the separation stays fixed in
    // degrees.
    sh2 = (2.0f * (sa * Xa + s0 * X + sb * Xb) / T - 1.0f) / (2.0f * H * H);
    spos = 2.0f * (sa * (t + c) + s0 * t + sb * (t - c)) / (H * T);
    float r1, r2, r3, r4;
    ps::Tripled_Pv_Derivative(q, 1, r1);
    ps::Tripled_Pv_Derivative(q, 2, r2);
    ps::Tripled_Pv_Derivative(q, 3, r3);
    ps::Tripled_Pv_Derivative(q, 4, r4);
    S[Q_SHAPE1] = r1 / T;
    S[Q_X] = r2 / T;
    S[Q_Y] = r3 / T;
    // These follow the way Calc_Yi_CW builds the peak: the separation is SL tan(theta) in degrees,
    // hence 57.29578, and the high fraction is Y + DL tan(theta), hence the slope r3 of Y again,
    // times tan(theta).
    S[Q_SL] = r4 * tant * 57.29578f / T;
    S[Q_DL] = r3 * tant / T;
}

// The split pseudo-Voigt (11): each side's width and mixing, the other side's
// share through the normalisation.
[[gnu::always_inline]] inline void split_sensitivities(float *S, const Peak_At_Point &p,
                                                       const Asymmetry &a, float omega, int q) {
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    const ps::Shape_Values &sv = *p.sv;
    const float H = p.H, X = p.X, tt = p.tt, N4 = p.N4, delta = p.delta;
    const bool right = p.right;
    const float dlnX = cp.DPRDT; // -d ln S/dX at the side's X
    const float h2 = p.hside * p.hside;
    const float cl = 0.25f * (1.0126586f * sv.SHAPE_PAR + 2.128934f);
    const float cr = 0.25f * (1.0126586f * sv.SHAPE_PAR_R + 2.128934f);
    // The area N4 is cl times the left width plus cr times the right one, so widening either side
    // lowers the whole peak. This term therefore applies at every point, on whichever side it
    // lies.
    const float sl_other = -cl / (2.0f * cp.FWHM * N4);
    const float sr_other = -cr / (2.0f * cp.FWHM_R * N4);
    const float active = dlnX * X / h2;
    const auto &ra = wa::Reflection_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    // The side where the point lies adds the direct effect of its width on the profile; the other
    // side acts through the area alone. A side held at the floor gets neither.
    const float sleft = width_held(ra.HALFG(p.kk, qq)) ? 0.0f : (right ? 0.0f : active) + sl_other;
    const float sright = width_held(ra.HALFL(p.kk, qq)) ? 0.0f : (right ? active : 0.0f) + sr_other;
    const float sh2 = sleft + a.dlnA_dH / (2.0f * H);
    S[Q_UVW_RIGHT] = sright;
    // Strain and size are added to the squares of both sides in store_widths, so their slope is
    // the sum of the two.
    S[Q_STRAIN] = S[Q_GAUSIZ] = sh2 + sright;
    const float ttc = tt + pattern_table.value(q, Pattern_Slot::SyCos) * p.cdisp +
                      pattern_table.value(q, Pattern_Slot::SySin) * p.sin2t;
    S[Q_SL] = ttc <= 90.0f ? sh2 : 0.0f;
    S[Q_DL] = ttc > 90.0f ? sright : 0.0f;
    const float F = omega * N4;
    const float dF = pf::Pv_Eta_Derivative_Unnormalized(X);
    // 0.2531646 is a quarter of 1.0126586: the change of the area with the mixing of this side.
    // The direct term dF/F is present only when the point lies on that side.
    const float el = (right ? 0.0f : dF / F) - 0.2531646f * cp.FWHM / N4;
    const float er = (right ? dF / F : 0.0f) - 0.2531646f * cp.FWHM_R / N4;
    S[Q_SHAPE1] = el;
    S[Q_X] = el * tt;
    S[Q_Z] = el * H;
    S[Q_ETA_RIGHT] = er;
    const float spos = 2.0f * delta * dlnX / h2;
    S[Q_UVW] = sh2;
    S[Q_SPECIAL_HG2] = sh2;
    S[Q_POSITION] = S[Q_SPECIAL_SHIFT] = spos + a.dlnA_dx;
    S[Q_METRIC] = (spos + a.dlnA_dx + p.lslope) / 2.0f;
}

// The other shapes (4, 5, 6, 11); DPRDT and the tripled sums give d ln(shape).
[[gnu::always_inline]] inline void general_sensitivities(float *S, const Peak_At_Point &p,
                                                         const Asymmetry &a, float omega, int q) {
    if (p.code == 11) {
        split_sensitivities(S, p, a, omega, q);
        return;
    }
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    const ps::Shape_Values &sv = *p.sv;
    const float H = p.H, X = p.X, tt = p.tt;
    const float dlnX = cp.DPRDT; // -d ln S/dX at the side's X
    const float h2 = p.hside * p.hside;
    float sh2, spos;
    if (p.code == 4) {
        tripled_sensitivities(S, p, sh2, spos, q);
    } else {
        // Slope in the squared width, again with -1 from the normalisation. At the centre X is 0
        // and a width of 0.1 gives -1/(2 * 0.01) = -50: broadening lowers the top.
        sh2 = (2.0f * dlnX * X - 1.0f) / (2.0f * h2);
        spos = 2.0f * p.delta * dlnX / h2;
        if (p.code == 5) {
            const float e = pf::Pv_Eta_Derivative(X) / H / omega;
            S[Q_SHAPE1] = e;
            S[Q_X] = e * tt;
            S[Q_Z] = e * H;
        } else if (p.code == 6) {
            const float d = 1.0f + sv.P7_CP * X;
            const float e = X * sv.P7_B / d + sv.P7_DLNN - std::log(d);
            S[Q_SHAPE1] = e;
            S[Q_X] = e * 100.0f / tt;
            S[Q_Y] = e * 1.0e4f / (tt * tt);
        }
    }
    sh2 += a.dlnA_dH / (2.0f * H);
    // Comes after the asymmetry part has been added, so that both vanish together for a width that
    // no longer follows its parameters.
    if (width_held(wa::Reflection_Arrays.HALFG(p.kk, static_cast<std::size_t>(q - 1))))
        sh2 = 0.0f;
    S[Q_UVW] = S[Q_STRAIN] = S[Q_GAUSIZ] = S[Q_SPECIAL_HG2] = sh2;
    S[Q_POSITION] = S[Q_SPECIAL_SHIFT] = spos + a.dlnA_dx;
    S[Q_METRIC] = (spos + a.dlnA_dx + p.lslope) / 2.0f;
}

// Sorts the parameter numbers of a phase by the quantity each moves. If parameters 2 and 5 are U
// and V, their run is 2, 5, -1, -1. The returned reference leads into the cache and holds until
// the phase's order is built again.
const Phase_Order &phase_order(int ph, int npar) {
    Phase_Order &o = caches.phase_orders[static_cast<std::size_t>(ph - 1)];
    if (o.built && o.version == caches.quantities.version && o.npar == npar)
        return o;
    const std::uint8_t *row = caches.quantities.row(ph);
    o.order.clear();
    o.runs.clear();
    for (int what = 0; what < Q_COUNT; ++what) {
        const int begin = static_cast<int>(o.order.size());
        for (int n = 0; n < npar; ++n)
            if (row[n] == what)
                o.order.push_back(n);
        // Each run filled up to whole groups of four with entries of no
        // parameter, which stay zero.
        while (o.order.size() % 4 != 0)
            o.order.push_back(-1);
        const int end = static_cast<int>(o.order.size());
        if (end > begin)
            o.runs.push_back({begin, end, static_cast<std::uint8_t>(what)});
    }
    o.asymmetry_refined = false;
    for (int sl : {Phase_Slot::Asym1, Phase_Slot::Asym2, Phase_Slot::Asym3, Phase_Slot::Asym4}) {
        const int n = phase_table.number(ph, sl, caches.quantities.pattern);
        o.asymmetry_refined = o.asymmetry_refined || (n > 0 && n <= npar);
    }
    o.built = true;
    o.version = caches.quantities.version;
    o.npar = npar;
    return o;
}

// Room for every run's filling.
std::size_t row_stride(int npar) {
    // A run is filled up by at most three entries and there are at most Q_COUNT runs, so this
    // bounds any order. Ten parameters and 23 quantities need room for 10 + 69 = 79.
    return static_cast<std::size_t>(npar + 3 * Q_COUNT);
}

const float *ordered_row(std::size_t s, int k, int q, int ph, const Phase_Order &o) {
    Ordered_Row &key = caches.ordered_keys[s];
    float *row = caches.ordered_rows.data() + s * caches.ordered_stride;
    const std::uint64_t stored = Derivative_Sink::stored_at(s);
    // All parts of the key are needed: the slot passes from one reflection to another, the order
    // changes with the version, and the same reflection may be prepared again with new
    // derivatives.
    if (key.ready && key.k == k && key.q == q && key.ph == ph && key.version == o.version &&
        key.stored == stored)
        return row;
    const std::size_t O = caches.ordered_keys.size();
    const float *dersto = wa::Work_Arrays.DERSTO.data() + s;
    // In DERSTO the slot runs fastest, so neighbouring parameters of one reflection are a full set
    // of slots apart. Copying them side by side once lets each later point read the row in
    // sequence.
    for (std::size_t j = 0; j < o.order.size(); ++j)
        row[j] = o.order[j] < 0 ? 0.0f : dersto[static_cast<std::size_t>(o.order[j]) * O];
    key = {k, q, ph, o.version, stored, true};
    return row;
}

typedef float four_f __attribute__((vector_size(16)));

// d(j) += e(j) w m for the entries e(j) that are not zero, each rounded as
// one at a time; count is a multiple of four.
inline void add_run(float *d, const float *e, int count, float w, float m) {
    const four_f wv = {w, w, w, w}, mv = {m, m, m, m}, zero = {0, 0, 0, 0};
    for (int j = 0; j < count; j += 4) {
        four_f ev, dv;
        __builtin_memcpy(&ev, e + j, sizeof ev);
        __builtin_memcpy(&dv, d + j, sizeof dv);
        const four_f t = ev * wv * mv;
        // Zero entries, the filling included, leave d as it was. Without the test a w or m that is
        // infinite or NaN would turn them into NaN, since 0 times either is NaN.
        dv += ev != zero ? t : zero;
        __builtin_memcpy(d + j, &dv, sizeof dv);
    }
}

inline std::uint32_t bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// The number under which the point at (i, x) marks and reads passed
// reflections, 0 for none.
std::uint64_t passed_number(int i, int q, float x) {
    Pass_Follow &f = caches.pass_follow;
    const std::uint64_t run = lkrn_profile_pass::Running_Pass;
    if (run == 0) {
        f = Pass_Follow{};
        return 0;
    }
    // The negated comparisons also give a new number when x is NaN. An equal x may go on under the
    // old number, but the point index has to rise. Counting before use keeps 0 free to mean none.
    if (run != f.pass || q != f.q || !(i > f.i) || !(x >= f.x))
        f.number = ++caches.pass_numbers;
    f.pass = run;
    f.q = q;
    f.i = i;
    f.x = x;
    return f.number;
}

// True when the slot's entry shows the reflection outside the window at x.
// With a pass number, marks what later points of the pass may skip.
[[gnu::always_inline]] inline bool outside_window(Peak_Place &e, int irefs, int k, float tt,
                                                  float H, float tant, bool cos2t, int nph, float x,
                                                  float wdt2, std::uint64_t passed) {
    // False here means not known, not inside: the entry belongs to other indices or another angle,
    // and the caller goes on to the full calculation, which fills it.
    if (e.irefs != static_cast<std::uint32_t>(irefs) || e.tant != bits(tant) || e.cos2t != cos2t ||
        e.ph < 1 || e.ph > nph)
        return false;
    const Phase_Terms &f = caches.phases_at_point[static_cast<std::size_t>(e.ph)];
    if (!f.short_way)
        return false;
    const float xk = f.offsets.at(tt, e.sin2t, e.cdisp);
    const float delta = x - xk;
    if (e.width_bits != bits(H) || e.window_bits != bits(wdt2)) {
        e.limit = Window_Limit(H, wdt2);
        e.width_bits = bits(H);
        e.window_bits = bits(wdt2);
    }
    // Without a usable limit the test falls back to the quotient that Calc_Yi_CW uses itself, so
    // both ways give the same decision.
    const bool outside =
        e.limit > 0.0f ? std::fabs(delta) >= e.limit : delta * delta / (H * H) > wdt2;
    if (outside && passed != 0) {
        e.passed = passed;
        e.passed_k = k;
        e.gone = delta > 0.0f;
        // For a peak at 30 with limit 0.8, a point at 25 sets before to about 29.2, and the points
        // up to there are skipped by one comparison. A point beyond 30.8 sets gone, which holds
        // for the rest of the numbered run.
        e.before = e.gone || !(e.limit > 0.0f) ? x : Last_Before(x, xk, e.limit);
    }
    return outside;
}

// Sensitivities: d ln(profile x asymmetry) / d(peak quantity).
[[gnu::always_inline]] inline void sensitivities(std::array<float, Q_COUNT> &S,
                                                 const Peak_At_Point &p, const Asymmetry &a,
                                                 float omega, int q) {
    const ps::Current_Peak_Type &cp = ps::Current_Peak;
    // Cleared by whole vector stores: a fill or a copy compiles to a string
    // store, whose start-up costs more than the clear at this size.
    const four_f zero = {0, 0, 0, 0};
    std::size_t j = 0;
    for (; j + 4 <= Q_COUNT; j += 4)
        __builtin_memcpy(S.data() + j, &zero, sizeof zero);
    for (; j < Q_COUNT; ++j)
        S[j] = 0.0f;
    S[Q_INTENSITY] = 1.0f;
    // Above the limit Calc_Peaks_CW adds no asymmetry entries to the row, so the 1 has nothing to
    // multiply.
    S[Q_ASY_A] = cp.ASYM_ON ? a.Fa / a.Af : 1.0f;
    S[Q_ASY_B] = cp.ASYM_ON ? a.Fb / a.Af : 1.0f;
    if (p.code == 7 || p.code == 12)
        tch_sensitivities(S.data(), p, a, omega, q);
    else
        general_sensitivities(S.data(), p, a, omega, q);
    // Entries of values that move slot 33, X or Y through eta carry their
    // factor (2theta, H, 100/2theta ...) in the stored entry already, so the
    // sensitivity is d ln/d eta; undo the factor folded in above.
    if (p.code == 5 || p.code == 11 || p.code == 12) {
        S[Q_X] = S[Q_SHAPE1];
        S[Q_Z] = S[Q_SHAPE1];
    } else if (p.code == 6) {
        S[Q_X] = S[Q_Y] = S[Q_SHAPE1];
    }
}

} // namespace

// Finds the smallest float offset for which the rounded test d*d/h2 > wdt2 holds, so that
// comparing with it decides exactly as the division would. It starts at H sqrt(wdt2), steps up
// until outside, then down to the edge. A return of 0 means that no limit was found and the
// quotient must be used.
float Window_Limit(float H, float wdt2) {
    const float h2 = H * H;
    // Written as negated comparisons so that NaN is refused as well. A square of H that underflows
    // to 0 or overflows has no usable quotient.
    if (!(h2 > 0.0f) || !std::isfinite(h2) || !(wdt2 >= 0.0f) || !std::isfinite(wdt2))
        return 0.0f;
    const auto outside = [&](float d) { return d * d / h2 > wdt2; };
    constexpr float up = std::numeric_limits<float>::infinity();
    float d = H * std::sqrt(wdt2);
    for (int step = 0; step < 8 && !outside(d); ++step)
        d = std::nextafter(d, up);
    if (!outside(d))
        return 0.0f;
    for (int step = 0; step < 8; ++step) {
        const float below = std::nextafter(d, 0.0f);
        if (!outside(below))
            return d;
        d = below;
    }
    return 0.0f;
}

// Finds the largest float v for which v - xk, as rounded, is still at or beyond the limit on the
// low side, and returns no less than x. If eight steps do not find it, x itself is returned, which
// allows no later point with a larger x to be skipped.
float Last_Before(float x, float xk, float limit) {
    const auto before = [&](float v) { return v - xk <= -limit; };
    constexpr float up = std::numeric_limits<float>::infinity();
    float v = xk - limit;
    for (int step = 0; step < 8 && !before(v); ++step)
        v = std::nextafter(v, -up);
    if (!before(v))
        return x;
    for (int step = 0; step < 8; ++step) {
        const float above = std::nextafter(v, up);
        if (!before(above))
            return std::max(v, x);
        v = above;
    }
    return x;
}

// Sums the peaks at point i of pattern q and, for a job that refines, gathers the derivatives in
// DERIV. For each reflection the cheap tests come first: marks from earlier points, then the
// cached position, then the full set-up with its own window test.
void Calc_Yi_CW(int i, int q, float x) {
    auto &ra = wa::Reflection_Arrays;
    ps::Current_Peak_Type &cp = ps::Current_Peak;
    const std::size_t qq = static_cast<std::size_t>(q - 1);
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const bool refine = std::abs(et::Job(q)) < 2;
    begin_point(q);
    cp.X_POINT = x;
    float y = 0.0f;
    const float wdt2 = et::Wdt(q) * et::Wdt(q);
    if (refine && npar > 0 && caches.quantities.stale(q))
        build_quantity_map(q);
    std::array<float, Q_COUNT> S{};
    const std::size_t slots =
        static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxOVERL);
    if (caches.tch.size() != slots)
        caches.tch.assign(slots, Tch_Slopes{});
    // Both the number of slots and the number of parameters shape this table, so a change of
    // either lays it out again and drops every key with it.
    if (refine && npar > 0 &&
        (caches.ordered_keys.size() != slots || caches.ordered_stride != row_stride(npar))) {
        caches.ordered_keys.assign(slots, Ordered_Row{});
        caches.ordered_stride = row_stride(npar);
        caches.ordered_rows.assign(slots * caches.ordered_stride, 0.0f);
    }
    if (caches.peak_places.size() != slots)
        caches.peak_places.assign(slots, Peak_Place{});
    const std::uint64_t passed = passed_number(i, q, x);
    const int nph = std::clamp(et::Nph, 0, et::Max_Phases);
    // Has to come before the loop, because outside_window reads these terms for the phase kept in
    // a slot's entry before the reflection's indices are unpacked.
    for (int ph = 1; ph <= nph; ++ph)
        caches.phases_at_point[static_cast<std::size_t>(ph)] =
            phase_terms(q, ph, refine && npar > 0);
    Phase_Terms other;
    const bool cos2t = et::COS2T_SHIFT(q);
    const float *tann = wa::Work_Arrays.TANN.data();
    float *D = wa::Work_Arrays.DERIV.data();
    const int first = Current_Range.first, last = Current_Range.last;
    // The slot is the reflection number modulo the slot count, carried along by wrapping instead
    // of a division per step. With 100 slots and first 198 it runs 98, 99, 0, 1.
    std::size_t s = first >= 1 ? static_cast<std::size_t>(first) % slots : 0;
    for (int k = first; k >= 1 && k <= last; ++k, s = s + 1 == slots ? 0 : s + 1) {
        const std::size_t kk0 = static_cast<std::size_t>(k - 1);
        const int irefs = ra.IREFS(kk0, qq);
        const float tt0 = ra.REFS(kk0, 1, qq), H0 = ra.REFS(kk0, 0, qq);
        // A width below 0: a peak carried beyond the angles of the generation.
        if (H0 < 0.0f)
            continue;
        Peak_Place &place = caches.peak_places[s];
        if (passed != 0 && place.passed == passed && place.passed_k == k &&
            (place.gone || x <= place.before))
            continue;
        if (outside_window(place, irefs, k, tt0, H0, tann[s], cos2t, nph, x, wdt2, passed))
            continue;
        const int ph = lkrn_packed_hkl::Unpack_Hkl(irefs).phase;
        const bool listed = ph >= 1 && ph <= nph;
        if (!listed)
            other = phase_terms(q, ph, refine && npar > 0);
        const Phase_Terms &f =
            listed ? caches.phases_at_point[static_cast<std::size_t>(ph)] : other;
        Peak_At_Point p;
        read_peak(k, s, q, ph, f, p);
        set_shape_parameters(p, q);
        place_peak(p, q, x);
        if (listed) {
            // The window's limit follows the width alone and stays.
            Peak_Place &e = place;
            // Filled whether or not the peak turns out to lie in the window, so that the next
            // point can use the short test. A phase outside the table is not entered, because the
            // short test has no terms for it.
            e.irefs = static_cast<std::uint32_t>(irefs);
            e.tant = bits(tann[s]);
            e.cos2t = cos2t;
            e.ph = p.ph;
            e.sin2t = p.sin2t;
            e.cdisp = p.cdisp;
        }
        if (p.X > wdt2) {
            // Points come in rising x, so a peak left behind stays behind. Codes 6 and 11 are not
            // marked, as with the short way in outside_window.
            if (passed != 0 && listed && f.short_way && p.delta > 0.0f) {
                place.passed = passed;
                place.passed_k = k;
                place.gone = true;
            }
            continue;
        }
        if (p.code == 4) {
            // The factor 57.29578 gives the separation in degrees, the unit of the offsets. These
            // values are set before Peak_Shape is called and are read again by
            // tripled_sensitivities.
            cp.SEP_D = p.SL * p.tant * 57.29578f;
            cp.FRAC_HIGH = p.Yp + p.DL * p.tant;
            p.sv->SHAPE_PAR = p.shape1;
            cp.FRAC_LOW = p.Xp;
        }
        const Phase_Order *o = refine && npar > 0 ? &phase_order(p.ph, npar) : nullptr;
        const Asymmetry a = asymmetry(p, o != nullptr && o->asymmetry_refined);
        // A global switch for the axial shape routine, set for each peak because phases differ in
        // whether their axial terms are refined; it must be in place before Peak_Shape is called.
        lkrn_powderprofiles_finger::Asymmetry_Slopes = f.asymmetry_slopes;
        const float omega = ps::Peak_Shape(q, p.code, p.X, cp.X_PEAK);
        lkrn_profile_pass::Keep_Peak_Value(i, q, k, omega * a.Af);
        const std::size_t kk = p.kk;
        const float refs3 = ra.REFS(kk, 2, qq);
        // Leaves out FF and CORR, which the calculated value takes in the next line. The
        // derivative rows already hold the intensity I, so ck serves as their common factor.
        const float ck = omega * refs3 * a.Af * f.scale;
        y += ra.FF(kk, qq) * ra.CORR(kk, qq) * ck;
        // Far in a Gaussian tail the unit-width value leaves the normal range
        // (0 or subnormal): the sensitivities, ratios to it, would be 0/0 or
        // infinite, while the peak's share of every derivative is below it. A
        // value that is no number goes on, for the cycles to stop on.
        if (!refine || npar <= 0 || std::fabs(omega * p.H) < tiny_value)
            continue;
        sensitivities(S, p, a, omega, q);
        const float *e = ordered_row(p.s, k, q, p.ph, *o);
        float *d = caches.ordered_deriv.enter(*o, D);
        for (const Quantity_Run &r : o->runs)
            add_run(d + r.begin, e + r.begin, r.end - r.begin, ck,
                    S[static_cast<std::size_t>(r.quantity)]);
    }
    // Puts the derivatives back into parameter order. End_Of_Point_CW adds the background slopes
    // to D by parameter number and passes it to the normal equations, so this has to come first.
    caches.ordered_deriv.leave(D);
    End_Of_Point_CW(i, q, x, y);
}

namespace {

void end_of_point(int i, int q, float x, float y, Axis axis) {
    auto &pa = wa::Point_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1), ii = static_cast<std::size_t>(i - 1);
    const int npar = lkrn_run_globals::Refined_Parameter_Count;
    const bool refine = std::abs(et::Job(q)) < 2;
    float *D = wa::Work_Arrays.DERIV.data();
    if (refine && npar > 0)
        background_derivatives(i, q, x, D, npar, axis);
    // YC holds the peaks without the background; Add_Point_To_Normal_Equations adds the background
    // itself when it forms the residual.
    pa.YC(ii, qq) = y;
    if (!refine)
        return;
    Add_Point_To_Normal_Equations(i, q, y, D, npar);
}

} // namespace

void End_Of_Point_CW(int i, int q, float x, float y) {
    end_of_point(i, q, x, y, Axis::Two_Theta);
}

void End_Of_Point_TOF(int i, int q, float x, float y) {
    end_of_point(i, q, x, y, Axis::Time_Of_Flight);
}

namespace {

typedef double two __attribute__((vector_size(16)));

// col(n) += Dw(n) dm for n < count, summed in double precision (the product of
// two floats is exact there).
inline void add_scaled_column(double *col, const float *Dw, double dm, int count) {
    const two m = {dm, dm};
    int n = 0;
    for (; n + 2 <= count; n += 2) {
        two c;
        __builtin_memcpy(&c, col + n, sizeof c);
        const two d = {static_cast<double>(Dw[n]), static_cast<double>(Dw[n + 1])};
        c += d * m;
        __builtin_memcpy(col + n, &c, sizeof c);
    }
    for (; n < count; ++n)
        col[n] += static_cast<double>(Dw[n]) * dm;
}

} // namespace

// On a cache line of its own: its inner loop is the hottest of the point pass,
// and its speed would otherwise follow the size of the code placed before it.
[[gnu::aligned(64)]] void Add_Point_To_Normal_Equations(int i, int q, float y, const float *D,
                                                        int npar) {
    auto &w = wa::Work_Arrays;
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    const std::size_t qq = static_cast<std::size_t>(q - 1), ii = static_cast<std::size_t>(i - 1);
    const float b = lkrn_profile_background::Background_At_Point(i, q);
    const float res = pa.Y(ii, qq) - y - b;
    float wt;
    float &var = pa.VAR(ii, qq);
    switch (et::Iwg(q)) {
    case 1: {
        // The variance is taken from the calculated total, not the observed one: a total of 400
        // with IWW 4 and factor 1 gives 100 and a weight of 0.01. The result is also written back
        // to VAR for the point.
        float v = std::fabs((y + b) / static_cast<float>(pa.IWW(ii, qq))) * et::VAR_FACTOR(q);
        // A zero model variance would weigh the point infinitely.
        var = v <= 1.0e-5f ? 1.0f : v;
        wt = 1.0f / var;
        break;
    }
    default:
        wt = lkrn_point_weight::Modified_Weight(et::Iwg(q), pa.Y(ii, qq), y + b, var,
                                                ra.WGHT(qq).coefficients);
        break;
    }
    const float wp = wt * et::W_PAT(q);
    double *VX = w.VX.data();
    auto &RJ = w.RJAC;
    // D(n) wp is the same in every column: formed once a point, and the
    // columns taken four rows at a time, each entry rounded as one at a time.
    std::vector<float> &weighted = caches.weighted;
    if (weighted.size() < static_cast<std::size_t>(npar))
        weighted.resize(static_cast<std::size_t>(npar));
    float *Dw = weighted.data();
    for (int n = 0; n < npar; ++n)
        Dw[n] = D[n] * wp;
    // A zero derivative would add nothing to its column or to the right-hand side, so that column
    // is skipped.
    for (int m = 0; m < npar; ++m) {
        const float dm = D[m];
        if (dm == 0.0f)
            continue;
        VX[m] += static_cast<double>(res) * static_cast<double>(Dw[m]);
        // Column m takes rows 0 to m, so just the upper triangle of the symmetric matrix is
        // summed, diagonal included. Code that needs the other half has to mirror it.
        add_scaled_column(&RJ(0, static_cast<std::size_t>(m)), Dw, static_cast<double>(dm), m + 1);
    }
}

} // namespace lkrn_cw_profiles
