// The points of a pattern that one excluded region covers. Every place that leaves the
// points of a region aside (the fit, the agreement factors, the background filter, the
// plot files) takes them from here, so that the points a run counts are the points its
// profile files show as excluded.
#pragma once

namespace lkrn_excluded_points {

struct Point_Span {
    int first = 1, last = 0; // first > last: no point
};

// Points of pattern (1-based) with npts points, x in rising order, that the region
// [low, high] covers: those whose x lies within the limits, low <= x <= high, on a constant
// step as with x stored point by point. A region past either end of the pattern, or one
// that ends at Thmin, covers no point.
Point_Span Excluded_Points(int pattern, int npts, float low, float high);

} // namespace lkrn_excluded_points
