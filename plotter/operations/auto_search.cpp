/*
 * Finds background points and peaks in a measured profile through the derivatives of its spline.
 * The window between the limits is copied and resampled to about twice the points, and the
 * smoothed first derivative picks flat stretches for the background. In the peak modes the same
 * derivatives then locate peaks and shoulders, which are filtered and written out. The stages rely
 * on a fixed relation between measured and resampled indices, so the array lengths must stay in
 * step. Outcomes go to the shared search_failed and search_message, which a new search resets
 * first.
 */
#include "plotter/operations/auto_search.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/operations/peak_detection.h"

namespace lkrn_plotter {

namespace mg = lkrn_math_general;
namespace rt = lkrn_runtime;
using lkrn_text::trim_right;

namespace {

void fail(const char *message) {
    search_failed = true;
    search_message = message;
}

// The two header lines that name the profile.
std::string file_header(const Diffraction_Pattern &p) {
    return "! Data file: " + std::string(trim_right(p.file_folder + p.file_name)) +
           "\n! Format:    " + std::string(trim_right(p.instrument_label)) + "\n";
}

// Written whole or not at all; false when it could not be.
std::string in_folder(const std::string &folder, const char *name) {
    // A blank folder gives the bare name, which means the current folder; otherwise one slash
    // joins the two, so "data" and "data/" both give "data/peak.aps".
    const std::string_view f = trim_right(folder);
    if (f.empty())
        return name;
    return std::string(f) + (f.back() == '/' ? "" : "/") + name;
}

bool write_background_file(const std::string &folder, const Diffraction_Pattern &p,
                           std::span<const float> bx, std::span<const float> by, int nbg) {
    std::string text = file_header(p) + "! position      background_value\n";
    for (int i = 0; i < nbg; ++i) {
        rt::write_fmt_append(text, "(2f15.5)",
                             {bx[static_cast<std::size_t>(i)], by[static_cast<std::size_t>(i)]});
        text += '\n';
    }
    return rt::replace_file_text(in_folder(folder, "background.xy"), text) == 0;
}

bool write_peak_file(const std::string &folder, const Diffraction_Pattern &p,
                     const Search_Result &r) {
    std::string text = file_header(p) + "! peak_position   peak_intensity   background\n";
    for (int i = 0; i < r.count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        rt::write_fmt_append(text, "(3f15.5)", {r.position[u], r.intensity[u], r.background[u]});
        text += '\n';
    }
    return rt::replace_file_text(in_folder(folder, "peak.aps"), text) == 0;
}

} // namespace

void Resample_Window(std::span<const float> xw, std::span<const float> yw, int n,
                     std::vector<float> &xs, std::vector<float> &ys) {
    // n must be at least 2, as the mean step divides by n - 1. For n = 5 over x from 10 to 14 the
    // mean step is 1 and h is 0.5, giving nine points: eight computed from 10 to 13.5, and the
    // last one copied.
    xs.assign(static_cast<std::size_t>(2 * n - 1), 0.0f);
    ys.assign(xs.size(), 0.0f);
    std::vector<float> d2(static_cast<std::size_t>(n));
    mg::second_derivative(xw, yw, n, d2);
    const float h =
        ((xw[static_cast<std::size_t>(n - 1)] - xw[0]) / static_cast<float>(n - 1)) * 0.5f;
    for (int k = 1; k <= 2 * n - 2; ++k) {
        const auto u = static_cast<std::size_t>(k - 1);
        xs[u] = xw[0] + static_cast<float>(k - 1) * h;
        ys[u] = mg::splint(xw, yw, d2, n, xs[u]);
    }
    // Copied rather than computed, so rounding in the multiples of h cannot move the end off the
    // last measured point.
    xs.back() = xw[static_cast<std::size_t>(n - 1)];
    ys.back() = yw[static_cast<std::size_t>(n - 1)];
}

void Search_Derivatives(std::span<const float> xs, std::span<const float> ys, int iterations,
                        std::vector<float> &dy, std::vector<float> &d2) {
    const int points = static_cast<int>(xs.size());
    const int m = points - 1;
    d2.assign(static_cast<std::size_t>(points), 0.0f);
    dy.assign(static_cast<std::size_t>(m), 0.0f);
    mg::second_derivative(xs, ys, points, d2);
    mg::first_derivative(xs, ys, d2, m, dy);
    // Only dy is smoothed here; d2 stays raw because Auto_Search_Profile smooths it later, once
    // the background is chosen.
    mg::smoothingvec(dy, m, iterations);
}

void Select_Background_Points(std::span<const float> xw_, std::span<const float> yw_, int n,
                              std::span<const float> dy_, int m, std::vector<float> &bx,
                              std::vector<float> &by, int &nbg) {
    // These accessors count from 1, so with equal steps measured point t lies at resampled point
    // 2t - 1.
    auto xw = [&](int i) { return xw_[static_cast<std::size_t>(i - 1)]; };
    auto yw = [&](int i) { return yw_[static_cast<std::size_t>(i - 1)]; };
    auto dy = [&](int i) { return dy_[static_cast<std::size_t>(i - 1)]; };
    bx.clear();
    by.clear();
    nbg = 0;
    // a becomes the largest change of the derivative across two resampled steps. The flatness
    // limit T is a fraction of it, so it scales with the profile's intensity.
    float a = -1e30f;
    for (int i = 2; i <= m - 1; ++i)
        a = std::max(a, std::fabs(dy(i + 1) - dy(i - 1)));
    const int nb = static_cast<int>(std::sqrt(static_cast<double>(n)));
    const float T = a * Search_Settings.bkg_threshold;
    // The cursor runs on from one interval to the next, so no point is considered twice. It starts
    // at 2 and stops at n - 1 because the mean of three reads both neighbours.
    int cursor = 2;
    for (int j = 1; j <= nb; ++j) {
        const float xt = (static_cast<float>(j) * (xw(n) - xw(1))) / static_cast<float>(nb) + xw(1);
        int t = 0;
        for (; cursor <= n - 1 && xw(cursor) < xt; ++cursor)
            if (t == 0 || yw(cursor) < yw(t))
                t = cursor;
        if (t == 0)
            continue;
        // With t between 2 and n - 1 the indices stay between 2 and 2n - 2, which is m, the last
        // derivative. For t = 10, derivatives 18, 19 and 20 are compared.
        const float lo = std::min({dy(2 * t - 2), dy(2 * t - 1), dy(2 * t)});
        const float hi = std::max({dy(2 * t - 2), dy(2 * t - 1), dy(2 * t)});
        // Written as a negation so that a NaN also rejects the point.
        if (!(hi - lo < T))
            continue;
        bx.push_back(xw(t));
        by.push_back((yw(t) + yw(t - 1) + yw(t + 1)) / 3.0f);
    }
    nbg = static_cast<int>(bx.size());
}

void Auto_Search_Profile(const Diffraction_Pattern &pattern, float xmin, float xmax,
                         std::string_view mode, Search_Result &result, const std::string &folder) {
    search_failed = false;
    search_message = " ";
    result = {};
    const auto &s = Search_Settings;
    const bool background_mode = trim_right(mode) == "background";
    const bool satellites = trim_right(mode) == "satellites";

    // The window: from the first point at or above xmin (the first point when none is)
    // while x stays at or below xmax.
    const int npts =
        std::min(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
    int i1 = 0;
    while (i1 < npts && !(pattern.x[static_cast<std::size_t>(i1)] >= xmin))
        ++i1;
    if (i1 == npts)
        i1 = 0;
    std::vector<float> xw, yw;
    for (int i = i1; i < npts && pattern.x[static_cast<std::size_t>(i)] <= xmax; ++i) {
        const auto u = static_cast<std::size_t>(i);
        float y = pattern.y[u];
        if (satellites) {
            // A missing calculated or background value counts as 0, so a pattern without either is
            // searched as measured, apart from negatives raised to 0.
            y -= u < pattern.calculated.size() ? pattern.calculated[u] : 0.0f;
            y += u < pattern.background.size() ? pattern.background[u] : 0.0f;
            y = std::max(y, 0.0f);
        }
        xw.push_back(pattern.x[u]);
        yw.push_back(y);
    }
    const int n = static_cast<int>(xw.size());
    // Fewer than four points never give two background points.
    if (n < 4) {
        fail(Too_Few_Background_Points);
        return;
    }
    // The spline divides by the steps in x, so x must rise strictly; the negated test stops on a
    // NaN as well.
    for (int k = 1; k < n; ++k)
        if (!(xw[static_cast<std::size_t>(k)] > xw[static_cast<std::size_t>(k - 1)])) {
            fail(" Repeated abscissae in the profile, peak search impossible!");
            return;
        }

    std::vector<float> xs, ys, dy, d2;
    Resample_Window(xw, yw, n, xs, ys);
    Search_Derivatives(xs, ys, s.Iterations, dy, d2);
    const int m = 2 * n - 2;

    std::vector<float> bx, by;
    int nbg = 0;
    Select_Background_Points(xw, yw, n, dy, m, bx, by, nbg);
    if (nbg < 2) {
        fail(Too_Few_Background_Points);
        return;
    }
    // Background mode ends here, with result.background left empty. The points are stored before
    // the write, so a failed write does not lose them.
    if (background_mode) {
        result.count = nbg;
        result.position = bx;
        result.intensity = by;
        if (!write_background_file(folder, pattern, bx, by, nbg))
            search_message = " Problem opening the 'background.xy' file";
        return;
    }

    // The second derivatives can be smoothed now because the spline evaluation that needed the raw
    // ones is finished.
    mg::smoothingvec(d2, m, s.Iterations);
    std::vector<float> positions, intensities, backgrounds;
    int count = 0;
    Find_Peaks_And_Shoulders(xs, ys, dy, d2, m, bx, nbg, s.peak_threshold, s.shoulder_threshold,
                             positions, intensities, count);
    if (count == 0) {
        fail(" ! No peak detected ! ");
        return;
    }
    // The intensity check takes the backgrounds, so they come first. count is tested again below
    // because the filters can drop peaks; with none left the result stays empty and no file is
    // written.
    Background_Under_Peaks(positions, count, bx, by, nbg, backgrounds);
    Check_Peak_Intensities(positions, intensities, backgrounds, count, xs, ys, m, s.peak_threshold);
    if (s.peak_type != 1)
        Remove_Ka2_Doublets(positions, intensities, backgrounds, count, s.peak_type);
    if (count == 0)
        return;
    result.count = count;
    result.position = std::move(positions);
    result.intensity = std::move(intensities);
    result.background = std::move(backgrounds);
    if (!write_peak_file(folder, pattern, result))
        search_message = " Problem opening the 'peak.aps' file: please check the file properties. ";
}

} // namespace lkrn_plotter
