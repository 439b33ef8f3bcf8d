/*
 * Finds, for each point of a pattern, the first and last reflection whose peak range reaches it,
 * and stores the pair in KR as first + MaxREFLX * last. The reflections are sorted first when
 * there are several phases; each peak is then shifted, widened and turned into a run of point
 * indices. Excluded regions are blanked after that, one range start is lowered, and the pairs are
 * packed. The checks at the end stop the run on too much overlap, on no reflections at all, or on
 * refined parameters that cannot be used. first_of and last_of are shared with the point listing
 * and hold one pattern at a time.
 */
#include "engine/profiles/order_reflections.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/excluded_points.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/sort_reflections.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"
#include "engine/profiles/tof_peak_span.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_order_reflections {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
using lkrn_model_slots::Phase_Slot;
constexpr int Listing_Unit = 7;

// first and last contributing reflection per point (index i - 1), kept for the
// run so that a reordering every cycle allocates nothing.
std::vector<int> first_of, last_of;

// Point index of x: by the constant step (integer part of the rounded value,
// kept inside int range), else by its place in the x values.
int point_of(float x, int pattern, int npts) {
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    if (t::Constant_Step(pattern) == 1) {
        // The 1.5 is 1 for the 1-based index plus 0.5 for rounding. With Thmin 10 and Step 0.1, x
        // = 10.27 gives 2.7 + 1.5 = 4.2, so point 4, which lies at 10.3.
        float v = (x - t::Thmin(pattern)) / t::Step(pattern) + 1.5f;
        // Written as a negation so that a NaN also lands here. Converting a NaN or a value outside
        // int range to int would be undefined.
        if (!(v > -1.0e9f))
            v = -1.0e9f;
        v = std::min(v, 1.0e9f);
        return static_cast<int>(v);
    }
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    const std::size_t rows = txv.extent(0);
    // Each pattern is one contiguous column of TXV, so column q starts rows * q values in.
    return lkrn_math_general::locate_r(std::span<const float>(txv.data() + rows * q, rows), npts,
                                       x);
}

// Whether the peak range [lo, hi] lies wholly below the first point or above the last:
// on a constant step past the half step that rounds to an end point.
bool beyond_points(float lo, float hi, int pattern, int npts) {
    // With Thmin 10 and Step 0.1, a range ending at 9.94 gives index 0 and is beyond, while one
    // ending at 9.96 still rounds to point 1.
    if (t::Constant_Step(pattern) == 1)
        return point_of(hi, pattern, npts) < 1 || point_of(lo, pattern, npts) > npts;
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    // The negated comparisons make a NaN limit count as beyond the points.
    return !(hi >= txv(0, q)) || !(lo <= txv(static_cast<std::size_t>(npts - 1), q));
}

void list_reflections(int pattern, int nref) {
    const auto &r = lkrn_work_arrays::Reflection_Arrays;
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    for (int k = 1; k <= nref; ++k) {
        const std::size_t n = static_cast<std::size_t>(k - 1);
        const auto u = lkrn_packed_hkl::Unpack_Hkl(r.IREFS(n, q));
        const bool with_k =
            u.phase >= 1 && u.phase <= t::Max_Phases && t::Phase_Header(u.phase).Nvk != 0;
        // The header is repeated every 100 rows and takes its columns from the reflection that
        // opens the block, so rows of another phase below it may have the IVK column when the
        // header does not, or the reverse.
        if ((k - 1) % 100 == 0) {
            lkrn_runtime::write_unit(
                Listing_Unit, "(a)",
                {with_k ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                        : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   "});
            lkrn_runtime::write_unit(Listing_Unit, "(a)", {""});
        }
        lkrn_runtime::OutList items{k, u.component, u.h, u.k, u.l};
        if (with_k)
            items.add(r.IHKL(n, q));
        items.add(u.phase);
        for (std::size_t c = 0; c < 6; ++c)
            items.add(r.REFS(n, c, q));
        lkrn_runtime::write_unit(Listing_Unit,
                                 with_k ? "(1x,2i4,3x,4i4,i8,6f12.3)" : "(1x,2i4,3x,3i4,i6,6f12.3)",
                                 items);
    }
    lkrn_runtime::flush_unit(Listing_Unit);
}

constexpr std::string_view point_labels[] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ",
                                             "  S-value "};
// A unit code outside 0..4 keeps the label of the pattern listed before, in this run.
std::string_view point_label = point_labels[0];
void reset_point_label() {
    point_label = point_labels[0];
}
// Registered during static initialisation for its side effect; the bool itself is not read. The
// reset keeps a label from one run out of the next.
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset(reset_point_label);

// Reads first_of and last_of as the last two columns, so it has to run while they still hold this
// pattern. An excluded point shows as 0 and 1.
void list_points(int pattern, int npts) {
    const auto &labels = point_labels;
    std::string_view &label = point_label;
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    if (t::Uni(pattern) >= 0 && t::Uni(pattern) <= 4)
        label = labels[t::Uni(pattern)];
    if (t::Constant_Step(pattern) == 1)
        lkrn_runtime::write_unit(Listing_Unit, "(/,a,f15.6,a,f15.6,a,f11.6,a,a10)",
                                 {" Pattern from ", t::Thmin(pattern), " to", t::Thmax(pattern),
                                  " in steps of ", t::Step(pattern), " ", label});
    else
        lkrn_runtime::write_unit(
            Listing_Unit, "(/,a,f15.6,a,f15.6,a,1x,a10)",
            {"Pattern from ", t::Thmin(pattern), " to ", t::Thmax(pattern), " in", label});
    std::string head = "   ";
    head += label;
    head += "       Ytotal         Backg         Ynet      Variance  K11  K21";
    lkrn_runtime::write_unit(Listing_Unit, "(a)", {head});
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 1; i <= npts; ++i) {
        const std::size_t ii = static_cast<std::size_t>(i - 1);
        const float b = lkrn_profile_background::Background_At_Point(i, pattern);
        lkrn_runtime::write_unit(Listing_Unit, "(1x,f12.3,3f14.2,f12.3,2i5)",
                                 {pa.TXV(ii, q), pa.Y(ii, q), b, pa.Y(ii, q) - b, pa.VAR(ii, q),
                                  first_of[ii], last_of[ii]});
    }
    lkrn_runtime::flush_unit(Listing_Unit);
}

[[noreturn]] void stop(std::string_view text) {
    lkrn_front_end::Stop_Warning(text, 1);
    // Ends the call even if Stop_Warning returns, as [[noreturn]] requires.
    throw lkrn_runtime::Program_Stop(std::string(text), 1);
}

} // namespace

void Order_Reflections(int pattern, int npts) {
    const auto &dims = lkrn_run_dimensions::Run_Dimensions;
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    auto &r = lkrn_work_arrays::Reflection_Arrays;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    int nref = 0;
    for (int ph = 1; ph <= t::Nph; ++ph)
        nref += lkrn_reflection_tables::phase_in_pattern(ph, pattern).NREF_PH;
    lkrn_front_end::Write_Message_Value(
        " Ordering reflections contributing to each point for pattern:", pattern, 0.0f, 1);
    // The ranges below are runs of reflection numbers, so they are tight only if neighbouring
    // numbers are neighbouring positions. A single phase's list is used in the order it already
    // has. Sorting comes before the listing so that the numbers printed there match those in the
    // point listing.
    if (t::Nph > 1)
        lkrn_sort_reflections::Sort_Reflections(pattern, dims.MaxREFLX,
                                                lkrn_sort_reflections::All_Phases);
    if (t::Ls3(pattern) != 0)
        list_reflections(pattern, nref);

    // A negative npts would turn into a huge unsigned size. The vectors grow but do not shrink, so
    // just the first np entries belong to this pattern.
    const std::size_t np = static_cast<std::size_t>(std::max(npts, 0));
    if (first_of.size() < np) {
        first_of.resize(np);
        last_of.resize(np);
    }
    std::fill(first_of.begin(), first_of.begin() + static_cast<std::ptrdiff_t>(np), 0);
    std::fill(last_of.begin(), last_of.begin() + static_cast<std::ptrdiff_t>(np), 0);

    const float wdt = t::Wdt(pattern);
    const float zero = t::Pattern_Globals.value(pattern, Pattern_Slot::Zero);
    const float sycos = t::Pattern_Globals.value(pattern, Pattern_Slot::SyCos);
    const float sysin = t::Pattern_Globals.value(pattern, Pattern_Slot::SySin);
    const float quadratic = t::Dtt2_Effective(pattern);
    for (int k = 1; k <= nref; ++k) {
        const std::size_t n = static_cast<std::size_t>(k - 1);
        const int ph = lkrn_packed_hkl::Unpack_Hkl(r.IREFS(n, q)).phase;
        // Keeps the table lookups in bounds when the packed code holds a phase number outside the
        // table.
        const int ph_c = std::clamp(ph, 1, t::Max_Phases);
        const int npr = lkrn_reflection_tables::phase_in_pattern(ph_c, pattern).Npr;
        const float H = r.REFS(n, 0, q);
        // A width below 0: a peak carried beyond the angles of the generation reaches no point.
        if (t::Uni(pattern) == 0 && H < 0.0f)
            continue;
        // The reach is wdt widths on each side: wdt 8 and H 0.1 cover 0.8 either way. Profile 11
        // has a width of its own for the right side.
        float left = wdt * H;
        float right = npr == 11 ? wdt * r.HALFL(n, q) : left;
        float x = r.REFS(n, 1, q);
        float s;
        if (t::Uni(pattern) == 1) {
            // Where the point sum places and reaches the peak.
            const auto span = lkrn_tof_peak_span::Tof_Peak_Span(pattern, k, npr);
            x = span.centre;
            left = span.left;
            right = span.right;
            // No shift is added, because the span's centre is already where the point sum places
            // the peak.
            s = 0.0f;
        } else if (t::Uni(pattern) == 2) {
            const float d = r.REFS(n, 3, q);
            s = zero + quadratic / (d * d);
        } else {
            auto &pt = t::Phase_Param_Table;
            // Half of 2theta, in radians. The shift adds pattern and phase parts of each term: at
            // 2theta = 60 both sin(2theta) and cos(theta) are 0.866, so sums of 0.02, 0.01 and
            // -0.03 give about 0.003 degrees.
            const float th = x * 0.5f * 0.017453292f;
            s = (zero + pt.value(ph_c, Phase_Slot::Zero_ph, pattern)) +
                (sysin + pt.value(ph_c, Phase_Slot::SySin_ph, pattern)) * std::sin(2.0f * th) +
                (sycos + pt.value(ph_c, Phase_Slot::SyCos_ph, pattern)) * std::cos(th);
        }
        const float lo = x - left + s, hi = x + right + s;
        // A peak range wholly beyond either end of the points reaches none of them: kept at
        // the end point, the margin of reflections generated below a time-of-flight range
        // piled onto the first point, to the overlap limit.
        if (beyond_points(lo, hi, pattern, npts))
            continue;
        int i1 = point_of(lo, pattern, npts), i2 = point_of(hi, pattern, npts);
        // The range overlaps the points here, so clamping trims just the part that hangs over an
        // end. If i2 still falls below i1, the loop does nothing.
        i1 = std::min(std::max(i1, 1), npts);
        i2 = std::min(i2, npts);
        for (int i = i1; i <= i2; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i - 1);
            // k rises through the loop, so the last write leaves the highest number while first_of
            // keeps the lowest. If reflections 3 and 5 reach a point and 4 does not, the pair is
            // still 3 and 5, and 4 lies within it.
            last_of[ii] = k;
            if (first_of[ii] == 0)
                first_of[ii] = k;
        }
    }

    // Every region, in whatever order the control file lists them.
    for (int e = 0; e < t::Nex(pattern) && e < t::Max_Excluded_Regions; ++e) {
        const auto span = lkrn_excluded_points::Excluded_Points(
            pattern, npts, t::Excluded_Low(pattern)[static_cast<std::size_t>(e)],
            t::Excluded_High(pattern)[static_cast<std::size_t>(e)]);
        for (int i = span.first; i <= span.last; ++i) {
            // The pair 0 and 1 packs to exactly MaxREFLX, which sets an excluded point apart from
            // an uncovered one, whose KR is 0. This has to follow the reflection loop, which would
            // otherwise fill the points again.
            first_of[static_cast<std::size_t>(i - 1)] = 0;
            last_of[static_cast<std::size_t>(i - 1)] = 1;
        }
    }

    // The lowest point whose first is above the lowest reflection that reaches a point
    // starts at that reflection: the overlap slots of the profile pass stay apart from
    // there on. Reflections that reach no point are not counted into its range.
    int lowest = 0;
    for (std::size_t i = 0; i < np; ++i)
        if (first_of[i] > 0 && (lowest == 0 || first_of[i] < lowest))
            lowest = first_of[i];
    for (std::size_t i = 0; i < np; ++i)
        if (first_of[i] > std::max(lowest, 1)) {
            // First numbers 1, 1, 2, 3 become 1, 1, 1, 3: one point is changed and the search
            // ends. It must happen before packing, and the overlap check then counts the longer
            // range.
            first_of[i] = lowest;
            break;
        }

    // With MaxREFLX 1000, reflections 3 to 7 are stored as 7003. The remainder by MaxREFLX gives
    // back the first number and the quotient the last, as long as the first is below MaxREFLX.
    for (std::size_t i = 0; i < np; ++i)
        pa.KR(i, q) = first_of[i] + dims.MaxREFLX * last_of[i];
    // The axial-asymmetry set-ups of every peak that reaches one point stay
    // in store through the point pass.
    int widest = 0;
    // A range of 3 to 7 counts as 5 peaks; uncovered and excluded points, whose first is 0, are
    // passed over.
    for (std::size_t i = 0; i < np; ++i)
        if (first_of[i] > 0)
            widest = std::max(widest, last_of[i] - first_of[i] + 1);
    lkrn_powderprofiles_finger::Reserve_Peak_Setups(widest);

    // Printed ahead of the checks below, so the listing is already written when one of them stops
    // the run.
    if (t::Ls2(pattern) == 1)
        list_points(pattern, npts);

    for (std::size_t i = 0; i < np; ++i) {
        // Overlap slots are reflection numbers modulo MaxOVERL, so a point may span at most
        // MaxOVERL numbers. With a limit of 4, reflections 3 to 6 fit, but 3 to 7 would put 3 and
        // 7 in the same slot. The first point over the limit is reported and ends the run.
        if (last_of[i] - first_of[i] < dims.MaxOVERL)
            continue;
        lkrn_front_end::Write_Message(" Excessive peak overlap! (see *.OUT)");
        lkrn_runtime::write_unit(Listing_Unit, "(a,i3)",
                                 {" => Excessive peak overlap for pattern ", pattern});
        lkrn_runtime::write_unit(Listing_Unit, "(a,i5,a,i5,a)",
                                 {"    at the ", static_cast<int>(i + 1), "th step there are ",
                                  last_of[i] - first_of[i] + 1, " reflections"});
        lkrn_runtime::write_unit(Listing_Unit, "(a)", {" => Solutions: "});
        lkrn_runtime::write_unit(Listing_Unit, "(a,f8.3)",
                                 {"    Decrease the value of *WDT* which is now ", wdt});
        lkrn_runtime::write_unit(Listing_Unit, "(a)",
                                 {"    Perhaps the FWHM parameters give too broad peaks"});
        lkrn_runtime::write_unit(Listing_Unit, "(a)",
                                 {"    Change the starting values of FWHM parameters!"});
        lkrn_runtime::write_unit(Listing_Unit, "(a)",
                                 {"    The maximun allowed number of reflections contributing"});
        lkrn_runtime::write_unit(Listing_Unit, "(a,i6)",
                                 {"    to a single point is: ", dims.MaxOVERL});
        stop(" Excessive peak overlap");
    }

    // np stands for "none found", which also covers a pattern without points. Both 0 and the
    // excluded value MaxREFLX are skipped; a covered point cannot equal either, since its first
    // number is at least 1.
    std::size_t first_point = np;
    for (std::size_t i = 0; i < np; ++i)
        if (pa.KR(i, q) != 0 && pa.KR(i, q) != dims.MaxREFLX) {
            first_point = i;
            break;
        }
    if (first_point == np)
        stop(" NO REFLECTIONS FOUND -> Check your input data");

    if (t::Uni(pattern) == 0) {
        const int k = first_of[first_point];
        const bool asy_refined = t::Phase_Param_Table.number(1, Phase_Slot::Asym1, pattern) > 0;
        // The first covered point supplies the reflection compared with AsyLim. If that one
        // already lies at or above the limit while the first asymmetry parameter of phase 1 is
        // refined, the run stops.
        if (k >= 1 && r.REFS(static_cast<std::size_t>(k - 1), 1, q) >= t::AsyLim(pattern) &&
            asy_refined) {
            lkrn_runtime::write_unit(Listing_Unit, "(a)",
                                     {" => Asymmetry parameters usage invalid !!"});
            lkrn_front_end::Write_Message(
                " Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
            stop(" Asymmetry parameters usage invalid !!");
        }
    }

    for (int ph = 1; ph <= t::Nph; ++ph) {
        auto &pt = t::Phase_Param_Table;
        // A parameter number above 0 marks the value as refined. The stop needs Or2 refined with
        // both Or1 and Or2 starting at 0 within 1e-7; a nonzero start for either one passes.
        const bool pref2_refined = t::Phase_Param_Table.number(ph, Phase_Slot::Or2, pattern) > 0;
        if (std::fabs(pt.value(ph, Phase_Slot::Or1, pattern)) <= 1e-7f &&
            std::fabs(pt.value(ph, Phase_Slot::Or2, pattern)) <= 1e-7f && pref2_refined) {
            lkrn_runtime::write_unit(Listing_Unit, "(a)",
                                     {" => Preferred orientation usage invalid !!"});
            lkrn_front_end::Write_Message(" Preferred orientation usage invalid !!");
            stop(" Preferred orientation usage invalid !!");
        }
    }
}

} // namespace lkrn_order_reflections
