/*
 * Gives a point's stored background unchanged unless Nba and BKG_MODE are both 1; then the stored
 * points serve as a table, read at a transformed abscissa, scaled and offset.
 */
#include "engine/model/background_at_point.h"

#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"

namespace lkrn_profile_background {

float Background_At_Point(int i, int pattern) {
    namespace et = lkrn_engine_tables;
    using lkrn_model_slots::Pattern_Slot;
    const auto &pa = lkrn_work_arrays::Point_Arrays;
    const std::size_t p = static_cast<std::size_t>(pattern - 1);
    auto bk = [&](int j) { return pa.BK(static_cast<std::size_t>(j - 1), p); };
    if (et::Nba[p] != 1 || et::BKG_MODE[p] != 1)
        return bk(i);
    float c14 = et::Pattern_Globals.value(pattern, Pattern_Slot::Background);
    float c15 = et::Pattern_Globals.value(pattern, Pattern_Slot::Background + 1);
    float c16 = et::Pattern_Globals.value(pattern, Pattern_Slot::Background + 2);
    float c17 = et::Pattern_Globals.value(pattern, Pattern_Slot::Background + 3);
    float x = pa.TXV(static_cast<std::size_t>(i - 1), p);
    float xd = (1.0f + c16) * x + c17;
    float l;
    // l is a fractional 1-based point number: Thmin 10, Step 0.5 and xd 11.25 give 3.5, halfway
    // between points 3 and 4. Without a constant step, i - 1 is scaled by the ratio of distances
    // from Thmin; point 1 skips that division, as its x can equal Thmin.
    if (et::Constant_Step[p] == 1)
        l = 1.0f + (xd - et::Thmin[p]) / et::Step[p];
    else if (i == 1)
        l = 1.0f;
    else
        l = 1.0f + static_cast<float>(i - 1) * (xd - et::Thmin[p]) / (x - et::Thmin[p]);
    int u = static_cast<int>(l);
    int npts = lkrn_run_dimensions::Run_Dimensions.NPTS[p];
    // Leaves a point u + 1 to interpolate towards; an l past the end extends the line through the
    // last two points.
    if (u > npts - 1)
        u = npts - 1;
    if (u <= 0)
        u = 1;
    return c14 * (bk(u) + (l - static_cast<float>(u)) * (bk(u + 1) - bk(u))) + c15;
}

} // namespace lkrn_profile_background
