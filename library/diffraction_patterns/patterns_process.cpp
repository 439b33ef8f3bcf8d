// Work on patterns in memory: peak width, merging on one grid, background estimation,
// background from points, polynomials and files, noisy-point removal.
#include "library/diffraction_patterns/diffraction_patterns.h"

#include <algorithm>
#include <cmath>

#include "library/diffraction_patterns/patterns_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_patterns {

namespace {

using detail::set_error;
namespace mg = lkrn_math_general;
namespace rt = lkrn_runtime;

// Records the message through set_error and hands back -1, so a caller can tell a failed
// measurement from a width without reading the error state.
float fail_width(std::string_view mess) {
    set_error(mess);
    return -1.0f;
}

} // namespace

// Finds the full width at the height midway between background and peak. It walks outward from
// x_peak on both sides to the first point below that height, then interpolates linearly on the
// segment where the profile crosses it.
float Peak_Width_At_Half_Height(const Diffraction_Pattern &p, float x_peak, float y_peak,
                                float y_background, std::optional<float> search_range) {
    init_err_patterns();
    const int n = std::min(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
    if (n < 2 || p.x[1] == p.x[0])
        return fail_width("The peak width needs two points of different abscissae");
    const auto &x = p.x;
    const auto &y = p.y;
    // With a background of 20 and a peak of 100 the level is 60; the background is not simply
    // ignored by halving the peak.
    const float h = y_background + 0.5f * (y_peak - y_background);
    // The range is in units of x and is turned into a number of points with the first step: 0.5 at
    // a step of 0.05 gives 10 points on each side. The spacing is therefore taken as nearly
    // uniform.
    const int c = mg::nint(search_range.value_or(0.5f) / (x[1] - x[0]));
    const int i0 = mg::locate_r(x, n, x_peak);
    if (i0 < 1 || i0 > n)
        return fail_width("The index for X(i1) <= x < X(i1+1) was zero!");
    // 1-based indices as the crossings are defined; element k is x[k - 1].
    int il = i0 - 1;
    // The scan starts at the peak point itself and stops at the first value below h, so il is the
    // low end of the left segment il, il+1. The index is bounded at 1 to stay inside the pattern.
    for (int i = i0; i >= std::max(i0 - c, 1); --i)
        if (y[i - 1] < h) {
            il = i;
            break;
        }
    int jr = i0;
    // Mirror of the left scan: jr is the first point below h on the right, so the crossing lies on
    // the segment jr-1, jr.
    for (int j = i0; j <= std::min(i0 + c, n); ++j)
        if (y[j - 1] < h) {
            jr = j;
            break;
        }
    constexpr const char *no_crossing = "No half-height crossing of the peak can be interpolated";
    // Both segments must lie inside the pattern and must not be flat, because the two
    // interpolations below divide by the difference of their end values.
    if (il < 1 || il + 1 > n || jr - 1 < 1 || y[il] == y[il - 1] || y[jr - 1] == y[jr - 2])
        return fail_width(no_crossing);
    // Linear interpolation on the left segment. With points (1.0, 40) and (1.1, 60) and h = 50 the
    // crossing is 1.0 + 0.1 * 10 / 20 = 1.05.
    const float xl = x[il - 1] + (x[il] - x[il - 1]) * (h - y[il - 1]) / (y[il] - y[il - 1]);
    const float xr =
        x[jr - 2] + (x[jr - 1] - x[jr - 2]) * (h - y[jr - 2]) / (y[jr - 1] - y[jr - 2]);
    return xr - xl;
}

// Builds one averaged pattern on a common grid: the widest range and the finest step of the
// patterns taken. Each pattern is scaled to a common maximum, splined onto the grid and averaged
// with the others that cover the same abscissa.
void Merge_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n_patterns,
                                std::span<const bool> active, Diffraction_Pattern &merged,
                                std::optional<float> normalisation) {
    // The result is cleared before any input is read, so merged must not be one of the patterns in
    // the span. On every error below it stays without points of its own.
    merged = Diffraction_Pattern{};
    init_err_patterns();
    merged.npts = 0;
    n_patterns = std::min(n_patterns, static_cast<int>(patterns.size()));
    if (n_patterns < 1)
        return;
    // Every flagged pattern is merged; an empty flag list takes them all.
    std::vector<int> taken;
    // A flag list shorter than n_patterns leaves the patterns beyond its end out.
    for (int j = 0; j < n_patterns; ++j)
        if (active.empty() || (static_cast<std::size_t>(j) < active.size() && active[j]))
            taken.push_back(j);
    float x_lo = 0, x_hi = 0, s = 0, y_top = 0;
    int n_max = 0;
    bool first = true;
    // The first pattern taken seeds the limits, so the initial zeros never enter the minima and
    // maxima. If nothing was taken, n_max stays 0 and the next test reports it.
    for (int j : taken) {
        const auto &p = patterns[j];
        if (first) {
            x_lo = p.x_min;
            x_hi = p.x_max;
            s = p.step;
            y_top = p.y_max;
            first = false;
        }
        x_lo = std::min(x_lo, p.x_min);
        x_hi = std::max(x_hi, p.x_max);
        s = std::min(s, p.step);
        y_top = std::max(y_top, p.y_max);
        n_max = std::max(n_max, p.npts);
    }
    if (n_max < 1) {
        set_error("Number of Points in the new Pattern was zero! ");
        return;
    }
    // The step divides the range when the number of grid points is computed, so a vanishing one
    // has to stop here.
    if (std::fabs(s) <= 1.0e-5f) {
        set_error("Step size in the new Pattern was close to zero! ");
        return;
    }
    // The maximum of each pattern is the divisor of its scale factor. Checking all of them before
    // any allocation keeps a half-built result from being returned; the number in the message
    // counts from 1.
    for (int j : taken) {
        const auto &p = patterns[j];
        if (p.y_max == 0.0f) {
            std::string m = "Pattern " + rt::int_text(j + 1);
            if (!p.file_name.empty())
                m += " (" + p.file_name + ")";
            set_error(m + " has a largest intensity of 0 and cannot be normalised");
            return;
        }
    }
    const auto rows = static_cast<std::size_t>(n_max);
    // One row of second derivatives per pattern taken, each as long as the longest pattern. For
    // patterns of 100 and 300 points the rows hold 300 values, and the second starts at element
    // 300.
    std::vector<float> d2(rows * taken.size(), 0.0f);
    for (std::size_t t = 0; t < taken.size(); ++t) {
        const auto &p = patterns[taken[t]];
        mg::second_derivative(p.x, p.y, p.npts, std::span<float>(d2.data() + t * rows, rows));
    }
    // The added 1 counts both ends: from 10 to 20 with a step of 0.05 there are 200 intervals and
    // 201 points.
    const int n = mg::nint((x_hi - x_lo) / s) + 1;
    Allocate_Diffraction_Pattern(merged, n);
    if (ERR_Patterns)
        return;
    // Without a normalisation the patterns are brought to the largest y_max among them.
    const float c = normalisation.value_or(y_top);
    const float tol = 0.01f * std::fabs(s);
    for (int i = 0; i < n; ++i) {
        // Each abscissa is computed from the index rather than by adding the step repeatedly, so
        // rounding errors do not build up along the grid.
        const float xi = x_lo + static_cast<float>(i) * s;
        merged.x[i] = xi;
        int m = 0;
        float sum = 0, var = 0;
        for (std::size_t t = 0; t < taken.size(); ++t) {
            const auto &p = patterns[taken[t]];
            // A pattern contributes only over its own range (and the rounding of the grid):
            // no extrapolated spline.
            if (xi < p.x_min - tol || xi > p.x_max + tol)
                continue;
            // An abscissa accepted within the tolerance can lie just outside the pattern, where
            // the located index may leave 1..npts; the clamp keeps the access to sigma valid.
            const int k = std::clamp(mg::locate_r(p.x, p.npts, xi), 1, p.npts);
            const float f = c / p.y_max;
            sum += f * mg::splint(p.x, p.y, std::span<const float>(d2.data() + t * rows, rows),
                                  p.npts, xi);
            // The intensity is multiplied by f, so its variance is multiplied by f squared. The
            // variance is taken from the located point and not interpolated.
            var += f * f * p.sigma[k - 1];
            ++m;
        }
        // A grid point in a gap between the patterns gets intensity 0 and sigma 1. Only
        // contributions = 0 tells it from a measured zero.
        if (m == 0) {
            merged.y[i] = 0;
            merged.sigma[i] = 1.0f;
            merged.contributions[i] = 0;
        } else {
            merged.y[i] = sum / static_cast<float>(m);
            // The variance of a mean of m values is the sum of their variances over m squared: two
            // scaled variances of 4 give 8 / 4 = 2.
            merged.sigma[i] = std::fabs(var) / static_cast<float>(m * m);
            merged.contributions[i] = m;
        }
    }
    merged.monitor = c;
    merged.x_min = x_lo;
    merged.x_max = x_hi;
    merged.step = s;
    detail::y_range(merged.y, n, merged.y_min, merged.y_max);
}

// Estimates the background by repeated smoothing. Each cycle replaces a point by the mean of its
// neighbours, but never by more than the measured value, so narrow peaks wear down while the slow
// variation stays.
void Estimate_Background(Diffraction_Pattern &p, int ncycles, int half_width,
                         std::optional<float> x_low, std::optional<float> x_high) {
    init_err_patterns();
    const int npts = p.npts;
    if (npts < 1 || p.x.size() < static_cast<std::size_t>(npts)) {
        set_error("No Pattern points are defined");
        return;
    }
    if (half_width < 1) {
        set_error("The half width of the background average must be at least 1");
        return;
    }
    const float a = x_low.value_or(p.x_min);
    const float b = x_high.value_or(p.x_max);
    int n = 0;
    for (int i = 0; i < npts; ++i)
        if (p.x[i] >= a && p.x[i] <= b)
            ++n;
    if (n < 1) {
        set_error("No background points was determined into the range");
        return;
    }
    // Indices count from 1. A limit that agrees with the end of the pattern within 0.0001 takes
    // the end point directly, without a search that rounding could shift by one.
    const int i1 =
        std::fabs(a - p.x_min) <= 0.0001f ? 1 : std::clamp(mg::locate_r(p.x, npts, a), 1, npts);
    const int i2 =
        std::fabs(b - p.x_max) <= 0.0001f ? npts : std::clamp(mg::locate_r(p.x, npts, b), 1, npts);
    if (i1 == i2) {
        set_error("Lower and Upper index for Xmin and Xmax are the same");
        return;
    }
    const int j1 = std::min(i1, i2), j2 = std::max(i1, i2);
    // The buffers are sized from n while the data are read from j1 on, so the counted points must
    // be exactly those between the two indices. A lower limit between two abscissae locates the
    // point below it, which is not counted, and ends in this error.
    if (n != j2 - j1 + 1) {
        set_error("Error in total numbers of points into the defined range");
        return;
    }
    const int h = half_width;
    // The buffers carry h extra cells at each end, with the data in h to h + n - 1. For n = 100
    // and h = 5 they hold 110 values, and the averaging window needs no test at the borders.
    const auto len = static_cast<std::size_t>(n + 2 * h);
    std::vector<float> cur(len), nxt(len);
    const float *y = p.y.data() + (j1 - 1);
    for (int k = 0; k < h; ++k) {
        cur[k] = y[0];
        cur[h + n + k] = y[n - 1];
    }
    float m = y[0];
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        cur[h + i] = y[i];
        m = std::min(m, y[i]);
        sum += y[i];
    }
    const float mean = static_cast<float>(sum / n);
    // Clips strong peaks before the first cycle so that they spread less into their surroundings.
    // With a mean of 20 and a minimum of 5 the ceiling is 20 + 2 * 15 = 50.
    const float t = mean + 2.0f * (mean - m);
    for (float &v : cur)
        v = std::min(v, t);
    // With ncycles of 0 or less the result is the clipped data alone.
    for (int cycle = 0; cycle < ncycles; ++cycle) {
        std::fill(nxt.begin(), nxt.end(), 0.0f);
        for (int i = 0; i < n; ++i) {
            float s = 0;
            for (int k = -h; k <= h; ++k)
                if (k != 0)
                    s += cur[h + i + k];
            // The sum leaves out the point itself, hence 2h terms. For h = 1 with neighbours 10
            // and 12 the mean is 11: a measured 100 drops to 11, while a measured 9 stays 9.
            nxt[h + i] = std::min(s / static_cast<float>(2 * h), y[i]);
        }
        // The margins follow the new end values; otherwise the next cycle would average the ends
        // with values from the cycle before.
        for (int k = 0; k < h; ++k) {
            nxt[k] = nxt[h];
            nxt[h + n + k] = nxt[h + n - 1];
        }
        std::swap(cur, nxt);
    }
    // Points outside the chosen range end with a background of 0, and any earlier background is
    // discarded.
    p.background.assign(static_cast<std::size_t>(npts), 0.0f);
    for (int i = 0; i < n; ++i)
        p.background[j1 - 1 + i] = cur[h + i];
}

// Replaces isolated spikes by the mean of their two neighbours and counts them. A point is judged
// against two neighbours on each side, so the first two and last two points are never changed.
void Remove_Noisy_Points(Diffraction_Pattern &p, int &noisy_count, bool report) {
    init_err_patterns();
    noisy_count = 0;
    const int n = std::min(p.npts, static_cast<int>(p.y.size()));
    if (n < 1) {
        set_error("No Pattern points are defined");
        return;
    }
    constexpr std::string_view report_name = "NoisyPoints.inf";
    int unit = -1;
    if (report) {
        unit = rt::free_unit();
        if (unit < 0 || rt::open_unit_replacing(unit, report_name) != 0) {
            // A report that cannot be opened sets the error but does not stop the correction; unit
            // = -1 merely switches the writing off.
            set_error(" Error opening the file: NoisyPoints.inf");
            unit = -1;
        } else {
            const char *const header[] = {
                "",
                "",
                " => A Noisy point means the following:",
                "",
                "        NoMono .and. Iosci = .true. ",
                "",
                " where:",
                "",
                "     ci2 : counts at          left-left position",
                "     ci1 : counts at               left position",
                "     cc  : counts at            current position",
                "     cd1 : counts at              right position",
                "     cd2 : counts at              right position",
                "     sc  : 8.0*sqrt((ci1+ci2+cd1+cd2)/4.0)",
                "     dif1: cc -2.0*ci1+ci2",
                "     dif2: cc -2.0*cd1+cd2",
                "    Iosci: .not.(dif1 < sc .or. dif2 < sc)",
                "   NoMono: Non monotonic ci2,ci1,cc,cd1,cd2",
                "  cc(new): 0.5*(ci1+cd1)",
                "",
            };
            rt::write_record(unit, " => Analysis of Noisy points of Pattern " +
                                       std::string(lkrn_text::trim_right(p.title)));
            for (const char *line : header)
                rt::write_record(unit, line);
        }
    }
    // Corrections go into this copy and are seen by the points that follow, so a spike already
    // removed does not distort the test of its right-hand neighbours.
    std::vector<float> w(p.y.begin(), p.y.begin() + n);
    for (int i = 2; i < n - 2; ++i) {
        const float ci2 = w[i - 2], ci1 = w[i - 1], cc = w[i], cd1 = w[i + 1], cd2 = w[i + 2];
        if (ci2 <= 0 || ci1 <= 0 || cc <= 0 || cd1 <= 0 || cd2 <= 0)
            continue;
        // Five strictly rising or falling values are the flank of a peak and are left alone.
        if ((ci2 < ci1 && ci1 < cc && cc < cd1 && cd1 < cd2) ||
            (ci2 > ci1 && ci1 > cc && cc > cd1 && cd1 > cd2))
            continue;
        // Equal to 8 * sqrt(sum / 4), eight times the counting error of the mean neighbour. With
        // four neighbours of 100 it is 80; a centre of 200 gives dif1 = dif2 = 100 and is replaced
        // by 100.
        const float sc = 4.0f * std::sqrt(ci2 + ci1 + cd1 + cd2);
        const float dif1 = cc - 2.0f * ci1 + ci2;
        const float dif2 = cc - 2.0f * cd1 + cd2;
        // The point must stand out from the lines extrapolated from both sides; an excess on one
        // side only is not enough.
        if (dif1 < sc || dif2 < sc)
            continue;
        const float fresh = 0.5f * (ci1 + cd1);
        if (unit >= 0)
            rt::write_unit(unit,
                           "(\"   Counts-left: \",2I6,\" Counts: \",I6,\" (\",I6,\")\","
                           "\" Counts-right: \",2I6)",
                           {mg::nint(ci2), mg::nint(ci1), mg::nint(cc), mg::nint(fresh),
                            mg::nint(cd1), mg::nint(cd2)});
        w[i] = fresh;
        ++noisy_count;
    }
    if (unit >= 0) {
        rt::write_record(unit, "");
        if (noisy_count == 0)
            rt::write_record(unit, " => No noisy points were found for this Pattern!");
        else if (noisy_count == 1)
            rt::write_record(unit, " => Only one noisy point was found for this Pattern!");
        else
            rt::write_unit(unit, "(A,I3,A)",
                           {" => A ", noisy_count, " noisy points were found for this Pattern!"});
        if (rt::close_unit(unit) != 0)
            set_error(" Error writing the file: NoisyPoints.inf");
    }
    std::copy(w.begin(), w.end(), p.y.begin());
}

// Fills the background by straight lines between the given points, which must be in ascending
// order of position. It holds the first value before the first point and the last value up to
// x_max. The background array must already have npts elements; otherwise the call returns without
// change and without an error.
void Interpolate_Background(Diffraction_Pattern &p, std::span<float> background_values,
                            std::span<float> background_positions, int point_count) {
    const int npts = p.npts;
    const int n0 =
        std::min(point_count,
                 static_cast<int>(std::min(background_values.size(), background_positions.size())));
    if (n0 < 1 || npts < 1 || p.background.size() < static_cast<std::size_t>(npts) ||
        p.x.size() < static_cast<std::size_t>(npts))
        return;
    // Work on copies with room for the end point; the caller's arrays get it when they can.
    std::vector<float> pos(background_positions.begin(), background_positions.begin() + n0);
    std::vector<float> val(background_values.begin(), background_values.begin() + n0);
    int i1 = 1;
    if (pos[0] >= p.x_min) {
        if (p.constant_step && p.step != 0)
            i1 = detail::int_part((pos[0] - p.x_min) / p.step + 1.5f);
        else
            i1 = std::max(1, mg::locate_r(p.x, npts, pos[0]));
        for (int i = 0; i < std::min(i1, npts); ++i)
            p.background[i] = val[0];
    }
    int n = n0;
    // The end point repeats the last value at x_max, so the abscissae after the last given point
    // also find a segment to close on.
    if (pos[n0 - 1] <= p.x_max) {
        pos.push_back(p.x_max);
        val.push_back(val[n0 - 1]);
        if (background_positions.size() > static_cast<std::size_t>(n0) &&
            background_values.size() > static_cast<std::size_t>(n0)) {
            background_positions[n0] = p.x_max;
            background_values[n0] = val[n0 - 1];
        }
        n = n0 + 1;
    }
    if (i1 > npts)
        return;
    int s = 2;
    for (int i = i1; i <= npts; ++i) {
        const float xi = p.x[i - 1];
        // A position equal to the abscissa closes the search: the end point covers x_max.
        int j = std::max(s, 2);
        while (j <= n && pos[j - 1] - xi < 0)
            ++j;
        if (j > n || j < 2)
            continue;
        const float d = pos[j - 1] - pos[j - 2];
        // Two positions that practically coincide, as when the last given point is already at
        // x_max, would divide by almost zero; a flat segment is used instead.
        const float slope = std::fabs(d) > 0.0001f ? (val[j - 1] - val[j - 2]) / d : 0.0f;
        p.background[i - 1] = val[j - 2] + (xi - pos[j - 2]) * slope;
        s = j - 1;
    }
}

// Evaluates a power series in u = x / origin - 1 at each abscissa. With origin 50, x = 75 and
// coefficients 10, 4, 2, u is 0.5 and the background 10 + 2 + 0.5 = 12.5. An empty coefficient
// list gives a zero background.
void Polynomial_Background(Diffraction_Pattern &p, float origin,
                           std::span<const float> coefficients, int point_count) {
    if (origin == 0.0f) {
        set_error(" The origin of a polynomial background must not be 0");
        return;
    }
    const int npts = std::max(p.npts, 0);
    p.background.assign(static_cast<std::size_t>(npts), 0.0f);
    p.background_allocated = p.background_in_use = npts > 0;
    const int n = std::min(point_count, static_cast<int>(coefficients.size()));
    for (int i = 0; i < npts && static_cast<std::size_t>(i) < p.x.size(); ++i) {
        const float u = p.x[i] / origin - 1.0f;
        float power = 1, sum = 0;
        for (int k = 0; k < n; ++k) {
            sum += coefficients[k] * power;
            power *= u;
        }
        p.background[i] = sum;
    }
}

namespace {

// One rule for both passes: left-adjusted, blank lines and lines beginning "!" or "#"
// skipped, a trailing comment cut. Empty when the line holds no data.
std::string_view data_part(const std::string &line) {
    std::string_view l = lkrn_text::trim_left(line);
    if (l.empty() || l[0] == '!' || l[0] == '#')
        return {};
    // For "12.5 300 ! note" the part kept is "12.5 300". The view returned points into the
    // caller's line and lasts only until that line changes.
    const auto c = l.find_first_of("!#");
    if (c != std::string_view::npos)
        l = l.substr(0, c);
    return lkrn_text::trim_right(l);
}

} // namespace

// Reads two numbers per data line in two passes, one to count and one to store, and passes them to
// the polynomial or the interpolation. The mode is known by its first three letters in either
// case.
void Load_Background_File(std::string_view filename, std::string_view mode,
                          Diffraction_Pattern &p) {
    init_err_patterns();
    const std::string name(lkrn_text::trim_right(filename));
    if (!rt::file_exists(name)) {
        set_error(" The file " + name + " doesn't exist");
        return;
    }
    const int unit = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (unit < 0 || rt::open_unit(unit, name, opt) != 0) {
        set_error(" Error opening the file: " + name);
        return;
    }
    std::string line;
    int n = 0;
    while (detail::read_line(unit, line, 132))
        if (!data_part(line).empty())
            ++n;
    rt::rewind_unit(unit);
    // One element more than the data lines, so that Interpolate_Background can store its end point
    // at x_max in these arrays.
    std::vector<float> pos(static_cast<std::size_t>(n) + 1), val(static_cast<std::size_t>(n) + 1);
    int got = 0;
    bool ok = true;
    while (got < n && detail::read_line(unit, line, 132)) {
        const std::string_view d = data_part(line);
        if (d.empty())
            continue;
        if (rt::read_list(d, {pos[got], val[got]}) != 0) {
            set_error(" Error reading background file!");
            ok = false;
            // Leaves the loop rather than the function, so the unit is still closed at the end.
            break;
        }
        ++got;
    }
    if (ok) {
        std::string m = lkrn_text::upper(mode.substr(0, std::min<std::size_t>(3, mode.size())));
        if (m == "POL") {
            // As polynomial coefficients only the first number of each line is used; the second is
            // read but ignored.
            Polynomial_Background(p, 50.0f, std::span<const float>(pos.data(), got), got);
        } else if (m == "INT") {
            if (got < 1)
                set_error(" No background points in the file: " + name);
            else
                Interpolate_Background(p, val, pos, got);
        } else {
            set_error(" Not a valid mode");
        }
    }
    if (rt::close_unit(unit) != 0)
        set_error(" Problems closing data file");
}

} // namespace lkrn_patterns
