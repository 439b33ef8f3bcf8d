// The review of a trial cell: refinement on its uniquely indexed lines, new indexing until it
// settles, the unindexed, duplicate and merit tests, and the solution's block, its line of the
// condensed results and its entry in the store.
#include "tools/trinac06/trinac06.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Edges and angles of two listed cells must agree within these limits for the cells to count as
// the same solution.
constexpr float length_tol = 0.03f, angle_tol = 0.15f;

// Calls f once for one representative of each set of hkl that the symmetry makes equal, and leaves
// out 000. Cubic cells use h >= k >= l and read hmax alone. Tetragonal and hexagonal cells use h
// >= k and do not read kmax. The order of the calls decides the order of the candidates of a line,
// and so which comes first.
template <class F> void enumerate(int system, int hmax, int kmax, int lmax, F f) {
    switch (system) {
    case 1:
        for (int h = 1; h <= hmax; ++h)
            for (int k = 0; k <= h; ++k)
                for (int l = 0; l <= k; ++l)
                    f(Hkl{h, k, l});
        break;
    case 2:
    case 3:
        for (int h = 0; h <= hmax; ++h)
            for (int k = 0; k <= h; ++k)
                for (int l = 0; l <= lmax; ++l)
                    if (h || k || l)
                        f(Hkl{h, k, l});
        break;
    case 4:
        for (int h = 0; h <= hmax; ++h)
            for (int k = 0; k <= kmax; ++k)
                for (int l = 0; l <= lmax; ++l)
                    if (h || k || l)
                        f(Hkl{h, k, l});
        break;
    case 5:
        // In a monoclinic cell (h k l) and (-h k -l) have the same Q, so l takes both signs only
        // when h is above 0.
        for (int h = 0; h <= hmax; ++h)
            for (int k = 0; k <= kmax; ++k)
                for (int l = h == 0 ? 0 : -lmax; l <= lmax; ++l)
                    if (h || k || l)
                        f(Hkl{h, k, l});
        break;
    default:
        // In a triclinic cell only an hkl and its opposite agree, so the first index that is not
        // zero is kept positive: (0 1 0) is listed and (0 -1 0) is not.
        for (int h = 0; h <= hmax; ++h)
            for (int k = h == 0 ? 0 : -kmax; k <= kmax; ++k)
                for (int l = (h == 0 && k == 0) ? 0 : -lmax; l <= lmax; ++l)
                    if (h || k || l)
                        f(Hkl{h, k, l});
    }
}

// Whether two hkl give the same Q for every cell of the system (510 and 431 in a cubic cell).
bool same_q(int system, Hkl a, Hkl b) {
    const auto sq = [](int x) { return x * x; };
    const bool l2 = sq(a.l) == sq(b.l);
    switch (system) {
    case 1:
        return sq(a.h) + sq(a.k) + sq(a.l) == sq(b.h) + sq(b.k) + sq(b.l);
    case 2:
        // In a tetragonal cell 500 and 430 agree, both with h * h + k * k = 25, but hkl with a
        // different l * l do not.
        return sq(a.h) + sq(a.k) == sq(b.h) + sq(b.k) && l2;
    case 3:
        return sq(a.h) + a.h * a.k + sq(a.k) == sq(b.h) + b.h * b.k + sq(b.k) && l2;
    default:
        return a == b;
    }
}

// One candidate against one observed line. The calculated angle and spacing are on the scale of
// the observed ones, before the zero correction. delta_d and delta_tt are observed minus
// calculated, while delta_q has no sign.
struct Candidate_Values {
    float q, tt, d_calc, delta_d, delta_tt, delta_q;
};

// R lines are under review, U of them count as unindexed, and N = R - U. lr is the reference line
// that bounds the count n_calc of calculated hkl. The members with 20 in their names belong to the
// figures for the first twenty indexed lines.
struct Figures {
    int R = 0, U = 0, N = 0, n_calc = 0, n20_calc = 0, lr = 0;
    float s_q = 0, s_2 = 0, s_abs = 0, s_q20 = 0, s_abs20 = 0, q20 = 0;
    float m = 0, f = 0, m20 = 0, f20 = 0;
    bool has20 = false;
};

// The state of one review. p holds the reciprocal parameters with the zero shift behind them, and
// d the matching direct cell, so the two must be replaced together. Stage 1 works on the search
// lines and stage 2 on all the lines read, with saved and saved_z holding the result of stage 1
// for a fall back. listed is the comparable form of the cell, used for the store and the duplicate
// test.
struct Review {
    Trinac_Run &run;
    int system, np;
    int stage = 1;
    float z = 0; // zero shift added to theta, radians
    std::array<float, 7> p{};
    std::array<float, 6> d{}, sd{}, start{};
    Refined_State saved;
    float saved_z = 0;
    int U = 0;
    std::array<float, 6> listed{};
    float listed_volume = 0, volume = 0;
    Figures fig;

    const Observed_Lines &ol() const { return run.ol; }
    float two_z_deg() const { return 2 * z * rad_to_deg; }
    int lines_under_review() const { return stage == 1 ? ol().n_lines : ol().n_read_lines; }

    // Takes back the count added at the start of the review, so it must run once at most. A
    // failure inside Reciprocal_Cell has already done the same.
    void reject() {
        run.review_verdict = review_rejected;
        --run.accepted_reviews;
    }

    Candidate_Values values(Hkl t, int line) const {
        const float hw = run.in.half_wavelength;
        Candidate_Values v{};
        v.q = Q_Calc(system, p, t);
        // The shift is taken off the calculated angle instead of being added to the observed one.
        // With a shift of 0.01 degrees in theta, a calculated 17.718 becomes 17.698 in 2-theta.
        v.tt = 2 * std::asin(std::sqrt(v.q) * hw) * rad_to_deg - two_z_deg();
        v.d_calc = hw / std::sin(v.tt / 2 * deg_to_rad);
        const float d_o = hw / std::sin(ol().two_theta_obs[line - 1] / 2 * deg_to_rad);
        v.delta_d = d_o - v.d_calc;
        v.delta_tt = ol().two_theta_obs[line - 1] - v.tt;
        v.delta_q = std::fabs(1 / (d_o * d_o) - 1 / (v.d_calc * v.d_calc));
        return v;
    }

    std::vector<int> listing_order() const {
        std::vector<int> order{1};
        const int n = ol().n_lines, n0 = run.in.n_input_lines;
        if (n0 < n) {
            for (int i = n; i > n0; --i)
                order.push_back(i);
            for (int i = 2; i <= n0; ++i)
                order.push_back(i);
        } else {
            for (int i = 2; i <= n; ++i)
                order.push_back(i);
        }
        for (int i = n + 1; i <= lines_under_review(); ++i)
            order.push_back(i);
        return order;
    }

    // Line numbers start at 1, while the arrays of the observed lines start at 0. Candidates are
    // appended to level 8, so the counts there must be cleared first, as index_all does.
    void index_lines(int from, int to, const std::array<int, 3> &lim, float q_max) {
        const float hw = run.in.half_wavelength, tol = run.in.two_theta_tolerance;
        const float tz = two_z_deg();
        Candidate_Lists &cl = run.cand;
        enumerate(system, lim[0], lim[1], lim[2], [&](Hkl t) {
            const float q = Q_Calc(system, p, t);
            // Beyond q * hw * hw = 1 there is no diffraction angle and std::asin would give NaN.
            if (q > q_max || q * hw * hw > 1 || q < 1.0e-6f)
                return;
            const float tt = 2 * std::asin(std::sqrt(q) * hw) * rad_to_deg - tz;
            for (int i = from; i <= to; ++i) {
                const float diff = tt - ol().two_theta_obs[i - 1];
                Review_Line &rl = run.rl[i - 1];
                if (std::fabs(diff) <= tol)
                    cl.append(i, 8, t);
                else if (cl.n(i, 8) == 0 && std::fabs(diff) < std::fabs(rl.nearest_diff)) {
                    // The nearest hkl is kept for a line without a candidate so that the table has
                    // something to show. nearest_diff is calculated minus observed, the reverse of
                    // delta_tt.
                    rl.nearest = t;
                    rl.nearest_diff = diff;
                }
            }
        });
    }

    void index_all(float q_search, float q_all) {
        for (int i = 1; i <= ol().n_read_lines; ++i) {
            run.cand.n(i, 8) = 0;
            // A start larger than a usual difference, so that the first hkl that comes closer
            // replaces it.
            run.rl[i - 1].nearest_diff = 89.98f;
        }
        // The search lines and the lines behind them have their own index limits and their own
        // bound on Q, hence two runs.
        index_lines(1, ol().n_lines, run.index_search, q_search);
        if (ol().n_read_lines != ol().n_lines)
            index_lines(ol().n_lines + 1, ol().n_read_lines, run.index_max_all, q_all);
    }

    // Works on the lists as they stand, so it must follow index_all or the copying of the lists at
    // the start.
    void count_unindexed() {
        const int R = lines_under_review();
        Candidate_Lists &cl = run.cand;
        U = 0;
        for (int i = 1; i <= R; ++i) {
            if (cl.n(i, 8) == 0)
                ++U;
            if (cl.n(i, 8) == 1)
                run.rl[i - 1].shared = 0;
        }
        // One hkl can explain one line. Of two neighbours that share their single candidate, one
        // is counted as unindexed and both are marked for the table. Three such lines in a row add
        // 2.
        for (int i = 1; i < ol().n_lines; ++i)
            if (cl.n(i, 8) == 1 && cl.n(i + 1, 8) == 1 &&
                cl.list(i, 8)[0] == cl.list(i + 1, 8)[0]) {
                ++U;
                run.rl[i - 1].shared = run.rl[i].shared = 1;
            }
    }

    // The candidates of a line as the refinement sees them: 0, 1 when they all give the same
    // Q (a line at 510 and 431 of a cubic cell is as certain as one at 510 alone), else 2.
    int distinct_q(int line) {
        const int n = run.cand.n(line, 8);
        const Hkl *c = run.cand.list(line, 8);
        for (int j = 1; j < n; ++j)
            if (!same_q(system, c[0], c[j]))
                return 2;
        return std::min(n, 1);
    }

    bool indexing_changed() {
        Candidate_Lists &cl = run.cand;
        bool changed = false;
        for (int i = 1; i <= lines_under_review(); ++i) {
            const Review_Line &rl = run.rl[i - 1];
            const int now = distinct_q(i);
            // used_count and used_hkl are what the last refinement worked with. A line it used
            // must still be certain of the same Q or have become ambiguous, and a move to another
            // hkl of equal Q is no change.
            if (rl.used_count == 1 &&
                (now == 0 || (now == 1 && !same_q(system, cl.list(i, 8)[0], rl.used_hkl))))
                changed = true;
            // A line that was ambiguous and is now certain can add to the refinement. A line that
            // had no candidate and gains one does not ask for a new pass.
            if (rl.used_count >= 2 && now == 1)
                changed = true;
        }
        return changed;
    }

    // Also records what each line contributed, which indexing_changed compares with later. It must
    // therefore run before the lines are indexed again.
    std::vector<Observation> observations() {
        std::vector<Observation> obs;
        Candidate_Lists &cl = run.cand;
        for (int i = 1; i <= lines_under_review(); ++i) {
            Review_Line &rl = run.rl[i - 1];
            rl.used_count = distinct_q(i);
            if (rl.used_count == 1) {
                rl.used_hkl = cl.list(i, 8)[0];
                // The weight is the inverse of the error of the line in Q, so a line known twice
                // as well pulls twice as hard on the residual.
                obs.push_back({rl.used_hkl, 1 / ol().q_tol[i - 1], ol().two_theta_obs[i - 1]});
            }
        }
        return obs;
    }

    // volume is that of the refined cell and listed_volume that of the listed one. For the systems
    // below 5 the two are the same.
    void listed_cell() {
        switch (system) {
        case 1:
            listed = {d[0], d[0], d[0], 90, 90, 90};
            volume = d[0] * d[0] * d[0];
            break;
        case 2:
            listed = {d[0], d[0], d[1], 90, 90, 90};
            volume = d[0] * d[0] * d[1];
            break;
        case 3:
            listed = {d[0], d[0], d[1], 90, 90, 120};
            volume = 0.8660254f * d[0] * d[0] * d[1];
            break;
        case 4: {
            float e[3] = {d[0], d[1], d[2]};
            // Sorting the edges makes orthorhombic cells comparable whatever axis names the search
            // gave them.
            std::sort(e, e + 3);
            listed = {e[0], e[1], e[2], 90, 90, 90};
            volume = d[0] * d[1] * d[2];
            break;
        }
        case 5:
            Reduced_Cell(d[0], d[1], d[2], 90, d[3], 90, listed[0], listed[1], listed[2], listed[3],
                         listed[4], listed[5], listed_volume);
            volume = d[0] * d[1] * d[2] * std::sin(d[3] * deg_to_rad);
            break;
        default: {
            Reduced_Cell(d[0], d[1], d[2], d[3], d[4], d[5], listed[0], listed[1], listed[2],
                         listed[3], listed[4], listed[5], listed_volume);
            const float ca = std::cos(d[3] * deg_to_rad), cb = std::cos(d[4] * deg_to_rad),
                        cg = std::cos(d[5] * deg_to_rad);
            volume =
                d[0] * d[1] * d[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
        }
        }
        if (system < 5)
            listed_volume = volume;
    }

    // Compares listed with the cells in the store, so listed_cell must have run. The system is not
    // compared: a cell already found in another system counts as a duplicate.
    bool duplicate() const {
        for (int s = 0; s < run.store.solution_count; ++s) {
            struct Edge {
                float e, a;
            };
            auto sorted = [](const std::array<float, 6> &c) {
                // Each edge travels with the angle opposite it, so sorting by length keeps the
                // pairs together.
                std::array<Edge, 3> x{{{c[0], c[3]}, {c[1], c[4]}, {c[2], c[5]}}};
                for (int i = 1; i < 3; ++i)
                    for (int j = i; j > 0 && x[j].e < x[j - 1].e; --j)
                        std::swap(x[j], x[j - 1]);
                return x;
            };
            const auto st = sorted(run.store.solution_cell[s]), li = sorted(listed);
            auto same = [&](const std::array<Edge, 3> &x) {
                for (int t = 0; t < 3; ++t)
                    if (!(std::fabs(x[t].e - li[t].e) < length_tol &&
                          std::fabs(x[t].a - li[t].a) < angle_tol))
                        return false;
                return true;
            };
            if (same(st))
                return true;
            // Edges of nearly equal length may have been sorted the other way round in the stored
            // cell. With stored pairs 5.00/95, 5.01/90 and listed pairs 5.00/90, 5.01/95 the
            // direct test fails on the angles, but after the exchange the lengths differ by 0.01
            // and the angles agree.
            bool close[3][3] = {};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    close[i][j] = std::fabs(st[i].e - st[j].e) < length_tol;
            for (int i = 0; i < 3; ++i)
                for (int j = i + 1; j < 3; ++j)
                    if (close[i][j]) {
                        auto x = st;
                        std::swap(x[i], x[j]);
                        if (same(x))
                            return true;
                    }
            // With three nearly equal edges a single exchange does not reach every order, so all
            // six orders of the angles are tried.
            if (close[0][1] && close[0][2] && close[1][2]) {
                int perm[3] = {0, 1, 2};
                do {
                    auto x = st;
                    for (int t = 0; t < 3; ++t)
                        x[t].a = st[perm[t]].a;
                    if (same(x))
                        return true;
                } while (std::next_permutation(perm, perm + 3));
            }
        }
        return false;
    }

    // The lines under review that have a candidate, without the second of two neighbours
    // that share their single hkl: as many as the lines indexed, N.
    std::bitset<Max_Lines> indexed_lines() {
        Candidate_Lists &cl = run.cand;
        std::bitset<Max_Lines> lines;
        for (int i = 1; i <= lines_under_review(); ++i)
            lines[i - 1] = cl.n(i, 8) > 0 && !(i > 1 && cl.n(i, 8) == 1 && cl.n(i - 1, 8) == 1 &&
                                               cl.list(i, 8)[0] == cl.list(i - 1, 8)[0]);
        return lines;
    }

    // The centring conditions tried: the cell's lattice allows only the hkl that pass.
    using Centring = bool (*)(Hkl);
    // lattice_centring picks entries by position, and the first that fits wins. F stands before A,
    // B and C because the hkl it allows also pass those three.
    static constexpr Centring centrings[] = {
        [](Hkl t) { return (t.h + t.k) % 2 == 0 && (t.k + t.l) % 2 == 0; }, // F
        [](Hkl t) { return (t.h + t.k + t.l) % 2 == 0; },                   // I
        [](Hkl t) { return (t.k + t.l) % 2 == 0; },                         // A
        [](Hkl t) { return (t.h + t.l) % 2 == 0; },                         // B
        [](Hkl t) { return (t.h + t.k) % 2 == 0; },                         // C
        // R, obverse or reverse: the hkl listed stand for (k h l) and (h k -l) too.
        [](Hkl t) { return (t.h - t.k + t.l) % 3 == 0 || (t.h - t.k - t.l) % 3 == 0; },
    };

    // The largest centring of the system under which every indexed line keeps a candidate:
    // F or I for cubic, I for tetragonal, R for hexagonal, any for orthorhombic, A, C or I for
    // monoclinic, none for triclinic cells.
    Centring lattice_centring() {
        Candidate_Lists &cl = run.cand;
        const auto allowed = [&](Centring c) {
            for (int i = 1; i <= lines_under_review(); ++i) {
                const int nc = cl.n(i, 8);
                // A line without a candidate says nothing about the centring and does not count
                // against it.
                bool any = nc == 0;
                for (int j = 0; j < nc && !any; ++j)
                    any = c(cl.list(i, 8)[j]);
                if (!any)
                    return false;
            }
            return true;
        };
        for (std::size_t c = 0; c < std::size(centrings); ++c) {
            const bool of_system = (system == 1 && c <= 1) || (system == 2 && c == 1) ||
                                   (system == 3 && c == 5) || (system == 4 && c <= 4) ||
                                   (system == 5 && (c == 1 || c == 2 || c == 4));
            if (of_system && allowed(centrings[c]))
                return centrings[c];
        }
        return nullptr;
    }

    // The distinct lines the refined lattice gives up to the reference line of the figures
    // of merit: the hkl its centring allows, lines nearer than the largest error accepted
    // taken as one.
    int possible_lines() {
        // Needs fig from figures(), both for the reference line and for the size of the list.
        const Centring centring = lattice_centring();
        // The error of the reference line is added so that its own hkl is not lost when it is
        // calculated slightly too high.
        const float q_ref = ol().q_obs[fig.lr - 1] + ol().q_tol[fig.lr - 1];
        const float hw = run.in.half_wavelength;
        const auto &lim = stage == 1 ? run.index_search : run.index_max_all;
        std::vector<float> angles;
        angles.reserve(static_cast<std::size_t>(fig.n_calc));
        enumerate(system, lim[0], lim[1], lim[2], [&](Hkl t) {
            const float q = Q_Calc(system, p, t);
            // The zero shift is left out of these angles because it would move them all alike, and
            // only their differences are used.
            if (q >= 0 && q <= q_ref && (!centring || centring(t)))
                angles.push_back(2 * std::asin(std::min(1.0f, std::sqrt(q) * hw)) * rad_to_deg);
        });
        std::sort(angles.begin(), angles.end());
        int lines = 0;
        float last = 0;
        // The distance is taken from the last line counted, not from the last angle seen. With a
        // tolerance of 0.03, the angles 20.00, 20.02 and 20.04 give two lines: 20.02 merges with
        // 20.00, and 20.04 is 0.04 away.
        for (float a : angles)
            if (lines == 0 || a - last > run.in.two_theta_tolerance) {
                ++lines;
                last = a;
            }
        return lines;
    }

    // The figures of merit of the lines under review.
    void figures() {
        Figures f;
        Candidate_Lists &cl = run.cand;
        f.R = lines_under_review();
        f.U = U;
        f.N = f.R - U;
        int indexed = 0;
        for (int line : listing_order()) {
            const int nc = cl.n(line, 8);
            if (nc == 0)
                continue;
            ++indexed;
            Candidate_Values best{};
            for (int j = 0; j < nc; ++j) {
                const Candidate_Values v = values(cl.list(line, 8)[j], line);
                // A line with several candidates enters the sums with the one closest in Q.
                if (j == 0 || v.delta_q < best.delta_q)
                    best = v;
            }
            f.s_q += best.delta_q;
            f.s_2 += best.delta_tt;
            f.s_abs += std::fabs(best.delta_tt);
            if (f.N > 20 && indexed <= 20) {
                f.s_q20 += best.delta_q;
                f.s_abs20 += std::fabs(best.delta_tt);
            }
        }
        const int n = ol().n_lines, n0 = run.in.n_input_lines;
        auto has = [&](int i) { return cl.n(i, 8) > 0; };
        f.lr = 0;
        if (n < f.R)
            for (int i = f.R; i > n && !f.lr; --i)
                if (has(i))
                    f.lr = i;
        for (int i = n0; i >= 2 && !f.lr; --i)
            if (has(i))
                f.lr = i;
        for (int i = n0 + 1; i <= n && !f.lr; ++i)
            if (has(i))
                f.lr = i;
        if (!f.lr)
            f.lr = 1;
        // Looks for the twentieth line with a candidate. has20 is set only if a further indexed
        // line follows it, since otherwise the figures for 20 would add nothing to those for N.
        int with = 0;
        for (int i = 1; i <= f.R; ++i)
            if (has(i) && ++with == 20) {
                f.q20 = ol().q_obs[i - 1] + ol().q_tol[i - 1];
                for (int j = i + 1; j <= f.R && !f.has20; ++j)
                    f.has20 = has(j);
                break;
            }
        const float q_ref = ol().q_obs[f.lr - 1] + ol().q_tol[f.lr - 1];
        const auto &lim = stage == 1 ? run.index_search : run.index_max_all;
        enumerate(system, lim[0], lim[1], lim[2], [&](Hkl t) {
            const float q = Q_Calc(system, p, t);
            if (q >= 0 && q <= q_ref)
                ++f.n_calc;
            if (stage == 2 && f.has20 && q >= 0 && q <= f.q20)
                ++f.n20_calc;
        });
        const float nn = static_cast<float>(f.N), nc = static_cast<float>(f.n_calc);
        // The reference Q over twice the number of calculated hkl times the mean error in Q. For a
        // Q of 0.2, 25 calculated hkl and a mean error of 0.0001 this gives 0.2 / 0.005 = 40.
        f.m = ol().q_obs[f.lr - 1] / (2 * nc * f.s_q / nn);
        // The share of calculated hkl that were observed, over the mean angular error: 20 lines of
        // 25 calculated with a mean error of 0.01 degrees give 20 / 0.25 = 80.
        f.f = nn / (nc * f.s_abs / nn);
        if (stage == 2 && f.N >= 21 && f.has20) {
            const float n20 = static_cast<float>(f.n20_calc);
            f.m20 = f.q20 / (2 * n20 * f.s_q20 / 20);
            f.f20 = 20 / (n20 * f.s_abs20 / 20);
        }
        run.n_calc = f.n_calc;
        // The verdict of a review that is not rejected is its merit. A later reject() overwrites
        // it, and in stage 2 the merit of all the lines takes its place.
        run.review_verdict = f.m;
        fig = f;
    }

    void write(std::string_view fmt, const rt::OutList &items = {}) {
        write_listing(run, fmt, items);
    }

    void heading() {
        // The title of the system is printed in stage 1. The block of stage 2 follows under the
        // same title.
        const bool first = stage == 1;
        const float a = d[0], b = d[1], c = d[2];
        // A large cell's lengths and volume keep their columns rather than turn to asterisks.
        const auto f = [](float v, int w, int dec) { return rt::kept_f(v, w, dec, false); };
        switch (system) {
        case 1:
            write(first ? "(/,20x,' C U B I C    S Y S T E M ',/,6x,'DIRECT PARAMETERS :',4x,'A=',"
                          "a,4x,'VOLUME=',a)"
                        : "(6x,'DIRECT PARAMETERS :',4x,'A=',a,4x,'VOLUME=',a)",
                  {f(a, 9, 5), f(volume, 9, 2)});
            write("(6x,'STANDARD DEVIATIONS :',5x,f8.5)", {sd[0]});
            break;
        case 2:
        case 3: {
            const std::string title = system == 2 ? "'T E T R A G O N A L   S Y S T E M  '"
                                                  : "'H E X A G O N A L    S Y S T E M '";
            const std::string body = "6x,'DIRECT PARAMETERS :',4x,'A=',a,2x,'C=',a,4x,'VOLUME=',a)";
            write(first ? "(/,20x," + title + ",/," + body : "(" + body,
                  {f(a, 9, 5), f(b, 9, 5), f(volume, 9, 2)});
            write(system == 2 ? "(6x,'STANDARD DEVIATIONS :',5x,f8.5,5x,f8.5)"
                              : "(6x,'STANDARD DEVIATIONS :',7x,f8.5,7x,f8.5)",
                  {sd[0], sd[1]});
            break;
        }
        case 4: {
            const std::string body = "2x,'DIRECT PARAMETERS :',4x,'A=',a,2x,'B=',a,2x,'C=',"
                                     "a,3x,'VOLUME=',a)";
            write(first ? "(/,20x,'O R T H O R H O M B I C    S Y S T E M ',/," + body : "(" + body,
                  {f(a, 9, 5), f(b, 9, 5), f(c, 9, 5), f(volume, 8, 2)});
            write("(2x,'STANDARD DEVIATIONS :',5x,3(f8.5,2x))", {sd[0], sd[1], sd[2]});
            break;
        }
        case 5:
            write(first ? "(/,20x,'M O N O C L I N I C    S Y S T E M ',/,1x,'DIRECT PARAMETERS "
                          ":',1x,'A=',a,' B=',a,' C=',a,1x,'BETA=',f7.3,1x,'VOLUME=',a)"
                        : "(1x,'DIRECT PARAMETERS :',1x,'A=',a,' B=',a,' C=',a,1x,'BETA=',"
                          "f7.3,1x,'VOLUME=',a)",
                  {f(a, 7, 4), f(b, 7, 4), f(c, 7, 4), d[3], f(volume, first ? 7 : 8, 2)});
            write("(1x,'STANDARD DEVIATIONS:',2x,f7.4,4x,f7.4,4x,f7.4,7x,f7.3)",
                  {sd[0], sd[1], sd[2], sd[3]});
            break;
        default: {
            const std::string body = "1x,'DIRECT PARAMETERS AND THEIR STANDARD DEVIATIONS :',/,1x,"
                                     "'A=',a,' B=',a,' C=',a,2x,'ALP=',f7.3,1x,'BET=',"
                                     "f7.3,' GAM=',f7.3,1x,'VOL=',a)";
            write(first ? "(/,20x,'T R I C L I N I C    S Y S T E M ',/," + body : "(/," + body,
                  {f(a, 7, 4), f(b, 7, 4), f(c, 7, 4), d[3], d[4], d[5],
                   f(volume, first ? 7 : 8, 2)});
            write("(4x,f7.4,4x,f7.4,4x,f7.4,7x,f6.3,6x,f6.3,6x,f6.3)",
                  {sd[0], sd[1], sd[2], sd[3], sd[4], sd[5]});
        }
        }
        if (run.in.refine_zero == 1) {
            const char *lead = system <= 3 ? "6x" : system == 4 ? "2x" : "1x";
            write(std::string("(") + lead + ",'REFINED ZERO-POINT SHIFT :',f7.4,' deg. 2-theta')",
                  {two_z_deg()});
        }
        // The reduced cell is printed for monoclinic and triclinic cells, where listed may differ
        // from the refined setting above.
        if (system == 5)
            write("(/,1x,'REDUCED CELL :',1x,'A=',a,' B=',a,' C=',a,1x,'BETA=',f7.3,1x,"
                  "'VOLUME=',a)",
                  {f(listed[0], 7, 4), f(listed[1], 7, 4), f(listed[2], 7, 4), listed[4],
                   f(listed_volume, 7, 2)});
        if (system == 6)
            write("(/,1x,'REDUCED CELL :',/,1x,'A=',a,' B=',a,' C=',a,2x,'ALP=',f7.3,1x,"
                  "'BET=',f7.3,' GAM=',f7.3,1x,'VOL=',a)",
                  {f(listed[0], 7, 4), f(listed[1], 7, 4), f(listed[2], 7, 4), listed[3], listed[4],
                   listed[5], f(listed_volume, 7, 2)});
        if (run.in.density_flag != 1)
            write("(/,6x,'NUMBER OF MOLECULES IN THE UNIT CELL :  ',7x,'Z=',i3)",
                  {run.z_molecules});
        write("(/,4x,'H',3x,'K',3x,'L',4x,'DOBS',5x,'DCAL',4x,'DOBS-DCAL',1x,'2TH.OBS',2x,"
              "'2TH.CAL',2x,'DIF.2TH.',/)");
    }

    // The hkl a line shows to its neighbours: its single candidate, else its nearest hkl.
    bool shows(int line, Hkl t) {
        // The neighbours of the first and the last line fall outside the lists, so the range is
        // tested before anything is read.
        if (line < 1 || line > lines_under_review())
            return false;
        const int nc = run.cand.n(line, 8);
        if (nc == 1)
            return run.cand.list(line, 8)[0] == t;
        return nc == 0 && run.rl[line - 1].nearest == t;
    }

    void table() {
        Candidate_Lists &cl = run.cand;
        for (int line : listing_order()) {
            const int nc = cl.n(line, 8);
            const Review_Line &rl = run.rl[line - 1];
            const float dobs = ol().d_obs[line - 1], tto = ol().two_theta_obs[line - 1];
            if (nc == 0) {
                const Hkl t = rl.nearest;
                // An asterisk on both sides marks an unindexed line whose nearest hkl is already
                // shown by a neighbour.
                const bool framed = shows(line - 1, t) || shows(line + 1, t);
                write(framed ? "('*(',i3,2i4,')',f9.5,2x,'****************',f10.3,9x,f8.3,'*')"
                             : "(1x,'(',i3,2i4,')',f9.5,2x,'****************',f10.3,9x,f8.3)",
                      {t.h, t.k, t.l, dobs, tto, rl.nearest_diff});
                continue;
            }
            for (int j = 0; j < nc; ++j) {
                const Hkl t = cl.list(line, 8)[j];
                const Candidate_Values v = values(t, line);
                // The observed values are printed with the first candidate and left blank for the
                // others. The shared mark is trusted for a single candidate alone, because
                // count_unindexed clears it only for such lines and an older mark may remain on
                // the rest.
                if (j == 0)
                    write(nc == 1 && rl.shared
                              ? "(1x,'*',i3,2i4,f10.5,f9.5,f10.5,f9.3,f9.3,f8.3,' *')"
                              : "(2x,i3,2i4,f10.5,f9.5,f10.5,f9.3,f9.3,f8.3)",
                          {t.h, t.k, t.l, dobs, v.d_calc, v.delta_d, tto, v.tt, v.delta_tt});
                else
                    write("(2x,i3,2i4,11x,f8.5,f10.5,5x,5x,f8.3,f8.3)",
                          {t.h, t.k, t.l, v.d_calc, v.delta_d, v.tt, v.delta_tt});
            }
        }
    }

    void closing() {
        const Figures &f = fig;
        const float nn = static_cast<float>(f.N);
        write("(/,10x,'* NUMBER OF LINES',/,15x,'.- LINES INPUT      =',i5,/,15x,'.- LINES "
              "INDEXED    =',i5,/,15x,'.- LINES CALCULATED =',i5)",
              {f.R, f.N, f.n_calc});
        const std::string mean = "10x,'* MEAN ABSOLUTE DISCREPANCIES',/,46x,'<Q> =',e11.4,/,33x,"
                                 "'<DELTA(2-THETA)> =',e11.4,/,15x,'MAX. ERROR ACCEPTED (DEG. "
                                 "2-THETA) =',e11.4)";
        if (stage == 1)
            write("(" + mean, {f.s_q / nn, f.s_abs / nn, run.in.two_theta_tolerance});
        else
            write("(10x,'* AVERAGE 2-Theta DIFFERENCE FOR INDEXED LINES =',f7.4,/," + mean,
                  {f.s_2 / nn, f.s_q / nn, f.s_abs / nn, run.in.two_theta_tolerance});
        // The separate figures for twenty lines are printed only in stage 2 with more than twenty
        // indexed lines, under the same conditions in which figures() fills them.
        if (f.N <= 20 || stage == 1 || !f.has20)
            write("(/,/,10x,'* FIGURES OF MERIT',/,17x,'1.- M(',i3,') =',f7.1,/,17x,'2.- F(',i3,"
                  "') =',f7.1,'(',f7.4,',',i5,')',/)",
                  {f.N, f.m, f.N, f.f, f.s_abs / nn, f.n_calc});
        else
            write("(10x,'* FIGURES OF MERIT',/,17x,'1.- M(',i3,') =',f7.1,/,17x,'2.- F(',i3,') "
                  "=',f7.1,'(',f7.4,',',i5,')',/,17x,'3.- F(',i3,') =',f7.1,'(',f7.4,',',i5,')',/)",
                  {20, f.m20, 20, f.f20, f.s_abs20 / 20, f.n20_calc, f.N, f.f, f.s_abs / nn,
                   f.n_calc});
    }

    // Writes the first half of a line and leaves it open. review() finishes it with the merits
    // after the table, so nothing else may be written to this unit in between.
    void ucp_start() {
        static constexpr const char *labels[6] = {"Cubic   ", "Tetrag. ", "Hexag.  ",
                                                  "Orthorh.", "Monocl. ", "Tricl.  "};
        std::array<float, 6> c{};
        switch (system) {
        case 4:
            c = {d[0], d[1], d[2], 90, 90, 90};
            break;
        case 5:
            c = {d[0], d[1], d[2], 90, d[3], 90};
            break;
        case 6:
            c = d;
            break;
        default:
            // For the first three systems listed is the refined cell written out as six values.
            // The others keep their refined setting here, not the sorted or reduced one.
            c = listed;
        }
        rt::write_unit_no_advance(
            ucp_unit, "(3f8.4,3f8.3,4x,a8,f11.2,5x,f8.4)",
            {c[0], c[1], c[2], c[3], c[4], c[5], labels[system - 1], listed_volume, two_z_deg()});
        // One entry for each line begun, in the same order as the lines.
        run.solution_line_shifts.push_back(run.zero_shift_current);
    }

    void leave_triclinic_values() {
        // After this, trial_cell holds squares of reciprocal lengths while trial_tric_cell holds
        // the direct cell. The cross terms are the factors of hk, kl and hl in Q, in that order.
        for (int i = 0; i < 3; ++i)
            run.trial_cell[i] = p[i] * p[i];
        for (int i = 0; i < 6; ++i)
            run.trial_tric_cell[i] = d[i];
        run.trial_cross_terms = {2 * p[0] * p[1] * std::cos(p[5] * deg_to_rad),
                                 2 * p[1] * p[2] * std::cos(p[3] * deg_to_rad),
                                 2 * p[0] * p[2] * std::cos(p[4] * deg_to_rad)};
    }

    // Packs the trial cell into the parameter order of the system. In systems 2 and 3 the second
    // parameter is c, taken from trial_cell[2].
    void set_start_cell() {
        start.fill(0);
        switch (system) {
        case 1:
            start[0] = run.trial_cell[0];
            break;
        case 2:
        case 3:
            start[0] = run.trial_cell[0];
            start[1] = run.trial_cell[2];
            break;
        case 4:
            start = {run.trial_cell[0], run.trial_cell[1], run.trial_cell[2], 0, 0, 0};
            break;
        case 5: {
            // The two lengths are divided by the sine of beta in run itself, so a second call for
            // the same trial would divide them again.
            const float sb = std::sin(run.trial_beta_deg * deg_to_rad);
            run.trial_cell[0] /= sb;
            run.trial_cell[2] /= sb;
            start = {
                run.trial_cell[0], run.trial_cell[1], run.trial_cell[2], run.trial_beta_deg, 0, 0};
            break;
        }
        default:
            start = run.trial_tric_cell;
        }
    }

    void review();
};

enum class Step { Next_Pass, List, Rejected };

// The outer loop runs the stages. The inner loop repeats refinement and indexing until the lines
// used no longer change. An accepted stage 1 is stored and printed before stage 2 starts, so a
// failure in stage 2 cannot take the printed block back. The loops are left by break and not by
// return, because the counters and index limits are put right at the end.
void Review::review() {
    Observed_Lines &lines = run.ol;
    const int n = lines.n_lines, n0 = run.in.n_input_lines, nr = lines.n_read_lines;
    // The last input line sets the bound, not the last search line, since the lines above
    // n_input_lines stand behind it out of order.
    const float q_search = lines.q_obs[n0 - 1] + run.q_margin_search;
    const float q_all = n < nr ? lines.q_obs[nr - 1] + run.q_margin_all : q_search;
    const auto saved_search = run.index_search, saved_all = run.index_max_all;
    if (system == 6) {
        const float dn = lines.d_obs[n0 - 1];
        const float da = n < nr ? lines.d_obs[nr - 1] : dn;
        for (int i = 0; i < 3; ++i) {
            // No index can exceed the edge divided by the smallest spacing: an edge of 7.2 and a
            // spacing of 1.5 give 4.8, rounded to 5. The limits of the other systems are used as
            // they come, so the old values are restored at the end.
            run.index_search[i] = static_cast<int>(std::lround(run.trial_tric_cell[i] / dn));
            run.index_max_all[i] = static_cast<int>(std::lround(run.trial_tric_cell[i] / da));
        }
    }
    run.all_lines_stage = false;
    z = 0;
    // Both counts are raised in advance and taken back on rejection. The test for an unrefined
    // first solution below relies on this one being included.
    ++run.accepted_reviews;
    ++run.system_solution_count;
    if (run.use_level7_lists) {
        // The candidates at level 7 become the starting indexing. Otherwise level 8 is used as it
        // was left by the search.
        for (int i = 1; i <= n; ++i) {
            const int c = run.cand.n(i, 7);
            run.cand.n(i, 8) = c;
            std::copy(run.cand.list(i, 7), run.cand.list(i, 7) + c, run.cand.list(i, 8));
        }
        run.unindexed_count[7] = run.unindexed_count[6];
    }
    // Lines behind the search set start without candidates, so they cannot enter the refinement of
    // stage 1.
    for (int i = n + 1; i <= nr; ++i)
        run.cand.n(i, 8) = 0;
    for (Review_Line &rl : run.rl)
        rl = Review_Line{};
    set_start_cell();
    d = start;
    sd.fill(0);
    const int npar = run.in.refine_zero == 1 ? np + 1 : np;
    bool rejected = false, unrefined = false, accepted = false;
    bool second_started = false, second_written = false;

    for (;;) { // stages
        int pass = 1;
        bool fell_back = false;
        for (;;) { // indexing passes
            const std::vector<Observation> obs = observations();
            const int m = static_cast<int>(obs.size());
            if (m - npar > 0) {
                bool h0 = true, k0 = true, l0 = true;
                for (const Observation &o : obs) {
                    h0 = h0 && o.hkl.h == 0;
                    k0 = k0 && o.hkl.k == 0;
                    l0 = l0 && o.hkl.l == 0;
                }
                // If one index is 0 in all the lines used, they carry nothing about the axis that
                // goes with it, and the refinement would have no ground for its length.
                if (h0 || k0 || l0) {
                    reject();
                    if (stage == 2) {
                        listing_free(run, " SPECIAL CASE : One index is always null !.");
                        listing_free(run, " Calculation stopped for this solution !");
                    }
                    rejected = true;
                    break;
                }
            }
            bool skip_to_list = false;
            // With no more certain lines than parameters there is nothing to refine on. Stage 2
            // falls back on the cell of stage 1, and in stage 1 the first solution of the system
            // is listed unrefined while later ones are rejected.
            if (m <= npar) {
                if (stage == 2) {
                    fell_back = true;
                } else if (run.system_solution_count <= 1) {
                    run.not_refined = unrefined = true;
                    std::array<float, 7> pc{};
                    std::copy(start.begin(), start.end(), pc.begin());
                    std::array<float, 6> rec{};
                    // Reciprocal_Cell has already rejected the solution, so reject() is not called
                    // here.
                    if (Reciprocal_Cell(run, system, np, pc, rec)) {
                        rejected = true;
                        break;
                    }
                    p.fill(0);
                    std::copy(rec.begin(), rec.begin() + np, p.begin());
                    z = 0;
                    d = start;
                    sd.fill(0);
                    // The lists from the search are kept and only counted, without indexing the
                    // lines again.
                    count_unindexed();
                    skip_to_list = true;
                } else {
                    run.not_refined = false;
                    reject();
                    rejected = true;
                    break;
                }
            } else {
                Refined_State out;
                // Each pass restarts the zero shift, from 0 in stage 1 and from the result of
                // stage 1 in stage 2, while the cell goes on from the last pass.
                const Refine_Outcome o = Refine_Cell(run, system, np, run.in.refine_zero == 1,
                                                     start, stage == 1 ? 0 : saved_z, obs, out);
                if (o == Refine_Outcome::Divergent) {
                    rejected = true;
                    break;
                }
                // These outcomes leave the counters alone, unlike Divergent above, so the
                // rejection is made here. A singular matrix in stage 2 is not fatal because the
                // cell of stage 1 is still at hand.
                if (o == Refine_Outcome::Not_Converged ||
                    (o == Refine_Outcome::Singular && stage == 1)) {
                    reject();
                    rejected = true;
                    break;
                }
                if (o == Refine_Outcome::Singular) {
                    fell_back = true;
                } else {
                    p = out.p;
                    d = out.d;
                    sd = out.sd;
                    z = p[np];
                }
            }
            if (skip_to_list)
                break;
            if (fell_back) {
                // p, d, sd and z are restored together, and the lines are then indexed once with
                // them and listed without another refinement.
                run.not_refined = false;
                p = saved.p;
                d = saved.d;
                sd = saved.sd;
                z = saved_z;
                write("(4x,'SINGULAR MATRIX: The review of all input data is carried out  ',/,"
                      "'    with the solution found from the first',i3,' lines',/)",
                      {lines.n_lines});
            }
            // A zero shift of more than 2 degrees in 2-theta is taken as a sign of a wrong cell.
            if (std::fabs(two_z_deg()) > 2.0f) {
                reject();
                rejected = true;
                break;
            }
            // Uses the new p and z, so it has to come after both are set.
            index_all(q_search, q_all);
            count_unindexed();
            if (fell_back)
                break;
            const bool changed = indexing_changed();
            // The limit on unindexed lines judges the search lines only. In stage 2 the solution
            // is already listed, and further unindexed lines are simply shown.
            if (U >= run.in.unindexed_limit && stage == 1) {
                reject();
                rejected = true;
                break;
            }
            if (changed) {
                ++pass;
                // At most nine passes are made. If the indexing still changes after the ninth, the
                // cell goes on as it is.
                if (pass < 10) {
                    start = d;
                    continue;
                }
            }
            break;
        }
        if (rejected)
            break;

        listed_cell();
        if (stage == 1) {
            // The cheaper duplicate test comes before the figures of merit. It needs the listed
            // cell made just above.
            if (run.store.solution_count > 0 && duplicate()) {
                reject();
                rejected = true;
                break;
            }
            figures();
            // The negated comparison also rejects a merit that is NaN.
            if (!(fig.m > run.in.merit_threshold)) {
                reject();
                rejected = true;
                break;
            }
            Solution_Store &st = run.store;
            const int s = st.solution_count++;
            st.solution_cell[s] = listed;
            st.solution_system[s] = system;
            st.solution_merit[s] = fig.m;
            // The lines and the possible lines are taken while the lists and the index limits are
            // still those of stage 1. possible_lines() also needs the figures just computed.
            st.solution_lines[s] = indexed_lines();
            st.solution_possible_lines[s] = possible_lines();
            if (unrefined && run.accepted_reviews == 1)
                write("(/,10x,'WARNING ! THE FOLLOWING SOLUTION IS NOT REFINED !',/)");
            if (system == 6)
                leave_triclinic_values();
            st.solution_first_line[s + 1] = run.listing_bytes;
            heading();
            ucp_start();
            table();
            closing();
            const float nn = static_cast<float>(fig.N);
            Write_Cell_Merit_Line(run, listed_volume, fig.N, fig.m, fig.f, fig.s_abs / nn,
                                  fig.n_calc);
            // IMP counts the searched lines left unindexed: a harmonic second line set aside
            // behind the search set is still one of them, so the count is over all n lines.
            rt::write_unit(ucp_unit, "(2(1x,f10.1),2i8)", {fig.m, fig.f, fig.N, n - fig.N});
            // This end of the block in the listing is moved on when stage 2 adds its own block.
            st.solution_last_line[s] = run.listing_bytes;
            listing_flush(run);
            accepted = true;
            if (nr != n) {
                write(
                    "(3x,'THE SOLUTION IS NOW USED TO TRY TO INDEX ALL INPUT ',i3,' LINES :',/,3x,"
                    "'==============================================================')",
                    {nr});
                saved.p = p;
                saved.d = d;
                saved.sd = sd;
                saved_z = z;
                // From here a failure in Reciprocal_Cell also writes its message to the listing,
                // because the solution has already been printed.
                run.all_lines_stage = true;
                second_started = true;
                start = d;
                stage = 2;
                continue;
            }
        } else {
            figures();
            heading();
            table();
            closing();
            // The store keeps the merit and lines of stage 1. Only the end of the listed block
            // changes.
            run.store.solution_last_line[run.store.solution_count - 1] = run.listing_bytes;
            listing_flush(run);
            second_written = true;
        }
        break;
    }

    // Stage 2 broke off after stage 1 was printed. The verdict becomes rejected, but the entry
    // made in the store by stage 1 stays.
    if (second_started && !second_written) {
        listing_free(run, "     The refinement of this solution has been stopped due to a "
                          "divergence!");
        listing_separator(run);
        listing_flush(run);
        run.review_verdict = review_rejected;
    }
    bool via27 = false;
    if (accepted && !rejected) {
        // In the ordinary search the ceiling can only come down, from 900 to 600 but not back.
        // With search_all_volumes set it follows the volume of the latest solution.
        if (run.in.search_all_volumes == 0) {
            if (volume < run.volume_ceiling)
                run.volume_ceiling = volume;
        } else {
            run.volume_ceiling = volume;
        }
        // An unrefined solution is printed but not kept: its place in the store is free for the
        // next one. via27 leaves it in system_solution_count, so the next cell of the system with
        // too few lines finds a count of 2 and is rejected instead of listed.
        if (unrefined) {
            --run.store.solution_count;
            --run.accepted_reviews;
            run.review_verdict = review_rejected;
            via27 = true;
        }
    }
    // Reached on all paths, rejected ones included, so the limits made for one triclinic trial do
    // not pass to the next.
    if (system == 6) {
        run.index_search = saved_search;
        run.index_max_all = saved_all;
    }
    if (run.review_verdict == review_rejected && !via27)
        --run.system_solution_count;
    // Tested after each review, so that the index taken from solution_count does not run past the
    // end of the store.
    if (run.store.solution_count == Max_Solutions)
        Stop_Too_Many_Solutions(run);
}

} // namespace

void Review_Solution(Trinac_Run &run, int system, int parameter_count, float) {
    // The values are given by position, in the order in which the members are declared. A member
    // added or moved in Review has to be matched here. The 1 is the stage.
    Review rv{run, system, parameter_count, 1, 0, {}, {}, {}, {}, {}, 0, 0, {}, 0, 0, {}};
    rv.review();
}

} // namespace lkrn_trinac
