/*
 * Picks as background the lowest point of each of several equal X segments, kept only where the
 * first derivative is nearly constant around it. automatic_search supplies X in ascending order
 * and derivatives on the half-step grid, and allocates background_X and background_Y beforehand
 * with one place per segment. Fewer than two points found brings up a message and leaves the
 * caller to stop.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/searches.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;

Search_Link &search_link() {
    static Search_Link link;
    return link;
}

void recherche_du_bruit_de_fond(std::span<const float> xdom, std::span<const float> ydom, int n_dom,
                                std::span<const float> d1, int m, int &nb) {
    auto D1 = [&](int i) { return d1[static_cast<std::size_t>(i - 1)]; };
    auto Xd = [&](int i) { return xdom[static_cast<std::size_t>(i - 1)]; };
    auto Yd = [&](int i) { return ydom[static_cast<std::size_t>(i - 1)]; };
    float scale = -1.0e30f;
    for (int i = 2; i <= m - 1; ++i)
        scale = std::max(scale, std::abs(D1(i + 1) - D1(i - 1)));
    // The largest derivative change in the pattern sets the scale: with 40 and a threshold of 0.1,
    // a spread of 2.5 passes and one of 10 does not.
    const float tol = scale * cp::background_threshold;

    const int segments = nb;
    int found = 0;
    if (segments >= 1 && n_dom >= 3) {
        const float width = Xd(n_dom) - Xd(1);
        // i is carried from segment to segment, so a point is examined once. Both end points stay
        // out, as the mean below uses j - 1 and j + 1.
        int i = 2;
        for (int k = 1; k <= segments && i <= n_dom - 1; ++k) {
            const float x_end =
                Xd(1) + static_cast<float>(k) * width / static_cast<float>(segments);
            int lowest = 0;
            for (; i <= n_dom - 1 && Xd(i) < x_end; ++i)
                if (lowest == 0 || Yd(i) < Yd(lowest))
                    lowest = i;
            if (lowest == 0)
                continue;
            const int j = lowest;
            // Point j lies at 2j - 1 on the half-step grid; the other two are half a step to each
            // side.
            const float a = D1(2 * j - 2), b = D1(2 * j - 1), c = D1(2 * j);
            if (std::max({a, b, c}) - std::min({a, b, c}) < tol) {
                ++found;
                cp::background_X(found) = Xd(j);
                cp::background_Y(found) = (Yd(j - 1) + Yd(j) + Yd(j + 1)) * 0.33333334f;
            }
        }
    }
    nb = found;
    if (found < 2)
        seam::message_box("! Not enough data points to determine correctly background points !\n"
                          "   ==> Increase number of data points or change the background "
                          "threshold",
                          std::string("Curvista message: ") +
                              (peaks_search_mode ? "Peak search procedure:"
                                                 : "Background points search procedure"));
}

} // namespace curvista_operations
