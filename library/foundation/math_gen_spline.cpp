// Cubic splines, first and second derivatives of tables, smoothing and points on a segment.
#include "library/foundation/math_gen.h"

#include <cmath>

#include "library/foundation/math_gen_detail.h"

namespace lkrn_math_general {

namespace {

// An end slope above this limit means that no slope is given and the end is free. The comparison
// is strict, so 1.0E30 itself still counts as a slope.
constexpr float free_end = 1.0E30f;

// Tridiagonal solution for the second derivatives; the end rows come from
// the caller (u1 and f are the right-hand sides of the end equations).
void solve_second_derivatives(std::span<const float> x, std::span<const float> y, int n, float y2_1,
                              float u_1, float e, float f, std::span<float> y2) {
    // The forward sweep keeps its factors in y2 and its right-hand sides in u; the backward sweep
    // then turns the factors into results. It needs n >= 2 and neighbouring abscissae that differ.
    // With free ends, x 0, 1, 2 and y 0, 1, 0 give 0, -3, 0.
    std::vector<float> u(static_cast<std::size_t>(n));
    y2[0] = y2_1;
    u[0] = u_1;
    for (int i = 1; i < n - 1; ++i) {
        // The share of the left interval in the two around knot i; it is 0.5 for evenly spaced
        // knots.
        const float s = (x[i] - x[i - 1]) / (x[i + 1] - x[i - 1]);
        const float p = s * y2[i - 1] + 2.0f;
        y2[i] = (s - 1.0f) / p;
        u[i] =
            (6.0f *
                 ((y[i + 1] - y[i]) / (x[i + 1] - x[i]) - (y[i] - y[i - 1]) / (x[i] - x[i - 1])) /
                 (x[i + 1] - x[i - 1]) -
             s * u[i - 1]) /
            p;
    }
    // The last value has to be known before the loop below, since each y2[k] is found from y2[k +
    // 1]. For n = 2 there are no inner rows and the two end rows alone decide.
    y2[n - 1] = (f - e * u[n - 2]) / (e * y2[n - 2] + 1.0f);
    for (int k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

// A repeated abscissa divides the table: each part is a table of its own, with the end rows
// given for its first and last knot (a part of one knot has no curvature). Across the repeat
// the tridiagonal rows divide by its zero width, which made every value NaN.
template <class End_Rows>
void solve_by_parts(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2,
                    End_Rows end_rows) {
    int from = 0;
    // Running to i == n closes the last part as well. For x 0, 1, 1, 2 the parts are knots 0 to 1
    // and 2 to 3.
    for (int i = 1; i <= n; ++i) {
        if (i < n && x[static_cast<std::size_t>(i)] != x[static_cast<std::size_t>(i - 1)])
            continue;
        const auto at = static_cast<std::size_t>(from);
        const int m = i - from;
        if (m == 1) {
            y2[at] = 0.0f;
        } else {
            // All zeros describe a free end, with a second derivative of zero there; end_rows
            // changes them only where another condition holds.
            float y2_1 = 0.0f, u_1 = 0.0f, e = 0.0f, f = 0.0f;
            // The two flags say whether the part starts at the first knot and stops at the last
            // knot of the whole table.
            end_rows(x.subspan(at), y.subspan(at), m, from == 0, i == n, y2_1, u_1, e, f);
            solve_second_derivatives(x.subspan(at), y.subspan(at), m, y2_1, u_1, e, f,
                                     y2.subspan(at));
        }
        from = i;
    }
}

// Cuts n to the shortest of the given lengths. A zero or negative n passes through, so callers
// test the result.
int usable(int n, std::initializer_list<std::size_t> sizes) {
    for (std::size_t s : sizes)
        n = std::min(n, static_cast<int>(s));
    return n;
}

} // namespace

// Writes to y2 the second derivatives that splint takes as y2a, for the end slopes yp1 and ypn.
void spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
            std::span<float> y2) {
    n = usable(n, {x.size(), y.size(), y2.size()});
    if (n < 2) {
        // One knot carries no curvature; the end terms would read a second one.
        if (n == 1)
            y2[0] = 0.0f;
        return;
    }
    // The given slopes hold at the ends of the table; a repeat inside it has free ends.
    solve_by_parts(x, y, n, y2,
                   [&](std::span<const float> px, std::span<const float> py, int m, bool first,
                       bool last, float &y2_1, float &u_1, float &e, float &f) {
                       if (first && !(yp1 > free_end)) {
                           // Row for a given slope: y2[0] + 0.5 * y2[1] = u_1. The right-hand side
                           // is zero when the slope equals that of the chord to the next knot.
                           y2_1 = -0.5f;
                           u_1 =
                               (3.0f / (px[1] - px[0])) * ((py[1] - py[0]) / (px[1] - px[0]) - yp1);
                       }
                       const auto k = static_cast<std::size_t>(m - 1);
                       if (last && !(ypn > free_end)) {
                           // The mirrored row for the last knot: 0.5 * y2[n - 2] + y2[n - 1] = f.
                           e = 0.5f;
                           f = (3.0f / (px[k] - px[k - 1])) *
                               (ypn - (py[k] - py[k - 1]) / (px[k] - px[k - 1]));
                       }
                   });
}

// Each end value is minus half its neighbour, the same rows spline builds when the end slope
// equals the slope of the end chord. x 0, 1, 2 and y 0, 1, 0 give 2, -4, 2. The condition holds at
// every part, so the first and last flags are ignored.
void second_derivative(std::span<const float> x, std::span<const float> y, int n,
                       std::span<float> d2y) {
    n = usable(n, {x.size(), y.size(), d2y.size()});
    if (n < 2) {
        if (n == 1)
            d2y[0] = 0.0f;
        return;
    }
    solve_by_parts(x, y, n, d2y,
                   [](std::span<const float>, std::span<const float>, int, bool, bool, float &y2_1,
                      float &u_1, float &e, float &f) {
                       y2_1 = -0.5f;
                       u_1 = 0.0f;
                       e = 0.5f;
                       f = 0.0f;
                   });
}

// Evaluates the cubic of the interval around x; xa must ascend. Outside the table the cubic of the
// nearest end interval is continued.
float splint(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a,
             int n, float x) {
    n = usable(n, {xa.size(), ya.size(), y2a.size()});
    if (n < 1)
        return 0.0f;
    // Bisection on 1-based knots. An x equal to an inner knot takes the interval to its right, so
    // for knots 0, 1, 1, 2 and x = 1 the third knot's value is returned.
    int lo = 1, hi = n;
    while (hi - lo > 1) {
        const int k = (hi + lo) / 2;
        if (xa[k - 1] > x)
            hi = k;
        else
            lo = k;
    }
    const float h = xa[hi - 1] - xa[lo - 1];
    // Beyond an end whose last two knots share their abscissa: the value of the end knot.
    if (h == 0.0f)
        return x < xa[lo - 1] ? ya[lo - 1] : ya[hi - 1];
    // The weights a and b add up to 1, and the cubic terms vanish at both knots, so the table
    // values are met there. With y 0, 1, 0, second derivatives 0, -3, 0 and x = 0.5, the line
    // gives 0.5 and the curvature adds 0.1875.
    const float a = (xa[hi - 1] - x) / h;
    const float b = (x - xa[lo - 1]) / h;
    return a * ya[lo - 1] + b * ya[hi - 1] +
           ((a * a * a - a) * y2a[lo - 1] + (b * b * b - b) * y2a[hi - 1]) * (h * h) / 6.0f;
}

// Takes the slope at each knot as a difference of the spline over one interval width centred on
// the knot. d2y must belong to the same x and y. At the two ends half of that width lies outside
// the table, where splint continues the end cubic.
void first_derivative(std::span<const float> x, std::span<const float> y,
                      std::span<const float> d2y, int n, std::span<float> d1y) {
    init_err_mathgen();
    n = usable(n, {x.size(), y.size(), d2y.size(), d1y.size()});
    bool repeated = false;
    for (int i = 1; i < n; ++i)
        repeated = repeated || x[i] == x[i - 1];
    // The interval width is a divisor below, so a repeat is refused and d1y stays as it was.
    if (n < 2 || repeated) {
        detail::set_error(" first_derivative: needs two points or more with distinct abscissae");
        return;
    }
    float s = 0.0f;
    for (int i = 0; i < n; ++i) {
        // The last point has no interval after it and reuses the width of the one before.
        if (i < n - 1)
            s = x[i + 1] - x[i];
        const float lo = splint(x, y, d2y, n, x[i] - s / 2.0f);
        const float hi = splint(x, y, d2y, n, x[i] + s / 2.0f);
        d1y[i] = (hi - lo) / s;
    }
}

// Replaces each value by a weighted mean of up to three neighbours on either side, with weights
// 10, 5 and 1; the point itself is left out. Without ys the result goes back into y niter times;
// with ys, y is only read.
void smoothingvec(std::span<float> y, int n, int niter, std::vector<float> *ys) {
    init_err_mathgen();
    n = usable(n, {y.size()});
    if (n < 6) {
        detail::set_error(" smoothingvec: needs at least 6 points");
        return;
    }
    if (niter <= 0)
        return;
    // A pass reads y and writes here, so no value already smoothed in a pass enters its
    // neighbours.
    std::vector<float> t(static_cast<std::size_t>(n));
    // Every pass with ys present filters the same y: one pass gives the result.
    const int passes = ys ? 1 : niter;
    for (int pass = 0; pass < passes; ++pass) {
        const std::span<const float> v = y;
        auto V = [&](int j) { return v[static_cast<std::size_t>(j - 1)]; };
        auto T = [&](int j) -> float & { return t[static_cast<std::size_t>(j - 1)]; };
        // The end rows have fewer neighbours and divide by the weights they do use, 16, 26 and 31
        // instead of 32, so a constant table stays constant. T(3) reads V(6), hence the minimum of
        // 6 points.
        T(1) = (10.0f * V(2) + 5.0f * V(3) + V(4)) * 0.0625f;
        T(2) = (10.0f * (V(1) + V(3)) + 5.0f * V(4) + V(5)) / 26.0f;
        T(3) = (10.0f * (V(2) + V(4)) + 5.0f * (V(1) + V(5)) + V(6)) / 31.0f;
        for (int j = 4; j <= n - 3; ++j)
            T(j) = (V(j - 3) + V(j + 3) + 5.0f * (V(j - 2) + V(j + 2)) +
                    10.0f * (V(j - 1) + V(j + 1))) *
                   0.03125f;
        T(n - 2) = (10.0f * (V(n - 1) + V(n - 3)) + 5.0f * (V(n) + V(n - 4)) + V(n - 5)) / 31.0f;
        T(n - 1) = (10.0f * (V(n) + V(n - 2)) + 5.0f * V(n - 3) + V(n - 4)) / 26.0f;
        T(n) = (10.0f * V(n - 1) + 5.0f * V(n - 2) + V(n - 3)) * 0.0625f;
        if (ys)
            ys->assign(t.begin(), t.end());
        else
            std::copy(t.begin(), t.end(), y.begin());
    }
}

// Puts n evenly spaced points, both ends included, into the columns of xp, with x in row 0 and y
// in row 1. No points are written if the ends are within 1.0E-4 of each other.
void points_in_line2d(std::span<const float> x1, std::span<const float> xn, int n,
                      Dense_Matrix<float> &xp) {
    const std::size_t un = n > 0 ? static_cast<std::size_t>(n) : 0;
    xp.assign(2, un);
    if (n <= 1 || x1.size() < 2 || xn.size() < 2)
        return;
    const float dx = xn[0] - x1[0], dy = xn[1] - x1[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d <= 1.0E-4f)
        return;
    xp(0, 0) = x1[0];
    xp(1, 0) = x1[1];
    xp(0, un - 1) = xn[0];
    xp(1, un - 1) = xn[1];
    if (n == 2)
        return;
    const float steps = static_cast<float>(n - 1);
    // A nearly level line steps in x alone; the inner points all keep the y of the first end.
    if (std::abs(dy) <= 1.0E-4f) {
        const float step = std::abs(dx) / steps;
        for (std::size_t k = 1; k + 1 < un; ++k) {
            xp(0, k) = xn[0] > x1[0] ? xp(0, k - 1) + step : xp(0, k - 1) - step;
            xp(1, k) = xp(1, k - 1);
        }
    } else if (std::abs(dx) <= 1.0E-4f) {
        const float step = std::abs(dy) / steps;
        for (std::size_t k = 1; k + 1 < un; ++k) {
            xp(1, k) = xn[1] > x1[1] ? xp(1, k - 1) + step : xp(1, k - 1) - step;
            xp(0, k) = xp(0, k - 1);
        }
    } else {
        // On the line y = t * x + u, the points at distance r from the first end solve w * x * x +
        // v * x + c = 0. Only c depends on r, so w and v are found once. The nearly upright case
        // is taken out above because dx is the divisor.
        const float t = dy / dx;
        const float u = x1[1] - x1[0] * t;
        const float w = t * t + 1.0f;
        const float v = 2.0f * ((u - x1[1]) * t - x1[0]);
        for (std::size_t k = 1; k + 1 < un; ++k) {
            // From (0, 0) to (3, 4) with n = 6, k = 1 gives r = 1 and c = -1, hence x = 0.6 and y
            // = 0.8.
            const float r = d * static_cast<float>(k) / steps;
            const float c = x1[0] * x1[0] + (u - x1[1]) * (u - x1[1]) - r * r;
            const float root = std::sqrt(v * v - 4.0f * w * c);
            float x = (-v + root) / (2.0f * w);
            // The two roots lie on either side of the first end. When the line runs towards
            // smaller x the test fails, and the smaller root is the one on the segment.
            if (!(x1[0] <= x && x <= xn[0]))
                x = (-v - root) / (2.0f * w);
            xp(0, k) = x;
            xp(1, k) = t * x + u;
        }
    }
}

} // namespace lkrn_math_general
