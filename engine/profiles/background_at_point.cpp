/*
 * Returns the stored background unless Nba is 1 and BKG_MODE is 1; then the table is read by
 * linear interpolation at (1 + c16) x + c17, multiplied by c14 and raised by c15.
 */
#include "engine/profiles/background_at_point.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"

namespace lkrn_background_at_point {

float Background_At_Point(int i, int pattern) {
    namespace t = lkrn_engine_tables;
    const std::size_t q = static_cast<std::size_t>(pattern - 1);
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    if (!(t::Nba[q] == 1 && lkrn_reflection_tables::Pattern_Working[q].BKG_MODE == 1))
        return pa.BK(static_cast<std::size_t>(i - 1), q);
    const float c14 = t::Pattern_Globals.value(pattern, 14);
    const float c15 = t::Pattern_Globals.value(pattern, 15);
    const float c16 = t::Pattern_Globals.value(pattern, 16);
    const float c17 = t::Pattern_Globals.value(pattern, 17);
    const float x = pa.TXV(static_cast<std::size_t>(i - 1), q);
    const float xs = (1.0f + c16) * x + c17;
    // l is a fractional 1-based index: with Thmin 10, Step 0.02 and xs 10.05 it is 3.5, halfway
    // between points 3 and 4. Without a constant step, the mean step up to point i stands in,
    // which point 1 cannot supply.
    float l;
    if (t::Constant_Step[q] == 1)
        l = 1.0f + (xs - t::Thmin[q]) / t::Step[q];
    else if (i == 1)
        l = 1.0f;
    else
        l = 1.0f + static_cast<float>(i - 1) * (xs - t::Thmin[q]) / (x - t::Thmin[q]);
    const int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
    int u = static_cast<int>(std::clamp(l, -1.0e9f, 1.0e9f));
    // u + 1 must exist too. l itself is not limited, so beyond the ends the outermost interval is
    // extrapolated.
    u = std::min(u, npts - 1);
    if (u <= 0)
        u = 1;
    const std::size_t a = static_cast<std::size_t>(u - 1);
    const float b0 = pa.BK(a, q), b1 = pa.BK(a + 1, q);
    return c14 * (b0 + (l - static_cast<float>(u)) * (b1 - b0)) + c15;
}

} // namespace lkrn_background_at_point
