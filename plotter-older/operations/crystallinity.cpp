/*
 * Estimates the crystalline share of pattern 1 as 1 minus the summed background over the summed
 * intensity. Both sums run over the same points, those that fall between two neighbouring
 * background points, with the background interpolated on a straight line. The result or the reason
 * for its absence goes to the shared message text, a message box and, if it still exists, the
 * given text window.
 */
#include <algorithm>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/operations/peak_measures.h"

namespace curvista_operations {

namespace cp = curvista_params;
namespace seam = curvista_seam;

void crystallinity_rate(int background_window) {
    const int n =
        std::min({cp::background_points_count, cp::background_X.size(), cp::background_Y.size()});
    const int points = cp::NPAT >= 1 ? cp::nombre_de_points(1) : 0;
    long double background = 0, intensity = 0;
    int counted = 0;
    for (int i = 1; i <= points && n >= 2; ++i) {
        const float x = cp::X(i, 1);
        if (!(cp::background_X(1) <= x && x <= cp::background_X(n)))
            continue;
        for (int j = 1; j <= n - 1; ++j) {
            const float xj = cp::background_X(j), xk = cp::background_X(j + 1);
            // The strict bounds keep xk - xj above zero, so the division below cannot meet equal
            // abscissas.
            if (!(xj < x && x < xk))
                continue;
            const float yj = cp::background_Y(j), yk = cp::background_Y(j + 1);
            // Between (10, 100) and (20, 200), x = 15 adds 100 + 5 * 100 / 10 = 150.
            background += yj + (x - xj) * (yk - yj) / (xk - xj);
            intensity += cp::Y(i, 1);
            ++counted;
            break;
        }
    }
    if (counted == 0 || intensity == 0) {
        cp::message_text = " > Estimated crystallinity rate of polymer: not calculated (select "
                           "at least two background points around the pattern)";
    } else {
        // A fraction, not a percentage: background 300 under intensity 1200 prints 0.75.
        const float rate = static_cast<float>(1 - background / intensity);
        cp::message_text = " > Estimated crystallinity rate of polymer: " +
                           lkrn_runtime::write_fmt("(F6.2)", {rate});
    }
    const std::string_view text = lkrn_text::trim_right(cp::message_text);
    seam::message_box(text, "Curvista message:");
    if (seam::window_exists(background_window)) {
        seam::text_window_line(background_window, "");
        seam::text_window_line(background_window, text);
    }
}

} // namespace curvista_operations
