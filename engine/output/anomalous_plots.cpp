/*
 * Subtracts a reference pattern from a resonant one, for observed and calculated intensities, and
 * writes the resulting curves as plotter text. Write_Anomalous_Difference_Patterns corrects both
 * patterns point by point, scales p to q, brings them to one grid with Resample_On_Grid and passes
 * views of the results to write_cgf. The tests that can refuse a pair come before the file is
 * opened, so a refused pair leaves an existing file untouched. The helpers in detail also serve
 * the simulated patterns; a unit goes through open_replace, write_cgf and close_checked in that
 * order.
 */
#include "engine/output/anomalous_plots.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_anomalous_plots {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
using std::size_t;

namespace detail {

// The separator keeps names distinct: without it the pairs 1, 21 and 12, 1 would both end in 121.
// Slot 0 of Run_File_Names holds the run's code, and the patterns' own names follow from slot 1.
std::string anomalous_file(int p, int q, const char *extension) {
    std::string name = std::string(lkrn_text::trim_right(g::Run_File_Names[0])) + "_";
    if (p < 10 && q < 10 && p >= 0 && q >= 0)
        name += rt::int_text(p) + rt::int_text(q);
    else
        name += rt::int_text(p) + "_" + rt::int_text(q);
    return name + extension;
}

// Computes (1 - K + K cos²2theta) / (2 sin²theta cos theta), taking cos 2theta from 1 - 2
// sin²theta. At theta = 30 and K = 0.5, cos 2theta is 0.5, the bracket 0.625 and the result about
// 1.443. Theta must lie strictly between 0 and 90 degrees, because the denominator vanishes at
// both ends.
float lorentz_polarisation(float theta, float K) {
    const float c = lkrn_math_general::cosd_sp(theta);
    const float s = lkrn_math_general::sind_sp(theta);
    const float c2 = 1.0f - 2.0f * s * s;
    return 0.5f / (c * s * s) * (1.0f - K + K * c2 * c2);
}

// The unit must already be open and stays open, so that close_checked can report a write error
// afterwards. The curves hold spans, not copies: the vectors behind them must live until this
// returns.
void write_cgf(int u, const Cgf_Header &h, std::span<const Cgf_Curve> curves) {
    const rt::Date_Time d = rt::date_and_time();
    rt::write_record(u, "");
    rt::write_record(u, "# .CGF (Curvista Graphics file) created by Kestrand:");
    rt::write_unit(
        u, "(a,i2.2,a,i2.2,a,i4.4,a,i2.2,a,i2.2,a,i2.2)",
        {"# ", d.day, "-", d.month, "-", d.year, "  at ", d.hour, ":", d.minute, ":", d.second});
    rt::write_record(u, "#");
    rt::write_record(u, "# X SPACE:           1  0");
    rt::write_record(u, "# MAIN LEGEND TEXT:  " + h.main_legend);
    rt::write_record(u, h.x_legend);
    rt::write_record(u, h.y_legend);
    // The plotter reads the limits and the points by blanks: intensities of a million filled
    // their 14 columns and ran into the number before them, of ten million were asterisks.
    // Values below 1 (counts normalised to a monitor) keep their figures with a decimal more
    // for each power of ten their largest lies below 1.
    const auto limits = [u](const char *label, float lo, float hi) {
        // The larger magnitude of the two limits sets the decimals for both, so a pair is printed
        // with equal precision.
        const int d = 6 + rt::count_decimals(std::max(std::fabs(lo), std::fabs(hi)), 1.0f);
        std::string line = label;
        // Each pair of limits is written twice on its line, followed by two flags of 1.
        for (const float v : {lo, hi, lo, hi})
            line += rt::spaced_f(14, d, v);
        rt::write_record(u, line + rt::write_fmt("(2i4)", {1, 1}));
    };
    limits("# XMIN XMAX: ", h.xmin, h.xmax);
    limits("# YMIN YMAX: ", h.ymin, h.ymax);
    static constexpr const char *Fixed[] = {
        "# X AND Y GRADUATIONS:   6  8  5  5",
        "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
        "# GRID (X and Y):            0  0",
        "# FRAME FEATURES:           0.70    3    3    1    4    3",
        "# DRAW ERROR BARRS       :  N",
        "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
        "# X LEGEND COLOR         :  RGB(  0,  0,  0)",
        "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
        "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
        "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
        "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)",
        "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
        "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)",
        "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)",
    };
    for (const char *line : Fixed)
        rt::write_record(u, line);
    // The count has a single column (i1), which has room for at most nine curves.
    rt::write_unit(
        u, "(a,i1,a)",
        {"# NUMBER OF PATTERNS:            ", static_cast<int>(curves.size()), "          "});
    int c = 0;
    for (const Cgf_Curve &curve : curves) {
        rt::write_record(u, "#" + std::string(128, '-'));
        rt::write_unit(u, "(a,i6)", {"# >>>>>>>> PATTERN #: ", ++c});
        rt::write_record(u, "#        FILE NAME  : " + curve.file_text);
        rt::write_record(u, "#            TITLE  : " + curve.title);
        // The shorter of the two spans sets the number of points, so spans of unequal length are
        // never read past their end.
        const size_t n = std::min(curve.x.size(), curve.y.size());
        rt::write_unit(u, "(a,i10)", {"#  NUMBER OF POINTS : ", static_cast<int>(n)});
        rt::write_record(u, "#            MARKER : 4");
        rt::write_record(u, curve.size_line);
        rt::write_record(u, curve.colour_line);
        // Any style other than 0 is written as 1.
        rt::write_record(u,
                         curve.style == 0 ? "#             STYLE : 0" : "#             STYLE : 1");
        rt::write_record(u, "#         PEN WIDTH : 1");
        rt::write_record(u, "#        DATA: X Y  ");
        // Only finite values choose the number of decimals; one infinite point would otherwise
        // decide the format of the whole curve. A curve with no finite value leaves 0 here.
        float largest = 0.0f;
        for (size_t i = 0; i < n; ++i)
            if (std::isfinite(curve.y[i]))
                largest = std::max(largest, std::fabs(curve.y[i]));
        const int d = 6 + rt::count_decimals(largest, 1.0f);
        std::string line;
        for (size_t i = 0; i < n; ++i) {
            line = rt::write_fmt("(f10.6)", {curve.x[i]});
            line += rt::spaced_f(14, d, curve.y[i]);
            rt::write_record(u, line);
        }
    }
    rt::write_record(u, "# END OF FILE ");
}

// The message goes out in any case; the listing line is added only while the listing unit is open,
// since this can be called without one.
void not_written(const std::string &file, const std::string &why) {
    const std::string text = " => File " + file + " not written: " + why;
    lkrn_front_end::Write_Message(text);
    if (rt::unit_opened(g::Listing_Unit))
        rt::write_unit(g::Listing_Unit, "(a)", {text});
}

int open_replace(const std::string &file) {
    const int unit = rt::free_unit(30, 499);
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    // A negative number means no unit between 30 and 499 is free. It is tested first, so open_unit
    // is not tried with such a number.
    if (unit < 0 || rt::open_unit(unit, file, o) != 0)
        lkrn_front_end::Stop_Warning(" => Error opening the file: " + file, 1);
    return unit;
}

void close_checked(int unit, const std::string &file) {
    // The single writes are not tested one by one; the status of the close is what gets looked at,
    // so a file opened with open_replace should end here.
    const int iostat = rt::close_unit(unit);
    if (iostat != 0)
        not_written(file, "error writing (" + rt::iostat_message(iostat) + ")");
}

} // namespace detail

// Walks the input once, which needs x ascending and dx not negative. With x = 0, 1, 2, y = 0, 10,
// 20, x0 = 0.5, dx = 0.5 and m = 3, the targets 0.5, 1 and 1.5 give 5, 10 and 15.
void Resample_On_Grid(int n, std::span<const float> x, std::span<float> y, float x0, float dx,
                      int m) {
    // Counts that are negative or longer than the spans are cut here, so the indexing below stays
    // inside both arrays.
    n = std::clamp(n, 0, static_cast<int>(std::min(x.size(), y.size())));
    m = std::clamp(m, 0, static_cast<int>(y.size()));
    // The results are collected apart because y is still the source: writing into it directly
    // would overwrite values that later targets interpolate from.
    std::vector<float> values(static_cast<size_t>(m), 0.0f);
    if (n > 0) {
        size_t i = 0; // segment x[i]..x[i+1], never moved back
        const size_t last = static_cast<size_t>(n - 1);
        for (int j = 0; j < m; ++j) {
            const float tj = x0 + static_cast<float>(j) * dx;
            // The bound on i + 1 stops the walk at the last segment, so x[i + 1] and y[i + 1]
            // exist when the interpolation reads them.
            while (i + 1 < last && tj > x[i + 1])
                ++i;
            float v;
            // A single input point has no segment to interpolate on, so its value fills the whole
            // grid.
            if (n == 1 || tj < x[0])
                v = y[0];
            else if (tj > x[last])
                v = y[last];
            else
                v = y[i] + (tj - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]);
            values[static_cast<size_t>(j)] = v;
        }
    }
    // When m is smaller than the old length, this keeps values of the old scale from remaining
    // behind the new ones.
    std::fill(y.begin(), y.end(), 0.0f);
    std::copy(values.begin(), values.end(), y.begin());
}

// Patterns are numbered from 1 and lie in column number - 1 of the work arrays. Both are assumed
// to run upwards in angle, as the common range is read from their first and last points.
void Write_Anomalous_Difference_Patterns(int p, int q, int n_p, int n_q) {
    namespace apd = detail;
    const std::string file = apd::anomalous_file(p, q, ".cgf");
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const int m = std::max(n_p, n_q);
    // The pattern with more points sets the grid size m. Fewer than two grid points would make the
    // step divide by zero, and an empty pattern has no last point to read.
    if (m < 2 || std::min(n_p, n_q) < 1) {
        apd::not_written(file, "a common grid needs two points");
        return;
    }
    // Per pattern: abscissa 2 sin(theta)/lambda, corrected observed and calculated.
    struct Corrected {
        std::vector<float> u, O, C;
        float sum = 0.0f;
    };
    // Returns pattern x with its angles as 2 sin(theta)/lambda, both intensities divided by the
    // Lorentz-polarisation factor, and the sum of the corrected calculated values for the scaling.
    auto correct = [&](int x, int n) {
        const size_t c = static_cast<size_t>(x - 1);
        Corrected r;
        // The arrays take the length m rather than n, because Resample_On_Grid later writes m
        // values into O and C. Beyond n they hold zeros, not data.
        r.u.assign(static_cast<size_t>(m), 0.0f);
        r.O = r.C = r.u;
        const float Z = t::Pattern_Globals.value(x, Pattern_Slot::Zero);
        const float K = t::Rpolarz[c];
        const float lambda = t::Lambda[c][0];
        for (int k = 1; k <= n; ++k) {
            const size_t kk = static_cast<size_t>(k - 1);
            // TXV is the full scattering angle, so the zero shift comes off before halving. At
            // theta = 30 and lambda = 1 the abscissa is 1.
            const float theta = (pa.TXV(kk, c) - Z) * 0.5f;
            r.u[kk] = 2.0f * lkrn_math_general::sind_sp(theta) / lambda;
            const float L = apd::lorentz_polarisation(theta, K);
            // The background comes off the observed value alone; YC is divided as it stands, since
            // it is held apart from the background.
            r.O[kk] = (pa.Y(kk, c) - lkrn_profile_background::Background_At_Point(k, x)) / L;
            r.C[kk] = pa.YC(kk, c) / L;
            r.sum += r.C[kk];
        }
        return r;
    };
    Corrected P = correct(p, n_p), Q = correct(q, n_q);
    // This sum is the divisor of the scale below, so a zero has to leave here.
    if (!(P.sum != 0.0f)) {
        apd::not_written(file, "the resonant pattern has no calculated intensity");
        return;
    }
    // After scaling, the calculated sums of both patterns agree: sums of 200 for p and 100 for q
    // give f = 0.5. The observed values take the same factor, which keeps the agreement between
    // observed and calculated within p unchanged.
    const float f = Q.sum / P.sum;
    for (int k = 0; k < n_p; ++k) {
        P.O[static_cast<size_t>(k)] *= f;
        P.C[static_cast<size_t>(k)] *= f;
    }
    // The common range runs from the later start to the earlier end. The ends are read at n_p - 1
    // and n_q - 1, because the back of the longer array may be padding.
    const float x0 = std::max(P.u[0], Q.u[0]);
    const float x1 = std::min(P.u[static_cast<size_t>(n_p - 1)], Q.u[static_cast<size_t>(n_q - 1)]);
    // Written as a negation so that a limit that is not a number is refused along with an empty
    // range.
    if (!(x1 > x0)) {
        apd::not_written(file, "the two patterns have no common range");
        return;
    }
    // m points enclose m - 1 steps, which puts the last one at x1: from 0.1 to 0.5 with m = 5 the
    // step is 0.1.
    const float dx = (x1 - x0) / static_cast<float>(m - 1);
    // The abscissae in u stay unchanged, so O and C of a pattern are both interpolated from the
    // same points.
    Resample_On_Grid(n_p, P.u, P.O, x0, dx, m);
    Resample_On_Grid(n_q, Q.u, Q.O, x0, dx, m);
    Resample_On_Grid(n_p, P.u, P.C, x0, dx, m);
    Resample_On_Grid(n_q, Q.u, Q.C, x0, dx, m);

    std::vector<float> grid(static_cast<size_t>(m)), dobs(grid.size()), dcal(grid.size()),
        ddif(grid.size());
    float E = 0.0f, ymin = 0.0f, ymax = 0.0f;
    for (size_t j = 0; j < grid.size(); ++j) {
        grid[j] = x0 + static_cast<float>(j) * dx;
        dobs[j] = P.O[j] - Q.O[j];
        dcal[j] = P.C[j] - Q.C[j];
        // The first point sets both extremes; starting from 0 would hide a curve that lies wholly
        // above or below zero.
        E = j == 0 ? dobs[j] : std::min(E, dobs[j]);
        ymax = j == 0 ? dobs[j] : std::max(ymax, dobs[j]);
    }
    // A lowest observed difference of -50 gives an offset of -60, which moves the difference curve
    // below the observed one so that the two can be told apart.
    E *= 1.2f;
    for (size_t j = 0; j < grid.size(); ++j) {
        ddif[j] = dobs[j] - dcal[j] + E;
        ymin = j == 0 ? dobs[j] - dcal[j] : std::min(ymin, dobs[j] - dcal[j]);
    }
    // The same offset moves the lower limit: a smallest residual of -10 with an offset of -60 puts
    // it at -70, the lowest point of the shifted curve.
    ymin += E;

    const std::string fp(lkrn_text::trim_right(g::Run_File_Names[static_cast<size_t>(p)]));
    const std::string fq(lkrn_text::trim_right(g::Run_File_Names[static_cast<size_t>(q)]));
    const std::string pair = fp + " minus " + fq;
    // These blocks refer to grid, dobs, dcal and ddif without copying them, so the vectors must
    // not be resized before the file is written.
    const apd::Cgf_Curve curves[3] = {
        {" Observed: " + pair, " Delta{Yobs(res)-Yobs(nres)} ", "#              SIZE : 1.0",
         "#          RGBCOLOR : RGB(  0,  0,255)", 0, grid, dobs},
        {" Calculated: " + pair, " Delta{Ycal(res)-Ycal(nres)}", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(  0,  0,  0) ", 1, grid, dcal},
        {" Difference: " + pair, " Difference {Delta(obs)-Delta(cal)}", "#              SIZE : 0.0",
         "#          RGBCOLOR : RGB(255,  0,  0) ", 1, grid, ddif},
    };
    apd::Cgf_Header h;
    h.main_legend = std::string(lkrn_text::trim_right(t::Title));
    h.x_legend = "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)";
    h.y_legend = "# Y LEGEND TEXT   : Dif-Intensity (a.u.)";
    h.xmin = x0;
    h.xmax = x1;
    h.ymin = ymin;
    h.ymax = ymax;
    const int unit = apd::open_replace(file);
    apd::write_cgf(unit, h, curves);
    apd::close_checked(unit, file);
}

} // namespace lkrn_anomalous_plots
