// Small integer linear systems W x = t with their solution sets in parametric form.
//
// The singular cases are reduced exactly: rows are combined by integer
// cross-multiplication (never by truncated quotients), pivots are taken from
// the last column backwards so that the leading variables stay free, and every
// row that the reduction empties must have a right-hand side below eps, or the
// system is reported inconsistent.
#include "library/foundation/math_3D.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>

#include "library/foundation/math_3D_detail.h"

namespace lkrn_math_3d {

namespace {

struct Solution {
    std::array<double, 3> base{};
    std::array<std::array<double, 3>, 3> coef{}; // x = base + coef * X
    std::array<bool, 3> free{};
};

// Checked integer arithmetic; the long double fallback never overflows and
// stays exact for the small coefficients these systems carry.
bool mul(std::int64_t a, std::int64_t b, std::int64_t &r) {
    return !__builtin_mul_overflow(a, b, &r);
}
bool sub(std::int64_t a, std::int64_t b, std::int64_t &r) {
    return !__builtin_sub_overflow(a, b, &r);
}
bool mul(long double a, long double b, long double &r) {
    r = a * b;
    return true;
}
bool sub(long double a, long double b, long double &r) {
    r = a - b;
    return true;
}

template <class S> struct Row {
    std::array<S, 3> v{};
    double lambda = 1; // the equation is (v / lambda) . x = rho
    double rho = 0;
};

// Divides the row by the gcd of its coefficients (integers only).
void reduce(Row<std::int64_t> &r) {
    std::int64_t g = 0;
    for (auto x : r.v)
        g = std::gcd(g, x);
    if (g > 1) {
        for (auto &x : r.v)
            x /= g;
        r.lambda /= static_cast<double>(g);
    }
}
void reduce(Row<long double> &) {}

bool representable(std::int64_t x) {
    return x != std::numeric_limits<std::int64_t>::min();
}
bool representable(long double) {
    return true;
}

// Gauss-Jordan elimination over m rows and n columns. Returns nullopt when the
// integer arithmetic would overflow; sets consistent false for a row 0 = rho
// with rho not zero under the tolerance.
template <class S>
std::optional<Solution> eliminate(const int *w, const float *t, int m, int n, bool strict,
                                  bool &consistent, int &rank) {
    std::array<Row<S>, 3> rows;
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < n; ++j)
            rows[i].v[j] = static_cast<S>(w[i * n + j]);
        rows[i].rho = t[i];
    }
    std::array<int, 3> pivot_col{-1, -1, -1};
    rank = 0;
    for (int c = n - 1; c >= 0; --c) {
        int p = -1;
        for (int i = 0; i < m && p < 0; ++i)
            if (pivot_col[i] < 0 && rows[i].v[c] != 0)
                p = i;
        if (p < 0)
            continue;
        pivot_col[p] = c;
        ++rank;
        const Row<S> &rp = rows[p];
        for (int q = 0; q < m; ++q) {
            Row<S> &rq = rows[q];
            if (q == p || rq.v[c] == 0)
                continue;
            const S piv = rp.v[c], cq = rq.v[c];
            rq.rho -= static_cast<double>(cq) * rp.lambda / (rq.lambda * static_cast<double>(piv)) *
                      rp.rho;
            for (int j = 0; j < n; ++j) {
                S a, b;
                if (!mul(piv, rq.v[j], a) || !mul(cq, rp.v[j], b) || !sub(a, b, rq.v[j]) ||
                    !representable(rq.v[j]))
                    return std::nullopt;
            }
            rq.lambda *= static_cast<double>(piv);
            reduce(rq);
        }
    }
    const double e = eps;
    consistent = true;
    for (int i = 0; i < m; ++i)
        if (pivot_col[i] < 0) {
            double r = std::abs(rows[i].rho);
            if (strict ? !(r < e) : !(r <= e))
                consistent = false;
        }
    Solution s;
    for (int j = 0; j < n; ++j)
        s.free[j] = true;
    for (int i = 0; i < m; ++i)
        if (pivot_col[i] >= 0)
            s.free[pivot_col[i]] = false;
    for (int j = 0; j < n; ++j)
        if (s.free[j])
            s.coef[j][j] = 1;
    for (int i = 0; i < m; ++i) {
        const int c = pivot_col[i];
        if (c < 0)
            continue;
        const double piv = static_cast<double>(rows[i].v[c]);
        s.base[c] = rows[i].lambda * rows[i].rho / piv;
        for (int f = 0; f < n; ++f)
            if (s.free[f] && rows[i].v[f] != 0)
                s.coef[c][f] = -static_cast<double>(rows[i].v[f]) / piv;
    }
    return s;
}

enum class Outcome { solved, inconsistent, needs_coef };

// Solves and writes the outputs. Nothing is written for an inconsistent system,
// nor for one whose variables need two parameters when coef is absent: base,
// mult and par cannot say that, and half of it would pass for the answer.
Outcome solve(const int *w, const float *t, int m, int n, bool strict, float *base, float *mult,
              int *par, Mat3 *coef, int *rank_out = nullptr) {
    bool consistent = true;
    int rank = 0;
    auto s = eliminate<std::int64_t>(w, t, m, n, strict, consistent, rank);
    if (!s)
        s = eliminate<long double>(w, t, m, n, strict, consistent, rank);
    if (rank_out)
        *rank_out = rank;
    if (!consistent)
        return Outcome::inconsistent;
    if (!coef)
        for (int k = 0; k < n; ++k) {
            int terms = 0;
            for (int f = 0; f < n; ++f)
                terms += s->coef[k][f] != 0;
            if (terms > 1)
                return Outcome::needs_coef;
        }
    for (int k = 0; k < n; ++k) {
        base[k] = static_cast<float>(s->base[k]);
        mult[k] = 0;
        par[k] = 0;
        for (int f = 0; f < n; ++f)
            if (s->coef[k][f] != 0) { // the lowest parameter: the only one but for a plane
                mult[k] = static_cast<float>(s->coef[k][f]);
                par[k] = f + 1;
                break;
            }
        if (coef)
            for (int f = 0; f < n; ++f)
                (*coef)(k, f) = static_cast<float>(s->coef[k][f]);
    }
    return Outcome::solved;
}

// A plane with no axis-parallel direction, asked for without coef.
constexpr const char *general_plane = "Inconsistent case ax+by+cz=t (1x3)";

template <std::size_t N> void initial(float *base, float *mult, int *par) {
    for (std::size_t k = 0; k < N; ++k) {
        base[k] = 0;
        mult[k] = 1;
        par[k] = 0;
    }
}

} // namespace

void resolv_sist_1x2(const std::array<int, 2> &w, float t, std::array<float, 2> &base,
                     std::array<float, 2> &mult, std::array<int, 2> &par) {
    detail::clear_error();
    initial<2>(base.data(), mult.data(), par.data());
    if (solve(w.data(), &t, 1, 2, true, base.data(), mult.data(), par.data(), nullptr) !=
        Outcome::solved)
        detail::set_error("Inconsistent solution (1x2)");
}

void resolv_sist_1x3(const Vec3i &w, float t, Vec3 &base, Vec3 &mult, Vec3i &par, Mat3 *coef) {
    detail::clear_error();
    initial<3>(base.data(), mult.data(), par.data());
    if (coef)
        *coef = Mat3{};
    switch (solve(w.data(), &t, 1, 3, true, base.data(), mult.data(), par.data(), coef)) {
    case Outcome::solved:
        break;
    case Outcome::inconsistent:
        detail::set_error("Inconsistent solution (1 x 3)");
        break;
    case Outcome::needs_coef:
        detail::set_error(general_plane);
        break;
    }
}

void resolv_sist_2x2(const std::array<std::array<int, 2>, 2> &w, const std::array<float, 2> &t,
                     std::array<float, 2> &base, std::array<float, 2> &mult,
                     std::array<int, 2> &par) {
    detail::clear_error();
    initial<2>(base.data(), mult.data(), par.data());
    const long long det =
        static_cast<long long>(w[0][0]) * w[1][1] - static_cast<long long>(w[0][1]) * w[1][0];
    if (det != 0) {
        const float d = static_cast<float>(det);
        base[0] = (static_cast<float>(w[1][1]) * t[0] - static_cast<float>(w[0][1]) * t[1]) / d;
        base[1] = (static_cast<float>(w[0][0]) * t[1] - static_cast<float>(w[1][0]) * t[0]) / d;
        mult = {0, 0};
        par = {0, 0};
        return;
    }
    const int flat[4] = {w[0][0], w[0][1], w[1][0], w[1][1]};
    if (solve(flat, t.data(), 2, 2, false, base.data(), mult.data(), par.data(), nullptr) !=
        Outcome::solved)
        detail::set_error("Inconsistent solution (2x2)");
}

void resolv_sist_2x3(const std::array<Vec3i, 2> &w, const std::array<float, 2> &t, Vec3 &base,
                     Vec3 &mult, Vec3i &par, Mat3 *coef) {
    detail::clear_error();
    initial<3>(base.data(), mult.data(), par.data());
    if (coef)
        *coef = Mat3{};
    const int flat[6] = {w[0][0], w[0][1], w[0][2], w[1][0], w[1][1], w[1][2]};
    switch (solve(flat, t.data(), 2, 3, false, base.data(), mult.data(), par.data(), coef)) {
    case Outcome::solved:
        break;
    case Outcome::inconsistent:
        detail::set_error("Inconsistent solution in (2x3)");
        break;
    case Outcome::needs_coef:
        detail::set_error(general_plane);
        break;
    }
}

void resolv_sist_3x3(const Mat3i &w, const Vec3 &t, Vec3 &base, Vec3 &mult, Vec3i &par,
                     Mat3 *coef) {
    detail::clear_error();
    initial<3>(base.data(), mult.data(), par.data());
    if (coef)
        *coef = Mat3{};
    const int flat[9] = {w(0, 0), w(0, 1), w(0, 2), w(1, 0), w(1, 1),
                         w(1, 2), w(2, 0), w(2, 1), w(2, 2)};
    Vec3 b, m;
    Vec3i p;
    int rank = 0;
    switch (solve(flat, t.data(), 3, 3, true, b.data(), m.data(), p.data(), coef, &rank)) {
    case Outcome::solved:
        break;
    case Outcome::inconsistent:
        detail::set_error("Inconsistent system (3 x 3)");
        return;
    case Outcome::needs_coef:
        detail::set_error(general_plane);
        return;
    }
    if (rank < 3) {
        base = b;
        mult = m;
        par = p;
        return;
    }
    // Regular: Cramer's rule on the real copy, divided by the integer determinant.
    long double det = 0;
    {
        auto e = [&w](int i, int j) { return static_cast<long double>(w(i, j)); };
        det = e(0, 0) * (e(1, 1) * e(2, 2) - e(2, 1) * e(1, 2)) +
              e(1, 0) * (e(2, 1) * e(0, 2) - e(2, 2) * e(0, 1)) +
              e(2, 0) * (e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2));
    }
    const Mat3 a = lkrn_vec3::mat3_cast<float>(w);
    for (int j = 0; j < 3; ++j) {
        Mat3 aj = a;
        aj.set_col(j, t);
        base[j] = determ_a_r(aj) / static_cast<float>(det);
    }
    mult = {0, 0, 0};
    par = {0, 0, 0};
    if (coef)
        *coef = Mat3{};
}

} // namespace lkrn_math_3d
