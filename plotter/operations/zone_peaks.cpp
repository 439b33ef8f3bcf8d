/*
 * Finds maxima in an x window by looking for downward zero crossings of the derivative of a
 * smoothed copy, then reads position and height from the measured points. The pattern itself is
 * not changed; the picks go to the shared Fit_Model, after those already there.
 */
#include "plotter/operations/zone_peaks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plotter/operations/smoothing.h"
#include "plotter/state/fit_model.h"

namespace lkrn_plotter {

// Reads two points on either side, so first must be at least 3 and last at most the size of w less
// 2. For w(k) = k it gives (16 - 4) / 12 = 1.
void Five_Point_Derivative(std::span<const float> w_, int first, int last, std::span<float> d) {
    auto w = [&](int i) { return w_[static_cast<std::size_t>(i - 1)]; };
    for (int k = first; k <= last; ++k)
        d[static_cast<std::size_t>(k - 1)] =
            (8.0f * (w(k + 1) - w(k - 1)) + w(k - 2) - w(k + 2)) / 12.0f;
}

void Detect_Peaks_In_Zone(const Diffraction_Pattern &pattern, float x_low, float x_high,
                          int &status, std::string &message) {
    status = -1;
    const int npts =
        std::min(pattern.npts, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
    auto x = [&](int i) { return pattern.x[static_cast<std::size_t>(i - 1)]; };
    auto y = [&](int i) { return pattern.y[static_cast<std::size_t>(i - 1)]; };
    if (npts < 1 || x_low > x(npts) || x_high < x(1)) {
        message = "Zone of peak detection out of range";
        return;
    }
    int i1 = 1;
    while (i1 <= npts && !(x(i1) >= x_low))
        ++i1;
    int i2 = 0;
    for (int i = npts; i >= 1; --i)
        if (x(i) <= x_high) {
            i2 = i;
            break;
        }
    // Both ends count, so a difference of 9 means ten points. An i2 of 0, when no point qualifies,
    // also ends here.
    if (i2 - i1 < 9) {
        message = "Number of points < 10";
        return;
    }
    std::vector<float> ws(pattern.y.begin(), pattern.y.begin() + npts);
    Smooth_5_Points(ws);
    Smooth_5_Points(ws);
    std::vector<float> ds(static_cast<std::size_t>(npts), 0.0f);
    auto w = [&](int i) { return ws[static_cast<std::size_t>(i - 1)]; };
    auto d = [&](int i) { return ds[static_cast<std::size_t>(i - 1)]; };
    Five_Point_Derivative(ws, i1 + 3, i2 - 2, ds);
    auto &f = Fit_Model;
    // The test reads d(j + 1), and d is filled up to i2 - 2, so j stops one earlier.
    for (int j = i1 + 3; j <= i2 - 3; ++j) {
        const float S = w(j - 2) + w(j - 1) + w(j) + w(j + 1) + w(j + 2);
        // The five-point sum must exceed five times the mean of the outer two by more than its
        // square root. Values 100, 120, 130, 120, 100 give 570 - 500 = 70 against 23.9, and pass.
        if (!(d(j) > 0 && d(j + 1) <= 0 && S >= 0 &&
              S - 2.5f * (w(j - 2) + w(j + 2)) > std::sqrt(S)))
            continue;
        if (f.n_picked >= Max_Fit_Points) {
            message = "Max num. peaks";
            return;
        }
        auto &pick = f.picked[static_cast<std::size_t>(f.n_picked++)];
        f.pik_loaded = false; // the peaks are picked on the plot from now on
        // The crossing lies between j and j + 1, so the next point is taken if it is a local
        // maximum of the unsmoothed data.
        const bool next = y(j + 1) > y(j) && y(j + 1) > y(j + 2);
        pick.position = next ? x(j + 1) : x(j);
        pick.intensity = next ? y(j + 1) : y(j);
    }
    status = 0;
}

} // namespace lkrn_plotter
