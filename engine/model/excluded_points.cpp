#include "engine/model/excluded_points.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_excluded_points {

Point_Span Excluded_Points(int pattern, int npts, float low, float high) {
    Point_Span s;
    // A region that ends at or before the first point is passed over.
    if (npts < 1 || !(low <= high) || high <= lkrn_engine_tables::Thmin(pattern))
        return s;
    // The x of every point, on a constant step as read point by point: a limit between two
    // points leaves out neither, as the profile files and the exports show them.
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    const std::size_t rows = txv.extent(0);
    const float *x = txv.data() + rows * static_cast<std::size_t>(pattern - 1);
    const float *end = x + npts;
    s.first = static_cast<int>(std::lower_bound(x, end, low) - x) + 1;
    s.last = static_cast<int>(std::upper_bound(x, end, high) - x);
    return s;
}

} // namespace lkrn_excluded_points
