/*
 * Scales the engine's point tables to plot ranges and draws observed, calculated and difference
 * curves, one band of the pane per plotted pattern. Plot_Cycle drives a run: Scale_Plot_Data fills
 * the ranges, Set_Plot_Area prepares the pane, and Draw_Pattern_Plot paints into a bitmap that is
 * then put on the pane. Plot_State holds the ranges of the selected pattern only; pattern_ranges
 * holds those of every plotted one, and the two are synchronised before a drawing or a change of
 * selection. The current plot area and units are shared state of the graphics library, so whatever
 * changes them for another band must end with select_current_band, on which the window's zoom
 * relies.
 */
#include "gui-engine/live_plot.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "gui-engine/gui_roles.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_live_plot {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace w = lkrn_winteracter;
using lkrn_gui_roles::Plot_Pane;

// Colours carry red in the lowest byte and blue in the third: 255 is 0x0000FF, 16711680 is
// 0xFF0000 and 32768 is 0x008000.
constexpr int Red = 255, Blue = 16711680, Green = 32768, Black = 0, White = 0xFFFFFF;
constexpr int Observed_Marker = 1;
// Starting value of the searches for minimum and maximum. A range still at it after the search had
// no point, which widen_empty_ranges tests for.
constexpr float Huge = 1e10f;
// Advance of an average character of the kit's font over its height.
constexpr float Char_Width_Ratio = 0.6f;
// The height of the plot's numbers and captions, at the least.
constexpr float Least_Text_Pixels = 11.0f;
using Phase_Slot = lkrn_model_slots::Phase_Slot;
using Pattern_Slot = lkrn_model_slots::Pattern_Slot;

// Curves of the drawing, grown to the largest pattern and reused.
std::vector<float> calc, diff;

// The columns of one pattern in the engine's point arrays, not copies: p counts from 1 and q = p -
// 1 is the array column. The pointers hold only while those arrays stay allocated as they are.
// With n = 0 they may be null, so the number of points has to be checked before an element is
// read.
struct Pattern_View {
    int p = 1;
    std::size_t q = 0;
    int n = 0;
    const float *x = nullptr, *y = nullptr, *yc = nullptr;
};

Pattern_View view(int pattern) {
    Pattern_View v;
    v.p = std::clamp(pattern, 1, t::Max_Patterns);
    v.q = static_cast<std::size_t>(v.p - 1);
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // Before the arrays are allocated, or when they have no column for this pattern, the view
    // stays empty, and callers then scale and draw with no points.
    if (!pa.TXV.allocated() || !pa.Y.allocated() || !pa.YC.allocated() || pa.TXV.extent(1) <= v.q)
        return v;
    // The point count is held to the allocated rows, so that a loop to n stays inside the column.
    v.n = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPTS[v.q], 0,
                     static_cast<int>(pa.TXV.extent(0)));
    v.x = &pa.TXV(0, v.q);
    v.y = &pa.Y(0, v.q);
    v.yc = &pa.YC(0, v.q);
    return v;
}

bool integrated_display(std::size_t q) {
    return t::Cry > 0 || g::Integrated_Intensity_Pattern[q];
}

int excluded_count(std::size_t q) {
    return std::clamp(t::Nex[q], 0, t::Max_Excluded_Regions);
}

// Both ends of a region count as excluded.
bool excluded(std::size_t q, float x) {
    for (int e = 0; e < excluded_count(q); ++e)
        if (x >= t::Excluded_Low[q][static_cast<std::size_t>(e)] &&
            x <= t::Excluded_High[q][static_cast<std::size_t>(e)])
            return true;
    return false;
}

// A flat or empty window would give a plot of no height (or width): it gets a range of 1.
void widen_empty_ranges(Plot_State_Type &s, std::size_t q) {
    // Reached with no points (xmin = 1e10, xmax = -1e10) or when excluded regions cut the whole
    // window away. The pattern's plot range takes over, its two ends in either order, and a width
    // of 1 if that is empty too.
    if (s.xmin >= s.xmax) {
        s.xmin = std::min(t::Plot_Range[q][0], t::Plot_Range[q][1]);
        s.xmax = std::max(t::Plot_Range[q][0], t::Plot_Range[q][1]);
        if (s.xmin >= s.xmax)
            s.xmax = s.xmin + 1;
    }
    // The minimum is settled first because the maximum is derived from it: with no points ymin
    // becomes 0, ymax follows it to 0 and is then raised to 1.
    if (s.ymin >= Huge)
        s.ymin = 0;
    if (s.ymax <= -Huge)
        s.ymax = s.ymin;
    if (s.ymax <= s.ymin)
        s.ymax = s.ymin + 1;
}

void to_gr(float px, float py, float &gx, float &gy) {
    w::IPgUnitsToGrUnits(px, py, gx, gy);
}

// Draws one vertical tick per reflection below the curves, in a row for each phase. Nothing is
// drawn until both reflection arrays are allocated with a column for this pattern.
void draw_ticks(const Pattern_View &v, const Plot_State_Type &s) {
    const int nph = std::clamp(t::Nph, 0, t::Max_Phases);
    int nref = 0;
    for (int ph = 1; ph <= nph; ++ph)
        nref += std::max(0, lkrn_reflection_tables::phase_in_pattern(ph, v.p).NREF_PH);
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    if (!ra.IREFS.allocated() || !ra.REFS.allocated() || ra.IREFS.extent(1) <= v.q)
        return;
    // The sum of the phases' counts is cut to the rows there are, since it indexes IREFS and REFS
    // directly.
    nref = std::min(nref, static_cast<int>(ra.IREFS.extent(0)));
    // Ticks are 2h long and each phase starts h lower than the one before, so neighbouring rows
    // overlap by half. With two phases h = m/4: phase 1 runs from 0.25m to 0.75m below ymin, phase
    // 2 from 0.5m to 1.0m. With eight phases h = m/9 and the last tick ends 10/9 m below, still
    // above the difference curve's zero line at 2m.
    const float h = s.m / static_cast<float>(std::max(4, t::Nph + 1));
    detail::Tick_Terms terms;
    terms.uni = t::Uni[v.q];
    terms.cos_two_theta =
        t::Job[v.q] == 1 || t::Job[v.q] == 3 || t::Ilo[v.q] == 3 || t::Ilo[v.q] == -2;
    // A time-of-flight zero is the control file's plus the resolution file's, as the peaks
    // and the profile file have it.
    terms.zero = t::Pattern_Globals.value(v.p, Pattern_Slot::Zero) +
                 (terms.uni == 1 ? lkrn_resolution_tables::Irf_Parameters[v.q].Zero_i : 0.0f);
    terms.sycos = t::Pattern_Globals.value(v.p, Pattern_Slot::SyCos);
    terms.sysin = t::Pattern_Globals.value(v.p, Pattern_Slot::SySin);
    terms.further = t::Dtt2_Effective[v.q];
    w::IGrColourN(Green);
    int last_phase = 0;
    for (int k = 0; k < nref; ++k) {
        const std::size_t kk = static_cast<std::size_t>(k);
        const float x = ra.REFS(kk, 1, v.q);
        // The window test uses the position before the shifts. Written as a negated condition, it
        // also skips a position that is not a number.
        if (!(s.xmin < x && x < s.xmax))
            continue;
        const int j = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(kk, v.q)).phase;
        // The phase's own terms are looked up again only when the phase changes, so the
        // reflections may come in any phase order; runs of one phase just save lookups.
        if (j != last_phase && j >= 1 && j <= t::Max_Phases) {
            auto &pt = t::Phase_Param_Table;
            terms.phase_zero = pt.value(j, Phase_Slot::Zero_ph, v.p);
            terms.phase_cos = pt.value(j, Phase_Slot::SyCos_ph, v.p);
            terms.phase_sin = pt.value(j, Phase_Slot::SySin_ph, v.p);
            terms.zero_shift =
                terms.uni == 1 && lkrn_reflection_tables::phase_in_pattern(j, v.p).Npr == 10;
            last_phase = j;
        }
        const float xt = detail::tick_position(terms, x, ra.REFS(kk, 3, v.q));
        float gx, gy1, gy2, unused;
        to_gr(xt, s.ymin - static_cast<float>(j) * h, gx, gy1);
        to_gr(xt, s.ymin - static_cast<float>(j + 2) * h, unused, gy2);
        w::IGrJoin(gx, gy1, gx, gy2);
    }
}

// Paints white over each excluded region, so it has to run after the curves and ticks and before
// the border. The rectangles are clipped to the window in x and span its full height, from ymin -
// 3m to ymax + m.
void blank_excluded_regions(std::size_t q, const Plot_State_Type &s) {
    w::IGrColourN(White);
    w::IGrFillPattern(w::FillSolid);
    for (int e = 0; e < excluded_count(q); ++e) {
        const float low = t::Excluded_Low[q][static_cast<std::size_t>(e)];
        const float high = t::Excluded_High[q][static_cast<std::size_t>(e)];
        if (high <= s.xmin || low >= s.xmax)
            continue;
        float gx1, gy1, gx2, gy2;
        to_gr(std::max(low, s.xmin), s.ymin - 3 * s.m, gx1, gy1);
        to_gr(std::min(high, s.xmax), s.ymax + s.m, gx2, gy2);
        w::IGrRectangle(gx1, gy1, gx2, gy2);
    }
    // The fill pattern is global to the graphics library, so the outline setting is put back for
    // what is drawn next.
    w::IGrFillPattern(w::FillOutline);
}

void captions(std::size_t q, bool integrated) {
    if (integrated) {
        w::IPgXLabel("sin(Theta)/Lambda");
        w::IPgYLabel("Intensity (arb. units)");
        return;
    }
    switch (t::Uni[q]) {
    case 0:
        w::IPgXLabel("2Theta");
        w::IPgYLabel("Intensity (arb. units)");
        break;
    case 1:
        w::IPgXLabel("TOF (usec)");
        w::IPgYLabel("Intensity (arb. units)");
        break;
    case 2:
        w::IPgXLabel("Energy (KeV)");
        w::IPgYLabel(" ");
        break;
    default:
        break;
    }
}

// The counter of the last drawing of the engine (function evaluations in annealing), which
// the window's redraws show again.
int drawn_counter = 0;
// Overwritten by each pattern drawn, so after a drawing it holds the title of the lowest band.
std::string title_drawn;

// The ranges of every plotted pattern (entry p - 1); those of the selected one are
// Plot_State's, where the window's zoom changes them.
struct Ranges {
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, m = 0;
};
std::vector<Ranges> pattern_ranges;
// Number of the selected pattern, counted from 1; 0 matches no plotted pattern, so the first
// scaling makes a choice.
int selected = 0;

Ranges ranges_of(const Plot_State_Type &s) {
    return {s.xmin, s.xmax, s.ymin, s.ymax, s.m};
}

void put_ranges(Plot_State_Type &s, const Ranges &r) {
    s.xmin = r.xmin;
    s.xmax = r.xmax;
    s.ymin = r.ymin;
    s.ymax = r.ymax;
    s.m = r.m;
}

// Grows the table on demand, new entries having all ranges 0. Growing can move the entries, so a
// reference returned here should not be kept across a call for a higher pattern.
Ranges &stored_ranges(int pattern) {
    const std::size_t q = static_cast<std::size_t>(std::clamp(pattern, 1, t::Max_Patterns) - 1);
    if (pattern_ranges.size() <= q)
        pattern_ranges.resize(q + 1);
    return pattern_ranges[q];
}

// The plotted patterns, top to bottom: each pattern of a multi-pattern run that has points,
// so that a joint refinement shows every fit; else the pattern to plot alone.
std::vector<int> plotted_patterns() {
    // The result has at least one entry, which callers count on when they take the front or divide
    // the pane by the size. In a multi-pattern run the pattern to plot keeps its band even with no
    // points yet.
    std::vector<int> out;
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 1, t::Max_Patterns);
    if (npatt > 1)
        for (int p = 1; p <= npatt; ++p)
            if (view(p).n > 0 || p == t::Plot_Pattern)
                out.push_back(p);
    if (out.empty())
        out.push_back(std::clamp(t::Plot_Pattern, 1, t::Max_Patterns));
    return out;
}

// The plot of band k of n in the pane (graphics units 0 to 1, band 0 on top): 0.15 to 0.85
// of the band in both directions, the pane itself for one band.
void band_area(std::size_t k, std::size_t n) {
    // For two patterns h = 0.5: band 0 has top = 1 and is plotted from 0.575 to 0.925 in height,
    // band 1 has top = 0.5 and goes from 0.075 to 0.425.
    const float h = 1.0f / static_cast<float>(n);
    const float top = 1.0f - static_cast<float>(k) * h;
    w::IPgArea(0.15f, top - 0.85f * h, 0.85f, top - 0.15f * h);
}

// Makes the selected pattern's band and ranges the current ones, for drawing and for the
// conversions of the window's zoom.
void select_current_band(const std::vector<int> &patterns) {
    // A selected pattern that is not in the list gets the top band.
    const auto at = std::find(patterns.begin(), patterns.end(), selected);
    band_area(at == patterns.end() ? 0 : static_cast<std::size_t>(at - patterns.begin()),
              patterns.size());
    const Plot_State_Type &s = Plot_State;
    // These must be the same units as those Draw_Pattern_Plot sets for a band, or the zoom would
    // convert positions wrongly. With ymin = 0 and ymax = 1000, m is 80 and the height runs from
    // -240 to 1080; the extra space below takes the ticks and the difference curve.
    w::IPgUnits(s.xmin, s.ymin - 3 * s.m, s.xmax, s.ymax + s.m);
}

void draw_pattern(int pattern, const Plot_State_Type &s, std::optional<int> mark);

} // namespace

namespace detail {

std::string plot_title(int cry, float temperature, int cycle, float chi2, const std::string &name) {
    std::string title;
    if (cry == 3)
        title = lkrn_runtime::write_fmt("(a,i10,a,a)",
                                        {"Function evaluations: ", cycle, "           ", name});
    else if (temperature > 1e-6f)
        title = lkrn_runtime::write_fmt(
            "(a,f8.2,a,i3,a,g10.3,a)",
            {"Temperature: ", temperature, "    Cycle:", cycle, "     Chi2:", chi2, name});
    else
        title = lkrn_runtime::write_fmt("(a,i3,a,g10.3,a)",
                                        {"Cycle:", cycle, "     Chi2:", chi2, name});
    return title.substr(0, 120);
}

const std::string &last_title() {
    return title_drawn;
}

// Adds the shifts of the pattern's units to x; an unknown unit gets the zero alone. The argument q
// is used for units 1 and 2 only.
float tick_position(const Tick_Terms &tt, float x, float q) {
    float shift = 0;
    switch (tt.uni) {
    case 0: {
        // Degrees to radians. With x = 60 and only sycos = 0.1 set, the shift is 0.1 cos(30) =
        // 0.087, or 0.1 cos(60) = 0.05 when cos_two_theta is set.
        const float rad = x * 0.017453292f;
        const float c = tt.cos_two_theta ? std::cos(rad) : std::cos(rad / 2);
        shift = (tt.sysin + tt.phase_sin) * std::sin(rad) + tt.phase_zero +
                (tt.sycos + tt.phase_cos) * c;
        break;
    }
    case 1:
        // The negative zero cancels the one added at the end, leaving the tick at x itself.
        // Otherwise zero = 5, further = 2 and q = 1.5 give x + 5 + 4.5.
        shift = tt.zero_shift ? -tt.zero : tt.further * q * q;
        break;
    case 2:
        // A q of 0 gives no shift instead of a division by zero.
        shift = q != 0 ? tt.further / (q * q) : 0.0f;
        break;
    default:
        break;
    }
    return x + tt.zero + shift;
}

} // namespace detail

// A call with cycle below 1 can still scale and clear the pane, but draws nothing. Between
// rescales the ranges are left alone, so a zoom made during a run outlasts the following cycles.
void Plot_Cycle(int cycle) {
    Plot_State_Type &s = Plot_State;
    if (!s.set_up) {
        Scale_Plot_Data();
        Set_Plot_Area();
        s.set_up = true;
    } else if (s.rescale) {
        Scale_Plot_Data();
        Set_Plot_Area();
        s.rescale = false;
    }
    if (cycle >= 1) {
        // Set before the drawing because the title reads it; redraws that do not come through here
        // show the same number again.
        drawn_counter = cycle;
        Draw_Pattern_Plot();
    }
}

// Recomputes the ranges of every plotted pattern, which discards any zoom. The selection is kept
// if its pattern is still plotted, otherwise it goes to the pattern to plot, and failing that to
// the top one.
void Scale_Plot_Data() {
    const std::vector<int> patterns = plotted_patterns();
    if (std::find(patterns.begin(), patterns.end(), selected) == patterns.end())
        selected = std::clamp(t::Plot_Pattern, 1, t::Max_Patterns);
    if (std::find(patterns.begin(), patterns.end(), selected) == patterns.end())
        selected = patterns.front();
    for (int p : patterns) {
        Plot_State_Type s;
        detail::scale_pattern(p, s);
        stored_ranges(p) = ranges_of(s);
    }
    // Only the five ranges are copied: the flags and the bitmap handle in Plot_State must survive
    // a rescale.
    put_ranges(Plot_State, stored_ranges(selected));
}

void detail::scale_pattern(int pattern, Plot_State_Type &s) {
    const Pattern_View v = view(pattern);
    const std::span<const float> x(v.x, static_cast<std::size_t>(v.n));
    const std::span<const float> y(v.y, static_cast<std::size_t>(v.n));
    if (integrated_display(v.q)) {
        s.xmin = Huge;
        s.xmax = -Huge;
        s.ymax = -Huge;
        for (int i = 0; i < v.n; ++i) {
            s.xmin = std::min(s.xmin, x[static_cast<std::size_t>(i)]);
            s.xmax = std::max(s.xmax, x[static_cast<std::size_t>(i)]);
            s.ymax = std::max(s.ymax, y[static_cast<std::size_t>(i)]);
        }
        // A small margin at each side keeps the first and last markers off the frame.
        s.xmin -= 0.02f;
        s.xmax += 0.02f;
        s.ymin = 0;
    } else {
        s.ymax = -Huge;
        s.xmax = -Huge;
        s.ymin = Huge;
        s.xmin = Huge;
        const float lo = t::Plot_Range[v.q][0], hi = t::Plot_Range[v.q][1];
        // With no points these bounds make both loops below run zero times. The indexes count from
        // 1, hence the i - 1 at each access.
        int i1 = 1, i2 = 0;
        if (v.n > 0) {
            i1 = lkrn_math_general::locate_r(x, v.n, lo);
            i2 = lkrn_math_general::locate_r(x, v.n, hi);
        }
        for (int i = i1; i <= i2; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i - 1);
            s.xmin = std::min(s.xmin, x[ii]);
            s.ymin = std::min(s.ymin, y[ii]);
            s.xmax = std::max(s.xmax, x[ii]);
        }
        // Negative intensities do not lower the axis below 0, while a positive minimum is kept as
        // the bottom of the plot.
        if (s.ymin <= 0)
            s.ymin = 0;
        const std::size_t q = v.q;
        for (int e = 0; e < excluded_count(q); ++e) {
            const float low = t::Excluded_Low[q][static_cast<std::size_t>(e)];
            const float high = t::Excluded_High[q][static_cast<std::size_t>(e)];
            // A region that covers an edge of the window moves that edge inward. For points from
            // 10 to 100, a region 0 to 12 gives xmin = 12 and one from 95 to 180 gives xmax = 95;
            // a region in the middle changes neither and is blanked in the drawing.
            if (low <= s.xmin && s.xmin <= high)
                s.xmin = high;
            if (low <= s.xmax && s.xmax <= high)
                s.xmax = low;
        }
        s.xmax = std::min(s.xmax, hi);
        s.xmin = std::max(s.xmin, lo);
        // Points in excluded regions do not count for the maximum, so that a strong peak there
        // does not flatten the visible pattern.
        for (int i = i1; i <= i2; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i - 1);
            if (!excluded(q, x[ii]))
                s.ymax = std::max(s.ymax, y[ii]);
        }
    }
    // Has to come before the margin is computed: it makes ymax greater than ymin, without which m,
    // and with it the space for ticks and differences, would be zero or meaningless.
    widen_empty_ranges(s, v.q);
    s.m = 0.08f * (s.ymax - s.ymin);
}

void Set_Plot_Area() {
    w::IGrSelect(w::DrawWin, Plot_Pane);
    // The area is set to the whole pane before clearing, since the current area may still be the
    // band of one pattern.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrAreaClear();
    select_current_band(plotted_patterns());
}

int Select_Band(float gy) {
    const std::vector<int> patterns = plotted_patterns();
    // Graphics heights grow upward and bands count downward. With three bands, gy = 0.5 gives 0.5
    // * 3 = 1.5 and band 1; gy = 0 is held to 0.999999, giving 2.99 and band 2 instead of a fourth
    // band.
    const float from_top = std::clamp(1.0f - gy, 0.0f, 0.999999f);
    const std::size_t k =
        std::min(patterns.size() - 1,
                 static_cast<std::size_t>(from_top * static_cast<float>(patterns.size())));
    if (patterns[k] != selected) {
        // The old pattern's ranges, zoomed or not, are stored before Plot_State is overwritten, so
        // its zoom is still there when it is drawn or selected again.
        stored_ranges(selected) = ranges_of(Plot_State);
        selected = patterns[k];
        put_ranges(Plot_State, stored_ranges(selected));
    }
    w::IGrSelect(w::DrawWin, Plot_Pane);
    select_current_band(patterns);
    return selected;
}

void Draw_Pattern_Plot(std::optional<int> mark) {
    Plot_State_Type &s = Plot_State;
    const std::vector<int> patterns = plotted_patterns();
    // The ranges in Plot_State are the selected pattern's, whatever set them.
    if (std::find(patterns.begin(), patterns.end(), selected) == patterns.end())
        selected = patterns.front();
    // The zoom changes Plot_State directly, while the loop below reads the table, so the ranges
    // are stored first.
    stored_ranges(selected) = ranges_of(s);

    w::IGrSelect(w::DrawWin, Plot_Pane);
    // One bitmap is held at a time. It is made anew for each drawing at the pane's present size,
    // so a resized pane gets a plot that fits it.
    if (s.bitmap != 0)
        w::WBitmapDestroy(s.bitmap);
    w::WBitmapCreate(s.bitmap, w::WInfoWindowWidth(Plot_Pane), w::WInfoWindowHeight(Plot_Pane));
    w::IGrSelect(w::DrawBitmap, s.bitmap);
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(0, 0, 1, 1);
    w::IGrAreaClear();
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        // A copy takes each band's ranges, leaving those of the selected pattern in Plot_State
        // untouched.
        Plot_State_Type band = s;
        put_ranges(band, stored_ranges(patterns[k]));
        band_area(k, patterns.size());
        w::IPgUnits(band.xmin, band.ymin - 3 * band.m, band.xmax, band.ymax + band.m);
        draw_pattern(patterns[k], band, mark);
    }

    w::IGrSelect(w::DrawWin, Plot_Pane);
    // The loop left the area and units of the last pattern, and in the bitmap; the selected
    // pattern's are set again for the window.
    select_current_band(patterns);
    w::WindowSelect(Plot_Pane);
    w::WBitmapPut(s.bitmap);
    lkrn_gui_kit::kit_update_windows();
}

namespace {

// One pattern's plot in the current plot area and units.
void draw_pattern(int pattern, const Plot_State_Type &s, std::optional<int> mark) {
    const Pattern_View v = view(pattern);
    const std::size_t n = static_cast<std::size_t>(v.n);
    w::IGrLineWidth(1);
    w::IGrMarkerSize(0.004f);

    const std::span<const float> x(v.x, n), y(v.y, n), yc(v.yc, n);
    const bool integrated = integrated_display(v.q);
    const int ipr = t::Ipr[v.q];
    // The buffers only grow, so they can be longer than this pattern and hold old values past n;
    // the spans given to the plot calls are therefore cut to n.
    if (calc.size() < n) {
        calc.resize(n);
        diff.resize(n);
    }
    // Zero line of the difference curve, 2m below the lowest intensity and so m above the bottom
    // of the plot.
    const float base = s.ymin - 2 * s.m;
    // Only the final output puts the background into the calculated pattern: a run that
    // stopped in its cycles left it out.
    const bool final_output_ran = !g::Run_Abnormal_End;
    // Three data sets follow, and the order of the IPgXYPairs calls matches the style numbers: 1
    // observed, 2 calculated, 3 difference.
    w::IPgNewPlot(3);
    w::IPgStyle(1, Observed_Marker, 0, Red);
    // Integrated intensities are separate values, so all three sets are drawn as markers, without
    // background, ticks or blanking, and a line marks zero difference.
    if (integrated && ipr >= 0) {
        w::IPgStyle(2, Observed_Marker, 0, Black);
        w::IPgStyle(3, Observed_Marker, 0, Blue);
        for (std::size_t i = 0; i < n; ++i)
            diff[i] = y[i] - yc[i] + base;
        w::IPgXYPairs(x, y);
        w::IPgXYPairs(x, yc);
        w::IPgXYPairs(x, std::span<const float>(diff.data(), n));
        float gx1, gy, gx2;
        to_gr(s.xmin, base, gx1, gy);
        to_gr(s.xmax, base, gx2, gy);
        w::IGrColourN(Blue);
        w::IGrJoin(gx1, gy, gx2, gy);
    } else {
        w::IPgStyle(2, 0, 1, Black);
        w::IPgStyle(3, 0, 1, Blue);
        // This case also goes without the ticks and the blanked regions further down.
        const bool no_background = ipr < 0 && t::Cry != 0;
        const bool background = !no_background && lkrn_work_arrays::Point_Arrays.BK.allocated();

        for (std::size_t i = 0; i < n; ++i) {
            const float bk =
                background
                    ? lkrn_profile_background::Background_At_Point(static_cast<int>(i) + 1, v.p)
                    : 0.0f;
            // Adding the background to a curve that already contains it would count it twice. In a
            // cycle yc = 100 and bk = 20 are drawn as 120; after the final output yc is itself 120
            // and a marked redraw uses it as it stands. With y = 130 and base = -160 the
            // difference is plotted at -150.
            calc[i] = mark && final_output_ran ? yc[i] : yc[i] + bk;
            diff[i] = y[i] - calc[i] + base;
        }
        w::IPgXYPairs(x, y);
        w::IPgXYPairs(x, std::span<const float>(calc.data(), n));
        w::IPgXYPairs(x, std::span<const float>(diff.data(), n));
        if (!no_background) {
            draw_ticks(v, s);
            blank_excluded_regions(v.q, s);
        }
    }

    // The border comes after the blanked regions, whose white rectangles reach to the edges of the
    // plot and would cover it.
    w::IGrColourN(Black);
    w::IPgBorder();
    // Characters 0.013333 of the width wide and 0.04 of the height high: the kit's font is
    // not condensed, so the width sets the height where it would be the narrower; however
    // narrow the splitter makes the pane, never below a size that reads.
    const int pane_height = std::max(1, w::WInfoWindowHeight(Plot_Pane));
    const float aspect =
        static_cast<float>(w::WInfoWindowWidth(Plot_Pane)) / static_cast<float>(pane_height);
    // In a pane of 800 by 400 the width allows 0.044, so the height limit 0.04 holds. At 400 by
    // 400 the width allows 0.022, which is below 11/400 = 0.0275, so the least size is used.
    w::IGrCharSize(std::max(std::min(0.04f, 0.013333f * aspect / Char_Width_Ratio),
                            Least_Text_Pixels / static_cast<float>(pane_height)));
    w::IPgXScale("TN");
    w::IPgYScale("TN");
    captions(v.q, integrated && ipr >= 0);
    // The file names are indexed by the pattern number itself, the extensions by the number less
    // one.
    const std::string name =
        std::string(lkrn_text::trim(g::Run_File_Names[static_cast<std::size_t>(v.p)])) +
        std::string(lkrn_text::trim(g::Data_File_Extension[v.q]));
    // The calculated pattern of a run stopped in its cycles is that of the cycle it stopped
    // in, which drew nothing; every other redraw shows the last drawing's.
    const int counter = mark && !final_output_ran && t::Cry != 3 ? g::Cycle_Number : drawn_counter;
    title_drawn = detail::plot_title(t::Cry, t::Sample_Temperature[v.q], counter,
                                     lkrn_agreement_factors::agreement_of(v.p).All.Chi2, name);
    w::IPgTitle(title_drawn);
}

} // namespace

} // namespace lkrn_live_plot
