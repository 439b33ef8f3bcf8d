/*
 * Turns the measured points near one reflection into a smooth grid in three steps that must run in
 * order: gather, take the extent, average onto the nodes. Only the gathering reads the shared
 * Vis_Data; the later steps work on what they are handed. The step values of the extent also set
 * how far a point reaches in the averaging.
 */
#include "visualiser/profile_points.h"

#include <algorithm>
#include <cmath>

#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

void Gather_Profile_Points(const Vec3i &hkl, int section_kind, Profile_Points &p) {
    p = {};
    if (section_kind < 1 || section_kind > 3)
        return;
    const auto fixed = static_cast<std::size_t>(section_kind - 1);
    // The two free indices in ascending order: k and l for kind 1, h and l for kind 2, h and k for
    // kind 3.
    const std::size_t ix = fixed == 0 ? 1 : 0, iy = fixed == 2 ? 1 : 2;
    const int n = std::min(Vis_Data.n_obs, static_cast<int>(Vis_Data.measured_points.size()));
    for (int k = 0; k < n && p.n < Max_Profile_Points; ++k) {
        const Measured_Point &m = Vis_Data.measured_points[static_cast<std::size_t>(k)];
        const auto off = [&](std::size_t i) {
            return std::abs(m.hkl[i] - static_cast<float>(hkl[i]));
        };
        // Around (1 2 0) with l fixed, a point at (1.4 1.7 0.03) is taken and one at (1.4 1.7
        // 0.06) is not.
        if (off(fixed) > 0.05f || off(ix) > 0.5f || off(iy) > 0.5f)
            continue;
        const auto i = static_cast<std::size_t>(p.n++);
        p.x[i] = m.hkl[ix];
        p.y[i] = m.hkl[iy];
        p.value[i] = m.intensity;
    }
}

Profile_Extent Profile_Extent_Of(const Profile_Points &p) {
    Profile_Extent e;
    // An empty set has no smallest element to read, so the default extent is returned.
    if (p.n == 0)
        return e;
    // Only the filled entries are searched; the zeros behind them would pull the limits towards 0.
    const auto n = static_cast<std::ptrdiff_t>(p.n);
    const auto [xl, xh] = std::minmax_element(p.x.begin(), p.x.begin() + n);
    const auto [yl, yh] = std::minmax_element(p.y.begin(), p.y.begin() + n);
    const auto [zl, zh] = std::minmax_element(p.value.begin(), p.value.begin() + n);
    e.x_lo = *xl;
    e.x_hi = *xh;
    e.y_lo = *yl;
    e.y_hi = *yh;
    e.z_lo = *zl;
    e.z_hi = *zh;
    // Gathered points span at most about 1 in each free index, a twentieth of which is 0.05, so
    // for them the floor of 0.2 decides.
    e.x_step = std::max(0.2f, (e.x_hi - e.x_lo) / 20.0f);
    e.y_step = std::max(0.2f, (e.y_hi - e.y_lo) / 20.0f);
    return e;
}

void Grid_Profile_Points(const Profile_Points &p, const Profile_Extent &e, float missing,
                         Profile_Grid &grid) {
    // With a step of 0.2 the reach is 0.1 to either side. The steps must stay above zero because
    // the distances are divided by these reaches.
    const float rx = 0.5f * e.x_step, ry = 0.5f * e.y_step;
    const float dx = (e.x_hi - e.x_lo) / static_cast<float>(Profile_Nodes - 1);
    const float dy = (e.y_hi - e.y_lo) / static_cast<float>(Profile_Nodes - 1);
    for (int j = 0; j < Profile_Nodes; ++j)
        for (int i = 0; i < Profile_Nodes; ++i) {
            const float xn = e.x_lo + static_cast<float>(i) * dx;
            const float yn = e.y_lo + static_cast<float>(j) * dy;
            double sum = 0, weight = 0;
            for (int k = 0; k < p.n; ++k) {
                const auto q = static_cast<std::size_t>(k);
                const float u = (p.x[q] - xn) / rx, v = (p.y[q] - yn) / ry;
                if (std::abs(u) > 1.0f || std::abs(v) > 1.0f)
                    continue;
                // Falls to (almost) zero at the reach, so the grid varies smoothly.
                const double w = (1.0 - u * u) * (1.0 - v * v) + 1e-6;
                // A point on the node weighs about 1 and one at half the reach in x about 0.75, so
                // values 10 and 20 there average to about 14.3. The small constant keeps the
                // weight positive at the very edge, so a lone point there still gives the node its
                // value.
                sum += w * p.value[q];
                weight += w;
            }
            grid[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] =
                weight > 0 ? static_cast<float>(sum / weight) : missing;
        }
}

} // namespace lkrn_visualiser
