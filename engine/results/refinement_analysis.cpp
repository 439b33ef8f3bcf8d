/*
 * Judges the fit of one pattern after refinement and writes a report of indicators, warnings and a
 * verdict to the summary unit, with short records to a second unit on request. Analyse_Refinement
 * fills one Analysis object and hands it through a fixed chain of steps, each reading what earlier
 * ones left there. The computing steps come first: intensity fractions, expected residuals,
 * parameter classes, effective reflections and global ratios. The writing steps follow, and the
 * correlation step still adds a count that the verdict needs. Model data is read from the engine's
 * shared tables, and one of them, the summed observed intensities, is overwritten with fractions.
 */
#include "engine/results/refinement_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/data_files/agreement_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/excluded_points.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/tof_peak_span.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/random_deviates.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"

namespace lkrn_refinement_analysis {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
namespace rt = lkrn_runtime;

constexpr int Summary = 8;
// Written to only when Analysis::records is set, so nothing may assume that this unit receives
// output.
constexpr int Records = 2;
constexpr int Max_Ph = t::Max_Phases;
// The p values, as multiples of the FWHM. Each three-element array of this analysis follows this
// order: index 0 is p=1, index 1 is p=0.5, index 2 is p=0.25.
constexpr std::array<float, 3> Levels{1.0f, 0.5f, 0.25f};
// Degrees to radians, pi/180.
constexpr float Deg = 0.017453292f;

// Turns a 1-based number into an array index. The argument must be at least 1: a 0 would wrap to
// the largest size_t.
std::size_t ix(int i) {
    return static_cast<std::size_t>(i - 1);
}

// A zero denominator gives 0: no Inf or NaN reaches the summary.
float ratio(float num, float den) {
    return den == 0.0f ? 0.0f : num / den;
}
// Zero, negative and NaN arguments all give 0, so a multiplier that cannot be formed prints as 0.
float root(float x) {
    return x > 0.0f ? std::sqrt(x) : 0.0f;
}

// The values are only compared for equality. Kvector is kept apart from Profile so that sharing
// between the two shows as a clash, though both are later counted as profile parameters.
enum Param_Class { Not_Found = 0, Global = 1, Profile = 2, Kvector = 3, Intensity = 4 };

// Per refined parameter: its own class (that of the first place that names
// it, in the order global slots, then phase by phase its slots, vector
// components and atoms), the phase where that place is, how many places name
// it and how many of those are of another class.
struct Param_Info {
    int cls = Not_Found;
    int phase = 0;
    int places = 0;
    // Compared with the first class only: places of class Profile, Intensity, Intensity give
    // places = 3 and distinct = 2.
    int distinct = 0;
};

// Built by collect_places, then read by the class counts, the correlation report and the verdict.
struct Places {
    std::vector<Param_Info> info; // index n - 1
    bool preferred_orientation = false;
    // Registers one place that names parameter n. The order of the calls matters, because the
    // first call for a number fixes its class and phase.
    void add(int n, int cls, int phase, bool po) {
        // Slots that are not refined, with a number below 1, and numbers beyond the parameter
        // count are dropped here, so callers can pass table entries unchecked.
        if (n < 1 || n > static_cast<int>(info.size()))
            return;
        Param_Info &p = info[ix(n)];
        if (p.places == 0) {
            p.cls = cls;
            p.phase = phase;
            // Set only when an orientation slot is the first place of the parameter. A parameter
            // already met in another slot does not raise the flag.
            if (po)
                preferred_orientation = true;
        } else if (cls != p.cls) {
            ++p.distinct;
        }
        ++p.places;
    }
};

// Walks the parameter-number tables in the order that decides the classes: pattern slots, then
// each phase's own slots, vectors and atoms. A negative npar gives an empty list, and add then
// ignores each number.
Places collect_places(int pattern, int nph, int npar) {
    Places pl;
    pl.info.assign(static_cast<std::size_t>(std::max(npar, 0)), Param_Info{});
    for (int s = 1; s <= t::Pattern_Slots; ++s)
        pl.add(t::Pattern_Param_Numbers[t::Pattern_Globals_Type::index(pattern, s)], Global, 0,
               false);
    // Atoms of all phases share one running numbering. With 10 atoms in phase 1 and 5 in phase 2,
    // phase 2 covers atoms 11 to 15.
    int atom_offset = 0;
    for (int ph = 1; ph <= nph; ++ph) {
        for (int s = 1; s <= t::Phase_Slots; ++s) {
            // Slots 12 and 13 hold the preferred orientation. They change intensities, so they are
            // classed as Intensity although they sit among the profile slots.
            const bool po = s == 12 || s == 13;
            pl.add(t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(ph, s, pattern)],
                   po ? Intensity : Profile, ph, po);
        }
        const auto &hd = t::Phase_Header(ph);
        const int nvk = std::clamp(hd.Nvk, 0, t::Max_Kvectors);
        for (int j = 1; j <= nvk; ++j)
            for (int c = 1; c <= 3; ++c)
                pl.add(t::Kvec_Param_Table.param_number(ph, j, c), Kvector, ph, false);
        // The upper bound is the room left in the atom table. As nat never exceeds it, the bound
        // stays at 0 or above and the clamp keeps valid limits for the next phase.
        const int nat = std::clamp(hd.Nat, 0, t::Max_Atoms - atom_offset);
        for (int a = atom_offset + 1; a <= atom_offset + nat; ++a)
            for (int s = 1; s <= t::Atom_Slots; ++s)
                pl.add(t::Atom_Param_Table.param_number(a, s), Intensity, ph, false);
        // Must advance by the clamped count and after the loop, or the next phase would read this
        // phase's atoms.
        atom_offset += nat;
    }
    return pl;
}

// Index of x among the pattern's points, as the excluded regions are located.
int point_of(float x, int pattern, int npts) {
    // With a constant step, adding 1.5 and truncating gives the nearest 1-based point: start 10,
    // step 0.5, x = 11.2 gives 2.4 + 1.5 = 3.9, so point 3 at 11.0. The result is not limited to
    // the pattern; the caller clamps it.
    const std::size_t q = ix(pattern);
    if (t::Constant_Step[q] == 1)
        return static_cast<int>((x - t::Thmin[q]) / t::Step[q] + 1.5f);
    // Without a constant step the point is searched in the pattern's own column of TXV, which
    // starts rows * q elements into the storage.
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    const std::size_t rows = txv.extent(0);
    return lkrn_math_general::locate_r(std::span<const float>(txv.data() + rows * q, rows), npts,
                                       x);
}

// The data kinds: constant wavelength, time of flight, energy dispersive.
int data_kind(int pattern) {
    return t::Uni(pattern);
}

// One reflection as the analysis needs it. The shifted position is used for excluded regions and
// neighbours, the stored position for the reported ranges and the sharpest reflection.
struct Reflection_View {
    int phase = 0;
    bool counted_kind = false; // wavelength component 1
    float position = 0, fwhm = 0, shifted = 0;
};

// Decodes reflection k of the pattern (both 1-based) and works out where its peak really lies. It
// is recomputed on each call, also for each neighbour that effective_reflections looks at.
Reflection_View reflection(int k, int pattern) {
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t q = ix(pattern), n = ix(k);
    const lkrn_packed_hkl::Unpacked_Hkl u = lkrn_packed_hkl::Unpack_Hkl(r.IREFS(n, q));
    Reflection_View v;
    // Keeps the phase a valid index for the per-phase arrays, whatever the packed word holds.
    v.phase = std::clamp(u.phase, 1, Max_Ph);
    v.counted_kind = u.component == 1;
    v.fwhm = r.REFS(n, 0, q);
    v.position = r.REFS(n, 1, q);
    const float d = r.REFS(n, 3, q);
    const float zero = t::Pattern_Globals.value(pattern, Pattern_Slot::Zero);
    float shift = 0.0f;
    switch (data_kind(pattern)) {
    case 2:
        // The second-order term in 1/d squared. A zero d gives no shift instead of a division by
        // zero.
        shift = d != 0.0f ? t::Dtt2_Effective[q] / (d * d) : 0.0f;
        break;
    case 0: {
        // Half the stored position, in radians, so cos(th) takes the half angle and sin(2 th) the
        // full one. At 40 degrees with syc = 0.01, sys = 0.02 and no phase zero the shift is
        // 0.0094 + 0.0129 = 0.0223.
        const float th = 0.5f * v.position * Deg;
        const float syc = t::Pattern_Globals.value(pattern, Pattern_Slot::SyCos) +
                          t::Phase_Param_Table.value(v.phase, Phase_Slot::SyCos_ph, pattern);
        const float sys = t::Pattern_Globals.value(pattern, Pattern_Slot::SySin) +
                          t::Phase_Param_Table.value(v.phase, Phase_Slot::SySin_ph, pattern);
        shift = syc * std::cos(th) +
                t::Phase_Param_Table.value(v.phase, Phase_Slot::Zero_ph, pattern) +
                sys * std::sin(2.0f * th);
        break;
    }
    default:
        break;
    }
    // Holds for the kinds other than time of flight, whose value is replaced just below.
    v.shifted = v.position + zero + shift;
    // A time-of-flight peak lies where the point sum places it: the crossover code's stored
    // position already holds its zero.
    if (data_kind(pattern) == 1)
        v.shifted =
            lkrn_tof_peak_span::Tof_Peak_Span(pattern, k, t::Phase_Pattern[ix(v.phase)][q].Npr)
                .centre;
    return v;
}

// 1/d at a position of the pattern's variable.
float inverse_d(float x, int pattern) {
    // The positions passed in are the stored ones, without zero or shift, and only the linear
    // coefficient is used for kinds 1 and 2. A zero divisor gives 0.
    const std::size_t q = ix(pattern);
    switch (data_kind(pattern)) {
    case 1:
        // With a coefficient of 20000 a peak at 40000 gives 0.5, that is d = 2.
        return ratio(t::Dtt1_Effective[q], x);
    case 2:
        return ratio(x, t::Dtt1_Effective[q]);
    case 3:
        // Here x is Q = 2 pi / d, so dividing by 2 pi leaves 1/d.
        return x / 6.2831855f;
    case 4:
        return x;
    default:
        // Bragg's law, 1/d = 2 sin(theta) / lambda, with x as 2theta in degrees: 60 degrees at
        // 1.54 gives 0.649.
        return ratio(2.0f * std::sin(0.5f * x * Deg), t::Lambda[q][0]);
    }
}

// Per-phase tallies: nprof and nint come from count_parameter_classes, the rest from
// effective_reflections.
struct Phase_Stats {
    int nprof = 0, nint = 0, nref = 0;
    std::array<float, 3> enref{};
    // Starts at a large width so that the first counted reflection narrower than this replaces it.
    float min_fwhm = 1000.0f, min_position = 0.0f;
};

void write(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(Summary, fmt, items);
}

} // namespace

namespace {

// What the steps of one analysis find and pass on.
struct Analysis {
    int pattern = 0;
    // Always pattern - 1, the index into the per-pattern tables.
    std::size_t q = 0;
    int nph = 0, npar = 0, maxreflx = 0, npts = 0;
    const lkrn_agreement_factors::Pattern_Agreement_Factors_Type *fac = nullptr;
    // Index phase - 1. Phases with Irf 4 keep 0 and so add no weight to any later sum.
    std::array<float, Max_Ph> x{}; // phases' fractions of the intensity
    float rb_avg = 0, rf_avg = 0;
    float exp_rp = 0, exp_crp = 0;
    std::array<float, 4> region{};
    Places pl;
    int n_global = 0, n_profile = 0, n_int = 0;
    std::array<Phase_Stats, Max_Ph> st{};
    int counted = 0;
    // Positions of the first and last counted reflections in list order, not a minimum and
    // maximum.
    float fwhm_sum = 0, first_pos = 0, last_pos = 0;
    std::array<float, 3> enref{};
    float s1 = 0, s2 = 0, d1 = 0, d2 = 0, st1 = 0, st2 = 0, fwhm_avg = 0, fwhm_steps = 0;
    std::array<float, 3> refni{};
    float chi2 = 0;
    bool records = false;
    // Filled by write_correlations and read by write_verdicts, so those two must run in that
    // order.
    int of_other_kind = 0;
    int irf(int ph) const { return t::Phase_Pattern(ph)[q].Irf; }
    // Decides only which phases get a row in the printed tables. The fractions test Irf alone, so
    // a phase with Contr 0 still takes part in the total.
    bool listed(int ph) const { return irf(ph) != 4 && t::Phase_Pattern(ph)[q].Contr != 0; }
};

// The phases' fractions of the observed intensity and the R-factors they
// weigh.
void intensity_fractions(Analysis &an) {
    auto &agr = lkrn_results_state::Phase_Agreement_Tables;
    const std::size_t q = an.q;
    const int nph = an.nph;
    auto irf = [&](int ph) { return an.irf(ph); };
    float &rb_avg = an.rb_avg, &rf_avg = an.rf_avg;
    auto &x = an.x;
    // The total must be complete before the second loop, which overwrites the sums it is made of.
    float total = 0.0f;
    for (int ph = 1; ph <= nph; ++ph)
        if (irf(ph) != 4)
            total += agr.Sum_Iobs[ix(ph)][q];
    for (int ph = 1; ph <= nph; ++ph) {
        if (irf(ph) == 4)
            continue;
        // A reference into the shared table: from here on Sum_Iobs holds the fraction and not the
        // sum. Sums of 300 and 100 become 0.75 and 0.25, and R-Bragg values of 4 and 8 then
        // average to 5.
        float &s = agr.Sum_Iobs[ix(ph)][q];
        s = ratio(s, total);
        x[ix(ph)] = s;
        rb_avg += s * agr.R_Bragg[ix(ph)][q];
        rf_avg += s * agr.RF[ix(ph)][q];
    }
}

// The fixed seed: eight zeros. The shell's own seeding reads a leading zero
// as a request for a clock seed, which would change the expected R-factors
// from run to run.
void seed_random_deviates() {
    const std::array<int, 8> seed{};
    rt::random_seed(seed);
}

// The residuals counting statistics alone would give, from Poisson deviates
// of the observed points outside the excluded regions, and Yobs - Ycal summed
// over the pattern's four quarters.
void expected_residuals(Analysis &an) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = an.q;
    const int pattern = an.pattern, npts = an.npts, maxreflx = an.maxreflx;
    auto &region = an.region;
    // One element more than there are points, so that it can be indexed by the 1-based point
    // number; element 0 is unused.
    std::vector<char> excluded(static_cast<std::size_t>(std::max(npts, 0)) + 1, 0);
    for (int r = 0; r < t::Nex[q] && r < t::Max_Excluded_Regions; ++r) {
        const auto span = lkrn_excluded_points::Excluded_Points(
            pattern, npts, t::Excluded_Low[q][static_cast<std::size_t>(r)],
            t::Excluded_High[q][static_cast<std::size_t>(r)]);
        // The located range must lie within 0 to npts, as the index is not checked here. A range
        // whose last point precedes its first marks nothing.
        for (int i = span.first; i <= span.last; ++i)
            excluded[static_cast<std::size_t>(i)] = 1;
    }
    float noise = 0.0f;
    const int quarter = npts / 4;
    for (int i = 1; i <= npts; ++i) {
        // KR packs a first and a last reflection as first + last * maxreflx. A value of 0 means no
        // reflection, and maxreflx itself decodes to first 0, last 1; both kinds of point are left
        // out.
        const int kr = pa.KR(ix(i), q);
        if (kr == 0 || kr == maxreflx || excluded[static_cast<std::size_t>(i)])
            continue;
        const float y = pa.Y(ix(i), q), yc = pa.YC(ix(i), q), var = pa.VAR(ix(i), q);
        // Without a variance the point has no counting statistics, and an
        // infinite mean would never return from the deviate.
        if (!(var > 0.0f))
            continue;
        // Scales the intensity to the count that has the same relative error. For y = 200 and
        // variance 50, c = 4 and the mean is 800; its deviation of 28.3 divided by 4 is 7.07, the
        // square root of 50.
        float c = y / var;
        // Also catches zero and negative intensities, for which s / c below would divide by zero
        // or change sign.
        if (c < 0.0001f)
            c = 1.0f;
        const float s =
            static_cast<float>(lkrn_random_deviates::Random_Poisson(std::max(0.0f, y * c)));
        noise += std::fabs(y - s / c);
        // The quarters split the point numbers, not the counted points, and the remainder falls to
        // the last one: 10 points give 1-2, 3-4, 5-6 and 7-10.
        const int reg = i <= quarter ? 0 : i <= 2 * quarter ? 1 : i <= 3 * quarter ? 2 : 3;
        region[static_cast<std::size_t>(reg)] += y - yc;
    }
    // The same noise sum is set against both totals, the raw one and the background-corrected one.
    an.exp_rp = 100.0f * ratio(noise, an.fac->All.SumYobs);
    an.exp_crp = 100.0f * ratio(noise, an.fac->All.SumYnet);
}

// The class of each refined parameter and how many of each class there are,
// in all and per phase.
void count_parameter_classes(Analysis &an) {
    // Must run before global_indicators, which divides by n_int. A parameter shared by several
    // phases counts once, for the phase of its first place, so the phase counts add up to the
    // totals.
    an.pl = collect_places(an.pattern, an.nph, an.npar);
    const Places &pl = an.pl;
    int &n_global = an.n_global, &n_profile = an.n_profile, &n_int = an.n_int;
    auto &st = an.st;
    for (const Param_Info &p : pl.info) {
        if (p.places == 0)
            continue;
        // Global parameters carry phase 0, which has no entry in st, so they are counted only in
        // the total.
        if (p.cls == Global)
            ++n_global;
        else if (p.cls == Profile || p.cls == Kvector) {
            ++n_profile;
            ++st[ix(p.phase)].nprof;
        } else if (p.cls == Intensity) {
            ++n_int;
            ++st[ix(p.phase)].nint;
        }
    }
}

// The reflections outside the excluded regions, their widths and the
// effective number of each (x over the weighted neighbours within p FWHM).
void effective_reflections(Analysis &an) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = an.q;
    const int pattern = an.pattern, nph = an.nph, npts = an.npts, maxreflx = an.maxreflx;
    const auto &x = an.x;
    auto &st = an.st;
    int &counted = an.counted;
    float &fwhm_sum = an.fwhm_sum, &first_pos = an.first_pos, &last_pos = an.last_pos;
    auto &enref = an.enref;
    // The length of the pattern's reflection list, which leaves out the phases flagged as
    // excluded.
    int nref = 0;
    for (int ph = 1; ph <= nph; ++ph)
        if (!lkrn_codewords::Phase_Excluded[ix(ph)])
            nref += lkrn_reflection_tables::phase_in_pattern(ph, pattern).NREF_PH;
    const float width = t::Wdt[q];
    for (int k = 1; k <= nref; ++k) {
        const Reflection_View v = reflection(k, pattern);
        if (!v.counted_kind)
            continue;
        bool skip = false;
        for (int r = 0; r < t::Nex[q] && r < t::Max_Excluded_Regions; ++r) {
            // Drops a reflection whose range of Wdt times its FWHM touches an excluded region.
            // With Wdt = 4, FWHM = 0.1 and a region from 30 to 31, reflections from 29.6 to 31.4
            // are left out.
            const float w = width * v.fwhm;
            if (v.shifted >= t::Excluded_Low[q][static_cast<std::size_t>(r)] - w &&
                v.shifted <= t::Excluded_High[q][static_cast<std::size_t>(r)] + w)
                skip = true;
        }
        if (skip)
            continue;
        ++counted;
        Phase_Stats &ps = st[ix(v.phase)];
        ++ps.nref;
        fwhm_sum += v.fwhm;
        if (counted == 1)
            first_pos = v.position;
        last_pos = v.position;
        // Strictly less, so of several equally sharp reflections the first in the list is kept.
        if (v.fwhm < ps.min_fwhm) {
            ps.min_fwhm = v.fwhm;
            ps.min_position = v.position;
        }
        // Summed fractions of the reflections within each window: S over all phases, Ssame over
        // this reflection's own phase.
        std::array<float, 3> S{}, Ssame{};
        // A shifted peak may lie outside the measured range; the clamp then takes the nearest end
        // point. The inner maximum keeps the limits in order for an empty pattern, for which KR is
        // not read.
        const int ip = std::clamp(point_of(v.shifted, pattern, npts), 1, std::max(npts, 1));
        const int kr = npts > 0 ? pa.KR(ix(ip), q) : 0;
        // A zero maxreflx would divide by zero in the unpacking below.
        if (kr != 0 && maxreflx > 0) {
            // The reflections that reach this point: with maxreflx = 1000, kr = 12010 gives 10 to
            // 12. Only these are searched for neighbours, which avoids comparing all pairs.
            const int k1 = kr % maxreflx, k2 = kr / maxreflx;
            for (int j = std::max(k1, 1); j <= std::min(k2, nref); ++j) {
                const Reflection_View o = reflection(j, pattern);
                if (!o.counted_kind)
                    continue;
                for (std::size_t l = 0; l < 3; ++l) {
                    // The window uses the width of v, not of o, so a broad reflection can count a
                    // sharp one as neighbour without the reverse holding. When k is in the range
                    // it also counts itself.
                    const float h = Levels[l] * v.fwhm;
                    if (o.shifted < v.shifted - h || o.shifted > v.shifted + h)
                        continue;
                    S[l] += x[ix(o.phase)];
                    if (o.phase == v.phase)
                        Ssame[l] += x[ix(o.phase)];
                }
            }
        }
        for (std::size_t l = 0; l < 3; ++l) {
            // The floor of 1 keeps a contribution from exceeding x. In a single phase with x = 1 a
            // lone reflection adds 1 and one with two neighbours adds 1/3. With fraction 0.6 a
            // lone reflection adds 0.6.
            enref[l] += x[ix(v.phase)] / std::max(S[l], 1.0f);
            // Overlap with other phases is ignored here, so a phase's own number can only be equal
            // or larger than its share of the global one.
            ps.enref[l] += x[ix(v.phase)] / std::max(Ssame[l], 1.0f);
        }
    }
}

// The range of the counted reflections, the average width and the ratios of
// effective reflections to intensity parameters.
void global_indicators(Analysis &an) {
    // Needs the sums of effective_reflections and the parameter counts. With no counted
    // reflections the positions are 0 and the averages stay 0.
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t q = an.q;
    const int pattern = an.pattern, npts = an.npts, counted = an.counted;
    const float fwhm_sum = an.fwhm_sum, first_pos = an.first_pos, last_pos = an.last_pos;
    an.s1 = inverse_d(first_pos, pattern);
    an.s2 = inverse_d(last_pos, pattern);
    an.d1 = ratio(1.0f, an.s1);
    an.d2 = ratio(1.0f, an.s2);
    // sin(theta)/lambda is 1/(2d): d = 2 gives 0.25, which the report turns into Q = 4 pi * 0.25 =
    // 3.14.
    an.st1 = ratio(0.5f, an.d1);
    an.st2 = ratio(0.5f, an.d2);
    const float fwhm_avg = counted > 0 ? fwhm_sum / static_cast<float>(counted) : 0.0f;
    an.fwhm_avg = fwhm_avg;
    float &fwhm_steps = an.fwhm_steps;
    // Width in points. With an uneven step the mean step is used: FWHM 0.1 over a range of 20 in
    // 1001 points gives 0.1 * 1000 / 20 = 5. Fewer than two points leave it 0.
    if (t::Constant_Step[q] == 1)
        fwhm_steps = ratio(fwhm_avg, t::Step[q]);
    else if (npts > 1)
        fwhm_steps =
            ratio(fwhm_avg * static_cast<float>(npts - 1), pa.TXV(ix(npts), q) - pa.TXV(0, q));

    // With no intensity parameters the divisor is 1, so the ratio equals the effective number
    // itself.
    for (std::size_t l = 0; l < 3; ++l)
        an.refni[l] = an.enref[l] / static_cast<float>(std::max(an.n_int, 1));
}

// Only formats what the earlier steps computed; apart from the totals and the Rp ratio nothing is
// worked out here.
void write_global_indicators(const Analysis &an) {
    const auto &fac = *an.fac;
    const int pattern = an.pattern, counted = an.counted;
    const int n_global = an.n_global, n_profile = an.n_profile, n_int = an.n_int;
    const float first_pos = an.first_pos, last_pos = an.last_pos, s1 = an.s1, s2 = an.s2,
                d1 = an.d1, d2 = an.d2, st1 = an.st1, st2 = an.st2, fwhm_avg = an.fwhm_avg,
                fwhm_steps = an.fwhm_steps, exp_rp = an.exp_rp, exp_crp = an.exp_crp,
                rb_avg = an.rb_avg, rf_avg = an.rf_avg, chi2 = an.chi2;
    const bool records = an.records;
    const auto &region = an.region;
    const auto &enref = an.enref;
    const auto &refni = an.refni;
    write("(/,/,a)", {"       ----------------------------------------------------"});
    write("(a,i2,a)", {"       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", pattern, "   -"});
    write("(a,/,/)", {"       ----------------------------------------------------"});
    write("(a,/)", {" => GLOBAL INDICATORS:"});
    write("(a)", {"    The first and last reflections appears at:"});
    write("(a,2f14.3)",
          {"    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", first_pos, last_pos});
    write("(a,2f10.4)", {"    s (angstroms-1) => ", s1, s2});
    write("(a,2f10.4)", {"    D (angstroms  ) => ", d1, d2});
    write("(a,2f10.4)", {"    sin(theta/lamb) => ", st1, st2});
    write("(a,2f10.4,/)", {"    Q (angstroms-1) => ", 12.566371f * st1, 12.566371f * st2});
    write("(2(a,f8.4))", {"    The average FWHM is: ", fwhm_avg, "  Fwhm(av)/step = ", fwhm_steps});
    write("(/,a,4f11.2,a,/,a,f11.2,/)",
          {" => Sum(Yiobs-Yical): ", region[0], region[1], region[2], region[3], " <- Four regions",
           "            Total ->  ", region[0] + region[1] + region[2] + region[3]});
    write("(a,f8.2,a,f8.2)",
          {"  Expected Rp (background uncorrected): ", exp_rp, " Observed-> ", fac.All.Rp});
    write("(a,f8.2,a,f8.2)",
          {"  Expected cRp(background   corrected): ", exp_crp, " Observed-> ", fac.All.Rp_Conv});
    const float rp_ratio = ratio(fac.All.Rp, exp_rp);
    write("(a,f8.2)", {"  -> Ratio Rp/Exp=cRp/cExp: ", rp_ratio});
    write("(a,f8.2)", {"  Weighted Average Bragg R-factor: ", rb_avg});
    write("(a,f8.2)", {"  Weighted Average      RF-factor: ", rf_avg});
    write("(a,f8.2,/)", {"  Reduced Chi-square : ", chi2});
    write("(a,i6)", {" => Total number of \"independent\" reflections: ", counted});
    write("(a,/,3(a,f6.1,/))", {"    Effective number (account for resolution) of reflections: ",
                                "                      at level p=1.00  :", enref[0],
                                "                      at level p=0.50  :", enref[1],
                                "                      at level p=0.25  :", enref[2]});
    write("(a,/,a,/,a,/,/,a,/,/,a,/)",
          {"    A reflection contributes as x/(x+nearest), where \"x\"  ",
           "    is the fraction of the total area of the current phase and ",
           "   \"nearest\" is the number of adjacent reflections verifying the formula:",
           "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
           "   \"nearest\" is weighted by the corresponding \"x(s)\" "});
    write("(3(a,i6,/),a)", {" =>             Number of global  refined parameters: ", n_global,
                            "                Number of profile refined parameters: ", n_profile,
                            "    Number of intensity-affecting refined parameters: ", n_int,
                            "      (Preferred orientation belongs to this class)   "});
    // Printed in the order p = 0.25, 1, 0.5, hence the indices 2, 0, 1. The SOLV record below
    // keeps the order of Levels instead.
    write("(/,a,3(/,a,f6.1))",
          {" => (Effective Number of reflections)/(Number of intensity parameters)= refni",
           "      Ratio ( Optimistic view,p=0.25): ", refni[2],
           "      Ratio (Pessimistic view,p=1.00): ", refni[0],
           "      Ratio (   Eclectic view,p=0.50): ", refni[1]});
    if (records) {
        rt::write_unit(Records, "(a,2f8.3)", {"EXRP ", exp_rp, rp_ratio});
        rt::write_unit(Records, "(a,i5,3f8.2)", {"REFL ", counted, enref[0], enref[1], enref[2]});
        rt::write_unit(Records, "(a,3i5)", {"REFP ", n_global, n_profile, n_int});
        rt::write_unit(Records, "(a,3f8.2)", {"SOLV ", refni[0], refni[1], refni[2]});
    }
}

// The sharpest reflection of each phase, its resolution in Q and the
// phase's share of intensity, parameters and effective reflections.
void write_phase_indicators(const Analysis &an) {
    const std::size_t q = an.q;
    const int pattern = an.pattern, nph = an.nph;
    const auto &st = an.st;
    const auto &x = an.x;
    write("(/,a,/)", {" => PHASE DEPENDENT INDICATORS:"});
    write("(a)", {" => Positions and FWHM of the sharpest reflection"});
    write("(/,a,/)", {"     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)"});
    const float lambda1 = t::Lambda[q][0];
    const float dtt1 = t::Dtt1_Effective[q];
    for (int ph = 1; ph <= nph; ++ph) {
        if (!an.listed(ph))
            continue;
        const Phase_Stats &ps = st[ix(ph)];
        const float P = ps.min_position, H = ps.min_fwhm;
        float Q = 0, DQ = 0, dd = 0;
        switch (data_kind(pattern)) {
        case 1:
            Q = 6.2831855f * ratio(dtt1, P);
            // Q goes as 1/P here and as P in the next case; either way the relative widths are
            // equal, dQ/Q = H/P.
            DQ = ratio(H * Q, P);
            dd = 100.0f * ratio(H, P);
            break;
        case 2:
            Q = 6.2831855f * ratio(P, dtt1);
            DQ = ratio(H * Q, P);
            dd = 100.0f * ratio(H, P);
            break;
        default:
            Q = 12.566371f * ratio(std::sin(0.5f * P * Deg), lambda1);
            // Derivative of Q = 4 pi sin(theta) / lambda. The constant is 2 pi * pi / 180, as H is
            // a width in 2theta in degrees. For P = 60, H = 0.1 and wavelength 1.54, Q = 4.080, DQ
            // = 0.00617 and Dd/d = 0.151 %.
            DQ = 0.1096622f * ratio(H * std::cos(0.5f * P * Deg), lambda1);
            dd = 100.0f * ratio(DQ, Q);
            break;
        }
        const float V = lkrn_results_state::Phase_Volume_Table(ph)[q].V;
        const float nsym = static_cast<float>(t::Phase_Symmetry(ph).Nsym);
        // The constant is 2 pi squared: a shell of reciprocal space at Q holds V Q^2 / (2 pi^2)
        // points per unit of Q, shared among nsym equivalents. V = 1000, nsym = 4 and Q = 2 give a
        // step of 0.0197.
        const float delta = ratio(19.739208f * nsym, V * Q * Q);
        write("(i8,2x,f9.2,f9.4,f9.4,2f9.5,f7.3)", {ph, P, H, Q, DQ, delta, dd});
    }
    write("(/,a,/,a,/)", {"   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                          " Delta is the expected step between consecutive reflections at Q"});
    write("(a)", {" Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)"});
    write("(a)", {"                                         R:p=1  R:p=1/2  R:p=1/4"});
    for (int ph = 1; ph <= nph; ++ph) {
        if (!an.listed(ph))
            continue;
        const Phase_Stats &ps = st[ix(ph)];
        // At least 1, so a phase without intensity parameters shows its effective numbers
        // unchanged.
        const float m = static_cast<float>(std::max(ps.nint, 1));
        write("(1x,i5,f8.2,3i8,3f8.2)", {ph, 100.0f * x[ix(ph)], ps.nint, ps.nprof, ps.nref,
                                         ps.enref[0], ps.enref[1], ps.enref[2]});
        write("(38x,3f8.2)", {ps.enref[0] / m, ps.enref[1] / m, ps.enref[2] / m});
    }
    write("(7(a,/))", {"  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                       " Nintdp: Number of intensity-affecting refined parameters",
                       " Nprofp: Number of profile refined parameters",
                       "   Nref: Number \"independent\" contributing reflections",
                       "  Enref: Effective Number of reflections for each p-value",
                       "R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" "});
}

// The degrees of freedom and the sigma multipliers of Berar, Pawley and Scott.
void write_standard_deviations(const Analysis &an) {
    auto &agr = lkrn_results_state::Phase_Agreement_Tables;
    const auto &fac = *an.fac;
    const std::size_t q = an.q;
    const int nph = an.nph, n_global = an.n_global, n_profile = an.n_profile, n_int = an.n_int;
    const float chi2 = an.chi2, fwhm_steps = an.fwhm_steps;
    const bool records = an.records;
    const auto &st = an.st;
    const auto &enref = an.enref;
    write("(/,a,/)", {" => ANALYSIS OF STANDARD DEVIATIONS"});
    // The conversion to int drops the fraction toward zero.
    const int D = static_cast<int>(fac.Bragg.Residual + static_cast<float>(n_global) +
                                   static_cast<float>(n_profile) - static_cast<float>(fac.Bragg.N));
    std::array<float, 3> scott{};
    for (std::size_t l = 0; l < 3; ++l)
        scott[l] =
            std::fabs(ratio(static_cast<float>(D), enref[l] - static_cast<float>(n_int)) + 1.0f);
    // Kept for the second loop over the phases, which turns the values into SCOR factors.
    std::array<std::array<float, 3>, Max_Ph> chi2_int{};
    for (int ph = 1; ph <= nph; ++ph) {
        if (!an.listed(ph))
            continue;
        const Phase_Stats &ps = st[ix(ph)];
        std::array<float, 3> f{};
        for (std::size_t l = 0; l < 3; ++l) {
            // At least one degree of freedom, so the division below is defined even when the phase
            // has more parameters than effective reflections.
            f[l] = std::max(1.0f, ps.enref[l] - static_cast<float>(ps.nint));
            chi2_int[ix(ph)][l] = agr.Chi2_Sum[ix(ph)][q] / f[l];
        }
        write("(a,i2,a,3f8.2)",
              {"    Phase: ", ph, " Degrees of freedom for p=1, 1/2, 1/4: ", f[0], f[1], f[2]});
        write("(a,a,3f8.2)", {"             ", " Chi2 based on integrated intensities: ",
                              chi2_int[ix(ph)][0], chi2_int[ix(ph)][1], chi2_int[ix(ph)][2]});
        // These values belong to the whole pattern, so the same three numbers appear under each
        // phase.
        write("(a,a,3f8.2)", {"             ", " Calculated with Scott'S FORMULA     : ", scott[0],
                              scott[1], scott[2]});
    }
    write("(/,a,/,a,/,a,/,a)", {" => Standard deviations concern the PRECISION of parameters and",
                                "    represent ACCURACY only if there is no systematic errors",
                                "    A better estimate of the accuracy of structural parameters",
                                "    is obtained multiplying sigmas by the parameter SCOR"});
    write("(a,f8.4,a)", {" -> SCOR = ", fac.Scor, " { Berar'S FORMULA}"});
    // The square root of the average width in steps: a FWHM of 9 steps gives a factor of 3.
    write("(a,f8.4,a)", {" -> SCOR = ", root(fwhm_steps), " {Pawley'S FORMULA}"});
    if (records)
        rt::write_unit(Records, "(a,f10.4)", {"SCOR ", fac.Scor});
    write("(a)", {" -> Application of modified Scott'S FORMULA"});
    for (int ph = 1; ph <= nph; ++ph) {
        if (!an.listed(ph))
            continue;
        std::array<float, 3> sc{};
        // The factor is the root of the integrated chi-square over the profile one: 8 against 2
        // gives 2. A zero chi2 gives 0.
        for (std::size_t l = 0; l < 3; ++l)
            sc[l] = root(ratio(chi2_int[ix(ph)][l], chi2));
        write("(a,3f8.4)", {"    SCOR(p=1,1/2,1/4) = ", sc[0], sc[1], sc[2]});
        if (records)
            // One digit would print phases 10-16 as "*".
            rt::write_unit(Records, ph < 10 ? "(a,i1,2x,3f8.2)" : "(a,i2,2x,3f8.2)",
                           {"SCOR", ph, sc[0], sc[1], sc[2]});
    }
    write("(a,3f8.4)", {"    SCOR(expected Si) = ", root(ratio(scott[0], chi2)),
                        root(ratio(scott[1], chi2)), root(ratio(scott[2], chi2))});
    write("(a,/,a)", {"   Warning! Do not take into account Scott'S SCOR",
                      "            These indicators are under test...."});
}

// Parameters named in more than one place, and those whose places are of
// different classes.
void write_correlations(Analysis &an) {
    const Places &pl = an.pl;
    // The one result this step passes on, which is why it takes the Analysis as non-const.
    int &of_other_kind = an.of_other_kind;
    write("(/,a,/)", {" => ANALYSIS OF CORRELATED PARAMETERS "});
    int shared = 0;
    for (std::size_t n = 0; n < pl.info.size(); ++n) {
        const Param_Info &p = pl.info[n];
        if (p.places > 1) {
            ++shared;
            write("(a,i4,a,i4,a)", {"  -> The parameter: ", static_cast<int>(n + 1), " appears",
                                    p.places, " times"});
        }
    }
    write("(a,i4,/)", {"  -> The number of correlated parameters is :", shared});
    for (std::size_t n = 0; n < pl.info.size(); ++n)
        if (pl.info[n].distinct > 0) {
            // Counts parameters, not places: one parameter with several clashing places adds 1.
            ++of_other_kind;
            write("(a,i4,a)", {" => WARNING!!!  Parameter: ", static_cast<int>(n + 1),
                               " -> correlation of distinct kind"});
        }
}

// The warnings on chi-square, orientation and solvability, and the overall
// verdict.
void write_verdicts(const Analysis &an) {
    const std::size_t q = an.q;
    const float chi2 = an.chi2, rb_avg = an.rb_avg;
    const int of_other_kind = an.of_other_kind;
    const Places &pl = an.pl;
    const auto &refni = an.refni;
    // A single parameter shared across classes already reaches the limit of 4 that triggers the
    // strongest message.
    int counter = 4 * of_other_kind;
    const char *grade = nullptr;
    const char *remark = nullptr;
    if (chi2 < 0.9f) {
        write("(a,/,a,/,a,/,a)",
              {" => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
               "  of the data are not correct and/or you are using an excessive",
               "  number of parameters"});
        ++counter;
    }
    if (pl.preferred_orientation && std::abs(t::Job[q]) == 1) {
        write("(a,/,a)",
              {" => WARNING!:", "  Are you really dealing with a preferred orientation problem?"});
        ++counter;
    }
    // Above 10 neither grade nor remark is set, so no closing judgement on quality follows. Only
    // the case with a high R-Bragg adds to the counter.
    if (chi2 > 10.0f) {
        if (rb_avg < 8.0f) {
            write(
                "(a,/,a,/,a)",
                {" => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
                 "  the residuals are dominated by systematic errors in profile."});
            if (rb_avg > 5.0f)
                write("(a)", {"  Try to improve the peak shape model!"});
        } else {
            write("(a,/,a,/,a)",
                  {" => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
                   "  the model should be improved  "});
            ++counter;
        }
    } else if (rb_avg < 5.0f) {
        grade = chi2 < 3.0f ? "A" : chi2 > 3.0f ? "B" : "C";
    } else if (rb_avg < 8.0f) {
        // An average R-Bragg from 5 to below 8 gives this grade whatever the chi-square, up to the
        // limit of 10.
        grade = "C";
    } else if (rb_avg < 15.0f) {
        remark = chi2 < 3.0f ? "L" : "N";
    } else {
        remark = "N";
    }
    // Index 1 is p = 0.5, the value printed as the eclectic view.
    if (refni[1] < 4.0f) {
        write("(a,/,a)",
              {" => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint",
               "  your intensity-affecting parameters could be rather inaccurate !"});
        ++counter;
    }
    // Counts of 2 and 3 fall between the two branches and print no closing line; the individual
    // warnings have already been written.
    if (counter >= 4) {
        write("(a)", {" => Please, check carefully what are you doing!"});
    } else if (counter <= 1) {
        // A std::string must not be built from a null pointer, and at most one of grade and remark
        // is set.
        const std::string g = grade ? grade : "";
        if (g == "C")
            write("(a)", {" => Your refinement could still be improved!"});
        else if (g == "B")
            write("(a)", {" => Your refinement seems to be rather good!"});
        else if (g == "A" && counter == 0)
            write("(a)", {" => Your refinement seems to be very good!"});
        const std::string r = remark ? remark : "";
        if (r == "N")
            write("(a,/,a)", {" => Your Chi-square is NOT HIGH but the model could be improved",
                              "    if the statistic is good enough!"});
        else if (r == "L")
            write("(a,/,a)", {" => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                              "    a bad structural model and/or a rather poor statistic"});
    }
}

} // namespace

// The calls below depend on each other's results, so their order must be kept. The pattern number
// is 1-based and must be valid, as it indexes the tables unchecked.
void Analyse_Refinement(int pattern) {
    Analysis an;
    an.pattern = pattern;
    an.q = ix(pattern);
    // Keeps each loop over phases within the arrays of Max_Ph elements.
    an.nph = std::clamp(t::Nph, 0, Max_Ph);
    an.npar = lkrn_run_globals::Refined_Parameter_Count;
    // A pointer to the shared entry, not a copy; the steps dereference it without a test, so it
    // must be set before the first of them.
    an.fac = &lkrn_agreement_factors::agreement_of(pattern);
    an.maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    an.npts = lkrn_run_dimensions::Run_Dimensions.NPTS[an.q];
    an.chi2 = an.fac->Bragg.Chi2;
    an.records = t::Rpa > 0;
    // Comes first because effective_reflections weighs each reflection by these fractions.
    intensity_fractions(an);
    // Stays directly before expected_residuals, the step that draws the deviates, so that equal
    // input gives equal expected R-factors.
    seed_random_deviates();
    expected_residuals(an);
    count_parameter_classes(an);
    effective_reflections(an);
    global_indicators(an);
    write_global_indicators(an);
    write_phase_indicators(an);
    write_standard_deviations(an);
    write_correlations(an);
    write_verdicts(an);
}

} // namespace lkrn_refinement_analysis
