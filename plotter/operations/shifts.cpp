/*
 * Applies linear maps to the points of loaded profiles in place and keeps what depends on them in
 * step. Single-profile operations carry the stored extents through the same map, while those over
 * all profiles rebuild them from the points. Any change of x also passes through move_regions. The
 * staircase shift depends on the last steps kept in Plot_State.
 */
#include "plotter/operations/shifts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace {

// The smaller of the two counts, so that no loop bounded by it reads past the stored x values.
int point_count(const Diffraction_Pattern &p) {
    return std::min(p.npts, static_cast<int>(p.x.size()));
}

// The extents from the points; a profile without any gets the widest empty range.
void extents_from_points(Diffraction_Pattern &p, bool x_too) {
    const int n = point_count(p);
    constexpr float big = std::numeric_limits<float>::max();
    float xlo = big, xhi = -big, ylo = big, yhi = -big;
    for (int j = 0; j < n; ++j) {
        xlo = std::min(xlo, p.x[j]);
        xhi = std::max(xhi, p.x[j]);
        // A point without an intensity still widens the x range.
        if (j < static_cast<int>(p.y.size())) {
            ylo = std::min(ylo, p.y[j]);
            yhi = std::max(yhi, p.y[j]);
        }
    }
    if (x_too) {
        p.x_min = xlo;
        p.x_max = xhi;
    }
    p.y_min = ylo;
    p.y_max = yhi;
}

// A vector shorter than n, such as an empty optional column, is left alone; values after the first
// n keep their places.
template <class T> void reverse_first(std::vector<T> &v, int n) {
    if (static_cast<int>(v.size()) >= n)
        std::reverse(v.begin(), v.begin() + n);
}

void move_regions(Profile_Info &info, float t, float o) {
    const int k = std::clamp(info.nexcl, 0, Max_Excluded_Regions);
    for (int r = 0; r < k; ++r) {
        info.excl_low[r] = t * info.excl_low[r] + o;
        info.excl_high[r] = t * info.excl_high[r] + o;
        // A negative factor reverses the limits: with t = -1 and o = 30, region 12 to 15 maps to
        // 18 and 15, and is stored as 15 to 18.
        if (t < 0)
            std::swap(info.excl_low[r], info.excl_high[r]);
    }
}

} // namespace

void Offset_Profile(int i, float dx, float dy) {
    auto &p = Profile_List.Profiles[i - 1];
    auto &info = Profile_List.ProfileInfos[i - 1];
    const int n = point_count(p);
    for (int j = 0; j < n; ++j)
        p.x[j] += dx;
    for (int j = 0; j < n && j < static_cast<int>(p.y.size()); ++j)
        p.y[j] += dy;
    p.x_min += dx;
    p.x_max += dx;
    p.y_min += dy;
    p.y_max += dy;
    move_regions(info, 1, dx);
}

bool Scale_Profile(int i, int axis, float r, float pr, float nw) {
    if (pr == r)
        return false;
    auto &p = Profile_List.Profiles[i - 1];
    // The line that keeps r and sends pr to nw. For r = 10, pr = 20, nw = 40 it gives t = 3 and o
    // = -20: 10 stays 10 and 20 becomes 40.
    const float t = (nw - r) / (pr - r), o = r * (pr - nw) / (pr - r);
    const int n = point_count(p);
    std::vector<float> &v = axis == 1 ? p.x : p.y;
    for (int j = 0; j < n && j < static_cast<int>(v.size()); ++j)
        v[j] = t * v[j] + o;
    float &lo = axis == 1 ? p.x_min : p.y_min;
    float &hi = axis == 1 ? p.x_max : p.y_max;
    lo = t * lo + o;
    hi = t * hi + o;
    if (t < 0)
        std::swap(lo, hi);
    if (axis != 1) {
        // The intensities scale by t: their standard deviations by |t|, variances by t².
        for (int j = 0; j < n && j < static_cast<int>(p.sigma.size()); ++j)
            p.sigma[j] *= p.sigma_is_variance ? t * t : std::fabs(t);
        return true;
    }
    move_regions(Profile_List.ProfileInfos[i - 1], t, o);
    if (t < 0) {
        // Every reader takes x ascending: the points are turned round with all they carry.
        reverse_first(p.x, n);
        reverse_first(p.y, n);
        reverse_first(p.sigma, n);
        reverse_first(p.calculated, n);
        reverse_first(p.background, n);
        reverse_first(p.status, n);
        reverse_first(p.contributions, n);
    }
    return true;
}

void Shift_Profiles_By(float sx, float sy) {
    auto &l = Profile_List;
    auto &s = Plot_State;
    for (int i = 1; i <= l.nperfiles; ++i) {
        auto &p = l.Profiles[i - 1];
        // Going from step 2 to step 5 moves profile 3 by a further 2 * 3 = 6. Profile 1 stays put,
        // and repeating the same steps moves nothing.
        const float dx = static_cast<float>(i - 1) * (sx - s.LastXShift);
        const float dy = static_cast<float>(i - 1) * (sy - s.LastYShift);
        for (std::size_t j = 0; j < p.x.size(); ++j) {
            p.x[j] += dx;
            if (j < p.y.size())
                p.y[j] += dy;
        }
        move_regions(l.ProfileInfos[i - 1], 1, dx);
        extents_from_points(p, true);
    }
    // Stored after the loop, because every profile's move is measured from the old steps.
    s.LastXShift = sx;
    s.LastYShift = sy;
}

void Normalize_Profiles_To(float m) {
    auto &l = Profile_List;
    for (int i = 0; i < l.nperfiles; ++i) {
        auto &p = l.Profiles[i];
        // From monitor 500 to m = 1000, f is 2: deviations double and variances grow fourfold.
        const float f = m / p.monitor;
        for (std::size_t j = 0; j < p.x.size() && j < p.y.size(); ++j) {
            p.y[j] = p.y[j] * m / p.monitor;
            if (j < p.sigma.size())
                p.sigma[j] *= p.sigma_is_variance ? f * f : f;
        }
        // The counts are now those of monitor m: a second normalisation to m changes
        // nothing, and a written file keeps the monitor of its counts.
        p.monitor = m;
        extents_from_points(p, false);
    }
}

} // namespace lkrn_plotter
