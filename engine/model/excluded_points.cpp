#include "engine/model/excluded_points.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_excluded_points {

namespace {

// The point index of x on the constant step, kept inside int range.
int grid_index(int pattern, float x) {
    namespace t = lkrn_engine_tables;
    const float v = (x - t::Thmin(pattern)) / t::Step(pattern) + 1.5f;
    if (!(v > -1.0e9f))
        return -1000000000;
    return static_cast<int>(std::min(v, 1.0e9f));
}

} // namespace

Point_Span Excluded_Points(int pattern, int npts, float low, float high) {
    Point_Span s;
    // A region that ends at or before the first point is passed over.
    if (npts < 1 || !(low <= high) || high <= lkrn_engine_tables::Thmin(pattern))
        return s;
    if (lkrn_engine_tables::Constant_Step(pattern) == 1) {
        s.first = std::max(grid_index(pattern, low), 1);
        s.last = std::min(grid_index(pattern, high), npts);
        return s;
    }
    const auto &txv = lkrn_work_arrays::Point_Arrays.TXV;
    const std::size_t rows = txv.extent(0);
    const float *x = txv.data() + rows * static_cast<std::size_t>(pattern - 1);
    const float *end = x + npts;
    s.first = static_cast<int>(std::lower_bound(x, end, low) - x) + 1;
    s.last = static_cast<int>(std::upper_bound(x, end, high) - x);
    return s;
}

} // namespace lkrn_excluded_points
