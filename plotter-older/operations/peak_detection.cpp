/*
 * Finds peaks and shoulders from the derivatives of a curve, then weeds out weak ones and doublet
 * partners. The stages share the 1-based lists position_pic, intensite_pic and background_pic,
 * whose used length is the n passed by reference. new_recherche_de_pics fills and sorts positions
 * and heights; bruit_de_fond_pic must follow before verif_intensite or search_doublets, which both
 * read the backgrounds. These two filters flag entries in a keep vector and let compact close the
 * gaps.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/math.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/searches.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;

namespace {

constexpr double Pi = 3.1415926535897931;

// The peaks flagged in keep moved to the front of the three lists, in order.
void compact(const std::vector<char> &keep, int &n) {
    int m = 0;
    for (int i = 1; i <= n; ++i) {
        if (!keep[static_cast<std::size_t>(i - 1)])
            continue;
        // m never passes i, so copying forward in place cannot overwrite an entry still to be
        // read.
        ++m;
        cp::position_pic(m) = cp::position_pic(i);
        cp::intensite_pic(m) = cp::intensite_pic(i);
        cp::background_pic(m) = cp::background_pic(i);
    }
    n = m;
}

} // namespace

// Returns a reference so that the handle verif_intensite assigns persists, in the linked program's
// variable or in the local static.
int &peaks_window() {
    static int own = 0;
    return search_link().peaks_window ? search_link().peaks_window() : own;
}

void new_recherche_de_pics(std::span<const float> x, std::span<const float> y,
                           std::span<const float> d1, std::span<const float> d2, int m, int &n,
                           int nb) {
    auto X = [&](int i) { return x[static_cast<std::size_t>(i - 1)]; };
    auto Y = [&](int i) { return y[static_cast<std::size_t>(i - 1)]; };
    auto D1 = [&](int i) { return d1[static_cast<std::size_t>(i - 1)]; };
    auto D2 = [&](int i) { return d2[static_cast<std::size_t>(i - 1)]; };
    const int room = cp::position_pic.size();
    n = 0;
    auto record = [&](float position, float height) {
        // Once the lists are full, further finds are dropped silently, in the order of the sweeps
        // and not by height.
        if (n >= room)
            return;
        ++n;
        cp::position_pic(n) = position;
        cp::intensite_pic(n) = height;
    };

    // The walks up the rising side and down the falling side stop short of the grid's ends.
    auto amplitude = [&](int i) {
        // Measures a peak by the swing of its first derivative: from the sign change it climbs
        // left to the nearest maximum of D1 and descends right to the nearest minimum. For D1 = 1,
        // 4, 2, -3, -5, -1 the change lies between 2 and -3, and the result is 4 - (-5) = 9.
        int k = i;
        while (k - 1 >= 2 && D1(k - 1) > D1(k))
            --k;
        const float rising = D1(k);
        k = i + 1;
        while (k + 1 <= m - 1 && D1(k + 1) < D1(k))
            ++k;
        return rising - D1(k);
    };
    // A first pass finds the largest swing, because peak_threshold is a fraction of it and no peak
    // can be judged before it is known.
    float a_max = -1.0e30f;
    for (int i = 2; i <= m - 2; ++i)
        if (D1(i) > 0 && D1(i + 1) < 0)
            a_max = std::max(a_max, amplitude(i));
    for (int i = 2; i <= m - 2; ++i) {
        if (!(D1(i) > 0 && D1(i + 1) < 0) || !(amplitude(i) > a_max * cp::peak_threshold))
            continue;
        // The top is where the line through both derivatives crosses zero. With X = 10.0 and 10.1
        // and D1 = 3 and -1, it is 10.0 + 3 * 0.1 / 4 = 10.075. The opposite signs keep the
        // divisor non-zero.
        const float position = X(i) - D1(i) * (X(i + 1) - X(i)) / (D1(i + 1) - D1(i));
        const float height = Y(i) + (Y(i + 1) - Y(i)) * (position - X(i)) / (X(i + 1) - X(i));
        record(position, height);
    }

    // The noise is the largest spread of D1 over seven points around a background point, g being
    // the first grid point beyond it. The limits 4 and m - 3 keep g - 3 and g + 3 on the grid, and
    // shorter grids are skipped.
    float noise = -1.0e30f;
    for (int k = 1; k <= nb; ++k) {
        int g = m - 3;
        for (int i = 4; i <= m - 3; ++i)
            if (X(i) > cp::background_X(k)) {
                g = i;
                break;
            }
        if (g < 4)
            continue;
        float lo = D1(g - 3), hi = D1(g - 3);
        for (int i = g - 2; i <= g + 3; ++i) {
            lo = std::min(lo, D1(i));
            hi = std::max(hi, D1(i));
        }
        noise = std::max(noise, hi - lo);
    }
    const float level = noise * cp::shoulder_threshold;

    // A shoulder on a falling side shows as a negative local maximum of D1: the slope eases
    // without reaching zero. Three strict steps on either side are required, so that a single
    // noisy point does not qualify.
    for (int j = 4; j <= m - 3; ++j) {
        if (!(D1(j) < 0 && D1(j - 3) < D1(j - 2) && D1(j - 2) < D1(j - 1) && D1(j - 1) < D1(j) &&
              D1(j) > D1(j + 1) && D1(j + 1) > D1(j + 2) && D1(j + 2) > D1(j + 3)))
            continue;
        // The depth of the shoulder is the drop from this maximum to the next minimum of D1,
        // compared with the noise level.
        int k = j;
        while (k < m - 2 && D1(k + 1) <= D1(k))
            ++k;
        if (!(std::abs(D1(k) - D1(j)) > level))
            continue;
        // The shoulder is placed where D2 stops decreasing, the point of strongest downward
        // curvature, and takes the grid values there without interpolation.
        k = j;
        while (k < m - 2 && D2(k + 1) <= D2(k))
            ++k;
        record(X(k), Y(k));
    }
    // The mirror case on a rising side: a positive local minimum of D1, with both walks going
    // left.
    for (int j = 4; j <= m - 3; ++j) {
        if (!(D1(j) > 0 && D1(j - 3) > D1(j - 2) && D1(j - 2) > D1(j - 1) && D1(j - 1) > D1(j) &&
              D1(j) < D1(j + 1) && D1(j + 1) < D1(j + 2) && D1(j + 2) < D1(j + 3)))
            continue;
        int k = j;
        while (k > 3 && D1(k - 1) >= D1(k))
            --k;
        if (!(std::abs(D1(k) - D1(j)) > level))
            continue;
        k = j;
        while (k > 3 && D2(k - 1) <= D2(k))
            --k;
        record(X(k), Y(k));
    }
    // The three sweeps append independently, so the lists must be put in order of position;
    // search_doublets relies on neighbours. background_pic takes no part, hence backgrounds are
    // computed afterwards.
    math::classement_par_ordre_croissant(cp::position_pic.all(), cp::intensite_pic.all(), n);
}

void bruit_de_fond_pic(int n, int nb) {
    std::vector<float> y2(static_cast<std::size_t>(std::max(nb, 1)));
    math::derivee_seconde(cp::background_X.all(), cp::background_Y.all(), nb, y2);
    for (int i = 1; i <= n; ++i) {
        // Peaks at or before the first background point, or all of them when nb is 0, keep -1,
        // which verif_intensite rejects as negative.
        float b = -1.0f;
        if (nb >= 1 && cp::position_pic(i) > cp::background_X(1))
            math::splint(cp::background_X.all(), cp::background_Y.all(), nb, y2,
                         cp::position_pic(i), b);
        cp::background_pic(i) = b;
    }
}

void verif_intensite(std::span<const float> x, std::span<const float> y, int npts, int &n) {
    auto X = [&](int i) { return x[static_cast<std::size_t>(i - 1)]; };
    auto Y = [&](int i) { return y[static_cast<std::size_t>(i - 1)]; };
    // Flags start at 0, so a peak skipped by a continue below is removed.
    std::vector<char> keep(static_cast<std::size_t>(std::max(n, 0)), 0);
    for (int p = 1; p <= n; ++p) {
        const float position = cp::position_pic(p), background = cp::background_pic(p);
        if (background < 0) {
            int &window = peaks_window();
            if (!seam::window_exists(window)) {
                window = seam::create_text_window("Automatic peaks search results:", 0.6f, 0.05f,
                                                  0.4f, 0.3f);
                seam::text_window_line(window, "");
            }
            const std::string line = "  X= " + rt::write_fmt("(F15.5)", {position}) +
                                     " :   >> negative background value !";
            seam::text_window_line(window, line);
            if (cp::write_log)
                curvista_log::write_log_file(line);
            continue;
        }
        int g = npts - 1;
        for (int i = 4; i <= npts - 2; ++i)
            if (X(i) > position) {
                g = i;
                break;
            }
        // k is the last grid point not beyond the peak. All five points from k - 2 to k + 2 must
        // exceed the level: with a threshold of 0.1 and a background of 200 it is 220, and a
        // single point at 215 discards the peak.
        const int k = g - 1;
        if (k - 2 < 1 || k + 2 > npts)
            continue;
        const float level = (1.0f + cp::peak_threshold) * background;
        bool above = true;
        for (int i = k - 2; i <= k + 2; ++i)
            above = above && Y(i) > level;
        keep[static_cast<std::size_t>(p - 1)] = above ? 1 : 0;
    }
    compact(keep, n);
}

void search_doublets(int &n) {
    float r = 1.0025f;
    switch (cp::searched_peak_kind) {
    case 3:
        r = 1.006f;
        break;
    case 4:
    case 5:
        r = 1.0022f;
        break;
    default:
        break;
    }
    std::vector<char> keep(static_cast<std::size_t>(std::max(n, 0)), 1);
    for (int i = 2; i <= n; ++i) {
        // Position / 360 * Pi is half the 2theta angle in radians. By Bragg's law, two lines from
        // the same spacing have sines in the ratio of their wavelengths, which r stands for.
        const float s = static_cast<float>(std::sin(Pi * cp::position_pic(i) / 360.0));
        const float s0 = static_cast<float>(std::sin(Pi * cp::position_pic(i - 1) / 360.0));
        const float net = (cp::intensite_pic(i) - cp::background_pic(i)) /
                          (cp::intensite_pic(i - 1) - cp::background_pic(i - 1));
        // The second line goes when the sine ratio is within 0.005 of r and its net height is
        // between 0.3 and 0.7 of its predecessor's. Net heights of 60 and 120 give 0.5 and pass.
        // The predecessor is the previous list entry even if already flagged, since compact runs
        // last.
        if (std::abs(s / s0 - r) < 0.005f && std::abs(net - 0.5f) < 0.2f)
            keep[static_cast<std::size_t>(i - 1)] = 0;
    }
    compact(keep, n);
}

} // namespace curvista_operations
