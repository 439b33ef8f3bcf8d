// The fit of the nine X-ray coefficients of a species to tabulated points:
// quasi-Newton (BFGS) directions from the analytic gradient, step lengths by
// cubic interpolation of the cost and its slope (strong Wolfe conditions).
// Limits: 2000 iterations, 40 line-search steps per iteration; it stops when
// the gradient norm falls below 1e-10 (1 + cost) or a step no longer lowers
// the cost. Two widths that the descent has merged are split apart (one
// quartered, one quadrupled) and the descent resumed, at most five times,
// while the cost goes down.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/data_files/scattering_species.h"

namespace lkrn_scattering_species {

namespace {

constexpr int Q = 10;
using Vec = std::array<double, Q>;

struct Problem {
    const std::array<std::array<float, 2>, Coeff_Slots> *points = nullptr;
    int n = 0;
    int free = 0; // the first `free` parameters move

    // Cost and gradient at q.
    double cost(const Vec &q, Vec *g) const {
        if (g)
            g->fill(0.0);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = (*points)[std::size_t(i)][0];
            const double s2 = x * x;
            double model = 0.0;
            std::array<double, 5> e{};
            for (std::size_t k = 0; k < 5; ++k) {
                e[k] = std::exp(-q[2 * k + 1] * s2);
                model += q[2 * k] * e[k];
            }
            const double r = model - (*points)[std::size_t(i)][1];
            sum += r * r;
            if (g)
                for (std::size_t k = 0; k < 5; ++k) {
                    (*g)[2 * k] += 2.0 * r * e[k];
                    (*g)[2 * k + 1] += -2.0 * r * q[2 * k] * s2 * e[k];
                }
        }
        if (g)
            for (int k = free; k < Q; ++k)
                (*g)[std::size_t(k)] = 0.0;
        return sum;
    }
};

double dot(const Vec &a, const Vec &b) {
    double s = 0.0;
    for (int i = 0; i < Q; ++i)
        s += a[std::size_t(i)] * b[std::size_t(i)];
    return s;
}

Vec along(const Vec &q, const Vec &d, double a) {
    Vec r;
    for (int i = 0; i < Q; ++i)
        r[std::size_t(i)] = q[std::size_t(i)] + a * d[std::size_t(i)];
    return r;
}

// Minimiser of the cubic through (a, fa, da) and (b, fb, db), kept inside
// the interval.
double cubic_step(double a, double fa, double da, double b, double fb, double db) {
    const double d1 = da + db - 3.0 * (fa - fb) / (a - b);
    const double disc = d1 * d1 - da * db;
    double x = 0.5 * (a + b);
    if (disc >= 0.0) {
        const double d2 = std::copysign(std::sqrt(disc), b - a);
        const double den = db - da + 2.0 * d2;
        if (den != 0.0)
            x = b - (b - a) * (db + d2 - d1) / den;
    }
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double margin = 0.1 * (hi - lo);
    if (!std::isfinite(x) || x < lo + margin || x > hi - margin)
        x = 0.5 * (a + b);
    return x;
}

// A step length satisfying the strong Wolfe conditions, or 0.
double line_search(const Problem &P, const Vec &q, double f0, const Vec &g0, const Vec &d) {
    const double c1 = 1e-4, c2 = 0.9;
    const double d0 = dot(g0, d);
    if (!(d0 < 0.0))
        return 0.0;
    Vec g;
    auto phi = [&](double a, double &slope) {
        const double f = P.cost(along(q, d, a), &g);
        slope = dot(g, d);
        return f;
    };
    double a_prev = 0.0, f_prev = f0, s_prev = d0, a = 1.0;
    auto zoom = [&](double lo, double flo, double slo, double hi, double fhi, double shi) {
        for (int it = 0; it < 40; ++it) {
            const double aj = cubic_step(lo, flo, slo, hi, fhi, shi);
            double sj = 0.0;
            const double fj = phi(aj, sj);
            if (!std::isfinite(fj) || fj > f0 + c1 * aj * d0 || fj >= flo) {
                hi = aj;
                fhi = fj;
                shi = sj;
            } else {
                if (std::fabs(sj) <= -c2 * d0)
                    return aj;
                if (sj * (hi - lo) >= 0.0) {
                    hi = lo;
                    fhi = flo;
                    shi = slo;
                }
                lo = aj;
                flo = fj;
                slo = sj;
            }
            if (std::fabs(hi - lo) < 1e-16)
                break;
        }
        return flo < f0 ? lo : 0.0;
    };
    for (int it = 0; it < 40; ++it) {
        double s = 0.0;
        const double f = phi(a, s);
        if (!std::isfinite(f) || f > f0 + c1 * a * d0 || (it > 0 && f >= f_prev))
            return zoom(a_prev, f_prev, s_prev, a, std::isfinite(f) ? f : 1e300, s);
        if (std::fabs(s) <= -c2 * d0)
            return a;
        if (s >= 0.0)
            return zoom(a, f, s, a_prev, f_prev, s_prev);
        a_prev = a;
        f_prev = f;
        s_prev = s;
        a *= 2.0;
    }
    return a_prev;
}

// BFGS from q; returns the cost reached.
double minimise(const Problem &P, Vec &q) {
    // Inverse Hessian estimate, identity to start.
    std::array<Vec, Q> H{};
    auto reset = [&H] {
        for (auto &row : H)
            row.fill(0.0);
        for (int i = 0; i < Q; ++i)
            H[std::size_t(i)][std::size_t(i)] = 1.0;
    };
    reset();
    Vec g;
    double f = P.cost(q, &g);
    for (int iter = 0; iter < 2000; ++iter) {
        if (std::sqrt(dot(g, g)) < 1e-10 * (1.0 + f))
            break;
        Vec d{};
        for (int r = 0; r < Q; ++r)
            d[std::size_t(r)] = -dot(H[std::size_t(r)], g);
        double a = line_search(P, q, f, g, d);
        if (a == 0.0) { // not a descent direction: restart along the gradient
            reset();
            for (int i = 0; i < Q; ++i)
                d[std::size_t(i)] = -g[std::size_t(i)];
            a = line_search(P, q, f, g, d);
            if (a == 0.0)
                break;
        }
        const Vec qn = along(q, d, a);
        Vec gn;
        const double fn = P.cost(qn, &gn);
        Vec s, y;
        for (int i = 0; i < Q; ++i) {
            s[std::size_t(i)] = qn[std::size_t(i)] - q[std::size_t(i)];
            y[std::size_t(i)] = gn[std::size_t(i)] - g[std::size_t(i)];
        }
        const double sy = dot(s, y);
        if (sy > 1e-300) {
            Vec Hy;
            for (int r = 0; r < Q; ++r)
                Hy[std::size_t(r)] = dot(H[std::size_t(r)], y);
            const double yHy = dot(y, Hy);
            for (int r = 0; r < Q; ++r)
                for (int c = 0; c < Q; ++c) {
                    const std::size_t R = std::size_t(r), C = std::size_t(c);
                    H[R][C] +=
                        ((sy + yHy) * s[R] * s[C]) / (sy * sy) - (Hy[R] * s[C] + s[R] * Hy[C]) / sy;
                }
        }
        const bool stalled = !(fn < f);
        q = qn;
        g = gn;
        f = fn;
        if (stalled)
            break;
    }
    return f;
}

// Two exponentials that share one width form a saddle the descent cannot
// leave: the first such pair, or -1.
int merged_pair(const Vec &q, int free) {
    for (int k = 0; 2 * k + 1 < free; ++k)
        for (int m = k + 1; 2 * m + 1 < free; ++m) {
            const double bk = q[std::size_t(2 * k + 1)], bm = q[std::size_t(2 * m + 1)];
            if (std::fabs(bk - bm) <= 1e-3 * std::max(std::fabs(bk), 1e-6))
                return 4 * k + m;
        }
    return -1;
}

} // namespace

void Fit_Form_Factor_Coefficients(int j, int n, int p) {
    Problem P;
    P.points = &Scattering_Species_Tables.Form_Factor_Fit_Points[std::size_t(p - 1)];
    P.n = std::clamp(n, 0, Coeff_Slots);
    P.free = std::min(P.n, 9);
    Vec q{};
    for (int i = 0; i < P.free; ++i)
        q[std::size_t(i)] = i + 1;
    if (P.free > 0) {
        double f = minimise(P, q);
        // Up to five times: split a merged pair of widths and go on while
        // that lowers the cost.
        for (int t = 0; t < 5; ++t) {
            const int pair = merged_pair(q, P.free);
            if (pair < 0)
                break;
            Vec trial = q;
            trial[std::size_t(2 * (pair / 4) + 1)] *= 0.25;
            trial[std::size_t(2 * (pair % 4) + 1)] *= 4.0;
            const double ft = minimise(P, trial);
            if (!(ft < f))
                break;
            q = trial;
            f = ft;
        }
    }
    if (std::fabs(q[2]) <= 1.0e-10)
        q[2] = -1.0e-6;
    auto c = Species_Coeff(p, j);
    for (int i = 0; i < 9; ++i)
        c[std::size_t(i)] = static_cast<float>(q[std::size_t(i)]);
    c[9] = c[0] + c[2] + c[4] + c[6] + c[8];
}

} // namespace lkrn_scattering_species
