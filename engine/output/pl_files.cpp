/*
 * Writes pairs of plot files for a pattern, a .pl1 file with the points and a .pl2 file with the
 * reflection ticks, in three layouts. Each writer opens both files, sends out the points and then
 * the ticks, and closes them through close_both, which reports a failed write. Point, reflection
 * and region counts pass through npts, nrefs and nex, which cap them at the size of the tables.
 * The engine's arrays are read but not changed: excluded regions are blanked in copies or in the
 * values being written.
 */
#include "engine/output/pl_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/excluded_points.h"
#include "engine/model/model_slots.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_pl_files {

namespace {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using std::size_t;

size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}

// The names travel with the units because close_one needs them for its error message.
struct Pl_Units {
    int pl1 = -1, pl2 = -1;
    std::string name1, name2;
};

int open_unknown(const std::string &file) {
    const int unit = rt::free_unit(30, 499);
    rt::Open_Options o;
    o.status = rt::Status::Unknown;
    o.action = rt::Action::Write;
    if (unit < 0 || rt::open_unit(unit, file, o) != 0)
        lkrn_front_end::Stop_Warning(" => Error opening the file: " + file, 1);
    return unit;
}

Pl_Units open_both(int ipat) {
    Pl_Units u;
    u.name1 = detail::pl_file(ipat, ".pl1");
    u.name2 = detail::pl_file(ipat, ".pl2");
    // The first file is connected before the second search for a free unit, so the two get
    // different numbers.
    u.pl1 = open_unknown(u.name1);
    u.pl2 = open_unknown(u.name2);
    return u;
}

// The status of the close decides whether the file counts as written. A failure is reported and
// the run goes on, so the second file of a pair is still closed.
void close_one(int unit, const std::string &file) {
    const int iostat = rt::close_unit(unit);
    if (iostat == 0)
        return;
    const std::string text =
        " => Error writing file: " + file + " (" + rt::iostat_message(iostat) + ")";
    lkrn_front_end::Write_Message(text);
    if (rt::unit_opened(g::Listing_Unit))
        rt::write_unit(g::Listing_Unit, "(a)", {text});
}

void close_both(const Pl_Units &u) {
    close_one(u.pl1, u.name1);
    close_one(u.pl2, u.name2);
}

// Zero when TXV is not allocated, which leaves the point loops empty.
int npts(int ipat) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPTS[ix(ipat)], 0,
                      static_cast<int>(pa.TXV.allocated() ? pa.TXV.extent(0) : 0));
}
int nrefs(int nref_total) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    return std::clamp(nref_total, 0, static_cast<int>(ra.REFS.allocated() ? ra.REFS.extent(0) : 0));
}
// The cap keeps the region index inside the fixed-size tables of region limits.
int nex(int ipat) {
    return std::clamp(t::Nex[ix(ipat)], 0, t::Max_Excluded_Regions);
}

// The tick position: the stored position with the pattern's zero and shifts.
float tick_position(int ipat, int j) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const float P0 = ra.REFS(ix(j), 1, ix(ipat));
    const int uni = t::Uni[ix(ipat)];
    if (uni == 1 || uni == 2) {
        // Where the profile puts the peak: the 2theta shift terms would take the conversion
        // constants of these patterns for displacements, thousands of microseconds off.
        const auto &irf = lkrn_resolution_tables::Irf_Parameters[ix(ipat)];
        const float d = ra.REFS(ix(j), 3, ix(ipat));
        const float zero = t::Pattern_Globals.value(ipat, Pattern_Slot::Zero);
        const float dtt2 = t::Pattern_Globals.value(ipat, Pattern_Slot::Dtt2) + irf.Dtt2_i;
        // The quadratic term goes with 1/d^2 for uni 2 and with d^2 for uni 1. For uni 2, P0 = 20,
        // zero = 0.1, dtt2 = 0.4 and d = 2 give 20.2.
        if (uni == 2)
            return P0 + zero + dtt2 / (d * d);
        // With pattern code 10 the stored position is used as it stands, without zero or shifts.
        return t::Npr[ix(ipat)] == 10 ? P0 : P0 + zero + irf.Zero_i + dtt2 * d * d;
    }
    // phi is the full stored angle in radians. The flag chooses between its cosine and that of
    // half the angle, while the sine term takes the full angle either way.
    const float phi = P0 / 57.2958f;
    const float g2 = t::Pattern_Globals.value(ipat, Pattern_Slot::SyCos),
                g3 = t::Pattern_Globals.value(ipat, Pattern_Slot::SySin);
    const float sigma = t::Job_Ilo_Flag[ix(ipat)] ? g2 * std::cos(phi) + g3 * std::sin(phi)
                                                  : g2 * std::cos(phi / 2.0f) + g3 * std::sin(phi);
    return P0 + t::Pattern_Globals.value(ipat, Pattern_Slot::Zero) + sigma;
}

// Both limits belong to the region.
bool in_region(int ipat, float x) {
    for (int r = 0; r < nex(ipat); ++r)
        if (t::Excluded_Low[ix(ipat)][static_cast<size_t>(r)] <= x &&
            x <= t::Excluded_High[ix(ipat)][static_cast<size_t>(r)])
            return true;
    return false;
}

// Nothing is put between the values, so their spacing is whatever list_directed builds into each
// text.
std::string free_form(std::initializer_list<float> values) {
    std::string line;
    for (float v : values)
        line += rt::list_directed(v);
    return line;
}

// Truncation toward zero, held within the int range.
int itrunc(float x) {
    // -3.7 gives -3. The limits are needed because converting a float outside the int range is
    // undefined; the negated test also sends a NaN to -2100000000.
    const float r = std::trunc(x);
    if (!(r > -2.1E9f))
        return r > 0.0f ? 2100000000 : -2100000000;
    return r < 2.1E9f ? static_cast<int>(r) : 2100000000;
}
// Reduces a position to whole tenths, so that two positions can be compared without exact float
// equality: 12.37 gives 123.
int trunc10(float x) {
    return itrunc(10.0f * x);
}

// Codes 5 and 6 share their .pl2 lines but for the tick height.
void write_ticks(int ipat, int nref_total, int unit, float ymax, bool product_first) {
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    for (int j = 1; j <= nrefs(nref_total); ++j) {
        const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ix(j), ix(ipat)));
        const int p = u.phase;
        // Phase 1 has height 0 and each further phase sits a sixteenth of ymax lower. The moment
        // of truncation matters: for ymax = 1000 and phase 3, truncating the product gives -125,
        // while truncating 62.5 first gives 62 * -2 = -124.
        const int height = product_first ? itrunc(0.0625f * ymax * static_cast<float>(1 - p))
                                         : itrunc(0.0625f * ymax) * (1 - p);
        rt::write_unit(
            unit, "(f14.4,i8,a,3i3,a,i3)",
            {tick_position(ipat, j), height, " (", u.h, u.k, u.l, ") ", ra.IHKL(ix(j), ix(ipat))});
    }
}

} // namespace

namespace detail {
// The pattern number enters the name when the run has more than one pattern, which keeps the files
// of different patterns apart: pattern 2 gets the suffix _2 before the extension.
std::string pl_file(int ipat, const char *extension) {
    std::string name(lkrn_text::trim_right(g::Run_File_Names[0]));
    if (lkrn_run_dimensions::Run_Dimensions.NPATT > 1)
        name += "_" + rt::int_text(ipat);
    return name + extension;
}
} // namespace detail

void Write_Pl_Files_Code4(int ipat, int nref_total, float ymin, float ymax) {
    // An empty or reversed range, or a NaN, returns here before either file is opened.
    if (!(ymax - ymin > 0.0f))
        return;
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const size_t c = ix(ipat);
    const int n = npts(ipat);
    // Excluded points go out as zeros; the engine's arrays keep their values
    // for the outputs that follow.
    std::vector<float> y(static_cast<size_t>(n)), yc(y.size()), x(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
        x[i] = pa.TXV(i, c);
        y[i] = pa.Y(i, c);
        yc[i] = pa.YC(i, c);
    }
    // The test on n avoids asking for the points of a region when there are none. The numbers that
    // come back are 1-based and index the copies directly, so they must lie within 1..n.
    for (int r = 0; r < nex(ipat) && n > 0; ++r) {
        const float lo = t::Excluded_Low[c][static_cast<size_t>(r)];
        const float hi = t::Excluded_High[c][static_cast<size_t>(r)];
        const auto span = lkrn_excluded_points::Excluded_Points(ipat, n, lo, hi);
        const int i1 = span.first, i2 = span.last;
        for (int i = i1; i <= i2; ++i)
            y[ix(i)] = yc[ix(i)] = 0.0f;
    }
    const Pl_Units u = open_both(ipat);
    const float step = t::Step[c];
    // One flag per region and side: several neighbouring points can fall in the same tenth, and
    // the marker must not be repeated for each.
    std::vector<unsigned char> low_done(static_cast<size_t>(nex(ipat)), 0), high_done(low_done);
    for (size_t i = 0; i < y.size(); ++i) {
        // The difference is formed from the blanked copies, so it is 0 inside an excluded region
        // as well.
        rt::write_record(u.pl1, free_form({x[i], y[i], yc[i], y[i] - yc[i]}));
        // The region markers, each once, after the first point that matches.
        for (int r = 0; r < nex(ipat); ++r) {
            const size_t rr = static_cast<size_t>(r);
            const float lo = t::Excluded_Low[c][rr], hi = t::Excluded_High[c][rr];
            // The match is made in whole tenths. With lo = 30 and step = 0.05 the marker belongs
            // at 29.95, tenth 299, and follows the first point from 29.9 up to 30. It is a line of
            // zeros one step outside the region. If both limits match the same point, the lower
            // one is taken.
            if (trunc10(lo - step) == trunc10(x[i])) {
                if (!low_done[rr])
                    rt::write_record(u.pl1, free_form({lo - step, 0.0f, 0.0f, 0.0f}));
                low_done[rr] = 1;
            } else if (trunc10(hi) == trunc10(x[i])) {
                if (!high_done[rr])
                    rt::write_record(u.pl1, free_form({hi + step, 0.0f, 0.0f, 0.0f}));
                high_done[rr] = 1;
            }
        }
    }
    const auto &ra = lkrn_work_arrays::Reflection_Arrays;
    for (int j = 1; j <= nrefs(nref_total); ++j) {
        // The test uses the stored position, without the shifts that tick_position adds, and is
        // strict in tenths. For a region from 30 to 31, a reflection at 30.05 gives 300, which is
        // not above 300, so its tick is kept.
        const int pos = trunc10(ra.REFS(ix(j), 1, c));
        bool inside = false;
        for (int r = 0; r < nex(ipat) && !inside; ++r)
            inside = trunc10(t::Excluded_Low[c][static_cast<size_t>(r)]) < pos &&
                     pos < trunc10(t::Excluded_High[c][static_cast<size_t>(r)]);
        if (inside)
            continue;
        // One tick row per phase, one unit apart.
        const int phase = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(ix(j), c)).phase;
        // Phase 1 is drawn at 9 and phase 2 at 8; the third value is the same for every tick.
        rt::write_record(u.pl2,
                         free_form({tick_position(ipat, j), static_cast<float>(10 - phase), 0.8f}));
    }
    close_both(u);
}

void Write_Pl_Files_Code5(int ipat, int nref_total, float ymin, float ymax) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const size_t c = ix(ipat);
    const Pl_Units u = open_both(ipat);
    // The offsets are truncated before they are subtracted, so they are whole numbers. With ymax =
    // 1000, dy is 250 and a difference of 12 is written as -238, which puts the difference curve
    // below the zero line.
    const int dy = itrunc(0.25f * ymax);
    const int db = itrunc(0.25f * ymin);
    std::string line;
    for (int i = 1; i <= npts(ipat); ++i) {
        const size_t ii = ix(i);
        const float x = pa.TXV(ii, c);
        // Inside an excluded region the difference is set to 0 and its curve runs flat at -dy,
        // while the observed and calculated values are still written as they are.
        const int diff = in_region(ipat, x) ? 0 : itrunc(pa.Y(ii, c) - pa.YC(ii, c));
        line = rt::write_fmt("(f14.4)", {x});
        // A count of a hundred million and more keeps its digits in a field of its own width.
        for (const int v :
             {itrunc(pa.Y(ii, c)), itrunc(pa.YC(ii, c)), diff - dy, itrunc(pa.BK(ii, c)) - db}) {
            // A number too wide for the field comes back as asterisks; it is then written again
            // with i0, which takes as many characters as it needs.
            const std::string f = rt::write_fmt("(i8)", {v});
            line += " " + (f.find('*') == std::string::npos ? f : rt::write_fmt("(i0)", {v}));
        }
        rt::write_record(u.pl1, line);
    }
    write_ticks(ipat, nref_total, u.pl2, ymax, false);
    close_both(u);
}

void Write_Pl_Files_Code6(int ipat, int nref_total, float ymin, float ymax) {
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const size_t c = ix(ipat);
    const Pl_Units u = open_both(ipat);
    // Six figures of the largest count: four decimals, and one more for each power of ten it
    // lies below 10 (counts normalised to a monitor); each value after a blank however large.
    const auto values = [&](size_t ii) {
        // Both passes below use this lambda, so the number of decimals is chosen from the same
        // values that are written, offsets included.
        const float x = pa.TXV(ii, c);
        const float diff = in_region(ipat, x) ? 0.0f : pa.Y(ii, c) - pa.YC(ii, c);
        return std::array<float, 4>{pa.Y(ii, c), pa.YC(ii, c), diff - 0.25f * ymax,
                                    pa.BK(ii, c) - 0.25f * ymin};
    };
    // Infinities and NaNs are left out, since one such point would otherwise set the decimals for
    // the whole file.
    float largest = 0.0f;
    for (int i = 1; i <= npts(ipat); ++i)
        for (const float v : values(ix(i)))
            if (std::isfinite(v))
                largest = std::max(largest, std::fabs(v));
    const int decimals = 4 + rt::count_decimals(largest, 10.0f);
    std::string line;
    for (int i = 1; i <= npts(ipat); ++i) {
        line = rt::write_fmt("(f14.4)", {pa.TXV(ix(i), c)});
        for (const float v : values(ix(i)))
            line += rt::spaced_f(14, decimals, v);
        rt::write_record(u.pl1, line);
    }
    // The last argument selects the height truncated after the multiplication by the phase, where
    // code 5 truncates before it.
    write_ticks(ipat, nref_total, u.pl2, ymax, true);
    close_both(u);
}

} // namespace lkrn_pl_files
