/*
 * Finds peaks and shoulders in a sampled curve from its first and second derivatives, then thins
 * the list. Find_Peaks_And_Shoulders gives positions in ascending order, Background_Under_Peaks
 * adds a level for each, and Check_Peak_Intensities and Remove_Ka2_Doublets drop entries from the
 * three parallel arrays. The check needs those levels, and the doublet test needs them together
 * with the ascending order. Sample indices count from 1, while peak and background lists count
 * from 0.
 */
#include "plotter/operations/peak_detection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "library/foundation/math_gen.h"

namespace lkrn_plotter {

namespace mg = lkrn_math_general;

namespace {

// 1-based reads of the search's arrays, as its indices are counted.
struct One_Based {
    // A view only; the arrays must outlive it, and an index must lie between 1 and their length,
    // as nothing checks it.
    std::span<const float> v;
    float operator()(int i) const { return v[static_cast<std::size_t>(i - 1)]; }
};

struct Swing {
    float A = 0, B = 0;
};

// The derivative's rise before the crossing at k and its fall after it.
Swing swing_at(One_Based dy, int k, int m) {
    // Climbs from the crossing to the nearest derivative maximum on the left, then descends to the
    // nearest minimum on the right. For dy = 1, 4, 2, -3, -5, -1 and k = 3, A is 4 and B is -5, a
    // swing of 9. The bounds keep the walk off the first and last samples.
    int s = k;
    while (s - 1 >= 2 && dy(s - 1) > dy(s))
        --s;
    Swing w;
    w.A = dy(s);
    s = k + 1;
    while (s + 1 < m && dy(s + 1) < dy(s))
        ++s;
    w.B = dy(s);
    return w;
}

bool crossing(One_Based dy, int k) {
    // Both signs are strict, so dy(k + 1) - dy(k) is below zero and can serve as a divisor in the
    // interpolation.
    return dy(k) > 0 && dy(k + 1) < 0;
}

// The largest derivative spread over seven points around the background points.
float background_noise(One_Based xs, One_Based dy, int m, std::span<const float> bx, int nbg) {
    float E = -1e30f;
    for (int b = 0; b < nbg; ++b) {
        // The fallback for a background point with no later sample in the scan. Needs m >= 7, so
        // that the window from j - 3 to j + 3 stays inside the data.
        int j = m - 3;
        for (int i = 4; i <= m - 3; ++i)
            if (xs(i) > bx[static_cast<std::size_t>(b)]) {
                j = i;
                break;
            }
        float lo = dy(j - 3), hi = dy(j - 3);
        for (int i = j - 2; i <= j + 3; ++i) {
            lo = std::min(lo, dy(i));
            hi = std::max(hi, dy(i));
        }
        // The noisiest background point sets the level. With no background points the start value
        // of -1e30 comes back, and with a positive shoulder threshold the limit then rejects
        // nothing.
        E = std::max(E, hi - lo);
    }
    return E;
}

void add(std::vector<float> &positions, std::vector<float> &intensities, float x, float y) {
    positions.push_back(x);
    intensities.push_back(y);
}

// Shoulders: on a descending flank a local maximum of a negative derivative, on an
// ascending one a local minimum of a positive derivative, each with three strictly
// monotone steps on both sides.
void find_shoulders(One_Based xs, One_Based ys, One_Based dy, One_Based d2, int m, float limit,
                    bool descending, std::vector<float> &positions,
                    std::vector<float> &intensities) {
    // The ends are left out because the test reads three samples on either side of k.
    for (int k = 4; k <= m - 3; ++k) {
        if (descending) {
            if (!(dy(k) < 0 && dy(k - 3) < dy(k - 2) && dy(k - 2) < dy(k - 1) &&
                  dy(k - 1) < dy(k) && dy(k) > dy(k + 1) && dy(k + 1) > dy(k + 2) &&
                  dy(k + 2) > dy(k + 3)))
                continue;
            // Walks right to the next derivative minimum; the drop from k to there is the
            // shoulder's size. With dy(k) = -2 and a minimum of -8 the size is 6, which must
            // exceed the noise limit.
            int l = m - 2;
            for (int i = k; i <= m - 3; ++i)
                if (dy(i + 1) > dy(i)) {
                    l = i;
                    break;
                }
            if (!(std::fabs(dy(l) - dy(k)) > limit))
                continue;
            // The shoulder is placed at the first second-derivative minimum from k onwards, where
            // the curve bends down most. It is put on a sample, without interpolation.
            int p = m - 2;
            for (int i = k; i <= m - 3; ++i)
                if (d2(i + 1) > d2(i)) {
                    p = i;
                    break;
                }
            add(positions, intensities, xs(p), ys(p));
        } else {
            if (!(dy(k) > 0 && dy(k - 3) > dy(k - 2) && dy(k - 2) > dy(k - 1) &&
                  dy(k - 1) > dy(k) && dy(k) < dy(k + 1) && dy(k + 1) < dy(k + 2) &&
                  dy(k + 2) < dy(k + 3)))
                continue;
            // Mirror image of the descending case: the search runs left from k to the derivative
            // maximum before it, and the second-derivative minimum is sought in the same
            // direction.
            int l = 3;
            for (int i = k; i >= 4; --i)
                if (dy(i) > dy(i - 1)) {
                    l = i;
                    break;
                }
            if (!(std::fabs(dy(l) - dy(k)) > limit))
                continue;
            int p = 3;
            for (int i = k; i >= 4; --i)
                if (d2(i - 1) > d2(i)) {
                    p = i;
                    break;
                }
            add(positions, intensities, xs(p), ys(p));
        }
    }
}

} // namespace

void Find_Peaks_And_Shoulders(std::span<const float> xs_, std::span<const float> ys_,
                              std::span<const float> dy_, std::span<const float> d2_, int m,
                              std::span<const float> bx, int nbg, float peak_threshold,
                              float shoulder_threshold, std::vector<float> &positions,
                              std::vector<float> &intensities, int &count) {
    positions.clear();
    intensities.clear();
    count = 0;
    const One_Based xs{xs_}, ys{ys_}, dy{dy_}, d2{d2_};
    // The first pass finds the largest swing, which the second needs as its scale. With a largest
    // swing of 200 and a threshold of 0.05, a crossing must swing by more than 10 to count as a
    // peak.
    float F = -1e30f;
    if (m >= 4)
        for (int k = 2; k <= m - 2; ++k)
            if (crossing(dy, k)) {
                const Swing s = swing_at(dy, k, m);
                F = std::max(F, s.A - s.B);
            }
    for (int k = 2; k <= m - 2; ++k) {
        if (!crossing(dy, k))
            continue;
        const Swing s = swing_at(dy, k, m);
        if (!(s.A - s.B > F * peak_threshold))
            continue;
        // Straight-line zero of the derivative between two samples. With x = 10 and 10.1 and dy =
        // 2 and -3, x0 is 10.04; the height is interpolated at the same fraction, 0.4 of the way.
        const float x0 = xs(k) - dy(k) * (xs(k + 1) - xs(k)) / (dy(k + 1) - dy(k));
        const float y0 = ys(k) + (ys(k + 1) - ys(k)) * (x0 - xs(k)) / (xs(k + 1) - xs(k));
        add(positions, intensities, x0, y0);
    }
    // Seven samples are the least that the noise window and the three-step shoulder test can work
    // on.
    if (m >= 7) {
        const float limit = background_noise(xs, dy, m, bx, nbg) * shoulder_threshold;
        find_shoulders(xs, ys, dy, d2, m, limit, true, positions, intensities);
        find_shoulders(xs, ys, dy, d2, m, limit, false, positions, intensities);
    }
    count = static_cast<int>(positions.size());
    // Peaks, descending shoulders and ascending shoulders were appended as three separate runs, so
    // the joint list has to be put in order.
    Sort_Points_Ascending(positions, intensities, count);
}

void Background_Under_Peaks(std::span<const float> positions, int count, std::span<const float> bx,
                            std::span<const float> by, int nbg, std::vector<float> &backgrounds) {
    // A level of -1 marks a position without a background: fewer than two points, or a position
    // not beyond the first one. Check_Peak_Intensities drops such entries.
    backgrounds.assign(static_cast<std::size_t>(std::max(count, 0)), -1.0f);
    if (nbg < 2)
        return;
    std::vector<float> d2(static_cast<std::size_t>(nbg));
    mg::second_derivative(bx, by, nbg, d2);
    for (int i = 0; i < count; ++i) {
        const float x = positions[static_cast<std::size_t>(i)];
        if (x > bx[0])
            backgrounds[static_cast<std::size_t>(i)] = mg::splint(bx, by, d2, nbg, x);
    }
}

void Check_Peak_Intensities(std::vector<float> &positions, std::vector<float> &intensities,
                            std::vector<float> &backgrounds, int &count, std::span<const float> xs_,
                            std::span<const float> ys_, int m, float peak_threshold) {
    const One_Based xs{xs_}, ys{ys_};
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const float b = backgrounds[u];
        // Index of the first sample beyond the peak, looked for from 4 on, with m - 1 when the
        // scan finds none.
        int j = m - 1;
        for (int t = 4; t <= m - 2; ++t)
            if (xs(t) > positions[u]) {
                j = t;
                break;
            }
        // Rejects peaks with a negative background, and j below 4, which a very short curve can
        // give and which would put j - 3 before the first sample.
        bool keep = b >= 0 && j >= 4;
        const float level = b * (1.0f + peak_threshold);
        // Five samples around the peak must all exceed the level, so a single high point does not
        // pass. With a background of 100 and a threshold of 0.05 each must be above 105.
        for (int t = j - 3; keep && t <= j + 1; ++t)
            keep = ys(t) > level;
        if (!keep)
            continue;
        // Compacts in place; the target never lies ahead of the entry being read, so no unread
        // peak is overwritten.
        const auto v = static_cast<std::size_t>(kept++);
        positions[v] = positions[u];
        intensities[v] = intensities[u];
        backgrounds[v] = b;
    }
    count = kept;
    positions.resize(static_cast<std::size_t>(kept));
    intensities.resize(static_cast<std::size_t>(kept));
    backgrounds.resize(static_cast<std::size_t>(kept));
}

void Remove_Ka2_Doublets(std::vector<float> &positions, std::vector<float> &intensities,
                         std::vector<float> &backgrounds, int &count, int peak_type) {
    // The Ka2/Ka1 wavelength ratios of the anodes.
    const float R = peak_type == 2   ? 1.0025f
                    : peak_type == 3 ? 1.006f
                    : peak_type == 4 ? 1.0022f
                                     : 0.0f;
    if (count < 2)
        return;
    const std::vector<float> p = positions, y = intensities, b = backgrounds;
    int kept = 1;
    for (int k = 1; k < count; ++k) {
        const auto u = static_cast<std::size_t>(k);
        // By Bragg's law two wavelengths reflected by the same planes have sines of theta in the
        // ratio of the wavelengths, and positions are 2theta, hence the halves. Peaks at 60 and
        // 60.166 give about 1.0025.
        const float ratio = mg::sind_sp(p[u] / 2.0f) / mg::sind_sp(p[u - 1] / 2.0f);
        // The second line must also have about half the net height of the first, between 0.3 and
        // 0.7. The comparison is with the left neighbour in the incoming list, even if that one
        // was itself dropped.
        const float net = (y[u] - b[u]) / (y[u - 1] - b[u - 1]);
        if (std::fabs(ratio - R) < 0.005f && std::fabs(net - 0.5f) < 0.2f)
            continue;
        const auto v = static_cast<std::size_t>(kept++);
        positions[v] = p[u];
        intensities[v] = y[u];
        backgrounds[v] = b[u];
    }
    count = kept;
    positions.resize(static_cast<std::size_t>(kept));
    intensities.resize(static_cast<std::size_t>(kept));
    backgrounds.resize(static_cast<std::size_t>(kept));
}

void Sort_Points_Ascending(std::span<float> keys, std::span<float> companion, int n,
                           std::span<float> second) {
    // Exchange sort on the first n entries, moving the companions along with their keys so that
    // the parallel arrays stay matched. An empty second span means there is no third array to
    // move.
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const auto a = static_cast<std::size_t>(i), c = static_cast<std::size_t>(j);
            if (!(keys[a] > keys[c]))
                continue;
            std::swap(keys[a], keys[c]);
            std::swap(companion[a], companion[c]);
            if (!second.empty())
                std::swap(second[a], second[c]);
        }
}

} // namespace lkrn_plotter
