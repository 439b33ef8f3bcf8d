/*
 * Computes the agreement factors of one phase in one pattern from its integrated intensities and
 * reports them. A pass over the phase's reflections rebuilds each calculated F^2 from a scale,
 * CORR and FF, gathers overlapping reflections into observations and accumulates weighted
 * differences. These sums become percentages in a table that outlives the call, which the report
 * then reads back together with the undefined-or-not state of each factor. The steps depend on
 * that order: the pass also fills the weighted denominators, the plot points and, when Cry is 4,
 * the observed values that the intensity file is written after.
 */
#include "engine/structure_factors/phase_r_factors.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/calculated_intensity_file.h"
#include "engine/structure_factors/integrated_listings.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_phase_r_factors {

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;

// Parameter slot of each domain code, code c at index c - 1. The slots are not contiguous: code 5
// reads slot 5 but code 6 reads slot 12. Slot 35 is left out because it holds the lambda/2
// parameter.
constexpr std::array<int, 24> Scale_Slots{1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
constexpr int Lambda2_Slot = 35;
constexpr int Listing = 7, Summary = 8;
// Variance coefficient of the modified weights (Iwg 2) of these factors.
constexpr float Iwg2_Report_Coefficient = 0.04f;

// One entry per pattern and phase, stored from index 0 but addressed by numbers from 1. Entries
// persist between calls, so a phase that has not been computed since the last reset reads as a
// default Phase_R_Values.
std::array<std::array<Phase_R_Values, t::Max_Phases>, t::Max_Patterns> results{};
void reset_results() {
    for (auto &pattern : results)
        pattern.fill(Phase_R_Values{});
}
// Exists for its side effect: initialising it hands reset_results over before any factor is
// computed. Nothing reads the flag itself, hence maybe_unused.
[[maybe_unused]] const bool reset_registered = lkrn_run_state::Register_Run_Reset(reset_results);

// A value in G10.3 (or the given width), or asterisks when it is not defined:
// no Inf or NaN reaches a listing.
std::string value_field(std::optional<float> v, int width = 10, int digits = 3) {
    // Both cases end in the same full-width row of asterisks, so the columns stay aligned whether
    // the factor had no denominator or overflowed.
    if (!v || !std::isfinite(*v))
        return std::string(static_cast<std::size_t>(width), '*');
    // Width 10 and 3 digits give the format "(g10.3)".
    return lkrn_runtime::write_fmt(
        "(g" + lkrn_runtime::int_text(width) + "." + lkrn_runtime::int_text(digits) + ")", {*v});
}

// Only an exact zero denominator gives no value. A negative one passes through, so callers that
// take a root must test the sign themselves, as pct_sqrt does.
std::optional<float> ratio(double num, double den) {
    if (den == 0.0)
        return std::nullopt;
    return static_cast<float>(num / den);
}

// Numerators of the factors: rf adds |sqrt(o) - sqrt(|Fc|)|, rf2 adds |o - Fc| and wd2 adds the
// weighted squared difference, where Fc is the sum over the cluster. They are doubles so that long
// reflection lists do not lose small terms to float rounding.
struct Sums {
    double rf = 0, rf2 = 0, wd2 = 0;
};

} // namespace

// Both numbers count from 1 and are not range-checked. The reference points into static storage,
// so it stays valid, but its contents change when the same phase is computed again.
const Phase_R_Values &Phase_R(int ipat, int iph) {
    return results[static_cast<std::size_t>(ipat - 1)][static_cast<std::size_t>(iph - 1)];
}

namespace {

// The phase's scales by domain code: with domains, the first scale times the
// domain's fraction (the last domain takes what the others leave).
struct Phase_Scales {
    std::array<float, 24> scale{}, frac{};
    int ndom = 0;
    // The sign of a code is ignored, and a code outside 1..24, or above the number of domains when
    // there are any, gets scale 0 and so contributes nothing. With an overall scale of 2.0 and
    // fractions 0.5, 0.3 and 0.2, code -3 gives 2.0 * 0.2 = 0.4.
    float of(int c) const {
        c = std::abs(c);
        if (c < 1 || c > 24)
            return 0.0f;
        if (ndom > 0)
            return c <= ndom ? scale[0] * frac[static_cast<std::size_t>(c - 1)] : 0.0f;
        return scale[static_cast<std::size_t>(c - 1)];
    }
};

Phase_Scales phase_scales(int ipat, int iph) {
    Phase_Scales p;
    for (std::size_t c = 0; c < 24; ++c)
        p.scale[c] = t::Phase_Param_Table.value(iph, Scale_Slots[c], ipat);
    p.ndom = t::Phase_Header(iph).N_Domains;
    // With domains, the first slot is the overall scale and the following ones hold fractions,
    // shifted by one: slot entry i becomes the fraction of domain i. For three domains with
    // entries 2.0, 0.5, 0.3 the loop stores 0.5 and 0.3, and the last domain gets 1 - 0.8 = 0.2. A
    // single domain skips the loop and gets fraction 1.
    if (p.ndom > 0 && p.ndom <= 24) {
        float sum = 0;
        for (int i = 1; i < p.ndom; ++i) {
            p.frac[static_cast<std::size_t>(i - 1)] = p.scale[static_cast<std::size_t>(i)];
            sum += p.frac[static_cast<std::size_t>(i - 1)];
        }
        p.frac[static_cast<std::size_t>(p.ndom - 1)] = 1.0f - sum;
    }
    return p;
}

// What the pass over the phase's reflections sums.
struct Pass_Sums {
    Sums all, fund, sat;
    double sum_flip = 0, sum_flip2w = 0;
};

// The phase's reflections, from the top down: F^2 calculated (with the
// lambda/2 companions of this phase, which lie in its own block below all
// phases, as the least-squares pass puts them), observations against the sum
// of their cluster, weighted differences and the listing rows.
void reflection_pass(int ipat, int iph, int Output_Mode, const Phase_Scales &sc, Pass_Sums &sums,
                     int &npoint, std::optional<lkrn_integrated_listings::Final_Listing> &listing) {
    auto &ra = wa::Reflection_Arrays;
    auto &pa = wa::Point_Arrays;
    const auto ps = static_cast<std::size_t>(ipat - 1);
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    const int maxr = dims.MaxREFLX;
    auto &R = results[ps][static_cast<std::size_t>(iph - 1)];
    const int nvk = t::Phase_Header(iph).Nvk;
    const int ityp = t::Itypdata(ipat, iph);
    const int ipow = it::int_file(ipat, iph).iPow;
    const bool ratio_unscaled = ityp == 2 && std::abs(t::Phase_Header(iph).Jbt) == 10;
    // Phases fill the reflection arrays downwards from the top, phase 1 highest. With maxr 1000
    // and phases of 100 and 50 reflections, phase 2 has s_before 100 and n_all 150, so it occupies
    // 851..900. Its companions start below 1000 - 150 - 100 = 750, which leaves the 100 places
    // above for those of phase 1.
    int s_before = 0, n_all = 0;
    for (int c = 1; c <= t::Nph; ++c) {
        n_all += t::Nref_Int(ipat, c);
        if (c < iph)
            s_before += t::Nref_Int(ipat, c);
    }
    const int nref = t::Nref_Int(ipat, iph);
    const int first = std::max(maxr - s_before - nref, 0) + 1;
    const int last = first + nref - 1;
    const int companion_base = maxr - n_all - s_before;
    R.SumF2w = R.SumF2w_Fund = R.SumF2w_Sat = 0;
    // In mode 0 the maximum starts afresh for each phase, so it describes the latest phase
    // processed. Mode 1 leaves the value of the cycles untouched.
    if (Output_Mode == 0)
        Max_Dif_Sigma = 0.0f;
    float running_max = Max_Dif_Sigma;
    const int l2num =
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(iph, Lambda2_Slot, ipat)];
    const float l2val = t::Phase_Param_Table.value(iph, Lambda2_Slot, ipat);
    // A non-zero parameter number switches the contribution on even while its value is still 0.
    // This also makes reflections of code 0 go through the calculation below.
    const bool lambda2 = l2num != 0 || l2val > 1.0E-4f;
    const float nsig = t::N_Sigma(ipat, iph);
    const int iwg = t::Iwg(ipat);
    // Read before agreement_factors overwrites the same table entry, so the scaling of the
    // variances uses the chi-squared stored earlier. An undefined chi-squared is stored as 0 and
    // fails the 0.1 test, which leaves the variances unscaled.
    const float chi2_prev = t::Chi2_Intens(ipat, iph);
    const bool scaled = t::Sigma_Scaling(ipat, iph) > 0.9f && chi2_prev > 0.1f;
    const bool live_plot = t::Ls2(ipat) == 4 && t::Ipr(ipat) >= 0;
    int tcount = 0;
    float fc_group = 0;
    // A twin observation whose own indices the group forbids is still seen through the
    // domains that allow theirs (an obverse/reverse twin): it counts as the least squares take it.
    bool group_allowed = false;
    // Gathers one listing row. For a satellite, q is hkl plus its propagation vector: (1, 0, 2)
    // with k = (0.5, 0, 0) gives (1.5, 0, 2). Vector numbers count from 1, and a number beyond the
    // stored vectors leaves q at the plain indices.
    auto listed = [&](int r, float s, float F2cal, float L2, bool excluded) {
        const auto ri = static_cast<std::size_t>(r - 1);
        lkrn_integrated_listings::Listed_Reflection x;
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ri, ps));
        x.r = r;
        x.hkl = {u.h, u.k, u.l};
        x.ivk = ra.IHKL(ri, ps);
        x.icod = ra.ICOD(ri, ps);
        for (std::size_t i = 0; i < 3; ++i)
            x.q[i] = static_cast<float>(x.hkl[i]);
        const auto &pv = t::Propagation_Vectors(iph);
        if (nvk != 0 && x.ivk >= 1 && static_cast<std::size_t>(x.ivk) <= pv.k.size())
            for (std::size_t i = 0; i < 3; ++i)
                x.q[i] += pv.k[static_cast<std::size_t>(x.ivk - 1)][i];
        x.s = s;
        x.F2cal = F2cal;
        x.L2 = L2;
        x.excluded = excluded;
        return x;
    };
    // The direction matters twice: the members of a cluster lie above the observation that closes
    // it, and companions are found by counting reflections in this order. For example, a member
    // with F^2 30 followed by an observation of 100 with F^2 65 is compared as 100 against 95.
    for (int r = last; r >= first; --r) {
        const auto ri = static_cast<std::size_t>(r - 1);
        const int ivk = ra.IHKL(ri, ps);
        const int icod = ra.ICOD(ri, ps);
        float F2cal = 0, s = 0, L2 = 0;
        if (icod != 0 || lambda2) {
            // A reflection of code 0 is seen only through its double, with the scale its IWW
            // chooses as the least squares take it: a twin's overall scale times that
            // domain's fraction, not the fraction alone.
            s = sc.of(icod != 0 ? icod : pa.IWW(ri, ps));
            // The flipping ratio of a crystal and magnetic phase holds its magnetic scale
            // already: the least squares and the simulation take it unscaled. Scaled here,
            // the agreement factors and a simulated file held the scale times the ratio.
            if (icod != 0 && ratio_unscaled)
                s = 1.0f;
            // A companion exactly where the least-squares pass made one (IWW 0: code 0, or
            // 2h forbidden): counting the others took each later reflection's L2 from the
            // companion of another.
            if (lambda2 && pa.IWW(ri, ps) != 0) {
                // The count advances even when the companion's place falls below the start of the
                // arrays, so the position stays tied to the reflection order; the test on j then
                // only prevents the read.
                ++tcount;
                const int j = companion_base - tcount;
                if (j >= 1) {
                    const auto ji = static_cast<std::size_t>(j - 1);
                    L2 = s * l2val * ra.CORR(ji, ps) * ra.FF(ji, ps);
                }
            }
            F2cal = s * ra.CORR(ri, ps) * ra.FF(ri, ps) + L2;
            // Code 0 with IWW 0 has scale 0 and no companion, so its contribution is 0. Assigning
            // L2 directly keeps a non-finite product of CORR and FF from turning that 0 into NaN.
            if (icod == 0 && pa.IWW(ri, ps) == 0)
                F2cal = L2;
            // In this mode the calculated value replaces the observation before FOBS is read
            // below, so the comparisons and Write_Int_File come after the replacement.
            if (t::Cry == 4)
                ra.FOBS(ri, ps) = F2cal;
        }
        fc_group += F2cal;
        group_allowed = group_allowed || icod != 0;
        const float o = ra.FOBS(ri, ps);
        // A negative value marks a cluster member only when iPow is non-zero; otherwise it is an
        // ordinary negative observation and goes on to the threshold test.
        if (o < 0.0f && ipow != 0) {
            if (listing)
                listing->member(listed(r, s, F2cal, L2, icod == 0 && !lambda2));
            continue; // a member: its value goes to the next observation
        }
        const float sig = ra.SIGM(ri, ps);
        // These defaults serve an observation that is not counted: delta 0 makes its dsig 0, so it
        // is listed without affecting the maximum.
        float delta = 0, J = 1.0E20f, q = 1.0f;
        // With a threshold of 3 and sigma 2, an observation must reach 6 to enter the sums.
        const bool counted = o >= nsig * sig && group_allowed;
        if (counted) {
            delta = o - fc_group;
            // npoint is both the next free index and the number of points stored. When the arrays
            // are full only the plotting stops; the sums below still take the observation.
            if (live_plot && npoint < dims.MaxPOINT) {
                pa.Y(static_cast<std::size_t>(npoint), ps) = o;
                pa.YC(static_cast<std::size_t>(npoint), ps) = fc_group;
                pa.TXV(static_cast<std::size_t>(npoint), ps) = ra.REFS(ri, 3, ps);
                ++npoint;
            }
            // A negative observation counted by a threshold below 0 has the modulus 0.
            const double a =
                std::fabs(std::sqrt(std::max(o, 0.0f)) - std::sqrt(std::fabs(fc_group)));
            // For o = 100 and a calculated sum of 81, a is 10 - 9 = 1 and b is 19.
            const double b = std::fabs(delta);
            Sums &part = ivk != 0 ? sums.sat : sums.fund;
            sums.all.rf += a;
            sums.all.rf2 += b;
            part.rf += a;
            part.rf2 += b;
            if (iwg == 1) {
                J = t::Mean_Variance(ipat, iph);
            } else if (iwg == 2) {
                // P leans two to one towards the calculated value. With o = 90, a calculated 60
                // and sigma 2, P is 70 and J is 4 + 0.04 * 4900 = 200.
                const float P = (o + 2.0f * fc_group) / 3.0f;
                J = sig * sig + Iwg2_Report_Coefficient * P * P;
            } else if (iwg == 3) {
                const auto &cf = ra.WGHT(ps).coefficients; // a, b, c, d, e, f
                const float x = ra.REFS(ri, 3, ps);
                // q stays 1 when cf[2] lies within 1E-4 of 0. A negative value gives a factor that
                // falls to 0 at x = 0 and rises towards 1, which plays down low x; a positive one
                // gives a factor growing from 1, which favours high x.
                if (cf[2] < -1.0E-4f)
                    q = 1.0f - std::exp(cf[2] * x * x);
                else if (cf[2] > 1.0E-4f)
                    q = std::exp(cf[2] * x * x);
                const float P = cf[5] * o + (1.0f - cf[5]) * fc_group;
                J = sig * sig + cf[3] + cf[4] * x + (cf[0] * P) * (cf[0] * P) + cf[1] * P;
            } else {
                J = sig * sig;
            }
            if (scaled)
                J *= chi2_prev;
            // The cast comes first so that the whole product is formed in double.
            const double wd = q * static_cast<double>(delta) * delta / J;
            sums.all.wd2 += wd;
            part.wd2 += wd;
            // Flipping ratios are weighed by their distance from 1, the value that shows no
            // polarisation effect: 1.2 contributes about 0.04, not 1.44. This is why rf2w is
            // reported as an R(1-Flip) factor for such data.
            const double T = ityp == 2 ? (o - 1.0) * (o - 1.0) : static_cast<double>(o) * o;
            const float wt = static_cast<float>(q * T / J);
            R.SumF2w += wt;
            (ivk != 0 ? R.SumF2w_Sat : R.SumF2w_Fund) += wt;
            sums.sum_flip += std::fabs(o);
            sums.sum_flip2w += q * static_cast<double>(o) * o / J;
        }
        // The square of dsig equals this observation's term in wd2. A delta of 6 with J = 9 and q
        // = 1 gives 2.
        const float dsig = delta * std::sqrt(q / J);
        if (Output_Mode == 0 && std::fabs(dsig) > running_max) {
            running_max = std::fabs(dsig);
            Max_Dif_Sigma = running_max;
        }
        if (listing)
            listing->observation(listed(r, s, F2cal, L2, icod == 0 && !lambda2), fc_group, dsig,
                                 counted);
        // The cluster ends with its observation whether or not that was counted; otherwise its
        // calculated sum would leak into the next one.
        fc_group = 0;
        group_allowed = false;
    }
}

struct Phase_Factors {
    std::optional<float> rflip, rflipw, rf2, rf, chi2, rf2w;
};

// The factors in percent, kept for the phase and its fundamental and
// satellite reflections apart.
Phase_Factors agreement_factors(int ipat, int iph, const Pass_Sums &sums) {
    // The unweighted denominators and the number of observations come ready-made from this table,
    // while the weighted denominators in R come from reflection_pass, which must therefore have
    // run for the same phase.
    const auto &F = it::int_file(ipat, iph);
    auto &R = results[static_cast<std::size_t>(ipat - 1)][static_cast<std::size_t>(iph - 1)];
    const Sums &all = sums.all;
    const int nobs = F.All.Nobs;
    const int npar = lkrn_phase_setup_tables::Npar_Phase(iph);
    auto pct = [](std::optional<float> v) -> std::optional<float> {
        if (!v)
            return v;
        return 100.0f * *v;
    };
    // A negative ratio, possible when the weights include negative variances, becomes undefined
    // instead of NaN.
    auto pct_sqrt = [](std::optional<float> v) -> std::optional<float> {
        if (!v || *v < 0.0f)
            return std::nullopt;
        return 100.0f * std::sqrt(*v);
    };
    Phase_Factors f;
    if (t::Itypdata(ipat, iph) == 2) {
        // The floor of 1.0 on these denominators keeps an empty or very small sum from producing
        // an undefined or inflated factor.
        f.rflip = pct(ratio(all.rf2, std::max(1.0, sums.sum_flip)));
        f.rflipw = pct_sqrt(ratio(all.wd2, std::max(1.0, sums.sum_flip2w)));
    }
    f.rf2 = pct(ratio(all.rf2, F.All.SumF2));
    f.rf = pct(ratio(all.rf, F.All.SumF));
    // Undefined when observations and parameters are equal in number, and negative when there are
    // fewer observations than parameters.
    f.chi2 = ratio(all.wd2, nobs - npar);
    f.rf2w = pct_sqrt(ratio(all.wd2, R.SumF2w));
    // The table stores plain floats, so an undefined factor becomes 0; the _ok flags are what
    // tells it from a true 0. The two flip factors have no such flag.
    R.RF2 = f.rf2.value_or(0.0f);
    R.RF = f.rf.value_or(0.0f);
    R.Chi2 = f.chi2.value_or(0.0f);
    R.RF2w = f.rf2w.value_or(0.0f);
    R.RF2_ok = f.rf2.has_value();
    R.RF_ok = f.rf.has_value();
    R.Chi2_ok = f.chi2.has_value();
    R.RF2w_ok = f.rf2w.has_value();
    R.RFlip = f.rflip.value_or(0.0f);
    R.RFlipW = f.rflipw.value_or(0.0f);
    t::Chi2_Intens(ipat, iph) = R.Chi2;
    auto part_factors = [&](const Sums &s, const it::Int_Data_Sums_Type &d, float w2, float &rfp,
                            float &rf2p, float &rf2wp) {
        rfp = rf2p = rf2wp = 0.0f;
        // Written as a negated comparison so that a NaN sum also leaves the three factors at 0.
        if (!(d.SumF > 1.0f))
            return;
        rfp = pct(ratio(s.rf, d.SumF)).value_or(0.0f);
        rf2p = pct(ratio(s.rf2, d.SumF2)).value_or(0.0f);
        rf2wp = pct_sqrt(ratio(s.wd2, w2)).value_or(0.0f);
    };
    // Without propagation vectors the split fields are not rewritten, so readers must test Nvk
    // first, as report_factors does.
    if (t::Phase_Header(iph).Nvk != 0) {
        part_factors(sums.fund, F.Fund, R.SumF2w_Fund, R.RF_Fund, R.RF2_Fund, R.RF2w_Fund);
        part_factors(sums.sat, F.Sat, R.SumF2w_Sat, R.RF_Sat, R.RF2_Sat, R.RF2w_Sat);
    }
    return f;
}

// The factors on the screen and the listing during the cycles (mode 0), or
// on the summary and the listing with the final report (mode 1).
void report_factors(int ipat, int iph, int Output_Mode, const Phase_Factors &f) {
    // Holds this call's values because agreement_factors, evaluated as an argument, has finished
    // storing them before this body starts.
    const auto &R = Phase_R(ipat, iph);
    const int nvk = t::Phase_Header(iph).Nvk;
    const int ityp = t::Itypdata(ipat, iph);
    const int ipow = it::int_file(ipat, iph).iPow;
    const std::optional<float> &rflip = f.rflip, &rflipw = f.rflipw, &rf2 = f.rf2, &rf = f.rf,
                               &chi2 = f.chi2, &rf2w = f.rf2w;
    // The lines are built once, so the listing and the summary receive identical text.
    std::vector<std::string> block;
    auto add = [&](const std::string &text, std::optional<float> v, int w = 10, int d = 3) {
        block.push_back(text + value_field(v, w, d));
    };
    block.push_back(" => Phase:" + lkrn_runtime::write_fmt("(i3)", {iph}));
    if (std::abs(ipow) >= 2) {
        add(" =>    RF2 -factor : ", rf2);
        add(" =>    RF2w-factor : ", rf2w);
        add(" =>    Chi2(Intens): ", chi2);
    } else if (ityp == 2) {
        add(" =>    RFlip-factor      = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |Flipobs|}   "
            "     = ",
            rflip, 11, 4);
        add(" =>    RFlipW-factor     = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} /Sum{w|Flipobs|^2})"
            "     = ",
            rflipw, 11, 4);
        add(" =>    R(1-Flip)-factor  = 100 x      Sum{ |Flipobs-Flipcalc|}   /Sum{ |1.0-Flipobs|}"
            "    = ",
            rf2, 11, 4);
        add(" =>    R(1-Flip)W-factor = 100 x SQRT(Sum{w|Flipobs-Flipcalc|^2} "
            "/Sum{w|1.0-Flipobs|^2}) = ",
            rf2w, 11, 4);
        add(" =>    Chi2(I+/I-)       =           (Sum{w|Flipobs-Flipcalc|^2})/(N-P)             "
            "     = ",
            chi2, 11, 4);
    } else {
        add(" =>    RF2 -factor : ", rf2);
        add(" =>    RF2w-factor : ", rf2w);
        add(" =>    RF  -factor : ", rf);
        add(" =>    Chi2(Intens): ", chi2);
    }
    auto write_block = [&](int unit) {
        for (const std::string &l : block)
            lkrn_runtime::write_record(unit, l);
    };
    // The screen shows 0 for an undefined factor, whereas the block prints asterisks for it.
    auto message = [](std::string_view text, std::optional<float> v) {
        lkrn_front_end::Write_Message_Value(text, 0, v.value_or(0.0f), 2);
    };
    if (Output_Mode == 0) {
        lkrn_front_end::Write_Message_Value(" => Phase:", iph, 0.0f, 1);
        if (ityp == 2 && std::abs(ipow) < 2) {
            message(" =>    R(Flip)   -factor : ", rflip);
            message(" =>    R(Flip)W  -factor : ", rflipw);
            message(" =>    R(1-Flip) -factor : ", rf2);
            message(" =>    R(1-Flip)W-factor : ", rf2w);
            message(" =>    Chi2(I+/I-)       : ", chi2);
        } else {
            message(" =>    RF2 -factor : ", rf2);
            message(" =>    RF2w-factor : ", rf2w);
            if (std::abs(ipow) < 2)
                message(" =>    RF  -factor : ", rf);
            message(" =>    Chi2(Intens): ", chi2);
            if (std::abs(ipow) < 2 && nvk != 0) {
                message(" => RF2-satellites : ", R.RF2_Sat);
                message(" => RF -satellites : ", R.RF_Sat);
            }
        }
        write_block(Listing);
    } else if (Output_Mode == 1) {
        const std::string dashes = "     -----------------------------------------------------";
        for (int unit : {Listing, Summary}) {
            lkrn_runtime::write_record(unit, "");
            lkrn_runtime::write_record(unit, dashes);
            lkrn_runtime::write_unit(
                unit, "(a,i3)",
                {"     R-Factors and Chi2 for Integrated Intensity Pattern #", ipat});
            lkrn_runtime::write_record(unit, dashes);
        }
        write_block(Summary);
        write_block(Listing);
        if (std::abs(ipow) < 2 && ityp != 2 && nvk != 0) {
            auto three = [&](const char *kind, float a, float b, float c) {
                for (int unit : {Summary, Listing}) {
                    lkrn_runtime::write_record(unit, std::string(" =>    RF2 - ") + kind +
                                                         " reflections: " + value_field(a));
                    lkrn_runtime::write_record(unit, std::string(" =>    RF  - ") + kind +
                                                         " reflections: " + value_field(b));
                    lkrn_runtime::write_record(unit, std::string(" =>    RF2w- ") + kind +
                                                         " reflections: " + value_field(c));
                }
            };
            three("fundamental", R.RF2_Fund, R.RF_Fund, R.RF2w_Fund);
            three("satellite  ", R.RF2_Sat, R.RF_Sat, R.RF2w_Sat);
        }
    }
}

} // namespace

// Mode 1 alone creates the listing object; in other modes the pass receives an empty optional and
// skips its rows.
void Phase_R_Factors(int ipat, int iph, int Output_Mode, int plot) {
    const Phase_Scales sc = phase_scales(ipat, iph);
    Pass_Sums sums;
    int npoint = 0;
    // The final report's listings and files.
    std::optional<lkrn_integrated_listings::Final_Listing> listing;
    if (Output_Mode == 1)
        listing.emplace(ipat, iph);
    reflection_pass(ipat, iph, Output_Mode, sc, sums, npoint, listing);
    // The first two conditions match those under which the pass stores points. The count is
    // published before the plot call, and since npoint starts at 0 for each call, a later phase
    // overwrites the points of an earlier one.
    if (t::Ls2(ipat) == 4 && t::Ipr(ipat) >= 0 && ipat == t::Plot_Pattern) {
        lkrn_run_dimensions::Run_Dimensions.NPTS[static_cast<std::size_t>(ipat - 1)] = npoint;
        lkrn_front_end::Plot_Cycle(plot);
    }
    // The sorted profile rows, the closing of the files and the merging.
    if (listing)
        listing->finish();
    report_factors(ipat, iph, Output_Mode, agreement_factors(ipat, iph, sums));
    if (t::Cry == 4)
        lkrn_calculated_intensity_file::Write_Int_File(iph, ipat);
}

} // namespace lkrn_phase_r_factors
